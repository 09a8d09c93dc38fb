// Reading numbers, dates and times from length-prefixed text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/text-conversion/TextToValue.h"

namespace oldmosa {
namespace {

struct P {
  uint8_t b[256];
  explicit P(const std::string& s) { SetPString(b, s, 255); }
  operator const uint8_t*() const { return b; }
};

class TextToValueTest : public ::testing::Test {
protected:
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

TEST_F(TextToValueTest, LongsPickDigitsAndToggleSign) {
  struct Case { const char* text; int32_t value; } cases[] = {
      {"", 0}, {"abc", 0}, {"a-1b2", -12}, {"--5", 5}, {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN}, {"4294967297", 1},  // wraps in 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(TextToLong(P(c.text)), c.value) << c.text;
  int64_t wide = 0;
  EXPECT_EQ(TextToLong64(P("-7"), &wide), -7);
  EXPECT_EQ(wide, -7);
  EXPECT_EQ(HexPStringToLong(P("0x1aF")), 0x1AF);  // 'x' is skipped, the leading 0 adds nothing
  EXPECT_EQ(uint32_t(HexPStringToLong(P("FFFFFFFF"))), 0xFFFFFFFFu);
}

TEST_F(TextToValueTest, RealsKeepOnlyNumberCharacters) {
  struct Case { const char* text; bool useDot; const char16_t* sep; double value; } cases[] = {
      {"1,234.5", true, u".", 1234.5},  {"12,5", false, u",", 12.5}, {"abc", true, u".", 0.0},
      {"$ -3.25 USD", true, u".", -3.25}, {"1e3", true, u".", 1000.0}, {".", true, u".", 0.0},
      {"5-3", true, u".", -3.0},  // "5-" starts no number: the first character goes
      {"1.5", false, u",", 15.0},       // the point is no separator here
  };
  for (const Case& c : cases) {
    GetTextConversionSettings().fDecimalSeparator = c.sep;
    double r = -1;
    EXPECT_DOUBLE_EQ(TextToReal(P(c.text), &r, c.useDot), c.value) << c.text;
    EXPECT_DOUBLE_EQ(r, c.value) << c.text;
  }
}

TEST_F(TextToValueTest, DatesInMonthDayYearOrder) {
  struct Case { const char* text; int16_t d, m, y; bool ok; } cases[] = {
      {"12/25/99", 25, 12, 1999, true}, {"1/2/29", 2, 1, 2029, true}, {"1/2/30", 2, 1, 1930, true},
      {"", 0, 0, 0, true}, {"abc", 0, 0, 0, true}, {"0/0/0", 0, 0, 0, true},
      {"13/45/2000", 0, 0, 0, false}, {"2/29/1900", 0, 0, 0, false}, {"2/29/2000", 29, 2, 2000, true},
      {"1/1/22001", 0, 0, 0, false}, {"1/1/87537", 0, 0, 0, false},  // would wrap to a valid year
      {"2009-02-29T00:00:00", 0, 0, 0, false}, {"2008-02-29T10:00:00", 29, 2, 2008, true},
      {"on 3.4.2005 at noon", 4, 3, 2005, true}, {"1/2", 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    VDayMonthYear d{9, 9, 9};
    EXPECT_EQ(TextToDate(P(c.text), &d), c.ok) << c.text;
    EXPECT_EQ(d.day, c.d) << c.text;
    EXPECT_EQ(d.month, c.m) << c.text;
    EXPECT_EQ(d.year, c.y) << c.text;
  }
}

TEST_F(TextToValueTest, DatesFollowOrderAndDefaultCentury) {
  VDayMonthYear d;
  SetDefaultCentury(20, true, 50);
  ASSERT_TRUE(TextToDate(P("1/2/49"), &d));
  EXPECT_EQ(d.year, 2149);
  ASSERT_TRUE(TextToDate(P("1/2/50"), &d));
  EXPECT_EQ(d.year, 2050);
  SetDefaultCentury(-3, true, -150);
  EXPECT_EQ(DefaultCentury, 0);
  EXPECT_EQ(DefaultCenturyPivot, 0);
  SetDefaultCentury(19, true, 275);
  EXPECT_EQ(DefaultCenturyPivot, 75);
  ResetDefaultCentury();

  struct Case { int32_t order; const char* text; int16_t d, m, y; } cases[] = {
      {1, "25/12/2001", 25, 12, 2001}, {2, "2001-12-25", 25, 12, 2001}, {3, "12 2001 25", 25, 12, 2001},
      {4, "25 2001 12", 25, 12, 2001}, {5, "2001 25 12", 25, 12, 2001}, {9, "12/25/2001", 25, 12, 2001},
  };
  for (const Case& c : cases) {
    GetTextConversionSettings().fDateOrder = c.order;
    ASSERT_TRUE(TextToDate(P(c.text), &d)) << c.order;
    EXPECT_EQ(d.day, c.d) << c.order;
    EXPECT_EQ(d.month, c.m) << c.order;
    EXPECT_EQ(d.year, c.y) << c.order;
  }
}

TEST_F(TextToValueTest, TimesWithMarks) {
  struct Case { const char* text; int32_t seconds; bool ok; } cases[] = {
      {"12:30 AM", 1800, true},   {"12:30 PM", 45000, true}, {"1:05:07 pm", 47107, true},
      {"10:75", 40500, false},    {"", 0, true},             {"25:00:00", 90000, true},
      {"1:00:60", 3660, false},   {"1970-01-01T13:14:15", 47655, true},
      {"99999999999", 0, false},  // does not fit 32 bits
  };
  for (const Case& c : cases) {
    int32_t s = -1;
    EXPECT_EQ(TextToTime(P(c.text), &s), c.ok) << c.text;
    EXPECT_EQ(s, c.seconds) << c.text;
  }
}

TEST_F(TextToValueTest, IsoFormIsExact) {
  VDayMonthYear d;
  int32_t s = 0;
  EXPECT_TRUE(ParseISODateTime(P("2024-05-01T25:61:61"), &d, &s));  // no range checks
  EXPECT_EQ(s, 25 * 3600 + 61 * 60 + 61);
  for (const char* bad : {"2024-05-01T10:00:00Z", "2024-05-01 10:00:00", "2024/05/01T10:00:00", "2024-05-01T1a:00:00"}) {
    EXPECT_FALSE(ParseISODateTime(P(bad), &d, &s)) << bad;
    EXPECT_EQ(s, 0);
    EXPECT_EQ(d.year, 0);
  }
}

TEST_F(TextToValueTest, OtherDigitSetsOnlyDelimit) {
  // A second digit set starting at 0xB0 makes those bytes digits that carry no value.
  GetTextConversionSettings().fDigitZeros[1] = 0xB0;
  VDayMonthYear d;
  ASSERT_TRUE(TextToDate(P("1\xB1/2/2003"), &d));
  EXPECT_EQ(d.month, 1);  // "1" and 0xB1 form one run; only '1' carries value
  EXPECT_EQ(d.day, 2);
}

TEST(DayMonthYearTest, ValidityComparisonsAndDayCounts) {
  struct V { int16_t d, m, y; bool ok; } valid[] = {
      {29, 2, 2000, true}, {29, 2, 1900, false}, {31, 4, 2001, false}, {30, 4, 2001, true},
      {1, 1, 22000, true}, {1, 1, 22001, false}, {1, 1, -1, false}, {0, 0, 0, true}, {0, 1, 2000, false},
  };
  for (const V& v : valid) EXPECT_EQ(IsValidDate(VDayMonthYear{v.d, v.m, v.y}), v.ok) << v.d << "/" << v.m << "/" << v.y;

  VDayMonthYear a{1, 2, 2000}, b{2, 2, 2000};
  EXPECT_TRUE(IsDateAfter(a, b));
  EXPECT_TRUE(IsDateOnOrAfter(a, a));
  EXPECT_FALSE(IsDateBefore(a, b));
  EXPECT_TRUE(IsDateOnOrBefore(b, a));
  EXPECT_FALSE(IsDateFilled(VDayMonthYear{1, 0, 2000}));

  struct D { double days; int16_t d, m, y; } days[] = {
      {0, 1, 1, 1904}, {366, 1, 1, 1905}, {-1, 31, 12, 1903}, {49710, 6, 2, 2040}, {50000, 22, 11, 2040},
  };
  for (const D& c : days) {
    VDayMonthYear out;
    DaysToDate(&c.days, &out);
    EXPECT_EQ(out.day, c.d) << c.days;
    EXPECT_EQ(out.month, c.m) << c.days;
    EXPECT_EQ(out.year, c.y) << c.days;
    double back = 0;
    DaysToReal(out, &back);
    EXPECT_EQ(back, c.days);
  }
  double nan = NAN, one = 1, two = 2;
  VDayMonthYear out{1, 1, 1};
  DaysToDate(&nan, &out);
  EXPECT_EQ(out.year, 0);
  EXPECT_EQ(MinReal(&nan, &two), 2);
  EXPECT_EQ(MaxReal(&one, &nan), 1);
  EXPECT_EQ(MinReal(&one, &two), 1);
  EXPECT_TRUE(IsNaNReal(&nan));
  EXPECT_FALSE(IsFiniteReal(&nan));
}

}  // namespace
}  // namespace oldmosa
