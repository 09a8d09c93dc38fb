// The resource map of a resource file: a fork is opened, every type and resource listed and
// loaded, then closed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace {

std::string PathOf(const std::string& name) { return zkfuzz::ScratchFolder() + "/" + name; }

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

Handle NewData(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// A resource file written by the Resource Manager itself.
zkfuzz::Bytes Written(int variant) {
  const std::string path = PathOf("seed-" + std::to_string(variant));
  WriteFile(path, nullptr, 0);
  FSRef ref{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return {};
  if (FSCreateResourceFork(&ref, 0, nullptr, 0) != noErr) return {};
  ResFileRefNum file = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, fsRdWrPerm, &file) != noErr) return {};
  AddResource(NewData("hello"), MacFourCC("TEXT"), 128, reinterpret_cast<ConstStr255Param>("\x02hi"));
  if (variant > 0) {
    AddResource(NewData(std::string("\2\0\5first\6second", 15)), MacFourCC("STR#"), 1000, nullptr);
    AddResource(NewData(std::string(300, 'x')), MacFourCC("DATA"), -5, reinterpret_cast<ConstStr255Param>("\x04long"));
    AddResource(NewData(""), MacFourCC("DATA"), 7, nullptr);
  }
  CloseResFile(file);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::remove(path.c_str());
  return zkfuzz::ToBytes(bytes);
}

zkfuzz::Seeds MakeSeeds() { return {{"map-one", Written(0)}, {"map-four", Written(1)}}; }

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = PathOf("input");
  WriteFile(path, data, size);
  FSRef ref{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return 0;
  ResFileRefNum file = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &file) != noErr) return 0;
  for (ResID t = 1; t <= Count1Types(); ++t) {
    ResType type = 0;
    Get1IndType(&type, t);
    for (ResID i = 1; i <= Count1Resources(type); ++i) {
      Handle h = Get1IndResource(type, i);
      if (h == nullptr) continue;
      ResID id;
      ResType got;
      Str255 name;
      GetResInfo(h, &id, &got, name);
      GetResourceSizeOnDisk(h);
      ReleaseResource(h);
    }
  }
  CloseResFile(file);
  return 0;
}
