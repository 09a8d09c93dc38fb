// Boolean arrays: bit layout, insertion and deletion by bits, search, stream form.
#include "core/base/values/VArrayBoolean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/values/VArrayNumeric.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

std::vector<bool> Bits(const VArrayBoolean& a) {
  std::vector<bool> out;
  for (int32_t i = 1; i <= a.GetCount(); ++i) out.push_back(a.GetBoolean(i));
  return out;
}

VArrayBoolean Make(std::initializer_list<bool> bits) {
  VArrayBoolean a(int32_t(bits.size()));
  int32_t i = 1;
  for (bool b : bits) a.FromBoolean(b, i++);
  return a;
}

TEST(VArrayBoolean, PacksEightToAByte) {
  VArrayBoolean a(10);
  EXPECT_EQ(GetHandleSize(a.GetDataHandle()), 2);
  EXPECT_EQ(a.GetCapacity(), 16);
  a.FromBoolean(1, 10);
  EXPECT_EQ(uint8_t((*a.GetDataHandle())[1]), 0x02);
  EXPECT_EQ(uint8_t((*a.GetDataHandle())[0]), 0x00);
  a.FromReal(NAN, 1);
  EXPECT_TRUE(a.GetBoolean(1));
  EXPECT_EQ(a.GetLong(10), 1);
  a.FromLong(0, 10);
  EXPECT_FALSE(a.GetBoolean(10));
}

TEST(VArrayBoolean, InsertDeleteAndMoveWorkOnBits) {
  VArrayBoolean a = Make({true, false, true, true});
  a.DeleteElements(2, 1);
  EXPECT_EQ(Bits(a), (std::vector<bool>{true, true, true}));
  VArrayBoolean b = Make({true, true});
  b.InsertElements(2, 1, false);
  EXPECT_EQ(Bits(b), (std::vector<bool>{true, false, true}));
  // Across a byte boundary, and growing within the room clears the bits.
  VArrayBoolean c(12);
  for (int32_t i = 1; i <= 12; ++i) c.FromBoolean(1, i);
  c.SetCount(3, false);
  c.SetCount(12, false);
  EXPECT_EQ(Bits(c), (std::vector<bool>{true, true, true, false, false, false, false, false, false, false,
                                         false, false}));
  c.InsertElements(1, 7, false);
  EXPECT_EQ(c.GetCount(), 19);
  EXPECT_FALSE(c.GetBoolean(7));
  EXPECT_TRUE(c.GetBoolean(8));
  EXPECT_TRUE(c.GetBoolean(10));
  EXPECT_FALSE(c.GetBoolean(11));
}

TEST(VArrayBoolean, FindIgnoresTheModeAndFollowsTheDirection) {
  VArrayBoolean a = Make({false, true, false, true});
  VArrayLong probe(1);
  probe.FromLong(1, 1);
  probe.SetCurrentIndex(1);
  EXPECT_EQ(a.FindValue(probe, 1, true, -2), 2);
  EXPECT_EQ(a.Find(true, 3, false), 2);
  EXPECT_EQ(a.Find(false, 4, false), 3);
  EXPECT_EQ(a.Find(true, 5, true), -1);
  // No order: sorting leaves the bits alone; a group still reorders them alike.
  a.Sort(false);
  EXPECT_EQ(Bits(a), (std::vector<bool>{false, true, false, true}));
  VArrayLong keys(4);
  for (int32_t i = 1; i <= 4; ++i) keys.FromLong(5 - i, i);
  keys.SynchronizeWith(&a);
  keys.Sort(false);
  EXPECT_EQ(Bits(a), (std::vector<bool>{true, false, true, false}));
}

TEST(VArrayBoolean, StreamRoundTripAndDamagedCount) {
  VArrayBoolean a = Make({true, false, false, true, true, false, true, false, true});
  Handle h = nullptr;
  ASSERT_EQ(a.WriteToHandle(h, kValueStreamTag), 0);
  ASSERT_EQ(GetHandleSize(h), 4 + 4 + 2);
  int32_t kind;
  std::memcpy(&kind, *h, 4);
  EXPECT_EQ(kind, 100);
  Handle body = NewHandle(6);
  std::memcpy(*body, *h + 4, 6);
  VArrayBoolean b;
  ASSERT_EQ(b.ReadFromHandle(body, 0), 0);
  EXPECT_EQ(Bits(b), Bits(a));
  int32_t huge = 0x40000000;
  std::memcpy(*body, &huge, 4);
  EXPECT_NE(b.ReadFromHandle(body, 0), 0);
  EXPECT_EQ(b.GetCount(), 0);
  DisposeHandle(body);
  DisposeHandle(h);
}

}  // namespace
}  // namespace oldmosa
