// The system's own date and time forms, written by ICU for the program's locale. The moment's
// local wall-clock fields are formatted as they stand (no second time-zone lookup).
#include <unicode/ucal.h>
#include <unicode/udat.h>

#include <string>

#include "core/base/text-conversion/ValueToText.h"

namespace oldmosa {

namespace {

// The locale of the system forms: fixed until the localisation layer chooses one.
const char* kOSLocale = "en_US";

UDateFormatStyle StyleOf(int32_t style) {
  switch (style) {
    case 0: return UDAT_SHORT;
    case 1: return UDAT_MEDIUM;
    case 2: return UDAT_LONG;
    default: return UDAT_FULL;
  }
}

void Format(const mosa::VTime& time, UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, mosa::VString& out) {
  out.Clear();
  if (time.IsNull()) return;
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  time.GetLocalTime(y, mo, d, h, mi, s, ms);
  UErrorCode status = U_ZERO_ERROR;
  const UChar utc[] = u"UTC";
  UCalendar* cal = ucal_open(utc, 3, kOSLocale, UCAL_GREGORIAN, &status);
  if (U_FAILURE(status)) return;
  ucal_clear(cal);
  ucal_setDateTime(cal, y, mo - 1, d, h, mi, s, &status);
  UDate when = ucal_getMillis(cal, &status);
  ucal_close(cal);
  if (U_FAILURE(status)) return;
  UDateFormat* fmt = udat_open(timeStyle, dateStyle, kOSLocale, utc, 3, nullptr, 0, &status);
  if (U_FAILURE(status)) return;
  UChar buf[256];
  int32_t n = udat_format(fmt, when, buf, 256, nullptr, &status);
  udat_close(fmt);
  if (U_FAILURE(status) || n < 0 || n > 255) return;
  out = mosa::VString(std::u16string_view(reinterpret_cast<const char16_t*>(buf), size_t(n)));
}

// The separator between the hour and the minute fields of the system's time form (':' when
// the form cannot be read).
std::u16string TimeSeparator() {
  UErrorCode status = U_ZERO_ERROR;
  const UChar utc[] = u"UTC";
  UDateFormat* fmt = udat_open(UDAT_MEDIUM, UDAT_NONE, kOSLocale, utc, 3, nullptr, 0, &status);
  if (U_FAILURE(status)) return u":";
  UChar buf[128];
  int32_t n = udat_toPattern(fmt, false, buf, 128, &status);
  udat_close(fmt);
  if (U_FAILURE(status) || n <= 0 || n > 128) return u":";
  std::u16string pattern(reinterpret_cast<const char16_t*>(buf), size_t(n));
  size_t hour = pattern.find_first_of(u"hHkK");
  if (hour == std::u16string::npos) return u":";
  size_t after = pattern.find_first_not_of(pattern[hour], hour);
  size_t minute = pattern.find(u'm', after);
  if (after == std::u16string::npos || minute == std::u16string::npos || minute == after) return u":";
  std::u16string separator = pattern.substr(after, minute - after);
  if (separator.find(u'\'') != std::u16string::npos) return u":";
  return separator;
}

std::u16string TwoDigits(int64_t v) {
  return std::u16string{char16_t(u'0' + v / 10), char16_t(u'0' + v % 10)};
}

}  // namespace

void FormatDurationByOS(const mosa::VDuration& duration, int32_t style, mosa::VString& out) {
  int64_t seconds = duration.ConvertToMilliseconds() / 1000;
  bool negative = seconds < 0;
  // Magnitude without overflow for the most negative count.
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(seconds) : uint64_t(seconds);
  std::string hours = std::to_string(magnitude / 3600);
  std::u16string text = negative ? u"-" : u"";
  text.append(hours.begin(), hours.end());
  std::u16string separator = TimeSeparator();
  text += separator + TwoDigits(int64_t(magnitude / 60 % 60));
  if (style != 0) text += separator + TwoDigits(int64_t(magnitude % 60));
  out = mosa::VString(std::u16string_view(text));
}

void FormatDateByOS(const mosa::VTime& time, int32_t style, mosa::VString& out) {
  Format(time, UDAT_NONE, StyleOf(style), out);
}

void FormatTimeByOS(const mosa::VTime& time, int32_t style, mosa::VString& out) {
  Format(time, StyleOf(style), UDAT_NONE, out);
}

}  // namespace oldmosa
