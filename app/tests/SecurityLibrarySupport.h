// The SSL library of the program's package in the build tree, loaded unless one is.
#pragma once

#include <filesystem>
#include <string>

#include "core/base/files/VLibrary.h"
#include "server/web/Security.h"
#include "tools/testsupport/ProgramPaths.h"

inline bool LoadPackageSecurityLibrary() {
  if (IsSecurityLoaded()) return true;
  const std::string components =
      std::filesystem::path(ZK_APP_EXECUTABLE).parent_path().parent_path().string() + "/Components";
  oldmosa::VLibrary::SetAllowedFolders({components});
  SetSecurityBundleFolders({components});
  LoadSecurityBundle();
  oldmosa::VLibrary::SetAllowedFolders({});
  SetSecurityBundleFolders({});
  return IsSecurityLoaded();
}
