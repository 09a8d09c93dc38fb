// Writing numbers, dates, times and durations as text.
#include "core/base/text-conversion/ValueToText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/text-conversion/TextToValue.h"

namespace oldmosa {

namespace {

std::string Item149(int16_t item) {
  uint8_t buf[kLongPStringSize];
  GetIndexedPString(buf, 149, item);
  return PStringBytes(buf);
}

std::string Pad2(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
  return buf;
}

std::string PadN(int64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
  return buf;
}

mosa::VString FromBytes(const std::string& s) {
  return MacBytesToVString(reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
}

std::string DecimalText(const decform& form, double x) {
  decimal d;
  num2dec(&form, x, &d);
  char out[kDecStrLength + 1];
  dec2str(&form, &d, out);
  return out;
}

void StoreRealBehind(uint8_t* dest, const double* value) {
  std::memcpy(dest + 1 + dest[0], value, sizeof(double));
}

int32_t NoiseDigitsOfDatabase() {
  const VTextConversionSettings& s = GetTextConversionSettings();
  return s.fHasStructureDescription ? s.fStructureWord39 : 5;
}

}  // namespace

void LongToPString(int32_t value, uint8_t* dest) { SetPString(dest, std::to_string(value), 80); }
void LongToPString2(uint8_t* dest, int32_t value) { LongToPString(value, dest); }
void LongPtrToPString(const int32_t* value, uint8_t* dest) { LongToPString(*value, dest); }

void LongToHexPString(uint32_t value, uint8_t* dest, bool prefixed) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", value);
  std::string s = buf;
  if (prefixed) s = "0x" + std::string(size_t((s.size() <= 4 ? 4 : 8) - s.size()), '0') + s;
  SetPString(dest, s, 31);
}

void ByteToHexCString(uint8_t value, char* dest) { std::snprintf(dest, 3, "%02X", unsigned(value)); }
void WordToHexCString(uint16_t value, char* dest) { std::snprintf(dest, 5, "%04X", unsigned(value)); }
void LongToHexHalves(uint32_t value, char* dest) {
  WordToHexCString(uint16_t(value >> 16), dest);
  WordToHexCString(uint16_t(value & 0xFFFF), dest + 4);
}

void RealToDecimalPString(const decform& form, const double* value, uint8_t* dest) {
  SetPString(dest, DecimalText(form, *value), 80);
}

void RealToPString(const double* value, uint8_t* dest, bool useDot, int32_t noiseDigits) {
  double x = *value;
  dest[0] = 0;
  if (std::isnan(x)) return;
  const VTextConversionSettings& settings = GetTextConversionSettings();
  uint8_t systemSep = SeparatorByte(settings.fDecimalSeparator);
  char sep = char(useDot ? '.' : (systemSep != 0 ? systemSep : '.'));
  int32_t n = noiseDigits <= 0 ? 5 : noiseDigits;
  bool negative = x < 0;
  double a = std::fabs(x);
  std::string text = DecimalText(decform{FLOATDECIMAL, 19}, a);
  if (text == " 0.0" || a == 0) {
    text = "0";
  } else {
    std::string t;
    for (char c : text)
      if (c != ' ') t.push_back(c);
    text = t;
    size_t mark = text.find('E');
    if (mark == std::string::npos) mark = text.find('e');
    if (mark != std::string::npos) {
      uint8_t expText[kLongPStringSize];
      SetPString(expText, text.substr(mark + 1), 255);
      int32_t e = TextToLong(expText);
      if (e < -15 || e > 15) {
        // The sign slot of the decimal text is dropped before the sign is written.
        std::string sci;
        for (char c : DecimalText(decform{FLOATDECIMAL, 6}, a))
          if (c != ' ') sci.push_back(c);
        size_t point = sci.find('.');
        if (point != std::string::npos) sci[point] = sep;
        if (negative) sci = "-" + sci;
        SetPString(dest, sci, 80);
        StoreRealBehind(dest, value);
        return;
      }
      std::string digits;
      for (size_t i = 0; i < mark; ++i)
        if (text[i] != '.') digits.push_back(text[i]);
      size_t pointAt = 1;  // after the first digit
      if (e >= 0) {
        pointAt += size_t(e);
        if (digits.size() < pointAt) digits.append(pointAt - digits.size(), '0');
      } else {
        digits = std::string(size_t(-e), '0') + digits;
      }
      text = digits.substr(0, pointAt);
      if (pointAt < digits.size()) text += sep + digits.substr(pointAt);
    }
  }
  // Noise clean-up around the separator written above.
  size_t sepPos = text.find(sep);
  if (text.size() > 15 && sepPos != std::string::npos) {
    size_t p = sepPos + 1;  // 1-based
    size_t len = text.size();
    if (len > p + size_t(n)) {
      size_t i = len - size_t(n);  // 1-based position
      char c = text[i - 1];
      if (c == '9') {
        while (i > p + 1 && text[i - 1] == '9') --i;
        text.resize(i);
        size_t j = text.size();
        bool carry = true;
        while (carry && j > 0) {
          char& d = text[j - 1];
          if (d == '9') {
            d = '0';
          } else if (d >= '0' && d <= '8') {
            ++d;
            carry = false;
          } else if (d == sep) {
            text.resize(j - 1);
          }
          --j;
        }
        if (carry) text = "1" + text;
      } else if (c == '0') {
        while (i > p && text[i - 1] == '0') --i;
        text.resize(i == p ? p - 1 : i);
      }
    }
  }
  if (negative) text = "-" + text;
  if (text.find(sep) != std::string::npos) {
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (text.size() > 1 && text.back() == sep) text.pop_back();
  }
  SetPString(dest, text, 80);
  StoreRealBehind(dest, value);
}

void RealToPStringForDatabase(const double* value, uint8_t* dest, bool useDot) {
  RealToPString(value, dest, useDot, NoiseDigitsOfDatabase());
}

void RealToStringForDatabase(int32_t noiseDigits, double value, mosa::VString& out, bool useDot) {
  if (std::trunc(value) == value && value >= -2147483648.0 && value <= 2147483647.0) {
    out.FromLong(int32_t(value));
    return;
  }
  uint8_t buf[kRealPStringSize];
  RealToPString(&value, buf, useDot, noiseDigits <= 0 ? 5 : noiseDigits);
  out = PStringToVString(buf);
}

void DateTimeToISOPString(const VDayMonthYear& date, uint8_t* dest, int32_t seconds) {
  auto mod = [](int64_t v, int64_t m) { return ((v % m) + m) % m; };
  std::string s = PadN(mod(date.year, 10000), 4) + "-" + Pad2(mod(date.month, 100)) + "-" + Pad2(mod(date.day, 100));
  if (seconds == 0) {
    s += "T00:00:00";
  } else {
    int64_t t = seconds;
    s += "T" + Pad2(mod(t / 3600, 24)) + ":" + Pad2(mod(t / 60 % 60, 100)) + ":" + Pad2(mod(t % 60, 100));
  }
  SetPString(dest, s, 80);
}

void TimeToPString(int32_t seconds, uint8_t* dest, int16_t format) {
  if (format >= 100) {
    if (seconds == 0) {
      dest[0] = 0;
      return;
    }
    format = int16_t(format - 100);
    if (format > 99) return;
  }
  int64_t t = seconds;
  bool negative = t < 0;
  if (negative) t = -t;
  int64_t h = t / 3600, m = t / 60 % 60, s = t % 60, totalMinutes = t / 60;
  std::string sep = Item149(7);
  std::string text;
  bool sign = negative;
  switch (format) {
    case 0:
    case 1:
      text = Pad2(h) + sep + Pad2(m) + sep + Pad2(s);
      break;
    case 2:
      text = Pad2(h) + sep + Pad2(m);
      if (h == 0 && m == 0) sign = false;
      break;
    case 3:
    case 4:
    case 7: {
      int64_t mm = format == 7 ? totalMinutes : m;
      if (format != 7 && h > 0) text += std::to_string(h) + Item149(h == 1 ? 1 : 4);
      if (format == 4 || h > 0 || mm > 0) text += std::to_string(mm) + Item149(mm <= 1 ? 2 : 5);
      if (format != 4) text += std::to_string(s) + Item149(s <= 1 ? 3 : 6);
      if (format == 4 ? (h == 0 && m == 0) : t == 0) sign = false;
      break;
    }
    case 5: {
      int64_t h24 = h % 24;
      int64_t h12 = h24 % 12 == 0 ? 12 : h24 % 12;
      text = std::to_string(h12) + sep + Pad2(m) + Item149(h24 < 12 ? 8 : 9);
      sign = false;
      break;
    }
    case 6:
      text = Pad2(totalMinutes) + sep + Pad2(s);
      break;
    case 8: {
      uint8_t iso[kShortPStringSize];
      DateTimeToISOPString(VDayMonthYear(), iso, int32_t(t));
      text = PStringBytes(iso);
      break;
    }
    case 9:
    case 10:
    case 11:
      if (t != 0) {
        mosa::VTime today;
        today.FromToday(t * 1000);
        mosa::VString os;
        FormatTimeByOS(today, format - 9, os);
        text = VStringToMacBytes(os, 80);
        sign = false;  // the system text is of the moment today; its sign is not ours
        break;
      }
      [[fallthrough]];
    default:
      text = std::to_string(h) + sep + std::to_string(m) + sep + std::to_string(s);
      break;
  }
  if (sign) text = "-" + text;
  SetPString(dest, text, 80);
}

void DateToStringByFormat(const mosa::VTime& time, int16_t format, mosa::VString& out, bool localTime) {
  out.Clear();
  bool null = time.IsNull();
  if (format >= 100) {
    if (null) return;
    format = int16_t(format - 100);
  }
  const VTextConversionSettings& settings = GetTextConversionSettings();
  int32_t order = settings.fDateOrder;
  mosa::VString sep(std::u16string_view(settings.fDateSeparator));
  auto joined = [&](const std::u16string& d, const std::u16string& m, const std::u16string& y) {
    const std::u16string* parts[3];
    switch (order) {
      case 0: parts[0] = &m, parts[1] = &d, parts[2] = &y; break;
      case 1: parts[0] = &d, parts[1] = &m, parts[2] = &y; break;
      case 2: parts[0] = &y, parts[1] = &m, parts[2] = &d; break;
      case 3: parts[0] = &m, parts[1] = &y, parts[2] = &d; break;
      case 4: parts[0] = &d, parts[1] = &y, parts[2] = &m; break;
      case 5: parts[0] = &y, parts[1] = &d, parts[2] = &m; break;
      default: return;
    }
    std::u16string s = *parts[0] + settings.fDateSeparator + *parts[1] + settings.fDateSeparator + *parts[2];
    out = mosa::VString(std::u16string_view(s));
  };
  auto u16 = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
  if (null) {
    if (format >= 0 && format <= 6) joined(u"00", u"00", u"00");
    else if (format == 7 || format == 15) joined(u"00", u"00", u"0000");
    else if (format == 8) out.FromCString("0000-00-00T00:00:00");
    else if (format == 9) out.FromCString("0000-00-00T00:00:00Z");
    else if (format == 10) out.FromCString("Sun, 00 0000 00:00:00 GMT");
    return;
  }
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  if (localTime) time.GetLocalTime(y, mo, d, h, mi, s, ms);
  else time.GetUTCTime(y, mo, d, h, mi, s, ms);
  switch (format) {
    case 0:
    case 4:
    case 7:
    case 15: {
      std::string year = std::to_string(y);
      if (format == 0 || format == 4) {
        int32_t base = 0, pivot = 0;
        if (DefaultCentury != 0) {
          base = DefaultCentury * 100;
          pivot = DefaultCenturyPivot;
        } else {
          base = 1900;
          pivot = 30;
        }
        if (y >= base + pivot && y <= base + pivot + 99) year = Pad2(y % 100);
      }
      joined(u16(Pad2(d)), u16(Pad2(mo)), u16(year));
      break;
    }
    case 1:
    case 2:
    case 3:
      FormatDateByOS(time, format - 1, out);
      break;
    case 5:
    case 6:
      // The long and abbreviated system forms.
      FormatDateByOS(time, format == 5 ? 3 : 1, out);
      break;
    case 8:
      time.GetXMLString(out, mosa::XSO_Time_NoTimezone);
      break;
    case 9:
      time.GetXMLString(out, mosa::XSO_Time_UTC);
      break;
    case 10:
      time.GetRfc822String(out);
      break;
    default:
      break;
  }
}

void DateToPString(const VDayMonthYear& date, uint8_t* dest, int16_t format) {
  mosa::VTime time;
  if (date.day != 0 && date.month != 0) time.FromLocalTime(date.year, date.month, date.day);
  mosa::VString text;
  DateToStringByFormat(time, format, text, true);
  VStringToPString(text, dest, 80);
}

void DateTimeToString(const VDayMonthYear& date, int32_t seconds, int16_t format, mosa::VString& out) {
  mosa::VTime time;
  if (date.day != 0 && date.month != 0) {
    time.FromLocalTime(date.year, date.month, date.day);
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    time.GetLocalTime(y, mo, d, h, mi, s, ms);
    if (!time.IsNull() && y == date.year && mo == date.month) time.AddMilliseconds(int64_t(seconds) * 1000);
  }
  DateToStringByFormat(time, format, out, true);
}

namespace {

struct DurationParts {
  int64_t days, hours, minutes, seconds;
};

DurationParts Split(const mosa::VDuration& duration) {
  int64_t total = duration.ConvertToSeconds();
  return {total / 86400, total / 3600 % 24, total / 60 % 60, total % 60};
}

std::u16string Num(int64_t v, int width, bool zeros) {
  char buf[32];
  std::snprintf(buf, sizeof buf, zeros ? "%0*lld" : "%*lld", width, static_cast<long long>(v));
  std::string s = buf;
  return std::u16string(s.begin(), s.end());
}

std::u16string Word(int16_t item) {
  mosa::VString w = FromBytes(Item149(item));
  return std::u16string(w.View());
}

void Durations(const mosa::VDuration& duration, int16_t format, mosa::VString& out, bool column) {
  int64_t ms = duration.ConvertToMilliseconds();
  if (format >= 100) {
    if (ms == 0) {
      out.Clear();
      return;
    }
    format = int16_t(format - 100);
    if (format > 99 && column) return;
  }
  DurationParts p = Split(duration);
  int64_t hours = p.days * 24 + p.hours;
  int64_t totalMinutes = hours * 60 + p.minutes;
  std::u16string sep = Word(7);
  std::u16string s;
  int w = column ? 2 : 0;
  switch (format) {
    case 2:
      s = Num(hours, 2, true) + sep + Num(p.minutes, 2, true);
      break;
    case 3:
      s = Num(hours, w, false) + Word(hours < 2 ? 1 : 4) + Num(p.minutes, w, false) +
          Word(column ? 5 : (p.minutes < 2 ? 2 : 5)) + Num(p.seconds, w, false) + Word(column ? 6 : (p.seconds < 2 ? 3 : 6));
      break;
    case 4:
      s = Num(hours, w, false) + Word(hours < 2 ? 1 : 4) + Num(p.minutes, w, false) +
          Word(column ? 5 : (p.minutes < 2 ? 2 : 5));
      break;
    case 5: {
      int64_t h24 = p.hours;
      int64_t h12 = h24 % 12 == 0 ? 12 : h24 % 12;
      s = Num(h12, w, false) + sep + Num(p.minutes, 2, true) + Word(h24 < 12 ? 8 : 9);
      break;
    }
    case 6:
      s = Num(totalMinutes, 0, false) + sep + Num(p.seconds, 2, true);
      break;
    case 7:
      s = Num(totalMinutes, 0, false) + Word(column ? 5 : (totalMinutes < 2 ? 2 : 5)) + Num(p.seconds, w, false) +
          Word(column ? 6 : (p.seconds < 2 ? 3 : 6));
      break;
    case 8:
      if (column) {
        duration.GetXMLString(out);
        return;
      }
      s = u"0000-00-00T" + Num(p.hours, 2, true) + u":" + Num(p.minutes, 2, true) + u":" + Num(p.seconds, 2, true);
      break;
    case 9:
    case 10:
    case 11:
      if (column) {
        FormatDurationByOS(duration, format - 9, out);
        return;
      }
      if (ms == 0) {
        s = u"00:00:00";
      } else {
        // The system's time form of the duration read as a time of day.
        mosa::VTime today;
        today.FromToday(ms);
        FormatTimeByOS(today, format - 9, out);
        return;
      }
      break;
    default:
      s = Num(hours, 2, true) + sep + Num(p.minutes, 2, true) + sep + Num(p.seconds, 2, true);
      break;
  }
  out = mosa::VString(std::u16string_view(s));
}

}  // namespace

void DurationToString(const mosa::VDuration& duration, int16_t format, mosa::VString& out) {
  Durations(duration, format, out, false);
}

void DurationToColumnString(const mosa::VDuration& duration, int16_t format, mosa::VString& out) {
  Durations(duration, format, out, true);
}

}  // namespace oldmosa
