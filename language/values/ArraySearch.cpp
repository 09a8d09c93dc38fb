// Array search, statistics, display text of elements and JSON forms of arrays.
#include "language/values/ArraySearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/text-conversion/DisplayFormats.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/VDayMonthYear.h"
#include "core/base/text-conversion/ValueToText.h"
#include "design/services/PStringRoutines.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/text/LanguageTerms.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VCollator.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VJSONArray.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

constexpr double kRealTolerance = 1e-6;
constexpr int16_t kSizeFormatList = 852;
constexpr int16_t kBooleanWordList = 50;

// Element kind of the value a search compares with, per array kind; 5 for kinds not searched.
uint8_t SearchKindOf(uint8_t arrayKind) {
  switch (arrayKind) {
    case kValueRealArray: return kValueReal;
    case kValueIntegerArray:
    case kValueLongArray: return kValueLong;
    case kValueDateArray: return kValueDate;
    case kValueTextArray: return kValueText;
    case kValuePointerArray: return kValuePointer;
    case kValueStringArray: return kValueFixedString;
    case kValueBooleanArray: return kValueBoolean;
    case kValueUnicodeArray: return kValueUnicode;
    default: return kValueUndefined;
  }
}

// The bytes of a classic text cell (string, fixed string or text).
void TextBytesOf(const ValueCell& cell, const uint8_t** bytes, int32_t* count) {
  switch (cell.Kind()) {
    case kValueString: *bytes = cell.str.chars + 1; *count = cell.str.chars[0]; return;
    case kValueFixedString: *bytes = cell.fixed.chars + 1; *count = cell.fixed.chars[0]; return;
    case kValueText:
      *bytes = cell.text.handle != nullptr ? reinterpret_cast<const uint8_t*>(*cell.text.handle) : nullptr;
      *count = cell.text.handle != nullptr ? TextByteCount(cell.text.length, cell.text.handle) : 0;
      return;
    default: *bytes = nullptr; *count = 0; return;
  }
}

// Wildcard comparison of classic texts; an empty element matches only an empty value.
bool ClassicTextsMatch(const uint8_t* element, int32_t elementCount, const uint8_t* value, int32_t valueCount) {
  if (elementCount == 0 || valueCount == 0) return elementCount == valueCount;
  return CompareTextBlocks(element, value, elementCount, valueCount, true) == 0;
}

mosa::VCollator* DefaultCollator() {
  static mosa::VCollator* sCollator = mosa::VICUCollator::Create(1033);
  return sCollator;
}

bool UnicodeTextsMatch(const mosa::VInlineString& element, const mosa::VInlineString& value,
                       ILanguageValueContext* context) {
  mosa::VCollator* collator = context != nullptr ? context->GetTextCollator() : nullptr;
  if (collator == nullptr) collator = DefaultCollator();
  const char16_t* a = element.fString != nullptr ? element.fString : u"";
  const char16_t* b = value.fString != nullptr ? value.fString : u"";
  if (collator == nullptr) return element.fLength == value.fLength && std::equal(a, a + element.fLength, b);
  return collator->EqualString_Like(a, element.fLength, b, value.fLength);
}

bool ElementMatches(const ValueCell& element, const ValueCell& value, ILanguageValueContext* context) {
  switch (value.Kind()) {
    case kValueReal: return std::fabs(element.real.value - value.real.value) <= kRealTolerance;
    case kValueLong:
      if (element.Kind() == kValueInteger) return element.integer.value == int16_t(uint16_t(value.longint.value));
      return element.longint.value == value.longint.value;
    case kValueDate:
      return element.date.value.day == value.date.value.day && element.date.value.month == value.date.value.month &&
             element.date.value.year == value.date.value.year;
    case kValueBoolean: return (element.boolean.value != 0) == (value.boolean.value != 0);
    case kValueText:
    case kValueFixedString: {
      const uint8_t *a, *b;
      int32_t na, nb;
      TextBytesOf(element, &a, &na);
      TextBytesOf(value, &b, &nb);
      return ClassicTextsMatch(a, na, b, nb);
    }
    case kValueUnicode: return UnicodeTextsMatch(element.uni.value, value.uni.value, context);
    case kValuePointer: {
      if (context == nullptr) return false;
      PointerRecord a{}, b{};
      if (element.pointer.handle != nullptr) std::memcpy(a.bytes, *element.pointer.handle, kPointerRecordSize);
      if (value.pointer.handle != nullptr) std::memcpy(b.bytes, *value.pointer.handle, kPointerRecordSize);
      return context->IsSameVariable(a, b);
    }
    default: return false;
  }
}

template <class T>
T LoadAt(const ValueCell& array, int32_t i) {
  T v;
  std::memcpy(&v, ArrayElementAddress(array, i), sizeof v);
  return v;
}

// Exact search of a numeric array from max(start, 1).
int32_t FindNumber(const ValueCell& array, double value, int32_t start) {
  uint8_t kind = array.Kind();
  if ((kind != kValueRealArray && kind != kValueIntegerArray && kind != kValueLongArray) ||
      array.array.block == nullptr)
    return -1;
  for (int32_t i = std::max(start, 1); i <= array.array.count; ++i) {
    double e = kind == kValueRealArray      ? LoadAt<double>(array, i)
               : kind == kValueIntegerArray ? double(LoadAt<int16_t>(array, i))
                                            : double(LoadAt<int32_t>(array, i));
    if (e == value) return i;
  }
  return -1;
}

template <class T>
double Statistic(const T* e, int32_t n, int32_t code) {
  double sum = 0, squares = 0;
  switch (code) {
    case kStatisticMaximum:
    case kStatisticMinimum: {
      if (n <= 0) return 0;
      T best = e[0];
      for (int32_t i = 1; i < n; ++i)
        if (code == kStatisticMaximum ? e[i] > best : e[i] < best) best = e[i];
      return double(best);
    }
    case kStatisticCount: return n;
    default: break;
  }
  for (int32_t i = 0; i < n; ++i) {
    double d = double(e[i]);
    sum += d;
    squares += d * d;
  }
  const double count = n;
  switch (code) {
    case kStatisticSum: return sum;
    case kStatisticAverage: return sum / count;
    case kStatisticSumOfSquares: return squares;
    case kStatisticVariance: return (count * squares - sum * sum) / ((count - 1) * count);
    case kStatisticStandardDeviation: return std::sqrt((count * squares - sum * sum) / ((count - 1) * count));
    default: return 0;
  }
}

// Elements 1..n of the array as a contiguous block of T (element 1 first).
template <class T>
const T* ElementsFromOne(const ValueCell& array) {
  return array.array.block != nullptr && array.array.count > 0
             ? reinterpret_cast<const T*>(ArrayElementAddress(array, 1))
             : nullptr;
}

int32_t CompareDates(const DateValue& a, const DateValue& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

void SetPString(mosa::VString& out, const uint8_t* p) { out = oldmosa::PStringToVString(p); }

}  // namespace

// ---- Searching

int16_t FindValueInArray(const ValueCell& array, const ValueCell& value, int32_t start, int32_t* element,
                         int32_t* count, ILanguageValueContext* context) {
  if (element != nullptr) *element = -1;
  if (count != nullptr) *count = 0;
  if (start < 0) return kValueOutOfRange;
  uint8_t kind = SearchKindOf(array.Kind());
  if (kind == kValueUndefined) return kValueWrongKind;
  ValueCell wanted;
  InitValueCell(kind, kind == kValueFixedString ? 255 : 0, wanted);
  if (wanted.Kind() != kind || !ConvertIntoTypedCell(value, wanted, false, true)) {
    ClearValueCell(wanted);
    return kValueWrongKind;
  }
  const int32_t n = array.array.block != nullptr ? array.array.count : -1;
  for (int32_t i = start; i <= n; ++i) {
    ValueCell e;
    bool owned = false;
    if (GetArrayElementValue(array, i, -1, e, &owned, true) != kValueOK) continue;
    bool match = ElementMatches(e, wanted, context);
    if (owned) ClearValueCell(e);
    if (!match) continue;
    if (element != nullptr) *element = i;
    if (count == nullptr) break;
    ++*count;
  }
  ClearValueCell(wanted);
  return kValueOK;
}

int32_t FindPStringInTextArray(const ValueCell& array, const uint8_t* pstring, int32_t start,
                               ILanguageValueContext* context) {
  uint8_t kind = array.Kind();
  if (kind == kValueUnicodeArray) return FindVStringInTextArray(array, oldmosa::PStringToVString(pstring), start, context);
  if ((kind != kValueTextArray && kind != kValueStringArray) || array.array.block == nullptr) return -1;
  for (int32_t i = std::max(start, 1); i <= array.array.count; ++i) {
    ValueCell e;
    if (GetArrayElementValue(array, i, -1, e, nullptr, true) != kValueOK) continue;
    const uint8_t* bytes;
    int32_t n;
    TextBytesOf(e, &bytes, &n);
    if (ClassicTextsMatch(bytes, n, pstring + 1, pstring[0])) return i;
  }
  return -1;
}

int32_t FindVStringInTextArray(const ValueCell& array, const mosa::VString& text, int32_t start,
                               ILanguageValueContext* context) {
  if (array.Kind() == kValueUnicodeArray) {
    ValueCell value;
    if (SetUnicodeTextValue(text, value) != kValueOK) return -1;
    int32_t found = -1;
    FindValueInArray(array, value, std::max(start, 1), &found, nullptr, context);
    ClearValueCell(value);
    return found;
  }
  uint8_t pstring[256];
  VStringToPascalString(text, pstring, 256);
  return FindPStringInTextArray(array, pstring, start, context);
}

int32_t FindIntegerInArray(const ValueCell& array, int16_t value, int32_t start) {
  return FindNumber(array, value, start);
}
int32_t FindLongInArray(const ValueCell& array, int32_t value, int32_t start) {
  return FindNumber(array, value, start);
}
int32_t FindRealInArray(const ValueCell& array, double value, int32_t start) {
  return FindNumber(array, value, start);
}

// ---- Statistics

double LongArrayStatistic(const int32_t* elements, int32_t n, int32_t code) { return Statistic(elements, n, code); }
double IntegerArrayStatistic(const int16_t* elements, int32_t n, int32_t code) {
  return Statistic(elements, n, code);
}
double RealArrayStatistic(const double* elements, int32_t n, int32_t code) { return Statistic(elements, n, code); }

int16_t ComputeArrayStatistic(const ValueCell& array, int32_t code, mosa::VValueSingle** out) {
  *out = nullptr;
  if (!IsArrayValueKind(array.Kind())) return kValueWrongKind;
  const int32_t n = array.array.block != nullptr ? std::max(array.array.count, 0) : 0;
  switch (array.Kind()) {
    case kValueRealArray:
      *out = new mosa::VReal(RealArrayStatistic(ElementsFromOne<double>(array), n, code));
      return kValueOK;
    case kValueIntegerArray:
      *out = new mosa::VReal(IntegerArrayStatistic(ElementsFromOne<int16_t>(array), n, code));
      return kValueOK;
    case kValueLongArray:
      *out = new mosa::VReal(LongArrayStatistic(ElementsFromOne<int32_t>(array), n, code));
      return kValueOK;
    case kValueDateArray: {
      if (code == kStatisticCount) {
        *out = new mosa::VReal(n);
        return kValueOK;
      }
      if (code != kStatisticMaximum && code != kStatisticMinimum) return kValueWrongKind;
      DateValue best{0, 0, 0};
      for (int32_t i = 1; i <= n; ++i) {
        DateValue d = LoadAt<DateValue>(array, i);
        int32_t c = CompareDates(d, best);
        if (i == 1 || (code == kStatisticMaximum ? c > 0 : c < 0)) best = d;
      }
      auto* time = new mosa::VTime();
      time->FromUTCTime(best.year, best.month, best.day);
      *out = time;
      return kValueOK;
    }
    case kValueTextArray:
    case kValueStringArray:
    case kValueUnicodeArray:
      if (code == kStatisticCount) *out = new mosa::VReal(n);
      return kValueOK;
    case kValueBooleanArray: {
      int32_t trues = 0;
      for (int32_t i = 1; i <= n; ++i) trues += GetBooleanBit(array.array.block, i) ? 1 : 0;
      double v = 0;
      int16_t status = kValueOK;
      switch (code) {
        case kStatisticSum: v = trues; break;
        case kStatisticMaximum: v = trues > 0 ? 1 : 0; break;
        case kStatisticMinimum: v = n > 0 && trues == n ? 1 : 0; break;
        case kStatisticCount: v = n; break;
        default: status = kValueWrongKind; break;
      }
      *out = new mosa::VReal(v);
      return status;
    }
    default:
      if (code != kStatisticCount) return kValueWrongKind;
      *out = new mosa::VLong(n);
      return kValueOK;
  }
}

// ---- Display text of one element

void GetArrayElementDisplayText(const ValueCell& array, int32_t i, mosa::VString& out, int16_t dateFormat,
                                const uint8_t* format) {
  out.Clear();
  uint8_t kind = array.Kind();
  if (kind == kValueUnicodeArray) {
    GetTextArrayElement(array, i, out);
    return;
  }
  if (!IsArrayValueKind(kind) || array.array.block == nullptr || i < 0 || i > array.array.count) return;
  uint8_t shape[256] = {0};
  if (format != nullptr) BytesToPascalString(format + 1, format[0], shape, 256, true);
  const bool formatted = format != nullptr && shape[0] > 0;
  uint8_t text[256] = {0};
  bool applyFormat = false;
  ValueCell e;
  bool owned = false;
  if (GetArrayElementValue(array, i, -1, e, &owned, true) != kValueOK) return;
  switch (e.Kind()) {
    case kValueReal: out.FromReal(e.real.value); applyFormat = true; break;
    case kValueInteger: out.FromLong8(e.integer.value); applyFormat = true; break;
    case kValueLong: out.FromLong8(e.longint.value); applyFormat = true; break;
    case kValueLong8: out.FromLong8(e.long8.value); applyFormat = true; break;
    case kValueDate: {
      oldmosa::VDayMonthYear d{e.date.value.day, e.date.value.month, e.date.value.year};
      oldmosa::DateToPString(d, text, dateFormat);
      SetPString(out, text);
      applyFormat = true;
      break;
    }
    case kValueTime:
      oldmosa::TimeToPString(e.longint.value, text, dateFormat);
      SetPString(out, text);
      applyFormat = true;
      break;
    case kValueText:
    case kValueFixedString: {
      const uint8_t* bytes;
      int32_t n;
      TextBytesOf(e, &bytes, &n);
      BytesToVString(bytes, n, out);
      break;
    }
    case kValuePicture:
    case kValueBlob: {
      int64_t size = -1;
      if (e.Kind() == kValuePicture)
        size = e.picture.picture != nullptr ? e.picture.picture->GetDataSize() : -1;
      else
        size = e.blob.handle != nullptr ? e.blob.size : -1;
      if (size < 0) {
        out = mosa::VString("<NULL>");
        break;
      }
      uint8_t pattern[256];
      const bool small = size < 10240;
      oldmosa::GetIndexedPString(pattern, kSizeFormatList, small ? 12 : 13);
      mosa::VString number;
      number.FromLong8(small ? size : size / 1024);
      VStringToPascalString(number, text, 256);
      oldmosa::FormatNumberPString(text, pattern);
      SetPString(out, text);
      break;
    }
    case kValueBoolean: {
      const bool flag = e.boolean.value != 0;
      const uint8_t* separator = LanguageTerm(1);
      if (formatted && separator != nullptr && separator[0] > 0) {
        mosa::VString f = oldmosa::PStringToVString(shape);
        mosa::VString sep = oldmosa::PStringToVString(separator);
        std::u16string_view fv = f.View();
        size_t at = fv.find(sep.View());
        if (at != std::u16string_view::npos) {
          out = mosa::VString(flag ? fv.substr(0, at) : fv.substr(at + sep.View().size()));
          break;
        }
      }
      oldmosa::GetLocalizedSTRString(kBooleanWordList, flag ? 7 : 8, out);
      break;
    }
    default:
      break;
  }
  if (owned) ClearValueCell(e);
  if (applyFormat && formatted) {
    uint8_t pattern[256];
    BytesToPascalString(shape + 1, std::min<int32_t>(shape[0], 80), pattern, 256, true);
    VStringToPascalString(out, text, 256);
    oldmosa::FormatNumberPString(text, pattern);
    SetPString(out, text);
  }
}

// ---- JSON

int16_t FillArrayFromJSON(const mosa::VString& json, ValueCell& array) {
  const uint8_t kind = array.Kind();
  switch (kind) {
    case kValueRealArray:
    case kValueIntegerArray:
    case kValueLongArray:
    case kValueDateArray:
    case kValueTextArray:
    case kValueStringArray:
    case kValueBooleanArray:
    case kValueUnicodeArray: break;
    default: return kValueWrongKind;
  }
  mosa::VJSONArrayReader reader(json);
  mosa::VError error = mosa::VE_OK;
  const int32_t n = reader.GetCountOfElements(error);
  if (error != mosa::VE_OK) {
    mosa::_ThrowError(error);
    return -4;
  }
  int16_t width = 0;
  GetValueKindAndMaxLength(array, &width);
  int16_t status = DeclareArrayValue(array, kind, width, n, true);
  if (status != kValueOK) return status;
  if (n == 0) return kValueOK;
  switch (kind) {
    case kValueRealArray: {
      std::vector<double> v(static_cast<size_t>(n));
      reader.ToArrayReal(v.data());
      std::memcpy(ArrayElementAddress(array, 1), v.data(), sizeof(double) * size_t(n));
      break;
    }
    case kValueIntegerArray: {
      std::vector<int16_t> v(static_cast<size_t>(n));
      reader.ToArrayShort(v.data());
      std::memcpy(ArrayElementAddress(array, 1), v.data(), sizeof(int16_t) * size_t(n));
      break;
    }
    case kValueLongArray: {
      std::vector<int32_t> v(static_cast<size_t>(n));
      reader.ToArrayLong(v.data());
      std::memcpy(ArrayElementAddress(array, 1), v.data(), sizeof(int32_t) * size_t(n));
      break;
    }
    case kValueBooleanArray: {
      std::vector<uint8_t> v(static_cast<size_t>(n));
      reader.ToArrayBool(v.data());
      for (int32_t i = 0; i < n; ++i) SetBooleanBit(array.array.block, i + 1, v[size_t(i)] != 0);
      break;
    }
    case kValueDateArray: {
      const auto& strings = reader.GetStrings();
      for (int32_t i = 0; i < n; ++i) {
        mosa::VTime t;
        int32_t y = 0, m = 0, d = 0, h, mi, s, ms;
        if (t.FromXMLString(strings[size_t(i)]) && !t.IsNull()) t.GetUTCTime(y, m, d, h, mi, s, ms);
        DateValue v{int16_t(d), int16_t(m), int16_t(y)};
        std::memcpy(ArrayElementAddress(array, i + 1), &v, sizeof v);
      }
      break;
    }
    default: {
      const auto& strings = reader.GetStrings();
      for (int32_t i = 0; i < n; ++i)
        if (!SetTextArrayElementFromVString(array, i + 1, strings[size_t(i)])) return kValueMemoryShort;
      break;
    }
  }
  return kValueOK;
}

int16_t ArrayToJSON(const ValueCell& array, mosa::VJSONArrayWriter& writer) {
  if (!IsArrayValueKind(array.Kind())) return kValueOK;
  writer.Open();
  const int32_t n = array.array.block != nullptr ? std::max(array.array.count, 0) : 0;
  switch (array.Kind()) {
    case kValueRealArray:
      if (n > 0) writer.AddReals(ElementsFromOne<double>(array), n);
      break;
    case kValueIntegerArray:
      if (n > 0) writer.AddWords(ElementsFromOne<int16_t>(array), n);
      break;
    case kValueLongArray:
      if (n > 0) writer.AddLongs(ElementsFromOne<int32_t>(array), n);
      break;
    case kValueBooleanArray: {
      std::vector<uint8_t> bytes(static_cast<size_t>(n));
      for (int32_t i = 1; i <= n; ++i) bytes[size_t(i - 1)] = GetBooleanBit(array.array.block, i) ? 1 : 0;
      writer.AddBools(bytes.data(), n);
      break;
    }
    case kValueDateArray:
      for (int32_t i = 1; i <= n; ++i) {
        DateValue d = LoadAt<DateValue>(array, i);
        // Midnight UTC of the date: the reader takes the UTC date back, in every time zone.
        mosa::VTime t;
        t.FromUTCTime(d.year, d.month, d.day);
        writer.Add(t);
      }
      break;
    case kValueTextArray:
    case kValueStringArray:
    case kValueUnicodeArray:
      for (int32_t i = 1; i <= n; ++i) {
        mosa::VString s;
        GetTextArrayElement(array, i, s);
        writer.AddString(s);
      }
      break;
    default:
      writer.Close();
      return kValueWrongKind;
  }
  writer.Close();
  return kValueOK;
}
