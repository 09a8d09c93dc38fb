// The document table: numbers, ownership and remembered folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "language/runtime/ServiceObjects.h"

namespace {

class DocumentTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fFolder = std::filesystem::temp_directory_path() /
              ("zk-doctable-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(fFolder);
    std::ofstream(fFolder / "f.txt") << "0123456789";
  }
  void TearDown() override { std::filesystem::remove_all(fFolder); }
  mosa::VFileDesc* Open() {
    mosa::VFileDesc* descriptor = nullptr;
    EXPECT_EQ(mosa::VFileDesc::Open(mosa::VFilePath((fFolder / "f.txt").string()), false, false, &descriptor),
              mosa::VE_OK);
    return descriptor;
  }
  std::filesystem::path fFolder;
};

TEST_F(DocumentTableTest, GivesTheSmallestFreeNumberAndIgnoresUnknownOnes) {
  VZkFileManager table;
  mosa::VFileDesc* first = Open();
  EXPECT_EQ(table.AddFile(first), 1);
  EXPECT_EQ(table.AddFile(Open()), 2);
  EXPECT_EQ(table.AddFile(Open()), 3);
  table.CloseFile(2);
  EXPECT_EQ(table.FindFile(2), nullptr);
  EXPECT_EQ(table.AddFile(Open()), 2);
  EXPECT_EQ(table.AddFile(Open()), 4);
  // A stored descriptor keeps its number; unknown numbers are ignored.
  EXPECT_EQ(table.AddFile(first), 1);
  table.CloseFile(99);
  table.CloseFile(0);
  table.CloseFile(2);
  table.CloseFile(2);
  EXPECT_EQ(table.FindFile(1), first);
  // Destroying the table closes the rest (the sanitizer sees any leak).
}

TEST_F(DocumentTableTest, RemembersFoldersOnly) {
  VZkFileManager table;
  EXPECT_EQ(table.RetainFolder(5), nullptr);
  table.SetFolder(5, mosa::VFilePath(fFolder.string(), true));
  mosa::VFolder* folder = table.RetainFolder(5);
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->Exists());
  folder->Release();
  table.SetFolder(5, mosa::VFilePath((fFolder / "f.txt").string()));
  EXPECT_EQ(table.RetainFolder(5), nullptr);
}

TEST_F(DocumentTableTest, DescriptorPositionsStayInsideTheFile) {
  mosa::VFileDesc* descriptor = nullptr;
  ASSERT_EQ(mosa::VFileDesc::Open(mosa::VFilePath((fFolder / "f.txt").string()), true, false, &descriptor), mosa::VE_OK);
  int64_t size = 0;
  EXPECT_EQ(descriptor->GetSize(size), mosa::VE_OK);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(descriptor->SetPos(20), mosa::VE_OK);
  EXPECT_EQ(descriptor->GetPos(), 10);
  EXPECT_EQ(descriptor->SetPos(-4), mosa::VE_OK);
  EXPECT_EQ(descriptor->GetPos(), 0);
  char buffer[4];
  int64_t done = 0;
  EXPECT_EQ(descriptor->Read(buffer, 4, done), mosa::VE_OK);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(descriptor->SetSize(6), mosa::VE_OK);
  EXPECT_EQ(descriptor->GetSize(size), mosa::VE_OK);
  EXPECT_EQ(size, 6);
  delete descriptor;
  // Folders and missing files do not open.
  EXPECT_NE(mosa::VFileDesc::Open(mosa::VFilePath((fFolder / "none").string()), false, false, &descriptor), mosa::VE_OK);
  EXPECT_EQ(descriptor, nullptr);
  EXPECT_NE(mosa::VFileDesc::Open(mosa::VFilePath(fFolder.string()), false, false, &descriptor), mosa::VE_OK);
}

}  // namespace
