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
// Not built yet: the changing operations under the design lock (the form editor's).
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class CPseudoResContainer;

namespace oldmosa {
class VZkDatabase;
class VDBZkTableProxy;
}  // namespace oldmosa

constexpr uint32_t kFormListType = 0x54465A6B;  // 'TFZk'
constexpr uint32_t kFormType = 0x464F5A6B;      // 'FOZk'
constexpr int32_t kFormListHeaderSize = 12;
constexpr int32_t kFormListEntrySize = 282;
constexpr int32_t kFormEntryName = 0;
constexpr int32_t kFormEntryID = 32;
constexpr int32_t kFormEntryMethod = 36;

class VFormList;

// One entry of a list, copied when made.
class VFormInfo : public mosa::VObject, public mosa::IRefCountable {
 public:
  VFormInfo(oldmosa::VDBZkTableProxy* table, const uint8_t* entry, VFormList* list);

  void GetName(mosa::VString& out) const;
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
  // Appends a copy of a 282-byte entry and writes the list; false when it cannot grow or be
  // written.
  bool AppendForm(const uint8_t* entry);

 private:
  VFormList(oldmosa::VZkDatabase* database, CPseudoResContainer* store, oldmosa::VDBZkTableProxy* table, Handle data,
            int32_t id);
  const uint8_t* Entry(int32_t position) const;

  oldmosa::VZkDatabase* fDatabase = nullptr;
  CPseudoResContainer* fStore = nullptr;
  oldmosa::VDBZkTableProxy* fTable = nullptr;
  Handle fData = nullptr;
  int32_t fResourceID = 0;
};
