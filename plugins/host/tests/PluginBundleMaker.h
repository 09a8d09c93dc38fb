// Plug-in bundles for tests: Name.bundle/Contents/{Info.plist, MacOS/Name (a copy of a built
// test plug-in), Resources/Name.rsrc ('ZBNX' and the command list)} written in a folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "tools/testsupport/ProgramPaths.h"

namespace plugin_bundles {

namespace fs = std::filesystem;

inline Handle HandleOfBytes(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// A 'STR#' in native order (the Resource Manager writes it big-endian and reads it back).
inline Handle StringList(const std::vector<std::string>& items) {
  std::vector<uint8_t> bytes(2);
  const int16_t count = int16_t(items.size());
  std::memcpy(bytes.data(), &count, 2);
  for (const std::string& s : items) {
    bytes.push_back(uint8_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  return HandleOfBytes(bytes);
}

struct Resource {
  ResType type;
  int16_t id;
  std::string name;
  Handle data;
};

// Writes a resource file in the data fork of path.
inline void WriteResourceFile(const std::string& path, const std::vector<Resource>& resources) {
  FSRef folder{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(fs::path(path).parent_path().c_str()), &folder, nullptr), noErr);
  const std::u16string name = fs::path(path).filename().u16string();
  FSRef ref{};
  ASSERT_EQ(FSCreateResourceFile(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr, 0,
                                 nullptr, &ref, nullptr),
            noErr);
  ResFileRefNum refNum = -1;
  const ResFileRefNum saved = CurResFile();
  ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdWrPerm, &refNum), noErr);
  UseResFile(refNum);
  for (const Resource& r : resources) {
    uint8_t pname[256] = {uint8_t(r.name.size())};
    std::memcpy(pname + 1, r.name.data(), r.name.size());
    AddResource(r.data, r.type, r.id, pname);
  }
  CloseResFile(refNum);
  UseResFile(saved);
}

constexpr ResType kZBNX = 0x5A424E58, kSTR = 0x53545223;

struct BundleSpec {
  std::string folder;
  std::string name;
  int16_t id;
  std::vector<std::string> commands;
  std::string packageType = "ZkCB";
  std::string code = "probe";  // "probe", "older" or "none"
  std::string pluginName;      // the 'ZBNX' name; the bundle name when empty
};

inline std::string MakeBundle(const BundleSpec& b) {
  const fs::path bundle = fs::path(b.folder) / (b.name + ".bundle");
  fs::create_directories(bundle / "Contents" / "MacOS");
  fs::create_directories(bundle / "Contents" / "Resources");
  std::ofstream(bundle / "Contents" / "Info.plist")
      << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>"
      << "<key>CFBundlePackageType</key><string>" << b.packageType << "</string>"
      << "<key>CFBundleShortVersionString</key><string>1.2</string></dict></plist>\n";
  const fs::path code = bundle / "Contents" / "MacOS" / b.name;
  if (b.code != "none") {
    fs::copy_file(zk::programpaths::Get(b.code == "probe" ? "ZK_PROBE_PLUGIN" : "ZK_OLDER_PLUGIN"), code,
                  fs::copy_options::overwrite_existing);
  } else {
    std::ofstream(code) << "not code";
  }
  chmod(code.c_str(), 0755);
  std::vector<uint8_t> descriptor(10, 0);
  const int16_t listId = int16_t(b.id + 1);
  descriptor[8] = uint8_t(uint16_t(listId) >> 8);
  descriptor[9] = uint8_t(listId & 0xFF);
  WriteResourceFile((bundle / "Contents" / "Resources" / (b.name + ".rsrc")).string(),
                    {{kZBNX, b.id, b.pluginName.empty() ? b.name : b.pluginName, HandleOfBytes(descriptor)},
                     {kSTR, listId, "", StringList(b.commands)}});
  return bundle.string();
}

}  // namespace plugin_bundles
