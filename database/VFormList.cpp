// Form lists over their stored 'TFZk' data.
#include "database/VFormList.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/system/ToolboxServices.h"
#include "resources/swap/SwapServices.h"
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
void Put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
int16_t Get16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void Swap32At(uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}
void Swap16At(uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  v = __builtin_bswap16(v);
  std::memcpy(p, &v, 2);
}

int32_t NormaliseGroup(int32_t v) {
  if (v == 0 || v > 15000 || v < -15000) return v;
  return v > 0 ? v + 15000 : v - 15000;
}

FormListLocker gLocker = nullptr;
FormDefinitionBuilder gBuilder = nullptr;
FormRecoveryHooks gRecovery;

void DeleteFormList(VFormList* list) { delete list; }

// Proxies delete their form lists through the database bridge.
struct FormListDeleterInstaller {
  FormListDeleterInstaller() {
    oldmosa::SetFormListDeleter(&DeleteFormList);
    SwapServices services = GetSwapServices();
    services.formList = &SwapFormListBytes;
    SetSwapServices(services);
  }
} gInstaller;

}  // namespace

// ---- Entries

VFormInfo::VFormInfo(oldmosa::VDBZkTableProxy* table, const uint8_t* entry, VFormList* list)
    : fTable(table), fList(list) {
  std::memcpy(fEntry, entry, sizeof fEntry);
  Put32(fEntry + kFormEntryDesignGroup, NormaliseGroup(Get32(fEntry + kFormEntryDesignGroup)));
  Put32(fEntry + kFormEntryAccessGroup, NormaliseGroup(Get32(fEntry + kFormEntryAccessGroup)));
}

void VFormInfo::GetNamePString(uint8_t* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return;
  int32_t n = fEntry[kFormEntryName] > 31 ? 31 : fEntry[kFormEntryName];
  if (n > size - 1) n = size - 1;
  buffer[0] = uint8_t(n);
  std::memcpy(buffer + 1, fEntry + kFormEntryName + 1, size_t(n));
}

void VFormInfo::GetFullName(mosa::VString& out) const {
  mosa::VString name;
  GetName(name);
  out.Clear();
  if (fTable != nullptr) {
    fTable->GetBracketedName(out);
    out.AppendString(mosa::VString(u"."));
  }
  out.AppendString(name);
  oldmosa::VZkDatabase* db = GetDatabase();
  oldmosa::VZkDatabase* current = oldmosa::VZkDatabase::GetCurrentDatabase();
  if (current != nullptr && db != nullptr && db != current &&
      db != static_cast<oldmosa::VZkDatabase*>(oldmosa::GetDialogDatabase())) {
    mosa::VString dbName;
    db->GetName(dbName, true);
    out.AppendString(mosa::VString(u" ("));
    out.AppendString(dbName);
    out.AppendString(mosa::VString(u")"));
  }
}

void VFormInfo::GetFullNamePString(uint8_t* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return;
  mosa::VString full;
  GetFullName(full);
  oldmosa::VStringToPString(full, buffer, size - 1 > 255 ? 255 : size - 1);
}

int16_t VFormInfo::GetKind() const { return Get16(fEntry + kFormEntryKind); }
int32_t VFormInfo::GetHelpKey() const { return Get32(fEntry + kFormEntryHelpKey); }
int32_t VFormInfo::GetDesignGroup() const { return Get32(fEntry + kFormEntryDesignGroup); }
int32_t VFormInfo::GetAccessGroup() const { return Get32(fEntry + kFormEntryAccessGroup); }

bool VFormInfo::IsAccessible(const oldmosa::VZkUser* user) const {
  return oldmosa::IsUserInGroup(int16_t(GetAccessGroup()), user);
}

bool VFormInfo::IsEditable(const oldmosa::VZkUser* user) const {
  return oldmosa::IsUserInGroup(int16_t(GetDesignGroup()), user);
}

void* VFormInfo::LoadDefinition(int32_t userFormID, bool) const {
  oldmosa::VZkDatabase* db = GetDatabase();
  if (db == nullptr) return nullptr;
  void* record = nullptr;
  // Inherited forms are the form editor's (not built yet).
  if (db->LoadFormDefinition(fTable, GetFormID(), userFormID, &record) != 0) return nullptr;
  return record;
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
  for (int32_t i = 1; i <= list->Count(); ++i) {
    uint8_t* record = list->MutableEntry(i) + kFormEntryPrintRecord;
    if (Get16(record) == 0) {
      std::memset(record, 0, 120);
      int16_t one = 1;
      std::memcpy(record, &one, 2);
    }
  }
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

// ---- Changes

void SetFormListLocker(FormListLocker locker) { gLocker = locker; }

uint8_t* VFormList::MutableEntry(int32_t position) { return const_cast<uint8_t*>(Entry(position)); }

void VFormList::SetCount(int32_t count) { Put32(reinterpret_cast<uint8_t*>(*fData), count); }

bool VFormList::BeginChange() {
  if (fResourceID == 0 || fDatabase == nullptr || fData == nullptr) return false;
  return gLocker == nullptr || gLocker(this, true);
}

bool VFormList::SaveAndUnlock() {
  int16_t err = fStore != nullptr ? fStore->WriteResource(fData) : 0;
  oldmosa::GetToolboxHost().SetLanguageLastError(err);
  if (gLocker != nullptr) gLocker(this, false);
  return err == 0;
}

VFormInfo* VFormList::Renew(VFormInfo*& info, int32_t position) {
  if (info != nullptr) info->Release();
  info = GetFormAt(position);
  return info;
}

bool VFormList::AppendForm(int32_t formID, const uint8_t* entry) {
  if (entry == nullptr || !BeginChange()) return false;
  int32_t count = Count();
  Size needed = kFormListHeaderSize + Size(kFormListEntrySize) * (count + 1);
  if (GetHandleSize(fData) < needed) {
    SetHandleSize(fData, needed);
    if (MemError() != 0 || GetHandleSize(fData) < needed) {
      if (gLocker != nullptr) gLocker(this, false);
      return false;
    }
  }
  uint8_t* dst = reinterpret_cast<uint8_t*>(*fData) + kFormListHeaderSize + Size(kFormListEntrySize) * count;
  std::memcpy(dst, entry, kFormListEntrySize);
  Put32(dst + kFormEntryID, formID);
  SetCount(count + 1);
  return SaveAndUnlock();
}

bool VFormList::AppendForm(const uint8_t* entry) {
  return entry != nullptr && AppendForm(Get32(entry + kFormEntryID), entry);
}

bool VFormList::RemoveForm(int32_t formID) {
  int32_t position = GetFormIndex(formID);
  if (position < 1 || !BeginChange()) return false;
  const uint8_t* header = reinterpret_cast<const uint8_t*>(*fData);
  int32_t inputID = GetFormIDAt(Get32(header + 4));
  int32_t outputID = GetFormIDAt(Get32(header + 8));
  int32_t count = Count();
  uint8_t* at = MutableEntry(position);
  std::memmove(at, at + kFormListEntrySize, Size(kFormListEntrySize) * (count - position));
  SetCount(--count);
  SetHandleSize(fData, kFormListHeaderSize + Size(kFormListEntrySize) * (count + 1));
  auto newPosition = [this](int32_t id) { return id != 0 ? GetFormIndex(id) : -1; };
  uint8_t* h = reinterpret_cast<uint8_t*>(*fData);
  Put32(h + 8, newPosition(outputID));
  Put32(h + 4, newPosition(inputID));
  return SaveAndUnlock();
}

bool VFormList::UpdateForm(int32_t formID, uint8_t* entry) {
  int32_t position = GetFormIndex(formID);
  if (entry == nullptr || position < 1 || !BeginChange()) return false;
  uint8_t* stored = MutableEntry(position);
  std::memcpy(entry + kFormEntryName, stored + kFormEntryName, 32);
  int32_t method = Get32(stored + kFormEntryMethod);
  std::memcpy(stored, entry, kFormListEntrySize);
  Put32(stored + kFormEntryMethod, method);
  return SaveAndUnlock();
}

bool VFormList::RenameFormByID(int32_t formID, const mosa::VString& name) {
  int32_t position = GetFormIndex(formID);
  if (position < 1 || !BeginChange()) return false;
  uint8_t* stored = MutableEntry(position);
  std::memset(stored + kFormEntryName, 0, 32);
  oldmosa::VStringToPString(name, stored + kFormEntryName, 31);
  return SaveAndUnlock();
}

bool VFormList::RenameForm(VFormInfo*& info, const mosa::VString& name) {
  if (info == nullptr) return false;
  int32_t id = info->GetFormID();
  if (!RenameFormByID(id, name)) return false;
  Renew(info, GetFormIndex(id));
  return true;
}

bool VFormList::ChangeFormID(VFormInfo*& info, int32_t newID) {
  int32_t position = info != nullptr ? GetFormIndex(info->GetFormID()) : -1;
  if (position < 1 || !BeginChange()) return false;
  Put32(MutableEntry(position) + kFormEntryID, newID);
  bool ok = SaveAndUnlock();
  Renew(info, position);
  return ok;
}

bool VFormList::SetFormMethod(VFormInfo*& info, int32_t methodID) {
  int32_t position = info != nullptr ? GetFormIndex(info->GetFormID()) : -1;
  if (position < 1 || !BeginChange()) return false;
  Put32(MutableEntry(position) + kFormEntryMethod, methodID);
  bool ok = SaveAndUnlock();
  Renew(info, position);
  return ok;
}

bool VFormList::SetFormGroup(VFormInfo*& info, int16_t group, bool design) {
  int32_t position = info != nullptr ? GetFormIndex(info->GetFormID()) : -1;
  if (position < 1 || !BeginChange()) return false;
  Put32(MutableEntry(position) + (design ? kFormEntryDesignGroup : kFormEntryAccessGroup), int32_t(group));
  bool ok = SaveAndUnlock();
  Renew(info, position);
  return ok;
}

bool VFormList::SetDefaultForms(int32_t outputFormID, int32_t inputFormID) {
  if (!BeginChange()) return false;
  uint8_t* h = reinterpret_cast<uint8_t*>(*fData);
  auto store = [&](int32_t offset, int32_t id) {
    if (id == 0) return;
    int32_t position = GetFormIndex(id);
    if (Get32(h + offset) != position) Put32(h + offset, position);
  };
  store(8, outputFormID);
  store(4, inputFormID);
  return SaveAndUnlock();
}

bool VFormList::UpdateExclusionFlags() {
  if (!BeginChange()) return false;
  for (int32_t i = 1; i <= Count(); ++i) {
    uint8_t* e = MutableEntry(i);
    e[kFormEntryExcluded] = (e[0] > 0 && e[1] == '(') ? 1 : 0;
  }
  SaveAndUnlock();
  return false;
}

bool VFormList::MergeFrom(VFormList* other) {
  if (other == nullptr || other == this || !BeginChange()) return false;
  if (!other->BeginChange()) {
    if (gLocker != nullptr) gLocker(this, false);
    return false;
  }
  int32_t mine = Count();
  int32_t theirs = other->Count();
  Size needed = kFormListHeaderSize + Size(kFormListEntrySize) * (mine + theirs);
  if (GetHandleSize(fData) < needed) SetHandleSize(fData, needed);
  if (GetHandleSize(fData) < needed) {
    other->SaveAndUnlock();
    SaveAndUnlock();
    return false;
  }
  std::memcpy(*fData + kFormListHeaderSize + Size(kFormListEntrySize) * mine, *other->fData + kFormListHeaderSize,
              Size(kFormListEntrySize) * theirs);
  SetCount(mine + theirs);
  SetHandleSize(other->fData, kFormListHeaderSize + kFormListEntrySize);
  std::memset(*other->fData, 0, kFormListHeaderSize);
  if (CPseudoResManager* manager = fDatabase->GetPseudoResManager()) manager->DetachResource(other->fData);
  other->fResourceID = 0;
  other->fStore = nullptr;  // the list owns its handle now
  if (gLocker != nullptr) gLocker(other, false);
  return SaveAndUnlock();
}

bool VFormList::Relocate(int32_t* newID) {
  if (fStore == nullptr || !BeginChange()) return false;
  int16_t err = 0;
  int32_t id = fStore->UniqueID(kFormListType, &err);
  Handle copy = err == 0 && id != 0 ? NewHandle(GetHandleSize(fData)) : nullptr;
  if (copy == nullptr) {
    if (gLocker != nullptr) gLocker(this, false);
    return false;
  }
  std::memcpy(*copy, *fData, size_t(GetHandleSize(fData)));
  if (fStore->AddResource(copy, kFormListType, id, nullptr, 0) != 0) {
    DisposeHandle(copy);
    if (gLocker != nullptr) gLocker(this, false);
    return false;
  }
  if (gLocker != nullptr) gLocker(this, false);
  fData = copy;
  fResourceID = id;
  if (!BeginChange()) return false;
  bool ok = SaveAndUnlock();
  if (newID != nullptr) *newID = id;
  return ok;
}

void SetFormRecoveryHooks(const FormRecoveryHooks& hooks) { gRecovery = hooks; }

bool VFormList::RecoverSharedFormIDs(bool claimed) {
  if (!BeginChange()) return false;
  CPseudoResManager* manager = fDatabase->GetPseudoResManager();
  bool hasFormOne = false;
  if (manager != nullptr) {
    int16_t err = 0;
    if (Handle h = manager->GetResource(kFormType, 1, &err)) {
      hasFormOne = true;
      manager->ReleaseResource(h);
    }
  }
  bool catalogue = gRecovery.hasCatalogue != nullptr && gRecovery.hasCatalogue(fDatabase);
  int16_t myTable = fTable != nullptr ? fTable->GetTableNumber() : 0;
  for (int32_t i = 1; i <= Count(); ++i) {
    if (Get32(Entry(i) + kFormEntryID) != 1) continue;
    if (!claimed && hasFormOne) {
      if (!catalogue) continue;
      int16_t owner = 0;
      if (gRecovery.findForm == nullptr || !gRecovery.findForm(fDatabase, 1, &owner)) {
        if (gRecovery.registerForm != nullptr) gRecovery.registerForm(this, 1);
        claimed = true;
        continue;
      }
      if (owner == myTable) {
        claimed = true;
        continue;
      }
    }
    // A new empty form for this entry.
    CPseudoResContainer* store = manager != nullptr ? manager->GetBaseContainer() : nullptr;
    if (store == nullptr) break;
    int16_t err = 0;
    int32_t newID = store->UniqueID(kFormType, &err);
    if (err != 0 || newID == 0) break;
    Handle doc = gRecovery.writeEmptyForm != nullptr ? gRecovery.writeEmptyForm() : nullptr;
    if (doc == nullptr && (doc = NewHandleClear(4)) != nullptr) std::memcpy(*doc, "FORM", 4);
    if (doc == nullptr) break;
    if (store->AddResource(doc, kFormType, newID, nullptr, 0) != 0) {
      DisposeHandle(doc);
      break;
    }
    store->WriteResource(doc);
    uint8_t* e = MutableEntry(i);
    Put32(e + kFormEntryID, newID);
    Put32(e + kFormEntryMethod, 0);
    e[kFormEntryExcluded] = 0;
    char suffix[32];
    int n = std::snprintf(suffix, sizeof suffix, "_Recover_%d", newID);
    int32_t length = e[0] > 31 ? 31 : e[0];
    for (int k = 0; k < n && length < 31; ++k) e[1 + length++] = uint8_t(suffix[k]);
    e[0] = uint8_t(length);
    if (catalogue && gRecovery.registerForm != nullptr) gRecovery.registerForm(this, newID);
  }
  SaveAndUnlock();
  return claimed;
}

// ---- Byte order and older lists

void SwapFormListBytes(void* data, int32_t length, bool fileToNative) {
  if (data == nullptr || length < kFormListHeaderSize) return;
  auto* p = static_cast<uint8_t*>(data);
  int32_t raw = Get32(p);
  int32_t count = fileToNative ? int32_t(__builtin_bswap32(uint32_t(raw))) : raw;
  Swap32At(p);
  Swap32At(p + 4);
  Swap32At(p + 8);
  int32_t room = (length - kFormListHeaderSize) / kFormListEntrySize;
  if (count < 0) count = 0;
  if (count > room) count = room;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* e = p + kFormListHeaderSize + int64_t(kFormListEntrySize) * i;
    for (int32_t off = 32; off <= 64; off += 4) Swap32At(e + off);
    Swap32At(e + 228);
    Swap32At(e + 232);
    SwapClassicPrintRecord(e + kFormEntryPrintRecord);
    for (int32_t off = kFormEntryListLayout; off < kFormListEntrySize; off += 2) Swap16At(e + off);
  }
}

int16_t ConvertOlderFormList(Handle data, int32_t firstVersion, int32_t secondVersion) {
  if (data == nullptr || GetHandleSize(data) < 6) return 0;
  const auto* old = reinterpret_cast<const uint8_t*>(*data);
  int32_t count = Get16(old);
  int32_t room = int32_t((GetHandleSize(data) - 6) / kFormListOlderEntrySize);
  if (count < 0) count = 0;
  if (count > room) count = room;
  std::vector<uint8_t> fresh(kFormListHeaderSize + size_t(kFormListEntrySize) * count, 0);
  Put32(fresh.data(), count);
  Put32(fresh.data() + 4, Get16(old + 2));
  Put32(fresh.data() + 8, Get16(old + 4));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* o = old + 6 + int64_t(kFormListOlderEntrySize) * i;
    uint8_t* e = fresh.data() + kFormListHeaderSize + int64_t(kFormListEntrySize) * i;
    uint8_t n = o[0] > 31 ? 31 : o[0];
    e[0] = n;
    std::memcpy(e + 1, o + 1, n);
    const int32_t from[8] = {32, 40, 34, 36, 38, 44, 46, 48};
    for (int32_t k = 0; k < 8; ++k) Put32(e + 32 + 4 * k, Get16(o + from[k]));
    int16_t marker = Get16(o + 192);
    bool known = marker == 13877 || marker == 2004;
    Put32(e + kFormEntryHelpKey, known ? Get32(o + 198) : 0);
    int16_t kind = Get16(o + 196);
    int16_t newKind = known && kind >= 0 && kind <= 6 ? kind : 0;
    std::memcpy(e + kFormEntryKind, &newKind, 2);
    e[kFormEntryListFlag] = (marker == 2004 || secondVersion >= 15) ? o[208] : 0;
    e[91] = o[170];
    std::memcpy(e + kFormEntryPrintRecord, o + 50, 120);
    uint16_t options = uint16_t(Get16(o + 208));
    for (int32_t b = 0; b < 8; ++b) e[212 + b] = (options & (1u << (8 + b))) != 0 ? 0xFF : 0;
    e[220] = o[268];
    uint16_t exclusion = uint16_t(Get16(o + 206));
    e[kFormEntryExcluded] = ((exclusion & 0x100) != 0 && firstVersion >= 15) ? 0xFF : 0;
    Put32(e + 228, Get16(o + 218));
    Put32(e + 232, Get16(o + 220));
    std::memcpy(e + kFormEntryListLayout, o + 222, 46);
  }
  SetHandleSize(data, Size(fresh.size()));
  if (MemError() != 0 || GetHandleSize(data) != Size(fresh.size())) return MemError() != 0 ? MemError() : -108;
  std::memcpy(*data, fresh.data(), fresh.size());
  return 0;
}

// ---- Iteration

VFormListIterator::VFormListIterator(VFormList* list) { Start(list); }

VFormListIterator::VFormListIterator(oldmosa::VDBZkTableProxy* table) {
  oldmosa::VZkDatabase* db = oldmosa::VZkDatabase::GetCurrentDatabase();
  VFormList* list = nullptr;
  if (table != nullptr) {
    list = table->GetFormList();
  } else if (db != nullptr) {
    list = db->GetFormList();
  }
  Start(list);
}

void VFormListIterator::Start(VFormList* list) {
  fList = list;
  if (fList == nullptr) return;
  ++fList->fIterators;
  fCurrent = fList->GetFormAt(1);
}

void VFormListIterator::Next() {
  if (fCurrent == nullptr) return;
  fCurrent->Release();
  fCurrent = fList->GetFormAt(++fPosition);
}

VFormListIterator::~VFormListIterator() {
  if (fCurrent != nullptr) fCurrent->Release();
  if (fList != nullptr) --fList->fIterators;
}

// ---- Stored definitions

void SetFormDefinitionBuilder(FormDefinitionBuilder builder) { gBuilder = builder; }

void* BuildDefinitionFromStoredForm(const uint8_t* stored, int32_t length, bool swapped) {
  return gBuilder != nullptr ? gBuilder(stored, length, swapped) : nullptr;
}
