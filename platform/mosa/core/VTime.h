// The framework's moments (VTime) and lengths of time (VDuration), in milliseconds.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

namespace mosa {

// Options of the XML (ISO 8601) text forms; they combine.
enum XMLStringOptions : int32_t {
  XSO_Default = 0,           // date and time, local time with its offset ("+01:00")
  XSO_Time_UTC = 1,          // in UTC, marked "Z"
  XSO_Time_NoTimezone = 2,   // local time without any zone mark
  XSO_Date_Only = 8,         // the date alone
  XSO_Time_Only = 16,        // the time of day alone
  XSO_Duration_Seconds = 1,  // durations: "PT<seconds>S" with no larger units
};

// A length of time in milliseconds (may be negative).
// Text form: the XML Schema duration ("P1DT2H3M4.005S"). Stream form: 64-bit milliseconds.
class VDuration : public VValueSingle {
public:
  VDuration() = default;
  explicit VDuration(int64_t ms) : fMilliseconds(ms) {}

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VDuration(*this); }
  void Clear() override { fMilliseconds = 0; fIsNull = false; }
  void SetNull(bool isNull) override { if (isNull) fMilliseconds = 0; fIsNull = isNull; }
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;

  // Numbers read and write milliseconds.
  void GetString(VString& out) const override { GetXMLString(out, XSO_Default); }
  bool GetBoolean() const override { return fMilliseconds != 0; }
  int32_t GetLong() const override;
  int64_t GetLong8() const override { return fMilliseconds; }
  double GetReal() const override { return double(fMilliseconds); }
  void FromString(const VString& s) override;
  void FromBoolean(bool v) override { FromNbMilliseconds(v ? 1 : 0); }
  void FromLong(int32_t v) override { FromNbMilliseconds(v); }
  void FromLong8(int64_t v) override { FromNbMilliseconds(v); }
  void FromReal(double v) override;
  void FromValue(const VValueSingle& other) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  void FromNbMilliseconds(int64_t ms) { fMilliseconds = ms; fIsNull = false; }
  // Seconds, days...: the product saturates at the 64-bit range.
  void FromNbSeconds(int64_t s);
  void FromNbMinutes(int64_t m);
  void FromNbHours(int64_t h);
  void FromNbDays(int64_t d);
  int64_t ConvertToMilliseconds() const { return fMilliseconds; }
  // Whole seconds, cut towards zero.
  int64_t ConvertToSeconds() const { return fMilliseconds / 1000; }

  // XML Schema duration text. Default: days, hours, minutes and seconds that are not 0
  // ("PT0S" for nothing); XSO_Duration_Seconds: "PT<seconds>S" alone.
  VString& GetXMLString(VString& out, int32_t options = XSO_Default) const;
  // Reads "[-]P[nD][T[nH][nM][n[.f]S]]" (years count 365 days, months 30), or plain
  // seconds; answers false and makes the value null when the text is neither.
  bool FromXMLString(const VString& s);

private:
  int64_t fMilliseconds = 0;
};

// A moment: milliseconds since 0001-01-01T00:00:00Z of the proleptic Gregorian calendar.
// Local time is the host's zone. Text form: the XML form in UTC ("2024-01-05T10:00:00Z").
// Stream form: the 64-bit millisecond count. A new VTime is null.
class VTime : public VValueSingle {
public:
  VTime() : VValueSingle(true) {}
  explicit VTime(int64_t stamp) : fStamp(stamp) {}

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VTime(*this); }
  void Clear() override { fStamp = 0; fIsNull = false; }
  void SetNull(bool isNull) override { if (isNull) fStamp = 0; fIsNull = isNull; }
  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;

  // Numbers read and write the millisecond count.
  void GetString(VString& out) const override { GetXMLString(out, XSO_Time_UTC); }
  bool GetBoolean() const override { return !IsNull(); }
  int32_t GetLong() const override;
  int64_t GetLong8() const override { return fStamp; }
  double GetReal() const override { return double(fStamp); }
  void FromString(const VString& s) override { FromXMLString(s); }
  void FromLong8(int64_t v) override { FromStamp(v); }
  void FromLong(int32_t v) override { FromStamp(v); }
  void FromReal(double v) override;
  void FromValue(const VValueSingle& other) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  int64_t GetStamp() const { return fStamp; }
  void FromStamp(int64_t stamp) { fStamp = stamp; fIsNull = false; }
  int64_t GetMilliseconds() const { return fStamp; }

  // The current moment.
  static void Now(VTime& out) { out.FromSystemTime(); }
  void FromSystemTime();
  // Today (local) at msOfDay milliseconds after local midnight.
  void FromToday(int64_t msOfDay = 0);

  // Calendar fields (month 1-12, day 1-31). A field out of range (month 0...) makes the
  // time null; reading a null time gives zeros.
  void FromUTCTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                   int32_t second = 0, int32_t millisecond = 0);
  void GetUTCTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                  int32_t& second, int32_t& millisecond) const;
  void FromLocalTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                     int32_t second = 0, int32_t millisecond = 0);
  void GetLocalTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                    int32_t& second, int32_t& millisecond) const;

  void AddMilliseconds(int64_t ms);
  VTime& operator+=(const VDuration& d) { AddMilliseconds(d.ConvertToMilliseconds()); return *this; }
  VTime& operator-=(const VDuration& d) { AddMilliseconds(-d.ConvertToMilliseconds()); return *this; }
  // This moment minus the other.
  VDuration operator-(const VTime& other) const { return VDuration(fStamp - other.fStamp); }

  // XML Schema (ISO 8601) text; see XMLStringOptions. Milliseconds appear when not 0.
  // A null time writes "0000-00-00T00:00:00Z".
  VString& GetXMLString(VString& out, int32_t options = XSO_Default) const;
  // Reads "YYYY-MM-DD", "YYYY-MM-DDThh:mm:ss[.fff]" or "hh:mm:ss[.fff]" (today), each with an
  // optional "Z" or "+hh:mm"; without a zone the text is local time. Answers false and makes
  // the time null when the text is none of these.
  bool FromXMLString(const VString& s);
  // "Fri, 05 Jan 2024 10:00:00 GMT".
  VString& GetRfc822String(VString& out) const;
  // Local time as "YYYY-MM-DD hh:mm:ss".
  VString& GetStringLocalTime(VString& out) const;

private:
  int64_t fStamp = 0;
};

}  // namespace mosa
