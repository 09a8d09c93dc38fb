// Code libraries: a shared object and a bundle loaded from an allowed folder, their symbols
// found and called, and the refusals (missing, outside the allowed folders, links leading out,
// not a library, missing or data symbols).
#include "core/base/files/VLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/base/files/VFile.h"
#include "core/base/files/VFolder.h"
#include "core/base/tests/FileTestSupport.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa {
namespace {

namespace fs = std::filesystem;
using AnswerFunction = int (*)(int);

const std::string kLibrary = ZK_TEST_CODE_LIBRARY;
constexpr const char* kFunction = "zk_test_code_answer";
constexpr const char* kData = "zk_test_code_data";

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

class VLibraryTest : public FileClassTest {
 protected:
  void TearDown() override {
    VLibrary::SetAllowedFolders({});
    FileClassTest::TearDown();
  }
  // A file or folder reference from a POSIX path.
  static std::unique_ptr<VPath> Ref(const std::string& path, bool folder = false) {
    std::string colon;
    EXPECT_EQ(MacPOSIXToColonPath(path, folder, &colon), noErr) << path;
    if (folder) return std::make_unique<VFolder>(Text(colon));
    return std::make_unique<VFile>(Text(colon), 0, 0);
  }
  void CopyLibrary(const std::string& to) {
    fs::create_directories(FolderOf(to));
    fs::copy_file(kLibrary, to);
  }
  static int Call(VLibrary& library) {
    auto f = reinterpret_cast<AnswerFunction>(library.GetSymbol(kFunction));
    return f != nullptr ? f(3) : -1;
  }
};

TEST_F(VLibraryTest, DefaultFoldersAreTheProgramsOwn) {
  char exe[PATH_MAX];
  ASSERT_NE(::realpath("/proc/self/exe", exe), nullptr);
  EXPECT_EQ(VLibrary::GetAllowedFolders(), std::vector<std::string>{FolderOf(exe)});
  // The test library is built beside the libraries, not beside this program.
  ASSERT_NE(FolderOf(kLibrary), FolderOf(exe));
  auto file = Ref(kLibrary);
  VLibrary library(file.get());
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.GetState(), VLibrary::kNotLoaded);
  EXPECT_EQ(library.GetSymbol(kFunction), nullptr);
}

TEST_F(VLibraryTest, SharedObjectAnswersItsOwnFunctionsOnly) {
  VLibrary::SetAllowedFolders({FolderOf(kLibrary)});
  auto file = Ref(kLibrary);
  VLibrary library(file.get());
  ASSERT_TRUE(library.IsLoaded());
  EXPECT_EQ(library.GetState(), VLibrary::kLoadedAsFragment);
  ASSERT_NE(library.GetFile(), nullptr);
  VText name;
  library.GetFile()->GetName(name);
  EXPECT_EQ(Utf8(name), fs::path(kLibrary).filename().string());

  EXPECT_EQ(Call(library), 7);
  EXPECT_EQ(library.GetSymbol(Text(kFunction)), library.GetSymbol(kFunction));
  EXPECT_EQ(library.GetSymbol(kData), nullptr);      // data is refused
  EXPECT_EQ(library.GetSymbol("no_such_symbol"), nullptr);
  EXPECT_EQ(library.GetSymbol("malloc"), nullptr);   // found only in a library it uses
  EXPECT_EQ(library.GetSymbol(""), nullptr);
  EXPECT_EQ(library.GetSymbol(static_cast<const char*>(nullptr)), nullptr);
  // Names are cut at 255 characters.
  EXPECT_EQ(library.GetSymbol((std::string(kFunction) + std::string(300, 'x')).c_str()), nullptr);

  library.Unload();
  EXPECT_EQ(library.GetLastError(), 0);
  EXPECT_EQ(library.GetState(), VLibrary::kNotLoaded);
  EXPECT_EQ(library.GetFile(), nullptr);
  EXPECT_EQ(library.GetSymbol(kFunction), nullptr);
  library.Unload();
}

TEST_F(VLibraryTest, BundlesLoadTheirExecutable) {
  VLibrary::SetAllowedFolders({dir_});
  CopyLibrary(Path("Test.bundle/Contents/MacOS/Test"));
  CopyLibrary(Path("Plain/Contents/MacOS/Plain"));
  fs::create_directory_symlink(Path("Test.bundle"), Path("Linked.bundle"));  // a link that stays inside
  for (const char* folder : {"Test.bundle", "Plain", "Linked.bundle"}) {
    SCOPED_TRACE(folder);
    auto ref = Ref(Path(folder), true);
    VLibrary library(ref.get());
    ASSERT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.GetState(), VLibrary::kLoadedAsBundle);
    EXPECT_EQ(Call(library), 7);
    // A bundle answers data symbols too.
    auto* data = static_cast<int*>(library.GetSymbol(kData));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*data, 42);
  }
}

TEST_F(VLibraryTest, LinksInsideTheFoldersAreFollowed) {
  VLibrary::SetAllowedFolders({dir_});
  CopyLibrary(Path("lib/copy.so"));
  fs::create_symlink(Path("lib/copy.so"), Path("alias.so"));
  auto file = Ref(Path("alias.so"));
  VLibrary library(file.get());
  EXPECT_EQ(library.GetState(), VLibrary::kLoadedAsFragment);
  EXPECT_EQ(Call(library), 7);
}

TEST_F(VLibraryTest, RefusesWhatIsMissingOutsideOrNoLibrary) {
  VLibrary::SetAllowedFolders({dir_});
  fs::create_symlink(kLibrary, Path("out.so"));                      // a link leading out
  fs::create_directories(Path("Out.bundle/Contents/MacOS"));
  fs::create_symlink(kLibrary, Path("Out.bundle/Contents/MacOS/Out"));  // bundle executable leading out
  fs::create_directories(Path("Empty.bundle/Contents/MacOS"));      // no executable
  fs::create_directories(Path("Wrong.bundle/Contents/MacOS"));
  CopyLibrary(Path("Wrong.bundle/Contents/MacOS/Other"));            // executable under another name
  WriteFile(Path("text.so"), "not a library");
  CopyLibrary(Path("Bare.bundle"));                                  // a file named like a bundle loads as a file

  struct Case {
    std::string path;
    bool folder;
  } cases[] = {
      {Path("none.so"), false},      {kLibrary, false},           {Path("out.so"), false},
      {Path("Out.bundle"), true},    {Path("Empty.bundle"), true}, {Path("Wrong.bundle"), true},
      {Path("text.so"), false},      {Path("missing.bundle"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto ref = Ref(c.path, c.folder);
    VLibrary library(ref.get());
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetState(), VLibrary::kNotLoaded);
    EXPECT_EQ(library.GetSymbol(kFunction), nullptr);
  }
  VLibrary none(nullptr);
  EXPECT_FALSE(none.IsLoaded());
  EXPECT_EQ(none.GetFile(), nullptr);

  auto bare = Ref(Path("Bare.bundle"));
  VLibrary file(bare.get());
  EXPECT_EQ(file.GetState(), VLibrary::kLoadedAsFragment);
}

}  // namespace
}  // namespace oldmosa
