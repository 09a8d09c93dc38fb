// AppleDouble sidecars and colon paths. The first byte chooses: 0 a sidecar's bytes (decoded,
// encoded, decoded again to the same contents), 1 a colon path mapped to POSIX and back,
// 2 a POSIX path mapped to a colon path and back.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/files/ColonPath.h"

namespace {

zkfuzz::Bytes Tagged(uint8_t form, const std::string& s) {
  zkfuzz::Bytes out{form};
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  MacAppleDouble full;
  full.hasFinderInfo = true;
  std::memcpy(full.finderInfo, "TEXTttxt", 8);
  full.hasDates = true;
  full.dates[0] = 1000;
  full.dates[1] = kAppleDoubleUnknownDate;
  full.hasAttributes = true;
  full.attributes = kAppleDoubleLockedBit;
  full.resourceFork = std::string(300, 'r');
  full.otherEntries.push_back({3, "real name"});
  MacAppleDouble forkOnly;
  forkOnly.resourceFork = "fork";
  zkfuzz::Seeds seeds{{"sidecar-full", Tagged(0, MacEncodeAppleDouble(full))},
                      {"sidecar-fork", Tagged(0, MacEncodeAppleDouble(forkOnly))}};
  const char* colon[] = {"Disk:Users:me:file", "Disk:a::b:", "Disk:x/y:z", ":relative:name", "Other:thing"};
  const char* posix[] = {"/home/me/file.txt", "/", "/a/b:c/", "relative/path", "/a/../b"};
  int n = 0;
  for (const char* c : colon) {
    std::string p;
    if (MacColonToPOSIXPath(c, &p) == noErr) seeds.push_back({"colon-" + std::to_string(n++), Tagged(1, c)});
  }
  for (const char* p : posix) {
    std::string c;
    MacPOSIXToColonPath(p, p[std::strlen(p) - 1] == '/', &c);
    seeds.push_back({"posix-" + std::to_string(n++), Tagged(2, p)});
  }
  return seeds;
}

bool SameSidecar(const MacAppleDouble& a, const MacAppleDouble& b) {
  return a.hasFinderInfo == b.hasFinderInfo && std::memcmp(a.finderInfo, b.finderInfo, 32) == 0 &&
         a.hasDates == b.hasDates && std::memcmp(a.dates, b.dates, sizeof a.dates) == 0 &&
         a.hasAttributes == b.hasAttributes && a.attributes == b.attributes && a.resourceFork == b.resourceFork &&
         a.otherEntries == b.otherEntries;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t form = zkfuzz::Selector(data, size) % 3;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (form == 0) {
    MacAppleDouble sidecar;
    if (MacDecodeAppleDouble(text, &sidecar) != noErr) return 0;
    MacAppleDouble again;
    if (MacDecodeAppleDouble(MacEncodeAppleDouble(sidecar), &again) != noErr || !SameSidecar(sidecar, again))
      __builtin_trap();
  } else if (form == 1) {
    std::string posix, colon;
    if (MacColonToPOSIXPath(text, &posix) != noErr) return 0;
    // A mapped path never climbs: no ".." or "." component appears.
    if (posix.find("/../") != std::string::npos || posix.starts_with("../") || posix == ".." || posix.ends_with("/..") || posix.find("/./") != std::string::npos)
      __builtin_trap();
    MacPOSIXToColonPath(posix, !posix.empty() && posix.back() == '/', &colon);
  } else {
    std::string colon, posix;
    if (MacPOSIXToColonPath(text, !text.empty() && text.back() == '/', &colon) != noErr) return 0;
    MacColonToPOSIXPath(colon, &posix);
  }
  return 0;
}
