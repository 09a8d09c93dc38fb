// Folder kinds, the client cache folder and the maintenance log files.
#include <gtest/gtest.h>

#include "app/folders/FolderLocator.h"
#include "app/tests/AppTestSupport.h"

namespace {

using zkapp::test::PackageTest;
namespace fs = std::filesystem;

struct FakeDatabase : IKnownFolderDatabase {
  std::string structure, data;
  std::string name = "Sales.ZkB";
  std::string GetStructureFilePath() const override { return structure; }
  std::string GetDataFilePath() const override { return data; }
  mosa::VString GetName() const override { return mosa::VString(name.c_str()); }
};

class FolderLocatorTest : public PackageTest {
protected:
  void SetUp() override {
    PackageTest::SetUp();
    fCache = fRoot / "cache";
    mosa::VProcess::SetProductSystemFolderPath(mosa::kProductFolderCache, fCache.string() + "/");
    fs::create_directories(fRoot / "Base");
    fDatabase.structure = (fRoot / "Base" / "Sales.ZkB").string();
    fDatabase.data = (fRoot / "Base" / "Sales.ZkD").string();
  }
  void TearDown() override {
    SetCurrentKnownFolderDatabase(nullptr);
    mosa::VProcess::SetProductSystemFolderPath(mosa::kProductFolderCache, "");
    PackageTest::TearDown();
  }
  std::string Path(uint32_t kind, bool create, const IKnownFolderDatabase* db) {
    mosa::VFolder* f = RetainKnownFolder(kind, create, db);
    if (f == nullptr) return "<null>";
    std::string p = f->GetPath().GetPosixPath();
    f->Release();
    return p;
  }
  mosa::VProcess fProcess;
  fs::path fCache;
  FakeDatabase fDatabase;
};

TEST_F(FolderLocatorTest, KindsOfTheTable) {
  const std::string exec = (fContents / "MacOS").string() + "/";
  const std::string base = (fRoot / "Base").string() + "/";
  const struct {
    uint32_t kind;
    bool withDatabase;
    std::string expected;
  } cases[] = {
      {0, false, exec},
      {1, false, (fRoot / "zkapp.app").string() + "/"},
      {2, false, "<null>"},
      {2, true, base},
      {3, false, exec},
      {3, true, base},
      {15, true, "<null>"},
      {99, true, "<null>"},
      {34, false, (fContents / "Resources").string() + "/"},
      {39, true, base},
      {4, false, fPreferences.string() + "/"},
      {5, true, fPreferences.string() + "/Sales.ZkB/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Path(c.kind, true, c.withDatabase ? &fDatabase : nullptr), c.expected) << c.kind;

  // A database without structure file and no current database: no structure folder.
  FakeDatabase none;
  EXPECT_EQ(Path(3, true, &none), "<null>");
  SetCurrentKnownFolderDatabase(&fDatabase);
  EXPECT_EQ(Path(3, true, &none), base);
}

TEST_F(FolderLocatorTest, CreateFlag) {
  const fs::path plugins = fRoot / "Base" / "Plugins";
  EXPECT_EQ(Path(20, false, &fDatabase), "<null>");
  EXPECT_FALSE(fs::exists(plugins));
  EXPECT_EQ(Path(20, true, &fDatabase), plugins.string() + "/");
  EXPECT_TRUE(fs::is_directory(plugins));
  EXPECT_EQ(Path(20, false, &fDatabase), plugins.string() + "/");
  EXPECT_EQ(Path(21, true, &fDatabase), (plugins / "Cache").string() + "/");
  EXPECT_EQ(Path(44, true, &fDatabase), (fRoot / "Base" / "Logs").string() + "/");
  mosa::VString name("untouched");
  GetKnownFolderName(15, name);
  EXPECT_EQ(name.ToUTF8(), "untouched");
  GetKnownFolderName(20, name);
  EXPECT_EQ(name.ToUTF8(), "Plugins");
}

TEST_F(FolderLocatorTest, MaintenanceLogs) {
  mosa::VFile data{mosa::VFilePath(fDatabase.data)};
  mosa::VFile* log = MaintenanceLogFile(1, data);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->GetPath().GetPosixPath(), (fRoot / "Base" / "Logs" / "Sales_Verify_Log.xml").string());
  EXPECT_TRUE(fs::is_directory(fRoot / "Base" / "Logs"));
  log->Release();
  log = DatabaseMaintenanceLogFile(3, &fDatabase);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->GetPath().GetPosixPath(), (fRoot / "Base" / "Logs" / "Sales_Repair_Log.xml").string());
  log->Release();
}

TEST_F(FolderLocatorTest, ClientLocalFolderStaysInTheCache) {
  const struct {
    const char* database;
    const char* address;
    const char* folder;
  } cases[] = {
      {"Sales", "192.168.0.5:19813", "Sales_192_168_0_5_19813"},
      {"Sales", "../../etc", "Sales_______etc"},
      {"../x", "a/b,c", "___x_a_b_c"},
  };
  for (const auto& c : cases) {
    mosa::VFolder* f = ClientLocalFolder(mosa::VString(c.database), mosa::VString(c.address));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetPath().GetPosixPath(), fCache.string() + "/" + c.folder + "/") << c.address;
    EXPECT_FALSE(f->Exists());
    f->Release();
  }
  // A ClientLocal folder in the application package wins.
  fs::create_directories(fRoot / "zkapp.app" / "ClientLocal");
  mosa::VFolder* f = ClientLocalFolder(mosa::VString("Sales"), mosa::VString("1.2.3.4"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetPath().GetPosixPath(), (fRoot / "zkapp.app" / "ClientLocal").string() + "/");
  f->Release();
}

}  // namespace
