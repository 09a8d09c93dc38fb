// A temporary application package for the start-up tests: Contents/MacOS/zkapp (a path only),
// Contents/Resources linked to the build's compiled resources, Contents/Components, and a
// user preferences folder of its own. Alerts are collected instead of shown.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/VZkApplication.h"
#include "platform/mosa/app/VComponentManager.h"
#include "platform/mosa/app/VProcess.h"
#include "platform/mosa/core/VIntlMgr.h"
#include "platform/mosa/ui/VAlert.h"
#include "resources/swap/SwapResourceTypes.h"
#include "tools/testsupport/ProgramPaths.h"

namespace zkapp::test {

namespace fs = std::filesystem;

class PackageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Resources of the program's own types load in native order, as after start-up.
    InstallResourceFlippers();
    char pattern[] = "/tmp/zkapp-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
    fContents = fRoot / "zkapp.app" / "Contents";
    fs::create_directories(fContents / "MacOS");
    fs::create_directories(fContents / "Components");
    fs::create_directory_symlink(ZK_APP_RESOURCES_DIR, fContents / "Resources");
    fPreferences = fRoot / "preferences";
    mosa::VProcess::SetExecutablePath((fContents / "MacOS" / "zkapp").string());
    mosa::VProcess::SetProductSystemFolderPath(mosa::kProductFolderPreferences, fPreferences.string() + "/");
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetLogSink([this](const std::string& line) { fAlerts.push_back(line); });
  }
  void TearDown() override {
    mosa::VAlert::SetLogSink(nullptr);
    mosa::VAlert::SetEchoToStandardError(true);
    mosa::VIntlMgr::SetICUCheck(nullptr);
    mosa::VProcess::SetExecutablePath("");
    mosa::VProcess::SetProductSystemFolderPath(mosa::kProductFolderPreferences, "");
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }
  // Alerts whose line holds the text.
  int CountAlerts(const std::string& text) const {
    int n = 0;
    for (const std::string& line : fAlerts) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
  }

  fs::path fRoot, fContents, fPreferences;
  std::vector<std::string> fAlerts;
};

// The package with the application initialised over it (its resources and language tables).
class InitialisedPackageTest : public PackageTest {
protected:
  void SetUp() override {
    PackageTest::SetUp();
    fApplication = std::make_unique<VZkApplication>();
    ASSERT_TRUE(fApplication->Init(5));
  }
  void TearDown() override {
    fApplication.reset();
    PackageTest::TearDown();
  }
  std::unique_ptr<VZkApplication> fApplication;
};

}  // namespace zkapp::test
