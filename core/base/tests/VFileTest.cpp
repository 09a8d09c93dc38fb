// Files: states, creation, opening with deny modes, reading, renaming, sizes, path texts.
#include "core/base/files/VFile.h"
#include "core/base/files/VFolder.h"
#include "core/base/tests/FileTestSupport.h"

#include <fcntl.h>

#include <cstring>

using namespace oldmosa;

namespace {

class VFileTest : public FileClassTest {};

TEST_F(VFileTest, CreateRefusesAnExistingFileAndReplacesOnlyWhenAsked) {
  WriteFile(Path("a.txt"), "keep me");
  VFile file(Colon("a.txt"), 'TEXT', 'ttxt');
  EXPECT_EQ(file.Create(false), kErrCreateRefused);
  EXPECT_EQ(file.GetState(), kPathClosed);
  EXPECT_EQ(ReadFile(Path("a.txt")), "keep me");

  EXPECT_EQ(file.Create(true), 0);
  EXPECT_EQ(file.GetState(), kPathOpenReadWrite);
  EXPECT_EQ(file.Create(true), kErrCreateRefused);  // open: refused whatever replace says
  EXPECT_EQ(file.GetSize(0), 0u);
  EXPECT_EQ(file.Write("new", 3), 0);
  EXPECT_EQ(file.Close(true), 0);
  EXPECT_EQ(file.GetState(), kPathClosed);
  EXPECT_EQ(ReadFile(Path("a.txt")), "new");

  EXPECT_EQ(file.Close(true), kErrNotOpen);
  EXPECT_EQ(file.Close(false), 0);
}

TEST_F(VFileTest, MissingFileInExistingFolderIsCreatedWithTypeAndCreator) {
  VFile file(Colon("new.dat"), 'BINA', 'zkap');
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(file.GetState(), kPathMissing);
  EXPECT_EQ(file.Open(1, false), kErrNothing);
  EXPECT_EQ(file.Create(false), 0);
  EXPECT_EQ(file.Close(true), 0);

  VFile again(Colon("new.dat"), 0, 0);  // type 0: read from the file
  EXPECT_EQ(again.GetType(), uint32_t('BINA'));
  EXPECT_EQ(again.GetCreator(), uint32_t('zkap'));

  // Deleted, the same object can make it again.
  EXPECT_EQ(file.Delete(), 0);
  EXPECT_FALSE(Exists(Path("new.dat")));
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(file.Create(false), 0);
  EXPECT_EQ(file.Close(true), 0);
  EXPECT_TRUE(Exists(Path("new.dat")));
}

TEST_F(VFileTest, OpenStatesFollowThePermission) {
  WriteFile(Path("f"), "0123456789");
  VFile file(Colon("f"), 'BINA', 0);
  EXPECT_EQ(file.Open(1, false), 0);
  EXPECT_EQ(file.GetState(), kPathOpenRead);
  EXPECT_EQ(file.Open(1, false), kErrAlreadyOpen);
  EXPECT_EQ(file.Write("x", 1), kErrNotWritable);
  EXPECT_EQ(file.SetSize(2), kErrNotWritable);
  EXPECT_EQ(file.WriteAt("x", 1, 0), kErrNotWritable);
  EXPECT_EQ(file.Delete(), kErrAlreadyOpen);
  EXPECT_EQ(file.Close(true), 0);
  EXPECT_EQ(file.Open(5, false), kErrNotImplemented);
  EXPECT_EQ(file.GetState(), kPathClosed);

  // Locked: permission 0 ends with read only.
  FSRef ref;
  ASSERT_TRUE(file.GetPlatform().GetRefIfResolved(ref));
  FSCatalogInfo info{};
  info.nodeFlags = kFSNodeLockedMask;
  ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info), noErr);
  EXPECT_EQ(file.Open(0, false), 0);
  EXPECT_EQ(file.GetState(), kPathOpenRead);
  EXPECT_EQ(file.Close(true), 0);
}

TEST_F(VFileTest, SecondWriterIsRefused) {
  WriteFile(Path("shared"), "data");
  VFile first(Colon("shared"), 'BINA', 0);
  VFile second(Colon("shared"), 'BINA', 0);
  ASSERT_EQ(first.Open(3, false), 0);
  EXPECT_EQ(second.Open(2, false), kErrAlreadyOpen);
  EXPECT_EQ(second.GetState(), kPathClosed);
  EXPECT_GE(second.GetErrors().Count(), 1);
  EXPECT_EQ(second.GetErrors().Get(second.GetErrors().Count())->GetSystemError(), permErr);
  // The best permission left is reading.
  EXPECT_EQ(second.Open(0, false), 0);
  EXPECT_EQ(second.GetState(), kPathOpenRead);
}

TEST_F(VFileTest, ShortReadGivesEndOfDataAndTheCount) {
  WriteFile(Path("ten"), "0123456789");
  VFile file(Colon("ten"), 'BINA', 0);
  char buffer[100];
  int32_t length = 100;
  EXPECT_EQ(file.ReadAt(buffer, length, 0), kErrNotOpen);
  EXPECT_EQ(length, 0);
  ASSERT_EQ(file.Open(1, false), 0);
  length = 100;
  EXPECT_EQ(file.ReadAt(buffer, length, 6), kErrEndOfData);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file.GetPos(), 10);
  length = 3;
  EXPECT_EQ(file.ReadAt(buffer, length, 1), 0);
  EXPECT_EQ(std::string(buffer, 3), "123");
}

TEST_F(VFileTest, RenameRefusesColonAndUpdatesThePath) {
  WriteFile(Path("old"), "x");
  VFile file(Colon("old"), 'BINA', 0);
  EXPECT_EQ(file.Rename(Text("bad:name")), kErrColonInName);
  EXPECT_EQ(file.GetState(), kPathClosed);  // checked again: still there
  EXPECT_TRUE(Exists(Path("old")));

  EXPECT_EQ(file.Rename(Text("new name")), 0);
  EXPECT_FALSE(Exists(Path("old")));
  EXPECT_TRUE(Exists(Path("new name")));
  VText path;
  file.GetPath(path);
  EXPECT_EQ(Utf8(path), colonDir_ + "new name");
  EXPECT_TRUE(file.Exists());

  WriteFile(Path("taken"), "y");
  EXPECT_NE(file.Rename(Text("taken")), 0);
  EXPECT_EQ(ReadFile(Path("taken")), "y");
}

TEST_F(VFileTest, SizesAbove4GBAreReportedNeverCut) {
  {
    int fd = ::open(Path("big").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    int rc = ::ftruncate(fd, (int64_t(5) << 30) + 7);  // sparse
    ::close(fd);
    if (rc != 0) GTEST_SKIP() << "no sparse 5 GB file here";
  }
  VFile file(Colon("big"), 'BINA', 0);
  EXPECT_EQ(file.GetSize(0), 0xFFFFFFFFu);
  int32_t records = file.GetErrors().Count();
  EXPECT_GE(records, 1);
  EXPECT_EQ(file.GetErrors().Get(records)->GetSystemError(), paramErr);
  ASSERT_EQ(file.Open(1, false), 0);
  EXPECT_EQ(file.GetSize(0), 0xFFFFFFFFu);
  EXPECT_EQ(file.SetPos(0xFFFFFFF0u), 0);
  EXPECT_EQ(file.GetPos(), -1);  // beyond a 32-bit position: unknown, not cut
}

TEST_F(VFileTest, DatesAndParent) {
  WriteFile(Path("d"), "x");
  VFile file(Colon("d"), 'BINA', 0);
  VDayMonthYear date;
  int32_t time = -1;
  int64_t seconds = file.GetModificationDate(&date, &time);
  EXPECT_GT(seconds, int64_t(3786825600));  // after 2024-01-01
  EXPECT_GE(date.year, 2024);
  EXPECT_TRUE(date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31);
  EXPECT_EQ(time, int32_t(seconds % 86400));
  std::unique_ptr<VFolder> parent(file.GetParentFolder());
  ASSERT_NE(parent, nullptr);
  VText path;
  parent->GetPath(path);
  EXPECT_EQ(Utf8(path), colonDir_);
}

struct PathTextCase {
  const char* text;
  const char* name;         // ExtractName, trailing ':' ignored
  const char* parentColon;  // ParentPathOf style 1
  const char* folder;       // FolderPathOf
};

TEST(VPathText, NameParentAndFolderOfPathTexts) {
  const PathTextCase cases[] = {
      {"Disk:Folder:File", "File", "Disk:Folder", "Disk:Folder"},
      {"Disk:Folder:", "Folder", "Disk", "Disk:Folder"},
      {":Folder:", "Folder", ":Folder:", ":Folder"},
      {"Disk", "Disk", "Disk", ""},
      {"", "", "", ""},
      {"a:b", "b", "a", "a"},
  };
  for (const auto& c : cases) {
    VText text = FileClassTest::Text(c.text), out;
    VPath::ExtractName(text, out, true);
    EXPECT_EQ(FileClassTest::Utf8(out), c.name) << c.text;
    VPath::ParentPathOf(text, out, 1);
    EXPECT_EQ(FileClassTest::Utf8(out), c.parentColon) << c.text;
    VPath::FolderPathOf(text, out);
    EXPECT_EQ(FileClassTest::Utf8(out), c.folder) << c.text;
  }
  VText out;
  VPath::ExtractName(FileClassTest::Text("Disk:Folder:"), out, false);
  EXPECT_EQ(FileClassTest::Utf8(out), "");
  VPath::ParentPathOf(FileClassTest::Text("/usr/lib/x"), out, 2);
  EXPECT_EQ(FileClassTest::Utf8(out), "/usr/lib");
  VPath::ParentPathOf(FileClassTest::Text("C:\\dir\\x"), out, 3);
  EXPECT_EQ(FileClassTest::Utf8(out), "C:\\dir");
}

TEST(VPathText, ExtensionOfFilesAndFolders) {
  const std::pair<const char*, const char*> cases[] = {
      {"Disk:Folder:report.txt", ".txt"}, {"Disk:Folder:README", ".README"}, {"Disk:a.b:c", ".c"}};
  for (const auto& [path, ext] : cases) {
    VFile file(FileClassTest::Text(path), 'TEXT', 0);
    VText out;
    file.GetExtension(out);
    EXPECT_EQ(FileClassTest::Utf8(out), ext) << path;
  }
  VFolder folder(FileClassTest::Text("Disk:Folder.app"));
  VText out = FileClassTest::Text("x");
  folder.GetExtension(out);
  EXPECT_EQ(FileClassTest::Utf8(out), "");
}

}  // namespace
