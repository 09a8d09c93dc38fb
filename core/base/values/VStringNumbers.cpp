// Strings as values: their text read as numbers, times, dates and booleans, and written from them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/base/strings/VString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/DisplayFormats.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/text-conversion/ValueToText.h"
#include "core/base/values/EngineHostLink.h"
#include "core/base/values/RealConversion.h"

namespace oldmosa {

namespace {

constexpr int16_t kBooleanWordsList = 9003;

// The first 79 characters as a zero-terminated Mac string.
struct ParseBuffer {
  explicit ParseBuffer(const VString& s) {
    if (!s.IsNull(kCurrentElement)) s.ToCString(text, sizeof text, kCharSet_Mac, nullptr);
  }
  char text[80] = {};
};

uint8_t DecimalSeparatorByte() {
  const std::u16string& sep = GetTextConversionSettings().fDecimalSeparator;
  return sep.empty() ? uint8_t('.') : uint8_t(sep[0] & 0xFF);
}

char16_t FirstUnit(const std::u16string& s, char16_t fallback) { return s.empty() ? fallback : s[0]; }

void LoadBooleanWords() {
  VTextConversionSettings& settings = GetTextConversionSettings();
  if (!settings.fFalseWord.empty()) return;
  uint8_t word[256];
  GetIndexedPString(word, kBooleanWordsList, 1);
  settings.fFalseWord = word[0] != 0 ? std::u16string(PStringToVString(word).View()) : u"False";
  GetIndexedPString(word, kBooleanWordsList, 2);
  settings.fTrueWord = word[0] != 0 ? std::u16string(PStringToVString(word).View()) : u"True";
}

void SetFromUnits(VString& s, const std::u16string& units) {
  s.FromUniChars(units.data(), 0, int32_t(units.size()), nullptr);
}

bool IsAsciiDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// 10^exponent as a double, dividing for negative exponents (fewer rounding steps).
double ScaleByPowerOfTen(double value, int32_t exponent) {
  if (exponent >= 0) return value * std::pow(10.0, exponent);
  return value / std::pow(10.0, -exponent);
}

void AppendHex(VString& s, uint64_t bits, int32_t format, int32_t valueBits) {
  static const char kDigits[] = "0123456789ABCDEF";
  int32_t width = 0;
  switch (format) {
    case 18: width = 2; break;
    case 19: width = 4; break;
    case 20: width = 8; break;
    case 21: width = 16; break;
    default: width = valueBits / 4; break;
  }
  char digits[17] = {};
  int32_t n = 0;
  while (bits != 0 && n < width) {
    digits[n++] = kDigits[bits & 0xF];
    bits >>= 4;
  }
  if (format != 17)
    while (n < width) digits[n++] = '0';
  for (int32_t i = n - 1; i >= 0; --i) s.AppendByteChar(uint8_t(digits[i]), kCharSet_Mac);
}

void AppendDecimal(VString& s, int64_t value) {
  std::string text = std::to_string(value);
  s.AppendCString(text.c_str(), kCharSet_Mac);
}

void AppendReal(VString& s, double value, int32_t format, int32_t precision);

// An integer of `valueBits` bits (sign-extended in `value`) in a number format.
void AppendInteger(VString& s, int64_t value, int32_t format, int32_t valueBits, bool isUnsigned) {
  uint64_t bits = static_cast<uint64_t>(value);
  if (valueBits == 32) bits &= 0xFFFFFFFFu;
  switch (format) {
    case 0:
      AppendDecimal(s, value);
      break;
    case 1:
    case 2:
    case 3:
      AppendReal(s, isUnsigned ? double(bits) : double(value), format, -1);
      break;
    case 16:
      for (int shift = 24; shift >= 0; shift -= 8) s.AppendByteChar(uint8_t(bits >> shift), kCharSet_Mac);
      break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      AppendHex(s, bits, format, valueBits);
      break;
    default:
      break;
  }
}

void AppendReal(VString& s, double value, int32_t format, int32_t precision) {
  if (format == 0) {
    if (value >= -2147483648.0 && value <= 2147483647.0)
      AppendDecimal(s, TruncRealToLong(value));
    else
      AppendDecimal(s, TruncRealToLong8(value));
    return;
  }
  if (format >= 16 && format <= 21) {
    AppendInteger(s, TruncRealToLong(value), format, 32, false);
    return;
  }
  if (format < 1 || format > 3) return;
  if (value == 0.0) value = 0.0;  // negative zero is written as zero
  if (std::isnan(value)) {
    s.AppendCString("NaN", kCharSet_Mac);
    return;
  }
  if (std::isinf(value)) {
    s.AppendByteChar(value > 0 ? '+' : '-', kCharSet_Mac);
    s.AppendUniChar(u'\u221E');
    return;
  }
  int32_t p = precision < 0 ? 14 : precision;
  const char* pattern = format == 1 ? "%.*f" : format == 2 ? "%E" : "%.*G";
  int n = format == 2 ? std::snprintf(nullptr, 0, pattern, value) : std::snprintf(nullptr, 0, pattern, p, value);
  if (n <= 0) return;
  std::vector<char> text(size_t(n) + 1);
  if (format == 2)
    std::snprintf(text.data(), text.size(), pattern, value);
  else
    std::snprintf(text.data(), text.size(), pattern, p, value);
  uint8_t sep = DecimalSeparatorByte();
  if (sep != '.') {
    char* point = std::strchr(text.data(), '.');
    if (point != nullptr) *point = char(sep);
  }
  s.AppendCString(text.data(), kCharSet_Mac);
}

int32_t CurrentCentury() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int32_t year = local.tm_year + 1900;
  return (year / 100) * 100;
}

}  // namespace

bool VString::GetBoolean(int32_t) const {
  if (IsNull(kCurrentElement)) return false;
  LoadBooleanWords();
  VStr<15> trueWord;
  SetFromUnits(trueWord, GetTextConversionSettings().fTrueWord);
  if (CompareTo(trueWord, false) == 0) return true;
  return CompareToCString("1", kCharSet_Mac, true) == 0 || CompareToCString("true", kCharSet_Mac, true) == 0;
}

int16_t VString::GetWord(int32_t index) const { return LowWord(GetLong(index)); }

int32_t VString::GetLong(int32_t) const {
  ParseBuffer buffer(*this);
  const char* p = buffer.text;
  const uint8_t sep = DecimalSeparatorByte();
  uint32_t value = 0;
  bool negative = false;
  bool exponent = false;
  for (; *p != 0; ++p) {
    uint8_t c = uint8_t(*p);
    if (value == 0 && c == '-') {
      negative = true;
    } else if (c == sep) {
      // the fraction is dropped
      while (*p != 0 && *p != 'e' && *p != 'E') ++p;
      if (*p == 0) break;
      exponent = true;
      ++p;
      break;
    } else if (c == 'e' || c == 'E') {
      exponent = true;
      ++p;
      break;
    } else if (IsAsciiDigit(c)) {
      value = value * 10u + (c - '0');
    }
  }
  int32_t result = static_cast<int32_t>(value);
  if (exponent) {
    int32_t power = 0;
    bool negativePower = false;
    for (; *p != 0; ++p) {
      if (IsAsciiDigit(uint8_t(*p))) {
        if (power < 10000) power = power * 10 + (*p - '0');
      } else if (*p == '-') {
        negativePower = true;
      }
    }
    result = TruncRealToLong(ScaleByPowerOfTen(double(result), negativePower ? -power : power));
  }
  return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(result)) : result;
}

int64_t VString::GetLong8(int32_t) const {
  ParseBuffer buffer(*this);
  const uint8_t sep = DecimalSeparatorByte();
  uint64_t value = 0;
  bool negative = false;
  for (const char* p = buffer.text; *p != 0; ++p) {
    uint8_t c = uint8_t(*p);
    if (value == 0 && c == '-')
      negative = true;
    else if (c == sep)
      break;
    else if (IsAsciiDigit(c))
      value = value * 10u + (c - '0');
  }
  return static_cast<int64_t>(negative ? 0u - value : value);
}

double VString::GetReal(int32_t) const {
  ParseBuffer buffer(*this);
  const char* p = buffer.text;
  const uint8_t sep = DecimalSeparatorByte();
  double sum = 0.0;
  double sign = 1.0;
  enum { kInteger, kFraction, kExponent, kDone } part = kInteger;
  for (; *p != 0 && part == kInteger; ++p) {
    uint8_t c = uint8_t(*p);
    if (c == '-')
      sign = -1.0;
    else if (c == sep)
      part = kFraction;
    else if (c == 'e' || c == 'E')
      part = kExponent;
    else if (IsAsciiDigit(c))
      sum = sum * 10.0 + (c - '0');
  }
  if (part == kFraction) {
    int32_t i = 0;
    part = kDone;
    for (; *p != 0; ++p) {
      uint8_t c = uint8_t(*p);
      if (c == sep) break;
      if (c == 'e' || c == 'E') {
        part = kExponent;
        ++p;
        break;
      }
      if (IsAsciiDigit(c)) sum += ScaleByPowerOfTen(c - '0', -(++i));
    }
  }
  if (part == kExponent) {
    int32_t power = 0;
    bool negativePower = false;
    for (; *p != 0; ++p) {
      if (IsAsciiDigit(uint8_t(*p))) {
        if (power < 10000) power = power * 10 + (*p - '0');
      } else if (*p == '-') {
        negativePower = true;
      }
    }
    sum = ScaleByPowerOfTen(sum, negativePower ? -power : power);
  }
  return sign * sum;
}

int32_t VString::GetHour(int32_t) const {
  if (IsNull(kCurrentElement)) return kNotATime;
  const VTextConversionSettings& settings = GetTextConversionSettings();
  const int32_t n = GetLength();
  int32_t end = n;
  int32_t offset = 0;  // 0 none, 1 morning, 2 afternoon
  const std::u16string* words[2] = {&settings.fMorningWord, &settings.fAfternoonWord};
  for (int32_t w = 0; w < 2 && offset == 0; ++w) {
    const int32_t length = int32_t(words[w]->size());
    if (length == 0 || n + 1 - length < 1) continue;
    VStr<255> word;
    SetFromUnits(word, *words[w]);
    int32_t found = Find(word, n + 1 - length, false);
    if (found > 0) {
      end = found - 1;
      offset = w + 1;
    }
  }
  if (offset != 0)
    while (end > 0 && GetUniChar(end) == u' ') --end;

  const char16_t timeSeparator = settings.fTimeSeparator;
  uint32_t fields[3] = {0, 0, 0};
  bool hasDigit[3] = {false, false, false};
  int32_t field = 0;
  bool negative = false;
  for (int32_t i = 1; i <= end; ++i) {
    char16_t c = GetUniChar(i);
    if (i == 1 && c == u'-') {
      negative = true;
    } else if (i > 1 && c == timeSeparator) {
      if (++field > 2) return kNotATime;
    } else if (c >= u'0' && c <= u'9') {
      fields[field] = hasDigit[field] ? fields[field] * 10u + (c - u'0') : uint32_t(c - u'0');
      hasDigit[field] = true;
    } else {
      return kNotATime;
    }
  }
  if (field == 0 && offset == 0) return kNotATime;
  for (int32_t f = 1; f <= field; ++f)
    if (!hasDigit[f] || fields[f] > 59) return kNotATime;
  uint32_t hours = fields[0] + (offset == 2 ? 12u : 0u);
  uint32_t seconds = hours * 3600u + fields[1] * 60u + fields[2];
  return static_cast<int32_t>(negative ? 0u - seconds : seconds);
}

void VString::GetDate(VDayMonthYear& date, int32_t) const {
  date = VDayMonthYear{};
  if (IsNull(kCurrentElement)) return;
  const VTextConversionSettings& settings = GetTextConversionSettings();
  const char16_t dateSeparator = FirstUnit(settings.fDateSeparator, u'/');
  constexpr int32_t kEmpty = -10;
  int32_t fields[3] = {kEmpty, kEmpty, kEmpty};
  int32_t field = 0;
  bool minusPending = false;
  const int32_t n = GetLength();
  for (int32_t i = 1; i <= n; ++i) {
    char16_t c = GetUniChar(i);
    if (fields[field] == kEmpty && !minusPending && c == u'-') {
      minusPending = true;
    } else if (i > 1 && c == dateSeparator) {
      if (++field > 2) return;
    } else if (c < u'0' || c > u'9') {
      return;
    } else {
      int32_t digit = c - u'0';
      if (fields[field] == kEmpty) {
        fields[field] = minusPending ? -digit : digit;
        minusPending = false;
      } else {
        fields[field] = static_cast<int32_t>(static_cast<uint32_t>(fields[field]) * 10u + uint32_t(digit));
      }
    }
  }
  if (field == 0) return;
  int32_t day = 0, month = 0, year = 0;
  switch (settings.fDateOrder) {
    case 0: month = fields[0], day = fields[1], year = fields[2]; break;
    case 1: day = fields[0], month = fields[1], year = fields[2]; break;
    case 2: year = fields[0], month = fields[1], day = fields[2]; break;
    case 3: month = fields[0], year = fields[1], day = fields[2]; break;
    case 4: day = fields[0], year = fields[1], month = fields[2]; break;
    case 5: year = fields[0], day = fields[1], month = fields[2]; break;
    default: return;
  }
  if (year >= 0 && year <= 99) {
    int32_t pivot = 0, century = 0;
    GetCenturySettings(nullptr, &pivot, &century);
    if (pivot != 0)
      year += year < pivot ? (century + 1) * 100 : century * 100;
    else
      year += CurrentCentury();
  }
  if (day <= 0 || month <= 0 || year < 0) return;
  date.day = LowWord(day);
  date.month = LowWord(month);
  date.year = LowWord(year);
}

void VString::FromBoolean(uint8_t value, int32_t) {
  LoadBooleanWords();
  VStr<255> word;
  SetFromUnits(word, value != 0 ? GetTextConversionSettings().fTrueWord : GetTextConversionSettings().fFalseWord);
  DoFromString(word);
}

void VString::FromWord(int16_t value, int32_t) { FromLongFormatted(value, 0); }
void VString::FromLong(int32_t value, int32_t) { FromLongFormatted(value, 0); }
void VString::FromLong8(uint32_t low, int32_t high, int32_t) { FromLong8Formatted(JoinLong8(low, high), 0); }

void VString::FromHour(int32_t seconds, int32_t) { FromHourFormatted(seconds, 0); }
void VString::FromReal(double value, int32_t) { FromRealFormatted(value, 3, -1); }
void VString::FromDate(const VDayMonthYear& date, int32_t) { FromDateFormatted(date, 0); }

void VString::FromLongFormatted(int32_t value, int32_t format) {
  EmptyBuffer(false);
  AppendInteger(*this, value, format, 32, false);
  SetNull(false, kCurrentElement);
}

void VString::FromLong8Formatted(int64_t value, int32_t format) {
  EmptyBuffer(false);
  AppendInteger(*this, value, format, 64, false);
  SetNull(false, kCurrentElement);
}

void VString::FromULongFormatted(uint32_t value, int32_t format) {
  EmptyBuffer(false);
  AppendInteger(*this, int64_t(value), format, 32, true);
  SetNull(false, kCurrentElement);
}

void VString::FromRealFormatted(double value, int32_t format, int32_t precision) {
  EmptyBuffer(false);
  AppendReal(*this, value, format, precision);
  SetNull(false, kCurrentElement);
}

void VString::FromDateFormatted(const VDayMonthYear& date, int16_t format) {
  Clear();
  uint8_t text[kLongPStringSize] = {};
  DateToPString(date, text, format);
  AppendPString(text, kCharSet_Mac);
}

void VString::FromDateValue(const VValue& date, int16_t format) {
  VDayMonthYear record;
  date.GetDate(record, kCurrentElement);
  FromDateFormatted(record, format);
}

void VString::FromHourFormatted(int32_t seconds, int16_t format) {
  Clear();
  uint8_t text[kLongPStringSize] = {};
  TimeToPString(seconds, text, format);
  AppendPString(text, kCharSet_Mac);
}

void VString::FromHourValue(const VValue& time, int16_t format) { FromHourFormatted(time.GetHour(kCurrentElement), format); }

void VString::ApplyTextFormat(VString& target, const VString& format) {
  if (format.GetLength() == 0) return;
  uint8_t text[kLongPStringSize] = {};
  uint8_t mask[kLongPStringSize] = {};
  target.ToPString(text, 255, kCharSet_Mac);
  format.ToPString(mask, 255, kCharSet_Mac);
  ApplyTextFormatPString(text, mask);
  target.FromSystemPString(text);
}

void VString::ApplyNumberFormat(VString& target, const VString& format) {
  if (format.GetLength() == 0) return;
  uint8_t number[kLongPStringSize] = {};
  uint8_t pattern[kLongPStringSize] = {};
  target.ToPString(number, 255, kCharSet_Mac);
  format.ToPString(pattern, 255, kCharSet_Mac);
  FormatNumberPString(number, pattern);
  target.FromSystemPString(number);
}

}  // namespace oldmosa
