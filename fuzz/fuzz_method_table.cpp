// Project-method tables as stored ('TPZk'). The first byte chooses the form:
//   0  current format: checked (CheckedMethodCount), then looked up by name and id, every record
//      made into method information and walked
//   1  old format of 44-byte records: converted (the second byte is the version), then the same
#include <cstring>
#include <vector>

#include "database/VMethodList.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  Handle empty = oldmosa::NewEmptyMethodTable();
  zkfuzz::Bytes current = {0};
  current.insert(current.end(), reinterpret_cast<uint8_t*>(*empty), reinterpret_cast<uint8_t*>(*empty) + 84);
  DisposeHandle(empty);
  int32_t one = 1;
  std::memcpy(current.data() + 1 + 4, &one, 4);
  const char name[] = "\x06Method";
  std::memcpy(current.data() + 1 + 8, name, 7);
  current[1 + 8 + 32] = 5;
  current[1 + 8 + 50] = 1;
  seeds.push_back({"current-one-method", current});
  zkfuzz::Bytes old = {1, 16};
  for (int i = 0; i < 3; ++i) {
    uint8_t r[44] = {4, 'M', 'e', 't', uint8_t('0' + i)};
    r[32] = uint8_t(i + 1);
    r[34] = uint8_t(0x48 >> i);
    old.insert(old.end(), r, r + 44);
  }
  seeds.push_back({"old-three-records", old});
  return seeds;
}

void Exercise(Handle table) {
  oldmosa::VMethodList list(nullptr, nullptr, table, 0, 0, false);  // owns the table
  for (const char* pattern : {"Method", "M@", "@", "(x)"}) list.FindIndexByName(mosa::VString(pattern));
  for (int32_t i = 1; i <= list.Count(); ++i) {
    const MethodRecord* r = list.GetRecord(i);
    if (list.FindIndexByID(r->id) == 0) __builtin_trap();
    VMethodInfo* info = list.GetMethodAt(i);
    mosa::VString display;
    info->GetDisplayName(display);
    info->GetIconID();
    info->Release();
  }
  std::vector<int32_t> ids;
  list.GetExecutedOnServerIDs(ids);
  list.GetCompilerMethodIDs(ids);
  oldmosa::VMethodListIterator walk(&list);
  for (int guard = 0; walk.GetCurrent() != nullptr && guard <= list.Count(); ++guard) walk.Next();
  if (walk.GetCurrent() != nullptr) __builtin_trap();
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t form = zkfuzz::Selector(data, size);
  int16_t version = 15;
  if (form % 2 == 1) version = int16_t(zkfuzz::Selector(data, size));
  if (size > 1 << 20) return 0;
  Handle h = NewHandle(Size(size));
  if (h == nullptr) return 0;
  if (size > 0) std::memcpy(*h, data, size);
  if (form % 2 == 0) {
    if (oldmosa::CheckedMethodCount(h) < 0) {
      DisposeHandle(h);
      return 0;
    }
  } else if (oldmosa::ConvertOldMethodTable(h, version) != 0 ||
             oldmosa::CheckedMethodCount(h) != int64_t(size / oldmosa::kOldMethodRecordSize)) {
    __builtin_trap();  // a conversion always gives a checked table of the whole records
  }
  Exercise(h);
  return 0;
}
