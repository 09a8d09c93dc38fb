// Entry filter masks: a filter text is parsed, a value formatted through it and taken back out,
// and its groups walked. Input: UTF-8, the mask text up to the first newline, then the value.
#include <cstdint>
#include <string>

#include "core/text/masks/VEntryFilterMask.h"
#include "fuzz/FuzzSupport.h"

using mosa::VString;

namespace {

zkfuzz::Seeds MakeSeeds() {
  const char* masks[] = {"(###) ###-####\n5551234567", "~A##-&&&\nab12xyz", "!_&###\n123",
                         "[0-9A-F]#\nFF", "###.##\n12345", "\n", "\\#@#\n7"};
  zkfuzz::Seeds seeds;
  int n = 0;
  for (const char* m : masks) seeds.push_back({"mask-" + std::to_string(n++), zkfuzz::ToBytes(std::string(m))});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t cut = text.find('\n');
  std::string maskText = text.substr(0, cut);
  std::string valueText = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  VString tmpl;
  VEntryFilterMask* mask =
      VEntryFilterMask::CreateMask(VString(maskText.data(), maskText.size(), mosa::VTC_UTF_8), nullptr, tmpl);
  if (mask == nullptr) return 0;
  VString value(valueText.data(), valueText.size(), mosa::VTC_UTF_8), display, back;
  VEntryFilterMask::IsStructured(mask);
  int32_t positions = VEntryFilterMask::CountEntryPositions(mask);
  VEntryFilterMask::FormatValue(mask, value, display, 0, true);
  VEntryFilterMask::ExtractValue(mask, display, back);
  VEntryFilterMask::FormatValue(mask, value, display, positions / 2, false);
  {
    VEditFilterGroupMaskIterator it(mask);
    for (VEditFilterGroupMask* g = it.First(); g != nullptr; g = it.Next()) VEntryFilterMask::Accepts(g, u'5');
    for (VEditFilterGroupMask* g = it.Last(true); g != nullptr; g = it.Previous(true)) VEntryFilterMask::Accepts(g, u'x');
    int32_t offset = 0;
    for (int32_t p = -1; p <= positions + 1; ++p) it.FindGroupAt(p, &offset);
  }
  mask->Release();
  return 0;
}
