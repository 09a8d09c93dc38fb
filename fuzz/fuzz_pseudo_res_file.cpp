// Resource files of the program's own layout (CPseudoResFile): the file is opened, every
// type and resource fetched by index and by id, the names, lists and checks walked, closed.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/core/VFile.h"
#include "resources/files/CPseudoResFile.h"
#include "resources/files/ResFileWriter.h"
#include "resources/swap/VSwapMgr.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

// The shipped rules (the header and map entry rules among them), loaded once.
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

ResFileWriterEntry Entry(uint32_t type, int16_t id, const std::string& data, uint16_t attributes) {
  ResFileWriterEntry e;
  e.type = type;
  e.id = id;
  e.data.assign(data.begin(), data.end());
  e.attributes = attributes;
  e.stamp = 0x12345678;
  return e;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  for (bool big : {false, true}) {
    ResFileWriterOptions o;
    o.bigEndian = big;
    o.names = {{0x54455854, {{1, "one"}, {2, "two"}}}};
    seeds.push_back({big ? "big" : "little",
                     WriteResFileImage({Entry(0x54455854, 1, "hello", 0), Entry(0x54455854, 2, "protected", 0x0800),
                                        Entry(0x50494354, 3, std::string(40, 'p'), 0)},
                                       o)});
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!LoadRules()) __builtin_trap();
  static const std::string path = zkfuzz::ScratchFolder() + "/input";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  auto* file = new mosa::VFile(mosa::VFilePath(path));
  auto* c = new CPseudoResFile(file, true, nullptr);
  file->Release();
  if (c->OpenFile(false, true) != 0) {
    delete c;
    return 0;
  }
  for (int16_t t = 1; t <= c->CountTypes(); ++t) {
    const uint32_t type = c->GetIndType(t);
    for (int32_t i = 1; i <= c->CountResources(type); ++i) {
      Handle h = c->GetIndResource(type, i);
      int32_t id = 0;
      c->GetIndResourceAttributes(type, i, &id);
      c->GetResource(type, id, nullptr);
      mosa::VString name;
      c->GetResourceName(type, id, name);
      if (h != nullptr) c->ReleaseResource(h);
    }
  }
  if (Handle list = c->GetResourceList()) DisposeHandle(list);
  if (Handle dups = c->FindDuplicateIDs(nullptr, nullptr)) DisposeHandle(dups);
  c->CheckMap(nullptr, nullptr);
  c->ReleaseMemory(1 << 30, 1023);
  c->Close(false);
  return 0;
}
