// The bounded reader: typed reads in both orders, the sticky failed state, sub-spans, checked sizes.
#include "platform/bytes/BoundedReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using zk::BoundedReader;

TEST(BoundedReader, ReadsBothOrders) {
  const std::vector<uint8_t> b{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  BoundedReader r(b);
  EXPECT_EQ(r.U8(), 0x01);
  EXPECT_EQ(r.BE16(), 0x0203);
  EXPECT_EQ(r.LE16(), 0x0504);
  EXPECT_EQ(r.BE32(), 0x06070809u);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.AtEnd());
  BoundedReader q(b);
  EXPECT_EQ(q.BE64(), 0x0102030405060708u);
  q.Seek(1);
  EXPECT_EQ(q.LE64(), 0x0908070605040302u);
  EXPECT_EQ(q.LE32At(0), 0x04030201u);
  EXPECT_EQ(q.BE16At(7), 0x0809);
  EXPECT_TRUE(q.ok());
}

TEST(BoundedReader, FailureIsStickyAndReadsNothing) {
  const std::vector<uint8_t> b{0xAA, 0xBB, 0xCC};
  struct Case {
    const char* name;
    bool (*op)(BoundedReader&);
  } cases[] = {
      {"BE32 past end", [](BoundedReader& r) { return r.BE32() != 0; }},
      {"LE64 past end", [](BoundedReader& r) { return r.LE64() != 0; }},
      {"Skip past end", [](BoundedReader& r) { return r.Skip(4); }},
      {"Seek past end", [](BoundedReader& r) { return r.Seek(4); }},
      {"Bytes past end", [](BoundedReader& r) { return !r.Bytes(4).empty(); }},
      {"At past end", [](BoundedReader& r) { return r.BE16At(2) != 0; }},
      {"At huge offset", [](BoundedReader& r) { return r.U8At(std::numeric_limits<size_t>::max()) != 0; }},
      {"Array overflow", [](BoundedReader& r) { return !r.Array(std::numeric_limits<size_t>::max() / 2, 4).empty(); }},
      {"Sub past end", [](BoundedReader& r) { return r.Sub(5).ok(); }},
      {"SubAt wrapping", [](BoundedReader& r) { return r.SubAt(2, std::numeric_limits<uint64_t>::max()).ok(); }},
  };
  for (const Case& c : cases) {
    BoundedReader r(b);
    r.U8();
    EXPECT_FALSE(c.op(r)) << c.name;
    EXPECT_TRUE(r.failed()) << c.name;
    EXPECT_EQ(r.offset(), 1u) << c.name;
    // Later reads fail although the bytes are there.
    EXPECT_EQ(r.U8(), 0) << c.name;
    EXPECT_FALSE(r.Has(0)) << c.name;
  }
}

TEST(BoundedReader, SubSpansAreBoundedOnTheirOwn) {
  const std::vector<uint8_t> b{0, 3, 'a', 'b', 'c', 9, 9};
  BoundedReader r(b);
  BoundedReader s = r.Sub(r.BE16());
  EXPECT_EQ(r.offset(), 5u);
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(s.U8(), 'a');
  EXPECT_EQ(s.BE32(), 0u);
  EXPECT_TRUE(s.failed());
  EXPECT_TRUE(r.ok());
  BoundedReader at = r.SubAt(2, 3);
  EXPECT_EQ(at.U8At(2), 'c');
  EXPECT_EQ(r.offset(), 5u);
  const std::vector<uint8_t> whole{3, 'x', 'y', 'z'}, cut{4, 'x'};
  BoundedReader p(whole);
  EXPECT_EQ(p.PString(), "xyz");
  BoundedReader q(cut);
  EXPECT_EQ(q.PString(), "");
  EXPECT_TRUE(q.failed());
  BoundedReader empty(nullptr, 10);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_FALSE(empty.Skip(1));
}

TEST(BoundedReader, CheckedArithmetic) {
  constexpr size_t kMax = std::numeric_limits<size_t>::max();
  EXPECT_EQ(zk::CheckedMul(3, 4), 12u);
  EXPECT_FALSE(zk::CheckedMul(kMax / 2 + 1, 2));
  EXPECT_EQ(zk::CheckedAdd(kMax - 1, 1), kMax);
  EXPECT_FALSE(zk::CheckedAdd(kMax, 1));
  EXPECT_TRUE(zk::RangeFits(2, 3, 5));
  EXPECT_FALSE(zk::RangeFits(2, 4, 5));
  EXPECT_FALSE(zk::RangeFits(6, 0, 5));
  EXPECT_FALSE(zk::RangeFits(1, std::numeric_limits<uint64_t>::max(), 5));
}

}  // namespace
