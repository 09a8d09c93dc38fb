// The package's Info.plist, read by the framework's property-list reader.
#pragma once

#include <string>

#include "platform/mosa/xml/VInfoPlist.h"

using mosa::VInfoPlist;

// The package's Info.plist path: the executable's path up two levels, then "Info.plist".
std::string GetInfoPlistPath();
