// The project-method table, by name and by id.
#include "database/VMethodList.h"

#include <algorithm>
#include <cstring>

#include "core/base/text-conversion/PStringText.h"
#include "database/VZkDatabase.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace oldmosa {

namespace {
int32_t Get32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

VMethodList::VMethodList(VZkDatabase* database, CPseudoResContainer* container, Handle table, int32_t id)
    : fDatabase(database), fContainer(container), fTable(table), fResourceID(id) {}

VMethodList::~VMethodList() {
  if (fContainer == nullptr && fTable != nullptr) DisposeHandle(fTable);
}

int32_t VMethodList::Count() const {
  if (fTable == nullptr || GetHandleSize(fTable) < kMethodListHeaderSize) return 0;
  int32_t count = Get32(reinterpret_cast<const uint8_t*>(*fTable) + 4);
  int64_t room = (int64_t(GetHandleSize(fTable)) - kMethodListHeaderSize) / kMethodRecordSize;
  return count < 0 ? 0 : int32_t(std::min<int64_t>(count, room));
}

const uint8_t* VMethodList::Record(int32_t index) const {
  if (index < 1 || index > Count()) return nullptr;
  return reinterpret_cast<const uint8_t*>(*fTable) + kMethodListHeaderSize + int64_t(kMethodRecordSize) * (index - 1);
}

mosa::VString VMethodList::NameAt(int32_t index) const {
  const uint8_t* r = Record(index);
  if (r == nullptr) return mosa::VString();
  uint8_t name[32];
  std::memcpy(name, r, 32);
  if (name[0] > 31) name[0] = 31;
  return PStringToVString(name);
}

int32_t VMethodList::FindIndexByName(const mosa::VString& name) {
  int32_t n = Count();
  if (int32_t(fNameIndex.size()) != n) {
    fNameIndex.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) fNameIndex[size_t(i)] = uint32_t(i);
    std::stable_sort(fNameIndex.begin(), fNameIndex.end(), [&](uint32_t a, uint32_t b) {
      return NameAt(int32_t(a) + 1).CompareToString(NameAt(int32_t(b) + 1), true) == mosa::CR_SMALLER;
    });
  }
  // Lower bound by the loose order, then a loose equality test of what it found.
  auto it = std::lower_bound(fNameIndex.begin(), fNameIndex.end(), name, [&](uint32_t a, const mosa::VString& key) {
    return NameAt(int32_t(a) + 1).CompareToString_Like(key, false) == mosa::CR_SMALLER;
  });
  if (it == fNameIndex.end()) return 0;
  return NameAt(int32_t(*it) + 1).EqualToString_Like(name, false) ? int32_t(*it) + 1 : 0;
}

int32_t VMethodList::FindIndexByID(int32_t id) {
  int32_t n = Count();
  if (int32_t(fIDIndex.size()) != n) {
    fIDIndex.clear();
    for (int32_t i = 1; i <= n; ++i) fIDIndex.emplace(Get32(Record(i) + kMethodRecordID), i);
  }
  auto it = fIDIndex.find(id);
  return it != fIDIndex.end() ? it->second : 0;
}

int32_t VMethodList::GetMethodID(const mosa::VString& name) {
  int32_t i = FindIndexByName(name);
  return i > 0 ? Get32(Record(i) + kMethodRecordID) : 0;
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

bool VMethodList::IsShared(int32_t index) const {
  const uint8_t* r = Record(index);
  return r != nullptr && r[kMethodRecordShared] != 0;
}

bool VMethodList::IsTrashed(int32_t index) const {
  const uint8_t* r = Record(index);
  return r != nullptr && r[kMethodRecordTrashed] != 0;
}

bool VMethodList::HasSharedMethods() const {
  for (int32_t i = 1; i <= Count(); ++i) {
    if (IsShared(i) && !IsTrashed(i)) return true;
  }
  return false;
}

bool VMethodList::AddMethod(const mosa::VString& name, int32_t id) {
  if (fTable == nullptr) return false;
  int32_t count = Count();
  Size needed = kMethodListHeaderSize + Size(kMethodRecordSize) * (count + 1);
  if (GetHandleSize(fTable) < needed) {
    SetHandleSize(fTable, needed);
    if (MemError() != 0 || GetHandleSize(fTable) < needed) return false;
  }
  uint8_t* r = reinterpret_cast<uint8_t*>(*fTable) + kMethodListHeaderSize + Size(kMethodRecordSize) * count;
  std::memset(r, 0, kMethodRecordSize);
  VStringToPString(name, r, 31);
  std::memcpy(r + kMethodRecordID, &id, 4);
  ++count;
  std::memcpy(reinterpret_cast<uint8_t*>(*fTable) + 4, &count, 4);
  fNameIndex.clear();
  fIDIndex.clear();
  return fContainer == nullptr || fContainer->WriteResource(fTable) == 0;
}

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
    int16_t format = -1;
    std::memcpy(*h, &format, 2);
  }
  if (GetHandleSize(h) < kMethodListHeaderSize) return nullptr;
  int16_t format;
  std::memcpy(&format, *h, 2);
  int32_t count = Get32(reinterpret_cast<const uint8_t*>(*h) + 4);
  if (format != -1 || count < 0 ||
      int64_t(GetHandleSize(h)) < kMethodListHeaderSize + int64_t(kMethodRecordSize) * count) {
    return nullptr;
  }
  return new VMethodList(database, container, h, id);
}

}  // namespace oldmosa
