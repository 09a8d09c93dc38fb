// Stored form lists ('TFZk') and lists of the older format. The first byte chooses the form:
//   0  a list in the other byte order: swapped in, every entry read, swapped out and in again
//   1  an older list: converted in place, every entry of the result read
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/VFormList.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

zkfuzz::Bytes CurrentList(int32_t count) {
  zkfuzz::Bytes b(size_t(kFormListHeaderSize + kFormListEntrySize * count), 0);
  std::memcpy(b.data(), &count, 4);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* e = b.data() + kFormListHeaderSize + kFormListEntrySize * i;
    e[0] = 4;
    std::memcpy(e + 1, "Form", 4);
    int32_t id = i + 1;
    std::memcpy(e + kFormEntryID, &id, 4);
  }
  SwapFormListBytes(b.data(), int32_t(b.size()), false);
  return b;
}

zkfuzz::Bytes OlderList(int16_t count) {
  zkfuzz::Bytes b(size_t(6 + kFormListOlderEntrySize * count), 0);
  std::memcpy(b.data(), &count, 2);
  for (int16_t i = 0; i < count; ++i) {
    uint8_t* e = b.data() + 6 + kFormListOlderEntrySize * i;
    e[0] = 3;
    std::memcpy(e + 1, "Old", 3);
    int16_t marker = 2004;
    std::memcpy(e + 192, &marker, 2);
  }
  return b;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  for (int32_t n : {0, 1, 3}) {
    zkfuzz::Bytes current{0};
    zkfuzz::Bytes list = CurrentList(n);
    current.insert(current.end(), list.begin(), list.end());
    seeds.push_back({"current-" + std::to_string(n), current});
    zkfuzz::Bytes older{1};
    zkfuzz::Bytes old = OlderList(int16_t(n));
    older.insert(older.end(), old.begin(), old.end());
    seeds.push_back({"older-" + std::to_string(n), older});
  }
  return seeds;
}

void ReadAll(Handle h) {
  VFormList list(h);  // owns the handle
  for (int32_t i = 0; i <= list.Count() + 1; ++i) {
    if (VFormInfo* info = list.GetFormAt(i)) {
      mosa::VString name;
      info->GetName(name);
      uint8_t p[256];
      info->GetNamePString(p, sizeof p);
      (void)info->GetKind();
      info->Release();
    }
  }
  (void)list.GetDefaultInputForm();
  (void)list.GetDefaultOutputForm();
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  Handle h = NewHandle(Size(size - 1));
  if (h == nullptr) return 0;
  if (size > 1) std::memcpy(*h, data + 1, size - 1);
  if (data[0] % 2 == 0) {
    int32_t length = int32_t(size - 1);
    SwapFormListBytes(*h, length, true);
    std::vector<uint8_t> once(*h, *h + length);
    SwapFormListBytes(*h, length, false);
    SwapFormListBytes(*h, length, true);
    if (length > 0 && std::memcmp(once.data(), *h, size_t(length)) != 0) __builtin_trap();  // swapping is its own inverse
  } else {
    ConvertOlderFormList(h, 15, 15);
  }
  ReadAll(h);
  return 0;
}
