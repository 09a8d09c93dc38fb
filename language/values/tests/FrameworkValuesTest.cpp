// Value cells to and from framework values.
#include <gtest/gtest.h>

#include <memory>

#include "language/values/FrameworkValues.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/graphics/VPicture.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

using values_test::BytesOf;
using values_test::HandleOf;
using values_test::ValuesTest;

TEST_F(ValuesTest, FrameworkValuesReadIntoCells) {
  ValueCell c;
  mosa::VDuration longDuration;
  longDuration.FromNbSeconds(3000000000LL);
  ASSERT_EQ(ValueCellFromVValue(longDuration, c), 0);
  EXPECT_EQ(c.Kind(), kValueTime);
  EXPECT_EQ(c.longint.value, 0);
  mosa::VDuration negative;
  negative.FromNbSeconds(-5);
  ValueCellFromVValue(negative, c);
  EXPECT_EQ(c.longint.value, -5);

  mosa::VTime moment;
  moment.FromUTCTime(2009, 3, 2, 14, 30, 0, 0);
  ASSERT_EQ(ValueCellFromVValue(moment, c), 0);
  EXPECT_EQ(c.Kind(), kValueDate);
  EXPECT_EQ(c.date.value.day, 2);
  EXPECT_EQ(c.date.value.month, 3);
  EXPECT_EQ(c.date.value.year, 2009);
  mosa::VValueSingle* back = nullptr;
  ASSERT_EQ(NewVValueFromValueCell(c, &back), 0);
  int32_t y, mo, d, h, mi, s, ms;
  static_cast<mosa::VTime*>(back)->GetUTCTime(y, mo, d, h, mi, s, ms);
  EXPECT_EQ((std::vector<int32_t>{y, mo, d, h, mi, s}), (std::vector<int32_t>{2009, 3, 2, 0, 0, 0}));
  delete back;

  // Null values read as the empty value of their cell kind.
  mosa::VBoolean nullBoolean(true);
  nullBoolean.SetNull(true);
  ValueCellFromVValue(nullBoolean, c);
  EXPECT_EQ(c.boolean.value, 0);
  mosa::VLong8 nullLong8(9);
  nullLong8.SetNull(true);
  ValueCellFromVValue(nullLong8, c);
  EXPECT_EQ(c.long8.value, 0);
  mosa::VTime nullTime;
  nullTime.FromUTCTime(2000, 1, 1);
  nullTime.SetNull(true);
  ValueCellFromVValue(nullTime, c);
  EXPECT_EQ(c.date.value.year, 0);
  mosa::VWord word(-3);
  ValueCellFromVValue(word, c);
  EXPECT_EQ(c.Kind(), kValueLong);
  EXPECT_EQ(c.longint.value, -3);

  mosa::VBlobWithPtr empty;
  ASSERT_EQ(ValueCellFromVValue(empty, c), 0);
  EXPECT_EQ(c.Kind(), kValueBlob);
  EXPECT_EQ(c.blob.handle, nullptr);
  mosa::VBlobWithPtr blob("abc", 3, true);
  ASSERT_EQ(ValueCellFromVValue(blob, c), 0);
  EXPECT_EQ(BytesOf(c.blob.handle), "abc");
  ClearValueCell(c);
  MacMemorySetFailAfter(0);
  EXPECT_EQ(ValueCellFromVValue(blob, c), -3);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(c.Kind(), kValueBlob);
  EXPECT_EQ(c.blob.handle, nullptr);

  mosa::VUUID id("00112233445566778899AABBCCDDEEFF");
  ASSERT_EQ(ValueCellFromVValue(id, c), 0);
  EXPECT_EQ(c.Kind(), kValueUnicode);
  EXPECT_EQ(mosa::VString(c.uni.value).ToUTF8(), "00112233445566778899AABBCCDDEEFF");
  ClearValueCell(c);

  mosa::VString text("shared");
  ASSERT_EQ(ValueCellFromVValue(text, c), 0);
  EXPECT_TRUE(mosa::VString::IsBufferShared(c.uni.value.fString));
  ClearValueCell(c);
}

TEST_F(ValuesTest, CellsAssignedToFrameworkValuesOfAFixedKind) {
  ValueCell l;
  InitValueCell(kValueLong, 0, l);
  l.longint.value = 5;
  mosa::VWord word(7);
  EXPECT_EQ(AssignValueCellToVValue(l, word), kValueWrongKind);
  EXPECT_EQ(word.GetWord(), 7);
  ValueCell i;
  InitValueCell(kValueInteger, 0, i);
  i.integer.value = 9;
  EXPECT_EQ(AssignValueCellToVValue(i, word), 0);
  EXPECT_EQ(word.GetWord(), 9);

  // A BLOB cell without a handle empties a framework BLOB.
  mosa::VBlobWithPtr blob("xyz", 3, true);
  ValueCell b;
  InitValueCell(kValueBlob, 0, b);
  EXPECT_EQ(AssignValueCellToVValue(b, blob), 0);
  EXPECT_EQ(blob.GetSize(), 0);
  b.blob.handle = HandleOf("ab");
  b.blob.size = 2;
  EXPECT_EQ(AssignValueCellToVValue(b, blob), 0);
  EXPECT_EQ(blob.GetSize(), 2);
  ClearValueCell(b);

  // A text whose length field is -1 converts all of its handle's bytes.
  ValueCell t;
  t.SetKind(kValueText);
  t.text.length = -1;
  t.text.handle = HandleOf(std::string(33000, 'a'));
  mosa::VString s;
  EXPECT_EQ(AssignValueCellToVValue(t, s), 0);
  EXPECT_EQ(s.GetLength(), 33000);
  mosa::VValueSingle* made = nullptr;
  ASSERT_EQ(NewVValueFromValueCell(t, &made), 0);
  EXPECT_EQ(static_cast<mosa::VString*>(made)->GetLength(), 33000);
  delete made;
  ClearValueCell(t);

  ValueCell undefined;
  EXPECT_EQ(NewVValueFromValueCell(undefined, &made), kValueWrongKind);
  EXPECT_EQ(made, nullptr);
  ValueCell picture;
  InitValueCell(kValuePicture, 0, picture);
  picture.picture.picture->FromBytes("pict", 4);
  mosa::VPicture target;
  EXPECT_EQ(AssignValueCellToVValue(picture, target), 0);
  EXPECT_EQ(target.GetData().size(), 4u);
  ClearValueCell(picture);
}
