// Handle routines and LastToolboxError.
#include "core/base/memory/HandleRoutines.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/mac/files/MacFileRefs.h"
#include "platform/mac/memory/MacMemory.h"

#include <fcntl.h>

namespace oldmosa {
namespace {

struct FailAfterReset {
  ~FailAfterReset() { MacMemorySetFailAfter(-1); }
};

TEST(HandleRoutines, NewHandleRecordsTheMemoryError) {
  FailAfterReset reset;
  LastToolboxError = 99;
  Handle h = NewHandleKeepError(0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LastToolboxError, 0);
  EXPECT_EQ(GetHandleSize(h), 0);
  DisposeHandleKeepError(h);

  MacMemorySetFailAfter(0);
  EXPECT_EQ(NewHandleKeepError2(8), nullptr);
  EXPECT_EQ(LastToolboxError, memFullErr);
  MacMemorySetFailAfter(-1);

  // A negative size records the Memory Manager's current error, whatever it is.
  GetHandleSize(nullptr);
  EXPECT_EQ(NewHandleKeepError(-1), nullptr);
  EXPECT_EQ(LastToolboxError, nilHandleErr);

  Handle filled = NewHandleFilled(5, 0xAB);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(uint8_t((*filled)[i]), 0xAB);
  DisposeHandleKeepError(filled);
}

TEST(HandleRoutines, DisposeVariants) {
  LastToolboxError = 5;
  DisposeHandleKeepError(nullptr);
  EXPECT_EQ(LastToolboxError, 0);

  Handle h = NewHandleKeepError(4);
  LastToolboxError = 5;
  DisposeHandleAndClear(&h);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(LastToolboxError, 0);
  LastToolboxError = 5;
  DisposeHandleAndClear(&h);
  EXPECT_EQ(LastToolboxError, 0);

  LastToolboxError = 5;
  DisposeHandleAndClearIfSet(&h);
  EXPECT_EQ(LastToolboxError, 5);  // untouched for an empty variable
  h = NewHandleKeepError(4);
  DisposeHandleAndClearIfSet(&h);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(LastToolboxError, 0);
}

TEST(HandleRoutines, ResizeFilledFillsOnlyGrowth) {
  struct Case {
    int32_t from, to;
    int16_t error;
  } cases[] = {{3, 3, 0}, {3, 2, 0}, {3, 8, 0}, {0, 4, 0}, {3, -1, memFullErr}};
  for (const Case& c : cases) {
    Handle h = NewHandleFilled(c.from, 0x11);
    LastToolboxError = 77;
    EXPECT_EQ(ResizeHandleFilled(h, c.to, 0xEE), c.error);
    EXPECT_EQ(LastToolboxError, c.error);
    int32_t size = int32_t(GetHandleSize(h));
    EXPECT_EQ(size, c.error == 0 ? c.to : c.from);
    for (int32_t i = 0; i < size; ++i) EXPECT_EQ(uint8_t((*h)[i]), i < c.from ? 0x11 : 0xEE) << c.from << "->" << c.to;
    DisposeHandleKeepError(h);
  }
  Handle locked = NewHandleKeepError(4);
  HLock(locked);
  EXPECT_EQ(SetHandleSizeKeepError(locked, 5000), memFullErr);
  ResizeHandleFilled2(locked, 4, 0);
  EXPECT_EQ(LastToolboxError, 0);
  HUnlock(locked);
  DisposeHandleKeepError(locked);
}

TEST(HandleRoutines, Copies) {
  Handle out = reinterpret_cast<Handle>(1);
  LastToolboxError = 5;
  EXPECT_EQ(HandToHandKeepError(nullptr, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(LastToolboxError, 0);

  Handle src = NewHandleFilled(3, 'q');
  ASSERT_EQ(HandToHandKeepError(src, &out), 0);
  ASSERT_NE(out, src);
  EXPECT_EQ(std::memcmp(*out, "qqq", 3), 0);
  DisposeHandleKeepError(out);

  ASSERT_TRUE(CopyHandleKeepError(src, &out));
  EXPECT_EQ(GetHandleSize(out), 3);
  EXPECT_EQ(std::memcmp(*out, "qqq", 3), 0);
  DisposeHandleKeepError(out);

  FailAfterReset reset;
  MacMemorySetFailAfter(0);
  EXPECT_FALSE(CopyHandleKeepError(src, &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(HandToHandKeepError(src, &out), memFullErr);
  EXPECT_EQ(out, nullptr);
  MacMemorySetFailAfter(-1);
  DisposeHandleKeepError(src);
}

TEST(HandleRoutines, StyleRecordDefaults) {
  Handle h = NewStyleRecordHandle();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), 38);
  const unsigned char* p = reinterpret_cast<unsigned char*>(*h);
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_EQ(p[1], 0xFF);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[5], 0xFF);
  EXPECT_EQ(p[9], 0xFF);
  EXPECT_EQ(p[10], 5);
  EXPECT_EQ(p[22], 5);
  EXPECT_EQ(p[34], 1);
  EXPECT_EQ(p[37], 0);

  // Each changed tested field keeps the record.
  const int changedBytes[] = {0, 2, 4, 6, 7, 8, 10, 22, 34, 36};
  for (int byte : changedBytes) {
    Handle r = NewStyleRecordHandle();
    (*r)[byte] = (*r)[byte] == 0 ? 1 : 0;
    Handle keep = r;
    EXPECT_EQ(DisposeStyleRecordIfDefault(&keep), 0);
    EXPECT_EQ(keep, r) << "byte " << byte;
    DisposeHandleKeepError(r);
  }
  EXPECT_EQ(DisposeStyleRecordIfDefault(&h), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_GE(GetWiredMemorySize(), 0);
}

TEST(HandleRoutines, FileClosesRecordTheirResult) {
  SInt16 ref = MacRegisterOpenFork(::open("/dev/null", O_RDONLY), nullptr);
  ASSERT_GT(ref, 0);
  EXPECT_EQ(FSCloseKeepError(ref), 0);
  EXPECT_EQ(LastToolboxError, 0);
  EXPECT_EQ(FSCloseKeepError(ref), rfNumErr);
  EXPECT_EQ(LastToolboxError, rfNumErr);

  ref = MacRegisterOpenFork(::open("/dev/null", O_RDONLY), nullptr);
  LastToolboxError = 5;
  CloseForkKeepError(ref);
  EXPECT_EQ(LastToolboxError, 0);
  CloseForkKeepError(ref);
  EXPECT_EQ(LastToolboxError, rfNumErr);
}

}  // namespace
}  // namespace oldmosa
