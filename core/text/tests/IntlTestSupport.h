// Shared set-up of the international tests: the generated tables and converter files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/base/tests/LibraryFlippers.h"
#include "core/text/intl/IntlResources.h"
#include "core/text/intl/VIntlMgr.h"
#include "platform/mac/script/ScriptManager.h"
#include "platform/mac/script/TextInputSources.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa::test {

inline std::string ResourcesDir() { return ZK_APP_RESOURCES_DIR; }

// The generated tables, with single resources added or removed on top.
class OverlaySource : public IntlResourceSource {
public:
  OverlaySource() : fFile(ResourcesDir() + "/ClassLibrary.rsrc") {}
  bool GetResource(uint32_t type, int16_t id, std::vector<uint8_t>& out) override {
    auto key = std::make_pair(type, id);
    if (fHidden.count(key)) return false;
    auto it = fExtra.find(key);
    if (it != fExtra.end()) {
      out = it->second;
      return true;
    }
    return fFile.GetResource(type, id, out);
  }
  std::map<std::pair<uint32_t, int16_t>, std::vector<uint8_t>> fExtra;
  std::map<std::pair<uint32_t, int16_t>, bool> fHidden;

private:
  IntlResourceFile fFile;
};

// Points the layer at the generated data (or at another application folder) for one test.
class IntlEnvironmentScope {
public:
  explicit IntlEnvironmentScope(std::string applicationFile = ResourcesDir() + "/../MacOS/zkapp") {
    ZkResetScriptManager();
    ZkResetInputSources();
    IntlEnvironment& env = GetIntlEnvironment();
    env = IntlEnvironment();
    env.applicationFile = std::move(applicationFile);
    env.resources = &fSource;
  }
  ~IntlEnvironmentScope() {
    IntlDeinit();
    GetIntlEnvironment() = IntlEnvironment();
    ZkResetScriptManager();
    ZkResetInputSources();
  }
  OverlaySource fSource;
};

// A temporary application folder: <tmp>/zkapp.app/Contents/{MacOS,Resources/Language Support}.
class TempBundle {
public:
  TempBundle() {
    char tmpl[] = "/tmp/zkintlXXXXXX";
    fRoot = mkdtemp(tmpl);
    std::filesystem::create_directories(SupportDir());
  }
  ~TempBundle() {
    std::error_code ec;
    std::filesystem::remove_all(fRoot, ec);
  }
  std::string Contents() const { return fRoot + "/zkapp.app/Contents"; }
  std::string ApplicationFile() const { return Contents() + "/MacOS/zkapp"; }
  std::string SupportDir() const { return Contents() + "/Resources/Language Support"; }
  std::string fRoot;
};

}  // namespace oldmosa::test
