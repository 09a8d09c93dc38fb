// Temporary folder for the file-class tests, named by its colon path; removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/base/files/VPath.h"
#include "platform/mac/files/ColonPath.h"
#include "tools/testsupport/ProgramPaths.h"

class FileClassTest : public ::testing::Test {
 public:
  static oldmosa::VText Text(const std::string& utf8) {
    oldmosa::VText t;
    oldmosa::SetPathUnits(t, oldmosa::PathUTF8ToUnits(utf8));
    return t;
  }
  static std::string Utf8(const oldmosa::VString& s) { return oldmosa::PathUnitsToUTF8(oldmosa::PathUnits(s)); }

 protected:
  void SetUp() override {
    std::string pattern = std::string(ZK_TEST_BINARY_DIR) + "/filetest-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(::realpath(pattern.c_str(), resolved), nullptr);
    dir_ = resolved;
    std::string colon;
    ASSERT_EQ(MacPOSIXToColonPath(dir_, true, &colon), noErr);
    colonDir_ = colon;  // ends with ':'
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);  // never follows links
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Colon path of a name in the folder (a folder path when the name ends with ':').
  oldmosa::VText Colon(const std::string& name) const { return Text(colonDir_ + name); }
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

  std::string dir_;
  std::string colonDir_;
};
