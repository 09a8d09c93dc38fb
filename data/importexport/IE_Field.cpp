#include "data/importexport/IE_Field.h"

#include <cmath>
#include <cstdlib>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/DisplayFormats.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/ValueToText.h"
#include "platform/mosa/core/VTextConverters.h"
#include "data/importexport/IE.h"
#include "data/importexport/IE_Settings.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "language/runtime/Accessors.h"
#include "language/values/ArrayElements.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/text/ValueDisplayText.h"

namespace {

constexpr int32_t kColumnBlockSize = 200;

// The array kind that holds the column's values: text kinds in Unicode, times as times.
uint8_t ColumnArrayKind(uint8_t kind) {
  switch (kind) {
    case kValueString:
    case kValueText:
    case kValueUnicode:
    case kValueFixedString:
      return kValueUnicodeArray;
    case kValueTime:
      return kValueTimeArray;
    default: {
      uint8_t k = kind;
      return ArrayKindOfValueKind(k, 0) ? k : kValueUnicodeArray;
    }
  }
}

bool IsColumnTextKind(uint8_t kind) {
  return kind == kValueString || kind == kValueText || kind == kValueUnicode || kind == kValueFixedString;
}

mosa::VString TrimmedText(const mosa::VString& text) {
  std::string s = text.ToUTF8();
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  mosa::VString out;
  if (a != std::string::npos) out.FromUTF8(s.substr(a, b - a + 1));
  return out;
}

}  // namespace

mosa::VString BooleanWord(bool value) {
  mosa::VString word;
  if (!oldmosa::GetLocalizedStringByIndex(word, 50, value ? 7 : 8) || word.IsEmpty())
    word = mosa::VString(value ? "True" : "False");
  return word;
}

// ---- IE_Item

void IE_Item::SetReference(oldmosa::VDBZkTableProxy* table, int16_t field, const mosa::VString* name) {
  fTable = table;
  fField = field;
  fName = name != nullptr ? *name : mosa::VString();
}

int16_t IE_Item::GetTableNumber() const { return fTable != nullptr ? fTable->GetTableNumber() : 0; }

uint8_t IE_Item::GetFieldType(int32_t* alphaLength) const {
  if (alphaLength != nullptr) *alphaLength = 0;
  if (!HasField()) return kValueUndefined;
  return fTable->GetFieldType(fField, alphaLength);
}

int32_t IE_Item::GetAlphaLength() const {
  int32_t length = 0;
  uint8_t type = GetFieldType(&length);
  return type == kValueString || type == kValueFixedString ? length : 0;
}

// ---- IE_Field

IE_Field::IE_Field(IE* engine) : fEngine(engine), fItem(std::make_unique<IE_Item>()) {}

IE_Field::~IE_Field() = default;

int16_t IE_Field::DefaultWidth() {
  switch (fKind) {
    case kValueString:
    case kValueFixedString: {
      int32_t length = fItem->HasField() ? fItem->GetAlphaLength() : 80;
      return int16_t(length > 80 || length <= 0 ? 80 : length);
    }
    case kValueReal:
      return 16;
    case kValueText:
      return 80;
    case kValueDate:
    case kValueTime:
      return 8;
    case kValueBoolean:
    case kValueInteger:
    case kValueLong:
    case kValueLong8:
      return 10;
    default:
      return 0;
  }
}

void IE_Field::SetFieldReference(const IE_Item& item, bool) {
  *fItem = item;
  if (fItem->HasField()) fKind = fItem->GetFieldType();
}

VDataSource_array* IE_Field::EnsureValues(int32_t count, bool asText) {
  if (fValues == nullptr) {
    uint8_t arrayKind = asText ? kValueUnicodeArray : ColumnArrayKind(fKind);
    auto values = std::make_unique<VDataSource_array>(arrayKind, 0);
    if (count > 0 && values->Resize(count, arrayKind, 0, false) != 0) return nullptr;
    fValues = std::move(values);
  }
  return fValues.get();
}

void IE_Field::ClearValues() { fValues.reset(); }

int32_t IE_Field::CountValues() { return fValues != nullptr ? fValues->GetCount() : 0; }

void IE_Field::ResizeValues(int32_t count) {
  if (fValues != nullptr) fValues->Resize(count, fValues->GetArrayKind(nullptr), 0, false);
}

bool IE_Field::GetElementValue(int32_t row, ValueCell& out) {
  out = ValueCell();
  if (fValues == nullptr || row < 0 || row >= fValues->GetCount()) return false;
  bool built = false;
  ValueCell view;
  if (fValues->GetElementValue(row + 1, view, built) != 0) return false;
  // A copy the caller owns.
  bool copied = ConvertValueCellToKind(view, out, view.Kind(), 0, 0);
  if (built) ClearValueCell(view);
  return copied;
}

int32_t IE_Field::SetElementValue(ValueCell& value, int32_t row) {
  VDataSource_array* values = EnsureValues(kColumnBlockSize);
  if (values == nullptr) {
    ClearValueCell(value);
    return kValueMemoryShort;
  }
  if (row >= values->GetCount()) values->Resize(row + 1, values->GetArrayKind(nullptr), 0, false);
  return values->SetElementValue(row + 1, value, kValueWriteMove);
}

// Element row converted to a scalar kind (false when missing or not convertible).
bool IE_Field::GetConvertedElement(int32_t row, uint8_t kind, ValueCell& out) {
  ValueCell v;
  out = ValueCell();
  if (!GetElementValue(row, v)) return false;
  bool converted = ConvertValueCellToKind(v, out, kind, 0, 0);
  ClearValueCell(v);
  return converted;
}

double IE_Field::GetRealElement(int32_t row) {
  ValueCell r;
  return GetConvertedElement(row, kValueReal, r) ? r.real.value : 0;
}

int32_t IE_Field::GetLongElement(int32_t row) {
  ValueCell r;
  return GetConvertedElement(row, kValueLong, r) ? r.longint.value : 0;
}

bool IE_Field::GetBooleanElement(int32_t row) {
  ValueCell r;
  return GetConvertedElement(row, kValueBoolean, r) && r.boolean.value != 0;
}

DateValue IE_Field::GetDateElement(int32_t row) {
  ValueCell v;
  DateValue date{0, 0, 0};
  if (GetElementValue(row, v) && v.Kind() == kValueDate) date = v.date.value;
  ClearValueCell(v);
  return date;
}

namespace {
// A scalar value into the column, as the text when the array takes another kind.
void StoreScalarOrText(IE_Field& column, ValueCell& value, const mosa::VString& text, int32_t row) {
  if (column.SetElementValue(value, row) != kValueWrongKind) return;
  ValueCell textCell;
  SetUnicodeTextValue(text, textCell);
  column.SetElementValue(textCell, row);
}
}  // namespace

void IE_Field::SetDateElement(int32_t row, const DateValue& date) {
  ValueCell v;
  v.SetKind(kValueDate);
  v.date.value = date;
  mosa::VString text;
  ValueCellToText(v, -1, text, 0, nullptr);
  StoreScalarOrText(*this, v, text, row);
}

void IE_Field::SetBooleanElement(int32_t row, bool value) {
  ValueCell v;
  v.SetKind(kValueBoolean);
  v.boolean.value = value ? 1 : 0;
  StoreScalarOrText(*this, v, BooleanWord(value), row);
}

void IE_Field::FormatElement(uint8_t kind, const mosa::VString& format, int16_t formatNo, mosa::VString& out,
                             int32_t row, bool asText, bool encode) {
  out.Clear();
  if (fValues == nullptr || row < 0 || row >= fValues->GetCount()) return;
  if (asText && kind != kValueFixedString && kind != kValueUnicode) kind = kValueText;
  ValueCell v;
  if (!GetElementValue(row, v)) return;
  switch (kind) {
    case kValueBoolean: {
      bool value = false;
      ValueCell b;
      if (ConvertValueCellToKind(v, b, kValueBoolean, 0, 0)) value = b.boolean.value != 0;
      ClearValueCell(b);
      std::string f = format.ToUTF8();
      size_t semi = f.find(';');
      if (semi != std::string::npos)
        out.FromUTF8(value ? f.substr(0, semi) : f.substr(semi + 1));
      else
        out = BooleanWord(value);
      break;
    }
    case kValueOldPicture:
    case kValuePicture:
    case kValueBlob:
      if (encode) ValueCellToText(v, -1, out, 0, nullptr);
      break;
    case kValueReal:
    case kValueNumeric:
    case kValueInteger:
    case kValueLong:
    case kValueLong8: {
      ValueCellToText(v, -1, out, 0, nullptr);
      ValueCell r;
      if (!format.IsEmpty() && ConvertValueCellToKind(v, r, kValueReal, 0, 0)) {
        double value = r.real.value;
        oldmosa::ApplyNumericFormat(fEngine != nullptr ? fEngine->GetContext() : nullptr, out, format, &value);
      }
      break;
    }
    case kValueDate:
    case kValueTime: {
      ValueCell t;
      if (formatNo != 0 && ConvertValueCellToKind(v, t, kind, 0, 0)) {
        uint8_t text[256] = {};
        if (kind == kValueDate) {
          oldmosa::VDayMonthYear date;
          date.day = t.date.value.day;
          date.month = t.date.value.month;
          date.year = t.date.value.year;
          oldmosa::DateToPString(date, text, formatNo);
        } else {
          oldmosa::TimeToPString(t.longint.value, text, formatNo);
        }
        mosa::VTextConverters::ConvertToVString(text + 1, text[0], mosa::VTC_MacOSAnsi, out);
      } else {
        ValueCellToText(v, -1, out, 0, nullptr);
      }
      break;
    }
    case kValueString:
    case kValueText:
    case kValueUnicode:
    case kValueFixedString:
      ValueCellToText(v, -1, out, 0, nullptr);
      break;
    default:
      break;
  }
  ClearValueCell(v);
}

void IE_Field::GetValueText(mosa::VString& out, int32_t row, bool asText, bool encode) {
  FormatElement(fKind, fFormat, fFormatNo, out, row, asText, encode);
}

int16_t IE_Field::GetFormatDecimals() const {
  if (fKind != kValueReal || fFormat.IsEmpty()) return 0;
  std::string f = fFormat.ToUTF8();
  size_t dot = f.find_first_of(".,");
  if (dot == std::string::npos) return 0;
  int16_t n = 0;
  for (size_t i = dot + 1; i < f.size(); ++i)
    if (f[i] == '#' || f[i] == '0') ++n;
  return n;
}

void IE_Field::GetPaddedValueText(mosa::VString& out, int32_t row, bool asText) {
  GetValueText(out, row, asText, false);
  int32_t width = fWidth;
  int32_t length = int32_t(out.GetLength());
  if (length >= width) {
    if (width < 1)
      out.Clear();
    else
      out.Truncate(width);
    return;
  }
  IE_Settings* settings = fEngine != nullptr ? fEngine->GetSettings() : nullptr;
  uint8_t pad = 0;
  bool left = true;
  switch (fKind) {
    case kValueDate:
    case kValueBoolean:
    case kValueTime:
      pad = settings != nullptr ? settings->fPaddingDate : 32;
      break;
    case kValueReal:
    case kValueInteger:
    case kValueLong:
    case kValueLong8:
      pad = settings != nullptr ? settings->fPaddingNumerical : 32;
      break;
    case kValueString:
    case kValueText:
    case kValueFixedString:
      pad = settings != nullptr ? settings->fPaddingAlpha : 32;
      left = false;
      break;
    default:
      out.Clear();
      return;
  }
  mosa::VString padding;
  for (int32_t i = length; i < width; ++i) padding.AppendUniChar(UniChar(pad));
  if (left) {
    padding.AppendString(out);
    out = padding;
  } else {
    out.AppendString(padding);
  }
}

bool IE_Field::ParseBoolean(const mosa::VString& text) const {
  if (fItem->GetFieldType() != kValueBoolean && fKind != kValueBoolean) return false;
  if (fFormat.IsEmpty()) {
    for (const mosa::VString& word : {mosa::VString("TRUE"), mosa::VString("VRAI"), mosa::VString("1"), BooleanWord(true)})
      if (text.EqualToString(word, false)) return true;
    return false;
  }
  std::string f = fFormat.ToUTF8();
  size_t semi = f.find(';');
  if (semi == std::string::npos) return false;
  return text.ToUTF8() == f.substr(0, semi);
}

void IE_Field::SetValueFromText(const mosa::VString& text, int32_t row, bool asText) {
  if (!fItem->HasField() && fItem->GetName().IsEmpty()) return;
  uint8_t kind = fItem->HasField() ? fItem->GetFieldType() : fKind;
  if (EnsureValues(kColumnBlockSize, asText) == nullptr) return;
  ValueCell value;
  if (asText || IsColumnTextKind(kind)) {
    SetUnicodeTextValue(text, value);
  } else if (kind == kValueBoolean) {
    value.SetKind(kValueBoolean);
    value.boolean.value = ParseBoolean(text) ? 1 : 0;
  } else if (kind == kValueInteger || kind == kValueLong) {
    value.SetKind(kValueLong);
    value.longint.value = int32_t(std::strtol(TrimmedText(text).ToUTF8().c_str(), nullptr, 10));
  } else if (kind == kValueReal || kind == kValueNumeric) {
    std::string s = TrimmedText(text).ToUTF8();
    size_t comma = s.rfind(',');
    if (comma != std::string::npos) s[comma] = '.';
    value.SetKind(kValueReal);
    double d = s.empty() ? 0 : std::strtod(s.c_str(), nullptr);
    value.real.value = std::isfinite(d) ? d : 0;
  } else {
    ValueCell source;
    SetUnicodeTextValue(text, source);
    if (!ConvertValueCellToKind(source, value, kind, 0, 0)) value = ValueCell();
    ClearValueCell(source);
  }
  SetElementValue(value, row);
}

void IE_Field::GetColumnName(mosa::VString& out, bool withTable, bool withLength) const {
  out.Clear();
  if (fItem->HasField()) {
    if (withTable) {
      mosa::VString table;
      fItem->GetTable()->GetName(table);
      out.AppendString(mosa::VString("["));
      out.AppendString(table);
      out.AppendString(mosa::VString("]"));
    }
    mosa::VString field;
    fItem->GetTable()->GetFieldName(fItem->GetFieldNumber(), field);
    out.AppendString(field);
    int32_t length = fItem->GetAlphaLength();
    if (withLength && length != 0) out.AppendString(mosa::VString((" (" + std::to_string(length) + ")").c_str()));
  } else {
    out = fItem->GetName();
  }
}

// ---- IE_StreamField

IE_StreamField::IE_StreamField(uint8_t kind, const mosa::VString& name, IE* engine) : IE_Field(engine) {
  fKind = kind;
  fName = name;
}

void IE_StreamField::SetFieldReference(const IE_Item& item, bool clear) {
  *fItem = item;
  if (clear) ClearValues();
}

void IE_StreamField::DetachValues() { fValues.reset(); }

void IE_StreamField::GetValueText(mosa::VString& out, int32_t row, bool asText, bool encode) {
  if (asText) {
    FormatElement(kValueText, mosa::VString(), 0, out, row, true, encode);
    return;
  }
  if (fItem->HasField()) fKind = fItem->GetFieldType();
  FormatElement(fKind, fFormat, fFormatNo, out, row, false, encode);
}

// ---- Export columns

IE_BaseField::IE_BaseField(const IE_Item& item, IE* engine) : IE_Field(engine) {
  *fItem = item;
  fKind = fItem->GetFieldType();
  fWidth = DefaultWidth();
}

void IE_CritField::CopyCurrentValue(int32_t row) {
  if (!fItem->HasField() || fEngine == nullptr) return;
  fKind = fItem->GetFieldType();
  VDBTableContext* t = fEngine->GetTableContext(fItem->GetTableNumber());
  if (t == nullptr || t->GetCurrentRecord() == nullptr) return;
  ValueCell value;
  if (t->GetCurrentRecord()->GetFieldValue(fItem->GetFieldNumber(), false, value) != 0) return;
  ValueCell copy;
  bool copied = ConvertValueCellToKind(value, copy, value.Kind(), 0, 0);
  ClearValueCell(value);
  if (copied) SetElementValue(copy, row);
}

void IE_VarField::CopyCurrentValue(int32_t row) {
  if (fEngine == nullptr || fEngine->GetContext() == nullptr || fItem->GetName().IsEmpty()) return;
  VDataSource_variable variable(fEngine->GetContext(), 0, fItem->GetName(), 0);
  VDataSource_array reader(&variable);
  ValueCell view;
  if (reader.ReadSourceValue(view) != 0 || view.Kind() == kValueUndefined) return;
  ValueCell copy;
  if (!ConvertValueCellToKind(view, copy, view.Kind(), 0, 0)) return;
  fKind = copy.Kind();
  SetElementValue(copy, row);
}
