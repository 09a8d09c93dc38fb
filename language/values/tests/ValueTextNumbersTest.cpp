// Text of value cells and their numeric views.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text/intl/IntlServices.h"
#include "design/services/PStringRoutines.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/tests/ValuesTestSupport.h"

using values_test::BytesOf;
using values_test::HandleOf;
using values_test::ValuesTest;

TEST_F(ValuesTest, HandlesStoredAsTextAreCutAt32000) {
  struct Case {
    int32_t size;
    bool leadAt31999;  // byte 31999 starts a two-byte character (Japanese manager)
    int32_t kept;
  };
  const Case cases[] = {{40000, false, 32000}, {32000, false, 32000}, {40000, true, 31999}, {100, false, 100}};
  for (const Case& c : cases) {
    if (c.leadAt31999) {
      ASSERT_TRUE(values_test::UseTwoByteScript());
    }
    std::string bytes(size_t(c.size), 'a');
    if (c.leadAt31999) bytes[31999] = char(0x82);  // a Shift-JIS lead byte after single bytes
    int16_t length = 99;
    Handle handle = nullptr;
    SetTextFromHandle(HandleOf(bytes), TextRef{length, handle});
    EXPECT_EQ(length, c.kept) << c.size;
    EXPECT_EQ(GetHandleSize(handle), c.kept);
    DisposeHandle(handle);
  }
  int16_t length = 7;
  Handle handle = HandleOf("x");
  DisposeHandle(handle);
  SetTextFromHandle(nullptr, TextRef{length, handle});
  EXPECT_EQ(length, 0);
  EXPECT_EQ(handle, nullptr);
}

TEST_F(ValuesTest, BlocksJoinWithinTheLimit) {
  struct Case {
    int32_t a, b;
    int32_t total;
    int32_t fromSecond;
  };
  const Case cases[] = {{30000, 5000, 32000, 2000}, {40000, 10, 32000, 0}, {0, 0, 0, 0}, {3, 4, 7, 4}};
  for (const Case& c : cases) {
    std::string first(size_t(c.a), 'A'), second(size_t(c.b), 'B');
    int16_t length = 0;
    Handle handle = nullptr;
    EXPECT_TRUE(SetTextFromBlocks(first.data(), second.data(), c.a, c.b, TextRef{length, handle}));
    EXPECT_EQ(length, c.total);
    std::string stored = BytesOf(handle);
    EXPECT_EQ(int32_t(stored.size()), c.total);
    EXPECT_EQ(int32_t(std::count(stored.begin(), stored.end(), 'B')), c.fromSecond);
    if (c.total == 0) {
      EXPECT_EQ(handle, nullptr);
    }
    if (handle) DisposeHandle(handle);
  }
  MacMemorySetFailAfter(0);
  int16_t length = 5;
  Handle handle = nullptr;
  EXPECT_FALSE(SetTextFromBlocks("abc", nullptr, 3, 0, TextRef{length, handle}));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(handle, nullptr);
}

TEST_F(ValuesTest, ResizingTextsInPlace) {
  int16_t length = 0;
  Handle handle = nullptr;
  ASSERT_TRUE(ResizeTextValue(TextRef{length, handle}, 32001));
  EXPECT_EQ(length, -1);
  EXPECT_EQ(TextByteCount(length, handle), 32001);
  ASSERT_TRUE(ResizeTextValue(TextRef{length, handle}, 32000));
  EXPECT_EQ(length, 32000);
  MacMemorySetFailAfter(0);
  EXPECT_FALSE(ResizeTextValue(TextRef{length, handle}, 50000));
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(length, 32000);
  ASSERT_TRUE(ResizeTextValue(TextRef{length, handle}, 0));
  EXPECT_EQ(handle, nullptr);
}

TEST_F(ValuesTest, FrameworkStringsToClassicText) {
  // Empty: empty string, no new handle, an existing handle resized to 0.
  uint8_t p[256] = {9};
  VStringToPascalString(mosa::VString(), p, 256);
  EXPECT_EQ(p[0], 0);
  Handle out = reinterpret_cast<Handle>(1);
  EXPECT_EQ(VStringToTextHandle(mosa::VString(), &out), 0);
  EXPECT_EQ(out, nullptr);
  Handle existing = HandleOf("abc");
  EXPECT_EQ(CopyVStringIntoHandle(mosa::VString(), existing), 0);
  EXPECT_EQ(GetHandleSize(existing), 0);
  EXPECT_EQ(CopyVStringIntoHandle(mosa::VString("x"), nullptr), kValueMemoryShort);

  // 20000 units: at most 32000 bytes into a new handle, 31999 into an existing one.
  std::u16string units(20000, u'z');
  mosa::VString big(units);
  ASSERT_EQ(VStringToTextHandle(big, &out), 0);
  EXPECT_EQ(GetHandleSize(out), 20000);
  DisposeHandle(out);
  std::u16string more(40000, u'z');
  ASSERT_EQ(VStringToTextHandle(mosa::VString(more), &out), 0);
  EXPECT_EQ(GetHandleSize(out), 32000);
  DisposeHandle(out);
  ASSERT_EQ(CopyVStringIntoHandle(mosa::VString(more), existing), 0);
  EXPECT_EQ(GetHandleSize(existing), 31999);
  DisposeHandle(existing);

  // 300 characters into a 256-byte string: 255 bytes.
  VStringToPascalString(mosa::VString(std::u16string(300, u'q')), p, 256);
  EXPECT_EQ(p[0], 255);
}

TEST_F(ValuesTest, BytesIntoPascalStrings) {
  std::string bytes(300, 'k');
  uint8_t p[256];
  p[0] = 7;
  EXPECT_FALSE(BytesToPascalString(bytes.data(), 300, p, 256, false));
  EXPECT_EQ(p[0], 7);
  EXPECT_TRUE(BytesToPascalString(bytes.data(), 300, p, 256, true));
  EXPECT_EQ(p[0], 255);
  // A lead byte left at the end is dropped while the two-byte flag is on.
  ASSERT_TRUE(values_test::UseTwoByteScript());
  DoubleByteScriptFlag = true;
  bytes[254] = char(0x82);
  EXPECT_TRUE(BytesToPascalString(bytes.data(), 300, p, 256, true));
  EXPECT_EQ(p[0], 254);
  DoubleByteScriptFlag = false;
}

TEST_F(ValuesTest, PascalStringsIntoCells) {
  uint8_t p[256];
  p[0] = 20;
  std::memset(p + 1, 's', 20);
  ValueCell fixed;
  InitValueCell(kValueFixedString, 10, fixed);
  SetTextFromPascalString(p, fixed);
  EXPECT_EQ(fixed.Kind(), kValueFixedString);
  EXPECT_EQ(fixed.fixed.chars[0], 10);
  ValueCell other;
  SetTextFromPascalString(p, other);
  EXPECT_EQ(other.Kind(), kValueText);
  EXPECT_EQ(other.text.length, 20);
  ClearValueCell(other);
}

TEST_F(ValuesTest, BytesToFrameworkStrings) {
  mosa::VString s("old");
  EXPECT_TRUE(BytesToVString("", 0, s));
  EXPECT_TRUE(s.IsEmpty());
  const char mac[] = "caf\x8E";  // Mac Roman e acute
  EXPECT_TRUE(BytesToVString(mac, 4, s));
  EXPECT_EQ(s.ToUTF8(), "caf\xC3\xA9");
  // Into an unshared buffer large enough: converted in place, no new buffer.
  mosa::VString target;
  target.EnsureSize(64);
  const mosa::UniChar* before = target.GetCPointer();
  EXPECT_TRUE(BytesToVString("hello", 5, target));
  EXPECT_EQ(target.GetCPointer(), before);
  EXPECT_EQ(target.ToUTF8(), "hello");
  // A shared buffer is left to its other holder.
  mosa::VString other(target);
  EXPECT_TRUE(BytesToVString("bye", 3, target));
  EXPECT_EQ(other.ToUTF8(), "hello");
  EXPECT_EQ(target.ToUTF8(), "bye");
  // Longer than the inline temporary.
  std::string long_(5000, 'w');
  EXPECT_TRUE(BytesToVString(long_.data(), 5000, target));
  EXPECT_EQ(target.GetLength(), 5000);
}

TEST_F(ValuesTest, UnicodeValuesShareTheStringsBuffer) {
  mosa::VString s("text");
  ValueCell a, b;
  SetUnicodeTextValue(s, a);
  SetUnicodeTextValue(s, b);
  EXPECT_EQ(a.uni.value.fString, b.uni.value.fString);
  EXPECT_NE(a.uni.value.fTag, b.uni.value.fTag);
  uint8_t p[256];
  UnicodeTextToPascalString(a.uni.value, p, 256);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "text");
  ClearValueCell(a);
  ClearValueCell(b);
  EXPECT_EQ(s.ToUTF8(), "text");
}

namespace {
ValueCell Real(double d) {
  ValueCell c;
  InitValueCell(kValueReal, 0, c);
  c.real.value = d;
  return c;
}
ValueCell Long8(int64_t v) {
  ValueCell c;
  InitValueCell(kValueLong8, 0, c);
  c.long8.value = v;
  return c;
}
ValueCell Long(int32_t v) {
  ValueCell c;
  InitValueCell(kValueLong, 0, c);
  c.longint.value = v;
  return c;
}
}  // namespace

TEST_F(ValuesTest, NumericViews) {
  struct LongCase {
    ValueCell cell;
    bool ok;
    int32_t value;
  };
  ValueCell boolean;
  InitValueCell(kValueBoolean, 0, boolean);
  boolean.boolean.value = 1;
  ValueCell time;
  InitValueCell(kValueTime, 0, time);
  time.longint.value = 3600;
  ValueCell integer;
  InitValueCell(kValueInteger, 0, integer);
  integer.integer.value = -5;
  const LongCase longs[] = {{Real(2.5), true, 2},       {Real(-3.5), true, -4},
                            {Real(3.5), true, 4},       {Long8(4294967297LL), true, 1},
                            {boolean, false, 0},        {time, true, 3600},
                            {integer, true, -5},        {Real(std::nan("")), true, INT32_MIN},
                            {Real(1e12), true, INT32_MIN}};
  for (const LongCase& c : longs) {
    int32_t v = 99;
    EXPECT_EQ(GetValueAsLong(c.cell, &v, false), c.ok);
    EXPECT_EQ(v, c.value);
  }
  int32_t v;
  EXPECT_TRUE(GetValueAsLong(boolean, &v, true));
  EXPECT_EQ(v, 1);

  int16_t s;
  EXPECT_TRUE(GetValueAsShort(Long(70000), &s, false));
  EXPECT_EQ(s, 4464);
  EXPECT_TRUE(GetValueAsShort(Real(40000.0), &s, false));
  EXPECT_EQ(s, -25536);

  double d;
  EXPECT_TRUE(GetValueAsReal(Long8(4294967297LL), &d, false));
  EXPECT_EQ(d, 4294967297.0);
  EXPECT_TRUE(GetValueAsReal(Long8(-1), &d, false));
  EXPECT_EQ(d, -1.0);
  EXPECT_TRUE(GetValueAsReal(time, &d, false));
  EXPECT_EQ(d, 3600.0);
  ValueCell text;
  InitValueCell(kValueText, 0, text);
  d = 5;
  EXPECT_FALSE(GetValueAsReal(text, &d, true));
  EXPECT_EQ(d, 0.0);

  bool b;
  EXPECT_TRUE(GetValueAsBoolean(Long8(4294967296LL), &b, true));
  EXPECT_TRUE(b);
  EXPECT_TRUE(GetValueAsBoolean(Real(0.4), &b, true));
  EXPECT_FALSE(b);
  EXPECT_TRUE(GetValueAsBoolean(Real(0.6), &b, true));
  EXPECT_TRUE(b);
  EXPECT_FALSE(GetValueAsBoolean(Real(0.6), &b, false));
  EXPECT_EQ(ValueCellToLong(integer), 0);
  EXPECT_EQ(ValueCellToLong(Real(7.5)), 8);
}

TEST_F(ValuesTest, ExtendedRealsAreHostOrderWords) {
  uint8_t x[10];
  DoubleToExtended80(1.0, x);
  uint16_t words[5];
  std::memcpy(words, x, 10);
  EXPECT_EQ(words[0], 16383);
  EXPECT_EQ(words[1] & 0x8000, 0x8000);
  double back = 0;
  Extended80ToDouble(x, &back);
  EXPECT_EQ(back, 1.0);
  for (double value : {0.0, -2.5, 1e300, std::numeric_limits<double>::infinity()}) {
    DoubleToExtended80(value, x);
    Extended80ToDouble(x, &back);
    EXPECT_EQ(back, value);
  }
  DoubleToExtended80(std::nan(""), x);
  Extended80ToDouble(x, &back);
  EXPECT_TRUE(std::isnan(back));
}
