// Dates as day, month and year; their validity, comparisons and day counts from 1904.
#include "core/base/text-conversion/VDayMonthYear.h"

#include <cfenv>
#include <cmath>

#include "core/base/text-conversion/TextConversionSettings.h"

namespace oldmosa {

namespace {

int32_t Key(const VDayMonthYear& d) { return int32_t(d.year) * 10000 + int32_t(d.month) * 100 + d.day; }

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

const int64_t kEpoch1904 = DaysFromCivil(1904, 1, 1);

bool UsesShortDateSeconds() {
  const VTextConversionSettings& s = GetTextConversionSettings();
  return s.fHasStructureDescription && s.fStructureWord31 != 0;
}

}  // namespace

bool IsValidDate(const VDayMonthYear& d) {
  if (d.day == 0 && d.month == 0 && d.year == 0) return true;
  if (d.month < 1 || d.month > 12) return false;
  if (uint16_t(d.year) >= 22001) return false;
  static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int length = kLengths[d.month - 1];
  if (d.month == 2 && IsLeap(uint16_t(d.year))) length = 29;
  return d.day >= 1 && d.day <= length;
}

bool IsDateFilled(const VDayMonthYear& d) { return d.day != 0 && d.month != 0 && d.year != 0; }
bool EqualDates(const VDayMonthYear& a, const VDayMonthYear& b) {
  return a.day == b.day && a.month == b.month && a.year == b.year;
}
bool IsDateOnOrAfter(const VDayMonthYear& a, const VDayMonthYear& b) { return Key(b) >= Key(a); }
bool IsDateOnOrBefore(const VDayMonthYear& a, const VDayMonthYear& b) { return Key(b) <= Key(a); }
bool IsDateAfter(const VDayMonthYear& a, const VDayMonthYear& b) { return Key(b) > Key(a); }
bool IsDateBefore(const VDayMonthYear& a, const VDayMonthYear& b) { return Key(b) < Key(a); }

int64_t DateToMacSeconds(const VDayMonthYear& date) {
  int64_t months = int64_t(date.year) * 12 + (int64_t(date.month) - 1);
  int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
  int64_t m = months - y * 12 + 1;
  int64_t days = DaysFromCivil(y, m, 1) + (int64_t(date.day) - 1) - kEpoch1904;
  return days * 86400;
}

void MacSecondsToDate(int64_t seconds, VDayMonthYear* date) {
  int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  int64_t y, m, d;
  CivilFromDays(days + kEpoch1904, y, m, d);
  if (y < -32768 || y > 32767) {
    *date = VDayMonthYear();
    return;
  }
  date->day = int16_t(d);
  date->month = int16_t(m);
  date->year = int16_t(y);
}

void DaysToDate(const double* days, VDayMonthYear* date) {
  *date = VDayMonthYear();
  double secs = *days * 86400.0;
  // Beyond about +-12 million years the seconds no longer fit: the null date.
  if (!std::isfinite(secs) || std::fabs(secs) > 4.0e17) return;
  int64_t s = UsesShortDateSeconds() ? int64_t(std::llround(secs)) : int64_t(std::trunc(secs));
  MacSecondsToDate(s, date);
}

void DaysToReal(const VDayMonthYear& date, double* days) {
  double secs = double(DateToMacSeconds(date));
  int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  *days = std::nearbyint(secs / 86400.0);
  std::fesetround(saved);
}

bool IsNaNReal(const double* x) { return std::isnan(*x); }
bool IsFiniteReal(const double* x) { return std::isfinite(*x); }
double MinReal(const double* a, const double* b) {
  if (std::isnan(*a)) return *b;
  if (std::isnan(*b)) return *a;
  return *a < *b ? *a : *b;
}
double MaxReal(const double* a, const double* b) {
  if (std::isnan(*a)) return *b;
  if (std::isnan(*b)) return *a;
  return *a > *b ? *a : *b;
}

}  // namespace oldmosa
