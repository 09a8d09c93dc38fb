// Text, number, conversion and date commands.
#include "language/commands/data/conversions/DataCommands.h"

#include "language/commands/data/arrays/ArrayCommands.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>

#include "core/base/text-conversion/DisplayFormats.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/text-conversion/TextToValue.h"
#include "core/base/text-conversion/ValueToText.h"
#include "core/base/text-conversion/VDayMonthYear.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/LanguageContexts.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VTime.h"

namespace {

using DataCommandFn = void (*)(CommandCallBlock& call);

bool DataIsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }

// ---- Text

void DataPosition(CommandCallBlock& call) {
  mosa::VString pattern, text;
  call.GetTextParameter(1, pattern);
  call.GetTextParameter(2, text);
  int32_t start = 1;
  int32_t lengthOut = 0;  // parameter receiving the found length, 0 for none
  bool exact = false;
  if (call.count > 2) {
    if (IsStarParameter(call, 3)) {
      exact = true;
    } else {
      start = call.GetLongParameter(3);
      if (call.count >= 4) {
        if (IsStarParameter(call, 4)) exact = true;
        else {
          lengthOut = 4;
          exact = call.count >= 5 && IsStarParameter(call, 5);
        }
      }
    }
  }
  const int32_t n = text.GetLength(), m = pattern.GetLength();
  if (n == 0 || m == 0) {
    call.SetLongResult(0);
    return;
  }
  if (start < 1) start = 1;
  int32_t position = 0, found = 0;
  if (start <= n) {
    if (exact) {
      // Code units are compared as numbers.
      const size_t at = text.View().find(pattern.View(), size_t(start - 1));
      if (at != std::u16string_view::npos) {
        position = int32_t(at) + 1;
        found = m;
      }
    } else {
      // The language's comparison: case and accents ignored.
      const int32_t at = text.Find(pattern, start, false);
      if (at > 0) {
        position = at;
        found = m;
      }
    }
  }
  if (lengthOut != 0) call.SetLongParameter(lengthOut, found);
  call.SetLongResult(position);
}

void DataReplace(CommandCallBlock& call) {
  mosa::VString text, old, replacement;
  call.GetTextParameter(1, text);
  call.GetTextParameter(2, old);
  call.GetTextParameter(3, replacement);
  int32_t howMany = 2147483647;
  bool exact = false;
  if (call.count >= 4) {
    if (IsStarParameter(call, 4)) {
      exact = true;
    } else {
      int32_t v = 0;
      if (call.TryGetLongParameter(4, v)) howMany = v;
      exact = call.count >= 5 && IsStarParameter(call, 5);
    }
  }
  if (text.GetLength() < old.GetLength() || old.IsEmpty() || howMany <= 0) {
    call.SetTextResult(text);
    return;
  }
  if (!exact) {
    VDBLanguageContext* context = call.GetLanguageContext();
    text.Exchange(old, replacement, 1, howMany, false, context != nullptr ? context->GetCollator() : nullptr);
    call.SetTextResult(text);
    return;
  }
  std::u16string out;
  std::u16string_view src = text.View(), o = old.View(), r = replacement.View();
  size_t from = 0;
  int32_t done = 0;
  while (done < howMany) {
    const size_t at = src.find(o, from);
    if (at == std::u16string_view::npos) break;
    out.append(src.substr(from, at - from));
    out.append(r);
    from = at + o.size();
    ++done;
  }
  out.append(src.substr(from));
  call.SetTextResult(mosa::VString(std::u16string_view(out)));
}

void DataDelete(CommandCallBlock& call) {
  mosa::VString text;
  call.GetTextParameter(1, text);
  const int32_t n = text.GetLength();
  int64_t s = call.GetLongParameter(2), k = call.GetLongParameter(3);
  if (s < 1) s = 1;
  if (s > n) s = n + 1;
  if (k < 0) k = 0;
  if (k > n - s + 1) k = n - s + 1;
  if (s <= n && k > 0) text.Remove(int32_t(s), int32_t(k));
  call.SetTextResult(text);
}

void DataInsert(CommandCallBlock& call) {
  mosa::VString text, insertion;
  call.GetTextParameter(1, text);
  call.GetTextParameter(2, insertion);
  const int32_t n = text.GetLength();
  int32_t p = call.GetLongParameter(3);
  if (!insertion.IsEmpty()) {
    if (p > n) p = n + 1;
    if (p < 1) p = 1;
    text.Insert(insertion, p);
  }
  call.SetTextResult(text);
}

void DataExtract(CommandCallBlock& call) {
  mosa::VString text;
  call.GetTextParameter(1, text);
  const int64_t n = text.GetLength();
  int64_t start = call.GetLongParameter(2);
  if (start < 1) start = 1;
  int64_t count = n;
  int32_t given = 0;
  if (call.count >= 3 && call.TryGetLongParameter(3, given)) count = given;
  if (count > n - start + 1) count = n - start + 1;
  if (start > n) count = 0;
  mosa::VString out;
  if (count > 0) text.GetSubString(int32_t(start), int32_t(count), out);
  call.SetTextResult(out);
}

void DataOverwrite(CommandCallBlock& call) {
  mosa::VString text, replacement;
  call.GetTextParameter(1, text);
  call.GetTextParameter(2, replacement);
  const int64_t n = text.GetLength();
  const int64_t p = call.GetLongParameter(3);
  if (p >= 1 && p <= n && !replacement.IsEmpty()) {
    std::u16string out(text.View());
    const int64_t last = std::min<int64_t>(n, p + replacement.GetLength() - 1);
    for (int64_t i = p; i <= last; ++i) out[size_t(i - 1)] = replacement.View()[size_t(i - p)];
    text = mosa::VString(std::u16string_view(out));
  }
  call.SetTextResult(text);
}

void DataCase(CommandCallBlock& call) {
  mosa::VString text;
  call.GetTextParameter(1, text);
  if (call.number == 13) text.ToUpperCase();
  else text.ToLowerCase();
  call.SetTextResult(text);
}

void DataCharacter(CommandCallBlock& call) {
  const int32_t code = call.GetLongParameter(1);
  mosa::VString out;
  if (code >= 0 && code <= 0xFFFD) out.FromUniChar(UniChar(code));
  call.SetTextResult(out);
}

void DataCharacterCode(CommandCallBlock& call) {
  mosa::VString text;
  call.GetTextParameter(1, text);
  call.SetLongResult(text.IsEmpty() ? 0 : int32_t(text.View()[0]));
}

void DataLength(CommandCallBlock& call) {
  if (!call.IsTextParameter(1)) {
    call.SetLongResult(0);
    return;
  }
  mosa::VString text;
  call.GetTextParameter(1, text);
  call.SetLongResult(text.GetLength());
}

// ---- Numbers

// The integer part of a real as the user sees it: formatted with the database decimals, cut at
// the decimal separator and read back.
double DataIntegerByText(double x) {
  uint8_t text[oldmosa::kRealPStringSize] = {};
  oldmosa::RealToPStringForDatabase(&x, text, true);
  const uint8_t length = text[0];
  for (uint8_t i = 1; i <= length; ++i) {
    if (text[i] == '.') {
      text[0] = uint8_t(i - 1);
      break;
    }
  }
  double result = 0;
  oldmosa::TextToReal(text, &result, true);
  return result;
}

double DataFractionByText(double x) {
  uint8_t text[oldmosa::kRealPStringSize] = {};
  oldmosa::RealToPStringForDatabase(&x, text, true);
  const uint8_t length = text[0];
  for (uint8_t i = 1; i <= length; ++i) {
    if (text[i] == '.') {
      uint8_t digits[oldmosa::kRealPStringSize] = {};
      digits[1] = '0';
      digits[2] = '.';
      const int32_t rest = length - i;
      std::memcpy(digits + 3, text + i + 1, size_t(rest));
      digits[0] = uint8_t(2 + rest);
      double result = 0;
      oldmosa::TextToReal(digits, &result, true);
      return result;
    }
  }
  return 0;
}

double DataRoundPlaces(double x, double places) {
  const double s = std::pow(10.0, places);
  double y = x * s;
  const bool negative = y < 0;
  if (negative) y = -y;
  const double f = std::floor(y);
  y = (y - f >= 0.4999999) ? f + 1 : f;
  if (negative) y = -y;
  return y / s;
}

void DataNumberLine(CommandCallBlock& call) {
  switch (call.number) {
    case 8: {
      const double x = call.GetRealParameter(1);
      if (x >= 1e13 || std::isnan(x) || x <= 0) call.SetRealResult(std::floor(x));
      else call.SetRealResult(DataIntegerByText(x));
      break;
    }
    case 9: {
      const double x = call.GetRealParameter(1);
      if (x >= 1e18 || std::isnan(x)) {
        const double a = std::fabs(x), f = std::floor(a);
        double h = a - f;
        if (h > 0.9999999999999991) h = a - (f + 1);
        h = std::fabs(h);
        call.SetRealResult(h < 8.881784197001252e-16 ? 0 : h);
      } else {
        call.SetRealResult(DataFractionByText(x));
      }
      break;
    }
    case 94:
      call.SetRealResult(DataRoundPlaces(call.GetRealParameter(1), call.GetRealParameter(2)));
      break;
    case 95: {
      const double s = std::pow(10.0, call.GetRealParameter(2));
      call.SetRealResult(std::floor(call.GetRealParameter(1) * s + 0.000000009) / s);
      break;
    }
    case 98: {
      if (call.GetParameterKind(1) == kValueLong && call.GetParameterKind(2) == kValueLong) {
        const int64_t a = call.GetLongParameter(1), b = call.GetLongParameter(2);
        if (b != 0) {
          call.SetLongResult(int32_t(a % b));  // in 64 bits: the smallest long integer by -1 gives 0
          break;
        }
      }
      std::fesetround(FE_TONEAREST);
      const double a = std::nearbyint(call.GetRealParameter(1)), b = std::nearbyint(call.GetRealParameter(2));
      double q = a / b;
      if (q < 1e18 && !std::isnan(q)) {
        q = q < 0 ? -DataIntegerByText(-q) : DataIntegerByText(q);
      } else {
        q = std::floor(q);
      }
      call.SetRealResult(a - b * q);
      break;
    }
    case 99:
      if (call.GetParameterKind(1) == kValueLong) {
        const int32_t v = call.GetLongParameter(1);
        call.SetLongResult(v == INT32_MIN ? v : std::abs(v));
      } else {
        call.SetRealResult(std::fabs(call.GetRealParameter(1)));
      }
      break;
    default:
      break;
  }
  std::fesetround(FE_TONEAREST);
}

void DataElementary(CommandCallBlock& call) {
  const double x = call.GetRealParameter(1);
  double r = 0;
  switch (call.number) {
    case 17: r = std::sin(x); break;
    case 18: r = std::cos(x); break;
    case 19: r = std::tan(x); break;
    case 20: r = std::atan(x); break;
    case 21: r = std::exp(x); break;
    case 22: r = std::log(x); break;
    case 539: r = std::pow(x, 0.5); break;
    default: return;
  }
  call.SetRealResult(r);
}

void DataNot(CommandCallBlock& call) { call.SetBooleanResult(!call.GetBooleanParameter(1)); }

int32_t gDataLastRandom = -1;

void DataRandom(CommandCallBlock& call) {
  int32_t v = int32_t(std::rand() & 0x7FFF);
  for (int guard = 0; v == gDataLastRandom && guard < 1000; ++guard) {
    std::srand(unsigned(std::clock()) + unsigned(guard));
    v = int32_t(std::rand() & 0x7FFF);
  }
  if (v == gDataLastRandom) v = (v + 1) & 0x7FFF;
  gDataLastRandom = v;
  call.SetLongResult(v);
}

void DataSetTolerance(CommandCallBlock& call) {
  const double t = call.GetRealParameter(1);
  if (!(t >= 0 && t <= 0.001)) return;
  VDBLanguageContext* context = call.GetLanguageContext();
  if (context == nullptr || context->GetRoot() == nullptr) return;
  context->GetRoot()->SetRealComparisonPrecision(t);
}

// Units of each former currency per euro (the fixed conversion rates).
struct DataEuroRate {
  const char* code;
  double units;
};
constexpr DataEuroRate kDataEuroRates[] = {
    {"ATS", 13.7603}, {"BEF", 40.3399}, {"DEM", 1.95583}, {"ESP", 166.386}, {"FIM", 5.94573},  {"FRF", 6.55957},
    {"IEP", 0.787564}, {"ITL", 1936.27}, {"LUF", 40.3399}, {"NLG", 2.20371}, {"PTE", 200.482}, {"GRD", 340.750},
};

double DataEuroRateOf(const std::string& code) {
  for (const DataEuroRate& r : kDataEuroRates)
    if (code == r.code) return r.units;
  return 0;
}

int32_t DataEuroPlaces(const std::string& code) {
  return (code == "LUF" || code == "ITL" || code == "BEF" || code == "ESP") ? 0 : 2;
}

void DataEuroConversion(CommandCallBlock& call) {
  const double amount = call.GetRealParameter(1);
  mosa::VString fromText, toText;
  call.GetTextParameter(2, fromText);
  call.GetTextParameter(3, toText);
  const std::string from = fromText.ToUTF8().substr(0, 3), to = toText.ToUTF8().substr(0, 3);
  double result = 0;
  if (from == "EUR" || to == "EUR") {
    if (from == to) {
      result = amount;
    } else if (from == "EUR") {
      const double rate = DataEuroRateOf(to);
      result = rate == 0 ? 0 : DataRoundPlaces(amount * rate, DataEuroPlaces(to));
    } else {
      const double rate = DataEuroRateOf(from);
      result = rate == 0 ? 0 : DataRoundPlaces(amount / rate, 2);
    }
  } else {
    const double rateFrom = DataEuroRateOf(from), rateTo = DataEuroRateOf(to);
    result = (rateFrom == 0 || rateTo == 0) ? 0 : DataRoundPlaces(amount / rateFrom * rateTo, DataEuroPlaces(to));
  }
  call.SetRealResult(result);
}

// ---- Conversions

void DataTextToNumber(CommandCallBlock& call) {
  if (call.IsTextParameter(1)) {
    mosa::VString text, separator;
    call.GetTextParameter(1, text);
    if (call.count >= 2) call.GetTextParameter(2, separator);
    call.SetRealResult(ScanTextToNumber(text.GetCPointer(), text.GetLength(), separator.GetCPointer(),
                                        separator.GetLength()));
  } else if (call.IsNumericParameter(1)) {
    call.SetRealResult(call.GetRealParameter(1));
  } else {
    call.SetRealResult(call.GetBooleanParameter(1) ? 1 : 0);
  }
}

void DataValueToText(CommandCallBlock& call) {
  const uint8_t kind = call.GetParameterKind(1);
  switch (kind) {
    case kValueString:
    case kValueFixedString:
    case kValueUnicode: {
      mosa::VString text;
      call.GetTextParameter(1, text);
      call.SetTextResult(text);
      break;
    }
    case kValueReal: {
      const double value = call.GetRealParameter(1);
      mosa::VString text;
      oldmosa::RealToStringForDatabase(0, value, text, false);
      if (call.count >= 2) {
        mosa::VString format;
        call.GetTextParameter(2, format);
        oldmosa::ResolveFormatText(call.GetLanguageContext(), format, kValueReal);
        if (format.EqualToUSASCIICString("&xml")) mosa::VReal::RealToXMLString(value, text);
        else oldmosa::ApplyNumericFormat(call.GetLanguageContext(), text, format, &value);
      }
      call.SetTextResult(text);
      break;
    }
    case kValueInteger:
    case kValueLong: {
      const int32_t value = call.GetLongParameter(1);
      mosa::VString text;
      text.FromLong(value);
      if (call.count >= 2) {
        mosa::VString format;
        call.GetTextParameter(2, format);
        oldmosa::ResolveFormatText(call.GetLanguageContext(), format, kind);
        const double real = value;
        oldmosa::ApplyNumericFormat(call.GetLanguageContext(), text, format, &real);
      }
      call.SetTextResult(text);
      break;
    }
    case kValueDate: {
      DateValue d{};
      call.GetDateParameter(1, d);
      int16_t format = 1;
      if (call.count >= 2 && call.IsNumericParameter(2)) call.TryGetWordParameter(2, format);
      int32_t seconds = 0;
      if (call.count >= 3) call.TryGetLongParameter(3, seconds);
      mosa::VString text;
      oldmosa::DateTimeToString(oldmosa::VDayMonthYear{d.day, d.month, d.year}, seconds, format, text);
      call.SetTextResult(text);
      break;
    }
    case kValueTime: {
      int16_t format = 1;
      if (call.count >= 2 && call.IsNumericParameter(2)) call.TryGetWordParameter(2, format);
      uint8_t text[256] = {};
      oldmosa::TimeToPString(call.GetTimeParameter(1), text, format);
      call.SetPascalStringResult(text);
      break;
    }
    case kValueBoolean:
      call.SetTextResult(mosa::VString(call.GetBooleanParameter(1) ? "True" : "False"));
      break;
    default:
      break;  // no result
  }
}

// ---- Dates

void DataCurrent(CommandCallBlock& call) {
  mosa::VTime now;
  now.FromSystemTime();
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  now.GetLocalTime(y, mo, d, h, mi, s, ms);
  if (call.number == 33) call.SetDateResult(DateValue{int16_t(d), int16_t(mo), int16_t(y)});
  else call.SetTimeResult(h * 3600 + mi * 60 + s);
}

void DataDateField(CommandCallBlock& call) {
  DateValue d{};
  call.GetDateParameter(1, d);
  switch (call.number) {
    case 23: call.SetLongResult(d.day); break;
    case 24: call.SetLongResult(d.month); break;
    case 25: call.SetLongResult(d.year); break;
    case 114: {
      if (d.day == 0 && d.month == 0 && d.year == 0) {
        call.SetLongResult(2);
        break;
      }
      double days = 0;
      oldmosa::DaysToReal(oldmosa::VDayMonthYear{d.day, d.month, d.year}, &days);
      // Day 0 (1 January 1904) was a Friday.
      const int64_t k = int64_t(std::floor(days));
      call.SetLongResult(int32_t(((k + 5) % 7 + 7) % 7) + 1);
      break;
    }
    default: break;
  }
}

void DataAddToDate(CommandCallBlock& call) {
  DateValue d{};
  call.GetDateParameter(1, d);
  call.SetDateResult(AddToDate(d, call.GetLongParameter(2), call.GetLongParameter(3), call.GetLongParameter(4)));
}

void DataTextToDate(CommandCallBlock& call) {
  uint8_t text[256] = {};
  call.GetPascalStringParameter(1, text, 256);
  oldmosa::VDayMonthYear date;
  oldmosa::TextToDate(text, &date);
  call.SetDateResult(DateValue{date.day, date.month, date.year});
}

void DataTextToTime(CommandCallBlock& call) {
  uint8_t text[81] = {};
  call.GetPascalStringParameter(1, text, 81);
  int32_t seconds = 0;
  oldmosa::TextToTime(text, &seconds);
  call.SetTimeResult(seconds);
}

void DataTimeToText(CommandCallBlock& call) {
  const int32_t seconds = call.GetParameterKind(1) == kValueTime ? call.GetTimeParameter(1) : call.GetLongParameter(1);
  uint8_t text[256] = {};
  oldmosa::TimeToPString(seconds, text, 1);
  call.SetPascalStringResult(text);
}

void DataSetCentury(CommandCallBlock& call) {
  const int32_t century = call.GetWordParameter(1);
  if (call.count >= 2) oldmosa::SetDefaultCentury(century, true, call.GetWordParameter(2));
  else oldmosa::SetDefaultCentury(century);
}

const std::unordered_map<int32_t, DataCommandFn>& DataCommandTable() {
  static const std::unordered_map<int32_t, DataCommandFn> table = {
      {15, &DataPosition},     {233, &DataReplace},      {232, &DataDelete},      {231, &DataInsert},
      {12, &DataExtract},      {234, &DataOverwrite},    {90, &DataCharacter},    {91, &DataCharacterCode},
      {16, &DataLength},       {13, &DataCase},          {14, &DataCase},       {8, &DataNumberLine},     {9, &DataNumberLine},    {94, &DataNumberLine},
      {95, &DataNumberLine},   {98, &DataNumberLine},    {99, &DataNumberLine},   {17, &DataElementary},
      {18, &DataElementary},   {19, &DataElementary},    {20, &DataElementary},   {21, &DataElementary},
      {22, &DataElementary},   {539, &DataElementary},   {34, &DataNot},          {100, &DataRandom},
      {623, &DataSetTolerance}, {676, &DataEuroConversion}, {10, &DataValueToText},  {11, &DataTextToNumber}, {33, &DataCurrent},
      {178, &DataCurrent},     {23, &DataDateField},     {24, &DataDateField},    {25, &DataDateField},
      {114, &DataDateField},   {393, &DataAddToDate},    {102, &DataTextToDate},  {179, &DataTextToTime},
      {180, &DataTimeToText},  {392, &DataSetCentury},
  };
  return table;
}

// One routine for every number: lines shared between numbers dispatch on the number called.
void RunDataCommand(CommandCallBlock& call, int32_t) {
  const auto& table = DataCommandTable();
  auto it = table.find(call.number);
  if (it != table.end()) it->second(call);
  else if (!RunArrayCommand(call) && !RunEncodingCommand(call)) call.RaiseError(kErrCommandNotInUse);
}

}  // namespace

bool IsStarParameter(const CommandCallBlock& call, int32_t n) {
  const ValueCell* cell = call.Parameter(n);
  return cell != nullptr && cell->raw[0] == 0 && cell->raw[1] != 0 && cell->raw[2] == 3;
}

double ScanTextToNumber(const char16_t* chars, int32_t length, const char16_t* sepChars, int32_t sepLength) {
  std::u16string text(chars, size_t(length));
  size_t b = 0, e = text.size();
  while (b < e && DataIsSpace(text[b])) ++b;
  while (e > b && DataIsSpace(text[e - 1])) --e;
  text = text.substr(b, e - b);
  if (text.empty()) return 0;
  std::u16string separator(sepChars, size_t(sepLength));
  if (separator.empty()) separator = oldmosa::GetTextConversionSettings().fDecimalSeparator;
  const size_t found = separator.empty() ? std::u16string::npos : text.find(separator);
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'.' && i != found) text[i] = u' ';
  if (found != std::u16string::npos) text.replace(found, separator.size(), u".");

  static const char16_t kAllowed[] = u".-+eE0123456789";
  auto classOf = [](char16_t c, int from) {
    for (int i = from; i <= 15; ++i)
      if (kAllowed[i - 1] == c) return i;
    return 0;
  };
  std::string out;
  int64_t exponentAt = -1;
  bool previousDigit = false;
  int searchFrom = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const int k = classOf(text[i], searchFrom);
    if (k == 1) {
      out += '.';
      searchFrom = 2;
    } else if (k == 2 || k == 3) {
      if (!out.empty() && int64_t(out.size()) != exponentAt) break;
      if (k == 2) out += '-';
    } else if (k == 4 || k == 5) {
      if (exponentAt > 0) break;
      if (previousDigit && i + 1 < text.size()) {
        const int next = classOf(text[i + 1], 2);
        const bool signThenDigit = (next == 2 || next == 3) && i + 2 < text.size() && classOf(text[i + 2], 6) >= 6;
        if (signThenDigit || next >= 6) {
          out += 'E';
          exponentAt = int64_t(out.size());
        }
      }
      previousDigit = false;
    } else if (k >= 6) {
      out += char(text[i]);
      previousDigit = true;
    } else {
      previousDigit = false;
    }
  }
  if (out.empty()) return 0;
  return std::strtod(out.c_str(), nullptr);
}

DateValue AddToDate(const DateValue& date, int32_t years, int32_t months, int32_t days) {
  int16_t d = date.day, m = date.month;
  int16_t y = int16_t(uint16_t(date.year) + uint16_t(years));  // 16-bit arithmetic wraps
  if (months < 0) {
    const int32_t a = -int64_t(months) > INT32_MAX ? INT32_MAX : -months;
    y = int16_t(uint16_t(y) - uint16_t(a / 12));
    m = int16_t(m - a % 12);
    if (m <= 0) {
      y = int16_t(uint16_t(y) - 1u);
      m = int16_t(m + 12);
    }
  } else {
    const int16_t t = int16_t(uint16_t(m) + uint16_t(months) - 1u);
    y = int16_t(uint16_t(y) + uint16_t(int16_t(t / 12)));
    m = int16_t(t % 12 + 1);
  }
  if (m == 0 || y == 0) return DateValue{0, 0, 0};
  int64_t D = days;
  if (d != 0) {
    for (int guard = 0; guard < 40; ++guard) {
      double n = 0;
      oldmosa::VDayMonthYear probe{d, m, y}, back;
      oldmosa::DaysToReal(probe, &n);
      oldmosa::DaysToDate(&n, &back);
      if (back.day == d && back.month == m && back.year == y) break;
      d = int16_t(d - 1);
      if (d <= 0) {
        d = 1;
        break;
      }
    }
  } else {
    if (D == 0) return DateValue{0, 0, 0};
    d = 1;
    --D;
  }
  if (D != 0 && m > 0) {
    double n = 0;
    oldmosa::DaysToReal(oldmosa::VDayMonthYear{d, m, y}, &n);
    n += double(D);
    oldmosa::VDayMonthYear out;
    oldmosa::DaysToDate(&n, &out);
    return DateValue{out.day, out.month, out.year};
  }
  return DateValue{d, m, y};
}

bool InstallDataCommands() {
  bool all = true;
  for (const auto& [number, fn] : DataCommandTable()) {
    (void)fn;
    all = InstallCommandImplementation(number, &RunDataCommand) && all;
  }
  for (const int* n = ArrayCommandNumbers; *n != 0; ++n) all = InstallCommandImplementation(*n, &RunDataCommand) && all;
  for (int32_t n : {1011, 1012, 1019, 1066, 1141}) all = InstallCommandImplementation(n, &RunDataCommand) && all;
  return all;
}
