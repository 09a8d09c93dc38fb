// JSON text read into language arrays (VJSONArrayReader through FillArrayFromJSON); the first
// byte chooses the array kind. A text read is written back as JSON.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "language/values/ArraySearch.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VJSONArray.h"

namespace {

const uint8_t kKinds[] = {kValueRealArray,    kValueIntegerArray, kValueLongArray,    kValueDateArray,
                          kValueTextArray,    kValueStringArray,  kValueBooleanArray, kValueUnicodeArray};

zkfuzz::Bytes Text(uint8_t kind, const std::string& utf8) {
  zkfuzz::Bytes out{kind};
  out.insert(out.end(), utf8.begin(), utf8.end());
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  return {{"reals", Text(0, "[1.5, -2e300, 3, null, true, \"4\"]")},
          {"integers", Text(1, "[40000, -1, 0]")},
          {"dates", Text(3, "[\"2024-02-29T00:00:00Z\", \"2020-01-01\", \"bad\"]")},
          {"texts", Text(4, "[\"a\\\"b\", \"\\u00e9\", \"\"]")},
          {"booleans", Text(6, "[true, false, 1, 0]")},
          {"broken", Text(7, "[\"x\",")}};
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mosa::StErrorContextInstaller quiet(false);
  uint8_t kind = kKinds[zkfuzz::Selector(data, size) % sizeof kKinds];
  mosa::VString json(reinterpret_cast<const char*>(data), size, mosa::VTC_UTF_8);
  ValueCell array;
  if (DeclareArrayValue(array, kind == kValueStringArray ? kValueFixedString : ElementKindOfArrayKind(kind), 20, 1,
                        true) != 0)
    return 0;
  if (FillArrayFromJSON(json, array) == 0) {
    mosa::VJSONArrayWriter writer;
    ArrayToJSON(array, writer);
  }
  ClearValueCell(array);
  return 0;
}
