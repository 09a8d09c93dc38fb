// Scalar values: conversions across kinds, stream forms and calendar arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/mac/memory/MacMemory.h"
#include "core/base/tests/ApplicationResources.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/values/EngineHostLink.h"
#include "core/base/values/VScalarValues.h"

namespace oldmosa {
namespace {

TEST(ScalarValues, RealToIntegerOutOfRangeGivesTheMostNegativeValue) {
  VLong l(7);
  l.FromReal(1e10, kCurrentElement);
  EXPECT_EQ(l.GetLong(kCurrentElement), INT32_MIN);
  VWord w(7);
  w.FromReal(1e10, kCurrentElement);
  EXPECT_EQ(w.GetWord(kCurrentElement), 0);
  VReal r(std::nan(""));
  EXPECT_EQ(r.GetLong(kCurrentElement), INT32_MIN);
  EXPECT_EQ(r.GetLong8(kCurrentElement), INT64_MIN);
  EXPECT_TRUE(r.GetBoolean(kCurrentElement));
  VLong8 big(0);
  big.FromReal(-1e30, kCurrentElement);
  EXPECT_EQ(big.GetLong8(kCurrentElement), INT64_MIN);
  r.FromReal(-3.9, kCurrentElement);
  EXPECT_EQ(r.GetLong(kCurrentElement), -3);
}

TEST(ScalarValues, GettersAcrossKinds) {
  VLong8 minusOne(-1);
  EXPECT_DOUBLE_EQ(minusOne.GetReal(kCurrentElement), -1.0);
  VLong8 wide(0x123456789ABCDEF0);
  EXPECT_EQ(wide.GetLong(kCurrentElement), int32_t(0x9ABCDEF0u));
  EXPECT_EQ(wide.GetWord(kCurrentElement), int16_t(0xDEF0));
  VHour hour(3600);
  EXPECT_FALSE(hour.GetBoolean(kCurrentElement));
  VDate date(VDayMonthYear{1, 1, 2000});
  EXPECT_EQ(date.GetLong(kCurrentElement), 0);
  VWord word(-2);
  EXPECT_EQ(word.GetLong8(kCurrentElement), -2);
  VLong8 l8(0);
  l8.FromWord(-2, kCurrentElement);
  EXPECT_EQ(l8.GetLong8(kCurrentElement), -2);
}

TEST(ScalarValues, SettersThatDoNothingKeepValueAndNullFlag) {
  VHour hour(100);
  hour.SetNull(true, kCurrentElement);
  hour.FromBoolean(1, kCurrentElement);
  EXPECT_TRUE(hour.IsNull(kCurrentElement));
  EXPECT_EQ(hour.GetHour(kCurrentElement), 100);
  VDate date(VDayMonthYear{5, 6, 2007});
  date.FromValue(VLong(3), kCurrentElement);
  date.FromLong(3, kCurrentElement);
  VDayMonthYear d;
  date.GetDate(d, kCurrentElement);
  EXPECT_EQ(d.day, 5);
}

TEST(ScalarValues, BooleanToStringByGetValueAndByCopyTo) {
  VBoolean b(true);
  VStr<255> viaValue, viaCopy;
  b.GetValue(viaValue, kCurrentElement);
  b.CopyTo(viaCopy, kCurrentElement);
  EXPECT_EQ(viaValue.GetLong(kCurrentElement), 1);
  EXPECT_EQ(viaValue.GetLength(), 1);
  EXPECT_TRUE(viaCopy.GetBoolean(kCurrentElement));
  EXPECT_GT(viaCopy.GetLength(), 1);  // the true word
}

TEST(ScalarValues, StreamForms) {
  Handle h = nullptr;
  {
    VHandleStream out(&h);
    ASSERT_EQ(out.OpenWriting(), 0);
    uint8_t seven = 7;
    VBoolInMem b(&seven, false);
    VDate date(VDayMonthYear{9, 7, 2004});
    VLong8 l8(-5);
    EXPECT_EQ(b.WriteToStream(&out, kValueStreamTag), 0);
    EXPECT_EQ(date.WriteToStream(&out, 0), 0);
    EXPECT_EQ(l8.WriteToStream(&out, 0), 0);
    VLongInMem absent(nullptr, false);
    EXPECT_EQ(absent.WriteToStream(&out, 0), 0);
    out.CloseWriting(true);
  }
  ASSERT_NE(h, nullptr);
  // kind 4 bytes + boolean 2 + date 6 + long8 8 + zeros 4
  ASSERT_EQ(GetHandleSize(h), 24);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  EXPECT_EQ(p[3] | p[0], 1);     // the kind, in the stream's byte order
  EXPECT_EQ(p[4] | p[5], 7);     // the boolean as a word
  {
    VHandleStream in(&h);
    ASSERT_EQ(in.OpenReading(), 0);
    EXPECT_EQ(in.ReadLong(), kValueKind_Boolean);
    VBoolean b(false);
    EXPECT_EQ(b.ReadFromStream(&in, 0), 0);
    VDate date;
    EXPECT_EQ(date.ReadFromStream(&in, 0), 0);
    VLong8InMem absent(nullptr, false);
    EXPECT_EQ(absent.ReadFromStream(&in, 0), 0);  // skips the long8
    VLong l(9);
    EXPECT_EQ(l.ReadFromStream(&in, 0), 0);
    uint8_t raw = 0;
    b.SaveToPtr(&raw);
    EXPECT_EQ(raw, 1);
    VDayMonthYear d;
    date.GetDate(d, kCurrentElement);
    EXPECT_EQ(d.year, 2004);
    EXPECT_EQ(d.month, 7);
    EXPECT_EQ(d.day, 9);
    EXPECT_EQ(l.GetLong(kCurrentElement), 0);
    // past the end: the stream's error, the value reads 0
    VLong more(9);
    EXPECT_NE(more.ReadFromStream(&in, 0), 0);
  }
  DisposeHandle(h);
}

TEST(ScalarValues, DateArithmetic) {
  struct Case {
    VDayMonthYear in;
    VDayMonthYear out;
  };
  const Case cases[] = {
      {{0, 3, 2000}, {29, 2, 2000}}, {{31, 4, 2001}, {1, 5, 2001}}, {{15, 0, 2000}, {15, 12, 1999}},
      {{15, -1, 2000}, {15, 11, 1999}}, {{30, 2, 2000}, {1, 3, 2000}}, {{1, 13, 2000}, {1, 1, 2001}},
      {{0, 0, 0}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    VDate date(c.in);
    date.Normalize();
    VDayMonthYear d;
    date.GetDate(d, kCurrentElement);
    EXPECT_EQ(d.day, c.out.day) << c.in.day << "/" << c.in.month << "/" << c.in.year;
    EXPECT_EQ(d.month, c.out.month);
    EXPECT_EQ(d.year, c.out.year);
  }
  VDate y2k(VDayMonthYear{1, 1, 2000});
  EXPECT_EQ(y2k.GetDayNumber(), 2451544);
  EXPECT_EQ(y2k.GetDayOfWeek(), 6);
  EXPECT_EQ(VDate(VDayMonthYear{16, 12, 2026}).GetDayOfWeek(), 3);
  // day numbers and dates are inverse over a range of valid dates
  VDate walk(VDayMonthYear{1, 1, 1600});
  for (int32_t n = walk.GetDayNumber(), end = n + 400 * 366; n < end; n += 97) {
    VDate d;
    d.SetDayNumber(n);
    ASSERT_TRUE(d.IsValid()) << n;
    ASSERT_EQ(d.GetDayNumber(), n);
  }
  y2k.Add(0, 1, 30);
  VDayMonthYear d;
  y2k.GetDate(d, kCurrentElement);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 2);
}

TEST(ScalarValues, ISOForms) {
  test::ScopedResourceFile application;  // the time words of list 149
  VDate date(VDayMonthYear{9, 7, 2004});
  VStr<255> text;
  date.ToISOString(text);
  EXPECT_EQ(text.CompareToCString("2004-07-09T00:00:00", kCharSet_Mac, true), 0);
  text.FromCString("2004-02-30T00:00:00", kCharSet_Mac);
  date.FromISOString(text);
  VDayMonthYear d{1, 1, 1};
  date.GetDate(d, kCurrentElement);
  EXPECT_EQ(d.day | d.month | d.year, 0);

  VHour hour(0);
  text.FromCString("1999-01-01T12:34:56", kCharSet_Mac);
  hour.FromISOString(text);
  EXPECT_EQ(hour.GetHour(kCurrentElement), 45296);
  hour.ToISOString(text);
  EXPECT_EQ(text.CompareToCString("0000-00-00T12:34:56", kCharSet_Mac, true), 0);
}

TEST(ScalarValues, HourParts) {
  VHour hour(-3725);  // -1:02:05
  EXPECT_EQ(hour.GetHours(), -1);
  EXPECT_EQ(hour.GetMinutes(), -2);
  EXPECT_EQ(hour.GetSeconds(), -5);
  hour.SetMinutes(30);
  EXPECT_EQ(hour.GetHour(kCurrentElement), -3600 + 1800 - 5);
}

// A host whose time parser answers 3723 for any text, and records the text it received.
std::string sTimeText;
int16_t TimeHost(int16_t selector, PluginCallBlock* b) {
  if (selector == 61 && b->param1 == 11) {
    sTimeText.assign(reinterpret_cast<const char*>(b->string + 1), b->string[0]);
    b->longValue = 3723;
  }
  return 0;
}

TEST(ScalarValues, HourFromStringGoesThroughTheEngine) {
  VHour hour(0);
  VStr<255> text("1:02:03");
  hour.FromString(text, kCurrentElement);
  EXPECT_EQ(hour.GetHour(kCurrentElement), 0);  // no host: the parser answers 0
  SetHostEntries(TimeHost, nullptr);
  hour.FromString(text, kCurrentElement);
  EXPECT_EQ(hour.GetHour(kCurrentElement), 3723);
  EXPECT_EQ(sTimeText, "1:02:03");
  // A text longer than the block's string field is cut there.
  VStr<255> longText(std::string(120, '1').c_str());
  hour.FromString(longText, kCurrentElement);
  EXPECT_EQ(sTimeText.size(), 80u);
  SetHostEntries(nullptr, nullptr);
}

TEST(ScalarValues, ComparisonsAndClone) {
  EXPECT_EQ(VReal(1.0).CompareTo(VReal(std::nan(""))), -1);
  EXPECT_EQ(VReal(2.0).CompareTo(VLong(1)), 1);
  EXPECT_EQ(VLong8(INT64_MAX).CompareTo(VLong8(-1)), 1);
  EXPECT_EQ(VDate(VDayMonthYear{1, 2, 2000}).CompareTo(VDate(VDayMonthYear{2, 1, 2000})), 1);
  VLong l(5);
  l.SetNull(true, kCurrentElement);
  std::unique_ptr<VValue> copy(l.Clone());
  EXPECT_FALSE(copy->IsNull(kCurrentElement));
  EXPECT_EQ(copy->GetLong(kCurrentElement), 5);
  EXPECT_NE(dynamic_cast<VLong*>(copy.get()), nullptr);
}

}  // namespace
}  // namespace oldmosa
