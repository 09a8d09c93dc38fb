// The project-method table of a database (pseudo-resource 'TPZk'). Layout (native order in
// memory; the store swaps it):
//   offset 0  int16 format word, -1
//   offset 2  int16 reserved
//   offset 4  int32 record count N
//   offset 8  N method records of 76 bytes (MethodRecord)
// Older tables are a plain run of 44-byte records (ConvertOldMethodTable).
// Not built yet: the design-object lock of the list (edits go ahead when the list is writable)
// and the export into a classic resource file.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "design/structure/MethodInfo.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class CPseudoResContainer;

namespace oldmosa {

class VZkDatabase;

constexpr uint32_t kMethodListType = 0x54505A6B;  // 'TPZk'
constexpr uint32_t kMethodCodeResType = 0x43435A6B;  // 'CCZk'
constexpr int32_t kMethodListHeaderSize = 8;
constexpr int32_t kMethodRecordSize = 76;
constexpr int32_t kOldMethodRecordSize = 44;
constexpr int32_t kMethodRecordID = 32;
constexpr int32_t kMethodRecordTrashed = 48;
constexpr int32_t kMethodRecordShared = 50;

class VMethodList : public mosa::VObject {
 public:
  VMethodList(VZkDatabase* database, CPseudoResContainer* container, Handle table, uint32_t stamp, int32_t id,
              bool writable);
  ~VMethodList() override;
  VMethodList(const VMethodList&) = delete;
  VMethodList& operator=(const VMethodList&) = delete;

  VZkDatabase* GetDatabase() const { return fDatabase; }
  Handle GetTable() const { return fTable; }
  bool IsWritable() const { return fWritable; }
  int32_t Count() const;
  // Record index (1-based), null out of range. Valid until the next edit.
  const MethodRecord* GetRecord(int32_t index) const;

  // ---- Look-ups (no reload)
  // 1-based index, 0 when none. Names compare without diacritics, '@' a wildcard; the first
  // method in name order that matches wins.
  int32_t FindIndexByName(const mosa::VString& name);
  int32_t FindIndexByID(int32_t id);
  int32_t GetMethodID(const mosa::VString& name);
  bool GetMethodName(int32_t id, mosa::VString& name);
  // New information objects (the caller releases them), or null.
  VMethodInfo* GetMethodAt(int32_t index);
  VMethodInfo* GetMethodByName(const mosa::VString& name);
  VMethodInfo* GetMethodByID(int32_t id);
  // The first shared method at or after index (moved to it); null with index past the end.
  VMethodInfo* GetNextSharedMethod(int32_t& index);
  void GetExecutedOnServerIDs(std::vector<int32_t>& ids) const;
  void GetCompilerMethodIDs(std::vector<int32_t>& ids) const;
  bool IsShared(int32_t index) const;
  bool IsTrashed(int32_t index) const;
  // Some method is shared and not trashed.
  bool HasSharedMethods() const;
  // 0 and the size of the method's code; -1 for a bad index or no structure container; -5
  // when the code does not exist.
  int16_t GetCodeResourceSize(int32_t index, int32_t* size);

  // ---- Edits: false when the list is read-only (or the table cannot change).
  bool AddMethod(int32_t id, const MethodRecord& record);
  // A record of the name alone (cut to 31 characters, Mac character set).
  bool AddMethod(const mosa::VString& name, int32_t id);
  bool RemoveMethod(int32_t id);
  // Keeps the stored name and id.
  bool ReplaceMethod(int32_t id, const MethodRecord& record);
  bool RenameMethod(int32_t id, const mosa::VString& name);
  // Sets the attribute (1..8) of every method whose name matches the pattern and differs;
  // their ids are appended to changed.
  bool SetAttribute(int32_t attribute, uint8_t value, const mosa::VString& pattern, std::vector<int32_t>* changed);
  bool RecomputeTrashedFlags();
  // A new code resource for a method whose code is missing; its id in newID.
  bool RepairMissingCode(int32_t index, int32_t* newID);
  // Fills the method's empty code resource; the table is unchanged.
  bool RepairEmptyCode(int32_t index);

  // Re-reads the table when its stamp in the container changed.
  void ReloadIfChanged();
  bool BeginWrite();
  void EndWrite(bool modified);
  // The container's status of the last write or touch (0: none failed).
  int16_t GetLastError() const { return fLastError; }

 private:
  MethodRecord* MutableRecord(int32_t index);
  mosa::VString NameAt(int32_t index) const;
  void TouchCode(int32_t id);
  void ClearIndexes(bool ids);

  VZkDatabase* fDatabase;
  CPseudoResContainer* fContainer;
  Handle fTable;
  int32_t fResourceID;
  uint32_t fStamp;
  std::vector<uint32_t> fNameIndex;
  std::vector<mosa::VString> fSortedNames;  // the names in fNameIndex's order
  std::map<int32_t, int32_t> fIDIndex;
  bool fWritable;
  int16_t fLastError = 0;
};

// The list of the database's 'TPZk' resource of that id; an empty resource is grown to an empty
// table. Null without pseudo-resources, without the resource, or when its format word is not -1
// or its count is negative or does not fit its size.
VMethodList* OpenMethodList(VZkDatabase* database, int32_t id);
// A read-only list of the old-format 'TPZk' of that id found in the database's resource chain
// (converted as version 15), or of a new empty table without one; null when the copy or the
// conversion fails.
VMethodList* LoadMethodListFromResources(VZkDatabase* database, int32_t id);
// The count of a current-format table (format word -1, count not negative, 8 + 76 x count
// within the handle), else -1.
int64_t CheckedMethodCount(Handle table);
// A new empty table (84 bytes, format word -1, count 0), null when memory is short.
Handle NewEmptyMethodTable();
// Turns an old table of 44-byte records (whole records only) into the current format in place;
// the memory error (0 on success).
int16_t ConvertOldMethodTable(Handle table, int16_t version);
// The code of a repaired method: one comment line, stored in the format of version 12.
std::vector<uint8_t> RepairedMethodCode();

// Walks the methods code of a database can call: its own, then (asked) the shared methods of
// the current database's components, or of the host from a component.
class VMethodListIterator : public mosa::VObject {
 public:
  explicit VMethodListIterator(VMethodList* list);
  VMethodListIterator(VZkDatabase* database, bool includeOtherDatabases);
  ~VMethodListIterator() override;
  VMethodListIterator(const VMethodListIterator&) = delete;
  VMethodListIterator& operator=(const VMethodListIterator&) = delete;

  // Borrowed; null at the end.
  VMethodInfo* GetCurrent() const { return fCurrent; }
  void Next();

 private:
  void SetCurrent(VMethodInfo* info);
  void Start();

  VZkDatabase* fStart = nullptr;
  int32_t fComponent = 0;
  VMethodList* fList = nullptr;
  int32_t fIndex = 0;
  VMethodInfo* fCurrent = nullptr;
  bool fOthers = false;
  bool fHostPending = false;
  bool fSharedOnly = false;
};

}  // namespace oldmosa
