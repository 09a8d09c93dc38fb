// Folder archives over part files: the archive is expanded into a fresh destination folder and
// nothing may appear outside it. Input: a part count (1-4), then per part a 32-bit big-endian
// length and its bytes. Seeds are archives written by the folder-archive writer.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/files/VPath.h"
#include "core/base/streams/BlockCompressor.h"
#include "core/base/streams/VFileFolderStream.h"
#include "fuzz/FuzzSupport.h"
#include "language/commands/data/codecs/BlockCodecService.h"
#include "platform/mac/files/ColonPath.h"

using namespace oldmosa;

namespace {

VText Colon(const std::string& posix, bool folder) {
  std::string colon;
  MacPOSIXToColonPath(posix, folder, &colon);
  VText t;
  SetPathUnits(t, PathUTF8ToUnits(colon));
  return t;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Writes a small tree as an archive with the writer and packs its part files as an input.
zkfuzz::Bytes Written(int32_t mode, int32_t redundancy, int32_t interlacing, int32_t partSize) {
  const std::string root = zkfuzz::ScratchFolder() + "/seed";
  zkfuzz::RemoveTree(root);
  mkdir(root.c_str(), 0755);
  mkdir((root + "/src").c_str(), 0755);
  mkdir((root + "/src/Sub").c_str(), 0755);
  mkdir((root + "/out").c_str(), 0755);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "record field table ";
  WriteFile(root + "/src/a.txt", reinterpret_cast<const uint8_t*>("hello\n"), 6);
  WriteFile(root + "/src/Sub/words.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  WriteFile(root + "/src/Sub/empty", nullptr, 0);
  VFileFolderStream writer;
  writer.SetArchiveFile(Colon(root + "/out/arch.sffv", false));
  writer.SetCompression(mode, mode != 0);
  writer.SetRedundancy(redundancy);
  writer.SetInterlacing(interlacing);
  writer.SetPartSize(partSize);
  writer.AddFolder(Colon(root + "/src", true));
  zkfuzz::Bytes out;
  if (writer.Write() != 0) return out;
  std::vector<std::string> parts = Names(root + "/out");
  std::sort(parts.begin(), parts.end());
  out.push_back(uint8_t(parts.size()));
  for (const std::string& p : parts) {
    std::ifstream in(root + "/out/" + p, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    zkfuzz::PutBE32(out, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  zkfuzz::RemoveTree(root);
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  InstallBlockCodecService();
  return {{"stored", Written(0, 0, 0, 0)},
          {"lzss", Written(2, 0, 0, 0)},
          {"lz3a-layers", Written(1, 2, 1, 0)},
          {"parts", Written(0, 0, 0, 20000)}};
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (InstallBlockCodecService(), true);
  (void)installed;
  size_t parts = size_t(zkfuzz::Selector(data, size) % 4) + 1;
  const std::string root = zkfuzz::ScratchFolder() + "/run";
  zkfuzz::RemoveTree(root);
  mkdir(root.c_str(), 0755);
  mkdir((root + "/in").c_str(), 0755);
  mkdir((root + "/out").c_str(), 0755);
  for (size_t i = 0; i < parts; ++i) {
    uint32_t n = 0;
    if (size >= 4) {
      n = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
      data += 4, size -= 4;
    }
    if (n > size) n = uint32_t(size);
    char name[32];
    if (parts == 1) std::snprintf(name, sizeof name, "arch.sffv");
    else std::snprintf(name, sizeof name, "arch.part%03zu.sffv", i + 1);
    WriteFile(root + "/in/" + name, data, n);
    data += n, size -= n;
  }
  {
    VFileFolderUnStream reader(true);
    std::string first = root + (parts == 1 ? "/in/arch.sffv" : "/in/arch.part001.sffv");
    if (reader.SetArchiveFile(Colon(first, false), true) == 0) {
      VText dest = Colon(root + "/out/dest", true);
      if (reader.SetDestinationFolder(dest) == 0) reader.Expand();
    }
  }
  // Only the destination may have appeared beside it, and nothing in the part folder.
  for (const std::string& name : Names(root + "/out"))
    if (name != "dest") __builtin_trap();
  if (Names(root + "/in").size() != parts) __builtin_trap();
  if (Names(root).size() != 2) __builtin_trap();
  return 0;
}
