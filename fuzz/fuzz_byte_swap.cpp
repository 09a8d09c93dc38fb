// The byte-swapping walkers over resource data: the rule walker (shipped rules), tokenised code,
// formula lists, old form descriptions, header records and the three type dispatchers.
// The first byte chooses the walker and the direction; for the dispatchers, the next byte the
// type of the flipper list.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/resources/ResourceManager.h"
#include "resources/swap/SwapRecords.h"
#include "resources/swap/SwapResourceTypes.h"
#include "resources/swap/VSwapMgr.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

enum Walker : uint8_t { kRule, kCode, kFormulas, kOldForm, kHeader, kFlip, kContainer, kLegacy, kWalkers };

// The shipped rules, loaded once with the keywords of the application's file.
bool LoadRules() {
  static const bool loaded = [] {
    const std::string file = std::string(ZK_APP_RESOURCES_DIR) + "/zkapp.rsrc";
    FSRef ref{};
    ResFileRefNum refNum = -1;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr) != noErr) return false;
    if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum) != noErr) return false;
    const bool ok = LoadByteSwapRules(ZK_APP_RESOURCES_DIR) == 0;
    CloseResFile(refNum);
    return ok;
  }();
  return loaded;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  // Tokenised code: a command, a long literal, a variable.
  seeds.push_back({"code", {uint8_t(kCode * 2 + 1), 1, 0, 0, 7, 2, 0, 9, 0, 0, 0, 1, 0, 9, 1, 2, 'v', 'x', 0}});
  // A formula list with one entry.
  zkfuzz::Bytes formulas{uint8_t(kFormulas * 2 + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 22};
  formulas.insert(formulas.end(), {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 7, 5, 0});
  seeds.push_back({"formulas", formulas});
  // An old form description: one chain holding a group and a text block.
  seeds.push_back({"oldform", {uint8_t(kOldForm * 2 + 1), 3, 3, 0, 1, 18, 0, 0, 1, 0, 2, 0, 3, 0, 4, 10, 0, 0, 5, 0,
                               6, 0, 7, 0, 8, 0, 0, 0, 2, 1, 2, 0, 0, 7, 0}});
  // Rule 118 (paper sizes) over one entry.
  zkfuzz::Bytes papers{uint8_t(kRule * 2 + 1), 118, 0, 1, 0, 10, 0, 20, 3, 'A', '4', '!'};
  papers.resize(2 + 2 + 36, 0);
  seeds.push_back({"rule", papers});
  // The flipper on 'W4TA'-sized data and the legacy swapper on a header record.
  zkfuzz::Bytes flip{uint8_t(kFlip * 2 + 1), 0};
  flip.resize(420, 1);
  seeds.push_back({"flip", flip});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!LoadRules()) __builtin_trap();
  const uint8_t selector = zkfuzz::Selector(data, size);
  const auto walker = Walker((selector >> 1) % kWalkers);
  const bool fileToNative = (selector & 1) != 0;
  uint8_t pick = 0;
  if (walker == kRule || walker >= kFlip) pick = zkfuzz::Selector(data, size);
  // An exact-size copy, so that any access past the length is caught.
  std::vector<uint8_t> copy(data, data + size);
  uint8_t* p = copy.empty() ? nullptr : copy.data();
  const int32_t n = int32_t(copy.size());
  const auto& types = ResourceFlipperTypes();
  const uint32_t type = types[pick % types.size()];
  switch (walker) {
    case kRule: {
      int32_t used = 0;
      if (p != nullptr) SwapByRule(fileToNative, pick, p, &used, n);
      break;
    }
    case kCode:
      if (p != nullptr) SwapTokenizedCode(fileToNative, int16_t(std::min<int32_t>(n, 32767)), p);
      break;
    case kFormulas: SwapFormulaList(fileToNative, n, p); break;
    case kOldForm: SwapOldFormDescription(fileToNative, n, p); break;
    case kHeader: SwapHeaderRecord(fileToNative, n, p); break;
    case kFlip: FlipResourceData(fileToNative, type, 128, n, p); break;
    case kContainer: SwapResourceData(fileToNative, type, n, p); break;
    case kLegacy: SwapLegacyResourceData(fileToNative, type, n, p); break;
    case kWalkers: break;
  }
  return 0;
}
