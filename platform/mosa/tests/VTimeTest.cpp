#include "platform/mosa/core/VTime.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/mosa/core/VPtrStream.h"

namespace {

using mosa::VDuration;
using mosa::VString;
using mosa::VTime;

std::string XML(const VTime& t, int32_t options) {
  VString s;
  t.GetXMLString(s, options);
  return s.ToUTF8();
}

TEST(VTime, UTCPartsAndStampAgree) {
  struct Case {
    int32_t y, mo, d, h, mi, s, ms;
    int64_t stamp;
  };
  const Case cases[] = {
      {1970, 1, 1, 0, 0, 0, 0, 0},
      {1969, 12, 31, 23, 59, 59, 999, -1},
      {2000, 2, 29, 12, 0, 0, 0, 951825600000},
      {1904, 1, 1, 0, 0, 0, 0, -2082844800000},
      {1, 1, 1, 0, 0, 0, 0, -62135596800000},
      {9999, 12, 31, 23, 59, 59, 999, 253402300799999},
  };
  for (const Case& c : cases) {
    VTime t;
    t.FromUTCTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    ASSERT_FALSE(t.IsNull());
    EXPECT_EQ(t.GetStamp(), c.stamp) << c.y;
    int32_t y, mo, d, h, mi, s, ms;
    VTime back;
    back.FromStamp(c.stamp);
    back.GetUTCTime(y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::array<int32_t, 7>{y, mo, d, h, mi, s, ms}),
              (std::array<int32_t, 7>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}));
  }
  for (auto bad : {std::array<int32_t, 3>{2001, 2, 29}, {2000, 13, 1}, {0, 1, 1}, {2000, 4, 31}}) {
    VTime t;
    t.FromUTCTime(bad[0], bad[1], bad[2]);
    EXPECT_TRUE(t.IsNull()) << bad[0] << "-" << bad[1] << "-" << bad[2];
  }
}

TEST(VTime, XMLTextBothWays) {
  VTime t;
  t.FromUTCTime(2024, 5, 1, 10, 2, 3, 45);
  EXPECT_EQ(XML(t, mosa::XSO_Time_UTC), "2024-05-01T10:02:03.045Z");
  EXPECT_EQ(XML(t, mosa::XSO_Time_UTC | mosa::XSO_Date_Only), "2024-05-01Z");
  EXPECT_EQ(XML(t, mosa::XSO_Time_UTC | mosa::XSO_Time_Only | mosa::XSO_Time_NoTimezone), "10:02:03.045");
  EXPECT_EQ(XML(VTime(), 0), "0000-00-00T00:00:00Z");

  struct Case {
    const char* text;
    int64_t stamp;  // -1: not readable
  };
  const Case cases[] = {
      {"2024-05-01T10:02:03.045Z", 1714557723045},
      {" 2024-05-01T12:02:03.0451+02:00 ", 1714557723045},
      {"2024-05-01T00:00:00-05:30", 1714541400000},
      {"2024-05-01Z", 1714521600000},
      {"10:02:03Z", 36123000},
      {"0000-00-00T00:00:00Z", -1},
      {"2024-02-30T00:00:00Z", -1},
      {"2024-05-01T10:02Z", -1},
      {"2024-05-01T10:02:03+2:00", -1},
      {"2024-05-01T10:02:03Zjunk", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    VTime r;
    bool ok = r.FromXMLString(VString(c.text));
    EXPECT_EQ(ok, c.stamp != -1) << c.text;
    if (c.stamp != -1) EXPECT_EQ(r.GetStamp(), c.stamp) << c.text;
    else EXPECT_TRUE(r.IsNull()) << c.text;
  }
  // Without a zone the text is local time: the local parts come back as written.
  VTime local;
  ASSERT_TRUE(local.FromXMLString(VString("2023-11-05T01:30:00")));
  int32_t y, mo, d, h, mi, s, ms;
  local.GetLocalTime(y, mo, d, h, mi, s, ms);
  EXPECT_EQ(h * 100 + mi, 130);
  EXPECT_EQ(XML(local, mosa::XSO_Time_NoTimezone), "2023-11-05T01:30:00");
}

TEST(VTime, OtherTextsAndArithmetic) {
  VTime t;
  t.FromUTCTime(1994, 11, 6, 8, 49, 37);
  VString s;
  t.GetRfc822String(s);
  EXPECT_EQ(s.ToUTF8(), "Sun, 06 Nov 1994 08:49:37 GMT");
  t.FromUTCTime(1969, 12, 31, 23, 0, 0);
  t.GetRfc822String(s);
  EXPECT_EQ(s.ToUTF8(), "Wed, 31 Dec 1969 23:00:00 GMT");

  VTime leap;
  leap.FromUTCTime(2024, 2, 29, 6);
  leap.AddYears(1);
  leap.GetXMLString(s, mosa::XSO_Time_UTC | mosa::XSO_Date_Only);
  EXPECT_EQ(s.ToUTF8(), "2025-02-28Z");

  VTime a, b;
  a.FromUTCTime(2024, 1, 2);
  b.FromUTCTime(2024, 1, 1, 23);
  VDuration d = a - b;
  EXPECT_EQ(d.ConvertToSeconds(), 3600);
  EXPECT_EQ((b + d).GetStamp(), a.GetStamp());
  EXPECT_EQ(a.CompareTo(b), mosa::CR_BIGGER);

  VTime today;
  today.FromToday(90 * 60 * 1000);
  int32_t y, mo, dd, h, mi, sec, ms;
  today.GetLocalTime(y, mo, dd, h, mi, sec, ms);
  EXPECT_EQ(h * 100 + mi, 130);
}

TEST(VTime, MacSecondsAreLocalWallClockFrom1904) {
  struct Case {
    int64_t seconds;
    std::array<int32_t, 6> local;  // y, mo, d, h, mi, s
  };
  const Case cases[] = {
      {0, {1904, 1, 1, 0, 0, 0}},
      {86400 + 3661, {1904, 1, 2, 1, 1, 1}},
      {int64_t(0xFFFFFFFF), {2040, 2, 6, 6, 28, 15}},  // the last date of an unsigned 32-bit field
      {-86400, {1903, 12, 31, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    VTime t;
    t.FromMacSeconds(c.seconds);
    ASSERT_FALSE(t.IsNull()) << c.seconds;
    int32_t y, mo, d, h, mi, s, ms;
    t.GetLocalTime(y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::array<int32_t, 6>{y, mo, d, h, mi, s}), c.local) << c.seconds;
    EXPECT_EQ(t.GetMacSeconds(), c.seconds);
  }
  VTime far;
  far.FromMacSeconds(INT64_MAX);
  EXPECT_TRUE(far.IsNull());
  EXPECT_EQ(VTime().GetMacSeconds(), 0);
}

TEST(VDuration, XMLTextBothWays) {
  const std::pair<int64_t, const char*> written[] = {
      {0, "PT0S"}, {1500, "PT1.500S"}, {-90000, "-PT1M30S"}, {86400000 + 3600000, "P1DT1H"}, {86400000, "P1D"},
  };
  for (const auto& [ms, text] : written) {
    VDuration d(ms);
    VString s;
    d.GetXMLString(s);
    EXPECT_EQ(s.ToUTF8(), text);
    VDuration back(12345);
    EXPECT_TRUE(back.FromXMLString(s)) << text;
    EXPECT_EQ(back.ConvertToMilliseconds(), ms) << text;
  }
  const std::pair<const char*, int64_t> read[] = {
      {"P1Y", 365LL * 86400000}, {"P1M2DT3S", 32LL * 86400000 + 3000}, {"PT0.25S", 250}, {"-P2D", -2 * 86400000LL},
  };
  for (const auto& [text, ms] : read) {
    VDuration d;
    EXPECT_TRUE(d.FromXMLString(VString(text))) << text;
    EXPECT_EQ(d.ConvertToMilliseconds(), ms) << text;
  }
  for (const char* bad : {"", "P", "PT", "P1S", "PT1D", "P1.5D", "P1D2D", "1D", "PT1H1H", "P99999999999999999999Y"}) {
    VDuration d(7);
    EXPECT_FALSE(d.FromXMLString(VString(bad))) << bad;
    EXPECT_EQ(d.ConvertToMilliseconds(), 7) << bad;
  }
  VDuration big;
  big.FromNbSeconds(INT64_MAX / 10);
  EXPECT_EQ(big.ConvertToMilliseconds(), INT64_MAX);
  EXPECT_EQ(VDuration(-1999).ConvertToSeconds(), -1);
}

TEST(VTime, StreamFormsWithKinds) {
  VTime t;
  t.FromUTCTime(2020, 6, 30, 1, 2, 3, 4);
  VDuration d(-42);
  mosa::VPtrStream s;
  s.SetBigEndian();
  ASSERT_EQ(s.OpenWriting(), mosa::VE_OK);
  s.PutValue(t);
  s.PutValue(d);
  ASSERT_EQ(s.CloseWriting(), mosa::VE_OK);
  EXPECT_EQ(s.GetDataSize(), 2 * (2 + 8));
  EXPECT_EQ(static_cast<const uint8_t*>(s.GetDataPtr())[1], mosa::VK_TIME);  // big-endian kind
  ASSERT_EQ(s.OpenReading(), mosa::VE_OK);
  std::unique_ptr<mosa::VValue> v1(s.GetValue()), v2(s.GetValue());
  ASSERT_TRUE(v1 && v2);
  EXPECT_EQ(static_cast<VTime*>(v1.get())->GetStamp(), t.GetStamp());
  EXPECT_EQ(static_cast<VDuration*>(v2.get())->ConvertToMilliseconds(), -42);
  EXPECT_EQ(s.CloseReading(), mosa::VE_OK);
}

}  // namespace
