// Writes plug-in bundles as the loader reads them: Name.bundle/Contents/{Info.plist,
// MacOS/Name (the plug-in's shared object), Resources/Name.rsrc ('ZBNX' and the command list
// 'STR#')}. Used by the build to put test plug-ins into the package and by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mac/MacTypes.h"

struct PluginBundleSpec {
  std::string folder;       // where Name.bundle is made
  std::string name;
  int16_t id = 15000;       // the 'ZBNX' id; the command list is id + 1
  std::vector<std::string> commands;
  std::string packageType = "ZkCB";
  std::string executable;   // copied as the code; empty: a file that is no code
  std::string pluginName;   // the 'ZBNX' name; the bundle's name when empty
};

// The bundle's path; empty on failure, the reason in error.
std::string WritePluginBundle(const PluginBundleSpec& spec, std::string* error);

// One resource of a file written by WritePluginResourceFile (the data handle is taken).
struct PluginResourceSpec {
  ResType type;
  int16_t id;
  std::string name;
  Handle data;
};
// A 'STR#' handle of the items (native order, as the Resource Manager reads it back).
Handle MakePluginStringList(const std::vector<std::string>& items);
// Creates a classic resource file in the data fork of path with the resources; false on failure.
bool WritePluginResourceFile(const std::string& path, const std::vector<PluginResourceSpec>& resources);
