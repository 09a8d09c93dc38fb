// Array elements and value conversion: writes, conversions and appends by (array kind, value
// kind, flags), reading elements, the language's assignment, classic and Unicode texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/PointerRecord.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/graphics/VPicture.h"

using values_test::HandleOf;
using values_test::ValuesTest;
using values_test::Bool;
using values_test::Long;
using values_test::Long8;
using values_test::Real;
using values_test::Text;

namespace {

ValueCell Uni(const char* utf8) {
  ValueCell c;
  mosa::VString s;
  s.FromUTF8(utf8);
  SetUnicodeTextValue(s, c);
  return c;
}
ValueCell PString(const std::string& s, uint8_t kind = kValueString, int16_t max = 255) {
  ValueCell c;
  InitValueCell(kind, max, c);
  uint8_t* chars = kind == kValueString ? c.str.chars : c.fixed.chars;
  chars[0] = uint8_t(s.size());
  std::memcpy(chars + 1, s.data(), s.size());
  return c;
}
ValueCell Date(int16_t d, int16_t m, int16_t y) {
  ValueCell c;
  InitValueCell(kValueDate, 0, c);
  c.date.value = DateValue{d, m, y};
  return c;
}
ValueCell Blob(const std::string& bytes) {
  ValueCell c;
  InitValueCell(kValueBlob, 0, c);
  c.blob.handle = HandleOf(bytes);
  c.blob.size = int32_t(bytes.size());
  return c;
}
ValueCell Pointer(uint8_t pointerKind) {
  ValueCell c;
  InitValueCell(kValuePointer, 0, c);
  c.pointer.handle = NewHandleClear(kPointerRecordSize);
  (*c.pointer.handle)[0] = char(pointerKind);
  return c;
}

// One element (or scalar) as "kind:value"; texts longer than 20 as "kind:#length".
std::string Describe(const ValueCell& c) {
  std::string k = std::to_string(c.Kind()) + ":";
  char buffer[64];
  switch (c.Kind()) {
    case kValueReal: std::snprintf(buffer, sizeof buffer, "%g", c.real.value); return k + buffer;
    case kValueInteger: return k + std::to_string(c.integer.value);
    case kValueLong:
    case kValueTime: return k + std::to_string(c.longint.value);
    case kValueLong8: return k + std::to_string(c.long8.value);
    case kValueBoolean: return k + std::to_string(int(c.boolean.value));
    case kValueDate:
      return k + std::to_string(c.date.value.day) + "/" + std::to_string(c.date.value.month) + "/" +
             std::to_string(c.date.value.year);
    case kValueString:
    case kValueText:
    case kValueFixedString:
    case kValueUnicode: {
      mosa::VString s;
      GetValueCellText(c, s);
      if (s.GetLength() > 20) return k + "#" + std::to_string(s.GetLength());
      return k + s.ToUTF8();
    }
    case kValuePicture:
      if (c.picture.picture == nullptr) return k + "none";
      return k + "pic" + std::to_string(c.picture.picture->GetData().size());
    case kValueBlob: return k + "#" + std::to_string(c.blob.size);
    case kValuePointer:
      return k + (c.pointer.handle != nullptr ? std::to_string(int((*c.pointer.handle)[0])) : "none");
    default: return std::to_string(c.Kind());
  }
}

std::string ElementAt(const ValueCell& array, int32_t i) {
  ValueCell e;
  bool owned = false;
  if (GetArrayElementValue(array, i, -1, e, &owned, true) != kValueOK) return "error";
  std::string d = Describe(e);
  if (owned) ClearValueCell(e);
  return d;
}

ValueCell MakeArray(uint8_t kind, int32_t maxLength, int32_t n) {
  ValueCell a;
  EXPECT_EQ(NewArrayValue(a, kind, maxLength, n), 0);
  return a;
}

enum class Path { Write, Convert, Append };

struct Case {
  Path path;
  uint8_t arrayKind;
  int32_t maxLength;  // string arrays
  std::function<ValueCell()> value;
  int32_t flags;
  int32_t failAfter;  // -1: no fault
  int16_t status;
  const char* element;  // element 2 after a write, the target after a conversion, the new last element
};

constexpr int32_t kMove = kValueWriteMove, kConv = kValueWriteConvert, kNum = kValueWriteNumbers,
                  kPic = kValueWriteBlobPicture;

}  // namespace

TEST_F(ValuesTest, WriteConvertAndAppendByKinds) {
  auto text300 = [] { return Text(std::string(300, 'x')); };
  const Case cases[] = {
      // Writing element 2 of three.
      {Path::Write, kValueLongArray, 0, [] { return Real(2.5); }, 0, -1, kValueWrongKind, "9:0"},
      {Path::Write, kValueLongArray, 0, [] { return Real(2.5); }, kConv, -1, 0, "9:2"},
      {Path::Write, kValueLongArray, 0, [] { return Real(3.5); }, kConv | kMove, -1, 0, "9:4"},
      {Path::Write, kValueLongArray, 0, [] { return Long(11, kValueTime); }, kConv, -1, 0, "9:11"},
      {Path::Write, kValueIntegerArray, 0, [] { return Long(70000); }, kConv, -1, 0, "8:4464"},
      {Path::Write, kValueRealArray, 0, [] { return Bool(true); }, kConv, -1, kValueWrongKind, "1:0"},
      {Path::Write, kValueRealArray, 0, [] { return Bool(true); }, kConv | kNum, -1, 0, "1:1"},
      {Path::Write, kValueBooleanArray, 0, [] { return Long(5); }, kConv, -1, kValueWrongKind, "6:0"},
      {Path::Write, kValueBooleanArray, 0, [] { return Long(5); }, kConv | kNum, -1, 0, "6:1"},
      {Path::Write, kValueLong8Array, 0, [] { return Long(-7); }, kConv, -1, 0, "25:-7"},
      {Path::Write, kValueTimeArray, 0, [] { return Long(3600); }, kConv, -1, 0, "11:3600"},
      {Path::Write, kValueDateArray, 0, [] { return Date(1, 2, 2003); }, 0, -1, 0, "4:1/2/2003"},
      {Path::Write, kValueDateArray, 0, [] { return Text("1/2/2003"); }, kConv, -1, kValueWrongKind, "4:0/0/0"},
      {Path::Write, kValueStringArray, 80, text300, kConv, -1, 0, "24:#81"},
      {Path::Write, kValueStringArray, 80, text300, 0, -1, kValueWrongKind, "24:"},
      {Path::Write, kValueStringArray, 80, [] { return PString("abc", kValueFixedString, 3); }, 0, -1, 0, "24:abc"},
      {Path::Write, kValueStringArray, 80, [] { return PString("abc"); }, 0, -1, kValueWrongKind, "24:"},
      {Path::Write, kValueStringArray, 80, [] { return PString("abc"); }, kConv | kMove, -1, 0, "24:abc"},
      {Path::Write, kValueTextArray, 0, [] { return Text("hello"); }, 0, -1, 0, "2:hello"},
      {Path::Write, kValueTextArray, 0, [] { return Text("hello"); }, kMove, -1, 0, "2:hello"},
      {Path::Write, kValueTextArray, 0, [] { return Uni("h\u00e9llo"); }, kConv, -1, 0, "2:h\u00e9llo"},
      {Path::Write, kValueTextArray, 0, [] { return Uni("h\u00e9llo"); }, kConv | kMove, -1, 0, "2:h\u00e9llo"},
      {Path::Write, kValueTextArray, 0, [] { return Date(1, 2, 2003); }, kConv | kMove, -1, kValueWrongKind, "2:"},
      {Path::Write, kValueUnicodeArray, 0, [] { return Text("abc"); }, kConv, -1, 0, "33:abc"},
      {Path::Write, kValueUnicodeArray, 0, [] { return Uni("abc"); }, kMove, -1, 0, "33:abc"},
      {Path::Write, kValuePictureArray, 0, [] { return Blob("PIC"); }, kConv, -1, kValueWrongKind, "10:none"},
      {Path::Write, kValuePictureArray, 0, [] { return Blob("PIC"); }, kConv | kPic | kMove, -1, 0, "10:pic3"},
      {Path::Write, kValueBlobArray, 0, [] { return Blob("four"); }, 0, -1, 0, "30:#4"},
      {Path::Write, kValueBlobArray, 0, [] { return Blob("four"); }, kMove, -1, 0, "30:#4"},
      {Path::Write, kValuePointerArray, 0, [] { return Pointer(3); }, kMove, -1, 0, "23:3"},
      {Path::Write, kValuePointerArray, 0, [] { return Long(3); }, kConv | kMove, -1, kValueWrongKind, "23:0"},
      // Writes under memory faults: a copy fails, a move needs no memory, a failed conversion
      // still consumes the moved value.
      {Path::Write, kValueTextArray, 0, [] { return Text("hello"); }, 0, 0, kValueMemoryShort, "2:"},
      {Path::Write, kValueTextArray, 0, [] { return Text("hello"); }, kMove, 0, 0, "2:hello"},
      {Path::Write, kValueTextArray, 0, [] { return Uni("abc"); }, kConv | kMove, 0, kValueWrongKind, "2:"},
      {Path::Write, kValueBlobArray, 0, [] { return Blob("four"); }, 0, 0, kValueMemoryShort, "30:#0"},
      {Path::Write, kValueBlobArray, 0, [] { return Blob("four"); }, kMove, 0, 0, "30:#4"},
      {Path::Write, kValueTextArray, 0, [] { return PString("abc"); }, kConv | kMove, 0, kValueWrongKind, "2:"},
      // Converting into the element kind.
      {Path::Convert, kValueLongArray, 0, [] { return Real(2.5); }, 0, -1, 0, "9:2"},
      {Path::Convert, kValueIntegerArray, 0, [] { return Real(-2.5); }, 0, -1, 0, "8:-2"},
      {Path::Convert, kValueRealArray, 0, [] { return Long8(int64_t(1) << 33); }, 0, -1, 0, "1:8.58993e+09"},
      {Path::Convert, kValueRealArray, 0, [] { return Bool(true); }, 0, -1, kValueWrongKind, "5"},
      {Path::Convert, kValueRealArray, 0, [] { return Bool(true); }, kNum, -1, 0, "1:1"},
      {Path::Convert, kValueBooleanArray, 0, [] { return Real(0.4); }, kNum, -1, 0, "6:0"},
      {Path::Convert, kValueBooleanArray, 0, [] { return Real(0.6); }, kNum, -1, 0, "6:1"},
      {Path::Convert, kValueLong8Array, 0, [] { return Long(-1); }, 0, -1, 0, "25:-1"},
      {Path::Convert, kValueTimeArray, 0, [] { return Bool(true); }, kNum, -1, kValueWrongKind, "5"},
      {Path::Convert, kValueStringArray, 81, text300, 0, -1, 0, "24:#81"},
      {Path::Convert, kValueTextArray, 0, [] { return Uni("\u00fcber"); }, 0, -1, 0, "2:\u00fcber"},
      {Path::Convert, kValueTextArray, 0, [] { return Date(1, 1, 2000); }, 0, -1, kValueWrongKind, "5"},
      {Path::Convert, kValueUnicodeArray, 0, [] { return PString("abc"); }, 0, -1, 0, "33:abc"},
      {Path::Convert, kValuePictureArray, 0, [] { return Blob("PIC"); }, kPic, -1, 0, "10:pic3"},
      {Path::Convert, kValuePictureArray, 0, [] { return Blob(""); }, kPic, -1, 0, "10:none"},
      {Path::Convert, kValueDateArray, 0, [] { return Date(3, 4, 1999); }, 0, -1, 0, "4:3/4/1999"},
      {Path::Convert, kValueTextArray, 0, [] { return PString("abc"); }, 0, 0, kValueWrongKind, "5"},
      {Path::Convert, kValueTextArray, 0, [] { return Text("abc"); }, 0, 0, kValueWrongKind, "5"},
      // Appending after one element.
      {Path::Append, kValueRealArray, 0, [] { return Bool(true); }, 0, -1, 0, "1:1"},
      {Path::Append, kValueRealArray, 0, [] { return Bool(false); }, 0, -1, 0, "1:0"},
      {Path::Append, kValueTextArray, 0, [] { return Date(1, 2, 2003); }, 0, -1, kValueWrongKind, nullptr},
      {Path::Append, kValueLongArray, 0, [] { return Real(2.5); }, 0, -1, 0, "9:2"},
      {Path::Append, kValueIntegerArray, 0, [] { return Long(70000); }, 0, -1, 0, "8:4464"},
      {Path::Append, kValueBooleanArray, 0, [] { return Long(0); }, 0, -1, 0, "6:0"},
      {Path::Append, kValueBooleanArray, 0, [] { return Real(0.6); }, 0, -1, 0, "6:1"},
      {Path::Append, kValueLong8Array, 0, [] { return Long8(-5); }, 0, -1, 0, "25:-5"},
      {Path::Append, kValueRealArray, 0, [] { return Long8(-5); }, 0, -1, 0, "1:-5"},
      {Path::Append, kValueLong8Array, 0, [] { return Long(5); }, 0, -1, kValueWrongKind, nullptr},
      {Path::Append, kValueLongArray, 0, [] { return Long(60, kValueTime); }, 0, -1, 0, "9:60"},
      {Path::Append, kValueTimeArray, 0, [] { return Long(60, kValueTime); }, 0, -1, 0, "11:60"},
      {Path::Append, kValueDateArray, 0, [] { return Date(5, 6, 2007); }, 0, -1, 0, "4:5/6/2007"},
      {Path::Append, kValueStringArray, 80, text300, 0, -1, 0, "24:#81"},
      {Path::Append, kValueStringArray, 80, [] { return Uni("abc"); }, 0, -1, 0, "24:abc"},
      {Path::Append, kValueUnicodeArray, 0, [] { return Text("abc"); }, 0, -1, 0, "33:abc"},
      {Path::Append, kValueTextArray, 0, [] { return Uni("abc"); }, 0, -1, 0, "2:abc"},
      {Path::Append, kValueTextArray, 0, [] { return PString("abc", kValueFixedString, 5); }, 0, -1, 0, "2:abc"},
      {Path::Append, kValuePictureArray, 0, [] { return Blob("PIC"); }, 0, -1, 0, "10:pic3"},
      {Path::Append, kValuePointerArray, 0, [] { return Pointer(4); }, 0, -1, 0, "23:4"},
      {Path::Append, kValueBlobArray, 0, [] { return Blob("PIC"); }, 0, -1, kValueWrongKind, nullptr},
      // Appending under memory faults: nothing is appended.
      {Path::Append, kValueLongArray, 0, [] { return Long(1); }, 0, 0, kValueMemoryShort, nullptr},
      {Path::Append, kValueTextArray, 0, [] { return Text("abc"); }, 0, 0, kValueMemoryShort, nullptr},
      {Path::Append, kValueTextArray, 0, [] { return Text("abc"); }, 0, 1, kValueMemoryShort, nullptr},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index++);
    ValueCell value = c.value();
    ValueCell array = MakeArray(c.arrayKind, c.maxLength, c.path == Path::Write ? 3 : 1);
    if (c.path == Path::Append && c.arrayKind == kValueTextArray) {
      // Element 1 holds a text, so the growth is a real resize.
      ValueCell first = Text("first");
      ASSERT_EQ(SetArrayElementValue(array, 1, -1, first, kMove), 0);
    }
    std::string before = ElementAt(array, 2 <= array.array.count ? 2 : 1);
    MacMemorySetFailAfter(c.failAfter);
    switch (c.path) {
      case Path::Write: {
        int16_t status = SetArrayElementValue(array, 2, -1, value, c.flags);
        MacMemorySetFailAfter(-1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ElementAt(array, 2), c.element);
        if (status != 0) EXPECT_EQ(ElementAt(array, 2), before);
        if (c.flags & kMove) EXPECT_EQ(value.Kind(), kValueUndefined);
        break;
      }
      case Path::Convert: {
        ValueCell target;
        bool ok = ConvertValueCellToKind(value, target, ElementKindOfArrayKind(c.arrayKind), c.maxLength, c.flags);
        MacMemorySetFailAfter(-1);
        EXPECT_EQ(ok ? 0 : kValueWrongKind, c.status);
        EXPECT_EQ(Describe(target), c.element);
        ClearValueCell(target);
        break;
      }
      case Path::Append: {
        int32_t n = array.array.count;
        int16_t status = AppendValueCellToArray(array, value);
        MacMemorySetFailAfter(-1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(array.array.count, status == 0 ? n + 1 : n);
        if (c.element != nullptr) EXPECT_EQ(ElementAt(array, array.array.count), c.element);
        break;
      }
    }
    ClearValueCell(value);  // a consumed value is undefined: nothing is freed twice
    ClearValueCell(array);
  }
}

TEST_F(ValuesTest, ReadingElements) {
  ValueCell ints = MakeArray(kValueIntegerArray, 0, 5);
  reinterpret_cast<int16_t*>(*ints.array.block)[3] = -4;
  ValueCell e;
  bool owned = true;
  ASSERT_EQ(GetArrayElementValue(ints, 3, -1, e, &owned, false), 0);
  EXPECT_EQ(Describe(e), "9:-4");
  EXPECT_FALSE(owned);
  ASSERT_EQ(GetArrayElementValue(ints, 3, -1, e, &owned, true), 0);
  EXPECT_EQ(Describe(e), "8:-4");
  EXPECT_EQ(GetArrayElementValue(ints, 6, -1, e, &owned, true), kValueOutOfRange);
  EXPECT_EQ(e.Kind(), kValueUndefined);
  EXPECT_EQ(GetArrayElementValue(ints, -1, -1, e, &owned, true), kValueOutOfRange);
  ClearValueCell(ints);

  // Row 2, column 3 of a two-dimensional integer array is an integer, whatever the flag.
  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValueIntegerArray, 0), 0);
  ASSERT_EQ(InsertArrayElements(grid, 1, 2), 0);
  ValueCell row = GetArrayRowCell(grid, 2);
  ASSERT_EQ(InsertArrayElements(row, 1, 4), 0);
  SetArrayRowCell(grid, 2, row);
  ValueCell seven;
  InitValueCell(kValueInteger, 0, seven);
  seven.integer.value = 7;
  ASSERT_EQ(SetArrayElementValue(grid, 2, 3, seven, 0), 0);
  ASSERT_EQ(GetArrayElementValue(grid, 2, 3, e, &owned, false), 0);
  EXPECT_EQ(Describe(e), "8:7");
  ASSERT_EQ(GetArrayElementValue(grid, 2, -1, e, &owned, false), 0);
  EXPECT_EQ(e.Kind(), kValueIntegerArray);
  EXPECT_EQ(e.array.count, 4);
  EXPECT_EQ(GetArrayElementValue(grid, 2, 5, e, &owned, false), kValueOutOfRange);
  ClearValueCell(grid);

  // A pointer element is read into storage of the reader's own.
  ValueCell pointers = MakeArray(kValuePointerArray, 0, 1);
  ValueCell p = Pointer(9);
  ASSERT_EQ(SetArrayElementValue(pointers, 1, -1, p, kMove), 0);
  ASSERT_EQ(GetArrayElementValue(pointers, 1, -1, e, &owned, true), 0);
  EXPECT_TRUE(owned);
  EXPECT_EQ(Describe(e), "23:9");
  ClearValueCell(e);
  EXPECT_EQ(ElementAt(pointers, 1), "23:9");
  ClearValueCell(pointers);
}

TEST_F(ValuesTest, ElementBeyondTheCountIsOutOfRange) {
  ValueCell longs = MakeArray(kValueLongArray, 0, 3);
  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValueLongArray, 0), 0);
  ASSERT_EQ(InsertArrayElements(grid, 1, 3), 0);
  for (int32_t column : {-1, 1}) {
    for (ValueCell* a : {&longs, &grid}) {
      ValueCell v = Long(1);
      EXPECT_EQ(SetArrayElementValue(*a, 4, column, v, 0), kValueOutOfRange);
      ValueCell t = Text("moved");
      EXPECT_EQ(SetArrayElementValue(*a, 4, column, t, kMove | kConv), kValueOutOfRange);
      EXPECT_EQ(t.Kind(), kValueUndefined);
    }
  }
  ClearValueCell(longs);
  ClearValueCell(grid);
}

TEST_F(ValuesTest, WritingWholeRows) {
  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValueStringArray, 20), 0);
  ASSERT_EQ(InsertArrayElements(grid, 1, 2), 0);
  ValueCell strings = MakeArray(kValueStringArray, 20, 2);
  ValueCell abc = PString("abc", kValueFixedString, 20);
  ASSERT_EQ(SetArrayElementValue(strings, 1, -1, abc, 0), 0);
  ASSERT_EQ(SetArrayElementValue(grid, 1, -1, strings, 0), 0);  // a deep copy
  EXPECT_EQ(ElementAt(GetArrayRowCell(grid, 1), 1), "24:abc");
  EXPECT_NE(GetArrayRowCell(grid, 1).array.block, strings.array.block);
  ASSERT_EQ(SetArrayElementValue(grid, 2, -1, strings, kMove), 0);  // the storage given
  EXPECT_EQ(strings.Kind(), kValueUndefined);
  ValueCell texts = MakeArray(kValueTextArray, 0, 1);
  ValueCell hi = Text("hi");
  ASSERT_EQ(SetArrayElementValue(texts, 1, -1, hi, kMove), 0);
  EXPECT_EQ(SetArrayElementValue(grid, 0, -1, texts, 0), kValueWrongKind);
  ASSERT_EQ(SetArrayElementValue(grid, 0, -1, texts, kConv | kMove), 0);
  ValueCell row0 = GetArrayRowCell(grid, 0);
  EXPECT_EQ(row0.Kind(), kValueStringArray);
  EXPECT_EQ(ElementAt(row0, 1), "24:hi");
  EXPECT_EQ(texts.Kind(), kValueUndefined);
  ClearValueCell(grid);
}

TEST_F(ValuesTest, AssigningValueCells) {
  struct Case {
    std::function<ValueCell()> target, source;
    bool retype;
    int32_t flags;
    int16_t status;
    const char* after;
  };
  const Case cases[] = {
      {[] { return Real(1); }, [] { return Long(3); }, false, 0, kValueWrongKind, "1:1"},
      {[] { return Real(1); }, [] { return Long(3); }, true, 0, 0, "9:3"},
      {[] { return Real(1); }, [] { return Long(3); }, true, kMove, 0, "9:3"},
      {[] { return Real(1); }, [] { return Long(3); }, false, kConv, 0, "1:3"},
      {[] { return Bool(false); }, [] { return Long(3); }, false, kConv, kValueWrongKind, "6:0"},
      {[] { return Bool(false); }, [] { return Long(3); }, false, kConv | kNum, 0, "6:1"},
      {[] { return Text("old"); }, [] { return Text("new"); }, false, 0, 0, "2:new"},
      {[] { return Text("old"); }, [] { return Text("new"); }, false, kMove, 0, "2:new"},
      {[] { return Text("old"); }, [] { return Uni("new"); }, false, kConv | kMove, 0, "2:new"},
      {[] { return Text("old"); }, [] { return Uni("new"); }, false, kMove, kValueWrongKind, "2:old"},
      {[] { return PString("", kValueFixedString, 3); }, [] { return Text("abcdef"); }, false, kConv, 0, "24:abc"},
      {[] { return PString("", kValueFixedString, 3); }, [] { return Text("abcdef"); }, true, kConv, 0, "2:abcdef"},
      {[] { return PString("x", kValueFixedString, 3); }, [] { return PString("ab", kValueFixedString, 5); }, false, 0,
       kValueWrongKind, "24:x"},
      {[] { return Uni("u"); }, [] { return PString("abc"); }, false, kConv, 0, "33:abc"},
      {[] { return ValueCell(); }, [] { return Text("any"); }, false, kConv, 0, "2:any"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index++);
    ValueCell target = c.target(), source = c.source();
    EXPECT_EQ(AssignValueCell(target, source, c.retype, c.flags), c.status);
    EXPECT_EQ(Describe(target), c.after);
    if (c.flags & kMove) EXPECT_EQ(source.Kind(), kValueUndefined);
    ClearValueCell(source);
    ClearValueCell(target);
  }
}

TEST_F(ValuesTest, TextArraysToUnicodeAndBack) {
  ValueCell texts = MakeArray(kValueTextArray, 0, 0);
  const std::string items[] = {"", "plain", "caf\x8e", std::string(32000, 'z')};
  for (const std::string& s : items) ASSERT_EQ(AppendBytesToArrayValue(texts, s.data(), int32_t(s.size())), 0);
  ValueCell original;
  ASSERT_TRUE(DuplicateValueCell(texts, original));

  bool changed = false;
  ASSERT_EQ(ConvertValueCellText(true, texts, true, &changed), 0);
  EXPECT_TRUE(changed);
  ASSERT_EQ(texts.Kind(), kValueUnicodeArray);
  mosa::VString cafe;
  ASSERT_EQ(GetTextArrayElement(texts, 3, cafe), 0);
  EXPECT_EQ(cafe.ToUTF8(), "caf\u00e9");
  ASSERT_EQ(ConvertValueCellText(false, texts, true, &changed), 0);
  ASSERT_EQ(texts.Kind(), kValueTextArray);
  ASSERT_EQ(texts.array.count, 4);
  for (int32_t i = 1; i <= 4; ++i) {
    TextElement a = reinterpret_cast<TextElement*>(*texts.array.block)[i];
    TextElement b = reinterpret_cast<TextElement*>(*original.array.block)[i];
    EXPECT_EQ(values_test::BytesOf(a.handle), values_test::BytesOf(b.handle)) << i;
  }
  ValueCell number = Long(1);
  EXPECT_EQ(ConvertValueCellText(true, number, true, &changed), 0);
  EXPECT_FALSE(changed);

  // A two-dimensional array converted without freeing leaves the original rows to their owner.
  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValueTextArray, 0), 0);
  ASSERT_EQ(InsertArrayElements(grid, 1, 1), 0);
  ValueCell row = GetArrayRowCell(grid, 1);
  ASSERT_EQ(AppendBytesToArrayValue(row, "r", 1), 0);
  SetArrayRowCell(grid, 1, row);
  ValueCell view = grid;
  ASSERT_EQ(ConvertValueCellText(true, view, false, &changed), 0);
  EXPECT_NE(view.array.block, grid.array.block);
  EXPECT_EQ(GetArrayRowCell(view, 1).Kind(), kValueUnicodeArray);
  EXPECT_EQ(ElementAt(GetArrayRowCell(view, 1), 1), "33:r");
  EXPECT_EQ(ElementAt(GetArrayRowCell(grid, 1), 1), "2:r");
  ClearValueCell(view);
  // Rows that cannot be converted never leave the copy sharing a row with the original.
  view = grid;
  MacMemorySetFailAfter(1);  // the copy of the rows only
  EXPECT_EQ(ConvertValueCellText(true, view, false, &changed), kValueMemoryShort);
  MacMemorySetFailAfter(-1);
  for (int32_t i = 0; i <= 1; ++i) EXPECT_NE(GetArrayRowCell(view, i).array.block, GetArrayRowCell(grid, i).array.block);
  ClearValueCell(view);
  EXPECT_EQ(ElementAt(GetArrayRowCell(grid, 1), 1), "2:r");
  ClearValueCell(grid);
  ClearValueCell(texts);
  ClearValueCell(original);
}

TEST_F(ValuesTest, TypedElementAccess) {
  ValueCell reals = MakeArray(kValueRealArray, 0, 0);
  ASSERT_EQ(AppendRealToArrayValue(reals, -2.7), 0);
  EXPECT_EQ(GetNumericArrayElementAsLong(reals, 1), -2);
  EXPECT_EQ(GetNumericArrayElementAsReal(reals, 1), -2.7);
  EXPECT_EQ(GetNumericArrayElementAsLong(reals, 2), 0);
  EXPECT_EQ(GetIntegerArrayElement(reals, 1), 0);
  ClearValueCell(reals);

  ValueCell strings = MakeArray(kValueStringArray, 10, 1);
  EXPECT_TRUE(SetTextArrayElementFromPString(strings, 1, reinterpret_cast<const uint8_t*>("\x0f" "fifteen-letters")));
  uint8_t buffer[256];
  ASSERT_EQ(GetStringArrayElement(strings, 1, buffer, 6), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]), "fifte");
  ASSERT_EQ(GetTextArrayElementBytes(strings, 1, buffer, 256), 0);
  EXPECT_EQ(buffer[0], 11);
  EXPECT_FALSE(SetTextArrayElementFromPString(strings, 2, buffer));
  ClearValueCell(strings);

  ValueCell texts = MakeArray(kValueTextArray, 0, 1);
  Handle h = HandleOf("from a handle");
  ASSERT_TRUE(SetTextArrayElementFromHandle(texts, 1, h));
  Handle out = NewHandle(3);
  ASSERT_EQ(GetTextArrayElementHandle(texts, 1, out), 0);
  EXPECT_EQ(values_test::BytesOf(out), "from a handle");
  EXPECT_TRUE(SetTextArrayElementFromVString(texts, 1, mosa::VString("vs")));
  ASSERT_EQ(GetTextArrayElementHandle(texts, 1, out), 0);
  EXPECT_EQ(values_test::BytesOf(out), "vs");
  mosa::VString s("x");
  EXPECT_EQ(GetTextArrayElement(texts, 0, s), 0);
  EXPECT_TRUE(s.IsEmpty());
  DisposeHandle(h);
  DisposeHandle(out);
  ClearValueCell(texts);

  ValueCell booleans = MakeArray(kValueBooleanArray, 0, 0);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(AppendBooleanToArrayValue(booleans, i % 3 == 0), 0);
  EXPECT_TRUE(GetBooleanArrayElement(booleans, 37));
  EXPECT_FALSE(GetBooleanArrayElement(booleans, 38));
  EXPECT_EQ(GetHandleSize(booleans.array.block), 2 * ((39 + 17) / 16));
  ClearValueCell(booleans);
}

TEST_F(ValuesTest, RealBlocksInTheExtendedForm) {
  Handle doubles = NewHandle(3 * 8);
  const double values[] = {1.5, -2.25, 1e300};
  std::memcpy(*doubles, values, sizeof values);
  Handle block = doubles;
  ASSERT_EQ(RealArrayToExtended80(block), 0);
  ASSERT_NE(block, doubles);
  EXPECT_EQ(GetHandleSize(block), 30);
  Handle extended = block;
  ASSERT_EQ(Extended80ToRealArray(block), 0);
  ASSERT_EQ(GetHandleSize(block), 24);
  EXPECT_EQ(std::memcmp(*block, values, sizeof values), 0);
  DisposeHandle(doubles);
  DisposeHandle(extended);
  DisposeHandle(block);

  // Counts past the 16-bit range stop at 32767 elements, never at a negative count.
  Handle big = NewHandleClear(40000 * 8);
  block = big;
  ASSERT_EQ(RealArrayToExtended80(block), 0);
  EXPECT_EQ(GetHandleSize(block), 32767 * 10);
  DisposeHandle(block);
  DisposeHandle(big);

  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValueRealArray, 0), 0);
  ASSERT_EQ(InsertArrayElements(grid, 1, 2), 0);
  Handle rows = grid.array.block;
  MacMemorySetFailAfter(2);  // the row copy and row 0 succeed, row 1 fails
  EXPECT_NE(RealRowsToExtended80(rows, grid.array.count), 0);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(rows, grid.array.block);
  ASSERT_EQ(RealRowsToExtended80(rows, grid.array.count), 0);
  ASSERT_NE(rows, grid.array.block);
  for (int32_t i = 0; i <= 2; ++i) {
    ArrayHeader r = reinterpret_cast<ArrayHeader*>(*rows)[i];
    EXPECT_EQ(GetHandleSize(r.block), GetHandleSize(GetArrayRowCell(grid, i).array.block) / 8 * 10);
    DisposeHandle(r.block);
  }
  DisposeHandle(rows);
  ClearValueCell(grid);
}
