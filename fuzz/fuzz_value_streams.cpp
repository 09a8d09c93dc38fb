// Stream forms of the class library's values and arrays. The first byte chooses the kind;
// the rest is read by a default value of that kind, which is then written back.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VPtrStream.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VArrayValue.h"
#include "core/base/values/VValue.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/memory/MacMemory.h"

using namespace oldmosa;

namespace {

constexpr int32_t kKinds[] = {kValueKind_Empty,        kValueKind_Boolean,      kValueKind_Word,
                              kValueKind_Long,         kValueKind_BigLong,      kValueKind_Real,
                              kValueKind_Hour,         kValueKind_Date,         kValueKind_String,
                              kValueKind_Blob,         kValueKind_ImageData,    kValueKind_Long8,
                              kValueKind_ArrayBoolean, kValueKind_ArrayWord,    kValueKind_ArrayLong,
                              kValueKind_ArrayReal,    kValueKind_ArrayHour,    kValueKind_ArrayDate,
                              kValueKind_ArrayString,  kValueKind_ArrayImage,   kValueKind_PictureContainer};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

zkfuzz::Bytes Written(uint8_t pick, VValue* value) {
  Handle h = nullptr;
  zkfuzz::Bytes out{pick};
  {
    VHandleStream stream(&h);
    if (stream.OpenWriting() == 0) {
      value->WriteToStream(&stream, 0);
      stream.CloseWriting(true);
    }
  }
  if (h != nullptr) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    out.insert(out.end(), p, p + GetHandleSize(h));
    DisposeHandle(h);
  }
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  for (uint8_t i = 0; i < kKindCount; ++i) {
    std::unique_ptr<VValue> value(NewValueOfKind(kKinds[i]));
    if (!value) continue;
    if (auto* array = dynamic_cast<VArrayValue*>(value.get())) {
      for (int n = 0; n < 3; ++n) {
        switch (kKinds[i]) {
          case kValueKind_ArrayBoolean: array->AppendBoolean(n & 1, false); break;
          case kValueKind_ArrayWord: array->AppendWord(int16_t(-n), false); break;
          case kValueKind_ArrayLong: array->AppendLong(n * 1000, false); break;
          case kValueKind_ArrayHour: array->AppendHour(n * 3600, false); break;
          case kValueKind_ArrayDate: array->AppendDate(VDayMonthYear{1, 2, int16_t(2000 + n)}, false); break;
          case kValueKind_ArrayString: {
            VText item;
            item.FromCStringCharset1("item");
            array->AppendString(item, false);
            break;
          }
          default: break;
        }
      }
    }
    seeds.push_back({"kind-" + std::to_string(kKinds[i]), Written(i, value.get())});
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t pick = zkfuzz::Selector(data, size);
  std::unique_ptr<VValue> value(NewValueOfKind(kKinds[pick % kKindCount]));
  if (!value) return 0;
  VPtrStream in(data, int32_t(size));
  if (in.OpenReading() != 0) return 0;
  VError err = value->ReadFromStream(&in, 0);
  in.CloseReading();
  if (err == 0) Written(pick, value.get());
  return 0;
}
