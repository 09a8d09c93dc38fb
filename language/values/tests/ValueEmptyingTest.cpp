// Emptying value cells (the kind stays) and reading them as 64-bit integers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/tests/ValuesTestSupport.h"

using values_test::Bool;
using values_test::Long;
using values_test::Long8;
using values_test::Real;
using values_test::Text;
using values_test::ValuesTest;

TEST_F(ValuesTest, EmptyingKeepsTheKindAndFreesTheValue) {
  ValueCell fixed;
  InitValueCell(kValueFixedString, 20, fixed);
  fixed.fixed.chars[0] = 3;
  std::memcpy(fixed.fixed.chars + 1, "abc", 3);
  EmptyValueCell(fixed);
  EXPECT_EQ(fixed.Kind(), kValueFixedString);
  EXPECT_EQ(fixed.fixed.chars[0], 0);
  EXPECT_EQ(fixed.fixed.maxLength, 20);

  ValueCell text = Text("hello");
  ASSERT_NE(text.text.handle, nullptr);
  EmptyValueCell(text);
  EXPECT_EQ(text.Kind(), kValueText);
  EXPECT_EQ(text.text.handle, nullptr);
  EXPECT_EQ(text.text.length, 0);

  ValueCell unicode;
  ASSERT_EQ(SetUnicodeTextValue(mosa::VString("wide"), unicode), 0);
  const int32_t tag = unicode.uni.value.fTag;
  EmptyValueCell(unicode);
  EXPECT_EQ(unicode.Kind(), kValueUnicode);
  EXPECT_EQ(unicode.uni.value.fLength, 0);
  EXPECT_EQ(unicode.uni.value.fString, nullptr);
  EXPECT_NE(unicode.uni.value.fTag, tag);

  struct Case {
    ValueCell cell;
    uint8_t kind;
  } cases[] = {{Real(2.5), kValueReal}, {Long(7), kValueLong}, {Long(9, kValueTime), kValueTime},
               {Long8(-5), kValueLong8}, {Bool(true), kValueBoolean}};
  for (Case& c : cases) {
    EmptyValueCell(c.cell);
    EXPECT_EQ(c.cell.Kind(), c.kind);
    int64_t v = -1;
    GetValueAsLong8(c.cell, &v, true);
    EXPECT_EQ(v, 0) << int(c.kind);
  }
}

TEST_F(ValuesTest, EmptyingAnArrayKeepsElementZeroUnlessItOwnsStorage) {
  ValueCell times;
  ASSERT_EQ(NewArrayValue(times, kValueTimeArray, 0, 4), 0);
  int32_t zero = 3600;
  std::memcpy(ArrayElementAddress(times, 0), &zero, 4);
  EmptyValueCell(times);
  EXPECT_EQ(times.Kind(), kValueTimeArray);
  EXPECT_EQ(times.array.count, 0);
  int32_t kept = 0;
  std::memcpy(&kept, ArrayElementAddress(times, 0), 4);
  EXPECT_EQ(kept, 3600);
  ClearValueCell(times);

  ValueCell texts;
  ASSERT_EQ(NewTextArrayValue(texts, 2), 0);
  ASSERT_TRUE(SetTextArrayElementFromVString(texts, 0, mosa::VString("zero")));
  ASSERT_TRUE(SetTextArrayElementFromVString(texts, 2, mosa::VString("two")));
  EmptyValueCell(texts);
  EXPECT_EQ(texts.array.count, 0);
  auto* element = reinterpret_cast<TextElement*>(ArrayElementAddress(texts, 0));
  EXPECT_EQ(element->handle, nullptr);
  EXPECT_EQ(element->length, 0);
  ClearValueCell(texts);
}

TEST_F(ValuesTest, EmptyingATwoDimensionalArrayLeavesRowZeroEmptied) {
  ValueCell rows;
  ASSERT_EQ(NewTwoDimensionalArrayValue(rows, kValueLongArray, 0), 0);
  // Row 0 only: left as it is.
  EmptyValueCell(rows);
  EXPECT_EQ(rows.array.count, 0);
  ASSERT_EQ(InsertArrayElements(rows, 1, 3), 0);
  ValueCell zero = GetArrayRowCell(rows, 0);
  ASSERT_EQ(zero.Kind(), kValueLongArray);
  ASSERT_EQ(InsertArrayElements(zero, 1, 2), 0);
  SetArrayRowCell(rows, 0, zero);
  EmptyValueCell(rows);
  EXPECT_EQ(rows.Kind(), kValueArray2D);
  EXPECT_EQ(rows.array.count, 0);
  EXPECT_EQ(GetArrayRowCell(rows, 0).array.count, 0);
  ClearValueCell(rows);
}

TEST_F(ValuesTest, SixtyFourBitReading) {
  struct Case {
    ValueCell cell;
    bool booleans;
    bool ok;
    int64_t value;
  } cases[] = {
      {Real(-2.7), false, true, -2},
      {Real(3.0e19), false, true, std::numeric_limits<int64_t>::min()},
      {Real(std::nan("")), false, true, std::numeric_limits<int64_t>::min()},
      {Long8(std::numeric_limits<int64_t>::max()), false, true, std::numeric_limits<int64_t>::max()},
      {Long(-40000), false, true, -40000},
      {Bool(true), true, true, 1},
      {Bool(true), false, false, 0},
      {Long(5, kValueTime), true, false, 0},
  };
  for (Case& c : cases) {
    int64_t v = 99;
    EXPECT_EQ(GetValueAsLong8(c.cell, &v, c.booleans), c.ok) << int(c.cell.Kind());
    EXPECT_EQ(v, c.value) << int(c.cell.Kind());
  }
  ValueCell integer;
  InitValueCell(kValueInteger, 0, integer);
  integer.integer.value = -3;
  EXPECT_TRUE(GetValueAsLong8(integer, nullptr, false));
}
