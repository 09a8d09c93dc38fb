#include "platform/mosa/core/VMemoryBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TEST(VMemoryBuffer, GrowsByHalfInGranulesAndFillsGapsWithZeros) {
  mosa::VMemoryBuffer b(1024, 1 << 20);
  ASSERT_TRUE(b.AddData("abc", 3));
  EXPECT_EQ(b.GetAllocatedSize(), 1024u);
  std::vector<uint8_t> big(1500, 7);
  ASSERT_TRUE(b.AddData(big.data(), big.size()));
  EXPECT_EQ(b.GetDataSize(), 1503u);
  EXPECT_EQ(b.GetAllocatedSize(), 2048u);  // 1024 + 512 is short of 1503: needed, in granules
  ASSERT_TRUE(b.PutData(2100, "z", 1));    // a gap before the offset reads as zeros
  EXPECT_EQ(b.GetAllocatedSize(), 3072u);  // 2048 + 1024
  const auto* p = static_cast<const uint8_t*>(b.GetDataPtr());
  EXPECT_EQ(p[1503], 0);
  EXPECT_EQ(p[2099], 0);
  EXPECT_EQ(p[2100], 'z');

  char out[8];
  size_t n = 99;
  EXPECT_FALSE(b.GetData(2098, out, 8, &n));  // only three bytes remain
  EXPECT_EQ(n, 3u);
  EXPECT_TRUE(b.GetData(0, out, 3, &n));
  EXPECT_EQ(std::memcmp(out, "abc", 3), 0);
  EXPECT_FALSE(b.PutData(SIZE_MAX - 1, "x", 2));  // offset + size overflows
  EXPECT_EQ(b.GetDataSize(), 2101u);

  mosa::VMemoryBuffer capped(16, 64);
  ASSERT_TRUE(capped.SetSize(1000));
  EXPECT_EQ(capped.GetAllocatedSize(), 1008u);
  ASSERT_TRUE(capped.SetSize(1009));
  EXPECT_EQ(capped.GetAllocatedSize(), 1072u);  // growth capped at 64 bytes at a time
}

TEST(VMemoryBuffer, AdoptsAndHandsOverItsBlock) {
  mosa::VMemoryBuffer b;
  void* block = std::malloc(10);
  std::memset(block, 1, 10);
  b.SetDataPtr(block, 4, 10);
  EXPECT_EQ(b.GetDataSize(), 4u);
  EXPECT_EQ(b.GetAllocatedSize(), 10u);
  mosa::VMemoryBuffer moved(std::move(b));
  EXPECT_EQ(b.GetDataPtr(), nullptr);
  void* given = moved.ForgetData();
  EXPECT_EQ(given, block);
  EXPECT_EQ(moved.GetDataSize(), 0u);
  std::free(given);
}

}  // namespace
