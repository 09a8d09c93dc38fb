// Test helper: the compiled application resource file (zkapp.rsrc of the build's package)
// opened read-only and made the application's file for the length of a scope.
#pragma once

#include <string>

#include "core/base/tests/LibraryFlippers.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/resources/ResourceManager.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa::test {

class ScopedResourceFile {
public:
  // Opens <package Resources>/name; with asApplication, LMGetCurApRefNum answers it meanwhile.
  explicit ScopedResourceFile(const std::string& name = "zkapp.rsrc", bool asApplication = true)
      : fSavedApp(LMGetCurApRefNum()), fSavedCurrent(CurResFile()), fAsApplication(asApplication) {
    const std::string path = std::string(ZK_APP_RESOURCES_DIR) + "/" + name;
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return;
    if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &fRefNum) != noErr) fRefNum = -1;
    if (fRefNum != -1 && asApplication) LMSetCurApRefNum(fRefNum);
    ResetIndexedStringCache();
  }
  ~ScopedResourceFile() {
    if (fRefNum != -1) CloseResFile(fRefNum);
    if (fAsApplication) LMSetCurApRefNum(fSavedApp);
    if (fSavedCurrent != fRefNum) UseResFile(fSavedCurrent);
    ResetIndexedStringCache();
  }
  ScopedResourceFile(const ScopedResourceFile&) = delete;
  ScopedResourceFile& operator=(const ScopedResourceFile&) = delete;
  ResFileRefNum RefNum() const { return fRefNum; }

private:
  ResFileRefNum fRefNum = -1;
  ResFileRefNum fSavedApp;
  ResFileRefNum fSavedCurrent;
  bool fAsApplication;
};

}  // namespace oldmosa::test
