// The classic palettes: the application's 'pltt' 1010 read by the colour numbers
// (GetPaletteColor, GetColorCodesRGB, SetDrawingSpecColors). The input is the resource's body,
// put in a resource file of the process; the seeds are the palettes the resource compiler
// wrote into the package's resource files.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/system/ClassicColors.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "tools/testsupport/ProgramPaths.h"

using namespace oldmosa;

namespace {

constexpr ResType kPalette = MacFourCC("pltt");
constexpr ResID kPaletteID = 1010;

ResFileRefNum OpenResources(const std::string& path, bool create) {
  if (create) std::ofstream(path, std::ios::binary | std::ios::trunc);
  FSRef ref{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return -1;
  if (create && FSCreateResourceFork(&ref, 0, nullptr, 0) != noErr) return -1;
  ResFileRefNum refNum = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, create ? fsRdWrPerm : fsRdPerm, &refNum) != noErr) return -1;
  return refNum;
}

zkfuzz::Bytes Body(Handle h) {
  if (h == nullptr || *h == nullptr) return {};
  return zkfuzz::ToBytes(*h, size_t(GetHandleSize(h)));
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  const std::string resources = ZK_APP_RESOURCES_DIR;
  const struct {
    const char* file;
    ResID id;
  } kShipped[] = {{"zkapp.rsrc", kPaletteID}, {"ClassLibrary.rsrc", 9000}};
  for (const auto& s : kShipped) {
    ResFileRefNum refNum = OpenResources(resources + "/" + s.file, false);
    if (refNum == -1) continue;
    UseResFile(refNum);
    zkfuzz::Bytes body = Body(Get1Resource(kPalette, s.id));
    CloseResFile(refNum);
    if (body.empty()) continue;
    seeds.push_back({std::string("shipped-") + s.file, body});
    // The count beyond the stored entries, and an empty and a negative count.
    for (int16_t count : {int16_t(1000), int16_t(0), int16_t(-3)}) {
      zkfuzz::Bytes damaged = body;
      std::memcpy(damaged.data(), &count, 2);
      seeds.push_back({std::string("count") + std::to_string(count) + "-" + s.file, damaged});
    }
    seeds.push_back({std::string("cut-") + s.file, zkfuzz::Bytes(body.begin(), body.begin() + long(body.size() - 5))});
  }
  return seeds;
}

ResFileRefNum File() {
  static ResFileRefNum refNum = OpenResources(zkfuzz::ScratchFolder() + "/palette", true);
  return refNum;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ResFileRefNum refNum = File();
  if (refNum == -1) return 0;
  UseResFile(refNum);
  if (Handle old = Get1Resource(kPalette, kPaletteID)) {
    RemoveResource(old);
    DisposeHandle(old);
  }
  Handle h = NewHandle(Size(size));
  if (size != 0) std::memcpy(*h, data, size);
  AddResource(h, kPalette, kPaletteID, nullptr);
  ResetPaletteCache();

  // The first entry, when the header and one entry are there and the count says so.
  int16_t count = 0;
  if (size >= 2) std::memcpy(&count, data, 2);
  uint32_t expected = 0;
  if (size >= 32 && count > 0) {
    uint16_t rgb[3];
    std::memcpy(rgb, data + 16, 6);
    expected = uint32_t(rgb[0] >> 8) << 16 | uint32_t(rgb[1] >> 8) << 8 | uint32_t(rgb[2] >> 8);
  }
  if (GetPaletteColor(0) != expected) __builtin_trap();
  for (int32_t index : {-1, 1, 7, 255, 32767, INT32_MIN, INT32_MAX}) {
    const uint32_t c = GetPaletteColor(index);
    if (c > 0xFFFFFF || (expected == 0 && size < 32 && c != 0)) __builtin_trap();
  }
  for (int16_t code : {int16_t(0), int16_t(1), int16_t(7), int16_t(8), int16_t(256), int16_t(300), int16_t(-1),
                       int16_t(INT16_MIN), int16_t(INT16_MAX)}) {
    int32_t fore = 0, back = 0;
    GetColorCodesRGB(code, code, &fore, &back);
    VZkDrawingSpec spec;
    SetDrawingSpecColors(code, code, spec);
  }
  ResetPaletteCache();
  return 0;
}
