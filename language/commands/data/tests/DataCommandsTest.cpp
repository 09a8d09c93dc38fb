// Text, number, conversion and date commands run through the dispatcher.
#include "language/commands/data/tests/DataCommandsFixture.h"

#include <climits>
#include <cmath>

using namespace data_commands_test;

namespace {

using DataCommandsTest = DataCommandsFixture;

// ---- Text

TEST_P(DataCommandsTest, PositionOfText) {
  EXPECT_EQ(RunLong(15, {Text(u"lo"), Text(u"hello lo")}), 4);
  EXPECT_EQ(RunLong(15, {Text(u"lo"), Text(u"hello lo"), Long(5)}), 7);
  EXPECT_EQ(RunLong(15, {Text(u"lo"), Text(u"hello lo"), Long(-3)}), 4);  // below 1 counts as 1
  EXPECT_EQ(RunLong(15, {Text(u"lo"), Text(u"hello"), Long(9)}), 0);      // beyond the end
  EXPECT_EQ(RunLong(15, {Text(u"x"), Text(u"abc"), Star()}), 0);
  EXPECT_EQ(RunLong(15, {Text(u"c"), Text(u"abc"), Star()}), 3);
  // The language's comparison ignores case; the star compares code units.
  EXPECT_EQ(RunLong(15, {Text(u"LO"), Text(u"hello")}), 4);
  EXPECT_EQ(RunLong(15, {Text(u"LO"), Text(u"hello"), Star()}), 0);
  EXPECT_EQ(RunLong(15, {Text(u"LO"), Text(u"hello"), Long(1), Star()}), 0);

  // The found length goes to parameter 4: a value cell is not assignable (45), so writing is
  // seen; an empty pattern gives 0 without writing it.
  ValueCell* length = Long(77);
  {
    ValueCell* result = Cell();
    CommandCallBlock call = Call(15, {Text(u"ll"), Text(u"hello"), Long(1), length}, result);
    EXPECT_EQ(ExecuteCommand(call), kErrParameterNotAssignable);
  }
  EXPECT_EQ(RunLong(15, {Text(u""), Text(u"hello"), Long(1), length}), 0);
  EXPECT_EQ(RunLong(15, {Text(u"ll"), Text(u"hello"), Long(1), Star()}), 3);
}

TEST_P(DataCommandsTest, ReplaceDeleteInsertExtractOverwrite) {
  EXPECT_EQ(RunText(233, {Text(u"aXbXc"), Text(u"X"), Text(u"--")}), u"a--b--c");
  EXPECT_EQ(RunText(233, {Text(u"aXbXc"), Text(u"X"), Text(u""), Long(1)}), u"abXc");
  EXPECT_EQ(RunText(233, {Text(u"aXbXc"), Text(u"X"), Text(u"y"), Long(0)}), u"aXbXc");
  EXPECT_EQ(RunText(233, {Text(u"ab"), Text(u"abc"), Text(u"y")}), u"ab");
  EXPECT_EQ(RunText(233, {Text(u"aaa"), Text(u"a"), Text(u"aa"), Star()}), u"aaaaaa");
  EXPECT_EQ(RunText(233, {Text(u"aXbxc"), Text(u"x"), Text(u"-")}), u"a-b-c");
  EXPECT_EQ(RunText(233, {Text(u"aXbxc"), Text(u"x"), Text(u"-"), Star()}), u"aXb-c");
  EXPECT_EQ(RunText(233, {Text(u"aXbxc"), Text(u"x"), Text(u"-"), Long(5), Star()}), u"aXb-c");
  EXPECT_EQ(RunText(13, {Text(u"abC")}), u"ABC");
  EXPECT_EQ(RunText(14, {Text(u"AbC")}), u"abc");

  struct Cut {
    int32_t command;
    const char16_t* text;
    int32_t a, b;
    const char16_t* expected;
  } cuts[] = {
      {232, u"abcdef", 2, 3, u"aef"},  {232, u"abcdef", 0, 2, u"cdef"}, {232, u"abcdef", 5, 99, u"abcd"},
      {232, u"abcdef", 9, 2, u"abcdef"}, {232, u"abcdef", 2, -1, u"abcdef"},
      {12, u"abcdef", 2, 3, u"bcd"},   {12, u"abcdef", -4, 2, u"ab"},   {12, u"abcdef", 5, 100, u"ef"},
      {12, u"abcdef", 7, 1, u""},      {12, u"abcdef", 2, -1, u""},     {12, u"abcdef", 3, 0, u""},
  };
  for (const Cut& c : cuts)
    EXPECT_EQ(RunText(c.command, {Text(c.text), Long(c.a), Long(c.b)}), c.expected) << c.command << " " << c.a;
  EXPECT_EQ(RunText(12, {Text(u"abcdef"), Long(3)}), u"cdef");

  EXPECT_EQ(RunText(231, {Text(u"abc"), Text(u"XY"), Long(2)}), u"aXYbc");
  EXPECT_EQ(RunText(231, {Text(u"abc"), Text(u"XY"), Long(50)}), u"abcXY");
  EXPECT_EQ(RunText(231, {Text(u"abc"), Text(u"XY"), Long(-2)}), u"XYabc");
  EXPECT_EQ(RunText(231, {Text(u"abc"), Text(u""), Long(2)}), u"abc");

  // Overwriting never lengthens the text.
  EXPECT_EQ(RunText(234, {Text(u"abcdef"), Text(u"XY"), Long(2)}), u"aXYdef");
  EXPECT_EQ(RunText(234, {Text(u"abcdef"), Text(u"XYZ"), Long(5)}), u"abcdXY");
  EXPECT_EQ(RunText(234, {Text(u"abcdef"), Text(u"XY"), Long(0)}), u"abcdef");
  EXPECT_EQ(RunText(234, {Text(u""), Text(u"XY"), Long(1)}), u"");
}

TEST_P(DataCommandsTest, CharactersCodesAndLength) {
  EXPECT_EQ(RunText(90, {Long(65)}), u"A");
  if (GetParam()) {
    EXPECT_EQ(RunText(90, {Long(0xFFFD)}), std::u16string(1, char16_t(0xFFFD)));
    EXPECT_EQ(RunLong(91, {Text(u"\u00e9t\u00e9")}), 0xE9);
  }
  for (int32_t code : {65534, 65535, 70000, -1}) EXPECT_EQ(RunText(90, {Long(code)}), u"") << code;
  EXPECT_EQ(RunLong(91, {Text(u"")}), 0);
  EXPECT_EQ(RunLong(91, {Text(u"Bc")}), 66);
  EXPECT_EQ(RunLong(16, {Text(u"hello")}), 5);
  EXPECT_EQ(RunLong(16, {Long(12345)}), 0);
}

// ---- Numbers

TEST_P(DataCommandsTest, IntegerAndFractionalParts) {
  struct Case {
    int32_t command;
    double x, expected;
  } cases[] = {
      {8, 2.999999999999999, 3}, {8, -2.5, -3}, {8, 7.75, 7}, {8, 0, 0}, {8, 2e13 + 0.5, 2e13},
      {9, 3.25, 0.25},      {9, -3.25, 0.25}, {9, 5, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RunReal(c.command, {Real(c.x)}), c.expected) << c.command << " " << c.x;
}

TEST_P(DataCommandsTest, RoundingTruncationRemainderAbsolute) {
  EXPECT_DOUBLE_EQ(RunReal(94, {Real(2.345), Real(2)}), 2.35);
  EXPECT_DOUBLE_EQ(RunReal(94, {Real(-2.5), Real(0)}), -3);
  EXPECT_DOUBLE_EQ(RunReal(94, {Real(1234), Real(-2)}), 1200);
  EXPECT_DOUBLE_EQ(RunReal(95, {Real(2.349), Real(2)}), 2.34);
  EXPECT_DOUBLE_EQ(RunReal(95, {Real(-2.341), Real(2)}), -2.35);  // toward minus infinity

  EXPECT_EQ(RunLong(98, {Long(-7), Long(2)}), -1);
  EXPECT_EQ(RunLong(98, {Long(INT32_MIN), Long(-1)}), 0);  // no trap
  EXPECT_DOUBLE_EQ(RunReal(98, {Real(7.5), Real(2)}), 0);
  EXPECT_DOUBLE_EQ(RunReal(98, {Real(6.5), Real(2)}), 0);
  EXPECT_DOUBLE_EQ(RunReal(98, {Real(-7), Real(2)}), -1);
  EXPECT_TRUE(std::isnan(RunReal(98, {Long(7), Long(0)})));

  EXPECT_EQ(RunLong(99, {Long(-5)}), 5);
  EXPECT_EQ(RunLong(99, {Long(INT32_MIN)}), INT32_MIN);
  EXPECT_DOUBLE_EQ(RunReal(99, {Real(-2.5)}), 2.5);
}

TEST_P(DataCommandsTest, FunctionsNotAndRandom) {
  EXPECT_DOUBLE_EQ(RunReal(21, {Real(0)}), 1);
  EXPECT_DOUBLE_EQ(RunReal(539, {Real(9)}), 3);
  EXPECT_TRUE(std::isnan(RunReal(539, {Real(-1)})));
  ValueCell* r = Run(34, {Long(0)});
  EXPECT_EQ(r->Kind(), kValueBoolean);
  EXPECT_EQ(r->boolean.value, 1);
  int32_t last = -1;
  for (int i = 0; i < 200; ++i) {
    const int32_t v = RunLong(100, {});
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 32767);
    EXPECT_NE(v, last);
    last = v;
  }
}

TEST_P(DataCommandsTest, ComparisonTolerance) {
  const double before = fDatabase.root->GetRealComparisonPrecision();
  Run(623, {Real(0.01)});
  EXPECT_EQ(fDatabase.root->GetRealComparisonPrecision(), before);
  Run(623, {Real(0.0005)});
  EXPECT_EQ(fDatabase.root->GetRealComparisonPrecision(), 0.0005);
  Run(623, {Real(-1)});
  EXPECT_EQ(fDatabase.root->GetRealComparisonPrecision(), 0.0005);
}

TEST_P(DataCommandsTest, EuroConversion) {
  EXPECT_DOUBLE_EQ(RunReal(676, {Real(12.345), Text(u"EUR"), Text(u"EUR")}), 12.345);
  EXPECT_DOUBLE_EQ(RunReal(676, {Real(10), Text(u"EUR"), Text(u"DEM")}), 19.56);
  EXPECT_DOUBLE_EQ(RunReal(676, {Real(1), Text(u"EUR"), Text(u"ITL")}), 1936);
  EXPECT_DOUBLE_EQ(RunReal(676, {Real(100), Text(u"FRF"), Text(u"EUR")}), 15.24);
  EXPECT_DOUBLE_EQ(RunReal(676, {Real(100), Text(u"DEM"), Text(u"FRF")}), 335.39);
  EXPECT_DOUBLE_EQ(RunReal(676, {Real(100), Text(u"EUR"), Text(u"USD")}), 0);
  EXPECT_DOUBLE_EQ(RunReal(676, {Real(100), Text(u"USD"), Text(u"DEM")}), 0);
}

// ---- Conversions

TEST_P(DataCommandsTest, TextToNumber) {
  struct Case {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"  $1,234.50 ", 1234.5}, {u"12abc34", 1234}, {u"1e5", 100000}, {u"1e", 1},   {u"1 e5", 15},
      {u"2E-3", 0.002},         {u"1e5e6", 100000}, {u"-12-3", -12},   {u"+5", 5},    {u"1.2.3", 1.23},
      {u"", 0},                 {u"abc", 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RunReal(11, {Text(c.text)}), c.expected) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  EXPECT_DOUBLE_EQ(RunReal(11, {Text(u"1.234,5"), Text(u",")}), 1234.5);
  EXPECT_DOUBLE_EQ(RunReal(11, {Long(42)}), 42);
  ValueCell* yes = Cell();
  InitValueCell(kValueBoolean, 0, *yes);
  yes->boolean.value = 1;
  EXPECT_DOUBLE_EQ(RunReal(11, {yes}), 1);
}

TEST_P(DataCommandsTest, ValueToText) {
  EXPECT_EQ(RunText(10, {Real(3.0)}), u"3");
  EXPECT_EQ(RunText(10, {Long(-42)}), u"-42");
  EXPECT_EQ(RunText(10, {Text(u"same")}), u"same");
  EXPECT_EQ(RunText(10, {Real(1234.5), Text(u"###,##0.00")}), u"1,234.50");
  EXPECT_EQ(RunText(10, {Real(0.5), Text(u"&xml")}), u"0.5");
  ValueCell* undefinedResult = Run(10, {Cell()});
  EXPECT_EQ(undefinedResult->Kind(), kValueUndefined);
}

// ---- Dates

TEST_P(DataCommandsTest, AddToDate) {
  struct Case {
    DateValue from;
    int32_t y, m, d;
    DateValue expected;
  } cases[] = {
      {{31, 1, 2007}, 0, 1, 0, {28, 2, 2007}},  {{31, 1, 2008}, 0, 1, 0, {29, 2, 2008}},
      {{15, 1, 2007}, 0, -1, 0, {15, 12, 2006}}, {{15, 3, 2007}, 0, 12, 0, {15, 3, 2008}},
      {{15, 3, 2007}, 0, -13, 0, {15, 2, 2006}}, {{0, 0, 0}, 0, 0, 0, {0, 0, 0}},
      {{10, 5, 1}, -1, 0, 5, {0, 0, 0}},        {{28, 2, 2007}, 0, 0, 2, {2, 3, 2007}},
      {{1, 1, 2000}, 1, 0, -1, {31, 12, 2000}}, {{0, 3, 2007}, 0, 0, 1, {1, 3, 2007}},
  };
  for (const Case& c : cases) {
    const DateValue r = RunDate(393, {Date(c.from.day, c.from.month, c.from.year), Long(c.y), Long(c.m), Long(c.d)});
    EXPECT_EQ(r.day, c.expected.day) << c.from.day << "/" << c.from.month << "/" << c.from.year;
    EXPECT_EQ(r.month, c.expected.month) << c.from.day << "/" << c.from.month << "/" << c.from.year;
    EXPECT_EQ(r.year, c.expected.year) << c.from.day << "/" << c.from.month << "/" << c.from.year;
  }
}

TEST_P(DataCommandsTest, DateFieldsAndWeekday) {
  EXPECT_EQ(RunLong(23, {Date(17, 12, 2026)}), 17);
  EXPECT_EQ(RunLong(24, {Date(17, 12, 2026)}), 12);
  EXPECT_EQ(RunLong(25, {Date(17, 12, 2026)}), 2026);
  EXPECT_EQ(RunLong(114, {Date(0, 0, 0)}), 2);
  EXPECT_EQ(RunLong(114, {Date(1, 1, 1904)}), 6);    // a Friday
  EXPECT_EQ(RunLong(114, {Date(18, 12, 2026)}), 6);  // a Friday
  EXPECT_EQ(RunLong(114, {Date(20, 12, 2026)}), 1);  // a Sunday
  EXPECT_EQ(RunLong(114, {Date(1, 1, 1900)}), 2);    // a Monday, before day 0
}

TEST_P(DataCommandsTest, DefaultCenturyAndTimes) {
  ValueCell* unused = Run(392, {Long(19), Long(130)});
  (void)unused;
  EXPECT_EQ(oldmosa::DefaultCentury, 19);
  EXPECT_EQ(oldmosa::DefaultCenturyPivot, 30);
  Run(392, {Long(0), Long(-5)});
  EXPECT_EQ(oldmosa::DefaultCentury, 0);
  EXPECT_EQ(oldmosa::DefaultCenturyPivot, 0);

  ValueCell* t = Run(179, {Text(u"01:02:03")});
  EXPECT_EQ(t->Kind(), kValueTime);
  EXPECT_EQ(t->longint.value, 3723);
  EXPECT_FALSE(RunText(180, {Long(3723)}).empty());
  ValueCell* now = Run(33, {});
  EXPECT_EQ(now->Kind(), kValueDate);
  EXPECT_GE(now->date.value.year, 2000);
}

INSTANTIATE_TEST_SUITE_P(Modes, DataCommandsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Unicode" : "EightBit"; });

}  // namespace
