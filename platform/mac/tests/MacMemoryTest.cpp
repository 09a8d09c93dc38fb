// Memory Manager stand-in: handle life cycle, locking rules, errors.
#include "platform/mac/memory/MacMemory.h"

#include "platform/mac/MacTrace.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FailAfterReset {
  ~FailAfterReset() { MacMemorySetFailAfter(-1); }
};

TEST(MacMemory, EmptyHandleHasMasterPointerAndGrows) {
  Handle h = NewHandle(0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_NE(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0);
  SetHandleSize(h, 5);
  ASSERT_EQ(MemError(), noErr);
  std::memcpy(*h, "hello", 5);
  SetHandleSize(h, 4000);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(std::memcmp(*h, "hello", 5), 0);  // bytes survive a move
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  DisposeHandle(h);
  EXPECT_EQ(MemError(), noErr);
}

TEST(MacMemory, NewHandleClearAndPtrClearAreZero) {
  Handle h = NewHandleClear(100);
  ASSERT_NE(h, nullptr);
  Ptr p = NewPtrClear(100);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ((*h)[i], 0);
    EXPECT_EQ(p[i], 0);
  }
  EXPECT_EQ(GetPtrSize(p), 100);
  DisposePtr(p);
  DisposeHandle(h);
}

TEST(MacMemory, LockedHandleCannotMoveButMayShrinkAndRegrow) {
  Handle h = NewHandle(16);
  ASSERT_NE(h, nullptr);
  HLock(h);
  EXPECT_EQ(HGetState(h) & 0x80, 0x80);
  char* before = *h;
  SetHandleSize(h, 8);
  EXPECT_EQ(MemError(), noErr);
  SetHandleSize(h, 16);  // within its block: no move
  EXPECT_EQ(MemError(), noErr);
  SetHandleSize(h, 17);  // would move
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 16);
  EXPECT_EQ(*h, before);
  HUnlock(h);
  EXPECT_EQ(HGetState(h) & 0x80, 0);
  SetHandleSize(h, 17);
  EXPECT_EQ(MemError(), noErr);
  DisposeHandle(h);
}

TEST(MacMemory, StateRestoresLockBit) {
  Handle h = NewHandle(1);
  SInt8 unlocked = HGetState(h);
  HLock(h);
  SInt8 locked = HGetState(h);
  HSetState(h, unlocked);
  EXPECT_EQ(HGetState(h) & 0x80, 0);
  HSetState(h, locked);
  EXPECT_EQ(HGetState(h) & 0x80, 0x80);
  DisposeHandle(h);
}

TEST(MacMemory, HandToHandCopiesIntoNewUnlockedHandle) {
  Handle h = NewHandle(3);
  std::memcpy(*h, "abc", 3);
  HLock(h);
  Handle copy = h;
  ASSERT_EQ(HandToHand(&copy), noErr);
  ASSERT_NE(copy, h);
  EXPECT_EQ(GetHandleSize(copy), 3);
  EXPECT_EQ(std::memcmp(*copy, "abc", 3), 0);
  EXPECT_EQ(HGetState(copy) & 0x80, 0);
  Handle none = nullptr;
  EXPECT_EQ(HandToHand(&none), nilHandleErr);
  EXPECT_EQ(none, nullptr);
  DisposeHandle(copy);
  DisposeHandle(h);
}

TEST(MacMemory, BadSizesAndNullHandlesReportErrors) {
  struct Case {
    Size size;
    bool ok;
  } cases[] = {{-1, false}, {0, true}, {kMacMaxBlockSize + 1, false}, {Size(1) << 40, false}};
  for (const Case& c : cases) {
    Handle h = NewHandle(c.size);
    EXPECT_EQ(h != nullptr, c.ok) << c.size;
    EXPECT_EQ(MemError(), c.ok ? noErr : memFullErr) << c.size;
    Ptr p = NewPtr(c.size);
    EXPECT_EQ(p != nullptr, c.ok) << c.size;
    if (h) DisposeHandle(h);
    if (p) DisposePtr(p);
  }
  EXPECT_EQ(GetHandleSize(nullptr), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
  SetHandleSize(nullptr, 4);
  EXPECT_EQ(MemError(), nilHandleErr);
  DisposeHandle(nullptr);
  EXPECT_EQ(MemError(), nilHandleErr);
  Handle h = NewHandle(4);
  SetHandleSize(h, -1);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 4);
  DisposeHandle(h);
}

TEST(MacMemory, FailAfterHookFailsAllocationsAndGrowth) {
  FailAfterReset reset;
  Handle h = NewHandle(4);
  MacMemorySetFailAfter(1);
  Handle second = NewHandle(4);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(NewHandle(4), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(NewPtr(4), nullptr);
  SetHandleSize(h, 100);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 4);
  SetHandleSize(h, 2);  // shrinking needs no memory
  EXPECT_EQ(MemError(), noErr);
  MacMemorySetFailAfter(-1);
  SetHandleSize(h, 100);
  EXPECT_EQ(MemError(), noErr);
  DisposeHandle(second);
  DisposeHandle(h);
}

TEST(MacMemory, DebugStrWritesLinesToStandardError) {
  const unsigned char msg[] = "\x05" "a\rb c";
  testing::internal::CaptureStderr();
  DebugStr(msg);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\nb c\n");
  EXPECT_GT(FreeMem(), 0);
}

TEST(MacMemory, TraceLogsCallsOnlyWhenSwitchedOn) {
  testing::internal::CaptureStderr();
  Handle h = NewHandle(3);
  MacSetTrace(true);
  SetHandleSize(h, 5);
  MacSetTrace(false);
  DisposeHandle(h);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("mac: SetHandleSize("), std::string::npos);
  EXPECT_EQ(log.find("NewHandle"), std::string::npos);
  EXPECT_EQ(log.find("DisposeHandle"), std::string::npos);
}

TEST(MacMemory, RecoverHandleFindsTheHandleOfItsDataAcrossGrowth) {
  Handle empty = NewHandle(0);
  Handle h = NewHandle(8);
  EXPECT_EQ(RecoverHandle(*h), h);
  EXPECT_EQ(RecoverHandle(*empty), empty);
  SetHandleSize(h, 100000);  // moves the block
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(RecoverHandle(*h), h);
  EXPECT_EQ(MemError(), noErr);
  Ptr p = NewPtr(16);
  EXPECT_EQ(RecoverHandle(p), nullptr);  // a pointer block is no handle's data
  EXPECT_EQ(MemError(), memWZErr);
  EXPECT_EQ(RecoverHandle(nullptr), nullptr);
  EXPECT_EQ(MemError(), nilHandleErr);
  DisposePtr(p);
  DisposeHandle(h);
  DisposeHandle(empty);
}

}  // namespace
