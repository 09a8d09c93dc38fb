// Writing numbers, dates, times and durations as text; decimal records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/base/tests/ApplicationResources.h"
#include "core/base/text-conversion/DecimalRecord.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/text-conversion/ValueToText.h"

namespace oldmosa {
namespace {

class ValueToTextTest : public ::testing::Test {
protected:
  test::ScopedResourceFile fApplicationFile;  // the time words of list 149
  void SetUp() override {
    ResetTextConversionSettings();
    ResetDefaultCentury();
    ResetIndexedStringCache();
  }
  void TearDown() override {
    ResetTextConversionSettings();
    ResetDefaultCentury();
  }
};

std::string Str(const uint8_t* p) { return PStringBytes(p); }
std::string Utf8(const mosa::VString& s) {
  std::string out;
  s.ToBlock(out, mosa::VTC_UTF_8);
  return out;
}

TEST(DecimalRecordTest, WritersPinTheirTexts) {
  struct Case { double x; int16_t style, digits; const char* text; } cases[] = {
      {0.1, FLOATDECIMAL, 19, " 1.000000000000000056e-1"}, {2.0, FLOATDECIMAL, 19, " 2.000000000000000000e+0"},
      {-1234.5, FLOATDECIMAL, 6, "-1.23450e+3"}, {1e20, FLOATDECIMAL, 6, " 1.00000e+20"},
      {7.0, FLOATDECIMAL, 1, " 7e+0"}, {0.0, FLOATDECIMAL, 19, " 0.0e+0"}, {-0.0, FLOATDECIMAL, 5, "-0.0e+0"},
      {12.5, FIXEDDECIMAL, 2, " 12.50"}, {0.004, FIXEDDECIMAL, 2, " 0.00"}, {-3.0, FIXEDDECIMAL, 0, "-3"},
      {0.05, FIXEDDECIMAL, 3, " 0.050"}, {std::numeric_limits<double>::infinity(), FLOATDECIMAL, 5, " INF"},
      {-std::numeric_limits<double>::quiet_NaN(), FLOATDECIMAL, 5, "-NAN"}, {1e300, FIXEDDECIMAL, 2, "?"},
  };
  for (const Case& c : cases) {
    decform f{c.style, c.digits};
    decimal d;
    num2dec(&f, c.x, &d);
    char out[kDecStrLength + 1];
    dec2str(&f, &d, out);
    EXPECT_STREQ(out, c.text) << c.x;
  }
}

TEST(DecimalRecordTest, ScannerReportsPrefixAndValue) {
  struct Case { const char* text; int16_t start, end, valid; double value; } cases[] = {
      {"12.5", 0, 4, 1, 12.5}, {"  -7e2", 0, 6, 1, -700}, {"1e", 0, 1, 1, 1}, {"1e-", 0, 1, 1, 1},
      {"12a", 0, 2, 0, 12}, {"x12", 1, 3, 1, 12}, {".5", 0, 2, 1, 0.5}, {"-", 0, 0, 1, NAN},
      {"", 0, 0, 1, NAN}, {"E5", 0, 0, 0, NAN}, {"inf", 0, 3, 1, INFINITY}, {"0.000", 0, 5, 1, 0},
      {"1.5.2", 0, 3, 0, 1.5}, {"1e99999", 0, 7, 1, INFINITY},
  };
  for (const Case& c : cases) {
    decimal d;
    int16_t index = c.start, valid = -1;
    str2dec(c.text, &index, &d, &valid);
    EXPECT_EQ(index, c.end) << c.text;
    EXPECT_EQ(valid, c.valid) << c.text;
    double v = dec2num(&d);
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(v)) << c.text;
    else EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  // Forty digits keep 36 and scale the exponent.
  decimal d;
  int16_t index = 0, valid = 0;
  std::string big = "1" + std::string(39, '0');
  str2dec(big.c_str(), &index, &d, &valid);
  EXPECT_EQ(d.sig.length, 36);
  EXPECT_EQ(dec2num(&d), 1e39);
}

TEST_F(ValueToTextTest, IntegersAndHex) {
  uint8_t buf[kShortPStringSize];
  LongToPString(INT32_MIN, buf);
  EXPECT_EQ(Str(buf), "-2147483648");
  int32_t v = 42;
  LongPtrToPString(&v, buf);
  EXPECT_EQ(Str(buf), "42");
  struct Hex { uint32_t v; bool flag; const char* text; } hex[] = {
      {0, false, "0"}, {0xAB, true, "0x00AB"}, {0xABCDE, true, "0x000ABCDE"}, {0xABCDE, false, "ABCDE"},
      {0xFFFFFFFF, true, "0xFFFFFFFF"},
  };
  uint8_t hbuf[32];
  for (const Hex& h : hex) {
    LongToHexPString(h.v, hbuf, h.flag);
    EXPECT_EQ(Str(hbuf), h.text);
  }
  char c3[3], c9[9];
  ByteToHexCString(0x0F, c3);
  EXPECT_STREQ(c3, "0F");
  LongToHexHalves(0x1234ABCD, c9);
  EXPECT_STREQ(c9, "1234ABCD");
}

TEST_F(ValueToTextTest, RealsDropNoiseDigits) {
  struct Case { double x; const char* text; } cases[] = {
      {0.1, "0.1"}, {2.0, "2"}, {-1234.5, "-1234.5"}, {0.0, "0"}, {-0.0, "0"}, {1e-5, "0.00001"},
      {1e20, "1.00000e+20"}, {-2.5e-20, "-2.50000e-20"}, {0.3 + 0.6, "0.9"}, {9.9999999999999, "10"},  // the 13th place lies in the noise window
      {0.7 + 0.2 + 0.1, "1"}, {123456789012.0, "123456789012"}, {1e15, "1000000000000000"},
  };
  for (const Case& c : cases) {
    uint8_t buf[kRealPStringSize];
    std::memset(buf, 0xEE, sizeof buf);
    RealToPString(&c.x, buf, true, 0);
    EXPECT_EQ(Str(buf), c.text) << c.x;
    double behind = 0;
    std::memcpy(&behind, buf + 1 + buf[0], sizeof behind);
    EXPECT_EQ(std::memcmp(&behind, &c.x, sizeof behind), 0) << c.x;
  }
  double nan = NAN;
  uint8_t buf[kRealPStringSize];
  RealToPString(&nan, buf, true, 5);
  EXPECT_EQ(buf[0], 0);

  GetTextConversionSettings().fDecimalSeparator = u",";
  double x = 12.25;
  RealToPString(&x, buf, false, 5);
  EXPECT_EQ(Str(buf), "12,25");
  x = 1e20;
  RealToPString(&x, buf, false, 5);
  EXPECT_EQ(Str(buf), "1,00000e+20");

  mosa::VString s;
  RealToStringForDatabase(0, 3.0, s, true);
  EXPECT_EQ(Utf8(s), "3");
  RealToStringForDatabase(0, 0.1, s, true);
  EXPECT_EQ(Utf8(s), "0.1");  // the noise goes also when the flag's '.' is not the system's separator
}

TEST_F(ValueToTextTest, TimeFormats) {
  struct Case { int32_t t; int16_t format; const char* text; } cases[] = {
      {3725, 1, "01:02:05"}, {3725, 0, "01:02:05"}, {3725, 2, "01:02"}, {3725, 6, "62:05"},
      {3725, 5, "1:02 AM"}, {46800, 5, "1:00 PM"}, {0, 5, "12:00 AM"}, {-30, 2, "00:00"}, {-3725, 1, "-01:02:05"},
      {0, 102, ""}, {3725, 101, "01:02:05"}, {3725, 3, "1 hour 2 minutes 5 seconds "},
      {7201, 3, "2 hours 0 minute 1 second "}, {61, 4, "1 minute "}, {3725, 7, "62 minutes 5 seconds "},
      {3725, 8, "0000-00-00T01:02:05"}, {3725, 12, "1:2:5"}, {0, 9, "0:0:0"}, {90000, 1, "25:00:00"},
      {INT32_MIN, 1, "-596523:14:08"},
  };
  for (const Case& c : cases) {
    uint8_t buf[kShortPStringSize];
    TimeToPString(c.t, buf, c.format);
    EXPECT_EQ(Str(buf), c.text) << c.t << " format " << c.format;
  }
  uint8_t keep[kShortPStringSize];
  SetPString(keep, std::string("kept"), 80);
  TimeToPString(5, keep, 250);  // 150 after the subtraction: unchanged
  EXPECT_EQ(Str(keep), "kept");
  TimeToPString(3725, keep, 9);  // the system's short form; its space may be a narrow one
  EXPECT_EQ(Str(keep).substr(0, 4), "1:02");
  EXPECT_NE(Str(keep).find("AM"), std::string::npos);
}

TEST_F(ValueToTextTest, DateFormats) {
  struct Case { VDayMonthYear d; int16_t format; int32_t order; const char* text; } cases[] = {
      {{5, 3, 2031}, 0, 0, "03/05/2031"}, {{5, 3, 1999}, 0, 0, "03/05/99"}, {{5, 3, 1999}, 7, 0, "03/05/1999"},
      {{5, 3, 1999}, 0, 1, "05/03/99"}, {{5, 3, 1999}, 4, 2, "99/03/05"}, {{5, 3, 1999}, 0, 6, ""},
      {{0, 0, 0}, 0, 0, "00/00/00"}, {{0, 0, 0}, 15, 2, "0000/00/00"}, {{0, 0, 0}, 100, 0, ""},
      {{0, 0, 0}, 8, 0, "0000-00-00T00:00:00"}, {{0, 0, 0}, 10, 0, "Sun, 00 0000 00:00:00 GMT"},
      {{5, 3, 1999}, 8, 0, "1999-03-05T00:00:00"}, {{5, 3, 1999}, 107, 0, "03/05/1999"},
      {{5, 3, 2031}, 1, 0, "3/5/31"}, {{5, 3, 2031}, 3, 0, "March 5, 2031"}, {{5, 3, 2031}, 5, 0, "Wednesday, March 5, 2031"},
  };
  for (const Case& c : cases) {
    GetTextConversionSettings().fDateOrder = c.order;
    uint8_t buf[kShortPStringSize];
    DateToPString(c.d, buf, c.format);
    EXPECT_EQ(Str(buf), c.text) << c.d.day << "/" << c.d.month << "/" << c.d.year << " format " << c.format;
  }
  GetTextConversionSettings().fDateOrder = 0;
  SetDefaultCentury(20, true, 0);
  uint8_t buf[kShortPStringSize];
  DateToPString({5, 3, 2031}, buf, 0);
  EXPECT_EQ(Str(buf), "03/05/31");
  DateToPString({5, 3, 1999}, buf, 0);
  EXPECT_EQ(Str(buf), "03/05/1999");

  uint8_t iso[kShortPStringSize];
  DateTimeToISOPString({5, 3, 12031}, iso, 3600 * 25 + 61);
  EXPECT_EQ(Str(iso), "2031-03-05T01:01:01");
  mosa::VString s;
  DateTimeToString({5, 3, 2031}, 3661, 8, s);
  EXPECT_EQ(Utf8(s), "2031-03-05T01:01:01");
}

TEST_F(ValueToTextTest, DurationFormats) {
  mosa::VDuration d((int64_t(2) * 86400 + 3 * 3600 + 4 * 60 + 5) * 1000);  // 2 days 03:04:05
  struct Case { int16_t format; const char* plain; const char* column; } cases[] = {
      {1, "51:04:05", "51:04:05"}, {2, "51:04", "51:04"},
      {3, "51 hours 4 minutes 5 seconds ", "51 hours  4 minutes  5 seconds "},
      {4, "51 hours 4 minutes ", "51 hours  4 minutes "}, {5, "3:04 AM", " 3:04 AM"}, {6, "3064:05", "3064:05"},
      {7, "3064 minutes 5 seconds ", "3064 minutes  5 seconds "}, {8, "0000-00-00T03:04:05", "P2DT3H4M5S"},
      {42, "51:04:05", "51:04:05"},
  };
  for (const Case& c : cases) {
    mosa::VString plain, column;
    DurationToString(d, c.format, plain);
    DurationToColumnString(d, c.format, column);
    EXPECT_EQ(Utf8(plain), c.plain) << c.format;
    EXPECT_EQ(Utf8(column), c.column) << c.format;
  }
  mosa::VString s("kept");
  DurationToString(mosa::VDuration(0), 101, s);
  EXPECT_EQ(Utf8(s), "");
  DurationToString(mosa::VDuration(0), 9, s);
  EXPECT_EQ(Utf8(s), "00:00:00");
  s.FromCString("kept");
  DurationToColumnString(d, 250, s);
  EXPECT_EQ(Utf8(s), "kept");

  // Columns give the system's duration form: hours past a day are kept.
  struct Os { int16_t format; int64_t seconds; const char* text; } os[] = {
      {9, 51 * 3600 + 4 * 60 + 5, "51:04"}, {10, 51 * 3600 + 4 * 60 + 5, "51:04:05"},
      {11, 5, "0:00:05"}, {10, 0, "0:00:00"}, {10, -65, "-0:01:05"}, {110, 0, ""},
  };
  for (const Os& c : os) {
    DurationToColumnString(mosa::VDuration(c.seconds * 1000), c.format, s);
    EXPECT_EQ(Utf8(s), c.text) << c.format << " " << c.seconds;
  }
}

}  // namespace
}  // namespace oldmosa
