// Array values: makers, declaring, inserting, deleting, rows, deep copies.
#include <gtest/gtest.h>

#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/tests/ValuesTestSupport.h"

using values_test::BytesOf;
using values_test::ValuesTest;

namespace {
int32_t* Longs(const ValueCell& a) { return reinterpret_cast<int32_t*>(*a.array.block); }
TextElement* Texts(const ValueCell& a) { return reinterpret_cast<TextElement*>(*a.array.block); }
}  // namespace

TEST_F(ValuesTest, StringArrayMakersCheckTheirMaximum) {
  for (int32_t m : {0, 256}) {
    ValueCell c;
    EXPECT_EQ(NewStringArrayValue(c, m, 3), kValueBadCount);
    EXPECT_EQ(c.Kind(), kValueUndefined);
  }
  ValueCell c;
  ASSERT_EQ(NewStringArrayValue(c, 255, 3), 0);
  EXPECT_EQ(StringArrayWidth(c.array.block), 256);
  EXPECT_EQ(GetHandleSize(c.array.block), 2 + 256 * 4);
  ClearValueCell(c);
}

TEST_F(ValuesTest, DeclaringArrays) {
  ValueCell text, strings;
  ASSERT_EQ(DeclareArrayValue(text, kValueString, 0, 2, false), 0);
  EXPECT_EQ(text.Kind(), kValueTextArray);
  ASSERT_EQ(DeclareArrayValue(strings, kValueString, 20, 2, false), 0);
  EXPECT_EQ(strings.Kind(), kValueStringArray);
  EXPECT_EQ(StringArrayWidth(strings.array.block), 22);

  ValueCell longs;
  ASSERT_EQ(DeclareArrayValue(longs, kValueLong, 0, 10, false), 0);
  for (int i = 0; i <= 10; ++i) Longs(longs)[i] = 100 + i;
  ASSERT_EQ(DeclareArrayValue(longs, kValueRealArray, 0, 4, false), 0);
  EXPECT_EQ(longs.Kind(), kValueLongArray);
  EXPECT_EQ(longs.array.count, 4);
  EXPECT_EQ(Longs(longs)[0], 100);
  EXPECT_EQ(Longs(longs)[4], 104);
  EXPECT_EQ(DeclareArrayValue(longs, kValueTextArray, 0, 4, false), kValueWrongKind);
  EXPECT_EQ(longs.array.count, 4);
  ASSERT_EQ(DeclareArrayValue(longs, kValueLong, 0, 4, true), 0);
  EXPECT_EQ(Longs(longs)[0], 100);
  EXPECT_EQ(Longs(longs)[1], 0);
  EXPECT_EQ(Longs(longs)[4], 0);
  ValueCell time;
  ASSERT_EQ(DeclareArrayValue(time, kValueTime, 0, 1, false), 0);
  EXPECT_EQ(time.Kind(), kValueLongArray);
  for (ValueCell* c : {&text, &strings, &longs, &time}) ClearValueCell(*c);
}

TEST_F(ValuesTest, BooleanBlocks) {
  struct Case {
    int32_t n;
    Size bytes;
  };
  for (const Case& c : {Case{15, 4}, Case{16, 4}, Case{32, 6}, Case{0, 4}}) {
    ValueCell b;
    ASSERT_EQ(NewBooleanArrayValue(b, c.n), 0);
    EXPECT_EQ(GetHandleSize(b.array.block), c.bytes) << c.n;
    ClearValueCell(b);
  }
  ValueCell b;
  ASSERT_EQ(DeclareArrayValue(b, kValueBoolean, 0, 0, false), 0);
  ASSERT_EQ(InsertArrayElements(b, 1, 32), 0);
  EXPECT_EQ(GetHandleSize(b.array.block), 64);
  SetBooleanBit(b.array.block, 2, true);
  ASSERT_EQ(InsertArrayElements(b, 1, 3), 0);
  EXPECT_TRUE(GetBooleanBit(b.array.block, 5));
  EXPECT_FALSE(GetBooleanBit(b.array.block, 2));
  ASSERT_EQ(DeleteArrayElements(b, 1, 3), 0);
  EXPECT_TRUE(GetBooleanBit(b.array.block, 2));
  ClearValueCell(b);
}

TEST_F(ValuesTest, InsertingAndDeletingElements) {
  ValueCell a;
  ASSERT_EQ(NewLongArrayValue(a, 5), 0);
  for (int i = 0; i <= 5; ++i) Longs(a)[i] = i + 10;
  ASSERT_EQ(InsertArrayElements(a, 0, 3), 0);
  EXPECT_EQ(a.array.count, 8);
  EXPECT_EQ(Longs(a)[3], 10);  // element 0 moved to 3
  EXPECT_EQ(Longs(a)[0], 0);
  ASSERT_EQ(InsertArrayElements(a, 100, 1), 0);
  EXPECT_EQ(a.array.count, 9);
  EXPECT_EQ(Longs(a)[9], 0);
  EXPECT_EQ(Longs(a)[8], 15);
  EXPECT_EQ(InsertArrayElements(a, 1, -1), kValueBadCount);
  ClearValueCell(a);

  ASSERT_EQ(NewLongArrayValue(a, 5), 0);
  for (int i = 0; i <= 5; ++i) Longs(a)[i] = i;
  EXPECT_EQ(DeleteArrayElements(a, 0, 1), kValueOutOfRange);
  EXPECT_EQ(DeleteArrayElements(a, 6, 1), kValueOutOfRange);
  ASSERT_EQ(DeleteArrayElements(a, 4, 10), 0);
  EXPECT_EQ(a.array.count, 3);
  EXPECT_EQ(GetHandleSize(a.array.block), 4 * 4);
  ClearValueCell(a);

  // Text elements are freed when deleted (the sanitizer sees a leak otherwise); BLOB arrays
  // delete the same way.
  ValueCell texts;
  ASSERT_EQ(NewTextArrayValue(texts, 3), 0);
  for (int i = 1; i <= 3; ++i) SetTextFromBlocks("abc", nullptr, i, 0, TextOf(Texts(texts)[i]));
  ASSERT_EQ(DeleteArrayElements(texts, 2, 1), 0);
  EXPECT_EQ(BytesOf(Texts(texts)[2].handle), "abc");
  ClearValueCell(texts);
  ValueCell blobs;
  ASSERT_EQ(NewArrayValue(blobs, kValueBlobArray, 0, 2), 0);
  reinterpret_cast<Handle*>(*blobs.array.block)[1] = values_test::HandleOf("b1");
  reinterpret_cast<Handle*>(*blobs.array.block)[2] = values_test::HandleOf("b2");
  ASSERT_EQ(DeleteArrayElements(blobs, 1, 1), 0);
  EXPECT_EQ(BytesOf(reinterpret_cast<Handle*>(*blobs.array.block)[1]), "b2");
  ClearValueCell(blobs);
}

TEST_F(ValuesTest, RowsOfTwoDimensionalArraysFollowRowZero) {
  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValueStringArray, 21), 0);
  ArrayHeader* rows = reinterpret_cast<ArrayHeader*>(*grid.array.block);
  ValueCell row0;
  row0.array = rows[0];
  ASSERT_EQ(InsertArrayElements(row0, 1, 3), 0);
  rows[0] = row0.array;
  ASSERT_EQ(InsertArrayElements(grid, 1, 2), 0);
  rows = reinterpret_cast<ArrayHeader*>(*grid.array.block);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(rows[i].kind, kValueStringArray);
    EXPECT_EQ(StringArrayWidth(rows[i].block), 22);
    EXPECT_EQ(rows[i].count, 3);
  }
  // A row that cannot be made removes the rows this call made.
  MacMemorySetFailAfter(2);
  EXPECT_EQ(InsertArrayElements(grid, 3, 3), kValueMemoryShort);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(grid.array.count, 2);
  ClearValueCell(grid);
}

TEST_F(ValuesTest, DeepCopiesAndTheirFailures) {
  ValueCell texts;
  ASSERT_EQ(NewTextArrayValue(texts, 4), 0);
  for (int i = 0; i <= 4; ++i) SetTextFromBlocks("text", nullptr, 4, 0, TextOf(Texts(texts)[i]));
  ValueCell copy;
  ASSERT_TRUE(DuplicateValueCell(texts, copy));
  EXPECT_NE(Texts(copy)[2].handle, Texts(texts)[2].handle);
  EXPECT_EQ(BytesOf(Texts(copy)[2].handle), "text");
  ClearValueCell(copy);
  // The block, then elements 0, 1 and 2 succeed; the third element's copy fails.
  MacMemorySetFailAfter(3);
  EXPECT_FALSE(DuplicateValueCell(texts, copy));
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(copy.Kind(), kValueTextArray);
  EXPECT_EQ(copy.array.count, 0);
  ASSERT_NE(copy.array.block, nullptr);
  EXPECT_EQ(GetHandleSize(copy.array.block), Size(sizeof(TextElement)));
  EXPECT_EQ(BytesOf(Texts(copy)[0].handle), "text");
  ClearValueCell(copy);  // the sanitizer reports any leaked element handle
  ClearValueCell(texts);

  ValueCell uni, uniCopy;
  SetUnicodeTextValue(mosa::VString("abc"), uni);
  ASSERT_TRUE(DuplicateValueCell(uni, uniCopy));
  EXPECT_EQ(uni.uni.value.fString, uniCopy.uni.value.fString);
  EXPECT_FALSE(IsSameValueStorage(uni, uniCopy));
  ClearValueCell(uni);
  ClearValueCell(uniCopy);
}

TEST_F(ValuesTest, SameKindAssignment) {
  ValueCell a, b;
  InitValueCell(kValueFixedString, 10, a);
  InitValueCell(kValueFixedString, 12, b);
  EXPECT_FALSE(AssignSameKindValue(a, b));
  ValueCell t1, t2;
  InitValueCell(kValueText, 0, t1);
  InitValueCell(kValueText, 0, t2);
  SetTextFromBlocks("source", nullptr, 6, 0, TextOf(t1));
  SetTextFromBlocks("old target", nullptr, 10, 0, TextOf(t2));
  Handle own = t2.text.handle;
  ASSERT_TRUE(AssignSameKindValue(t1, t2));
  EXPECT_EQ(t2.text.handle, own);
  EXPECT_EQ(BytesOf(t2.text.handle), "source");
  EXPECT_EQ(t2.text.length, 6);
  ClearValueCell(t1);
  ClearValueCell(t2);
}
