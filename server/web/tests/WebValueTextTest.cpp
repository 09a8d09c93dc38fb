// Values as the web writes them, and texts into cells by the cell's kind.
#include <gtest/gtest.h>

#include "language/values/ValueCell.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "server/web/WebLanguageRuntime.h"

namespace {

std::string WebText(const ValueCell& cell) {
  mosa::VString text;
  WebValueCellToText(cell, text);
  return text.ToUTF8();
}

TEST(WebValueTextTest, ValuesAsText) {
  ValueCell cell;
  EXPECT_EQ(WebText(cell), "");  // undefined
  InitValueCell(kValueReal, 0, cell);
  cell.real.value = 5050;
  EXPECT_EQ(WebText(cell), "5050");
  cell.real.value = 2.5;
  EXPECT_EQ(WebText(cell), "2.5");
  InitValueCell(kValueLong, 0, cell);
  cell.longint.value = -42;
  EXPECT_EQ(WebText(cell), "-42");
  InitValueCell(kValueBoolean, 0, cell);
  cell.boolean.value = 1;
  EXPECT_EQ(WebText(cell), "1");
  InitValueCell(kValueLong8, 0, cell);
  cell.long8.value = int64_t(1) << 40;
  EXPECT_EQ(WebText(cell), "1099511627776");
  ValueCell text;
  SetUnicodeTextValue(mosa::VString("<b>é"), text);
  EXPECT_EQ(WebText(text), "<b>é");
  ClearValueCell(text);
}

TEST(WebValueTextTest, TextsIntoCellsByKind) {
  struct Case {
    uint8_t kind;
    const char* text;
    int64_t expected;
  } cases[] = {
      {kValueLong, "42", 42},     {kValueLong, "x", 0},          {kValueInteger, "-7", -7},
      {kValueBoolean, "0", 0},    {kValueBoolean, "FALSE", 0},   {kValueBoolean, "no", 1},
      {kValueLong8, "1099511627776", int64_t(1) << 40},          {kValueReal, "2.5e1", 25},
  };
  for (const Case& c : cases) {
    ValueCell cell;
    InitValueCell(c.kind, 0, cell);
    WebTextToValueCell(mosa::VString(c.text), cell);
    ASSERT_EQ(cell.Kind(), c.kind) << c.text;
    int64_t got = 0;
    switch (c.kind) {
      case kValueLong: got = cell.longint.value; break;
      case kValueInteger: got = cell.integer.value; break;
      case kValueBoolean: got = cell.boolean.value; break;
      case kValueLong8: got = cell.long8.value; break;
      case kValueReal: got = int64_t(cell.real.value); break;
    }
    EXPECT_EQ(got, c.expected) << int(c.kind) << " " << c.text;
  }
  // A kind without a text form of its own becomes Unicode text.
  ValueCell undefined;
  WebTextToValueCell(mosa::VString("abc"), undefined);
  EXPECT_EQ(undefined.Kind(), kValueUnicode);
  EXPECT_EQ(WebText(undefined), "abc");
  ClearValueCell(undefined);
}

}  // namespace
