// Reference numbers of open files and forks.
#include "platform/mac/files/MacFileRefs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(MacFileRefs, NumbersAreReusedAndClosingEndsTheDescriptor) {
  int fd1 = ::open("/dev/null", O_RDONLY);
  int fd2 = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd1, 0);
  OSErr err = -1;
  SInt16 a = MacRegisterOpenFork(fd1, &err);
  EXPECT_EQ(err, noErr);
  SInt16 b = MacRegisterOpenFork(fd2, nullptr);
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(MacForkDescriptor(b), fd2);

  EXPECT_EQ(FSClose(a), noErr);
  EXPECT_EQ(::fcntl(fd1, F_GETFD), -1);  // the descriptor is closed
  EXPECT_EQ(MacForkDescriptor(a), -1);
  EXPECT_EQ(FSClose(a), rfNumErr);

  FSForkIOParam pb{};
  pb.forkRefNum = b;
  EXPECT_EQ(PBCloseForkSync(&pb), noErr);
  EXPECT_EQ(pb.ioResult, noErr);
  EXPECT_EQ(PBCloseForkSync(&pb), rfNumErr);
  EXPECT_EQ(pb.ioResult, rfNumErr);
  EXPECT_EQ(FSCloseFork(0), rfNumErr);
}

}  // namespace
