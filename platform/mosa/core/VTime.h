// The framework's moment (VTime) and interval (VDuration) values.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

namespace mosa {

class VDuration;

// Options of VTime::GetXMLString (bits).
enum : int32_t {
  XSO_Default = 0,       // local date and time with the zone offset, "2024-05-01T10:00:00+02:00"
  XSO_Time_UTC = 1,      // in UTC, with "Z"
  XSO_Time_NoTimezone = 2,  // no zone suffix
  XSO_Date_Only = 8,     // "2024-05-01"
  XSO_Time_Only = 16,    // "10:00:00"
};

// A moment: milliseconds from 1970-01-01 00:00:00 UTC (the stamp, signed 64-bit), years 1
// to 9999. A null moment has stamp 0. Local time is the host's time zone (libc).
class VTime : public VValueSingle {
public:
  VTime() : VValueSingle(true) {}
  static VTime Now();

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VTime(*this); }
  void Clear() override;
  void SetNull(bool isNull) override;
  // Stream form: the stamp as a 64-bit integer in the stream's order. Raw form: the same, native.
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  int64_t GetSpace() const override { return 8; }
  void* WriteToPtr(void* data, bool refOnly = false) const override;
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override;

  // Text form: the XML form in UTC with milliseconds when not 0.
  void GetString(VString& out) const override;
  void FromString(const VString& s) override;
  int32_t GetLong() const override { return int32_t(fStamp); }
  int64_t GetLong8() const override { return fStamp; }
  double GetReal() const override { return double(fStamp); }
  void FromLong8(int64_t v) override { FromStamp(v); }
  void FromReal(double v) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  int64_t GetStamp() const { return fStamp; }
  void FromStamp(int64_t stamp);
  int64_t GetMilliseconds() const { return fStamp; }
  void FromSystemTime();

  // Out-of-range parts (month 13, day 0...) make the null moment.
  void FromUTCTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                   int32_t second = 0, int32_t millisecond = 0);
  void GetUTCTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                  int32_t& second, int32_t& millisecond) const;
  void FromLocalTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                     int32_t second = 0, int32_t millisecond = 0);
  void GetLocalTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                    int32_t& second, int32_t& millisecond) const;
  // Today (local) at the given milliseconds after midnight.
  void FromToday(int64_t millisecondsOfDay);
  // Offset from UTC of the local zone at this moment, in seconds (daylight saving included).
  int32_t GetLocalOffsetSeconds() const;

  // Mac dates: seconds of the local wall clock from 1904-01-01 00:00:00 (64-bit here; the
  // width of a stored date is its format's). Out of the years 1 to 9999: the null moment.
  void FromMacSeconds(int64_t seconds);
  // The null moment gives 0.
  int64_t GetMacSeconds() const;

  void AddMilliseconds(int64_t ms);
  void AddYears(int32_t years);  // same month and day (29 February becomes 28 when needed)

  // XML Schema date-time text. The null moment writes "0000-00-00T00:00:00Z".
  void GetXMLString(VString& out, int32_t options = XSO_Default) const;
  // Reads "YYYY-MM-DD[THH:MM:SS[.fff]][Z|+HH:MM|-HH:MM]" or "HH:MM:SS[.fff][zone]" (then on
  // 1970-01-01). Without a zone the text is local time. An unreadable text makes the null
  // moment; answers whether it was read.
  bool FromXMLString(const VString& s);
  // "Sun, 06 Nov 1994 08:49:37 GMT".
  void GetRfc822String(VString& out) const;
  // "YYYY-MM-DD HH:MM:SS" in local time.
  void GetStringLocalTime(VString& out) const;

  bool operator==(const VTime& o) const { return fStamp == o.fStamp && fIsNull == o.fIsNull; }
  bool operator<(const VTime& o) const { return fStamp < o.fStamp; }

private:
  int64_t fStamp = 0;
};

// An interval: signed 64-bit milliseconds.
class VDuration : public VValueSingle {
public:
  VDuration() = default;
  explicit VDuration(int64_t ms) : fMs(ms) {}

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VDuration(*this); }
  void Clear() override { fMs = 0; fIsNull = false; }
  // Stream form: the milliseconds as a 64-bit integer in the stream's order.
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  int64_t GetSpace() const override { return 8; }
  void* WriteToPtr(void* data, bool refOnly = false) const override;
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override;

  // Text form: the XML duration.
  void GetString(VString& out) const override { GetXMLString(out); }
  void FromString(const VString& s) override;
  int32_t GetLong() const override { return int32_t(fMs); }
  int64_t GetLong8() const override { return fMs; }
  double GetReal() const override { return double(fMs); }
  void FromLong8(int64_t v) override { FromNbMilliseconds(v); }
  void FromReal(double v) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  void FromNbMilliseconds(int64_t ms) { fMs = ms; fIsNull = false; }
  void FromNbSeconds(int64_t s);  // saturates at the 64-bit range of milliseconds
  int64_t ConvertToMilliseconds() const { return fMs; }
  // Whole seconds, truncated toward zero.
  int64_t ConvertToSeconds() const { return fMs / 1000; }

  // XML Schema duration "PnDTnHnMn.fffS" ("-P..." when negative, "PT0S" for zero).
  void GetXMLString(VString& out) const;
  // Reads "[-]P[nY][nM][nD][T[nH][nM][n[.f]S]]"; a year counts 365 days and a month 30.
  // Answers whether the text was one (otherwise the value is left as it was).
  bool FromXMLString(const VString& s);

private:
  int64_t fMs = 0;
};

VDuration operator-(const VTime& a, const VTime& b);
VTime operator+(const VTime& t, const VDuration& d);

}  // namespace mosa
