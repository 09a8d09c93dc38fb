// Where the package's Info.plist lies.
#include "app/startup/InfoPlist.h"

#include "platform/mosa/app/VProcess.h"
#include "platform/mosa/core/VFile.h"

std::string GetInfoPlistPath() {
  const std::string executable = mosa::VProcess::GetExecutablePath();
  if (executable.empty()) return {};
  mosa::VFilePath path(executable);
  path.ToParent().ToParent();
  return path.IsEmpty() ? std::string() : path.GetPosixPath() + "Info.plist";
}
