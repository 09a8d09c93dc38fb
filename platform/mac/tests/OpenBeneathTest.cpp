// Descriptor-relative opening: links are never followed, names never climb, folders are made.
#include "platform/mac/files/OpenBeneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace {

class OpenBeneath : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_EQ(::mkdir(Path("in").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Path("out").c_str(), 0755), 0);
    std::ofstream(Path("out/target")) << "keep";
    ASSERT_EQ(::symlink(Path("out").c_str(), Path("in/folderlink").c_str()), 0);
    ASSERT_EQ(::symlink(Path("out/target").c_str(), Path("in/filelink").c_str()), 0);
    std::ofstream(Path("in/plain")) << "x";
    dirFd_ = ::open(Path("in").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd_, 0);
  }
  void TearDown() override {
    ::close(dirFd_);
    TempFolderTest::TearDown();
  }
  int dirFd_ = -1;
};

TEST_F(OpenBeneath, RefusesLinksAndClimbingNames) {
  struct Case {
    const char* name;
    int flags;
    bool opens;
  } cases[] = {
      {"plain", O_RDONLY, true},
      {"filelink", O_RDONLY, false},
      {"filelink", O_WRONLY | O_TRUNC, false},
      {"folderlink", O_RDONLY | O_DIRECTORY, false},
      {"plain", O_RDONLY | O_DIRECTORY, false},
      {"..", O_RDONLY | O_DIRECTORY, false},
      {".", O_RDONLY | O_DIRECTORY, false},
      {"folderlink/target", O_RDONLY, false},
      {"", O_RDONLY, false},
      {"new", O_WRONLY | O_CREAT | O_EXCL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = MacOpenBeneath(dirFd_, c.name, c.flags, 0644);
    EXPECT_EQ(fd >= 0, c.opens);
    if (fd >= 0) {
      EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      ::close(fd);
    }
  }
  std::ifstream in(Path("out/target"));
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
}

TEST_F(OpenBeneath, MakesMissingFoldersButNotThroughLinks) {
  int made = MacOpenOrMakeFolderBeneath(dirFd_, "sub");
  ASSERT_GE(made, 0);
  int again = MacOpenOrMakeFolderBeneath(dirFd_, "sub");
  EXPECT_GE(again, 0);
  ::close(again);
  struct stat st;
  EXPECT_EQ(::fstatat(dirFd_, "sub", &st, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  errno = 0;
  EXPECT_LT(MacOpenOrMakeFolderBeneath(dirFd_, "folderlink"), 0);
  EXPECT_TRUE(errno == ELOOP || errno == EXDEV || errno == ENOTDIR) << errno;
  EXPECT_LT(MacOpenOrMakeFolderBeneath(dirFd_, "plain"), 0);
  EXPECT_EQ(errno, ENOTDIR);
  // A sidecar written beside a file of the held folder replaces a link of its name.
  ASSERT_EQ(::symlink(Path("out/target").c_str(), Path("in/sub/._f").c_str()), 0);
  MacAppleDouble sidecar;
  sidecar.resourceFork = "fork";
  EXPECT_EQ(MacWriteSidecarAt(made, "f", sidecar), noErr);
  EXPECT_EQ(::lstat(Path("in/sub/._f").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  MacAppleDouble back;
  ASSERT_EQ(MacReadSidecar(Path("in/sub/f"), &back), noErr);
  EXPECT_EQ(back.resourceFork, "fork");
  std::ifstream in(Path("out/target"));
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
  ::close(made);
}

}  // namespace
