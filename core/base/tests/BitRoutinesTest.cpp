// Free-run search of allocation bitmaps, nibble encoding and the XOR checksums.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/base/memory/BitRoutines.h"

using namespace oldmosa;

namespace {

using Bitmap = std::array<uint8_t, kAllocationBitmapBytes>;

Bitmap BitmapWith(std::initializer_list<std::pair<int, uint8_t>> bytes, uint8_t fill = 0) {
  Bitmap b;
  b.fill(fill);
  for (auto [index, value] : bytes) b[size_t(index)] = value;
  return b;
}

TEST(BitRoutinesTest, FreeBitRuns) {
  struct Case {
    const char* what;
    Bitmap bitmap;
    int32_t carried, wanted;
    int32_t result, run;
  } cases[] = {
      {"all free: stops at the first word boundary past wanted", BitmapWith({}), 0, 100, 0, 128},
      {"first bit used: counted to the end of the word", BitmapWith({{0, 0x01}}), 0, 3, 1, 31},
      {"a used byte ends the run after it", BitmapWith({{0, 0xFF}}), 0, 8, 8, 24},
      {"a used word ends the run after it", BitmapWith({{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}}), 0, 8, 32, 32},
      {"a carried run goes on", BitmapWith({}), 10, 20, -1, 42},
      {"a carried run cut by a used bit", BitmapWith({{0, 0x02}}), 10, 20, 2, 30},
      {"a run that reached wanted is not cut", BitmapWith({{4, 0x01}}), 0, 16, 0, 32},
      {"nothing free: the run at the end", BitmapWith({}, 0xFF), 0, 1, 4096, 0},
      {"a free tail is reported", BitmapWith({{511, 0x00}}, 0xFF), 0, 100, 4088, 8},
  };
  for (const Case& c : cases) {
    int32_t run = c.carried;
    EXPECT_EQ(FindFreeBitRun(c.bitmap.data(), run, c.wanted), c.result) << c.what;
    EXPECT_EQ(run, c.run) << c.what;
  }
}

TEST(BitRoutinesTest, NibblesRoundTrip) {
  const uint8_t one = 0xA5;
  uint8_t text[2];
  NibbleEncode(&one, 1, text);
  EXPECT_EQ(std::memcmp(text, "JE", 2), 0);
  uint8_t all[256], encoded[512], decoded[256];
  for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
  NibbleEncode(all, 256, encoded);
  for (uint8_t ch : encoded) EXPECT_TRUE(ch >= 0x40 && ch <= 0x4F);
  NibbleDecode(encoded, 256, decoded);
  EXPECT_EQ(std::memcmp(all, decoded, 256), 0);
}

TEST(BitRoutinesTest, Checksums) {
  const uint8_t high[] = {0x80, 0, 0, 0};
  EXPECT_EQ(RotatingXorChecksum(0, high, 4), 1u);
  const uint8_t tail[] = {0x01, 0x02};  // bytes only: ((1 rol 1) ^ 2) rol 1 = 0
  EXPECT_EQ(RotatingXorChecksum(0, tail, 2), 0u);
  EXPECT_EQ(RotatingXorChecksum(0x12345678, high, 0), 0x12345678u);
  const uint8_t five[] = {0, 0, 0, 1, 3};  // word 1 -> 2, then byte 3 -> (2 ^ 3) rol 1 = 2
  EXPECT_EQ(RotatingXorChecksum(0, five, 5), 2u);

  uint16_t words[] = {0x1234, 0x00FF, 0xAAAA};
  EXPECT_EQ(XorWords16(words, 6), int16_t(0x1234 ^ 0x00FF ^ 0xAAAA));
  EXPECT_EQ(XorWords16(words, 3), int16_t(0x1234));  // only whole words
  EXPECT_EQ(XorWords16(words, 1), 0);
  EXPECT_EQ(XorWords16(words, 65536 + 2), int16_t(0x1234));  // modulo 65536
}

}  // namespace
