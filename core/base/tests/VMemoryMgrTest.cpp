// Memory manager of the library: handle copies, clearing growth, FillBytes, the locker.
#include "core/base/memory/VMemoryMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

TEST(VMemoryMgr, NewHandleFromDataAndDuplicates) {
  VMemoryMgr* mgr = GetMemoryMgr();
  Handle empty = mgr->NewHandleFromData("xyz", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(mgr->GetHandleSize(empty), 0);

  Handle h = mgr->NewHandleFromData("abcd", 4);
  Handle copy = mgr->CopyHandle(h);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(std::memcmp(*copy, "abcd", 4), 0);
  Ptr block = mgr->NewPtrFromHandle(h);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
  EXPECT_EQ(mgr->DuplicateHandle(nullptr), nullptr);
  EXPECT_FALSE(mgr->IsValidHandle(nullptr));
  EXPECT_TRUE(mgr->IsValidHandle(h));
  EXPECT_EQ(mgr->GetLastError(), 0);
  mgr->DisposePtr(block);
  mgr->ReleaseHandle(copy);
  mgr->DisposeHandle(h);
  mgr->DisposeHandle(empty);
}

TEST(VMemoryMgr, SetHandleSizeClearZeroesOnlyAddedBytes) {
  VMemoryMgr* mgr = GetMemoryMgr();
  Handle h = mgr->NewHandleFromData("\x7\x8\x9", 3);
  ASSERT_TRUE(mgr->SetHandleSizeClear(h, 10));
  const unsigned char expected[10] = {7, 8, 9, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(*h, expected, 10), 0);
  (*h)[5] = 42;
  ASSERT_TRUE(mgr->SetHandleSizeClear(h, 2));
  EXPECT_EQ(mgr->GetHandleSize(h), 2);
  ASSERT_TRUE(mgr->SetHandleSizeClear(h, 2));
  EXPECT_FALSE(mgr->SetHandleSizeClear(h, -1));
  EXPECT_EQ(mgr->GetHandleSize(h), 2);
  // A locked handle cannot grow beyond its block: false and unchanged.
  mgr->SetHandleSize(h, 2);
  mgr->LockHandle(h);
  EXPECT_TRUE(mgr->IsHandleLocked(h));
  EXPECT_FALSE(mgr->SetHandleSize(h, 20000));
  EXPECT_EQ(mgr->UnlockAndGetHandle(h), h);
  EXPECT_FALSE(mgr->IsHandleLocked(h));
  mgr->DisposeHandle(h);
}

TEST(VMemoryMgr, FillBytesWritesExactlyTheCountAtAnyAlignment) {
  for (int offset = 0; offset < 4; ++offset) {
    for (int count = 0; count <= 13; ++count) {
      alignas(8) unsigned char buffer[32];
      std::memset(buffer, 0xEE, sizeof buffer);
      VMemoryMgr::FillBytes(buffer + offset, count, 0x5A);
      for (int i = 0; i < 32; ++i) {
        bool inside = i >= offset && i < offset + count;
        ASSERT_EQ(buffer[i], inside ? 0x5A : 0xEE) << "offset " << offset << " count " << count << " i " << i;
      }
    }
  }
}

TEST(VMemoryMgr, HandleLockerRestoresFormerState) {
  for (bool lockedBefore : {false, true}) {
    Handle h = NewHandle(8);
    if (lockedBefore) HLock(h);
    {
      StHandleLocker locker(h);
      EXPECT_NE(HGetState(h) & 0x80, 0);
    }
    EXPECT_EQ((HGetState(h) & 0x80) != 0, lockedBefore);
    DisposeHandle(h);
  }
}

}  // namespace
}  // namespace oldmosa
