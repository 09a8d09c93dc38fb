// Form lists over their stored 'TFZk' data.
#include "database/VFormList.h"

#include <cstring>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/PStringText.h"
#include "database/VZkDatabase.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

int32_t Get32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void DeleteFormList(VFormList* list) { delete list; }

// Proxies delete their form lists through the database bridge.
struct FormListDeleterInstaller {
  FormListDeleterInstaller() { oldmosa::SetFormListDeleter(&DeleteFormList); }
} gInstaller;

}  // namespace

// ---- Entries

VFormInfo::VFormInfo(oldmosa::VDBZkTableProxy* table, const uint8_t* entry, VFormList* list)
    : fTable(table), fList(list) {
  std::memcpy(fEntry, entry, sizeof fEntry);
}

void VFormInfo::GetName(mosa::VString& out) const {
  uint8_t name[32];
  std::memcpy(name, fEntry + kFormEntryName, 32);
  if (name[0] > 31) name[0] = 31;
  out = oldmosa::PStringToVString(name);
}

int32_t VFormInfo::GetFormID() const { return Get32(fEntry + kFormEntryID); }
int32_t VFormInfo::GetMethodID() const { return Get32(fEntry + kFormEntryMethod); }
oldmosa::VZkDatabase* VFormInfo::GetDatabase() const { return fList != nullptr ? fList->GetDatabase() : nullptr; }

// ---- Lists

VFormList::VFormList(Handle data) : fData(data) {}

VFormList::VFormList(oldmosa::VZkDatabase* database, CPseudoResContainer* store, oldmosa::VDBZkTableProxy* table,
                     Handle data, int32_t id)
    : fDatabase(database), fStore(store), fTable(table), fData(data), fResourceID(id) {}

VFormList::~VFormList() {
  if (fStore == nullptr && fData != nullptr) DisposeHandle(fData);
}

VFormList* VFormList::Create(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table) {
  CPseudoResManager* manager = database != nullptr ? database->GetPseudoResManager() : nullptr;
  CPseudoResContainer* store = manager != nullptr ? manager->GetBaseContainer() : nullptr;
  if (store == nullptr) return nullptr;
  int16_t err = 0;
  int32_t id = store->UniqueID(kFormListType, &err);
  if (err != 0 || id == 0) return nullptr;
  Handle h = NewHandleClear(kFormListHeaderSize + kFormListEntrySize);
  if (h == nullptr) return nullptr;
  if (store->AddResource(h, kFormListType, id, nullptr, 0) != 0) {
    DisposeHandle(h);
    return nullptr;
  }
  return new VFormList(database, store, table, h, id);
}

VFormList* VFormList::Open(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table, int32_t id) {
  CPseudoResManager* manager = database != nullptr ? database->GetPseudoResManager() : nullptr;
  if (id == 0 || manager == nullptr) return nullptr;
  int16_t err = 0;
  Handle h = manager->GetResource(kFormListType, id, &err);
  if (h == nullptr) return nullptr;
  CPseudoResContainer* store = manager->FindHandleContainerOf(h);
  auto* list = new VFormList(database, store, table, h, id);
  int64_t size = int64_t(GetHandleSize(h));
  int32_t count = list->Count();
  if (count < 0 || size < kFormListHeaderSize + int64_t(kFormListEntrySize) * count) {
    list->fStore = nullptr;  // the cache keeps the handle
    list->fData = nullptr;
    delete list;
    return nullptr;
  }
  return list;
}

int32_t VFormList::Count() const {
  if (fData == nullptr || GetHandleSize(fData) < kFormListHeaderSize) return 0;
  int32_t count = Get32(reinterpret_cast<const uint8_t*>(*fData));
  int64_t room = (int64_t(GetHandleSize(fData)) - kFormListHeaderSize) / kFormListEntrySize;
  return count < 0 ? 0 : int32_t(count > room ? room : count);
}

const uint8_t* VFormList::Entry(int32_t position) const {
  if (position < 1 || position > Count()) return nullptr;
  return reinterpret_cast<const uint8_t*>(*fData) + kFormListHeaderSize + int64_t(kFormListEntrySize) * (position - 1);
}

VFormInfo* VFormList::GetFormAt(int32_t position) {
  const uint8_t* e = Entry(position);
  return e != nullptr ? new VFormInfo(fTable, e, this) : nullptr;
}

int32_t VFormList::GetFormIndex(int32_t id) const {
  for (int32_t i = 1; i <= Count(); ++i) {
    if (Get32(Entry(i) + kFormEntryID) == id) return i;
  }
  return -1;
}

int32_t VFormList::GetFormIDAt(int32_t position) const {
  const uint8_t* e = Entry(position);
  return e != nullptr ? Get32(e + kFormEntryID) : 0;
}

int32_t VFormList::GetDefaultInputForm() const {
  if (fData == nullptr || GetHandleSize(fData) < kFormListHeaderSize) return 0;
  return GetFormIDAt(Get32(reinterpret_cast<const uint8_t*>(*fData) + 4));
}

int32_t VFormList::GetDefaultOutputForm() const {
  if (fData == nullptr || GetHandleSize(fData) < kFormListHeaderSize) return 0;
  return GetFormIDAt(Get32(reinterpret_cast<const uint8_t*>(*fData) + 8));
}

VFormInfo* VFormList::FindFormByID(int32_t id) {
  int32_t i = GetFormIndex(id);
  return i > 0 ? GetFormAt(i) : nullptr;
}

VFormInfo* VFormList::FindFormByName(const mosa::VString& name) {
  for (int32_t i = 1; i <= Count(); ++i) {
    VFormInfo* info = GetFormAt(i);
    mosa::VString formName;
    info->GetName(formName);
    if (formName.EqualToString_Like(name, false)) return info;
    info->Release();
  }
  return nullptr;
}

int32_t VFormList::FindFormIDByName(const mosa::VString& name) {
  VFormInfo* info = FindFormByName(name);
  if (info == nullptr) return 0;
  int32_t id = info->GetFormID();
  info->Release();
  return id;
}

bool VFormList::AppendForm(const uint8_t* entry) {
  if (fData == nullptr || entry == nullptr) return false;
  int32_t count = Count();
  Size needed = kFormListHeaderSize + Size(kFormListEntrySize) * (count + 1);
  if (GetHandleSize(fData) < needed) {
    SetHandleSize(fData, needed);
    if (MemError() != 0 || GetHandleSize(fData) < needed) return false;
  }
  std::memcpy(*fData + kFormListHeaderSize + Size(kFormListEntrySize) * count, entry, kFormListEntrySize);
  ++count;
  std::memcpy(*fData, &count, 4);
  return fStore == nullptr || fStore->WriteResource(fData) == 0;
}
