// The framework's moment (VTime) and interval (VDuration) values.
#include "platform/mosa/core/VTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "platform/mosa/core/VStream.h"

namespace mosa {

namespace {

const bool sTimeKindsRegistered = (VValueInfo::Register(VTime().GetValueInfo()),
                                   VValueInfo::Register(VDuration().GetValueInfo()), true);

constexpr int64_t kMsPerDay = 86400000;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// Never overflows: the remainder is corrected by b, not rebuilt from the quotient.
int64_t FloorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  z += 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int32_t(doy - (153 * mp + 2) / 5 + 1);
  m = int32_t(mp < 10 ? mp + 3 : mp - 9);
  y = int32_t(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t y, int32_t m) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

bool ValidParts(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms) {
  return y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0 &&
         h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59 && ms >= 0 && ms <= 999;
}

bool LocalParts(int64_t stamp, std::tm& tm) {
  std::time_t t = std::time_t(FloorDiv(stamp, 1000));
  return localtime_r(&t, &tm) != nullptr;
}

// A small cursor over ASCII text.
struct Scanner {
  std::string s;
  size_t i = 0;
  bool AtEnd() const { return i >= s.size(); }
  bool Peek(char c) const { return i < s.size() && s[i] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++i;
    return true;
  }
  // Exactly n digits.
  bool Digits(int n, int32_t& out) {
    out = 0;
    for (int k = 0; k < n; ++k) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i++] - '0');
    }
    return true;
  }
  // One or more digits (at most 18), with how many were read.
  bool Number(int64_t& out, int& count) {
    out = 0;
    count = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      if (count == 18) return false;
      out = out * 10 + (s[i++] - '0');
      ++count;
    }
    return count > 0;
  }
};

std::string Trimmed(const VString& s) {
  VString t(s);
  t.RemoveWhiteSpaces(true, true);
  return t.ToUTF8();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// VTime

VTime VTime::Now() {
  VTime t;
  t.FromSystemTime();
  return t;
}

const VValueInfo* VTime::GetValueInfo() const {
  static const VValueInfo_default<VTime, VK_TIME> sInfo;
  return &sInfo;
}

void VTime::Clear() {
  fStamp = 0;
  fIsNull = true;
}

void VTime::SetNull(bool isNull) {
  if (isNull) fStamp = 0;
  fIsNull = isNull;
}

void VTime::FromStamp(int64_t stamp) {
  fStamp = stamp;
  fIsNull = false;
}

void VTime::FromReal(double v) {
  if (std::isfinite(v) && std::fabs(v) < 9.0e18) FromStamp(int64_t(v));
  else Clear();
}

void VTime::FromSystemTime() {
  using namespace std::chrono;
  FromStamp(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

CompareResult VTime::CompareToSameKind(const VValue* other, bool) const {
  const auto* o = dynamic_cast<const VTime*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  return fStamp < o->fStamp ? CR_SMALLER : (fStamp > o->fStamp ? CR_BIGGER : CR_EQUAL);
}

void VTime::FromUTCTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                        int32_t millisecond) {
  if (!ValidParts(year, month, day, hour, minute, second, millisecond)) {
    Clear();
    return;
  }
  int64_t days = DaysFromCivil(year, month, day);
  FromStamp(days * kMsPerDay + ((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + millisecond);
}

void VTime::GetUTCTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                       int32_t& second, int32_t& millisecond) const {
  if (fIsNull) {
    year = month = day = hour = minute = second = millisecond = 0;
    return;
  }
  int64_t days = FloorDiv(fStamp, kMsPerDay);
  int64_t rest = FloorMod(fStamp, kMsPerDay);
  CivilFromDays(days, year, month, day);
  hour = int32_t(rest / 3600000);
  minute = int32_t(rest / 60000 % 60);
  second = int32_t(rest / 1000 % 60);
  millisecond = int32_t(rest % 1000);
}

void VTime::FromLocalTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                          int32_t millisecond) {
  if (!ValidParts(year, month, day, hour, minute, second, millisecond)) {
    Clear();
    return;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == std::time_t(-1) && !(year == 1969 && month == 12 && day == 31)) {
    Clear();
    return;
  }
  FromStamp(int64_t(t) * 1000 + millisecond);
}

void VTime::GetLocalTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                         int32_t& second, int32_t& millisecond) const {
  std::tm tm{};
  if (fIsNull || !LocalParts(fStamp, tm)) {
    year = month = day = hour = minute = second = millisecond = 0;
    return;
  }
  year = tm.tm_year + 1900;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
  hour = tm.tm_hour;
  minute = tm.tm_min;
  second = tm.tm_sec;
  millisecond = int32_t(FloorMod(fStamp, 1000));
}

void VTime::FromToday(int64_t millisecondsOfDay) {
  VTime now = Now();
  int32_t y, mo, d, h, mi, s, ms;
  now.GetLocalTime(y, mo, d, h, mi, s, ms);
  FromLocalTime(y, mo, d);
  if (!fIsNull) fStamp += millisecondsOfDay;
}

int32_t VTime::GetLocalOffsetSeconds() const {
  std::tm tm{};
  if (!LocalParts(fStamp, tm)) return 0;
  return int32_t(tm.tm_gmtoff);
}

void VTime::FromMacSeconds(int64_t seconds) {
  constexpr int64_t kLimit = int64_t(9999) * 366 * 86400;
  if (seconds < -kLimit || seconds > kLimit) {
    Clear();
    return;
  }
  int64_t days = FloorDiv(seconds, 86400) + DaysFromCivil(1904, 1, 1);
  int64_t rest = FloorMod(seconds, 86400);
  int32_t y, mo, d;
  CivilFromDays(days, y, mo, d);
  FromLocalTime(y, mo, d, int32_t(rest / 3600), int32_t(rest / 60 % 60), int32_t(rest % 60));
}

int64_t VTime::GetMacSeconds() const {
  if (fIsNull) return 0;
  int32_t y, mo, d, h, mi, s, ms;
  GetLocalTime(y, mo, d, h, mi, s, ms);
  int64_t days = DaysFromCivil(y, mo, d) - DaysFromCivil(1904, 1, 1);
  return days * 86400 + int64_t(h) * 3600 + mi * 60 + s;
}

void VTime::AddMilliseconds(int64_t ms) {
  if (fIsNull) return;
  if ((ms > 0 && fStamp > std::numeric_limits<int64_t>::max() - ms) ||
      (ms < 0 && fStamp < std::numeric_limits<int64_t>::min() - ms))
    return;
  fStamp += ms;
}

void VTime::AddYears(int32_t years) {
  if (fIsNull) return;
  int32_t y, mo, d, h, mi, s, ms;
  GetUTCTime(y, mo, d, h, mi, s, ms);
  int64_t ny = int64_t(y) + years;
  if (ny < 1 || ny > 9999) return;
  if (mo == 2 && d == 29 && !IsLeap(int32_t(ny))) d = 28;
  FromUTCTime(int32_t(ny), mo, d, h, mi, s, ms);
}

void VTime::GetXMLString(VString& out, int32_t options) const {
  if (fIsNull) {
    out.FromCString("0000-00-00T00:00:00Z");
    return;
  }
  bool utc = (options & XSO_Time_UTC) != 0;
  int32_t y, mo, d, h, mi, s, ms;
  int32_t offset = 0;
  if (utc) {
    GetUTCTime(y, mo, d, h, mi, s, ms);
  } else {
    GetLocalTime(y, mo, d, h, mi, s, ms);
    offset = GetLocalOffsetSeconds();
  }
  char buf[64];
  std::string text;
  if (!(options & XSO_Time_Only)) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
    text += buf;
  }
  if (!(options & XSO_Date_Only)) {
    if (!text.empty()) text += 'T';
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
    text += buf;
    if (ms != 0) {
      std::snprintf(buf, sizeof buf, ".%03d", ms);
      text += buf;
    }
  }
  if (!(options & XSO_Time_NoTimezone)) {
    if (utc) {
      text += 'Z';
    } else {
      int32_t a = offset < 0 ? -offset : offset;
      std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
      text += buf;
    }
  }
  out.FromCString(text.c_str());
}

bool VTime::FromXMLString(const VString& str) {
  Scanner sc;
  sc.s = Trimmed(str);
  int32_t y = 1970, mo = 1, d = 1, h = 0, mi = 0, s = 0, ms = 0;
  auto parseTime = [&]() {
    if (!(sc.Digits(2, h) && sc.Take(':') && sc.Digits(2, mi) && sc.Take(':') && sc.Digits(2, s))) return false;
    if (!sc.Take('.')) return true;
    int64_t frac;
    int n;
    if (!sc.Number(frac, n)) return false;
    while (n > 3) { frac /= 10; --n; }
    while (n < 3) { frac *= 10; ++n; }
    ms = int32_t(frac);
    return true;
  };
  bool ok;
  if (sc.s.size() >= 3 && sc.s[2] == ':') {
    ok = parseTime();  // a time alone
  } else {
    ok = sc.Digits(4, y) && sc.Take('-') && sc.Digits(2, mo) && sc.Take('-') && sc.Digits(2, d);
    if (ok && sc.Take('T')) ok = parseTime();
  }
  bool zoned = false;
  int32_t offset = 0;
  if (ok && !sc.AtEnd()) {
    if (sc.Take('Z')) {
      zoned = true;
    } else if (sc.Peek('+') || sc.Peek('-')) {
      int sign = sc.s[sc.i++] == '-' ? -1 : 1;
      int32_t oh = 0, om = 0;
      ok = sc.Digits(2, oh) && sc.Take(':') && sc.Digits(2, om) && oh <= 14 && om <= 59;
      if (ok) offset = sign * (oh * 3600 + om * 60);
      zoned = true;
    } else {
      ok = false;
    }
  }
  if (!ok || !sc.AtEnd() || !ValidParts(y, mo, d, h, mi, s, ms)) {
    Clear();
    return false;
  }
  if (zoned) {
    FromUTCTime(y, mo, d, h, mi, s, ms);
    AddMilliseconds(-int64_t(offset) * 1000);
  } else {
    FromLocalTime(y, mo, d, h, mi, s, ms);
  }
  return !fIsNull;
}

void VTime::GetRfc822String(VString& out) const {
  static const char* kDays[7] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // day 0 was a Thursday
  static const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int32_t y, mo, d, h, mi, s, ms;
  GetUTCTime(y, mo, d, h, mi, s, ms);
  if (fIsNull) {
    out.Clear();
    return;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                kDays[FloorMod(FloorDiv(fStamp, kMsPerDay), 7)], d, kMonths[mo - 1], y, h, mi, s);
  out.FromCString(buf);
}

void VTime::GetStringLocalTime(VString& out) const {
  int32_t y, mo, d, h, mi, s, ms;
  GetLocalTime(y, mo, d, h, mi, s, ms);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  out.FromCString(buf);
}

void VTime::GetString(VString& out) const { GetXMLString(out, XSO_Time_UTC); }

void VTime::FromString(const VString& s) { FromXMLString(s); }

VError VTime::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  return stream->PutLong8(fStamp);
}

VError VTime::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  int64_t v = 0;
  VError e = stream->GetLong8(v);
  if (e == VE_OK) FromStamp(v);
  return e;
}

void* VTime::WriteToPtr(void* data, bool) const {
  std::memcpy(data, &fStamp, 8);
  return static_cast<uint8_t*>(data) + 8;
}

const void* VTime::LoadFromPtr(const void* data, const void* dataEnd, bool) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (p == nullptr || static_cast<const uint8_t*>(dataEnd) - p < 8) return nullptr;
  int64_t v;
  std::memcpy(&v, p, 8);
  FromStamp(v);
  return p + 8;
}

// ---------------------------------------------------------------------------------------------
// VDuration

const VValueInfo* VDuration::GetValueInfo() const {
  static const VValueInfo_default<VDuration, VK_DURATION> sInfo;
  return &sInfo;
}

void VDuration::FromNbSeconds(int64_t s) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 1000;
  FromNbMilliseconds(s > kMax ? std::numeric_limits<int64_t>::max()
                              : (s < -kMax ? std::numeric_limits<int64_t>::min() : s * 1000));
}

void VDuration::FromReal(double v) {
  if (std::isfinite(v) && std::fabs(v) < 9.0e18) FromNbMilliseconds(int64_t(v));
}

CompareResult VDuration::CompareToSameKind(const VValue* other, bool) const {
  const auto* o = dynamic_cast<const VDuration*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  return fMs < o->fMs ? CR_SMALLER : (fMs > o->fMs ? CR_BIGGER : CR_EQUAL);
}

void VDuration::GetXMLString(VString& out) const {
  uint64_t a = fMs < 0 ? uint64_t(0) - uint64_t(fMs) : uint64_t(fMs);
  uint64_t days = a / 86400000, rest = a % 86400000;
  uint64_t h = rest / 3600000, m = rest / 60000 % 60, s = rest / 1000 % 60, ms = rest % 1000;
  std::string t = fMs < 0 ? "-P" : "P";
  if (days) t += std::to_string(days) + "D";
  if (h || m || s || ms || !days) {
    t += "T";
    if (h) t += std::to_string(h) + "H";
    if (m) t += std::to_string(m) + "M";
    if (s || ms || (!h && !m)) {
      t += std::to_string(s);
      if (ms) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%03u", unsigned(ms));
        t += buf;
      }
      t += "S";
    }
  }
  out.FromCString(t.c_str());
}

bool VDuration::FromXMLString(const VString& str) {
  Scanner sc;
  sc.s = Trimmed(str);
  bool negative = sc.Take('-');
  if (!sc.Take('P') || sc.AtEnd()) return false;
  // Units in the order they may appear, with their length in milliseconds.
  struct Unit { char c; bool timePart; double ms; };
  static const Unit kUnits[] = {{'Y', false, 365.0 * 86400000}, {'M', false, 30.0 * 86400000},
                                {'D', false, 86400000.0},       {'H', true, 3600000.0},
                                {'M', true, 60000.0},           {'S', true, 1000.0}};
  double total = 0;
  size_t next = 0;
  bool inTime = false, any = false;
  while (!sc.AtEnd()) {
    if (sc.Take('T')) {
      if (inTime || sc.AtEnd()) return false;
      inTime = true;
      while (next < 6 && !kUnits[next].timePart) ++next;
      continue;
    }
    int64_t whole;
    int n;
    if (!sc.Number(whole, n)) return false;
    double value = double(whole);
    if (sc.Take('.')) {
      int64_t frac;
      int fn;
      if (!sc.Number(frac, fn)) return false;
      value += double(frac) / std::pow(10.0, fn);
      if (!sc.Peek('S')) return false;  // only seconds take a fraction
    }
    if (sc.AtEnd()) return false;
    char u = sc.s[sc.i++];
    while (next < 6 && (kUnits[next].c != u || kUnits[next].timePart != inTime)) ++next;
    if (next == 6) return false;
    total += value * kUnits[next].ms;
    ++next;
    any = true;
  }
  if (!any || total > 9.0e18) return false;
  int64_t ms = int64_t(std::llround(total));
  FromNbMilliseconds(negative ? -ms : ms);
  return true;
}

void VDuration::FromString(const VString& s) {
  if (!FromXMLString(s)) FromNbMilliseconds(s.GetLong8());
}

VError VDuration::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  return stream->PutLong8(fMs);
}

VError VDuration::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  int64_t v = 0;
  VError e = stream->GetLong8(v);
  if (e == VE_OK) FromNbMilliseconds(v);
  return e;
}

void* VDuration::WriteToPtr(void* data, bool) const {
  std::memcpy(data, &fMs, 8);
  return static_cast<uint8_t*>(data) + 8;
}

const void* VDuration::LoadFromPtr(const void* data, const void* dataEnd, bool) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (p == nullptr || static_cast<const uint8_t*>(dataEnd) - p < 8) return nullptr;
  int64_t v;
  std::memcpy(&v, p, 8);
  FromNbMilliseconds(v);
  return p + 8;
}

VDuration operator-(const VTime& a, const VTime& b) {
  int64_t r;
  if (__builtin_sub_overflow(a.GetStamp(), b.GetStamp(), &r))
    r = a.GetStamp() < b.GetStamp() ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return VDuration(r);
}

VTime operator+(const VTime& t, const VDuration& d) {
  VTime r = t;
  r.AddMilliseconds(d.ConvertToMilliseconds());
  return r;
}

}  // namespace mosa
