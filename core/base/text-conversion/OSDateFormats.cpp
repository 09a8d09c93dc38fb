// The system's own date and time forms, written by ICU for the program's locale. The moment's
// local wall-clock fields are formatted as they stand (no second time-zone lookup).
#include <unicode/ucal.h>
#include <unicode/udat.h>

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

}  // namespace

void FormatDateByOS(const mosa::VTime& time, int32_t style, mosa::VString& out) {
  Format(time, UDAT_NONE, StyleOf(style), out);
}

void FormatTimeByOS(const mosa::VTime& time, int32_t style, mosa::VString& out) {
  Format(time, StyleOf(style), UDAT_NONE, out);
}

}  // namespace oldmosa
