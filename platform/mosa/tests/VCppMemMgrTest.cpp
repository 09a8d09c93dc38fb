#include "platform/mosa/core/VCppMemMgr.h"

#include <gtest/gtest.h>

namespace {

TEST(VCppMemMgr, CountsBlocksByTagAndSizeWithinItsCapacity) {
  mosa::VCppMemMgr m(1 << 21);
  void* a = m.Malloc(100, false, mosa::FourCC("abcd"));
  void* b = m.Malloc(5000, true, mosa::FourCC("abcd"));
  void* c = m.Malloc(size_t(1) << 20, false, mosa::FourCC("big "));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(m.Malloc(size_t(1) << 20), nullptr);  // beyond the capacity
  int64_t total = 0, used = 0;
  m.GetMemUsageInfo(total, used);
  EXPECT_EQ(total, 1 << 21);
  EXPECT_EQ(used, 100 + 5000 + (1 << 20));
  mosa::VMemStats st;
  m.GetStatistics(st);
  EXPECT_EQ(st.fNbSmallBlocks, 1);
  EXPECT_EQ(st.fNbBigBlocks, 1);
  EXPECT_EQ(st.fNbObjects, 1);
  EXPECT_EQ(st.fBiggestBlock, 1 << 20);
  EXPECT_EQ(st.fTags[mosa::FourCC("abcd")], std::make_pair(int64_t(5100), int64_t(2)));
  EXPECT_EQ(st.fOtherBlocks[5000].first, 1);

  a = m.Realloc(a, 200);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(m.GetPtrSize(a), 200u);
  int foreign = 0;
  m.Free(&foreign);  // not ours: ignored
  m.Free(a);
  m.Free(b);
  m.Free(c);
  m.GetMemUsageInfo(total, used);
  EXPECT_EQ(used, 0);
}

}  // namespace
