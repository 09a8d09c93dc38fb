// The framework's moments and durations: calendar arithmetic, XML text forms, stream forms.
#include "platform/mosa/core/VTime.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VStream.h"

namespace mosa {

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerDay = 86400 * kMsPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 719162;

int64_t SaturatingMul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) {
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return r;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) {
    return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return r;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int64_t y, int32_t m) {
  static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool ValidFields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                 int32_t ms) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 59 && ms >= 0 && ms <= 999;
}

int64_t StampFromFields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second, int32_t ms) {
  int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
  return days * kMsPerDay + ((int64_t(hour) * 60 + minute) * 60 + second) * kMsPerSecond + ms;
}

void FieldsFromStamp(int64_t stamp, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                     int32_t& minute, int32_t& second, int32_t& ms) {
  int64_t days = FloorDiv(stamp, kMsPerDay);
  int64_t rest = stamp - days * kMsPerDay;
  int64_t y, m, d;
  CivilFromDays(days - kDaysTo1970, y, m, d);
  year = int32_t(y);
  month = int32_t(m);
  day = int32_t(d);
  ms = int32_t(rest % 1000);
  rest /= 1000;
  second = int32_t(rest % 60);
  rest /= 60;
  minute = int32_t(rest % 60);
  hour = int32_t(rest / 60);
}

// The host zone's offset from UTC, in seconds, at the UTC moment given in milliseconds.
int64_t LocalOffsetAt(int64_t stamp) {
  std::time_t t = std::time_t(FloorDiv(stamp, kMsPerSecond) - kDaysTo1970 * 86400);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  return tm.tm_gmtoff;
}

// The UTC stamp of local calendar fields (the zone's rules at that moment).
int64_t StampFromLocalFields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second, int32_t ms) {
  int64_t asUTC = StampFromFields(year, month, day, hour, minute, second, ms);
  // Two passes settle the offset around a change of the zone's rules.
  int64_t guess = asUTC - LocalOffsetAt(asUTC) * kMsPerSecond;
  return asUTC - LocalOffsetAt(guess) * kMsPerSecond;
}

// Reads exactly n decimal digits at s[i].
bool Digits(const std::string& s, size_t& i, size_t n, int32_t& out) {
  if (i + n > s.size()) return false;
  int32_t v = 0;
  for (size_t k = 0; k < n; ++k) {
    char c = s[i + k];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  i += n;
  return true;
}

std::string Trimmed(const VString& s) {
  VString t(s);
  t.RemoveWhiteSpaces();
  return t.ToUTF8();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// VDuration

const VValueInfo* VDuration::GetValueInfo() const {
  static const VValueInfo_default<VDuration, VK_DURATION> sInfo;
  return &sInfo;
}

const VValueInfo* VTime::GetValueInfo() const {
  static const VValueInfo_default<VTime, VK_TIME> sInfo;
  return &sInfo;
}

namespace {
const bool sTimeKindsRegistered = (VValueInfo::Register(VDuration().GetValueInfo()),
                                   VValueInfo::Register(VTime().GetValueInfo()), true);
}

VError VDuration::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  int64_t v = 0;
  VError e = stream->Get(v);
  if (e == VE_OK) FromNbMilliseconds(v);
  return e;
}

VError VDuration::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  return stream->Put(fMilliseconds);
}

int32_t VDuration::GetLong() const { return ClampToInteger<int32_t>(fMilliseconds); }

void VDuration::FromReal(double v) { FromNbMilliseconds(RealToLong8(v)); }

void VDuration::FromString(const VString& s) { FromXMLString(s); }

void VDuration::FromValue(const VValueSingle& other) {
  if (other.IsNull()) {
    SetNull(true);
    return;
  }
  if (other.GetValueKind() == VK_STRING) {
    VString s;
    other.GetString(s);
    FromString(s);
    return;
  }
  FromNbMilliseconds(other.GetLong8());
}

CompareResult VDuration::CompareToSameKind(const VValue* other, bool) const {
  const auto* o = dynamic_cast<const VDuration*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  return fMilliseconds < o->fMilliseconds ? CR_SMALLER
         : fMilliseconds > o->fMilliseconds ? CR_BIGGER
                                              : CR_EQUAL;
}

void VDuration::FromNbSeconds(int64_t s) { FromNbMilliseconds(SaturatingMul(s, kMsPerSecond)); }
void VDuration::FromNbMinutes(int64_t m) { FromNbMilliseconds(SaturatingMul(m, 60 * kMsPerSecond)); }
void VDuration::FromNbHours(int64_t h) { FromNbMilliseconds(SaturatingMul(h, 3600 * kMsPerSecond)); }
void VDuration::FromNbDays(int64_t d) { FromNbMilliseconds(SaturatingMul(d, kMsPerDay)); }

VString& VDuration::GetXMLString(VString& out, int32_t options) const {
  std::string s;
  uint64_t ms = fMilliseconds < 0 ? uint64_t(0) - uint64_t(fMilliseconds) : uint64_t(fMilliseconds);
  if (fMilliseconds < 0) s += '-';
  s += 'P';
  uint64_t secs = ms / 1000, frac = ms % 1000;
  auto secondsText = [&](uint64_t whole) {
    s += std::to_string(whole);
    if (frac != 0) {
      char b[8];
      std::snprintf(b, sizeof b, ".%03u", unsigned(frac));
      std::string f(b);
      while (f.back() == '0') f.pop_back();
      s += f;
    }
    s += 'S';
  };
  if (options & XSO_Duration_Seconds) {
    s += 'T';
    secondsText(secs);
  } else {
    uint64_t days = secs / 86400, hours = secs / 3600 % 24, minutes = secs / 60 % 60, seconds = secs % 60;
    if (days) s += std::to_string(days) + 'D';
    if (hours || minutes || seconds || frac || !days) {
      s += 'T';
      if (hours) s += std::to_string(hours) + 'H';
      if (minutes) s += std::to_string(minutes) + 'M';
      if (seconds || frac || (!hours && !minutes)) secondsText(seconds);
    }
  }
  return out.FromCString(s.c_str());
}

bool VDuration::FromXMLString(const VString& text) {
  std::string s = Trimmed(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t total = 0;
  bool ok = false;
  if (i < s.size() && s[i] == 'P') {
    ++i;
    bool inTime = false, any = false;
    while (i < s.size()) {
      if (s[i] == 'T') {
        if (inTime) return SetNull(true), false;
        inTime = true;
        ++i;
        continue;
      }
      size_t start = i;
      while (i < s.size() && (std::isdigit(uint8_t(s[i])) || s[i] == '.')) ++i;
      if (i == start || i >= s.size()) return SetNull(true), false;
      double n = std::strtod(s.substr(start, i - start).c_str(), nullptr);
      char unit = s[i++];
      double factor = 0;
      if (!inTime && unit == 'Y') factor = 365.0 * kMsPerDay;
      else if (!inTime && unit == 'M') factor = 30.0 * kMsPerDay;
      else if (!inTime && unit == 'W') factor = 7.0 * kMsPerDay;
      else if (!inTime && unit == 'D') factor = double(kMsPerDay);
      else if (inTime && unit == 'H') factor = 3600.0 * kMsPerSecond;
      else if (inTime && unit == 'M') factor = 60.0 * kMsPerSecond;
      else if (inTime && unit == 'S') factor = double(kMsPerSecond);
      else return SetNull(true), false;
      total = SaturatingAdd(total, RealToLong8(std::round(n * factor)));
      any = true;
    }
    ok = any;
  } else if (i < s.size()) {
    size_t start = i;
    while (i < s.size() && (std::isdigit(uint8_t(s[i])) || s[i] == '.')) ++i;
    ok = i == s.size() && i > start;
    if (ok) total = RealToLong8(std::round(std::strtod(s.substr(start).c_str(), nullptr) * kMsPerSecond));
  }
  if (!ok) {
    SetNull(true);
    return false;
  }
  FromNbMilliseconds(negative ? -total : total);
  return true;
}

// ---------------------------------------------------------------------------------------------
// VTime

VError VTime::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  int64_t v = 0;
  VError e = stream->Get(v);
  if (e == VE_OK) FromStamp(v);
  return e;
}

VError VTime::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  return stream->Put(fStamp);
}

int32_t VTime::GetLong() const { return ClampToInteger<int32_t>(fStamp); }

void VTime::FromReal(double v) { FromStamp(RealToLong8(v)); }

void VTime::FromValue(const VValueSingle& other) {
  if (other.IsNull()) {
    SetNull(true);
    return;
  }
  if (other.GetValueKind() == VK_STRING) {
    VString s;
    other.GetString(s);
    FromString(s);
    return;
  }
  FromStamp(other.GetLong8());
}

CompareResult VTime::CompareToSameKind(const VValue* other, bool) const {
  const auto* o = dynamic_cast<const VTime*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  return fStamp < o->fStamp ? CR_SMALLER : fStamp > o->fStamp ? CR_BIGGER : CR_EQUAL;
}

void VTime::FromSystemTime() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  FromStamp(ms + kDaysTo1970 * kMsPerDay);
}

void VTime::FromToday(int64_t msOfDay) {
  VTime now;
  now.FromSystemTime();
  int32_t y, mo, d, h, mi, s, ms;
  now.GetLocalTime(y, mo, d, h, mi, s, ms);
  FromLocalTime(y, mo, d);
  AddMilliseconds(msOfDay);
}

void VTime::FromUTCTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second, int32_t millisecond) {
  if (!ValidFields(year, month, day, hour, minute, second, millisecond)) {
    SetNull(true);
    return;
  }
  FromStamp(StampFromFields(year, month, day, hour, minute, second, millisecond));
}

void VTime::GetUTCTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                       int32_t& second, int32_t& millisecond) const {
  if (IsNull()) {
    year = month = day = hour = minute = second = millisecond = 0;
    return;
  }
  FieldsFromStamp(fStamp, year, month, day, hour, minute, second, millisecond);
}

void VTime::FromLocalTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second, int32_t millisecond) {
  if (!ValidFields(year, month, day, hour, minute, second, millisecond)) {
    SetNull(true);
    return;
  }
  FromStamp(StampFromLocalFields(year, month, day, hour, minute, second, millisecond));
}

void VTime::GetLocalTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                         int32_t& second, int32_t& millisecond) const {
  if (IsNull()) {
    year = month = day = hour = minute = second = millisecond = 0;
    return;
  }
  FieldsFromStamp(SaturatingAdd(fStamp, LocalOffsetAt(fStamp) * kMsPerSecond), year, month, day, hour,
                  minute, second, millisecond);
}

void VTime::AddMilliseconds(int64_t ms) { FromStamp(SaturatingAdd(fStamp, ms)); }

VString& VTime::GetXMLString(VString& out, int32_t options) const {
  if (IsNull()) return out.FromCString("0000-00-00T00:00:00Z");
  bool utc = (options & XSO_Time_UTC) != 0;
  bool noZone = !utc && (options & XSO_Time_NoTimezone) != 0;
  int64_t offset = utc ? 0 : LocalOffsetAt(fStamp);
  int32_t y, mo, d, h, mi, s, ms;
  FieldsFromStamp(SaturatingAdd(fStamp, offset * kMsPerSecond), y, mo, d, h, mi, s, ms);
  char buf[64];
  std::string text;
  if (!(options & XSO_Time_Only)) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", int(y), int(mo), int(d));
    text += buf;
  }
  if (!(options & XSO_Date_Only)) {
    if (!text.empty()) text += 'T';
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(h), int(mi), int(s));
    text += buf;
    if (ms != 0) {
      std::snprintf(buf, sizeof buf, ".%03d", int(ms));
      text += buf;
    }
  }
  if (utc) {
    text += 'Z';
  } else if (!noZone) {
    int64_t a = offset < 0 ? -offset : offset;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', int(a / 3600), int(a / 60 % 60));
    text += buf;
  }
  return out.FromCString(text.c_str());
}

bool VTime::FromXMLString(const VString& text) {
  std::string s = Trimmed(text);
  size_t i = 0;
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  bool hasDate = false, hasTime = false;
  auto fail = [this]() {
    SetNull(true);
    return false;
  };
  if (s.size() >= 10 && s[4] == '-') {
    if (!Digits(s, i, 4, y) || s[i++] != '-' || !Digits(s, i, 2, mo) || i >= s.size() || s[i++] != '-' ||
        !Digits(s, i, 2, d))
      return fail();
    hasDate = true;
    if (i < s.size() && s[i] == 'T') {
      ++i;
      hasTime = true;
    }
  } else {
    hasTime = true;
  }
  if (hasTime) {
    if (!Digits(s, i, 2, h) || i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, mi) || i >= s.size() ||
        s[i++] != ':' || !Digits(s, i, 2, sec))
      return fail();
    if (i < s.size() && s[i] == '.') {
      ++i;
      size_t start = i;
      int32_t scale = 100;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ms += (s[i] - '0') * scale;
        scale /= 10;
        ++i;
      }
      if (i == start) return fail();
    }
  }
  bool zone = false;
  int64_t offset = 0;
  if (i < s.size() && s[i] == 'Z') {
    zone = true;
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int sign = s[i++] == '-' ? -1 : 1;
    int32_t oh = 0, om = 0;
    if (!Digits(s, i, 2, oh) || i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, om) || oh > 14 || om > 59)
      return fail();
    zone = true;
    offset = sign * (int64_t(oh) * 3600 + om * 60);
  }
  if (i != s.size()) return fail();
  if (!hasDate) {
    VTime today;
    today.FromSystemTime();
    int32_t a, b, c, e;
    if (zone) today.GetUTCTime(y, mo, d, a, b, c, e);
    else today.GetLocalTime(y, mo, d, a, b, c, e);
  }
  if (!ValidFields(y, mo, d, h, mi, sec, ms)) return fail();
  if (zone) FromStamp(StampFromFields(y, mo, d, h, mi, sec, ms) - offset * kMsPerSecond);
  else FromLocalTime(y, mo, d, h, mi, sec, ms);
  return true;
}

VString& VTime::GetRfc822String(VString& out) const {
  static const char* kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int32_t y, mo, d, h, mi, s, ms;
  FieldsFromStamp(fStamp, y, mo, d, h, mi, s, ms);
  int64_t days = FloorDiv(fStamp, kMsPerDay);  // 0001-01-01 was a Monday
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[((days % 7) + 7) % 7], int(d),
                kMonths[(mo - 1) % 12], int(y), int(h), int(mi), int(s));
  return out.FromCString(buf);
}

VString& VTime::GetStringLocalTime(VString& out) const {
  int32_t y, mo, d, h, mi, s, ms;
  GetLocalTime(y, mo, d, h, mi, s, ms);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", int(y), int(mo), int(d), int(h), int(mi), int(s));
  return out.FromCString(buf);
}

}  // namespace mosa
