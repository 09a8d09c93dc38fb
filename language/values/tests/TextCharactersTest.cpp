// Text and characters of value cells.
#include <gtest/gtest.h>

#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VUniString.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/tests/ValuesTestSupport.h"

using values_test::BytesOf;
using values_test::HandleOf;
using values_test::ValuesTest;

namespace {
ValueCell Text(const std::string& bytes) {
  ValueCell c;
  InitValueCell(kValueText, 0, c);
  SetTextFromBlocks(bytes.data(), nullptr, int32_t(bytes.size()), 0, TextOf(c));
  return c;
}
}  // namespace

TEST_F(ValuesTest, CharactersOfTexts) {
  ValueCell t = Text(std::string("ab\0d", 4));
  ValueCell out;
  for (bool unicode : {false, true}) {
    EXPECT_EQ(GetCharacterAt(t, 0, out, unicode), kValueOutOfRange);
    EXPECT_EQ(GetCharacterAt(t, 5, out, unicode), kValueOutOfRange);
    ClearValueCell(out);
  }
  EXPECT_EQ(GetCharacterAt(t, 3, out, false), kValueOutOfRange);
  EXPECT_EQ(out.Kind(), kValueString);
  EXPECT_EQ(out.str.chars[0], 0);
  ASSERT_EQ(GetCharacterAt(t, 2, out, false), 0);
  EXPECT_EQ(out.str.chars[1], 'b');
  ASSERT_EQ(GetCharacterAt(t, 2, out, true), 0);
  EXPECT_EQ(out.Kind(), kValueUnicode);
  ClearValueCell(out);

  ValueCell empty = Text("");
  EXPECT_EQ(SetCharacterAt(t, 1, empty, false), kValueEmptyReplacement);
  EXPECT_EQ(SetCharacterAt(t, 1, empty, true), kValueEmptyReplacement);
  EXPECT_EQ(BytesOf(t.text.handle), std::string("ab\0d", 4));
  ValueCell z = Text("z");
  ASSERT_EQ(SetCharacterAt(t, 1, z, false), 0);
  ASSERT_EQ(SetCharacterAt(t, 4, z, true), 0);
  EXPECT_EQ(BytesOf(t.text.handle), std::string("zb\0z", 4));
  EXPECT_EQ(SetCharacterAt(t, 5, z, false), kValueOutOfRange);
  ClearValueCell(t);
  ClearValueCell(z);

  ValueCell uni;
  SetUnicodeTextValue(mosa::VString(u"\U0001F600"), uni);
  int32_t length = 0;
  ASSERT_EQ(GetTextLength(uni, &length, true), 0);
  EXPECT_EQ(length, 2);
  ValueCell x;
  SetUnicodeTextValue(mosa::VString("x"), x);
  ASSERT_EQ(SetCharacterAt(uni, 1, x, true), 0);
  EXPECT_EQ(uni.uni.value.fString[0], u'x');
  ClearValueCell(uni);
  ClearValueCell(x);
  ValueCell l;
  InitValueCell(kValueLong, 0, l);
  EXPECT_EQ(GetTextLength(l, &length, true), kValueWrongKind);
}

TEST_F(ValuesTest, TextFormsOfCells) {
  ValueCell t = Text(std::string(300, 'p'));
  uint8_t p[256];
  EXPECT_FALSE(TextCellToPascalString(t, p, 256, false));
  EXPECT_TRUE(TextCellToPascalString(t, p, 256, true));
  EXPECT_EQ(p[0], 255);
  Handle h = nullptr;
  ASSERT_TRUE(TextCellToHandle(t, &h));
  EXPECT_EQ(GetHandleSize(h), 300);
  DisposeHandle(h);
  ClearValueCell(t);

  Handle big = HandleOf(std::string(40000, 'd'));
  int16_t length = 0;
  Handle copy = nullptr;
  ASSERT_TRUE(DuplicateTextStorage(-1, big, TextRef{length, copy}));
  EXPECT_EQ(length, -1);
  EXPECT_EQ(GetHandleSize(copy), 40000);
  EXPECT_TRUE(CopyTextStorage(TextRef{length, copy}, 0, nullptr));
  EXPECT_EQ(copy, nullptr);
  DisposeHandle(big);
}

TEST_F(ValuesTest, UnicodeModeCharactersKeepTheCellsKind) {
  // A string and a fixed string take the replaced text back in their own kind.
  ValueCell fixed;
  InitValueCell(kValueFixedString, 4, fixed);
  std::memcpy(fixed.fixed.chars, "\x04" "abcd", 5);
  ValueCell s;
  InitValueCell(kValueString, 0, s);
  std::memcpy(s.str.chars, "\x02" "xy", 3);
  ValueCell e;
  SetUnicodeTextValue(mosa::VString(u"\u00e9"), e);
  ASSERT_EQ(SetCharacterAt(fixed, 2, e, true), 0);
  EXPECT_EQ(fixed.Kind(), kValueFixedString);
  EXPECT_EQ(fixed.fixed.maxLength, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(fixed.fixed.chars + 1), fixed.fixed.chars[0]), "a\x8e" "cd");
  ASSERT_EQ(SetCharacterAt(s, 1, e, true), 0);
  EXPECT_EQ(s.Kind(), kValueString);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.str.chars + 1), s.str.chars[0]), "\x8e" "y");
  ClearValueCell(e);
}

TEST_F(ValuesTest, ClassicValuesFromTextCells) {
  oldmosa::VText value;
  ValueCell t = Text("caf\x8e");
  ASSERT_TRUE(SetClassicValueFromTextCell(t, value));
  mosa::VString out;
  oldmosa::VStringFromClassicText(value, out);
  EXPECT_EQ(out.ToUTF8(), "caf\u00e9");
  ClearValueCell(t);

  ValueCell uni;
  SetUnicodeTextValue(mosa::VString(u"\u20ac1"), uni);
  ASSERT_TRUE(SetClassicValueFromTextCell(uni, value));
  oldmosa::VStringFromClassicText(value, out);
  EXPECT_EQ(out.ToUTF8(), "\u20ac1");
  ClearValueCell(uni);

  ValueCell empty = Text("");
  ASSERT_TRUE(SetClassicValueFromTextCell(empty, value));
  EXPECT_EQ(value.GetLength(), 0);

  ValueCell number;
  InitValueCell(kValueLong, 0, number);
  SetClassicValueFromTextCell(uni, value);
  EXPECT_FALSE(SetClassicValueFromTextCell(number, value));
  EXPECT_EQ(value.GetLength(), 0);

  // The library's bridge: a missing block clears the value.
  oldmosa::SetClassicValueFromUniBlock(value, u"ab", 2);
  EXPECT_EQ(value.GetLength(), 2);
  oldmosa::SetClassicValueFromUniBlock(value, nullptr, 5);
  EXPECT_EQ(value.GetLength(), 0);
}
