// Text and characters of value cells.
#include <gtest/gtest.h>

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
