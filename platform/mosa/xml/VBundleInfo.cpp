// The package's Info.plist through the framework's property-list reader.
#include "platform/mosa/xml/VBundleInfo.h"

#include <optional>

#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mosa/xml/VInfoPlist.h"

namespace mosa {

bool ReadBundleInfoString(const std::string& packagePath, const char* key, std::string& value) {
  value.clear();
  if (packagePath.empty() || key == nullptr) return false;
  const std::string folder = packagePath.back() == '/' ? packagePath : packagePath + "/";
  VInfoPlist plist;
  if (!plist.Load(folder + "Contents/Info.plist")) return false;
  const std::optional<std::string> text = plist.GetString(key);
  if (!text) return false;
  value = *text;
  return true;
}

bool GetMainBundleInfoString(const char* key, std::string& value) {
  CFBundleRef bundle = CFBundleGetMainBundle();
  return bundle != nullptr && ReadBundleInfoString(CFBundleStandInGetPath(bundle), key, value);
}

std::string GetMainBundleParentFolder() {
  CFBundleRef bundle = CFBundleGetMainBundle();
  if (bundle == nullptr) return std::string();
  std::string path = CFBundleStandInGetPath(bundle);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

}  // namespace mosa
