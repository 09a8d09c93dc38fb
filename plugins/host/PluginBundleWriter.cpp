// Plug-in bundles written for the build and the tests.
#include "plugins/host/PluginBundleWriter.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace fs = std::filesystem;

namespace {

constexpr ResType kBundleDescriptorType = 0x5A424E58;  // 'ZBNX'
constexpr ResType kBundleStringListType = 0x53545223;  // 'STR#'

Handle BytesHandle(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (h != nullptr && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

}  // namespace

Handle MakePluginStringList(const std::vector<std::string>& items) {
  std::vector<uint8_t> bytes(2);
  const int16_t count = int16_t(items.size());
  std::memcpy(bytes.data(), &count, 2);
  for (const std::string& s : items) {
    const size_t n = std::min<size_t>(s.size(), 255);
    bytes.push_back(uint8_t(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
  }
  return BytesHandle(bytes);
}

bool WritePluginResourceFile(const std::string& path, const std::vector<PluginResourceSpec>& resources) {
  FSRef folder{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(fs::path(path).parent_path().c_str()), &folder, nullptr) != noErr)
    return false;
  const std::u16string name = fs::path(path).filename().u16string();
  FSRef ref{};
  if (FSCreateResourceFile(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr, 0, nullptr,
                           &ref, nullptr) != noErr)
    return false;
  const ResFileRefNum saved = CurResFile();
  ResFileRefNum refNum = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, fsRdWrPerm, &refNum) != noErr) return false;
  UseResFile(refNum);
  bool ok = true;
  for (const PluginResourceSpec& r : resources) {
    uint8_t pname[256] = {uint8_t(std::min<size_t>(r.name.size(), 255))};
    std::memcpy(pname + 1, r.name.data(), pname[0]);
    AddResource(r.data, r.type, r.id, pname);
    ok = ok && ResError() == noErr;
  }
  CloseResFile(refNum);
  ok = ok && ResError() == noErr;
  UseResFile(saved);
  return ok;
}

std::string WritePluginBundle(const PluginBundleSpec& spec, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return std::string();
  };
  const fs::path bundle = fs::path(spec.folder) / (spec.name + ".bundle");
  std::error_code ec;
  fs::remove_all(bundle, ec);
  fs::create_directories(bundle / "Contents" / "MacOS", ec);
  fs::create_directories(bundle / "Contents" / "Resources", ec);
  if (ec) return fail("cannot make " + bundle.string());
  std::ofstream(bundle / "Contents" / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      << "<key>CFBundlePackageType</key><string>" << spec.packageType << "</string>"
      << "<key>CFBundleName</key><string>" << spec.name << "</string>"
      << "<key>CFBundleShortVersionString</key><string>1.2</string></dict></plist>\n";
  const fs::path code = bundle / "Contents" / "MacOS" / spec.name;
  if (!spec.executable.empty()) {
    fs::copy_file(spec.executable, code, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("cannot copy " + spec.executable);
  } else {
    std::ofstream(code) << "not code";
  }
  chmod(code.c_str(), 0755);
  std::vector<uint8_t> descriptor(10, 0);
  const int16_t listId = int16_t(spec.id + 1);
  descriptor[8] = uint8_t(uint16_t(listId) >> 8);
  descriptor[9] = uint8_t(listId & 0xFF);
  const std::string rsrc = (bundle / "Contents" / "Resources" / (spec.name + ".rsrc")).string();
  if (!WritePluginResourceFile(rsrc, {{kBundleDescriptorType, spec.id, spec.pluginName.empty() ? spec.name : spec.pluginName,
                                       BytesHandle(descriptor)},
                                      {kBundleStringListType, listId, "", MakePluginStringList(spec.commands)}}))
    return fail("cannot write " + rsrc);
  return bundle.string();
}
