// The SSL library as the build makes it: the package's native components folder of the build
// tree, searched and allowed as the program's own.
#pragma once

#include <filesystem>
#include <string>

#include "core/base/files/VLibrary.h"
#include "server/web/Security.h"
#include "tools/testsupport/ProgramPaths.h"

namespace slitest {

// <folder>/ZkSLI.bundle/Contents/MacOS/ZkSLI -> <folder>
inline std::string BundleFolderOf(const std::string& executable) {
  return std::filesystem::path(executable).parent_path().parent_path().parent_path().parent_path().string();
}

inline std::string BuiltLibrary() { return ::zk::programpaths::Get("ZK_SLI_LIBRARY"); }
inline std::string IncompleteLibrary() { return ::zk::programpaths::Get("ZK_SLI_INCOMPLETE_LIBRARY"); }

// Loads the built library unless one is loaded; true when one is.
inline bool UseBuiltLibrary() {
  if (IsSecurityLoaded()) return true;
  const std::string components = BundleFolderOf(BuiltLibrary());
  oldmosa::VLibrary::SetAllowedFolders({components});
  SetSecurityBundleFolders({components});
  LoadSecurityBundle();
  return IsSecurityLoaded();
}

}  // namespace slitest
