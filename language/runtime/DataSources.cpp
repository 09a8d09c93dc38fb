// Data sources: the typed operations of the base, the value sources, and the variable,
// parameter and expression sources.
#include "language/runtime/DataSources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/text-conversion/VDayMonthYear.h"
#include "core/base/values/RealConversion.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/FrameworkValues.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/text/FormulaChecks.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

// Nearest integer, saturated to the 32-bit range (no number: 0).
int32_t RoundToLong(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return int32_t(std::lround(d));
}

int64_t TruncToLong8(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return int64_t(d);
}

enum class Numeric { kLong, kLong8, kReal, kBoolean };

// The numeric and boolean readings of a cell; false for a kind the reading refuses.
bool ReadNumber(const ValueCell& c, Numeric as, bool flag, int64_t& integer, double& real, bool& boolean) {
  switch (c.Kind()) {
    case kValueReal: {
      double d = c.real.value;
      if (as == Numeric::kLong) integer = RoundToLong(d);
      else if (as == Numeric::kLong8) integer = TruncToLong8(d);
      else if (as == Numeric::kReal) real = d;
      else if (!flag) return false;
      else boolean = RoundToLong(d) != 0;
      return true;
    }
    case kValueDate: {
      if (as != Numeric::kReal) return false;
      oldmosa::VDayMonthYear dmy{c.date.value.day, c.date.value.month, c.date.value.year};
      oldmosa::DaysToReal(dmy, &real);
      return true;
    }
    case kValueBoolean: {
      bool b = c.boolean.value != 0;
      if (as == Numeric::kBoolean) { boolean = b; return true; }
      if (!flag) return false;
      integer = b ? 1 : 0;
      real = b ? 1.0 : 0.0;
      return true;
    }
    case kValueInteger: case kValueLong: case kValueLong8: {
      int64_t v = c.Kind() == kValueInteger ? c.integer.value : c.Kind() == kValueLong ? c.longint.value : c.long8.value;
      if (as == Numeric::kBoolean) {
        if (!flag) return false;
        boolean = v != 0;
        return true;
      }
      // A 64-bit integer reads as its low 32 bits through the 32-bit reading.
      integer = as == Numeric::kLong ? int64_t(int32_t(uint32_t(uint64_t(v)))) : v;
      real = double(v);
      return true;
    }
    case kValueTime:
      if (as == Numeric::kLong8 || as == Numeric::kBoolean) return false;
      integer = c.longint.value;
      real = double(c.longint.value);
      return true;
    default:
      return false;
  }
}

ValueCell MakeCell(uint8_t kind) {
  ValueCell c;
  c.SetKind(kind);
  return c;
}

bool IsTextKind(uint8_t k) {
  return k == kValueString || k == kValueText || k == kValueFixedString || k == kValueUnicode;
}

thread_local int64_t tSourcesMade = 0;

}  // namespace

// ---- Base

VDataSource::VDataSource(uint32_t options) : fOptions(options) { ++tSourcesMade; }

int64_t CountDataSourcesMade() { return tSourcesMade; }

int32_t VDataSource::GetValue(ValueCell& out) {
  out = ValueCell();
  return kSourceNoValue;
}

int32_t VDataSource::SetValue(ValueCell&, int32_t) { return kSourceNotAssignable; }

int32_t VDataSource::WriteTemporary(ValueCell& cell) {
  int32_t s = SetValue(cell, int32_t(fOptions | kSourceHandOver));
  if (s == kSourceNotAssignable) ClearValueCell(cell);
  return s;
}

#define ZK_READ_NUMBER(as, assign)                                                     \
  ValueCell c;                                                                         \
  int32_t s = GetValue(c);                                                             \
  int64_t i = 0;                                                                       \
  double r = 0;                                                                        \
  bool b = false;                                                                      \
  if (s != 0) return s;                                                                \
  if (!ReadNumber(c, as, (fOptions & kSourceBooleansAsNumbers) != 0, i, r, b)) return kSourceWrongKind; \
  assign;                                                                              \
  return 0

int32_t VDataSource::GetLong(int32_t& out) {
  out = 0;
  ZK_READ_NUMBER(Numeric::kLong, out = int32_t(i));
}
int32_t VDataSource::GetLong8(int64_t& out) {
  out = 0;
  ZK_READ_NUMBER(Numeric::kLong8, out = i);
}
int32_t VDataSource::GetReal(double& out) {
  out = 0;
  ZK_READ_NUMBER(Numeric::kReal, out = r);
}
int32_t VDataSource::GetBoolean(bool& out) {
  out = false;
  ZK_READ_NUMBER(Numeric::kBoolean, out = b);
}
#undef ZK_READ_NUMBER

int32_t VDataSource::GetWord(int16_t& out) {
  int32_t v = 0;
  int32_t s = GetLong(v);
  out = s == 0 ? oldmosa::LowWord(v) : int16_t(0);
  return s;
}

int32_t VDataSource::SetLong(int32_t value) {
  ValueCell c = MakeCell(kValueLong);
  c.longint.value = value;
  return WriteTemporary(c);
}
int32_t VDataSource::SetLong8(int64_t value) {
  ValueCell c = MakeCell(kValueLong8);
  c.long8.value = value;
  return WriteTemporary(c);
}
int32_t VDataSource::SetWord(int16_t value) {
  ValueCell c = MakeCell(kValueInteger);
  c.integer.value = value;
  return WriteTemporary(c);
}
int32_t VDataSource::SetReal(double value) {
  ValueCell c = MakeCell(kValueReal);
  c.real.value = value;
  return WriteTemporary(c);
}
int32_t VDataSource::SetBoolean(bool value) {
  ValueCell c = MakeCell(kValueBoolean);
  c.boolean.value = value ? 1 : 0;
  return WriteTemporary(c);
}

int32_t VDataSource::GetString(mosa::VString& out) {
  ValueCell c;
  int32_t s = GetValue(c);
  if (s != 0) return s;
  if (!IsTextKind(c.Kind())) {
    out.Clear();
    return kSourceWrongKind;
  }
  GetValueCellText(c, out);
  return 0;
}

int32_t VDataSource::SetString(const mosa::VString& value) {
  ValueCell c;
  if (SetUnicodeTextValue(value, c) != 0) return kSourceMemory;
  return WriteTemporary(c);
}

int32_t VDataSource::GetDate(DateValue& out) {
  out = DateValue{0, 0, 0};
  ValueCell c;
  if (GetValue(c) != 0 || c.Kind() != kValueDate) return kSourceWrongKind;
  out = c.date.value;
  return 0;
}
int32_t VDataSource::SetDate(const DateValue& value) {
  ValueCell c = MakeCell(kValueDate);
  c.date.value = value;
  return WriteTemporary(c);
}
int32_t VDataSource::GetTime(int32_t& out) {
  out = 0;
  ValueCell c;
  if (GetValue(c) != 0 || c.Kind() != kValueTime) return kSourceWrongKind;
  out = c.longint.value;
  return 0;
}
int32_t VDataSource::SetTime(int32_t value) {
  ValueCell c = MakeCell(kValueTime);
  c.longint.value = value;
  return WriteTemporary(c);
}

int32_t VDataSource::GetPointer(PointerRecord& out) {
  ClearPointerRecord(out);
  ValueCell c;
  if (GetValue(c) != 0 || c.Kind() != kValuePointer) return kSourceWrongKind;
  const PointerRecord* r = PointerRecordOfHandle(c.pointer.handle);
  if (r != nullptr) out = *r;
  return 0;
}
int32_t VDataSource::SetPointer(const PointerRecord& value) {
  ValueCell c = MakeCell(kValuePointer);
  c.pointer.handle = NewPointerRecordHandle(value);
  if (c.pointer.handle == nullptr) return kSourceMemory;
  return WriteTemporary(c);
}

int32_t VDataSource::GetPicture(mosa::VPicture& out) {
  ValueCell c;
  if (GetValue(c) != 0 || c.Kind() != kValuePicture) return kSourceWrongKind;
  if (c.picture.picture != nullptr) out.FromVPicture_Retain(*c.picture.picture);
  return 0;
}
int32_t VDataSource::SetPicture(const mosa::VPicture& value) {
  ValueCell c = MakeCell(kValuePicture);
  c.picture.picture = new mosa::VPicture();
  c.picture.picture->FromVPicture_Retain(value);
  return WriteTemporary(c);
}
int32_t VDataSource::ClearPicture() {
  ValueCell c = MakeCell(kValuePicture);
  c.picture.picture = new mosa::VPicture();
  return WriteTemporary(c);
}

int32_t VDataSource::CopyBlobHandle(Handle& out) {
  out = nullptr;
  ValueCell c;
  if (GetValue(c) != 0 || c.Kind() != kValueBlob) return kSourceWrongKind;
  if (c.blob.handle == nullptr) return 0;
  Size n = GetHandleSize(c.blob.handle);
  out = NewHandle(n);
  if (out == nullptr) return kSourceMemory;
  if (n > 0) std::memcpy(*out, *c.blob.handle, size_t(n));
  return 0;
}
int32_t VDataSource::SetBlobHandle(Handle handle) {
  ValueCell c = MakeCell(kValueBlob);
  c.blob.handle = handle;
  c.blob.size = handle != nullptr ? int32_t(GetHandleSize(handle)) : 0;
  return WriteTemporary(c);
}
int32_t VDataSource::SetBlobBytes(const void* bytes, int32_t length) {
  if (length < 0) return kSourceMemory;
  ValueCell c = MakeCell(kValueBlob);
  if (length > 0) {
    c.blob.handle = NewHandle(length);
    if (c.blob.handle == nullptr) return kSourceMemory;
    std::memcpy(*c.blob.handle, bytes, size_t(length));
    c.blob.size = length;
  }
  return WriteTemporary(c);
}
int32_t VDataSource::GetBlobSize(int32_t& out) {
  out = 0;
  ValueCell c;
  if (GetValue(c) != 0 || c.Kind() != kValueBlob) return kSourceWrongKind;
  out = c.blob.handle != nullptr ? int32_t(GetHandleSize(c.blob.handle)) : 0;
  return 0;
}
int32_t VDataSource::SetBlobSize(int32_t length, bool fill, uint8_t fillByte) {
  ValueCell view;
  int32_t s = GetValue(view);
  if (s != 0) return s;
  if (view.Kind() != kValueBlob) return kSourceWrongKind;
  // The view shares the target's storage: resize a copy and hand it over.
  ValueCell copy;
  if (!DuplicateValueCell(view, copy)) return kSourceMemory;
  s = ::SetBlobSize(copy, length, fill, fillByte);
  if (s != 0) {
    ClearValueCell(copy);
    return s;
  }
  return WriteTemporary(copy);
}

int32_t VDataSource::GetVValue(mosa::VValueSingle*& out, bool& owned) {
  out = nullptr;
  owned = true;
  ValueCell c;
  int32_t s = GetValue(c);
  if (s != 0) return s;
  return NewVValueFromValueCell(c, &out);
}
int32_t VDataSource::CopyVValue(mosa::VValueSingle*& out) {
  out = nullptr;
  mosa::VValueSingle* value = nullptr;
  bool owned = true;
  int32_t s = GetVValue(value, owned);
  if (s != 0) return s;
  if (value == nullptr) return kSourceNoValueObject;
  if (owned) {
    out = value;
    return 0;
  }
  out = dynamic_cast<mosa::VValueSingle*>(value->Clone());
  return out != nullptr ? 0 : kSourceMemory;
}
int32_t VDataSource::SetVValue(mosa::VValueSingle* value, int32_t mode) {
  if (value == nullptr) return 0;
  ValueCell c;
  int32_t s = ValueCellFromVValue(*value, c);
  if (s == 0) {
    s = SetValue(c, mode | kSourceHandOver);
    if (s == kSourceNotAssignable) ClearValueCell(c);
  }
  if ((mode & kSourceHandOver) != 0) delete value;
  return s;
}

int32_t VDataSource::GetTextLength(int32_t& out) {
  out = 0;
  ValueCell c;
  if (GetValue(c) != 0) return kSourceNoValue;
  mosa::VString text;
  if (!GetValueCellText(c, text)) return kSourceWrongKind;
  out = text.GetLength();
  return 0;
}

uint8_t VDataSource::GetKind(int16_t* width) {
  if (width != nullptr) *width = 0;
  ValueCell c;
  GetValue(c);
  int16_t w = 0;
  uint8_t kind = GetValueKindAndMaxLength(c, &w);
  if (width != nullptr && kind == kValueFixedString) *width = w;
  return kind;
}

bool VDataSource::MakePointer(PointerRecord& out) {
  ClearPointerRecord(out);
  return false;
}

int32_t VDataSource::Clear() {
  int16_t width = 0;
  uint8_t kind = GetKind(&width);
  ValueCell c;
  if (kind == kValueArray2D) {
    ValueCell view;
    int32_t s = GetValue(view);
    if (s != 0) return s;
    if (view.Kind() != kValueArray2D || view.array.count < 1) return 0;
    ValueCell row = GetArrayRowCell(view, 1);
    int16_t rowWidth = 0;
    uint8_t rowKind = GetValueKindAndMaxLength(row, &rowWidth);
    s = NewTwoDimensionalArrayValue(c, rowKind, rowKind == kValueStringArray ? rowWidth : 0);
    if (s != 0) return s;
  } else {
    InitValueCell(kind, width, c);
  }
  int32_t s = SetValue(c, kSourceCountChange | kSourceHandOver);
  if (s == kSourceNotAssignable) ClearValueCell(c);
  return s;
}

int32_t VDataSource::GetTextHandle(Handle& out) {
  out = nullptr;
  ValueCell c;
  int32_t s = GetValue(c);
  if (s != 0) return s;
  if (!IsTextKind(c.Kind())) return kSourceWrongKind;
  mosa::VString text;
  GetValueCellText(c, text);
  return VStringToTextHandle(text, &out) == 0 ? 0 : kSourceMemory;
}

int32_t VDataSource::SetTextFromHandle(Handle handle) {
  ValueCell c = MakeCell(kValueText);
  ::SetTextFromHandle(handle, TextOf(c));
  return WriteTemporary(c);
}

int32_t VDataSource::SetTextFromBytes(const void* bytes, int32_t length) {
  if (length < 0) return kSourceMemory;
  if (length <= 255) {
    ValueCell c = MakeCell(kValueFixedString);
    c.fixed.maxLength = 255;
    c.fixed.chars[0] = uint8_t(length);
    if (length > 0) std::memcpy(c.fixed.chars + 1, bytes, size_t(length));
    return SetValue(c, int32_t(fOptions & ~uint32_t(kSourceHandOver)));
  }
  int32_t n = std::min(length, kMaxClassicTextBytes);
  Handle h = NewHandle(n);
  if (h == nullptr) return kSourceMemory;
  std::memcpy(*h, bytes, size_t(n));
  return SetTextFromHandle(h);
}

int32_t VDataSource::SetPascalString(const uint8_t* pstring) {
  ValueCell c = MakeCell(kValueFixedString);
  c.fixed.maxLength = 255;
  if (pstring != nullptr) std::memcpy(c.fixed.chars, pstring, size_t(pstring[0]) + 1);
  return WriteTemporary(c);
}

int32_t VDataSource::GetPascalString(uint8_t* buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return kSourceNotApplicable;
  mosa::VString text;
  int32_t s = GetString(text);
  buffer[0] = 0;
  if (s != 0) return s;
  VStringToPascalString(text, buffer, capacity);
  return 0;
}

// ---- Value sources

int32_t VDataSource_const_value::GetValue(ValueCell& out) {
  if (fCell == nullptr) return VDataSource::GetValue(out);
  CopyValueCellFields(*fCell, out);
  return 0;
}

int32_t VDataSource_value::GetValue(ValueCell& out) {
  if (fCell == nullptr) return VDataSource::GetValue(out);
  CopyValueCellFields(*fCell, out);
  return 0;
}

int32_t VDataSource_value::SetValue(ValueCell& cell, int32_t mode) {
  if (fCell == nullptr) {
    if ((mode & kSourceHandOver) != 0) ClearValueCell(cell);
    return kSourceNoValue;
  }
  bool retype = fRetype || fCell->Kind() == kValueUndefined || fCell->Kind() == kValueNone;
  return AssignValueCell(*fCell, cell, retype, mode);
}

// ---- Variable source

VDataSource_variable::VDataSource_variable(VDBLanguageContext* context, uint8_t scope, const uint8_t* name,
                                           int32_t element, int32_t secondElement, uint32_t options)
    : VDataSource(options), fContext(context), fElement(element), fSecondElement(secondElement), fScope(scope) {
  if (name != nullptr) {
    fName[0] = uint8_t(std::min<int>(name[0], 31));
    std::memcpy(fName + 1, name + 1, fName[0]);
  }
  if (element == -2) {
    fElement = -1;
    fFollowsSelected = true;
  }
}

VDataSource_variable::VDataSource_variable(VDBLanguageContext* context, uint8_t scope, const mosa::VString& name,
                                           uint32_t options)
    : VDataSource_variable(context, scope, nullptr, -1, -1, options) {
  VStringToPascalString(name, fName, 32);
}

VDataSource_variable::VDataSource_variable(VDBLanguageContext* context, const VariableDesignation& designation,
                                           uint32_t options)
    : VDataSource_variable(context, designation.scope, designation.name, designation.element,
                           designation.secondElement, options) {}

VDataSource_variable::VDataSource_variable(VDBLanguageContext* context, const PointerRecord& record, uint32_t options)
    : VDataSource_variable(context, record.Scope(), record.Name(), record.ElementIndex(), -1, options) {
  fOwner = record.Owner();
  fReferenceMade = true;
}

VDataSource_variable::VDataSource_variable(VDBLanguageContext* context, const TokenItem& item, uint32_t options)
    : VDataSource_variable(context, item.Scope(), item.Name(), item.ElementIndex(), -1, options) {
  fOwner = item.Owner();
  fReferenceMade = true;
}

VDataSource_variable::VDataSource_variable(const VDataSource_variable& other)
    : VDataSource(other.fOptions),
      fContext(other.fContext),
      fElement(other.fElement),
      fSecondElement(other.fSecondElement),
      fScope(other.fScope),
      fOwner(other.fOwner),
      fFollowsSelected(other.fFollowsSelected),
      fReferenceMade(other.fReferenceMade) {
  std::memcpy(fName, other.fName, sizeof fName);
}

VDataSource_variable::~VDataSource_variable() {
  if (fCache != nullptr) {
    ClearValueCell(*fCache);
    delete fCache;
  }
}

int32_t VDataSource_variable::ElementIndexOf(const ValueCell& array) const {
  return fFollowsSelected ? GetArrayCurrentElement(array) : fElement;
}

int32_t VDataSource_variable::GetValue(ValueCell& out) {
  if (fContext == nullptr) return VDataSource::GetValue(out);
  if (IsWhole()) {
    if (!fContext->LookupVariable(fScope, fName, fOwner, &out, nullptr, nullptr, nullptr)) {
      out = ValueCell();
      return kSourceNoValue;
    }
    return 0;
  }
  ValueCell array;
  if (!fContext->LookupVariable(fScope, fName, fOwner, &array, nullptr, nullptr, nullptr)) {
    out = ValueCell();
    return kSourceNoValue;
  }
  ValueCell element;
  bool built = false;
  int32_t s = GetArrayElementValue(array, ElementIndexOf(array), fSecondElement, element, &built, false);
  if (s != 0) {
    out = ValueCell();
    return s;
  }
  if (built) {
    if (fCache == nullptr) fCache = new ValueCell();
    ClearValueCell(*fCache);
    *fCache = element;
    CopyValueCellFields(*fCache, out);
  } else {
    out = element;
  }
  return 0;
}

int32_t VDataSource_variable::SetValue(ValueCell& cell, int32_t mode) {
  if (fContext == nullptr) {
    if ((mode & kSourceHandOver) != 0) ClearValueCell(cell);
    return kSourceNoValue;
  }
  if (IsWhole()) return fContext->StoreVariable(fScope, fName, fOwner, &cell, mode, nullptr, nullptr);
  ValueCell view;
  if (!fContext->LookupVariable(fScope, fName, fOwner, &view, nullptr, nullptr, nullptr)) {
    if ((mode & kSourceHandOver) != 0) ClearValueCell(cell);
    return kSourceNoValue;
  }
  // The array's storage is changed in place (the view shares it); the store then counts the
  // change without copying the array.
  int32_t s = SetArrayElementValue(view, ElementIndexOf(view), fSecondElement, cell, mode);
  if (s != 0) return s;
  return fContext->StoreVariable(fScope, fName, fOwner, nullptr, kStoreForceChange, nullptr, nullptr);
}

bool VDataSource_variable::IsDisabled() {
  bool disabled = false;
  if (fContext != nullptr) fContext->LookupVariable(fScope, fName, fOwner, nullptr, nullptr, &disabled, nullptr);
  return disabled;
}

void VDataSource_variable::SetDisabled(bool disabled) {
  if (fContext != nullptr) fContext->StoreVariable(fScope, fName, fOwner, nullptr, 0, &disabled, nullptr);
}

int32_t VDataSource_variable::GetChangeStamp() {
  int32_t counter = 0;
  if (fContext != nullptr) fContext->LookupVariable(fScope, fName, fOwner, nullptr, nullptr, nullptr, &counter);
  return counter;
}

void VDataSource_variable::Touch() {
  if (fContext != nullptr) fContext->StoreVariable(fScope, fName, fOwner, nullptr, kSourceCountChange, nullptr, nullptr);
}

uint8_t VDataSource_variable::GetKind(int16_t* width) {
  if (width != nullptr) *width = 0;
  ValueCell view;
  bool found = fContext != nullptr && fContext->LookupVariable(fScope, fName, fOwner, &view, nullptr, nullptr, nullptr);
  if (IsWhole()) {
    int16_t w = 0;
    uint8_t kind = found ? GetValueKindAndMaxLength(view, &w) : uint8_t(kValueUndefined);
    if (width != nullptr && kind == kValueFixedString) *width = w;
    return kind;
  }
  if (!found) return kValueUndefined;
  return ElementKindOfArrayCell(view, ElementIndexOf(view), fSecondElement, width);
}

bool VDataSource_variable::IsRetypable() {
  if (!IsWhole() || fContext == nullptr) return false;
  bool declared = true;
  fContext->LookupVariable(fScope, fName, fOwner, nullptr, &declared, nullptr, nullptr);
  return !declared;
}

bool VDataSource_variable::MakePointer(PointerRecord& out) {
  int32_t index = fElement;
  if (fFollowsSelected) {
    ValueCell view;
    if (fContext == nullptr || !fContext->LookupVariable(fScope, fName, fOwner, &view, nullptr, nullptr, nullptr) ||
        !IsArrayValueKind(view.Kind()))
      return false;
    index = GetArrayCurrentElement(view);
  }
  if (fReferenceMade) {
    out.SetPointerKind(1);
    out.SetScope(fScope);
    out.SetName(fName);
    out.SetElementIndex(index);
    if (fOwner != 0) out.SetOwner(fOwner);
    else if (fScope != kScopeLocal && fContext != nullptr) out.SetOwner(int32_t(fContext->GetId()));
    return true;
  }
  if (fContext == nullptr) return false;
  bool made = fContext->MakeVariableReference(fScope, fName, index, out);
  if (made && fScope == kScopeLocal && fOwner != 0) out.SetOwner(fOwner);
  return made;
}

uint8_t ElementKindOfArrayCell(const ValueCell& array, int32_t index, int32_t second, int16_t* width) {
  if (width != nullptr) *width = 0;
  switch (array.Kind()) {
    case kValueArray2D: {
      if (index < 0 || index > array.array.count) return kValueUndefined;
      ValueCell row = GetArrayRowCell(array, index);
      if (second != -1) return ElementKindOfArrayCell(row, second, -1, width);
      int16_t w = 0;
      uint8_t kind = GetValueKindAndMaxLength(row, &w);
      if (width != nullptr && kind == kValueStringArray) *width = w;
      return kind;
    }
    case kValueRealArray: return kValueReal;
    case kValueIntegerArray: return kValueInteger;
    case kValueLongArray: return kValueLong;
    case kValueDateArray: return kValueDate;
    case kValueTextArray: return kValueText;
    case kValuePictureArray: return kValuePicture;
    case kValuePointerArray: return kValuePointer;
    case kValueStringArray: {
      int16_t w = 0;
      GetValueKindAndMaxLength(array, &w);
      if (width != nullptr) *width = w;
      return kValueFixedString;
    }
    case kValueBooleanArray: return kValueBoolean;
    case kValueLong8Array: return kValueLong8;
    case kValueBlobArray: return kValueBlob;
    case kValueTimeArray: return kValueTime;
    case kValueUnicodeArray: return kValueUnicode;
    case kValueBlob: return kValueLong;
    default: return kValueUndefined;
  }
}

// ---- Parameter source

ValueCell* VDataSource_parameter::Cell() const {
  if (fBlock == nullptr || fBlock->fParameters == nullptr || fN < 0 || fN > fBlock->fParameterCount) return nullptr;
  return fBlock->fParameters + fN;
}

int32_t VDataSource_parameter::GetValue(ValueCell& out) {
  ValueCell* c = Cell();
  if (c == nullptr) return VDataSource::GetValue(out);
  CopyValueCellFields(*c, out);
  return 0;
}

int32_t VDataSource_parameter::SetValue(ValueCell& cell, int32_t mode) {
  ValueCell* c = Cell();
  if (c == nullptr) {
    if ((mode & kSourceHandOver) != 0) ClearValueCell(cell);
    return kSourceNoValue;
  }
  uint8_t typed = c->raw[1];
  int32_t s = AssignValueCell(*c, cell, typed == 0, mode);
  c->raw[1] = typed;
  return s;
}

bool VDataSource_parameter::IsRetypable() {
  ValueCell* c = Cell();
  return c != nullptr && c->raw[1] == 0;
}

VDBLanguageContext* VDataSource_parameter::GetLanguageContext() const {
  return fBlock != nullptr ? fBlock->GetContext() : nullptr;
}

int32_t VDataSource_parameter::DeclareKind(uint8_t kind, int16_t width) {
  if (IsArrayValueKind(kind)) return kSourceNotApplicable;
  ValueCell* c = Cell();
  if (c == nullptr) return kSourceNoValue;
  int16_t w = 0;
  uint8_t current = GetValueKindAndMaxLength(*c, &w);
  if (current == kind && (kind != kValueFixedString || w == width)) {
    c->raw[1] = 1;
    return 0;
  }
  ValueCell converted;
  if (!ConvertValueCellToKind(*c, converted, kind, width, kValueWriteConvert)) InitValueCell(kind, width, converted);
  ClearValueCell(*c);
  *c = converted;
  c->raw[1] = 1;
  return 0;
}

// ---- Expression source

VDataSource_expression::VDataSource_expression(VDBLanguageContext* context, VFormContext* form, TokenizedCode code,
                                               bool errorAsText, uint32_t options)
    : VDataSource(options), fContext(context), fForm(form), fCode(code), fErrorAsText(errorAsText) {
  if (fCode != nullptr && HandToHand(&fCode) != noErr) fCode = nullptr;
}

VDataSource_expression::~VDataSource_expression() {
  ClearValueCell(fResult);
  if (fCode != nullptr) DisposeHandle(fCode);
}

VDataSource* VDataSource_expression::Clone() const {
  return new VDataSource_expression(fContext, fForm, fCode, fErrorAsText, fOptions);
}

void VDataSource_expression::Evaluate() {
  ClearValueCell(fResult);
  fError = EvaluateInFormQuietly(fContext, fForm, fCode, &fResult);
  if (fErrorAsText && fError != 0) {
    mosa::VString text;
    GetErrorText(&text);
    ClearValueCell(fResult);
    SetUnicodeTextValue(text, fResult);
  }
  ++fEvaluations;
  fEvaluated = true;
}

int32_t VDataSource_expression::GetValue(ValueCell& out) {
  if (!fEvaluated) Evaluate();
  CopyValueCellFields(fResult, out);
  return 0;
}

int16_t VDataSource_expression::GetErrorText(mosa::VString* text) const {
  if (text == nullptr) return fError;
  text->Clear();
  if (fError != 0) {
    // Item 2 of list 852 introduces the number.
    std::string s = "Error " + std::to_string(fError);
    text->FromUTF8(s.c_str());
  }
  return fError;
}

// ---- Field source

int32_t VDataSource_field::GetValue(ValueCell& out) {
  if (fRecord == nullptr) return VDataSource::GetValue(out);
  ValueCell value;
  int32_t s = fRecord->ReadField(fField, value);
  ClearValueCell(fCache);
  fCache = value;
  CopyValueCellFields(fCache, out);
  return s;
}

int32_t VDataSource_field::SetValue(ValueCell& cell, int32_t mode) {
  if (fRecord == nullptr) {
    if ((mode & kSourceHandOver) != 0) ClearValueCell(cell);
    return kSourceNoValue;
  }
  // A handed-over view of the cache now belongs to the record.
  bool fromCache = (mode & kSourceHandOver) != 0 && IsSameValueStorage(cell, fCache) && cell.Kind() == fCache.Kind();
  int32_t s = fRecord->WriteField(fField, cell, mode);
  if (fromCache) fCache.MarkUndefined();
  return s;
}

uint8_t VDataSource_field::GetKind(int16_t* width) {
  if (width != nullptr) *width = 0;
  if (fRecord == nullptr) return kValueUndefined;
  int16_t alpha = 0;
  uint8_t type = fRecord->GetFieldType(fField, &alpha);
  if (type == kValueOldPicture) return kValuePicture;
  if (type == kValueNumeric) return kValueReal;
  if (type == kValueString) {
    if (width != nullptr) *width = alpha;
    return kValueFixedString;
  }
  return type;
}

bool VDataSource_field::MakePointer(PointerRecord& out) {
  std::memset(out.bytes, 0, sizeof out.bytes);
  out.SetPointerKind(0);
  out.SetTable(fRecord != nullptr ? fRecord->GetTableNumber() : int16_t(0));
  out.SetField(fField);
  out.SetPathLength(0);
  return true;
}

// ---- Makers for the lower layers

namespace {

class RuntimeDataSourceMaker : public IDataSourceMaker {
 public:
  VDataSource* NewVariableSource(void* context, const PointerRecord& record, int32_t options) override {
    if (context == nullptr) return nullptr;
    return new VDataSource_variable(static_cast<VDBLanguageContext*>(context), record, uint32_t(options));
  }
  VDataSource* NewVariableSource(void* context, uint8_t scope, const uint8_t* name, int32_t first, int32_t second,
                                 int32_t options) override {
    if (context == nullptr) return nullptr;
    return new VDataSource_variable(static_cast<VDBLanguageContext*>(context), scope, name, first, second,
                                    uint32_t(options));
  }
  VDataSource* NewExpressionSource(void* context, void* formContext, TokenizedCode code, int32_t evaluationOption,
                                   int32_t options) override {
    if (context == nullptr || code == nullptr) return nullptr;
    return new VDataSource_expression(static_cast<VDBLanguageContext*>(context),
                                      static_cast<VFormContext*>(formContext), code, evaluationOption != 0,
                                      uint32_t(options));
  }
};

RuntimeDataSourceMaker gMaker;

}  // namespace

void InstallDataSourceServices() { SetDataSourceMaker(&gMaker); }
