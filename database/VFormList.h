// Form lists: the stored list of a table's forms or of the project forms (pseudo-resource
// 'TFZk'), and snapshots of one entry.
//
// Stored form list (native order in memory; the store swaps it):
//   offset 0  int32 entry count
//   offset 4  int32 position (from 1) of the default input form, -1 or 0: none
//   offset 8  int32 position (from 1) of the default output form, -1 or 0: none
//   offset 12 282-byte entries: name (length byte and 31 characters, Mac character set) at 0,
//             form id ('FOZk') at 32, form method id at 36, the rest carried unchanged.
//
// Changes run under the design-object lock of the list ("form_list" and its id); the lock is a
// seam (SetFormListLocker) granted while the design catalogue is not built yet.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class CPseudoResContainer;

namespace oldmosa {
class VZkDatabase;
class VDBZkTableProxy;
class VZkUser;
}  // namespace oldmosa

constexpr uint32_t kFormListType = 0x54465A6B;  // 'TFZk'
constexpr uint32_t kFormType = 0x464F5A6B;      // 'FOZk'
constexpr int32_t kFormListHeaderSize = 12;
constexpr int32_t kFormListEntrySize = 282;
constexpr int32_t kFormEntryName = 0;
constexpr int32_t kFormEntryID = 32;
constexpr int32_t kFormEntryMethod = 36;
constexpr int32_t kFormEntryDesignGroup = 52;
constexpr int32_t kFormEntryAccessGroup = 56;
constexpr int32_t kFormEntryHelpKey = 64;
constexpr int32_t kFormEntryKind = 88;
constexpr int32_t kFormEntryListFlag = 90;
constexpr int32_t kFormEntryPrintRecord = 92;
constexpr int32_t kFormEntryExcluded = 221;
constexpr int32_t kFormEntryListWords = 228;   // two int32
constexpr int32_t kFormEntryListLayout = 236;  // 23 int16
constexpr int32_t kFormListOlderEntrySize = 270;

// The design-object lock of a list: acquire true takes it (false: refused), false releases it.
class VFormList;
using FormListLocker = bool (*)(VFormList* list, bool acquire);
void SetFormListLocker(FormListLocker locker);

// The design catalogue's form objects and the form editor's empty document, as the recovery of
// shared form ids needs them; until installed there is no catalogue and the empty form is a
// bare "FORM" tag.
struct FormRecoveryHooks {
  // False without catalogue; else whether form object id exists, with its table (0: project).
  bool (*hasCatalogue)(oldmosa::VZkDatabase* database) = nullptr;
  bool (*findForm)(oldmosa::VZkDatabase* database, int32_t id, int16_t* table) = nullptr;
  void (*registerForm)(VFormList* list, int32_t id) = nullptr;
  // A stored form with two empty pages.
  Handle (*writeEmptyForm)() = nullptr;
};
void SetFormRecoveryHooks(const FormRecoveryHooks& hooks);

// Swaps a stored list in place; fileToNative: the count is read after swapping. The count is
// bounded by the length.
void SwapFormListBytes(void* data, int32_t length, bool fileToNative);
// Converts an older list (6-byte header, 270-byte entries) in place; 0 or the memory error.
int16_t ConvertOlderFormList(Handle data, int32_t firstVersion, int32_t secondVersion);

class VFormList;

// One entry of a list, copied when made.
class VFormInfo : public mosa::VObject, public mosa::IRefCountable {
 public:
  VFormInfo(oldmosa::VDBZkTableProxy* table, const uint8_t* entry, VFormList* list);

  void GetName(mosa::VString& out) const;
  // Length-prefixed name cut to size - 1 characters.
  void GetNamePString(uint8_t* buffer, int32_t size) const;
  // "[Table].Name" (the name alone for a project form), followed by " (database)" when the form
  // belongs to neither the current database nor the dialog database.
  void GetFullName(mosa::VString& out) const;
  void GetFullNamePString(uint8_t* buffer, int32_t size) const;
  int16_t GetKind() const;
  uint8_t GetListFlag() const { return fEntry[kFormEntryListFlag]; }
  int32_t GetHelpKey() const;
  // Groups normalised at construction (1..15000 -> +15000, -15000..-1 -> -15000).
  int32_t GetDesignGroup() const;
  int32_t GetAccessGroup() const;
  bool IsSelectable() const { return fEntry[kFormEntryExcluded] == 0; }
  bool IsAccessible(const oldmosa::VZkUser* user = nullptr) const;
  bool IsEditable(const oldmosa::VZkUser* user = nullptr) const;
  // The form's definition records (userFormID 0: the form itself), or null; the form runtime's
  // paged definition, owned by the caller.
  void* LoadDefinition(int32_t userFormID, bool withInherited) const;
  int32_t GetFormID() const;
  int32_t GetMethodID() const;
  oldmosa::VDBZkTableProxy* GetTableProxy() const { return fTable; }
  VFormList* GetFormList() const { return fList; }
  oldmosa::VZkDatabase* GetDatabase() const;
  const uint8_t* GetEntry() const { return fEntry; }

 private:
  oldmosa::VDBZkTableProxy* fTable;
  uint8_t fEntry[kFormListEntrySize];
  VFormList* fList;
};

class VFormList : public mosa::VObject {
 public:
  // A detached list over a handle (owned).
  explicit VFormList(Handle data);
  ~VFormList() override;
  VFormList(const VFormList&) = delete;
  VFormList& operator=(const VFormList&) = delete;

  // A new empty list (294 zero bytes) stored under a fresh 'TFZk' id of the database's main
  // container; null without container or when the container refuses it.
  static VFormList* Create(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table);
  // The stored list of that id; null for id 0, without pseudo-resources, when no container has
  // it or when its count does not fit its size.
  static VFormList* Open(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table, int32_t id);

  int32_t Count() const;
  int32_t GetResourceID() const { return fResourceID; }
  Handle GetHandle() const { return fData; }
  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }
  oldmosa::VDBZkTableProxy* GetTable() const { return fTable; }

  // New snapshots (the caller releases them) or null.
  VFormInfo* GetFormAt(int32_t position);
  VFormInfo* FindFormByID(int32_t id);
  // The first entry whose name matches (wildcard '@', diacritics ignored).
  VFormInfo* FindFormByName(const mosa::VString& name);
  int32_t FindFormIDByName(const mosa::VString& name);
  int32_t GetFormIndex(int32_t id) const;
  int32_t GetFormIDAt(int32_t position) const;
  // The form id at the position in header word 1 (input) or 2 (output); 0 when that position is
  // below 1 or above the count.
  int32_t GetDefaultInputForm() const;
  int32_t GetDefaultOutputForm() const;
  // Changes: false (nothing changed) for a detached list, a refused lock or a failed growth.
  // Each writes the list and puts the store's error into the last-error global.
  // Appends a copy of a 282-byte entry with the given form id.
  bool AppendForm(int32_t formID, const uint8_t* entry);
  // Appends the entry as it stands (its own form id).
  bool AppendForm(const uint8_t* entry);
  bool RemoveForm(int32_t formID);
  // Replaces the entry except its name and method; the stored name goes into the caller's entry.
  bool UpdateForm(int32_t formID, uint8_t* entry);
  // Each replaces *info by a fresh description of the changed entry.
  bool RenameForm(VFormInfo*& info, const mosa::VString& name);
  bool RenameFormByID(int32_t formID, const mosa::VString& name);
  bool ChangeFormID(VFormInfo*& info, int32_t newID);
  bool SetFormMethod(VFormInfo*& info, int32_t methodID);
  bool SetFormGroup(VFormInfo*& info, int16_t group, bool design);
  // 0: leave that default alone.
  bool SetDefaultForms(int32_t outputFormID, int32_t inputFormID);
  bool UpdateExclusionFlags();
  // Appends the other list's entries; the other list is emptied and detached.
  bool MergeFrom(VFormList* other);
  // Moves the list to a fresh id (the old resource stays).
  bool Relocate(int32_t* newID);
  // Entries of form id 1 beyond the one that may keep it get a new empty form; the answer is
  // whether id 1 is claimed.
  bool RecoverSharedFormIDs(bool claimed);

  int32_t GetIteratorCount() const { return fIterators; }

 private:
  VFormList(oldmosa::VZkDatabase* database, CPseudoResContainer* store, oldmosa::VDBZkTableProxy* table, Handle data,
            int32_t id);
  const uint8_t* Entry(int32_t position) const;
  uint8_t* MutableEntry(int32_t position);
  bool BeginChange();
  bool SaveAndUnlock();
  void SetCount(int32_t count);
  VFormInfo* Renew(VFormInfo*& info, int32_t position);
  friend class VFormListIterator;

  oldmosa::VZkDatabase* fDatabase = nullptr;
  CPseudoResContainer* fStore = nullptr;
  oldmosa::VDBZkTableProxy* fTable = nullptr;
  Handle fData = nullptr;
  int32_t fResourceID = 0;
  int32_t fIterators = 0;
};

// Walks a list from position 1; Current() is null after the last entry.
class VFormListIterator : public mosa::VObject {
 public:
  explicit VFormListIterator(VFormList* list);
  // The table's list in the current database, or its project list for no table.
  explicit VFormListIterator(oldmosa::VDBZkTableProxy* table);
  ~VFormListIterator() override;
  VFormListIterator(const VFormListIterator&) = delete;
  VFormListIterator& operator=(const VFormListIterator&) = delete;
  VFormInfo* Current() const { return fCurrent; }
  void Next();

 private:
  void Start(VFormList* list);
  VFormList* fList = nullptr;
  VFormInfo* fCurrent = nullptr;
  int32_t fPosition = 1;
};

// The stored form definition of an id ('FOZk', "FORM" in either byte order) turned into
// definition records; the builder is the form editor's. Until it is installed the answer is null.
using FormDefinitionBuilder = void* (*)(const uint8_t* stored, int32_t length, bool swapped);
void SetFormDefinitionBuilder(FormDefinitionBuilder builder);
void* BuildDefinitionFromStoredForm(const uint8_t* stored, int32_t length, bool swapped);
