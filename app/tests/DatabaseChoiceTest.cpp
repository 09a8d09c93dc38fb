// The structure of a package folder, the version checks with fake engine versions, and the
// start-up code of an opened database.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/startup/DatabaseChoice.h"
#include "app/startup/RunLoop.h"

namespace {

namespace fs = std::filesystem;

class PackageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zk-choice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
  }
  void TearDown() override { fs::remove_all(fRoot); }
  void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    FILE* f = fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  mosa::VFilePath Folder(const char* name) { return mosa::VFilePath((fRoot / name).string() + "/", true); }
  std::string Name(const mosa::VFilePath& p) { return p.IsEmpty() ? "" : p.GetName().ToUTF8(); }
  fs::path fRoot;
};

TEST_F(PackageFolderTest, AnInterpretedStructureOfAnyNameComesBeforeThePackagesCompiledOne) {
  Touch(fRoot / "Sales.zkbase" / "Other.ZkB");
  Touch(fRoot / "Sales.zkbase" / "Sales.ZkC");
  EXPECT_EQ(Name(FindStructureInPackage(Folder("Sales.zkbase"))), "Other.ZkB");
  EXPECT_EQ(Name(ResolveStructurePath(Folder("Sales.zkbase"))), "Other.ZkB");
  // The package's own name first among several, then the compiled structures.
  Touch(fRoot / "Sales.zkbase" / "Sales.ZkB");
  EXPECT_EQ(Name(FindStructureInPackage(Folder("Sales.zkbase"))), "Sales.ZkB");
  Touch(fRoot / "Only.zkbase" / "B.ZkC");
  Touch(fRoot / "Only.zkbase" / "A.ZkC");
  EXPECT_EQ(Name(FindStructureInPackage(Folder("Only.zkbase"))), "A.ZkC");
  // No package: nothing.
  Touch(fRoot / "Plain" / "Sales.ZkB");
  EXPECT_TRUE(FindStructureInPackage(Folder("Plain")).IsEmpty());
  EXPECT_TRUE(FindStructureInPackage(Folder("Missing.zkbase")).IsEmpty());
  Touch(fRoot / "Empty.zkbase" / "notes.txt");
  EXPECT_TRUE(FindStructureInPackage(Folder("Empty.zkbase")).IsEmpty());
  // A file path names its structure only by a structure extension.
  EXPECT_EQ(Name(ResolveStructurePath(mosa::VFilePath((fRoot / "Plain" / "Sales.ZkB").string()))), "Sales.ZkB");
  Touch(fRoot / "Sales.ZkD");
  EXPECT_TRUE(ResolveStructurePath(mosa::VFilePath((fRoot / "Sales.ZkD").string())).IsEmpty());
}

constexpr uint64_t Version(uint32_t high) { return uint64_t(high) << 32 | 0x1234; }

struct FakeChecks : IOpenChecks {
  uint64_t engine = Version(20);
  std::map<std::string, std::pair<uint64_t, int32_t>> structures;
  std::map<std::string, uint64_t> data;
  int32_t moreRecentMode = 0;
  bool answer = true;
  std::vector<std::string> shown;

  uint64_t GetEngineVersion() override { return engine; }
  bool ReadStructureInfo(const mosa::VFilePath& file, uint64_t& version, int32_t& kind) override {
    auto it = structures.find(file.GetName().ToUTF8());
    if (it == structures.end()) return false;
    version = it->second.first;
    kind = it->second.second;
    return true;
  }
  bool ReadDataVersion(const mosa::VFilePath& file, uint64_t& version) override {
    auto it = data.find(file.GetName().ToUTF8());
    if (it == data.end()) return false;
    version = it->second;
    return true;
  }
  int32_t GetOpenDataOneVersionMoreRecentMode(const mosa::VFilePath&) override { return moreRecentMode; }
  void Alert(int16_t list, int16_t item) override { shown.push_back(std::to_string(list) + "/" + std::to_string(item)); }
  bool Ask(int16_t list, int16_t item) override {
    shown.push_back("ask " + std::to_string(list) + "/" + std::to_string(item));
    return answer;
  }
  bool AskKey(const std::string& key) override {
    shown.push_back("ask " + key);
    return answer;
  }
};

OpenCheckFields Fields(const char* structure, const char* data = nullptr) {
  OpenCheckFields f;
  f.structureFile = mosa::VFilePath(std::string("/db/") + structure);
  if (data != nullptr) f.dataFile = mosa::VFilePath(std::string("/db/") + data);
  return f;
}

TEST(OpenChecksTest, ACatalogPassesTheStructureCheckWhateverTheVersionItIsGiven) {
  FakeChecks checks;
  for (uint64_t given : {uint64_t(0), Version(99), Version(3), ~uint64_t(0)}) {
    OpenCheckFields f = Fields("Sales.ZkCatalog");
    f.structureVersion = given;
    EXPECT_TRUE(CheckFilesForOpen(f, checks)) << given;
  }
  EXPECT_TRUE(checks.shown.empty());
}

TEST(OpenChecksTest, StructureVersionsAgainstTheEngine) {
  struct Case {
    const char* name;
    uint64_t version;
    int32_t kind;
    int32_t mode;
    bool answer;
    bool opens;
    std::vector<std::string> shown;
    int32_t modeAfter;
  };
  const Case cases[] = {
      {"equal (low bits differ)", Version(20) + 7, 0, 0, true, true, {}, 0},
      {"newer", Version(21), 0, 2, true, false, {"400/12"}, 2},
      {"older, compiled only", Version(19), 1, 2, true, false, {"400/14"}, 2},
      {"older, convert", Version(19), 0, 2, true, true, {}, 2},
      {"older, do not convert", Version(19), 0, 1, true, false, {}, 1},
      {"older, asked, OK", Version(19), 2, 0, true, true, {"ask 1012/2"}, 2},
      {"older, asked, Cancel", Version(19), 0, 0, false, false, {"ask 1012/2"}, 0},
  };
  for (const Case& c : cases) {
    FakeChecks checks;
    checks.structures["Sales.ZkB"] = {c.version, c.kind};
    checks.answer = c.answer;
    OpenCheckFields f = Fields("Sales.ZkB");
    f.structureConversionMode = c.mode;
    EXPECT_EQ(CheckFilesForOpen(f, checks), c.opens) << c.name;
    EXPECT_EQ(checks.shown, c.shown) << c.name;
    EXPECT_EQ(f.structureConversionMode, c.modeAfter) << c.name;
    EXPECT_EQ(f.structureVersion, c.version) << c.name;  // read from the engine and kept
  }
  // An unreadable structure is refused; a structure to be created is not checked.
  FakeChecks checks;
  OpenCheckFields missing = Fields("Gone.ZkB");
  EXPECT_FALSE(CheckFilesForOpen(missing, checks));
  missing.createStructureFile = true;
  EXPECT_TRUE(CheckFilesForOpen(missing, checks));
}

TEST(OpenChecksTest, DataOneVersionNewerOpensOnlyWhenTheStructureAllowsIt) {
  struct Case {
    const char* name;
    uint32_t dataHigh;
    int32_t moreRecentMode;
    bool answer;
    bool opens;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"one newer, mode 0", 21, 0, true, false, {"400/21"}},
      {"one newer, mode 1", 21, 1, false, true, {}},
      {"one newer, mode 2, accepted", 21, 2, true, true, {"ask Migration_OpeningMoreRecentDataFile"}},
      {"one newer, mode -1, refused", 21, -1, false, false, {"ask Migration_OpeningMoreRecentDataFile"}},
      {"two newer", 22, 1, true, false, {"400/21"}},
      {"older, asked, OK", 19, 0, true, true, {"ask 1012/25"}},
      {"older, asked, Cancel", 19, 0, false, false, {"ask 1012/25"}},
      {"equal", 20, 0, true, true, {}},
  };
  for (const Case& c : cases) {
    FakeChecks checks;
    checks.structures["Sales.ZkB"] = {Version(20), 0};
    checks.data["Sales.ZkD"] = Version(c.dataHigh);
    checks.moreRecentMode = c.moreRecentMode;
    checks.answer = c.answer;
    OpenCheckFields f = Fields("Sales.ZkB", "Sales.ZkD");
    EXPECT_EQ(CheckFilesForOpen(f, checks), c.opens) << c.name;
    EXPECT_EQ(checks.shown, c.shown) << c.name;
    if (c.dataHigh == 21) EXPECT_EQ(f.allowedToOpenOneVersionMoreRecentData, c.opens) << c.name;
  }
  // Version 0 passes; a data file to be created is not checked.
  FakeChecks checks;
  checks.structures["Sales.ZkB"] = {Version(20), 0};
  checks.data["Sales.ZkD"] = 0;
  OpenCheckFields f = Fields("Sales.ZkB", "Sales.ZkD");
  EXPECT_TRUE(CheckFilesForOpen(f, checks));
  checks.data["Sales.ZkD"] = Version(30);
  f.createDataFile = true;
  EXPECT_TRUE(CheckFilesForOpen(f, checks));
}

struct FakeStartup : IDatabaseStartup {
  std::vector<std::string> calls;
  int32_t busy = 0;
  int32_t userResult = 2;
  void AdjustBusy(int32_t delta) override { busy += delta; }
  void EvaluateStartupScript() override { calls.push_back("script"); }
  bool HasDatabaseMethod(int16_t method) override { return method == 1; }
  int16_t ExecuteDatabaseMethod(int16_t method) override {
    calls.push_back("method " + std::to_string(method) + " busy " + std::to_string(busy));
    return 0;
  }
  int32_t RunUserStartupMethods() override {
    calls.push_back("users");
    return userResult;
  }
  void MarkStarted() override { calls.push_back("started"); }
};

TEST(DatabaseStartupTest, SkippingTheOnStartupMethodRunsNothingAndAnswersOne) {
  FakeStartup skipped;
  EXPECT_EQ(RunStartupCodeOf(skipped, true), 1);
  EXPECT_TRUE(skipped.calls.empty());
  FakeStartup run;
  gStartupMethodRanFlag = 0;
  EXPECT_EQ(RunStartupCodeOf(run, false), 2);
  EXPECT_EQ(run.calls, (std::vector<std::string>{"script", "method 1 busy 1", "users", "started"}));
  EXPECT_EQ(run.busy, 0);
  EXPECT_EQ(gStartupMethodRanFlag, 1);
  gStartupMethodRanFlag = 0;
}

}  // namespace
