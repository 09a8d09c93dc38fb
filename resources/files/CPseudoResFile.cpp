#include "resources/files/CPseudoResFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

#include "core/base/memory/BitRoutines.h"
#include "core/base/system/VSystem.h"
#include "core/base/text-conversion/PStringText.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "resources/swap/VSwapMgr.h"

namespace {

constexpr uint32_t kNameListType = 0x4E414D23;  // 'NAM#'
constexpr int16_t kNameListID = 128;
constexpr uint32_t kUnknownType = 0x3F3F3F3F;   // '????'
constexpr uint32_t kNoOwnerType = 0x21212121;   // '!!!!'
constexpr uint32_t kPictType = 0x50494354;      // 'PICT'
constexpr uint32_t kMepiType = 0x4D455049;      // 'MEPI'
constexpr size_t kHeaderSize = 36;
constexpr size_t kMapEntrySize = 20;
constexpr size_t kNameRecordSize = 34;

// The scrambling words and the key variant's factor: ours, used nowhere else.
constexpr uint32_t kScrambleWords[16] = {
    0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19,
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5};
constexpr uint32_t kScrambleKeyFactor = 0x9E3779B1;

uint32_t NowSeconds() {
  uint32_t seconds = 0;
  TimeToResourceSeconds(mosa::VTime::Now(), &seconds);
  return seconds;
}

void AdvanceAttributes(ResFileEntry& e) {
  uint16_t a = e.attributes;
  const uint16_t count = uint16_t((a + 1) & 0xFF);
  const uint16_t wasReleased = (a & kResAttrReleased) ? kResAttrWasReleased : 0;
  a = uint16_t(a & (kResAttrLocked | kResAttrChanged | kResAttrProtected | kResAttrKeyVariant));
  e.attributes = uint16_t(a | wasReleased | count);
}

// Position of the group of `type` in a name list, its record count and the offset of its
// first record; false when the list holds no such group or is malformed.
struct NameGroup {
  size_t countOffset = 0;
  size_t records = 0;
  int32_t count = 0;
};
bool FindNameGroup(const uint8_t* data, size_t size, uint32_t type, NameGroup& out) {
  zk::BoundedReader r(data, size);
  const int32_t groups = int32_t(r.Host32());
  for (int32_t g = 0; r.ok() && g < groups; ++g) {
    const uint32_t t = r.Host32();
    const size_t countOffset = r.offset();
    const int32_t n = int32_t(r.Host32());
    if (!r.ok() || n < 0) return false;
    const size_t records = r.offset();
    if (r.Array(size_t(n), kNameRecordSize).empty() && n != 0) return false;
    if (t == type) {
      out = {countOffset, records, n};
      return true;
    }
  }
  return false;
}

}  // namespace

void ScrambleResourceData(void* data, size_t size, uint32_t stamp, bool keyVariant) {
  if (data == nullptr) return;
  const uint32_t key = __builtin_bswap32(keyVariant ? stamp * kScrambleKeyFactor : stamp);
  auto* bytes = static_cast<uint8_t*>(data);
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t w;
    std::memcpy(&w, bytes + i, 4);
    w ^= key ^ kScrambleWords[(i / 4) % 16];
    std::memcpy(bytes + i, &w, 4);
  }
}

CPseudoResFile::CPseudoResFile(mosa::VFile* file, bool readOnly, CPseudoResManager* manager)
    : CPseudoResContainer(file, readOnly, manager) {
  fKind = kPseudoResFileKind;
  fNativeOrder = 1;
  fThirdFlag = 1;
}

CPseudoResFile::~CPseudoResFile() { DisposeAll(); }

void CPseudoResFile::DisposeAll() {
  if (fDescriptor >= 0) ::close(fDescriptor);
  fDescriptor = -1;
  for (auto& block : fMap)
    for (auto& e : block.entries)
      if (e.data != nullptr) DisposeHandle(e.data);
  fMap.clear();
  fPagePositions.clear();
  fPages.clear();
  fOpen = false;
}

bool CPseudoResFile::ReadAt(int64_t position, void* out, size_t size) {
  if (fDescriptor < 0 || position < 0 || !zk::RangeFits(uint64_t(position), size, size_t(fFileSize))) return false;
  auto* p = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fDescriptor, p + done, size - done, off_t(position + int64_t(done)));
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

int16_t CPseudoResFile::OpenFile(bool push, bool) {
  fLastError = -1;
  const uint32_t now = NowSeconds();
  if (fFile == nullptr) {
    fLastError = kResFileIOError;
    return -1;
  }
  fDescriptor = ::open(fFile->GetPath().GetPosixPath().c_str(), (fReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  struct stat st {};
  if (fDescriptor < 0 || ::fstat(fDescriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fDescriptor >= 0) ::close(fDescriptor);
    fDescriptor = -1;
    fLastError = kResFileIOError;
    return -1;
  }
  fFileSize = st.st_size;
  uint8_t header[kHeaderSize];
  [&] {
    if (!ReadAt(0, header, kHeaderSize)) {
      fLastError = kResFileIOError;
      return;
    }
    uint32_t signature;
    std::memcpy(&signature, header, 4);
    const bool native = signature >= 0x44445555 && signature <= 0x44445559;
    fNativeOrder = native ? 1 : 0;
    fSwapMode = native ? -1 : 0;
    if (!native) {
      SwapDataByRule(1, header, int16_t(fSwapMode), nullptr, int32_t(kHeaderSize));
      std::memcpy(&signature, header, 4);
    }
    if (signature == 0x44445557) signature = 0x44445558;
    if (signature == 0x44445555) {
      fLastError = kResFileOldLayout;
      return;
    }
    if (signature != 0x44445556 && signature != 0x44445558 && signature != 0x44445559) {
      fLastError = -1;
      return;
    }
    zk::BoundedReader h(header, kHeaderSize);
    h.Skip(4);
    fAllocatedEnd = int32_t(h.Host32());
    fMapPosition = int32_t(h.Host32());
    fTablePosition = int32_t(h.Host32());
    fMapSize = int32_t(h.Host32());
    fSignature = signature;
    fLastError = kResFileBadMap;
    if (fAllocatedEnd < 0 || fMapPosition < 0 || fTablePosition < 0 || fMapSize < 2) return;
    // Page table: checked against the file before anything is made.
    const size_t pages = (size_t(fAllocatedEnd) + 262143) / 262144;
    std::vector<uint8_t> table;
    if (!zk::RangeFits(uint64_t(fTablePosition), pages * 4, size_t(fFileSize))) return;
    table.resize(pages * 4);
    if (!ReadAt(fTablePosition, table.data(), table.size())) return;
    zk::BoundedReader t(table);
    fPagePositions.resize(pages);
    for (auto& p : fPagePositions) p = int32_t(native ? t.Host32() : t.BE32());
    // Map: read whole (its size checked against the file), then walked by a bounded reader.
    if (!zk::RangeFits(uint64_t(fMapPosition), size_t(fMapSize), size_t(fFileSize))) return;
    std::vector<uint8_t> map(static_cast<size_t>(fMapSize));
    if (!ReadAt(fMapPosition, map.data(), map.size())) return;
    zk::BoundedReader m(map);
    const int16_t types = int16_t(native ? m.Host16() : m.BE16());
    if (!m.ok() || types < 0 || size_t(types) * 6 > m.remaining()) return;
    std::vector<TypeBlock> blocks(static_cast<size_t>(types));
    for (auto& block : blocks) {
      const int16_t n = int16_t(native ? m.Host16() : m.BE16());
      block.type = native ? m.Host32() : m.BE32();
      if (!m.ok() || n < 0) return;
      auto raw = m.Array(size_t(n), kMapEntrySize);
      if (!m.ok()) return;
      block.entries.resize(size_t(n));
      for (int16_t j = 0; j < n; ++j) {
        uint8_t entry[kMapEntrySize];
        std::memcpy(entry, raw.data() + size_t(j) * kMapEntrySize, kMapEntrySize);
        SwapDataByRule(2, entry, int16_t(fSwapMode), nullptr, int32_t(kMapEntrySize));
        zk::BoundedReader er(entry, kMapEntrySize);
        er.Skip(4);
        ResFileEntry& e = block.entries[size_t(j)];
        e.position = int32_t(er.Host32());
        e.length = int32_t(er.Host32());
        e.attributes = uint16_t(er.Host16() & (kResAttrChanged | kResAttrProtected | kResAttrKeyVariant));
        e.id = int16_t(er.Host16());
        e.stamp = er.Host32();
        if (e.stamp == 0xFFFFFFFF) e.stamp = now;
      }
    }
    fMap = std::move(blocks);
    fOpen = true;
    fLastError = 0;
  }();
  if (fLastError != 0) {
    DisposeAll();
    return fLastError;
  }
  if (push && fManager != nullptr) fManager->PushContainer(this);
  return 0;
}

void CPseudoResFile::Close(bool save) {
  DisposeAll();
  CPseudoResContainer::Close(save);
}

int16_t CPseudoResFile::GetTypeIndex(uint32_t type) {
  for (size_t i = 0; i < fMap.size(); ++i)
    if (fMap[i].type == type) return int16_t(i + 1);
  return 0;
}

bool CPseudoResFile::FindEntry(uint32_t type, int32_t id, int16_t* typeIndex, int16_t* entryIndex) {
  if (typeIndex != nullptr) *typeIndex = 0;
  if (entryIndex != nullptr) *entryIndex = 0;
  for (size_t i = fMap.size(); i-- > 0;) {
    if (fMap[i].type != type) continue;
    if (typeIndex != nullptr) *typeIndex = int16_t(i + 1);
    const auto& entries = fMap[i].entries;
    for (size_t j = entries.size(); j-- > 0;) {
      if (int32_t(entries[j].id) == id) {
        if (entryIndex != nullptr) *entryIndex = int16_t(j + 1);
        return true;
      }
    }
    return false;
  }
  return false;
}

ResFileEntry* CPseudoResFile::EntryAt(int16_t typeIndex, int16_t entryIndex) {
  if (typeIndex < 1 || size_t(typeIndex) > fMap.size()) return nullptr;
  auto& entries = fMap[size_t(typeIndex - 1)].entries;
  if (entryIndex < 1 || size_t(entryIndex) > entries.size()) return nullptr;
  return &entries[size_t(entryIndex - 1)];
}

bool CPseudoResFile::FindHandle(Handle h, int16_t* typeIndex, int16_t* entryIndex) {
  if (h == nullptr) return false;
  for (size_t i = 0; i < fMap.size(); ++i)
    for (size_t j = 0; j < fMap[i].entries.size(); ++j)
      if (fMap[i].entries[j].data == h) {
        *typeIndex = int16_t(i + 1);
        *entryIndex = int16_t(j + 1);
        return true;
      }
  return false;
}

Handle CPseudoResFile::Fetch(int16_t typeIndex, int16_t entryIndex, bool byIndex) {
  ResFileEntry* e = EntryAt(typeIndex, entryIndex);
  if (e == nullptr) {
    fLastError = kPseudoResMissing;
    return nullptr;
  }
  const uint32_t type = fMap[size_t(typeIndex - 1)].type;
  fLastError = 0;
  if (e->data != nullptr && byIndex && GetHandleSize(e->data) == 0) {
    DisposeHandle(e->data);
    e->data = nullptr;
  }
  if (e->data != nullptr) {
    AdvanceAttributes(*e);
    return e->data;
  }
  bool read = false;
  const int64_t size = int64_t(e->length) - 8;
  // Lengths and positions come from the file: nothing is made for data outside it.
  if (e->unwritten || size < 0 || e->position < 0 ||
      !zk::RangeFits(uint64_t(e->position) + 8, uint64_t(size), size_t(fFileSize))) {
    fLastError = kResFileIOError;
    e->attributes = uint16_t((e->attributes & 0x1c00) | 0x00fe);
  } else {
    Handle h = NewHandle(Size(size));
    if (h == nullptr) {
      fLastError = MemError() != 0 ? int16_t(MemError()) : int16_t(kPseudoResMemory);
    } else {
      if (byIndex) HLock(h);
      const bool ok = ReadAt(int64_t(e->position) + 8, *h, size_t(size));
      if (byIndex) HUnlock(h);
      if (ok) {
        if (e->attributes & kResAttrProtected)
          ScrambleResourceData(*h, size_t(size), e->stamp, (e->attributes & kResAttrKeyVariant) != 0);
        e->data = h;
        e->attributes = uint16_t((e->attributes & 0x5c00) | 0x40fe);
        read = true;
      } else {
        DisposeHandle(h);
        fLastError = kResFileIOError;
        e->attributes = uint16_t((e->attributes & 0x1c00) | 0x00fe);
      }
    }
  }
  AdvanceAttributes(*e);
  if (read) {
    const bool special = type == kPictType || type == kMepiType;
    const bool doIt = special ? IsNativeOrder() : !IsNativeOrder();
    HLock(e->data);
    SwapResourceIn(this, doIt, type, int32_t(size), *e->data);
    HUnlock(e->data);
  }
  if (e->data == nullptr && fLastError == 0) fLastError = kPseudoResMissing;
  return e->data;
}

Handle CPseudoResFile::GetResource(uint32_t type, int32_t id, int16_t* error) {
  int16_t t, j;
  if (!FindEntry(type, id, &t, &j)) {
    fLastError = kPseudoResMissing;
    if (error != nullptr) *error = kPseudoResMissing;
    return nullptr;
  }
  Handle h = Fetch(t, j, false);
  if (error != nullptr) *error = h != nullptr ? 0 : fLastError;
  return h;
}

Handle CPseudoResFile::GetIndResource(uint32_t type, int32_t index) {
  const int16_t t = GetTypeIndex(type);
  if (t == 0 || index < 1 || index > int32_t(fMap[size_t(t - 1)].entries.size())) {
    fLastError = kPseudoResMissing;
    return nullptr;
  }
  return Fetch(t, int16_t(index), true);
}

int16_t CPseudoResFile::ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) {
  int16_t t, j;
  if (!FindEntry(type, id, &t, &j)) return fLastError = kPseudoResMissing;
  const uint16_t released = EntryAt(t, j)->attributes & kResAttrReleased;
  Handle h = Fetch(t, j, false);
  if (fLastError == 0 && h != nullptr && functor != nullptr) {
    mosa::VBlobWithPtr blob(*h, int64_t(GetHandleSize(h)));
    functor->Apply(this, type, id, blob);
  }
  ResFileEntry* e = EntryAt(t, j);
  if (e == nullptr || e->id != int16_t(id) || fMap[size_t(t - 1)].type != type) {
    if (!FindEntry(type, id, &t, &j)) return fLastError;
    e = EntryAt(t, j);
  }
  e->attributes = uint16_t((e->attributes & ~kResAttrReleased) | released);
  return fLastError;
}

int16_t CPseudoResFile::GetResourceName(uint32_t type, int32_t id, mosa::VString& name) {
  name.SetNull(true);
  if (!FindEntry(type, id, nullptr, nullptr)) return fLastError = kPseudoResMissing;
  Handle list = GetResource(kNameListType, kNameListID, nullptr);
  fLastError = 0;
  NameGroup g;
  if (list == nullptr || !FindNameGroup(reinterpret_cast<uint8_t*>(*list), size_t(GetHandleSize(list)), type, g))
    return 0;
  const auto* base = reinterpret_cast<uint8_t*>(*list) + g.records;
  for (int32_t i = 0; i < g.count; ++i) {
    const uint8_t* rec = base + size_t(i) * kNameRecordSize;
    if (int16_t(zk::LoadHost16(rec)) == int16_t(id)) {
      name = oldmosa::MacBytesToVString(rec + 3, std::min<int32_t>(rec[2], 31));
      break;
    }
  }
  return 0;
}

int32_t CPseudoResFile::GetNamedResourceID(uint32_t type, const mosa::VString& name) {
  Handle list = GetResource(kNameListType, kNameListID, nullptr);
  NameGroup g;
  if (list != nullptr && FindNameGroup(reinterpret_cast<uint8_t*>(*list), size_t(GetHandleSize(list)), type, g)) {
    const auto* base = reinterpret_cast<uint8_t*>(*list) + g.records;
    for (int32_t i = 0; i < g.count; ++i) {
      const uint8_t* rec = base + size_t(i) * kNameRecordSize;
      if (oldmosa::MacBytesToVString(rec + 3, std::min<int32_t>(rec[2], 31)).EqualToString(name)) {
        fLastError = 0;
        return int16_t(zk::LoadHost16(rec));
      }
    }
  }
  fLastError = kPseudoResMissing;
  return 0;
}

std::vector<int32_t>* CPseudoResFile::GetResourceIDs(uint32_t type) {
  auto* ids = new (std::nothrow) std::vector<int32_t>;
  if (ids == nullptr) {
    fLastError = -1;
    return nullptr;
  }
  if (const int16_t t = GetTypeIndex(type))
    for (const auto& e : fMap[size_t(t - 1)].entries) ids->push_back(e.id);
  return ids;
}

std::vector<uint32_t>* CPseudoResFile::GetResourceTypes() {
  auto* types = new (std::nothrow) std::vector<uint32_t>;
  if (types == nullptr) {
    fLastError = kPseudoResMemory;
    return nullptr;
  }
  for (const auto& b : fMap) types->push_back(b.type);
  return types;
}

int32_t CPseudoResFile::GetResourceSize(uint32_t type, int32_t id) {
  int16_t t, j;
  if (!FindEntry(type, id, &t, &j)) {
    fLastError = kPseudoResMissing;
    return -1;
  }
  fLastError = 0;
  return EntryAt(t, j)->length - 8;
}

uint32_t CPseudoResFile::GetIndType(int16_t index) {
  if (index < 1 || size_t(index) > fMap.size()) return kUnknownType;
  return fMap[size_t(index - 1)].type;
}

bool CPseudoResFile::RemoveEntry(int16_t entryIndex, int16_t typeIndex) {
  ResFileEntry* e = EntryAt(typeIndex, entryIndex);
  if (e == nullptr) {
    fLastError = kPseudoResMissing;
    return false;
  }
  const uint32_t type = fMap[size_t(typeIndex - 1)].type;
  const int16_t id = e->id;
  SendResourceChangeNotice(type, id, kResourceRemovedNotice);
  fLastError = 0;
  FreeSpace(e->position, e->length);
  auto& entries = fMap[size_t(typeIndex - 1)].entries;
  entries.erase(entries.begin() + (entryIndex - 1));
  if (entries.empty()) fMap.erase(fMap.begin() + (typeIndex - 1));
  // Take the name record out of the name list.
  Handle list = GetResource(kNameListType, kNameListID, nullptr);
  if (list != nullptr) {
    fLastError = 0;
    NameGroup g;
    const size_t size = size_t(GetHandleSize(list));
    if (FindNameGroup(reinterpret_cast<uint8_t*>(*list), size, type, g)) {
      auto* bytes = reinterpret_cast<uint8_t*>(*list);
      for (int32_t i = 0; i < g.count; ++i) {
        uint8_t* rec = bytes + g.records + size_t(i) * kNameRecordSize;
        if (int16_t(zk::LoadHost16(rec)) != id) continue;
        std::memmove(rec, rec + kNameRecordSize, size - size_t(rec + kNameRecordSize - bytes));
        const int32_t count = g.count - 1;
        std::memcpy(bytes + g.countOffset, &count, 4);
        SetHandleSize(list, Size(size - kNameRecordSize));
        WriteResource(list);
        break;
      }
    }
  }
  return fLastError == 0;
}

int16_t CPseudoResFile::RemoveResource(uint32_t type, int32_t id) {
  int16_t t, j;
  if (!FindEntry(type, id, &t, &j)) return fLastError = kResFileNoOwner;
  RemoveEntry(j, t);
  return fLastError;
}

int16_t CPseudoResFile::RemoveResourcesOfType(uint32_t type) {
  const int16_t t = GetTypeIndex(type);
  if (t == 0) return fLastError;
  for (size_t j = fMap[size_t(t - 1)].entries.size(); j > 0; --j) {
    const int16_t now = GetTypeIndex(type);
    if (now == 0) break;
    RemoveEntry(int16_t(std::min(j, fMap[size_t(now - 1)].entries.size())), now);
  }
  return fLastError;
}

bool CPseudoResFile::IsResourceLocked(Handle h) {
  int16_t t, j;
  if (!FindHandle(h, &t, &j)) {
    fLastError = kResFileNoOwner;
    return false;
  }
  return (EntryAt(t, j)->attributes & kResAttrWasReleased) != 0;
}

Handle CPseudoResFile::GetLoadedResource(uint32_t type, int32_t id) {
  int16_t t, j;
  if (!FindEntry(type, id, &t, &j)) {
    fLastError = kPseudoResMissing;
    return nullptr;
  }
  fLastError = 0;
  return EntryAt(t, j)->data;
}

bool CPseudoResFile::GetResInfo(Handle h, int32_t* id, uint32_t* type) {
  int16_t t, j;
  if (!FindHandle(h, &t, &j)) {
    if (id != nullptr) *id = -10000;
    if (type != nullptr) *type = kNoOwnerType;
    fLastError = kPseudoResMissing;
    return false;
  }
  if (id != nullptr) *id = EntryAt(t, j)->id;
  if (type != nullptr) *type = fMap[size_t(t - 1)].type;
  return true;
}

Handle CPseudoResFile::GetResourceList() {
  Handle list = NewHandleClear(Size(CountAllResources()) * 20);
  if (list == nullptr) {
    fLastError = MemError() != 0 ? int16_t(MemError()) : int16_t(kPseudoResMemory);
    return nullptr;
  }
  auto* out = reinterpret_cast<uint8_t*>(*list);
  for (const auto& b : fMap)
    for (const auto& e : b.entries) {
      const uint32_t values[5] = {b.type, uint32_t(int32_t(e.id)), uint32_t(e.length) - 8u, uint32_t(e.position), e.stamp};
      std::memcpy(out, values, 20);
      out += 20;
    }
  return list;
}

int16_t CPseudoResFile::WriteResource(Handle h) {
  int16_t t, j;
  if (!FindHandle(h, &t, &j)) return fLastError = kResFileNoOwner;
  ResFileEntry* e = EntryAt(t, j);
  SendResourceChangeNotice(fMap[size_t(t - 1)].type, e->id, kResourceWrittenNotice);
  fLastError = 0;
  e->stamp = NowSeconds();
  const int32_t length = int32_t(GetHandleSize(h)) + 8;
  if ((int64_t(length) + 63) / 64 != (int64_t(e->length) + 63) / 64) {
    FreeSpace(e->position, e->length);
    e->position = AllocateSpace(length);
  }
  e->attributes |= kResAttrChanged;
  e->unwritten = true;
  e->length = length;
  return fLastError;
}

int32_t CPseudoResFile::ReleaseMemory(int32_t request, int32_t level) {
  int32_t total = 0;
  for (auto& b : fMap) {
    for (auto& e : b.entries) {
      if (e.data == nullptr || int32_t(e.attributes & 0x3FF) > level) continue;
      if ((e.attributes & kResAttrReleased) == 0 || (e.attributes & kResAttrChanged) != 0) continue;
      total += int32_t(GetHandleSize(e.data));
      DisposeHandle(e.data);
      e.data = nullptr;
      if (total > request) return total;
    }
    if (total >= request) break;
  }
  return total;
}

bool CPseudoResFile::OwnsHandle(Handle h) {
  int16_t t, j;
  return FindHandle(h, &t, &j);
}

bool CPseudoResFile::IsResourceProtected(Handle h) {
  int16_t t, j;
  if (!FindHandle(h, &t, &j)) {
    fLastError = kResFileNoOwner;
    return false;
  }
  return (EntryAt(t, j)->attributes & kResAttrProtected) != 0;
}

int16_t CPseudoResFile::GetIndResourceAttributes(uint32_t type, int32_t index, int32_t* id) {
  const int16_t t = GetTypeIndex(type);
  ResFileEntry* e = (t != 0 && index >= 1 && index <= 0x7FFF) ? EntryAt(t, int16_t(index)) : nullptr;
  if (e == nullptr) {
    if (id != nullptr) *id = 0;
    fLastError = -1;
    return 0;
  }
  if (id != nullptr) *id = e->id;
  fLastError = 0;
  return int16_t(e->attributes);
}

int16_t CPseudoResFile::GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) {
  int16_t t, j;
  if (!FindEntry(type, id, &t, &j)) return fLastError = kPseudoResMissing;
  if (stamp != nullptr) *stamp = EntryAt(t, j)->stamp;
  return fLastError = 0;
}

bool CPseudoResFile::GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) {
  int16_t t, j;
  if (!FindEntry(type, id, &t, &j)) {
    fLastError = kPseudoResMissing;
    return false;
  }
  ResourceSecondsToTime(EntryAt(t, j)->stamp, time);
  fLastError = 0;
  return true;
}

int32_t CPseudoResFile::CountResources(uint32_t type) {
  const int16_t t = GetTypeIndex(type);
  if (t == 0) {
    fLastError = kPseudoResMissing;
    return 0;
  }
  return int32_t(fMap[size_t(t - 1)].entries.size());
}

int32_t CPseudoResFile::CountAllResources() {
  int32_t n = 0;
  for (const auto& b : fMap) n += int32_t(b.entries.size());
  return n;
}

int16_t CPseudoResFile::UniqueID(uint32_t type, int16_t* error) {
  const int32_t r = oldmosa::VSystem::RandomInRange(0, 32767) & 0x7FFF;
  int32_t candidate = r + 1;
  // The candidate counts in 32 bits: past 32767 no entry has it, the answer wraps to 16 bits.
  while (FindEntry(type, candidate, nullptr, nullptr)) ++candidate;
  if (error != nullptr) *error = 0;
  return int16_t(candidate);
}

bool CPseudoResFile::HandleOperation(Handle h, int16_t mode) {
  int16_t t, j;
  if (!FindHandle(h, &t, &j)) {
    fLastError = kResFileNoOwner;
    return false;
  }
  fLastError = 0;
  ResFileEntry* e = EntryAt(t, j);
  switch (mode) {
    case 1:
      e->attributes |= kResAttrLocked;
      HLock(h);
      break;
    case 2:
      e->attributes &= uint16_t(~kResAttrLocked);
      HUnlock(h);
      break;
    case 3: e->attributes |= kResAttrReleased; break;
    case 4: e->attributes &= uint16_t(~kResAttrReleased); break;
    case 5:
      e->data = nullptr;
      e->attributes &= 0x1fff;
      break;
    case 6: e->attributes |= 0x2c00; break;
    default: break;
  }
  return true;
}

Handle CPseudoResFile::FindDuplicateIDs(PseudoResProgress progress, void* userData) {
  Handle result = NewHandle(0);
  if (result == nullptr) {
    fLastError = kPseudoResMemory;
    return nullptr;
  }
  fLastError = 0;
  const int32_t total = CountAllResources();
  auto call = [&](int32_t current) {
    if (progress != nullptr && progress(current, total, userData) != 0) {
      fLastError = kPseudoResCancelled;
      return false;
    }
    return true;
  };
  bool going = call(0);
  int32_t j = 0;
  for (size_t b = 0; going && b < fMap.size(); ++b) {
    const auto& entries = fMap[b].entries;
    for (size_t i = 0; going && i < entries.size(); ++i) {
      if (!(going = call(++j))) break;
      for (size_t k = i + 1; k < entries.size(); ++k) {
        if (entries[k].id != entries[i].id) continue;
        const uint32_t values[5] = {fMap[b].type, uint32_t(int32_t(entries[i].id)), uint32_t(entries[k].length) - 8u,
                                    uint32_t(entries[i].position), entries[i].stamp};
        const Size old = GetHandleSize(result);
        SetHandleSize(result, old + 20);
        if (MemError() != 0) {
          fLastError = MemError();
          going = false;
          break;
        }
        std::memcpy(reinterpret_cast<uint8_t*>(*result) + old, values, 20);
        break;
      }
    }
  }
  if (going) call(total);
  if (fLastError != 0) {
    DisposeHandle(result);
    return nullptr;
  }
  return result;
}

std::unique_ptr<CPseudoResFile::Page> CPseudoResFile::ReadPage(size_t index) {
  if (index >= fPagePositions.size()) return nullptr;
  const int32_t position = fPagePositions[index];
  // A page at or beyond the allocated end is not read.
  if (position < 0 || position >= fAllocatedEnd) return nullptr;
  auto page = std::make_unique<Page>();
  if (!ReadAt(position, page->data(), page->size())) {
    fLastError = kResFileIOError;
    return nullptr;
  }
  return page;
}

bool CPseudoResFile::CheckMap(PseudoResProgress progress, void* userData) {
  if (!fOpen) return false;
  std::vector<std::unique_ptr<Page>> shadow(fPagePositions.size());
  const int32_t total = CountAllResources();
  auto call = [&](int32_t current) {
    if (progress != nullptr && progress(current, total, userData) != 0) {
      fLastError = kPseudoResCancelled;
      return false;
    }
    return true;
  };
  bool result = true;
  if (!call(0)) return result;
  for (size_t t = 0; result && t < fMap.size(); ++t) {
    if (!call(int32_t(t + 1))) return result;
    for (const auto& e : fMap[t].entries) {
      if (e.position < 0 || e.position > fAllocatedEnd || e.length <= 7 ||
          int64_t(e.position) + e.length > fAllocatedEnd) {
        result = false;
        break;
      }
      const int64_t first = e.position / 64, last = (int64_t(e.position) + e.length - 1) / 64;
      for (int64_t k = first; result && k <= last; ++k) {
        const size_t p = size_t(k / 4096);
        if (p >= shadow.size()) {
          result = false;
          break;
        }
        if (shadow[p] == nullptr && (shadow[p] = ReadPage(p)) == nullptr) {
          result = false;
          break;
        }
        uint8_t& byte = (*shadow[p])[size_t(k % 4096) / 8];
        const uint8_t bit = uint8_t(1u << (k % 8));
        if ((byte & bit) == 0) {
          fLastError = kResFileBadBlock;
          result = false;
          break;
        }
        byte = uint8_t(byte & ~bit);
      }
      if (!result) break;
    }
  }
  if (result) call(total);
  return result;
}

// ---- Changes kept in memory

CPseudoResFile::Page* CPseudoResFile::GetBitmapPage(size_t index) {
  if (index >= fPagePositions.size()) return nullptr;
  if (fPages.size() < fPagePositions.size()) fPages.resize(fPagePositions.size());
  if (fPages[index] == nullptr) fPages[index] = ReadPage(index);
  return fPages[index].get();
}

int64_t CPseudoResFile::FindFreeRun(size_t pageCount, int64_t blocks) {
  const int32_t wanted = int32_t(std::min<int64_t>(blocks, INT32_MAX));
  int64_t start = 0;
  int32_t run = 0;
  for (size_t p = 0; p < pageCount; ++p) {
    Page* page = GetBitmapPage(p);
    if (page == nullptr) return -1;
    const int32_t first = oldmosa::FindFreeBitRun(page->data(), run, wanted);
    if (first >= 0) start = int64_t(p) * 4096 + first;  // else the run began in an earlier page
    if (run >= wanted) return start * 64;
  }
  return run > 0 ? start * 64 : -1;
}

void CPseudoResFile::MarkBlocks(int64_t first, int64_t last, bool used) {
  for (int64_t k = first; k <= last; ++k) {
    const size_t p = size_t(k / 4096);
    if (used && p >= fPagePositions.size()) {
      // A block beyond the pages adds a zero page; its place is found by AllocateSpace.
      fPagePositions.push_back(-1);
      fPages.resize(fPagePositions.size());
      fPages.back() = std::make_unique<Page>();
      fPages.back()->fill(0);
    }
    Page* page = GetBitmapPage(p);
    if (page == nullptr) continue;  // a page that cannot be had is not marked
    uint8_t& byte = (*page)[size_t(k % 4096) / 8];
    const uint8_t bit = uint8_t(1u << (k % 8));
    byte = used ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
  }
}

int32_t CPseudoResFile::AllocateSpace(int32_t size) {
  if (size <= 0) return fAllocatedEnd;
  const size_t before = fPagePositions.size();
  int64_t position = FindFreeRun(before, (int64_t(size) + 63) / 64);
  if (position < 0) position = fAllocatedEnd;
  const int64_t end = position + size;
  if (end > 0x7FFF0000) return fAllocatedEnd;  // beyond what a file of this layout holds
  if (end > fAllocatedEnd) fAllocatedEnd = int32_t((end + 63) / 64 * 64);
  MarkBlocks(position / 64, (end - 1) / 64, true);
  for (size_t k = before; k < fPagePositions.size(); ++k) {
    const int64_t block = (int64_t(fAllocatedEnd) / 64 + 7) / 8 * 8;
    fPagePositions[k] = int32_t(block * 64);
    fAllocatedEnd = int32_t((block + 8) * 64);
    MarkBlocks(block, block + 7, true);
  }
  return int32_t(position);
}

void CPseudoResFile::FreeSpace(int32_t position, int32_t size) {
  if (size <= 0 || position < 0) return;
  const int64_t last = (int64_t(position) + size - 1) / 64;
  MarkBlocks(position / 64, std::min<int64_t>(last, int64_t(fPagePositions.size()) * 4096 - 1), false);
}

ResFileEntry* CPseudoResFile::FindOrMakeEntry(uint32_t type, int32_t id, bool* existed) {
  int16_t t, j;
  *existed = FindEntry(type, id, &t, &j);
  if (*existed) return EntryAt(t, j);
  try {
    if (t == 0) {
      fMap.push_back(TypeBlock{type, {}});
      t = int16_t(fMap.size());
    }
    auto& entries = fMap[size_t(t - 1)].entries;
    entries.push_back(ResFileEntry{});
    entries.back().id = int16_t(id);
    return &entries.back();
  } catch (const std::bad_alloc&) {
    fLastError = kPseudoResMemory;
    return nullptr;
  }
}

int16_t CPseudoResFile::AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info, uint8_t) {
  SendResourceChangeNotice(type, id, kResourceAddedNotice);
  fLastError = 0;
  const uint32_t stamp = ResourceInfoSeconds(info);
  bool existed = false;
  ResFileEntry* e = FindOrMakeEntry(type, id, &existed);
  if (e == nullptr) return fLastError;
  e->stamp = stamp;
  if (existed && handle == nullptr) {
    e->attributes |= kResAttrChanged;
    return fLastError;
  }
  if (existed) {
    if (e->data != nullptr && e->data != handle) DisposeHandle(e->data);
    FreeSpace(e->position, e->length);
  } else {
    e->attributes = handle != nullptr ? kResAttrChanged : 0;
  }
  if (handle == nullptr) {
    e->length = 0;
    e->position = 0;
    return fLastError;
  }
  e->attributes |= kResAttrChanged;
  e->data = handle;
  e->unwritten = true;
  e->length = int32_t(GetHandleSize(handle)) + 8;
  e->position = AllocateSpace(e->length);
  return fLastError;
}

int16_t CPseudoResFile::AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id,
                                        const VResourceInfo* info, uint32_t* stamp, uint8_t) {
  SendResourceChangeNotice(type, id, kResourceAddedNotice);
  fLastError = 0;
  const uint32_t seconds = ResourceInfoSeconds(info);
  bool existed = false;
  ResFileEntry* e = FindOrMakeEntry(type, id, &existed);
  if (e == nullptr) return fLastError;
  if (existed) {
    if (e->data != nullptr) DisposeHandle(e->data);
    FreeSpace(e->position, e->length);
  }
  e->stamp = seconds;
  e->attributes = uint16_t((e->attributes & kResAttrWasReleased) | kResAttrChanged);
  e->data = nullptr;
  e->length = std::max<int32_t>(length, 0) + 8;
  e->position = AllocateSpace(e->length);
  // The block would be written at once; the file is open read-only, so the write fails and
  // the entry, left without data, is never read from the file.
  (void)data;
  e->unwritten = true;
  fLastError = kResFileIOError;
  if (stamp != nullptr) *stamp = seconds;
  return fLastError;
}

int16_t CPseudoResFile::SetResourceName(uint32_t type, int32_t id, const mosa::VString& name) {
  if (!FindEntry(type, id, nullptr, nullptr)) return fLastError = kPseudoResMissing;
  uint8_t field[32] = {};
  const std::string bytes = oldmosa::VStringToMacBytes(name, 31);
  field[0] = uint8_t(std::min<size_t>(bytes.size(), 31));
  std::memcpy(field + 1, bytes.data(), field[0]);
  auto record = [&](uint8_t* at) {
    const int16_t id16 = int16_t(id);
    std::memcpy(at, &id16, 2);
    std::memcpy(at + 2, field, 32);
  };
  Handle list = GetResource(kNameListType, kNameListID, nullptr);
  if (list == nullptr) {
    Handle made = NewHandleClear(46);
    if (made == nullptr) return fLastError = kPseudoResMemory;
    auto* p = reinterpret_cast<uint8_t*>(*made);
    const int32_t one = 1;
    std::memcpy(p, &one, 4);
    std::memcpy(p + 4, &type, 4);
    std::memcpy(p + 8, &one, 4);
    record(p + 12);
    if (AddResource(made, kNameListType, kNameListID, nullptr, 0) != 0) DisposeHandle(made);
    return fLastError;
  }
  const size_t size = size_t(GetHandleSize(list));
  NameGroup g;
  if (!FindNameGroup(reinterpret_cast<uint8_t*>(*list), size, type, g)) {
    zk::BoundedReader r(reinterpret_cast<uint8_t*>(*list), size);
    const int32_t groups = int32_t(r.Host32());
    if (!r.ok()) return fLastError = kPseudoResEmpty;
    SetHandleSize(list, Size(size + 42));
    if (MemError() != 0) return fLastError = int16_t(MemError());
    auto* p = reinterpret_cast<uint8_t*>(*list);
    const int32_t count = groups + 1, one = 1;
    std::memcpy(p, &count, 4);
    std::memcpy(p + size, &type, 4);
    std::memcpy(p + size + 4, &one, 4);
    record(p + size + 8);
  } else {
    auto* p = reinterpret_cast<uint8_t*>(*list);
    uint8_t* found = nullptr;
    for (int32_t i = 0; i < g.count; ++i) {
      uint8_t* rec = p + g.records + size_t(i) * kNameRecordSize;
      if (int16_t(zk::LoadHost16(rec)) == int16_t(id)) found = rec;
    }
    if (found != nullptr) {
      std::memcpy(found + 2, field, 32);
    } else {
      SetHandleSize(list, Size(size + kNameRecordSize));
      if (MemError() != 0) return fLastError = int16_t(MemError());
      p = reinterpret_cast<uint8_t*>(*list);
      std::memmove(p + g.records + kNameRecordSize, p + g.records, size - g.records);
      const int32_t count = g.count + 1;
      std::memcpy(p + g.countOffset, &count, 4);
      record(p + g.records);
    }
  }
  return WriteResource(list);
}

Handle CPseudoResFile::GetResourceNameList(uint32_t type) {
  std::unique_ptr<std::vector<int32_t>> ids(GetResourceIDs(type));
  if (ids == nullptr) return nullptr;
  Handle list = NewHandleClear(Size(ids->size() * 32));
  if (list == nullptr) {
    fLastError = kPseudoResMemory;
    return nullptr;
  }
  for (size_t i = 0; i < ids->size(); ++i) {
    mosa::VString name;
    GetResourceName(type, (*ids)[i], name);
    const std::string bytes = oldmosa::VStringToMacBytes(name, 31);
    uint8_t* at = reinterpret_cast<uint8_t*>(*list) + i * 32;
    at[0] = uint8_t(std::min<size_t>(bytes.size(), 31));
    std::memcpy(at + 1, bytes.data(), at[0]);
  }
  return list;
}
