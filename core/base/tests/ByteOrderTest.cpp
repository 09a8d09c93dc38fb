// Byte reversal, extended reals, colour packing, key codes and C-string routines.
#include "core/base/memory/ByteOrder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/base/memory/CStringRoutines.h"
#include "core/base/memory/ColorPacking.h"
#include "core/base/memory/KeyCodes.h"

namespace oldmosa {
namespace {

uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}
double FromBits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, 8);
  return d;
}
std::string Hex(const unsigned char* p, int n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}
void FromHex(const char* hex, unsigned char* out) {
  for (int i = 0; i < 10; ++i) {
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    out[i] = static_cast<unsigned char>(v(hex[2 * i]) * 16 + v(hex[2 * i + 1]));
  }
}

TEST(ByteOrder, SwapsReverseEachValue) {
  unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SwapWords(b, 3);
  EXPECT_EQ(Hex(b, 8), "0201040306050708");
  SwapLongs(b, 2);
  EXPECT_EQ(Hex(b, 8), "0304010208070506");
  SwapLong8s(b, 1);
  EXPECT_EQ(Hex(b, 8), "0605070802010403");
  SwapWordInPlace(b);
  SwapLongInPlace(b + 4);
  EXPECT_EQ(Hex(b, 8), "0506070803040102");
}

TEST(ExtendedReal, KnownEncodings) {
  struct Case {
    double value;
    const char* hex;
  } cases[] = {
      {1.0, "3FFF8000000000000000"},
      {-2.0, "C0008000000000000000"},
      {0.0, "00000000000000000000"},
      {-0.0, "80000000000000000000"},
      {std::numeric_limits<double>::infinity(), "7FFF8000000000000000"},
      {-std::numeric_limits<double>::infinity(), "FFFF8000000000000000"},
      {std::numeric_limits<double>::denorm_min(), "3BCD8000000000000000"},
      {0.1, "3FFBCCCCCCCCCCCCD000"},
  };
  for (const Case& c : cases) {
    unsigned char x[10];
    DoubleToX80(c.value, x);
    EXPECT_EQ(Hex(x, 10), c.hex) << c.value;
    unsigned char in[10];
    FromHex(c.hex, in);
    EXPECT_EQ(Bits(X80ToDouble(in)), Bits(c.value)) << c.hex;
  }
}

TEST(ExtendedReal, DoublesRoundTripBitForBit) {
  const uint64_t bits[] = {
      0x0000000000000000ull, 0x8000000000000000ull,  // +-0
      0x7FF0000000000000ull, 0xFFF0000000000000ull,  // +-inf
      0x7FF8000000000000ull, 0x7FF4000000000123ull,  // quiet NaN, signalling NaN with payload
      0xFFF8000000000001ull,                         // negative NaN with payload
      0x0000000000000001ull, 0x000FFFFFFFFFFFFFull,  // smallest and largest denormal
      0x8000000000000ABCull,                         // negative denormal
      0x0010000000000000ull, 0x7FEFFFFFFFFFFFFFull,  // DBL_MIN, DBL_MAX
      Bits(1e308), Bits(-1e-308), Bits(1.0 / 3.0), Bits(3.141592653589793),
  };
  for (uint64_t b : bits) {
    unsigned char x[10];
    DoubleToX80(FromBits(b), x);
    EXPECT_EQ(Bits(X80ToDouble(x)), b) << std::hex << b;
  }
  double in[3] = {1.5, -0.0, 1e-320}, out[3];
  unsigned char packed[30];
  DoublesToX80s(in, packed, 3);
  X80sToDoubles(packed, out, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Bits(out[i]), Bits(in[i]));
}

TEST(ExtendedReal, NarrowingRoundsToNearestEven) {
  struct Case {
    const char* hex;
    uint64_t bits;
  } cases[] = {
      {"3FFF8000000000000400", Bits(1.0)},                       // 1 + 2^-53: tie, stays even
      {"3FFF8000000000000C00", 0x3FF0000000000002ull},           // 1 + 3*2^-53: tie, rounds up to even
      {"3FFF8000000000000401", 0x3FF0000000000001ull},           // just above the tie: up
      {"43FEFFFFFFFFFFFFFFFF", 0x7FF0000000000000ull},           // rounds past DBL_MAX: infinity
      {"43FF8000000000000000", 0x7FF0000000000000ull},           // 2^1024: infinity
      {"3BCC8000000000000000", 0x0000000000000000ull},           // half the smallest denormal: tie to 0
      {"3BCCC000000000000000", 0x0000000000000001ull},           // 0.75 of it: up
      {"00000000000000000001", 0x0000000000000000ull},           // extended denormal: 0
      {"3FFF4000000000000000", Bits(0.5)},                       // unnormal 1 * 0.5
      {"7FFFC000000000000000", 0x7FF8000000000000ull},           // quiet NaN
      {"7FFF8000000000000001", 0x7FF8000000000000ull},           // payload only below 52 bits: still NaN
  };
  for (const Case& c : cases) {
    unsigned char x[10];
    FromHex(c.hex, x);
    EXPECT_EQ(Bits(X80ToDouble(x)), c.bits) << c.hex;
  }
}

// Same layout as QuickDraw's colour record.
struct RGBColor {
  uint16_t red, green, blue;
};

TEST(ColorPacking, BytesScaleBy257) {
  RGBColor rgb;
  UnpackRGBColor(0x00332211, rgb);
  EXPECT_EQ(rgb.red, 4369);
  EXPECT_EQ(rgb.green, 8738);
  EXPECT_EQ(rgb.blue, 13107);
  MakeRGBColor(255, 0, 1, rgb);
  EXPECT_EQ(rgb.red, 65535);
  EXPECT_EQ(rgb.green, 0);
  EXPECT_EQ(rgb.blue, 257);
  uint8_t r, g, b;
  UnpackRGB(0xFFABCDEF, r, g, b);
  EXPECT_EQ(r, 0xEF);
  EXPECT_EQ(g, 0xCD);
  EXPECT_EQ(b, 0xAB);
}

TEST(KeyCodes, TablesAndFallbacks) {
  struct Case {
    int16_t virtualCode;
    int16_t key;
  } keys[] = {{29, 48}, {22, 54},  {23, 53},   {36, 13},  {36 + 128, 13}, {76, 152}, {92, 137},
              {125, 145}, {111, 169}, {0, 'A'}, {46, 'M'}, {27, 0},        {127, 0}};
  for (const Case& c : keys) EXPECT_EQ(MacKeyCodeToKey(c.virtualCode), c.key) << c.virtualCode;

  struct Name {
    int16_t key;
    int16_t index;
  } names[] = {{9, 30}, {13, 37}, {150, 21}, {157, 19}, {158, 5}, {169, 16}, {170, 0}, {65, 0}};
  for (const Name& n : names) EXPECT_EQ(KeyToNameIndex(n.key), n.index) << n.key;
  EXPECT_EQ(CharToNameIndex(0x0103), 34);  // low byte only
  EXPECT_EQ(CharToNameIndex(8), 37);
  EXPECT_EQ(CharToNameIndex('a'), 0);

  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('b'), 11);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), -1);
  EXPECT_EQ(HexDigitValue(u'\uFF10'), -1);
}

TEST(CStringRoutines, LengthsAndBoundedCopies) {
  EXPECT_EQ(CStringLength("abc"), 3);
  EXPECT_EQ(WideStringLength(u"abcd"), 4);
  char copy[8];
  CopyCString("hey", copy);
  EXPECT_STREQ(copy, "hey");

  unsigned char p[8];
  std::memset(p, 0xEE, sizeof p);
  CopyCStringToPString("abcdef", p, 4);
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(std::memcmp(p + 1, "abc", 3), 0);
  EXPECT_EQ(p[4], 0xEE);  // nothing beyond the capacity
  CopyCStringToPString("abcdef", p, 1);
  EXPECT_EQ(p[0], 0);

  std::string longText(400, 'x');
  unsigned char big[512];
  CopyCStringToPString(longText.c_str(), big, 512);
  EXPECT_EQ(big[0], 255);
}

}  // namespace
}  // namespace oldmosa
