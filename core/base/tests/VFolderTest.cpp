// Folders: creation, iteration options, links, filters, deletion of contents, listings.
#include "core/base/files/VFolder.h"
#include "core/base/files/VFile.h"
#include "core/base/files/VFileFilter.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/tests/FileTestSupport.h"

#include <algorithm>
#include <memory>
#include <set>

using namespace oldmosa;

namespace {

class VFolderTest : public FileClassTest {
 protected:
  // Names of what an iterator over the folder at `colon` returns ('/' after a folder's name).
  std::set<std::string> Listed(const std::string& colon, int32_t options, uint32_t type = 0) {
    VFolder folder(Text(colon));
    VFileIterator_Mac iterator(folder, options, type);
    std::set<std::string> names;
    int32_t count = 0;
    for (VPath* item = iterator.First(); item != nullptr && count < 100; item = iterator.Next(), ++count) {
      std::unique_ptr<VPath> owned(item);
      VText name;
      item->GetName(name);
      names.insert(Utf8(name) + (item->IsFolder() ? "/" : ""));
    }
    EXPECT_TRUE(iterator.IsDone());
    EXPECT_EQ(iterator.GetPosition(), count);
    EXPECT_EQ(iterator.Next(), nullptr);
    return names;
  }
  void MakeTree() {
    std::filesystem::create_directory(Path("in"));
    std::filesystem::create_directory(Path("in/sub"));
    std::filesystem::create_directory(Path("outside"));
    WriteFile(Path("in/a.txt"), "a");
    WriteFile(Path("in/.hidden"), "h");
    WriteFile(Path("in/sub/c"), "c");
    WriteFile(Path("outside/keep"), "k");
    std::filesystem::create_directory_symlink(Path("outside"), Path("in/link"));
  }
};

TEST_F(VFolderTest, IterationOptions) {
  MakeTree();
  const std::string in = colonDir_ + "in:";
  struct Case {
    int32_t options;
    std::set<std::string> names;
  } cases[] = {
      {kIterateFiles, {"a.txt", "link"}},  // an unresolved link is a file item
      {kIterateFolders, {"sub/"}},
      {kIterateFiles | kIterateFolders | kIterateInvisible, {".hidden", "a.txt", "link", "sub/"}},
      {kIterateFolders | kIterateResolveAliases, {"outside/", "sub/"}},
      {kIterateFiles | kIterateResolveAliases, {"a.txt"}},
      {0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Listed(in, c.options), c.names) << "options " << c.options;
}

TEST_F(VFolderTest, IteratorRestartsAndFiltersByType) {
  std::filesystem::create_directory(Path("t"));
  for (const char* n : {"one", "two"}) {
    VFile file(Colon(std::string("t:") + n), n[0] == 'o' ? 'TEXT' : 'BINA', 0);
    ASSERT_EQ(file.Create(false), 0);
    ASSERT_EQ(file.Close(true), 0);
  }
  EXPECT_EQ(Listed(colonDir_ + "t:", kIterateFiles, 'TEXT'), std::set<std::string>{"one"});
  EXPECT_EQ(Listed(colonDir_ + "t:", kIterateFiles, 'BINA'), std::set<std::string>{"two"});
  VFolder folder(Colon("t:"));
  VFileIterator_Mac iterator(folder, kIterateFiles, 0);
  iterator.SetFilter(new VFileFilter("any", kAnyFileType, 0));
  std::unique_ptr<VPath> first(iterator.Next());  // a fresh iterator starts with First
  ASSERT_NE(first, nullptr);
  std::unique_ptr<VPath> second(iterator.Next());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(iterator.Next(), nullptr);
  std::unique_ptr<VPath> again(iterator.First());
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(iterator.GetPosition(), 1);

  VFolder missing(Colon("nowhere:"));
  VFileIterator_Mac none(missing, kIterateFiles, 0);
  EXPECT_EQ(none.First(), nullptr);
}

TEST_F(VFolderTest, DeleteContentsStaysInsideTheFolder) {
  MakeTree();
  VFolder folder(Colon("in:"));
  EXPECT_EQ(DeleteContents(folder, true), 0);
  EXPECT_TRUE(std::filesystem::is_empty(Path("in")));
  EXPECT_EQ(ReadFile(Path("outside/keep")), "k");  // the link went, not its target
  EXPECT_TRUE(folder.Exists());

  VFolder missing(Colon("gone:"));
  EXPECT_EQ(DeleteContents(missing, true), kErrNothing);
}

TEST_F(VFolderTest, DeleteContentsWithoutRecursionStopsAtAFullSubFolder) {
  std::filesystem::create_directories(Path("d/full"));
  WriteFile(Path("d/full/x"), "x");
  VFolder folder(Colon("d:"));
  EXPECT_NE(DeleteContents(folder, false), 0);
  EXPECT_TRUE(Exists(Path("d/full/x")));
}

TEST_F(VFolderTest, CreateAndMakeFolderPath) {
  VFolder plain(Colon("p"));  // no final ':' given
  VText text;
  plain.CopyPathText(text);
  EXPECT_EQ(Utf8(text), colonDir_ + "p:");
  EXPECT_FALSE(plain.Exists());
  EXPECT_EQ(plain.Create(false), 0);
  EXPECT_EQ(plain.GetState(), kPathClosed);
  EXPECT_TRUE(std::filesystem::is_directory(Path("p")));
  EXPECT_EQ(plain.Create(false), kErrCreateRefused);

  std::unique_ptr<VFolder> deep(MakeFolderPath(Text(colonDir_ + "x:y:z")));
  ASSERT_NE(deep, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(Path("x/y/z")));
  deep->GetPath(text);
  EXPECT_EQ(Utf8(text), colonDir_ + "x:y:z:");
  std::unique_ptr<VFolder> same(MakeFolderPath(Text(colonDir_ + "x:y:z:")));
  EXPECT_NE(same, nullptr);

  WriteFile(Path("x/file"), "f");
  EXPECT_EQ(MakeFolderPath(Text(colonDir_ + "x:file:under")), nullptr);
  EXPECT_FALSE(Exists(Path("x/file/under")));

  VFile asFile(Colon("p"), 'BINA', 0);
  EXPECT_TRUE(asFile.IsOtherKind());
  VFolder asFolder(Colon("x:file"));
  EXPECT_TRUE(asFolder.IsOtherKind());
}

TEST_F(VFolderTest, ListingsOfAFolderTree) {
  std::filesystem::create_directories(Path("l/s"));
  WriteFile(Path("l/a"), "a");
  WriteFile(Path("l/b"), "b");
  WriteFile(Path("l/s/c"), "c");
  WriteFile(Path("l/s/d"), "d");
  VFolder folder(Colon("l:"));
  std::unique_ptr<std::vector<VText>> paths(ListFilePaths(folder, true, nullptr));
  ASSERT_NE(paths, nullptr);
  std::vector<std::string> got;
  for (const auto& p : *paths) got.push_back(Utf8(p));
  const std::string l = colonDir_ + "l:";
  // The iterator goes by name: a, b, then the sub-folder's list from its last file.
  EXPECT_EQ(got, (std::vector<std::string>{l + "a", l + "b", l + "s:d", l + "s:c"}));

  std::vector<VText> outPaths, outNames;
  ListFiles(folder, kIterateFiles | kIterateFolders, true, outPaths, outNames);
  ASSERT_EQ(outPaths.size(), 4u);
  EXPECT_EQ(Utf8(outPaths[2]), l + "s:c");
  EXPECT_EQ(Utf8(outNames[2]), l + "s:c");
}

TEST_F(VFolderTest, ListFilesThroughALinkLoopEnds) {
  std::filesystem::create_directories(Path("r/s"));
  WriteFile(Path("r/s/f"), "f");
  std::filesystem::create_directory_symlink(Path("r"), Path("r/s/back"));
  VFolder folder(Colon("r:"));
  std::vector<VText> outPaths, outNames;
  ListFiles(folder, kIterateFiles | kIterateFolders | kIterateResolveAliases, true, outPaths, outNames);
  ASSERT_EQ(outPaths.size(), 1u);
  EXPECT_EQ(Utf8(outNames[0]), colonDir_ + "r:s:f");
}

}  // namespace
