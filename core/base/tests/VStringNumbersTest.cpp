// Strings read as numbers, times, dates and booleans, and written from them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/base/tests/ApplicationResources.h"
#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/values/EngineHostLink.h"

namespace oldmosa {
namespace {

// A host that answers the century request with pivot 30, century 19.
int16_t CenturyHost(int16_t selector, PluginCallBlock* b) {
  if (selector == 531) {
    b->param1 = 30;
    b->param2 = 19;
  }
  return 0;
}

class StringNumbers : public ::testing::Test {
 protected:
  test::ScopedResourceFile fApplicationFile;  // the time words of list 149
  void SetUp() override {
    ResetTextConversionSettings();
    ResetIndexedStringCache();
    SetHostEntries(CenturyHost, nullptr);
  }
  void TearDown() override {
    ResetTextConversionSettings();
    SetHostEntries(nullptr, nullptr);
  }
  static std::u16string Text(const VString& s) {
    std::u16string out;
    for (int32_t i = 1; i <= s.GetLength(); ++i) out += s.GetUniChar(i);
    return out;
  }
  VStr<255> s;
};

TEST_F(StringNumbers, GetLongGetLong8AndGetReal) {
  struct Case {
    const char* text;
    int32_t asLong;
    int64_t asLong8;
    double asReal;
  };
  const Case cases[] = {
      {"12.7", 12, 12, 12.7},
      {"-12", -12, -12, -12.0},
      {"1e3", 1000, 13, 1000.0},
      {"1.5e1", 10, 1, 15.0},        // the fraction is dropped before the exponent
      {"abc", 0, 0, 0.0},
      {"0-5", -5, -5, -5.0},         // a minus counts while the value is still 0
      {"3.14.15", 3, 3, 3.14},       // a second separator ends the real
      {"-2.5e-1", 0, -2, -0.25},     // 2 x 10^-1 cut to its integer part
      {"12345678901", int32_t(uint32_t(12345678901ull)), 12345678901, 12345678901.0},
      {"-7.9", -7, -7, -7.9},
      {"1e20", INT32_MIN, 120, 1e20},  // out of the 32-bit range
      {"1e100", INT32_MIN, 1100, 1e100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    s.FromCString(c.text, kCharSet_Mac);
    EXPECT_EQ(s.GetLong(kCurrentElement), c.asLong);
    EXPECT_EQ(s.GetLong8(kCurrentElement), c.asLong8);
    EXPECT_DOUBLE_EQ(s.GetReal(kCurrentElement), c.asReal);
  }
}

TEST_F(StringNumbers, CommaAsDecimalSeparator) {
  GetTextConversionSettings().fDecimalSeparator = u",";
  s.FromCString("1,5", kCharSet_Mac);
  EXPECT_EQ(s.GetLong(kCurrentElement), 1);
  EXPECT_DOUBLE_EQ(s.GetReal(kCurrentElement), 1.5);
  s.FromReal(2.5, kCurrentElement);
  EXPECT_EQ(Text(s), u"2,5");
}

TEST_F(StringNumbers, ParsersReadOnlyTheFirst79Characters) {
  std::string text(79, '0');
  text += "7";
  s.FromCString(text.c_str(), kCharSet_Mac);
  EXPECT_EQ(s.GetLong(kCurrentElement), 0);
}

TEST_F(StringNumbers, GetHour) {
  struct Case {
    const char16_t* text;
    int32_t seconds;
  };
  const Case cases[] = {
      {u"12:30:15", 45015}, {u"-0:30", -1800},      {u"12", kNotATime},  {u"12:60", kNotATime},
      {u"25:00", 90000},    {u"1:02 PM", 46920},    {u"12 PM", 86400},   {u"9 am", 32400},
      {u"1:", kNotATime},   {u"1:2:3:4", kNotATime}, {u"1x:00", kNotATime}, {u":30", kNotATime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    s.FromUniCString(c.text);
    EXPECT_EQ(s.GetHour(kCurrentElement), c.seconds);
  }
  s.SetNull(true, kCurrentElement);
  EXPECT_EQ(s.GetHour(kCurrentElement), kNotATime);
}

TEST_F(StringNumbers, GetDate) {
  struct Case {
    int32_t order;
    const char* text;
    int16_t day, month, year;
  };
  const Case cases[] = {
      {0, "12/25/2020", 25, 12, 2020}, {0, "12/25", 0, 0, 0},       {0, "13/1/2020", 1, 13, 2020},
      {1, "25/12/2020", 25, 12, 2020}, {2, "2020/12/25", 25, 12, 2020}, {0, "1/2/29", 2, 1, 2029},
      {0, "1/2/30", 2, 1, 1930},       {0, "1/0/2020", 0, 0, 0},     {0, "1/2/3/4", 0, 0, 0},
      {0, "1/x/2020", 0, 0, 0},        {0, "-1/2/2020", 0, 0, 0},    {9, "1/2/2020", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GetTextConversionSettings().fDateOrder = c.order;
    s.FromCString(c.text, kCharSet_Mac);
    VDayMonthYear d{9, 9, 9};
    s.GetDate(d, kCurrentElement);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.year, c.year);
  }
}

TEST_F(StringNumbers, GetBooleanAndFromBoolean) {
  for (const char* yes : {"TRUE", "true", "1", "True"}) {
    s.FromCString(yes, kCharSet_Mac);
    EXPECT_TRUE(s.GetBoolean(kCurrentElement)) << yes;
  }
  for (const char* no : {"0", "yes", "", "truer"}) {
    s.FromCString(no, kCharSet_Mac);
    EXPECT_FALSE(s.GetBoolean(kCurrentElement)) << no;
  }
  s.FromBoolean(1, kCurrentElement);
  EXPECT_TRUE(s.GetBoolean(kCurrentElement));
  s.FromBoolean(0, kCurrentElement);
  EXPECT_FALSE(s.GetBoolean(kCurrentElement));
  EXPECT_GT(s.GetLength(), 0);
}

TEST_F(StringNumbers, IntegerFormats) {
  struct Case {
    int32_t value;
    int32_t format;
    const char16_t* text;
  };
  const Case cases[] = {
      {255, 18, u"FF"},          {255, 20, u"000000FF"},       {4660, 18, u"34"},
      {0, 17, u""},              {1413830740, 16, u"TEXT"},    {-1, 17, u"FFFFFFFF"},
      {-1, 21, u"00000000FFFFFFFF"}, {INT32_MIN, 0, u"-2147483648"}, {0, 0, u"0"},
      {5, 1, u"5.00000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SCOPED_TRACE(c.format);
    s.FromLongFormatted(c.value, c.format);
    EXPECT_EQ(Text(s), c.text);
  }
  s.FromULongFormatted(0xFFFFFFFFu, 0);
  EXPECT_EQ(Text(s), u"4294967295");
  s.FromLong8Formatted(-1, 21);
  EXPECT_EQ(Text(s), u"FFFFFFFFFFFFFFFF");
  s.FromLong8(0, int32_t(0x80000000u), kCurrentElement);
  EXPECT_EQ(Text(s), u"-9223372036854775808");
}

TEST_F(StringNumbers, RealFormats) {
  struct Case {
    double value;
    int32_t format;
    const char16_t* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.1, 3, u"0.1"},
      {-0.0, 3, u"0"},
      {1e20, 3, u"1E+20"},
      {std::nan(""), 3, u"NaN"},
      {inf, 3, u"+\u221E"},
      {-inf, 1, u"-\u221E"},
      {2.5, 1, u"2.50000000000000"},
      {2.5, 2, u"2.500000E+00"},
      {3e9, 0, u"3000000000"},
      {-7.9, 0, u"-7"},
      {1e300, 0, u"-9223372036854775808"},  // out of any integer range
      {std::nan(""), 18, u"00"},
      {255.9, 18, u"FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SCOPED_TRACE(c.format);
    s.FromRealFormatted(c.value, c.format, -1);
    EXPECT_EQ(Text(s), c.text);
  }
  s.FromRealFormatted(2.5, 1, 2);
  EXPECT_EQ(Text(s), u"2.50");
}

TEST_F(StringNumbers, SettersClearTheNullFlag) {
  s.SetNull(true, kCurrentElement);
  s.FromLong(-2147483647 - 1, kCurrentElement);
  EXPECT_FALSE(s.IsNull(kCurrentElement));
  EXPECT_EQ(Text(s), u"-2147483648");
  s.SetNull(true, kCurrentElement);
  s.FromHour(3600, kCurrentElement);
  EXPECT_FALSE(s.IsNull(kCurrentElement));
  EXPECT_EQ(s.GetHour(kCurrentElement), 3600);
}

}  // namespace
}  // namespace oldmosa
