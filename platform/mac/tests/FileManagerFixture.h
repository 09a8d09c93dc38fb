// Temporary folder for File Manager and Resource Manager tests, removed at the end.
#pragma once

#include "platform/mac/files/FileManager.h"
#include "platform/mac/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "tools/testsupport/ProgramPaths.h"

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZK_TEST_BINARY_DIR) + "/fmtest-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(::realpath(pattern.c_str(), resolved), nullptr);
    dir_ = resolved;  // references name the host's own path
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir_.c_str()), &dirRef_, nullptr), noErr);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);  // never follows links
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }
  static FSRef RefOf(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return ref;
  }
  // Creates a file in the folder through the stand-in; answers its reference.
  FSRef Create(const std::u16string& name, FSCatalogInfoBitmap which = 0, const FSCatalogInfo* info = nullptr) {
    FSRef ref{};
    EXPECT_EQ(FSCreateFileUnicode(&dirRef_, name.size(), reinterpret_cast<const UniChar*>(name.data()), which, info,
                                  &ref, nullptr),
              noErr);
    return ref;
  }
  // Creates a resource file (its fork in the sidecar) in the folder and opens it for reading and
  // writing; answers its reference number, or -1 (with a test failure).
  ResFileRefNum CreateResourceFile(const std::u16string& name) {
    HFSUniStr255 fork;
    FSGetResourceForkName(&fork);
    FSRef ref{};
    ResFileRefNum refNum = -1;
    EXPECT_EQ(FSCreateResourceFile(&dirRef_, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr,
                                   fork.length, fork.unicode, &ref, nullptr),
              noErr);
    EXPECT_EQ(FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdWrPerm, &refNum), noErr);
    return refNum;
  }
  static OSErr Open(const FSRef& ref, bool resourceFork, SInt8 permission, SInt16* refNum) {
    HFSUniStr255 fork;
    if (resourceFork) {
      FSGetResourceForkName(&fork);
    } else {
      FSGetDataForkName(&fork);
    }
    return FSOpenFork(&ref, fork.length, fork.unicode, permission, refNum);
  }

  std::string dir_;
  FSRef dirRef_{};
};
