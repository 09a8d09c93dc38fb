// Method information and code descriptors of the structure model.
// Stand-in: only what the language runtime reads of them (database, number, name, the
// deleted, run-on-server and has-code marks, descriptor kinds); database method and trigger
// descriptors carry their code id, given by the database. The catalogue that fills them
// from the structure file, method attributes beyond these and the other descriptor kinds (form
// and object methods) are not built yet; the database bridge makes them.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VZkDatabase;
class VDBZkTableProxy;
}

class VMethodInfo : public mosa::VObject, public mosa::IRefCountable {
 public:
  VMethodInfo(oldmosa::VZkDatabase* database, int16_t number, const mosa::VString& name)
      : fDatabase(database), fNumber(number), fName(name) {}

  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }
  int16_t GetNumber() const { return fNumber; }
  void GetName(mosa::VString& out) const { out = fName; }
  const mosa::VString& GetName() const { return fName; }
  bool HasCodeResource(bool = false) const { return fHasCode; }
  bool IsDeleted() const { return fDeleted; }
  bool RunsOnServer() const { return fRunsOnServer; }

  void SetHasCode(bool v) { fHasCode = v; }
  void SetDeleted(bool v) { fDeleted = v; }
  void SetRunsOnServer(bool v) { fRunsOnServer = v; }

 private:
  oldmosa::VZkDatabase* fDatabase;
  int16_t fNumber;
  mosa::VString fName;
  bool fHasCode = true;
  bool fDeleted = false;
  bool fRunsOnServer = false;
};

// Kinds of code descriptors.
enum : int32_t {
  kProjectMethodDescriptor = 1,
  kDatabaseMethodDescriptor = 5,
  kExecuteOnServerDescriptor = 6,
  kTriggerMethodDescriptor = 7
};

class VCodeDescriptor : public mosa::VObject, public mosa::IRefCountable {
 public:
  VCodeDescriptor(int32_t kind, oldmosa::VZkDatabase* database, int32_t number)
      : fKind(kind), fDatabase(database), fNumber(number) {}

  int32_t GetKind() const { return fKind; }
  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }
  int32_t GetMethodNumber() const { return fNumber; }
  virtual void GetName(mosa::VString& out) const { out.Clear(); }
  virtual bool HasCodeResource() const { return false; }
  // Project method descriptors: their method information (not retained), else null.
  virtual VMethodInfo* GetMethodInfo() const { return nullptr; }

 private:
  int32_t fKind;
  oldmosa::VZkDatabase* fDatabase;
  int32_t fNumber;
};

class VProjectMethodDesc : public VCodeDescriptor {
 public:
  // Keeps a reference of the information (may be null).
  VProjectMethodDesc(oldmosa::VZkDatabase* database, int32_t number, VMethodInfo* info)
      : VCodeDescriptor(kProjectMethodDescriptor, database, number), fInfo(info) {
    if (fInfo != nullptr) fInfo->Retain();
  }
  ~VProjectMethodDesc() override;
  void GetName(mosa::VString& out) const override;
  bool HasCodeResource() const override { return fInfo != nullptr && fInfo->HasCodeResource(); }
  VMethodInfo* GetMethodInfo() const override { return fInfo; }

 private:
  VMethodInfo* fInfo;
};

// One of the 14 database methods; the number carried is the code's 'CCZk' id (given by the
// database, 0 when the method does not exist).
class VDatabaseMethodDesc : public VCodeDescriptor {
 public:
  VDatabaseMethodDesc(oldmosa::VZkDatabase* database, int16_t kind, int32_t codeID)
      : VCodeDescriptor(kDatabaseMethodDescriptor, database, codeID), fDatabaseMethodKind(kind) {}
  int16_t GetDatabaseMethodKind() const { return fDatabaseMethodKind; }
  bool HasCodeResource() const override { return GetMethodNumber() != 0; }

 private:
  int16_t fDatabaseMethodKind;
};

// The trigger of a table; the number carried is the trigger's 'CCZk' id.
class VTriggerMethodDesc : public VCodeDescriptor {
 public:
  VTriggerMethodDesc(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table, int32_t codeID)
      : VCodeDescriptor(kTriggerMethodDescriptor, database, codeID), fTable(table) {}
  oldmosa::VDBZkTableProxy* GetTable() const { return fTable; }
  bool HasCodeResource() const override { return GetMethodNumber() != 0; }

 private:
  oldmosa::VDBZkTableProxy* fTable;
};

// The code run for a client of the server (request 66).
class VExecuteOnServerDesc : public VCodeDescriptor {
 public:
  VExecuteOnServerDesc() : VCodeDescriptor(kExecuteOnServerDescriptor, nullptr, 0) {}
};
