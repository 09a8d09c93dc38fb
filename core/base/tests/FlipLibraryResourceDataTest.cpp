// Byte-order rules of the library's resource types: layouts both ways, bounds, unknown types.
#include "core/base/resources/FlipLibraryResourceData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mac/MacTypes.h"

namespace oldmosa {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Flip(bool bigEndian, const char (&type)[5], Bytes data, int32_t* result = nullptr) {
  int32_t r = FlipLibraryResourceData(bigEndian, MacFourCC(type), int32_t(data.size()), data.data());
  if (result) *result = r;
  return data;
}

// Big-endian writer for building resources as stored.
struct BE {
  Bytes b;
  BE& u8(uint8_t v) { return b.push_back(v), *this; }
  BE& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  BE& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  BE& fill(size_t n, uint8_t v = 0xEE) { return b.insert(b.end(), n, v), *this; }
};
// The same values in native (little-endian) order.
struct LE {
  Bytes b;
  LE& u8(uint8_t v) { return b.push_back(v), *this; }
  LE& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  LE& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  LE& fill(size_t n, uint8_t v = 0xEE) { return b.insert(b.end(), n, v), *this; }
};

TEST(FlipLibraryResourceData, TipsExampleBothWays) {
  const Bytes stored = {0x00, 0x02, 0x00, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x0D};
  const Bytes native = {0x02, 0x00, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x0D, 0x00};
  int32_t result = -1;
  EXPECT_EQ(Flip(true, "TIPS", stored, &result), native);
  EXPECT_EQ(result, 1);
  // Going back the count is read before it is swapped.
  EXPECT_EQ(Flip(false, "TIPS", native), stored);
}

// Each layout: the stored form, and the native form the rules must give. Every case also
// converts back.
struct LayoutCase {
  const char* type;
  Bytes stored;
  Bytes native;
};

std::vector<LayoutCase> LayoutCases() {
  std::vector<LayoutCase> cases;
  {  // five-value head, 32 bytes kept, 16-bit fields at 52 and 54
    BE s;
    LE n;
    for (uint32_t v = 1; v <= 5; ++v) s.u32(v), n.u32(v);
    s.fill(32), n.fill(32);
    s.u16(0x1234).u16(0x5678).u8(9), n.u16(0x1234).u16(0x5678).u8(9);
    cases.push_back({"XBUT", s.b, n.b});
  }
  {  // 'XICO': every 16-bit field after the head; the odd last byte stays
    BE s;
    LE n;
    for (uint32_t v = 1; v <= 5; ++v) s.u32(v), n.u32(v);
    s.fill(32), n.fill(32);
    s.u16(0x0102).u16(0x0304).u8(0x77), n.u16(0x0102).u16(0x0304).u8(0x77);
    cases.push_back({"XICO", s.b, n.b});
  }
  {  // 'XDRP': count at 64, records of 66 bytes led by a 16-bit field
    BE s;
    LE n;
    for (uint32_t v = 1; v <= 5; ++v) s.u32(v), n.u32(v);
    s.fill(32), n.fill(32);
    s.u16(1).u16(2).u16(3).u32(0xA0B0C0D0).fill(2), n.u16(1).u16(2).u16(3).u32(0xA0B0C0D0).fill(2);
    s.u16(2), n.u16(2);
    for (uint16_t r = 0; r < 2; ++r) s.u16(0x100 + r).fill(64), n.u16(0x100 + r).fill(64);
    cases.push_back({"XDRP", s.b, n.b});
  }
  {  // 'XDLN': records of a 32-bit field and a length-prefixed string, not swapped
    BE s;
    LE n;
    s.u16(2).u32(0x01020304).u8(3).u8('a').u8('b').u8('c').u32(0x05060708).u8(0);
    n.u16(2).u32(0x01020304).u8(3).u8('a').u8('b').u8('c').u32(0x05060708).u8(0);
    cases.push_back({"XDLN", s.b, n.b});
  }
  {  // 'XKEY': command number swapped, key and flags bytes kept
    BE s;
    LE n;
    s.u16(2).u32(1001).u8('S').u8(1).u32(1002).u8('Q').u8(3);
    n.u16(2).u32(1001).u8('S').u8(1).u32(1002).u8('Q').u8(3);
    cases.push_back({"XKEY", s.b, n.b});
  }
  {  // 'FMAP': three 32-bit fields, 2 bytes kept
    BE s;
    LE n;
    s.u16(1).u32(MacFourCC("TEXT")).u32(MacFourCC("ttxt")).u32(7).u8(1).u8(2);
    n.u16(1).u32(MacFourCC("TEXT")).u32(MacFourCC("ttxt")).u32(7).u8(1).u8(2);
    cases.push_back({"FMAP", s.b, n.b});
  }
  {  // 'XCAT': groups of 32 bytes, a count and 6-byte records
    BE s;
    LE n;
    s.u16(2).fill(32).u16(1).u32(11).u16(12).fill(32).u16(2).u32(21).u16(22).u32(23).u16(24);
    n.u16(2).fill(32).u16(1).u32(11).u16(12).fill(32).u16(2).u32(21).u16(22).u32(23).u16(24);
    cases.push_back({"XCAT", s.b, n.b});
  }
  {  // 'FGET': the 'FPUT' head, then records holding a count of 32-bit fields
    BE s;
    LE n;
    s.fill(2).u16(3).u16(4).fill(32).u16(5).u16(2);
    n.fill(2).u16(3).u16(4).fill(32).u16(5).u16(2);
    s.fill(32).u32(6).u16(2).u32(7).u32(8).fill(32).u32(9).u16(0);
    n.fill(32).u32(6).u16(2).u32(7).u32(8).fill(32).u32(9).u16(0);
    cases.push_back({"FGET", s.b, n.b});
  }
  {  // 'XMNU': 32 bytes, a 32-bit field, a count, records of 48 bytes
    BE s;
    LE n;
    s.fill(32).u32(0x11223344).u16(1).fill(32).u16(1).u16(2).u32(3).u32(4).fill(2).u16(5);
    n.fill(32).u32(0x11223344).u16(1).fill(32).u16(1).u16(2).u32(3).u32(4).fill(2).u16(5);
    cases.push_back({"XMNU", s.b, n.b});
  }
  {  // 'uwin': ranges of entries that are not swapped, codes above 0x7FFF included
    BE s;
    LE n;
    s.u16(3).u16(2).u16(0x7FFF).u16(0x8000).fill(8).u16(0x41).u16(0x41).fill(4);
    n.u16(3).u16(2).u16(0x7FFF).u16(0x8000).fill(8).u16(0x41).u16(0x41).fill(4);
    cases.push_back({"uwin", s.b, n.b});
  }
  {  // 'macu' with width 3: records of a 16-bit field and 4 bytes kept
    BE s;
    LE n;
    s.u16(3).u16(2).u16(0x00C0).fill(4).u16(0x00C1).fill(4);
    n.u16(3).u16(2).u16(0x00C0).fill(4).u16(0x00C1).fill(4);
    cases.push_back({"macu", s.b, n.b});
  }
  {  // 'UMAC' with a width other than 2: the head only
    BE s;
    LE n;
    s.u32(0xCAFE0001).fill(2).u16(1).u16(1).u16(9).u16(0x1234);
    n.u32(0xCAFE0001).fill(2).u16(1).u16(1).u16(9).b.insert(n.b.end(), {0x12, 0x34});
    cases.push_back({"UMAC", s.b, n.b});
  }
  {  // 'XDVE' shorter than its 32-bit field: unchanged
    cases.push_back({"XDVE", {1, 2, 3}, {1, 2, 3}});
  }
  {  // 'DOCK': nothing to swap
    cases.push_back({"DOCK", {1, 2, 3, 4}, {1, 2, 3, 4}});
  }
  return cases;
}

TEST(FlipLibraryResourceData, LayoutsBothWays) {
  for (const LayoutCase& c : LayoutCases()) {
    Bytes stored = c.stored;
    int32_t result = FlipLibraryResourceData(true, MacFourCC(*reinterpret_cast<const char(*)[5]>(c.type)),
                                             int32_t(stored.size()), stored.data());
    EXPECT_EQ(result, 1) << c.type;
    EXPECT_EQ(stored, c.native) << c.type;
    FlipLibraryResourceData(false, MacFourCC(*reinterpret_cast<const char(*)[5]>(c.type)), int32_t(stored.size()),
                            stored.data());
    EXPECT_EQ(stored, c.stored) << c.type << " back";
  }
}

TEST(FlipLibraryResourceData, RecordsPastTheEndSwapOnlyWholeFields) {
  // 'XDLC' claims 3 records of 22 bytes; the data ends 3 bytes into the second one's
  // 16-bit fields: its 32-bit field and first 16-bit field swap, the odd byte stays.
  BE s;
  LE n;
  s.u16(3).u32(1).u16(2).u16(3).u16(4).u16(5).u16(6).u32(7).u32(8).u32(9).u16(10).u8(0xAB);
  n.u16(3).u32(1).u16(2).u16(3).u16(4).u16(5).u16(6).u32(7).u32(8).u32(9).u16(10).u8(0xAB);
  EXPECT_EQ(Flip(true, "XDLC", s.b), n.b);
  // A string whose count runs past the end stops the walk without reading beyond it.
  Bytes dln = {0x00, 0x05, 0, 0, 0, 1, 200, 'x'};
  Bytes dlnNative = {0x05, 0x00, 1, 0, 0, 0, 200, 'x'};
  EXPECT_EQ(Flip(true, "XDLN", dln), dlnNative);
  // Huge and negative counts on tiny data.
  EXPECT_EQ(Flip(true, "XCAT", {0x7F, 0xFF, 1, 2}), (Bytes{0xFF, 0x7F, 1, 2}));
  EXPECT_EQ(Flip(true, "FMAP", {0x80, 0x00, 1, 2, 3, 4}), (Bytes{0x00, 0x80, 1, 2, 3, 4}));
  EXPECT_EQ(Flip(true, "umac", {0x7F, 0xFF, 0x7F, 0xFF, 0, 1}), (Bytes{0xFF, 0x7F, 0xFF, 0x7F, 1, 0}));
  // A negative width has no record length: only the counts swap.
  EXPECT_EQ(Flip(true, "winu", {0xFF, 0xFE, 0x00, 0x01, 0x12, 0x34}), (Bytes{0xFE, 0xFF, 0x01, 0x00, 0x12, 0x34}));
}

TEST(FlipLibraryResourceData, WideCodePageTableSwapsUpToTheEndOfItsData) {
  BE s;
  LE n;
  s.u32(0x4D414355).fill(2).u16(7).u16(2).u16(8);
  n.u32(0x4D414355).fill(2).u16(7).u16(2).u16(8);
  for (uint16_t i = 0; i < 300; ++i) s.u16(uint16_t(0x100 + i)), n.u16(uint16_t(0x100 + i));
  s.u8(0x99), n.u8(0x99);
  EXPECT_EQ(Flip(true, "WINU", s.b), n.b);
  EXPECT_EQ(Flip(false, "WINU", n.b), s.b);
}

TEST(FlipLibraryResourceData, UnknownTypesAndMenuBarsAnswerZero) {
  const Bytes data = {0, 1, 2, 3, 4, 5, 6, 7};
  int32_t result = -1;
  EXPECT_EQ(Flip(true, "ABCD", data, &result), data);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Flip(false, "xico", data, &result), data);  // codes are case-sensitive
  EXPECT_EQ(result, 0);
  // 'XMBR' is converted from offset 64 on, yet answers 0.
  Bytes bar(68, 0);
  bar[64] = 1, bar[66] = 2;
  Bytes out = Flip(true, "XMBR", bar, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out[65], 1);
  EXPECT_EQ(out[67], 2);
  EXPECT_EQ(Flip(true, "XMBR", Bytes(64, 7)), Bytes(64, 7));
  // Null data or a negative size changes nothing and still answers by type.
  EXPECT_EQ(FlipLibraryResourceData(true, MacFourCC("TIPS"), 10, nullptr), 1);
  Bytes tips = {0, 1, 0, 2, 0, 3};
  EXPECT_EQ(FlipLibraryResourceData(true, MacFourCC("TIPS"), -4, tips.data()), 1);
  EXPECT_EQ(tips, (Bytes{0, 1, 0, 2, 0, 3}));
}

}  // namespace
}  // namespace oldmosa
