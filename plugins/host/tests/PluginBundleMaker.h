// Plug-in bundles for tests, made from the test plug-ins the tree builds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/host/PluginBundleWriter.h"
#include "tools/testsupport/ProgramPaths.h"

namespace plugin_bundles {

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
  PluginBundleSpec spec;
  spec.folder = b.folder;
  spec.name = b.name;
  spec.id = b.id;
  spec.commands = b.commands;
  spec.packageType = b.packageType;
  spec.pluginName = b.pluginName;
  if (b.code != "none") spec.executable = zk::programpaths::Get(b.code == "probe" ? "ZK_PROBE_PLUGIN" : "ZK_OLDER_PLUGIN");
  std::string error;
  const std::string path = WritePluginBundle(spec, &error);
  EXPECT_FALSE(path.empty()) << error;
  return path;
}

}  // namespace plugin_bundles
