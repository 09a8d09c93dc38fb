// The information dictionary of an application package: string values of the top-level
// dictionary of "Contents/Info.plist" (XML property list). Files over 1 MB are refused;
// no DTD or external entity is loaded.
#pragma once

#include <string>

namespace mosa {

// The string under key (UTF-8; an integer's digits); false when the package, its file or the key
// is missing, or the value is a boolean.
bool ReadBundleInfoString(const std::string& packagePath, const char* key, std::string& value);
// The same for the main bundle (CFBundleGetMainBundle); false without one.
bool GetMainBundleInfoString(const char* key, std::string& value);
// The folder that holds the main bundle's package ("/" ended), empty without one.
std::string GetMainBundleParentFolder();

}  // namespace mosa
