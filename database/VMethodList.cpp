// The project-method table: look-ups, edits, repairs, old tables and the iteration.
#include "database/VMethodList.h"

#include <algorithm>
#include <cstring>

#include "core/base/text-conversion/PStringText.h"
#include "database/VZkDatabase.h"
#include "language/values/TokenizedCode.h"
#include "language/values/VZkTokens.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace oldmosa {

namespace {
constexpr uint32_t kMethodCodeAltType = 0x43434F4D;  // 'CCOM'

int32_t MethodTableGet32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void SetMethodTableHeader(Handle h, int32_t count) {
  int16_t format = -1, reserved = 0;
  std::memcpy(*h, &format, 2);
  std::memcpy(*h + 2, &reserved, 2);
  std::memcpy(*h + 4, &count, 4);
}
}  // namespace

int64_t CheckedMethodCount(Handle h) {
  if (h == nullptr || GetHandleSize(h) < kMethodListHeaderSize) return -1;
  int16_t format;
  std::memcpy(&format, *h, 2);
  int64_t count = MethodTableGet32(reinterpret_cast<const uint8_t*>(*h) + 4);
  if (format != -1 || count < 0) return -1;
  if (int64_t(GetHandleSize(h)) < kMethodListHeaderSize + int64_t(kMethodRecordSize) * count) return -1;
  return count;
}

std::vector<uint8_t> RepairedMethodCode() {
  static const char kText[] = "automatically repaired method";
  TokenItem item;
  std::memset(&item, 0, sizeof(item));
  item.SetType(kTokenComment);
  item.SetFlags(0);
  item.bytes[2] = uint8_t(std::min<size_t>(sizeof(kText) - 1, 79));
  std::memcpy(item.bytes + 3, kText, item.bytes[2]);
  TokenizedCode line = NewTokenizedCode();
  std::vector<uint8_t> out;
  if (line == nullptr) return out;
  if (AppendTokenItem(line, item) == 0) WriteTokenLines(&line, 1, 12, out);
  DisposeHandle(line);
  return out;
}

// ---- The list

VMethodList::VMethodList(VZkDatabase* database, CPseudoResContainer* container, Handle table, uint32_t stamp,
                         int32_t id, bool writable)
    : fDatabase(database), fContainer(container), fTable(table), fResourceID(id), fStamp(stamp), fWritable(writable) {}

VMethodList::~VMethodList() {
  if (fContainer == nullptr && fTable != nullptr) DisposeHandle(fTable);
}

int32_t VMethodList::Count() const {
  if (fTable == nullptr || GetHandleSize(fTable) < kMethodListHeaderSize) return 0;
  int32_t count = MethodTableGet32(reinterpret_cast<const uint8_t*>(*fTable) + 4);
  int64_t room = (int64_t(GetHandleSize(fTable)) - kMethodListHeaderSize) / kMethodRecordSize;
  return count < 0 ? 0 : int32_t(std::min<int64_t>(count, room));
}

const MethodRecord* VMethodList::GetRecord(int32_t index) const {
  if (index < 1 || index > Count()) return nullptr;
  return reinterpret_cast<const MethodRecord*>(*fTable + kMethodListHeaderSize +
                                               int64_t(kMethodRecordSize) * (index - 1));
}

MethodRecord* VMethodList::MutableRecord(int32_t index) { return const_cast<MethodRecord*>(GetRecord(index)); }

mosa::VString VMethodList::NameAt(int32_t index) const {
  const MethodRecord* r = GetRecord(index);
  if (r == nullptr) return mosa::VString();
  uint8_t name[32];
  std::memcpy(name, r->name, 32);
  if (name[0] > 31) name[0] = 31;
  return PStringToVString(name);
}

void VMethodList::ClearIndexes(bool ids) {
  fNameIndex.clear();
  fSortedNames.clear();
  if (ids) fIDIndex.clear();
}

int32_t VMethodList::FindIndexByName(const mosa::VString& name) {
  int32_t n = Count();
  if (int32_t(fNameIndex.size()) != n) {
    std::vector<mosa::VString> names;
    names.reserve(size_t(n));
    for (int32_t i = 1; i <= n; ++i) names.push_back(NameAt(i));
    fNameIndex.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) fNameIndex[size_t(i)] = uint32_t(i);
    std::stable_sort(fNameIndex.begin(), fNameIndex.end(), [&](uint32_t a, uint32_t b) {
      return names[a].CompareToString(names[b], true) == mosa::CR_SMALLER;
    });
    // The names in index order, converted once per rebuild.
    fSortedNames.clear();
    fSortedNames.reserve(size_t(n));
    for (uint32_t i : fNameIndex) fSortedNames.push_back(std::move(names[i]));
  }
  // Lower bound by the loose order, then a loose equality test of what it found.
  auto it = std::lower_bound(fSortedNames.begin(), fSortedNames.end(), name, [](const mosa::VString& a, const mosa::VString& key) {
    return a.CompareToString_Like(key, false) == mosa::CR_SMALLER;
  });
  if (it == fSortedNames.end() || !it->EqualToString_Like(name, false)) return 0;
  return int32_t(fNameIndex[size_t(it - fSortedNames.begin())]) + 1;
}

int32_t VMethodList::FindIndexByID(int32_t id) {
  int32_t n = Count();
  if (int32_t(fIDIndex.size()) != n) {
    fIDIndex.clear();
    for (int32_t i = 1; i <= n; ++i) fIDIndex.emplace(GetRecord(i)->id, i);
  }
  auto it = fIDIndex.find(id);
  return it != fIDIndex.end() ? it->second : 0;
}

int32_t VMethodList::GetMethodID(const mosa::VString& name) {
  int32_t i = FindIndexByName(name);
  return i > 0 ? GetRecord(i)->id : 0;
}

bool VMethodList::GetMethodName(int32_t id, mosa::VString& name) {
  int32_t i = FindIndexByID(id);
  if (i == 0) {
    name.Clear();
    return false;
  }
  name = NameAt(i);
  return true;
}

VMethodInfo* VMethodList::GetMethodAt(int32_t index) {
  const MethodRecord* r = GetRecord(index);
  return r != nullptr ? new VMethodInfo(fDatabase, this, *r) : nullptr;
}

VMethodInfo* VMethodList::GetMethodByName(const mosa::VString& name) { return GetMethodAt(FindIndexByName(name)); }

VMethodInfo* VMethodList::GetMethodByID(int32_t id) { return GetMethodAt(FindIndexByID(id)); }

VMethodInfo* VMethodList::GetNextSharedMethod(int32_t& index) {
  int32_t n = Count();
  for (index = std::max(index, 1); index <= n; ++index) {
    if (GetRecord(index)->shared != 0) return GetMethodAt(index);
  }
  index = n + 1;
  return nullptr;
}

void VMethodList::GetExecutedOnServerIDs(std::vector<int32_t>& ids) const {
  for (int32_t i = 1; i <= Count(); ++i) {
    if (GetRecord(i)->onServer != 0) ids.push_back(GetRecord(i)->id);
  }
}

void VMethodList::GetCompilerMethodIDs(std::vector<int32_t>& ids) const {
  const mosa::VString pattern("Compiler_@");
  for (int32_t i = 1; i <= Count(); ++i) {
    if (NameAt(i).EqualToString_Like(pattern, false)) ids.push_back(GetRecord(i)->id);
  }
}

bool VMethodList::IsShared(int32_t index) const {
  const MethodRecord* r = GetRecord(index);
  return r != nullptr && r->shared != 0;
}

bool VMethodList::IsTrashed(int32_t index) const {
  const MethodRecord* r = GetRecord(index);
  return r != nullptr && r->trashed != 0;
}

bool VMethodList::HasSharedMethods() const {
  for (int32_t i = 1; i <= Count(); ++i) {
    if (IsShared(i) && !IsTrashed(i)) return true;
  }
  return false;
}

int16_t VMethodList::GetCodeResourceSize(int32_t index, int32_t* size) {
  if (size != nullptr) *size = 0;
  const MethodRecord* r = GetRecord(index);
  CPseudoResManager* manager = fDatabase != nullptr ? fDatabase->GetPseudoResManager() : nullptr;
  CPseudoResContainer* structure = manager != nullptr ? manager->GetBaseContainer() : nullptr;
  if (r == nullptr || structure == nullptr) return -1;
  if (!structure->HasResource(kMethodCodeResType, r->id)) return -5;
  int32_t bytes = structure->GetResourceSize(kMethodCodeResType, r->id);
  if (bytes < 0) return -5;
  if (size != nullptr) *size = bytes;
  return 0;
}

// ---- Write cycle

void VMethodList::ReloadIfChanged() {
  if (fContainer == nullptr || fTable == nullptr) return;
  uint32_t stamp = 0;
  if (fContainer->GetResourceStamp(kMethodListType, fResourceID, &stamp) != 0 || stamp == fStamp) return;
  fStamp = stamp;
  ClearIndexes(true);
  fContainer->LoadResource(fTable);
}

bool VMethodList::BeginWrite() {
  if (!fWritable || fDatabase == nullptr || fTable == nullptr) return false;
  ReloadIfChanged();
  return true;
}

void VMethodList::EndWrite(bool modified) {
  if (modified && fContainer != nullptr) {
    int16_t err = fContainer->WriteResource(fTable);
    fLastError = err;
    uint32_t stamp = 0;
    if (err == 0 && fContainer->GetResourceStamp(kMethodListType, fResourceID, &stamp) == 0) fStamp = stamp;
  }
}

void VMethodList::TouchCode(int32_t id) {
  if (fContainer != nullptr) fLastError = fContainer->SetResourceName(kMethodCodeResType, id, mosa::VString());
}

// ---- Edits

bool VMethodList::AddMethod(int32_t id, const MethodRecord& record) {
  if (!BeginWrite()) return false;
  int32_t count = Count();
  Size needed = kMethodListHeaderSize + Size(kMethodRecordSize) * (count + 1);
  SetHandleSize(fTable, needed);
  bool ok = MemError() == 0 && GetHandleSize(fTable) == needed;
  if (ok) {
    MethodRecord copy = record;
    copy.id = id;
    std::memcpy(*fTable + kMethodListHeaderSize + Size(kMethodRecordSize) * count, &copy, sizeof(copy));
    SetMethodTableHeader(fTable, count + 1);
    ClearIndexes(true);
  }
  EndWrite(ok);
  return ok;
}

bool VMethodList::AddMethod(const mosa::VString& name, int32_t id) {
  MethodRecord record{};
  VStringToPString(name, record.name, 31);
  return AddMethod(id, record);
}

bool VMethodList::RemoveMethod(int32_t id) {
  if (!BeginWrite()) return false;
  int32_t count = Count();
  int32_t index = 0;
  for (int32_t i = 1; i <= count && index == 0; ++i) {
    if (GetRecord(i)->id == id) index = i;
  }
  if (index != 0) {
    uint8_t* at = reinterpret_cast<uint8_t*>(MutableRecord(index));
    std::memmove(at, at + kMethodRecordSize, size_t(kMethodRecordSize) * size_t(count - index));
    SetMethodTableHeader(fTable, count - 1);
    SetHandleSize(fTable, kMethodListHeaderSize + Size(kMethodRecordSize) * (count - 1));
    ClearIndexes(true);
  }
  EndWrite(index != 0);
  return index != 0;
}

bool VMethodList::ReplaceMethod(int32_t id, const MethodRecord& record) {
  if (!BeginWrite()) return false;
  int32_t index = FindIndexByID(id);
  if (index != 0) {
    MethodRecord* r = MutableRecord(index);
    MethodRecord copy = record;
    std::memcpy(copy.name, r->name, sizeof(copy.name));
    copy.id = r->id;
    *r = copy;
    ClearIndexes(false);
    TouchCode(id);
  }
  EndWrite(index != 0);
  return index != 0;
}

bool VMethodList::RenameMethod(int32_t id, const mosa::VString& name) {
  if (!BeginWrite()) return false;
  int32_t index = FindIndexByID(id);
  if (index != 0) {
    MethodRecord* r = MutableRecord(index);
    std::memset(r->name, 0, sizeof(r->name));
    VStringToPString(name, r->name, 31);
    ClearIndexes(false);
    TouchCode(id);
  }
  EndWrite(index != 0);
  return index != 0;
}

bool VMethodList::SetAttribute(int32_t attribute, uint8_t value, const mosa::VString& pattern,
                               std::vector<int32_t>* changed) {
  if (!BeginWrite()) return false;
  bool modified = false;
  for (int32_t i = 1; i <= Count(); ++i) {
    MethodRecord* r = MutableRecord(i);
    uint8_t* byte = MethodRecordAttribute(*r, attribute);
    if (byte == nullptr || *byte == value || !NameAt(i).EqualToString_Like(pattern, false)) continue;
    *byte = value;
    modified = true;
    if (changed != nullptr) changed->push_back(r->id);
    TouchCode(r->id);
  }
  if (modified) ClearIndexes(false);
  EndWrite(modified);
  return true;
}

bool VMethodList::RecomputeTrashedFlags() {
  if (!BeginWrite()) return false;
  for (int32_t i = 1; i <= Count(); ++i) {
    MethodRecord* r = MutableRecord(i);
    r->trashed = (r->name[0] > 0 && r->name[1] == '(') ? 1 : 0;
  }
  EndWrite(true);
  return true;
}

bool VMethodList::RepairMissingCode(int32_t index, int32_t* newID) {
  if (newID != nullptr) *newID = 0;
  CPseudoResManager* manager = fDatabase != nullptr ? fDatabase->GetPseudoResManager() : nullptr;
  auto* store = dynamic_cast<CPseudoResDBZk*>(manager != nullptr ? manager->GetBaseContainer() : nullptr);
  if (store == nullptr || index < 1 || index > Count() || !BeginWrite()) return false;
  bool ok = false;
  int16_t err = 0;
  int32_t id = store->UniqueIDForTwoTypes(kMethodCodeResType, kMethodCodeAltType, &err);
  std::vector<uint8_t> code = RepairedMethodCode();
  if (err == 0 && id != 0 && !code.empty() && index <= Count() &&
      store->AddResourceData(code.data(), int32_t(code.size()), kMethodCodeResType, id, nullptr, nullptr, 0) == 0) {
    MutableRecord(index)->id = id;
    ClearIndexes(true);
    if (newID != nullptr) *newID = id;
    ok = true;
  }
  EndWrite(ok);
  return ok;
}

bool VMethodList::RepairEmptyCode(int32_t index) {
  CPseudoResManager* manager = fDatabase != nullptr ? fDatabase->GetPseudoResManager() : nullptr;
  auto* store = dynamic_cast<CPseudoResDBZk*>(manager != nullptr ? manager->GetBaseContainer() : nullptr);
  if (store == nullptr || index < 1 || index > Count() || !BeginWrite()) return false;
  int16_t err = 0;
  Handle h = store->GetResource(kMethodCodeResType, GetRecord(index)->id, &err);
  bool ok = false;
  if (h != nullptr && err == 0 && GetHandleSize(h) == 0) {
    std::vector<uint8_t> code = RepairedMethodCode();
    SetHandleSize(h, Size(code.size()));
    if (!code.empty() && MemError() == 0 && GetHandleSize(h) == Size(code.size())) {
      std::memcpy(*h, code.data(), code.size());
      ok = store->WriteResource(h) == 0;
    }
  }
  EndWrite(false);
  return ok;
}

// ---- Tables

VMethodList* OpenMethodList(VZkDatabase* database, int32_t id) {
  CPseudoResManager* manager = database != nullptr ? database->GetPseudoResManager() : nullptr;
  if (manager == nullptr) return nullptr;
  int16_t err = 0;
  Handle h = manager->GetResource(kMethodListType, id, &err);
  if (h == nullptr) return nullptr;
  CPseudoResContainer* container = manager->FindHandleContainerOf(h);
  if (GetHandleSize(h) == 0) {
    SetHandleSize(h, kMethodListHeaderSize + kMethodRecordSize);
    if (MemError() != 0) return nullptr;
    std::memset(*h, 0, size_t(GetHandleSize(h)));
    SetMethodTableHeader(h, 0);
  }
  if (CheckedMethodCount(h) < 0) return nullptr;
  uint32_t stamp = 0;
  if (container != nullptr) container->GetResourceStamp(kMethodListType, id, &stamp);
  return new VMethodList(database, container, h, stamp, id, true);
}

VMethodList* LoadMethodListFromResources(VZkDatabase* database, int32_t id) {
  VResourceChain* chain = database != nullptr ? database->GetResourceChain() : nullptr;
  Handle found = chain != nullptr ? chain->GetResource(kMethodListType, id) : nullptr;
  Handle table = found;
  if (found != nullptr) {
    if (HandToHand(&table) != 0 || table == nullptr) return nullptr;
    if (ConvertOldMethodTable(table, 15) != 0) {
      DisposeHandle(table);
      return nullptr;
    }
  } else {
    table = NewEmptyMethodTable();
    if (table == nullptr) return nullptr;
  }
  return new VMethodList(database, nullptr, table, 0, id, false);
}

Handle NewEmptyMethodTable() {
  Handle h = NewHandleClear(kMethodListHeaderSize + kMethodRecordSize);
  if (h != nullptr) SetMethodTableHeader(h, 0);
  return h;
}

int16_t ConvertOldMethodTable(Handle table, int16_t version) {
  if (table == nullptr) return -108;
  const int64_t count = int64_t(GetHandleSize(table)) / kOldMethodRecordSize;
  std::vector<uint8_t> old(reinterpret_cast<uint8_t*>(*table),
                           reinterpret_cast<uint8_t*>(*table) + count * kOldMethodRecordSize);
  Size size = Size(kMethodListHeaderSize + count * kMethodRecordSize);
  SetHandleSize(table, size);
  if (MemError() != 0 || GetHandleSize(table) != size) return MemError() != 0 ? MemError() : -108;
  std::memset(*table, 0, size_t(size));
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* o = old.data() + i * kOldMethodRecordSize;
    MethodRecord r{};
    std::memcpy(r.name, o, 32);
    int16_t id, owner, access;
    uint16_t flags;
    std::memcpy(&id, o + 32, 2);
    std::memcpy(&flags, o + 34, 2);
    std::memcpy(&owner, o + 38, 2);
    std::memcpy(&access, o + 40, 2);
    r.id = id;
    r.ownerGroup = owner;
    r.accessGroup = access;
    r.invisible = (flags & 0x01) != 0;
    r.soap = (flags & 0x02) != 0;
    r.wsdl = (flags & 0x04) != 0;
    r.web = (flags & 0x08) == 0;
    r.trashed = version >= 15 && (flags & 0x10) != 0;
    r.reserved = version >= 16 && (flags & 0x20) != 0;
    r.shared = version >= 16 && (flags & 0x40) != 0;
    std::memcpy(*table + kMethodListHeaderSize + i * kMethodRecordSize, &r, sizeof(r));
  }
  SetMethodTableHeader(table, int32_t(count));
  return 0;
}

// ---- Iteration

VMethodListIterator::VMethodListIterator(VMethodList* list) : fList(list) {
  fStart = list != nullptr ? list->GetDatabase() : nullptr;
  Start();
}

VMethodListIterator::VMethodListIterator(VZkDatabase* database, bool includeOtherDatabases)
    : fStart(database), fOthers(includeOtherDatabases), fHostPending(true) {
  fList = database != nullptr ? database->GetMethodList() : nullptr;
  Start();
}

VMethodListIterator::~VMethodListIterator() { SetCurrent(nullptr); }

void VMethodListIterator::SetCurrent(VMethodInfo* info) {
  if (fCurrent != nullptr) fCurrent->Release();
  fCurrent = info;
}

void VMethodListIterator::Start() {
  fIndex = 0;
  Next();
}

void VMethodListIterator::Next() {
  for (;;) {
    if (fList != nullptr && fIndex < fList->Count()) {
      ++fIndex;
      VMethodInfo* info = fSharedOnly ? fList->GetNextSharedMethod(fIndex) : fList->GetMethodAt(fIndex);
      if (info != nullptr) {
        SetCurrent(info);
        return;
      }
      continue;
    }
    if (!fOthers || fStart == nullptr) break;
    VZkDatabase* current = VZkDatabase::GetCurrentDatabase();
    VZkDatabase* source = nullptr;
    if (fStart == current) {
      if (fComponent < current->CountComponents()) source = current->GetComponentDatabase(++fComponent);
    } else if (fHostPending) {
      fHostPending = false;
      source = current;
    }
    if (source == nullptr) break;
    fList = source->GetMethodList();
    fIndex = 0;
    fSharedOnly = true;
  }
  SetCurrent(nullptr);
}

}  // namespace oldmosa
