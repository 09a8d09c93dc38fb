// Huffman codes of the LZSS tables: canonical codes, the 16-bit limit, single symbols.
#include "language/commands/data/codecs/HuffmanCode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t KraftSum(const HuffmanCode& t, int symbols) {
  uint32_t sum = 0;
  for (int i = 0; i < symbols; ++i)
    if (t.length[i] != 0) sum += 1u << (kMaxCodeLength - t.length[i]);
  return sum;
}

TEST(HuffmanCode, SmallTableGetsCanonicalCodes) {
  const uint32_t freq[5] = {1, 1, 2, 4, 0};
  HuffmanCode t;
  HuffmanBuilder().Build(5, freq, t);
  EXPECT_EQ(t.single, -1);
  EXPECT_EQ(std::vector<int>(t.length, t.length + 5), (std::vector<int>{3, 3, 2, 1, 0}));
  EXPECT_EQ(std::vector<int>(t.code, t.code + 4), (std::vector<int>{0b110, 0b111, 0b10, 0b0}));
}

TEST(HuffmanCode, DeepTreesAreFoldedToSixteenBits) {
  for (int symbols : {19, 24, 40}) {
    std::vector<uint32_t> freq(static_cast<size_t>(symbols));
    uint32_t a = 1, b = 1;
    for (auto& f : freq) {  // Fibonacci counts: an unlimited tree is symbols - 1 deep
      f = a;
      uint32_t next = a + b;
      a = b;
      b = next;
    }
    HuffmanCode t;
    HuffmanBuilder().Build(symbols, freq.data(), t);
    ASSERT_EQ(t.single, -1);
    EXPECT_EQ(KraftSum(t, symbols), 1u << kMaxCodeLength) << symbols;
    for (int i = 0; i < symbols; ++i) {
      EXPECT_GE(t.length[i], 1) << i;
      EXPECT_LE(t.length[i], kMaxCodeLength) << i;
      if (i > 0) {
        EXPECT_LE(t.length[i], t.length[i - 1]) << "rarer symbols never get shorter codes";
      }
    }
    EXPECT_EQ(t.length[0], kMaxCodeLength);
    // Canonical codes are prefix-free: no code is the start of another.
    for (int i = 0; i < symbols; ++i)
      for (int j = 0; j < symbols; ++j) {
        if (i == j || t.length[i] > t.length[j]) continue;
        EXPECT_NE(t.code[j] >> (t.length[j] - t.length[i]), t.code[i]) << i << " " << j;
      }
  }
}

TEST(HuffmanCode, FewerThanTwoSymbolsMakeASingleSymbolTable) {
  uint32_t none[14] = {};
  uint32_t one[14] = {};
  one[9] = 5;
  HuffmanCode t;
  HuffmanBuilder builder;
  builder.Build(14, none, t);
  EXPECT_EQ(t.single, 0);
  builder.Build(14, one, t);
  EXPECT_EQ(t.single, 9);
  EXPECT_EQ(t.length[9], 0);
}

}  // namespace
