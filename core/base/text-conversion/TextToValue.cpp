// Reading numbers, dates and times from length-prefixed text of the current Mac code page.
#include "core/base/text-conversion/TextToValue.h"

#include <cstring>
#include <string>

#include "core/base/text-conversion/DecimalRecord.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/text-conversion/VTextBufferIterator.h"
#include "core/text/intl/IntlServices.h"

namespace oldmosa {

namespace {

// The routines read at most 80 characters.
std::string ReadableBytes(const uint8_t* text) {
  int32_t n = text[0] > 80 ? 80 : text[0];
  return std::string(reinterpret_cast<const char*>(text + 1), size_t(n));
}

int32_t LongOf(const std::string& digits) {
  uint8_t buf[kLongPStringSize];
  SetPString(buf, digits, 255);
  return TextToLong(buf);
}

// Three runs of digits separated by anything else; each keeps at most 20 digits (further
// digits replace the 20th).
void CollectNumbers(const std::string& s, std::string numbers[3]) {
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    while (i < s.size() && !IsDigitCharacter(uint8_t(s[i]))) ++i;
    while (i < s.size() && IsDigitCharacter(uint8_t(s[i]))) {
      if (numbers[k].size() < 20) numbers[k].push_back(s[i]);
      else numbers[k][19] = s[i];
      ++i;
    }
  }
}

bool ValidPrefix(const std::string& s) {
  decimal d;
  int16_t index = 0, valid = 0;
  str2dec(s.c_str(), &index, &d, &valid);
  return valid != 0;
}

}  // namespace

bool IsDigitCharacter(uint8_t c) {
  for (char16_t zero : GetTextConversionSettings().fDigitZeros)
    if (c >= zero && c <= zero + 9) return true;
  return false;
}

int32_t TextToLong(const uint8_t* text) {
  if (text[0] == 0) return 0;
  uint32_t value = 0;
  bool negative = false;
  VTextBufferIterator it(text);
  for (const uint8_t* p = it.GetPosition(); p != nullptr; p = it.Next() ? it.GetPosition() : nullptr) {
    if (it.IsDoubleByte()) continue;
    if (*p == '-') negative = !negative;
    else if (*p >= '0' && *p <= '9') value = value * 10u + uint32_t(*p - '0');
  }
  if (negative) value = 0u - value;
  return int32_t(value);
}

int64_t TextToLong64(const uint8_t* text, int64_t* result) {
  *result = TextToLong(text);
  return *result;
}

int32_t HexPStringToLong(const uint8_t* text) {
  uint32_t value = 0;
  for (int32_t i = 1; i <= text[0]; ++i) {
    uint8_t c = text[i];
    if (c > 96) c = uint8_t(c - 32);
    if (c >= '0' && c <= '9') value = value * 16u + uint32_t(c - '0');
    else if (c >= 'A' && c <= 'F') value = value * 16u + uint32_t(c - 'A' + 10);
  }
  return int32_t(value);
}

double TextToReal(const uint8_t* text, double* result, bool useDot) {
  const VTextConversionSettings& settings = GetTextConversionSettings();
  uint8_t sep = useDot ? uint8_t('.') : SeparatorByte(settings.fDecimalSeparator);
  if (sep == 0) sep = '.';
  std::string source = ReadableBytes(text);
  auto keep = [&](char c) { return c == '-' || (c >= '0' && c <= '9') || c == 'E' || c == 'e' || uint8_t(c) == sep; };
  std::string s;
  if (settings.fDoubleByteScript && IsCodePageDoubleByte(-2)) {
    s = source;
    if (!ValidPrefix(s)) {
      std::string kept;
      for (char c : source)
        if (keep(c)) kept.push_back(uint8_t(c) == sep ? '.' : c);
      s = kept;
    }
    if (s.empty()) s = "0";
  } else {
    for (char c : source)
      if (keep(c)) s.push_back(uint8_t(c) == sep ? '.' : c);
    if (s == ".") s.clear();
    if (s.empty()) s = "0";
    while (!ValidPrefix(s)) {
      s.erase(0, 1);
      if (s.empty()) s = "0";
    }
  }
  decimal d;
  int16_t index = 0, valid = 0;
  str2dec(s.c_str(), &index, &d, &valid);
  *result = dec2num(&d);
  return *result;
}

bool ParseISODateTime(const uint8_t* text, VDayMonthYear* date, int32_t* seconds) {
  *date = VDayMonthYear();
  *seconds = 0;
  if (text[0] != 19) return false;
  char16_t zero = GetTextConversionSettings().fDigitZeros[0];
  for (int32_t pos = 1; pos <= 19; ++pos) {
    uint8_t c = text[pos];
    char expected = pos == 5 || pos == 8 ? '-' : pos == 11 ? 'T' : pos == 14 || pos == 17 ? ':' : 0;
    if (expected != 0 ? c != uint8_t(expected) : !(c >= zero && c <= zero + 9)) return false;
  }
  std::string s(reinterpret_cast<const char*>(text + 1), 19);
  date->year = int16_t(LongOf(s.substr(0, 4)));
  date->month = int16_t(LongOf(s.substr(5, 2)));
  date->day = int16_t(LongOf(s.substr(8, 2)));
  *seconds = LongOf(s.substr(11, 2)) * 3600 + LongOf(s.substr(14, 2)) * 60 + LongOf(s.substr(17, 2));
  return true;
}

void GetCenturyWindow(int32_t* base, int32_t* pivot) {
  if (DefaultCentury != 0) {
    *base = int32_t(DefaultCentury) * 100;
    *pivot = DefaultCenturyPivot;
    return;
  }
  // The year of the platform date for 0 seconds: 1904 in the Gregorian calendar.
  const int32_t epochYear = 1904;
  *base = (epochYear / 100) * 100;
  *pivot = *base == 1900 ? 30 : 0;
}

bool TextToDate(const uint8_t* text, VDayMonthYear* date) {
  int32_t isoSeconds = 0;
  int32_t day = 0, month = 0, year = 0;
  VDayMonthYear iso;
  if (ParseISODateTime(text, &iso, &isoSeconds)) {
    day = iso.day;
    month = iso.month;
    year = iso.year;
  } else {
    int32_t base = 0, pivot = 0;
    GetCenturyWindow(&base, &pivot);
    std::string numbers[3];
    CollectNumbers(ReadableBytes(text), numbers);
    if (!numbers[0].empty() && !numbers[1].empty() && !numbers[2].empty()) {
      int32_t n1 = LongOf(numbers[0]), n2 = LongOf(numbers[1]), n3 = LongOf(numbers[2]);
      switch (GetTextConversionSettings().fDateOrder) {
        case 1: day = n1, month = n2, year = n3; break;
        case 2: year = n1, month = n2, day = n3; break;
        case 3: month = n1, year = n2, day = n3; break;
        case 4: day = n1, year = n2, month = n3; break;
        case 5: year = n1, day = n2, month = n3; break;
        default: month = n1, day = n2, year = n3; break;
      }
      if (year <= 99) {
        if (year == 0 && day == 0 && month == 0) {
          // the null date
        } else {
          year = year < pivot ? base + 100 + year : base + year;
        }
      }
      if (!(day > 0 && month > 0 && year >= 0)) day = month = year = 0;
    }
  }
  // Checked before narrowing to 16 bits, so that no year wraps into the valid range.
  bool inRange = day >= 0 && day <= 31 && month >= 0 && month <= 12 && year >= 0 && year <= 22000;
  VDayMonthYear result;
  result.day = int16_t(inRange ? day : 0);
  result.month = int16_t(inRange ? month : 0);
  result.year = int16_t(inRange ? year : 0);
  if (!inRange || !IsValidDate(result)) {
    *date = VDayMonthYear();
    return false;
  }
  *date = result;
  return true;
}

bool TextToTime(const uint8_t* text, int32_t* seconds) {
  VDayMonthYear isoDate;
  int32_t isoSeconds = 0;
  if (ParseISODateTime(text, &isoDate, &isoSeconds)) {
    *seconds = isoSeconds;
    return true;
  }
  std::string s = ReadableBytes(text);
  uint8_t pmMark[kLongPStringSize];
  GetIndexedPString(pmMark, 149, 10);
  bool pm = pmMark[0] > 0 && s.find(PStringBytes(pmMark)) != std::string::npos;
  if (!pm) pm = s.find('p') != std::string::npos;
  bool am = s.find_first_of("aA") != std::string::npos;
  std::string numbers[3];
  CollectNumbers(s, numbers);
  int64_t hours = numbers[0].empty() ? 0 : LongOf(numbers[0]);
  int64_t minutes = numbers[1].empty() ? 0 : LongOf(numbers[1]);
  int64_t secs = numbers[2].empty() ? 0 : LongOf(numbers[2]);
  if (hours == 12 && am) hours = 0;
  else if (hours < 12 && pm) hours += 12;
  int64_t total = hours * 3600 + minutes * 60 + secs;
  if (total < INT32_MIN || total > INT32_MAX) {
    *seconds = 0;
    return false;
  }
  *seconds = int32_t(total);
  return minutes <= 59 && secs <= 59;
}

}  // namespace oldmosa
