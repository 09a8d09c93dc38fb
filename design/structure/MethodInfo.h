// Method information (one project method's record, tied to its list) and code descriptors of
// the structure model. The database reaches the information through IMethodInfoHost, which
// the database bridge installs; descriptors beyond what the language runtime reads are not
// built yet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VZkTokens;

namespace oldmosa {
class VZkDatabase;
class VDBZkTableProxy;
class VMethodList;
}

// One record of the project-method table ('TPZk'), 76 bytes, native order in memory.
struct MethodRecord {
  uint8_t name[32];  // length byte and up to 31 characters, Mac character set
  int32_t id;        // also the id of the method's 'CCZk' code
  int32_t ownerGroup;
  int32_t accessGroup;
  uint8_t invisible;
  uint8_t soap;
  uint8_t wsdl;
  uint8_t web;
  uint8_t trashed;
  uint8_t reserved;
  uint8_t shared;
  uint8_t sql;
  uint8_t onServer;
  uint8_t spare[23];
};
static_assert(sizeof(MethodRecord) == 76, "method records are 76 bytes");
static_assert(offsetof(MethodRecord, invisible) == 44 && offsetof(MethodRecord, onServer) == 52,
              "method record attribute bytes");

// Method attribute numbers.
enum : int32_t {
  kMethodInvisible = 1, kMethodWeb = 2, kMethodSOAP = 3, kMethodWSDL = 4,
  kMethodShared = 5, kMethodTrashed = 6, kMethodSQL = 7, kMethodOnServer = 8
};

// The record byte of an attribute (1..8), null for another number.
uint8_t* MethodRecordAttribute(MethodRecord& record, int32_t attribute);

// What method information asks of the databases (installed by the database bridge; the
// default grants nothing and knows nothing).
class IMethodInfoHost {
 public:
  virtual ~IMethodInfoHost() = default;
  virtual oldmosa::VZkDatabase* GetCurrentDatabase() { return nullptr; }
  virtual bool IsDialogDatabase(oldmosa::VZkDatabase*) { return false; }
  virtual void GetDatabaseName(oldmosa::VZkDatabase*, mosa::VString& out) { out.Clear(); }
  // The database's run and edit checks of ('CCZk', id) with a group and a user (0: the
  // current process's user).
  virtual bool CanRun(oldmosa::VZkDatabase*, int32_t id, int32_t group, int32_t user) { return false; }
  virtual bool CanEdit(oldmosa::VZkDatabase*, int32_t id, int32_t group, int32_t user) { return false; }
  // The database's security manager knows a group under that reference.
  virtual bool HasGroup(oldmosa::VZkDatabase*, int32_t reference) { return false; }
  // The method's code (a new reference), null when there is none.
  virtual VZkTokens* GetMethodTokens(oldmosa::VZkDatabase*, int32_t id) { return nullptr; }
};
// Installs the host (not owned; null restores the default).
void SetMethodInfoHost(IMethodInfoHost* host);
IMethodInfoHost* GetMethodInfoHost();

// The current reference of a stored group reference (0 stays 0).
int32_t CurrentGroupReference(int32_t stored);

// Icon numbers of methods in design lists.
enum : int16_t {
  kMethodIconAvailable = 602, kMethodIconSOAP = 611, kMethodIconWeb = 612, kMethodIconSOAPWSDL = 613,
  kMethodIconHidden = 618
};

class VMethodInfo : public mosa::VObject, public mosa::IRefCountable {
 public:
  // A copy of the record of a list; non-zero groups become the security manager's current
  // references (0 when it knows no such group).
  VMethodInfo(oldmosa::VZkDatabase* database, oldmosa::VMethodList* list, const MethodRecord& record);
  // A record made of a name and an id alone (no list).
  VMethodInfo(oldmosa::VZkDatabase* database, int32_t id, const mosa::VString& name);
  ~VMethodInfo() override;
  VMethodInfo(const VMethodInfo&) = delete;
  VMethodInfo& operator=(const VMethodInfo&) = delete;

  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }
  oldmosa::VMethodList* GetMethodList() const { return fList; }
  const MethodRecord& GetRecord() const { return fRecord; }
  int32_t GetNumber() const { return fRecord.id; }
  int32_t GetID() const { return fRecord.id; }
  void GetName(mosa::VString& out) const { out = fName; }
  const mosa::VString& GetName() const { return fName; }
  // The name as a length-prefixed string of at most size-1 characters.
  void GetNamePString(uint8_t* buffer, int32_t size) const;
  // The name, followed by " (database name)" for a method of a database that is neither the
  // current one nor the dialog database.
  void GetDisplayName(mosa::VString& out) const;
  // False when the database refuses group 0 or the method is trashed; invisibleValue for an
  // invisible method; true otherwise.
  bool IsAvailable(bool invisibleValue) const;
  bool CanUserAccess(int32_t user) const;
  bool CanUserModify(int32_t user) const;
  int16_t GetIconID() const;
  // The method's code, asked once and kept (not retained for the caller); null without code.
  VZkTokens* GetTokens();
  // The name begins with "Compiler".
  bool IsCompilerMethod() const;

  bool HasCodeResource(bool = false) const { return fHasCode; }
  bool IsDeleted() const { return fRecord.trashed != 0; }
  bool RunsOnServer() const { return fRecord.onServer != 0; }
  void SetHasCode(bool v) { fHasCode = v; }
  void SetDeleted(bool v) { fRecord.trashed = v ? 1 : 0; }
  void SetRunsOnServer(bool v) { fRecord.onServer = v ? 1 : 0; }

 private:
  oldmosa::VZkDatabase* fDatabase;
  oldmosa::VMethodList* fList = nullptr;  // not retained
  MethodRecord fRecord{};
  VZkTokens* fCode = nullptr;  // retained
  bool fCodeAsked = false;
  bool fHasCode = true;
  mosa::VString fName;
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
