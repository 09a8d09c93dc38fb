// Structured records: tokenised code built by hand, formula lists, old form descriptions,
// header records and the counted lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "resources/swap/ByteSwap.h"
#include "resources/swap/SwapRecords.h"
#include "resources/swap/VSwapMgr.h"
#include "resources/tests/SwapTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SwapRecords : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(LoadShippedSwapRules(), 0); }
};

// Tokenised code in file order, as a test builds it: each item with the bytes it holds.
struct Code {
  Bytes b;
  Code& Add(std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
    return *this;
  }
};

Code SampleCode() {
  Code c;
  c.Add({1, 0, 0x01, 0x02})                                  // command 258
      .Add({0, 7, 0, 0})                                     // operator
      .Add({2, 0, 4, 0, 0x07, 0xE8, 0x00, 0x03, 0x00, 0x04})  // date 2024-3-4
      .Add({2, 0, 9, 0, 0x00, 0x00, 0x01, 0x00})             // long 256
      .Add({2, 0, 1, 0, 0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0})  // real: 10 bytes kept
      .Add({2, 0, 25, 0, 1, 2, 3, 4, 5, 6, 7, 8})                // 64-bit: kept
      .Add({2, 0, 0, 0, 3, 'a', 'b', 'c'})                      // text literal, padded to even
      .Add({3, 0, 0x00, 0x05, 0x00, 0x02, 0x00, 0x02, 0x00, 0x09, 0x00, 0x0A})  // field, path of 2
      .Add({9, 1, 2, 'v', 'x', 0})                               // variable, padded
      .Add({22, 0, 5, 2, 0x00, 0x11, 0x00, 0x22})                // coded constant: words kept
      .Add({36, 0, 5, 3, 0x00, 0x11, 0x00, 0x22})                // first byte 3: left alone
      .Add({23, 0, 0, 0, 1, 'm'})                                // 4 + padded string
      .Add({5, 0});                                              // two-byte item
  return c;
}

TEST_F(SwapRecords, TokenizedCodeItemsBothWays) {
  const Bytes file = SampleCode().b;
  Bytes d = file;
  SwapOverrunFlag() = 0;
  ASSERT_FALSE(SwapTokenizedCode(true, int16_t(d.size()), d.data()));
  EXPECT_EQ(SwapOverrunFlag(), 0);
  int16_t v;
  std::memcpy(&v, d.data() + 2, 2);
  EXPECT_EQ(v, 258);
  EXPECT_EQ(Bytes(d.begin() + 12, d.begin() + 14), (Bytes{0xE8, 0x07}));  // year native
  EXPECT_EQ(Bytes(d.begin() + 22, d.begin() + 26), (Bytes{0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Bytes(d.begin() + 26, d.begin() + 60), Bytes(file.begin() + 26, file.begin() + 60));  // real, 64-bit, text
  EXPECT_EQ(Bytes(d.begin() + 60, d.begin() + 72), (Bytes{3, 0, 5, 0, 2, 0, 2, 0, 9, 0, 10, 0}));
  EXPECT_EQ(Bytes(d.begin() + 78, d.begin() + 86), (Bytes{22, 0, 5, 2, 0x11, 0x00, 0x22, 0x00}));
  EXPECT_EQ(Bytes(d.begin() + 86, d.end()), Bytes(file.begin() + 86, file.end()));
  ASSERT_FALSE(SwapTokenizedCode(false, int16_t(d.size()), d.data()));
  EXPECT_EQ(d, file);
}

TEST_F(SwapRecords, TokenizedCodeMustEndExactlyAtItsLength) {
  Bytes padded = SampleCode().b;
  padded.push_back(0);
  const int16_t exact = int16_t(padded.size() - 1);
  struct Case {
    int16_t length;
    bool error;
  };
  for (Case c : {Case{exact, false}, Case{int16_t(exact + 1), true}, Case{int16_t(exact - 1), true},
                 Case{-2, true}, Case{0, false}}) {
    Bytes d = padded;
    SwapOverrunFlag() = 0;
    EXPECT_EQ(SwapTokenizedCode(true, c.length, d.data()), c.error) << c.length;
    EXPECT_EQ(SwapOverrunFlag(), c.error ? 1 : 0) << c.length;
  }
  // Item types and literal sub-kinds outside the table.
  for (Bytes bad : {Bytes{40, 0}, Bytes{2, 0, 7, 0}, Bytes{3, 0, 0, 1, 0, 1, 0xFF, 0xFF}}) {
    SwapOverrunFlag() = 0;
    EXPECT_TRUE(SwapTokenizedCode(true, int16_t(bad.size()), bad.data()));
    EXPECT_EQ(SwapOverrunFlag(), 1);
  }
}

TEST_F(SwapRecords, CodeBlocksTakeTheirLengthFromTheNativeHeader) {
  const Bytes items = SampleCode().b;
  Bytes native(16, 0);
  const int16_t used = int16_t(items.size());
  std::memcpy(native.data() + 2, &used, 2);
  Bytes fileItems = items;
  native.insert(native.end(), fileItems.begin(), fileItems.end());
  ASSERT_FALSE(SwapTokenizedCode(true, used, native.data() + 16));  // items native, header native
  const Bytes start = native;
  Bytes d = native;
  ASSERT_FALSE(SwapTokenizedCodeBlock(false, d.data(), int32_t(d.size())));
  EXPECT_EQ(d[3], uint8_t(used));  // header in file order
  EXPECT_EQ(Bytes(d.begin() + 16, d.end()), items);
  ASSERT_FALSE(SwapTokenizedCodeBlock(true, d.data(), int32_t(d.size())));
  EXPECT_EQ(d, start);
  // A length past the block, and a block shorter than its header.
  Bytes cut(start.begin(), start.end() - 2);
  EXPECT_TRUE(SwapTokenizedCodeBlock(false, cut.data(), int32_t(cut.size())));
  EXPECT_EQ(SwapOverrunFlag(), 1);
  EXPECT_TRUE(SwapTokenizedCodeBlock(true, cut.data(), 15));
}

// A formula list in file order: header, then entries (L, 16-byte part, code).
Bytes FormulaList(int16_t count, int entries) {
  Bytes code = {1, 0, 0x00, 0x07, 5, 0};  // command 7, then a two-byte item
  Bytes b = {0, 1, 0, 2, 0, 3, 0, 4, uint8_t(uint16_t(count) >> 8), uint8_t(count)};
  for (int i = 0; i < entries; ++i) {
    const uint16_t L = uint16_t(16 + code.size() + 2);  // two spare bytes at the end
    b.insert(b.end(), {uint8_t(L >> 8), uint8_t(L)});
    b.insert(b.end(), {0, 0, 0, uint8_t(code.size()), 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.insert(b.end(), code.begin(), code.end());
    b.insert(b.end(), {0xAB, 0xCD});
  }
  return b;
}

TEST_F(SwapRecords, FormulaListsWalkTheAbsoluteCountBothWays) {
  for (int16_t count : {int16_t(2), int16_t(-2)}) {
    const Bytes file = FormulaList(count, 2);
    Bytes d = file;
    SwapFormulaList(true, int32_t(d.size()), d.data());
    EXPECT_EQ(SwapOverrunFlag(), 0) << count;
    const size_t second = 10 + 26;
    EXPECT_EQ(d[second + 20], 0x07) << count;  // the second entry's command, native
    EXPECT_EQ(d[second + 24], 0xAB) << count;  // the rest of L left
    SwapFormulaList(false, int32_t(d.size()), d.data());
    EXPECT_EQ(SwapOverrunFlag(), 0);
    EXPECT_EQ(d, file) << count;
  }
  // A count of three entries over two: the flag.
  Bytes d = FormulaList(3, 2);
  SwapFormulaList(true, int32_t(d.size()), d.data());
  EXPECT_EQ(SwapOverrunFlag(), 1);
  Bytes tiny(9, 0);
  SwapFormulaList(true, 9, tiny.data());
  EXPECT_EQ(SwapOverrunFlag(), 1);
}

TEST_F(SwapRecords, OldFormDescriptions) {
  for (const char* magic : {"FORM", "MROF"}) {
    Bytes form(40, 7);
    std::memcpy(form.data(), magic, 4);
    const Bytes before = form;
    SwapOldFormDescription(true, int32_t(form.size()), form.data());
    EXPECT_EQ(form, before);
  }
  // One chain: a group (type 18) holding a text block (type 10), its end, then the outer end.
  const Bytes file = {3,    9,    0, 1,                                  // bytes 0 and 1, one chain
                      18,   0,    0, 1, 0, 2, 0, 3, 0, 4,                // group rectangle
                      10,   0,    0, 5, 0, 6, 0, 7, 0, 8, 0, 0, 0, 3,    // four words, L = 3
                      0x11, 0x22, 0x33, 0x44,                            // 3 bytes, made even
                      0,    0,                                           // ends the group's chain
                      7,    0};                                          // ends the outer chain
  Bytes d = file;
  SwapOldFormDescription(true, int32_t(d.size()), d.data());
  EXPECT_EQ(SwapOverrunFlag(), 0);
  EXPECT_EQ(d[1], 3);
  EXPECT_EQ(Bytes(d.begin() + 6, d.begin() + 8), (Bytes{1, 0}));
  EXPECT_EQ(Bytes(d.begin() + 24, d.begin() + 28), (Bytes{3, 0, 0, 0}));
  EXPECT_EQ(Bytes(d.begin() + 28, d.begin() + 30), (Bytes{0x22, 0x11}));  // the one whole word of L
  // Cut inside the text block: the flag, nothing read past the end.
  Bytes cut(file.begin(), file.begin() + 28);
  SwapOldFormDescription(true, int32_t(cut.size()), cut.data());
  EXPECT_EQ(SwapOverrunFlag(), 1);
  uint8_t* end = SwapOldFormObjects(true, 1, d.data());
  EXPECT_EQ(end, nullptr);
}

TEST_F(SwapRecords, HeaderRecordsOfBothVariants) {
  // 'H' variant: the long at 0 reads "...H" in file order.
  Bytes h = {'E', 'H', 'Z', 'H', 0, 0, 0, 1, 0, 0, 0, 2, 0, 1};
  Bytes entry(20, 0);
  entry[3] = 9;
  entry[5] = 8;
  h.insert(h.end(), entry.begin(), entry.end());
  h.insert(h.end(), {0, 0, 0, 5});
  const Bytes file = h;
  uint8_t* end = SwapHeaderRecord(true, int32_t(h.size()), h.data());
  EXPECT_EQ(end, h.data() + h.size());
  EXPECT_EQ(h[0], 'H');
  EXPECT_EQ(h[14], 9);
  EXPECT_EQ(h[18], 8);
  EXPECT_EQ(SwapHeaderRecord(false, int32_t(h.size()), h.data()), h.data() + h.size());
  EXPECT_EQ(h, file);
  // Other variant: A bytes, B bytes holding f = 1, k = 1, then G bytes with one entry.
  Bytes o = {'E', 'H', 'Z', 'F', 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 24};
  Bytes inB(24, 0);
  inB[1] = 1;  // f
  inB[3] = 1;  // k
  inB[21] = 7;
  o.insert(o.end(), inB.begin(), inB.end());
  o.insert(o.end(), {0, 0, 0, 18});
  Bytes inG(18, 0);
  inG[1] = 4;
  inG[8] = 0xEE;
  o.insert(o.end(), inG.begin(), inG.end());
  const Bytes other = o;
  end = SwapHeaderRecord(true, int32_t(o.size()), o.data());
  EXPECT_EQ(end, o.data() + o.size());
  EXPECT_EQ(o[16 + 20], 7);
  EXPECT_EQ(o[16 + 28], 4);
  EXPECT_EQ(o[16 + 28 + 8], 0xEE);
  EXPECT_EQ(SwapHeaderRecord(false, int32_t(o.size()), o.data()), o.data() + o.size());
  EXPECT_EQ(o, other);
  // G larger than what remains: no position, the flag.
  Bytes damaged = other;
  damaged[16 + 24 + 3] = 40;
  EXPECT_EQ(SwapHeaderRecord(true, int32_t(damaged.size()), damaged.data()), nullptr);
  EXPECT_EQ(SwapOverrunFlag(), 1);
}

TEST_F(SwapRecords, CountedLists) {
  // 'PIC#': a length that does not match the count reverses the count only.
  Bytes pics(2 + 34 + 1, 0);
  pics[1] = 1;
  pics[2 + 33] = 5;
  SwapPictureList(true, int32_t(pics.size()), pics.data());
  EXPECT_EQ(pics[0], 1);
  EXPECT_EQ(pics[2 + 33], 5);
  pics.pop_back();
  pics[0] = 0;
  pics[1] = 1;
  SwapPictureList(true, int32_t(pics.size()), pics.data());
  EXPECT_EQ(pics[2 + 32], 5);
  // A colour table with c = 0 has one entry.
  Bytes clut = {0, 0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
  SwapColorTable(true, int32_t(clut.size()), clut.data());
  EXPECT_EQ(Bytes(clut.begin() + 8, clut.end()), (Bytes{1, 0, 2, 0, 3, 0, 4, 0, 0, 5}));
  // 'FON#' whose entry does not fit sets the flag.
  Bytes fonts = {0, 2, 0, 1, 1, 'a', 0, 2, 5, 'x'};
  SwapOverrunFlag() = 0;
  SwapFontNameList(true, int32_t(fonts.size()), fonts.data());
  EXPECT_EQ(SwapOverrunFlag(), 1);
  EXPECT_EQ(Bytes(fonts.begin() + 2, fonts.begin() + 4), (Bytes{1, 0}));
  // 'ZBNX': a count of three with two entries walks two.
  Bytes bnx = {0, 3, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0, 4, 0, 5, 0, 6};
  Swap4BNXList(bnx.data(), int32_t(bnx.size()), true);
  EXPECT_EQ(Bytes(bnx.begin() + 10, bnx.end()), (Bytes{4, 0, 0, 0, 5, 0, 6, 0}));
  // 'MITM': words counted from the end of the second string.
  Bytes mitm = {1, 'a', 2, 'b', 'c', 0, 9, 9, 9, 9, 9, 9, 9, 9, 0, 1, 0, 2, 0, 1, 0, 7};
  SwapMITMRecord(mitm.data(), int32_t(mitm.size()), true);
  EXPECT_EQ(Bytes(mitm.begin() + 14, mitm.end()), (Bytes{1, 0, 2, 0, 1, 0, 7, 0}));
}

}  // namespace
