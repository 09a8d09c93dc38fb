// Value cells: kinds, empty values, storage ownership, copies and shared storage.
#include <gtest/gtest.h>

#include "core/base/system/TokenItems.h"
#include "core/base/system/ToolboxHost.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/graphics/VPicture.h"

using values_test::ValuesTest;

TEST_F(ValuesTest, InitGivesTheEmptyValueOfEachKind) {
  ValueCell c;
  InitValueCell(kValueOldPicture, 0, c);
  EXPECT_EQ(c.Kind(), kValuePicture);
  ASSERT_NE(c.picture.picture, nullptr);
  EXPECT_TRUE(c.picture.picture->IsEmpty());
  ClearValueCell(c);

  std::memset(c.raw, 0xAB, sizeof c.raw);
  InitValueCell(kValueNumeric, 0, c);
  EXPECT_EQ(c.Kind(), kValueString);
  EXPECT_EQ(c.str.chars[0], 0);

  InitValueCell(kValueBlobArray, 0, c);
  EXPECT_EQ(c.Kind(), kValueBlobArray);
  EXPECT_EQ(c.array.count, 0);
  ASSERT_NE(c.array.block, nullptr);
  EXPECT_EQ(GetHandleSize(c.array.block), Size(sizeof(Handle)));
  ClearValueCell(c);
  EXPECT_EQ(c.Kind(), kValueUndefined);
  EXPECT_EQ(c.array.block, nullptr);

  // String arrays: 4 and 5 share element size 6 and report 5; 5 and 6 do not.
  ValueCell a4, a5, a6;
  InitValueCell(kValueStringArray, 4, a4);
  InitValueCell(kValueStringArray, 5, a5);
  InitValueCell(kValueStringArray, 6, a6);
  int16_t m4, m5, m6;
  GetValueKindAndMaxLength(a4, &m4);
  GetValueKindAndMaxLength(a5, &m5);
  GetValueKindAndMaxLength(a6, &m6);
  EXPECT_EQ(m4, 5);
  EXPECT_EQ(m5, 5);
  EXPECT_EQ(m6, 7);
  EXPECT_TRUE(IsSameValueType(a4, a5));
  EXPECT_FALSE(IsSameValueType(a5, a6));
  EXPECT_TRUE(IsSameDeclaredType(kValueStringArray, 4, kValueStringArray, 5));
  EXPECT_FALSE(IsSameDeclaredType(kValueStringArray, 5, kValueStringArray, 6));
  ClearValueCell(a4);
  ClearValueCell(a5);
  ClearValueCell(a6);

  // A string array outside 1..255 leaves the cell undefined.
  InitValueCell(kValueStringArray, 0, c);
  EXPECT_EQ(c.Kind(), kValueUndefined);
  InitValueCell(kValueUnicode, 0, c);
  ValueCell d;
  InitValueCell(kValueUnicode, 0, d);
  EXPECT_NE(c.uni.value.fTag, d.uni.value.fTag);
}

TEST_F(ValuesTest, KindMappings) {
  struct Case {
    uint8_t kind;
    int32_t maxLength;
    bool ok;
    uint8_t arrayKind;
  };
  const Case cases[] = {{kValueTime, 0, true, kValueLongArray},     {kValueFixedString, 0, true, kValueTextArray},
                        {kValueFixedString, 10, true, kValueStringArray}, {kValueUndefined, 0, false, kValueUndefined},
                        {kValueNumeric, 0, true, kValueRealArray},  {kValueTimeArray, 0, true, kValueTimeArray},
                        {kValueReservedArray, 0, false, kValueReservedArray}, {kValueArray2D, 0, false, kValueArray2D}};
  for (const Case& c : cases) {
    uint8_t k = c.kind;
    EXPECT_EQ(ArrayKindOfValueKind(k, c.maxLength), c.ok) << int(c.kind);
    EXPECT_EQ(k, c.arrayKind) << int(c.kind);
  }
  EXPECT_EQ(ElementKindOfArrayKind(kValueArray2D), kValueUndefined);
  EXPECT_EQ(ElementKindOfArrayKind(kValueTimeArray), kValueTime);
  EXPECT_TRUE(IsArrayValueKind(kValueReservedArray));
  EXPECT_FALSE(IsArrayValueKind(kValuePointer));
}

TEST_F(ValuesTest, TextModeOfTwoDimensionalArrays) {
  ValueCell uni2d, text2d, uni;
  ASSERT_EQ(NewTwoDimensionalArrayValue(uni2d, kValueUnicodeArray, 0), 0);
  ASSERT_EQ(NewTwoDimensionalArrayValue(text2d, kValueTextArray, 0), 0);
  InitValueCell(kValueUnicode, 0, uni);
  bool answer = true;
  IsTextValueInMode(true, uni, &answer);
  EXPECT_FALSE(answer);
  IsTextValueInMode(true, uni2d, &answer);
  EXPECT_FALSE(answer);
  IsTextValueInMode(false, uni2d, &answer);
  EXPECT_TRUE(answer);
  IsTextValueInMode(true, text2d, &answer);
  EXPECT_TRUE(answer);
  ClearValueCell(uni2d);
  ClearValueCell(text2d);
}

TEST_F(ValuesTest, CopyingSharesAndClearingRetags) {
  ValueCell source, target;
  SetUnicodeTextValue(mosa::VString("shared text"), source);
  CopyValueCellFields(source, target);
  EXPECT_TRUE(IsSameValueStorage(source, target));
  ClearValueCell(target);  // drops the one reference both held: the source is now a borrowed view
  EXPECT_EQ(target.Kind(), kValueUndefined);
  target.SetKind(kValueUnicode);
  EXPECT_NE(target.uni.value.fTag, source.uni.value.fTag);
  EXPECT_FALSE(IsSameValueStorage(source, target));

  // Two empty texts without handles share "nothing"; a text and a BLOB never share.
  ValueCell t1, t2, b;
  InitValueCell(kValueText, 0, t1);
  InitValueCell(kValueText, 0, t2);
  InitValueCell(kValueBlob, 0, b);
  EXPECT_TRUE(IsSameValueStorage(t1, t2));
  EXPECT_FALSE(IsSameValueStorage(t1, b));

  // A fixed string of maximum length 10 copies at most 10 characters.
  ValueCell f, g;
  InitValueCell(kValueFixedString, 10, f);
  f.fixed.chars[0] = 20;
  std::memset(f.fixed.chars + 1, 'x', 20);
  std::memset(g.raw, 0xEE, sizeof g.raw);
  CopyValueCellFields(f, g);
  EXPECT_EQ(g.fixed.chars[0], 10);
  EXPECT_EQ(g.fixed.chars[11], 0xEE);
}

TEST_F(ValuesTest, BlobSizes) {
  ValueCell c;
  InitValueCell(kValueBlob, 0, c);
  EXPECT_EQ(SetBlobSize(c, 0, false, 0), 0);
  EXPECT_EQ(c.blob.handle, nullptr);
  ASSERT_EQ(SetBlobSize(c, 3, true, 0x11), 0);
  (*c.blob.handle)[1] = 0x22;
  ASSERT_EQ(SetBlobSize(c, 5, true, 0xFF), 0);
  EXPECT_EQ(values_test::BytesOf(c.blob.handle), std::string("\x11\x22\x11\xFF\xFF"));
  EXPECT_EQ(c.blob.size, 5);
  EXPECT_EQ(SetBlobSize(c, 0, false, 0), 0);
  ASSERT_NE(c.blob.handle, nullptr);
  EXPECT_EQ(GetHandleSize(c.blob.handle), 0);
  EXPECT_EQ(c.blob.size, 0);
  MacMemorySetFailAfter(0);
  EXPECT_EQ(SetBlobSize(c, 100, false, 0), kValueMemoryShort);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(c.blob.size, 0);
  ClearValueCell(c);
  ValueCell notBlob;
  InitValueCell(kValueLong, 0, notBlob);
  EXPECT_EQ(SetBlobSize(notBlob, 4, false, 0), kValueWrongKind);
}

TEST_F(ValuesTest, ValueCellListsAndTextArraysFreeEverything) {
  Handle list = NewHandleClear(Size(4 * sizeof(ValueCell)));
  auto* cells = reinterpret_cast<ValueCell*>(*list);
  for (int i = 0; i < 4; ++i) cells[i] = ValueCell();
  SetTextFromBlocks("abc", nullptr, 3, 0, TextOf(cells[0]));
  cells[0].SetKind(kValueText);
  ASSERT_EQ(NewTextArrayValue(cells[1], 2), 0);
  TextElement* e = reinterpret_cast<TextElement*>(*cells[1].array.block);
  SetTextFromBlocks("x", nullptr, 1, 0, TextOf(e[1]));
  SetTextFromBlocks("yy", nullptr, 2, 0, TextOf(e[2]));
  SetUnicodeTextValue(mosa::VString("u"), cells[2]);
  cells[3].SetKind(kValueLong);
  int32_t last = 2;
  DisposeValueCellList(list, last);  // the sanitizer reports any leak or double free
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(last, -1);
}

TEST_F(ValuesTest, TokenItemCellsAreCopiedFieldByFieldThroughTheHost) {
  std::vector<uint8_t> item(oldmosa::kTokenItemSize, 0), copy(oldmosa::kTokenItemSize, 0xEE);
  item[0] = 2;
  ValueCell c;
  InitValueCell(kValueFixedString, 255, c);
  c.fixed.chars[0] = 255;
  std::memset(c.fixed.chars + 1, 'q', 255);
  std::memcpy(item.data() + 2, c.raw, oldmosa::kTokenItemSize - 2);
  oldmosa::CopyTokenItem(item.data(), copy.data());
  EXPECT_EQ(copy[2], kValueFixedString);
  EXPECT_EQ(0, std::memcmp(copy.data() + 4, item.data() + 4, 2 + 1 + 255));
  // Bytes the kind does not use stay as they were.
  ValueCell l;
  InitValueCell(kValueLong, 0, l);
  l.longint.value = 77;
  std::memcpy(item.data() + 2, l.raw, oldmosa::kTokenItemSize - 2);
  copy.assign(oldmosa::kTokenItemSize, 0xEE);
  oldmosa::CopyTokenItem(item.data(), copy.data());
  int32_t v;
  std::memcpy(&v, copy.data() + 2 + 4, 4);
  EXPECT_EQ(v, 77);
  EXPECT_EQ(copy[2], kValueLong);
  EXPECT_EQ(copy[2 + 20], 0xEE);
}

TEST_F(ValuesTest, UnicodeStorageMadePrivate) {
  mosa::VString s("hello");
  s.EnsureSize(40);
  ValueCell c;
  SetUnicodeTextValue(s, c);
  int32_t tag = c.uni.value.fTag;
  ASSERT_TRUE(mosa::VString::IsBufferShared(c.uni.value.fString));
  EXPECT_TRUE(MakeUnicodeStoragePrivate(c));
  EXPECT_FALSE(mosa::VString::IsBufferShared(c.uni.value.fString));
  EXPECT_EQ(c.uni.value.fCapacity, 5);
  EXPECT_NE(c.uni.value.fTag, tag);
  EXPECT_EQ(mosa::VString(c.uni.value).ToUTF8(), "hello");
  EXPECT_EQ(s.ToUTF8(), "hello");
  ClearValueCell(c);
}
