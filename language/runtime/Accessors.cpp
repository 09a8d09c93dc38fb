#include "language/runtime/Accessors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "language/runtime/LanguageContexts.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArraySearch.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"

// ---- Proxy

namespace {
int32_t gLoadedAccessors = 0;
}  // namespace

int32_t CountLoadedAccessors() { return gLoadedAccessors; }

VDataSource_proxy::VDataSource_proxy(VDataSource* source) : fSource(source) {
  if (fSource != nullptr) fSource->Retain();
}

VDataSource_proxy::VDataSource_proxy(uint8_t kind, int32_t width) {
  InitValueCell(kind, width, fCell);
  fLoaded = true;
  fStandalone = true;
  fSource = new VDataSource_value(&fCell, kSourceConvert, false);
}

VDataSource_proxy::~VDataSource_proxy() {
  Flush();
  if (fSource != nullptr) fSource->Release();
  if (fStandalone) ClearValueCell(fCell);
}

int32_t VDataSource_proxy::Load() {
  if (fStandalone) return kSourceOK;
  fCell = ValueCell();
  int32_t status = fSource != nullptr ? fSource->GetValue(fCell) : kSourceNoValue;
  if (fLoaded) --gLoadedAccessors;
  fLoaded = status == kSourceOK;
  if (fLoaded) ++gLoadedAccessors;
  if (!fLoaded) fCell = ValueCell();
  return status;
}

int32_t VDataSource_proxy::Flush() {
  if (fStandalone) return kSourceOK;
  int32_t status = kSourceOK;
  if (fChanged) {
    status = fSource != nullptr ? fSource->SetValue(fCell, kSourceCountChange | kSourceHandOver) : kSourceNoValue;
    fChanged = false;
    fElementsChanged = false;
  }
  if (fElementsChanged) {
    fElementsChanged = false;
    if (fSource != nullptr) fSource->Touch();
  }
  fCell.MarkUndefined();
  if (fLoaded) --gLoadedAccessors;
  fLoaded = false;
  return status;
}

int32_t VDataSource_proxy::TakeValue(ValueCell& out) {
  if (!fStandalone) return kSourceNotApplicable;
  out = fCell;
  fCell = ValueCell();
  return kSourceOK;
}

// ---- Arrays

bool VDataSource_array::HoldsArray() { return EnsureLoaded() && IsArrayValueKind(fCell.Kind()); }

int32_t VDataSource_array::GetCount() { return HoldsArray() ? GetArrayValueCount(fCell) : 0; }

bool VDataSource_array::IsValidElement(int32_t k) { return HoldsArray() && k >= 0 && k <= GetArrayValueCount(fCell); }

uint8_t VDataSource_array::GetArrayKind(int16_t* width) {
  if (!fLoaded && fSource != nullptr) return fSource->GetKind(width);
  return GetValueKindAndMaxLength(fCell, width);
}

int32_t VDataSource_array::CheckElement(int32_t k, uint8_t* kind) {
  if (!EnsureLoaded() || !IsArrayValueKind(fCell.Kind())) return kSourceWrongKind;
  if (k < 0 || k > GetArrayValueCount(fCell)) return kSourceOutOfRange;
  *kind = fCell.Kind();
  return kSourceOK;
}

int32_t VDataSource_array::Resize(int32_t count, uint8_t elementKind, int32_t width, bool clear) {
  if (count < 0) return kSourceNotApplicable;
  EnsureLoaded();
  // The array kind that holds the element kind.
  uint8_t mapped = elementKind;
  bool mappable = IsArrayValueKind(elementKind) || ArrayKindOfValueKind(mapped, width);
  int32_t status = kSourceOK;
  if (fCell.Kind() == kValueUndefined || !IsArrayValueKind(fCell.Kind())) {
    if (fCell.Kind() != kValueUndefined && !IsSourceRetypable()) {
      status = kSourceWrongKind;
    } else if (!mappable) {
      status = kSourceWrongKind;
    } else {
      if (fCell.Kind() != kValueUndefined) Flush();
      fCell = ValueCell();
      status = NewArrayValue(fCell, mapped, width, count);
    }
  } else {
    uint8_t scalar = IsArrayValueKind(elementKind) ? ElementKindOfArrayKind(elementKind) : elementKind;
    if (scalar == kValueUndefined || ArrayAcceptsValueKind(fCell, scalar)) {
      int32_t n = GetArrayValueCount(fCell);
      if (clear) {
        int16_t currentWidth = 0;
        uint8_t kind = GetValueKindAndMaxLength(fCell, &currentWidth);
        Flush();
        fCell = ValueCell();
        status = NewArrayValue(fCell, kind, currentWidth, count);
      } else if (count > n) {
        status = InsertArrayElements(fCell, n + 1, count - n);
      } else if (count < n) {
        status = DeleteArrayElements(fCell, count + 1, n - count);
      }
    } else if (IsSourceRetypable() && mappable) {
      Flush();
      fCell = ValueCell();
      status = NewArrayValue(fCell, mapped, width, count);
    } else {
      status = kSourceWrongKind;
    }
  }
  fChanged = true;
  if (!fLoaded) {
    fLoaded = true;
    ++gLoadedAccessors;
  }
  return status;
}

int32_t VDataSource_array::InsertElements(int32_t position, int32_t count) {
  if (position < 0 || count < 0) return kSourceNotApplicable;
  if (count == 0) return kSourceOK;
  if (!HoldsArray()) return kSourceWrongKind;
  fChanged = true;
  return InsertArrayElements(fCell, position, count);
}

int32_t VDataSource_array::DeleteElements(int32_t position, int32_t count) {
  if (!HoldsArray()) return kSourceWrongKind;
  fChanged = true;
  return DeleteArrayElements(fCell, position, count);
}

int32_t VDataSource_array::GetLongElement(int32_t k, int32_t& out) {
  out = 0;
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  uint8_t* p = ArrayElementAddress(fCell, k);
  if (p == nullptr) return kSourceWrongKind;
  switch (kind) {
    case kValueIntegerArray: { int16_t v; std::memcpy(&v, p, 2); out = v; return kSourceOK; }
    case kValueLongArray: std::memcpy(&out, p, 4); return kSourceOK;
    case kValueRealArray: { double d; std::memcpy(&d, p, 8); out = int32_t(std::trunc(d)); return kSourceOK; }
    default: return kSourceWrongKind;
  }
}

int32_t VDataSource_array::SetLongElement(int32_t k, int32_t value) {
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  uint8_t* p = ArrayElementAddress(fCell, k);
  if (p == nullptr) return kSourceWrongKind;
  switch (kind) {
    case kValueIntegerArray: { int16_t v = int16_t(value); std::memcpy(p, &v, 2); break; }
    case kValueLongArray: std::memcpy(p, &value, 4); break;
    case kValueRealArray: { double d = value; std::memcpy(p, &d, 8); break; }
    default: return kSourceWrongKind;
  }
  fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_array::GetRealElement(int32_t k, double& out) {
  out = 0;
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  if (kind == kValueRealArray) {
    std::memcpy(&out, ArrayElementAddress(fCell, k), 8);
    return kSourceOK;
  }
  int32_t v = 0;
  status = GetLongElement(k, v);
  out = v;
  return status;
}

int32_t VDataSource_array::SetRealElement(int32_t k, double value) {
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  if (kind == kValueRealArray) {
    std::memcpy(ArrayElementAddress(fCell, k), &value, 8);
    fElementsChanged = true;
    return kSourceOK;
  }
  if (kind != kValueIntegerArray && kind != kValueLongArray) return kSourceWrongKind;
  double t = std::trunc(value);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) t = 0;
  return SetLongElement(k, int32_t(t));
}

int32_t VDataSource_array::GetBooleanElement(int32_t k, bool& out) {
  out = false;
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  if (kind != kValueBooleanArray) return kSourceWrongKind;
  out = GetBooleanBit(fCell.array.block, k);
  return kSourceOK;
}

int32_t VDataSource_array::SetBooleanElement(int32_t k, bool value) {
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  if (kind != kValueBooleanArray) return kSourceWrongKind;
  SetBooleanBit(fCell.array.block, k, value);
  fElementsChanged = true;
  return kSourceOK;
}

// ---- BLOBs
//
// Offsets and lengths are checked before use: a negative one, or a sum beyond 32 bits, is -5.

namespace {

bool RangeFits(int32_t offset, int32_t length, int64_t* end) {
  if (offset < 0 || length < 0) return false;
  *end = int64_t(offset) + int64_t(length);
  return *end <= INT32_MAX;
}

}  // namespace

int32_t VDataSource_blob::Check() {
  if (!EnsureLoaded() || fCell.Kind() != kValueBlob) return kSourceWrongKind;
  return kSourceOK;
}

int32_t VDataSource_blob::Grow(int32_t size) {
  if (fCell.blob.handle == nullptr) {
    if (size == 0) return kSourceOK;
    Handle h = NewHandle(size);
    if (h == nullptr) return kSourceMemory;
    fCell.blob.handle = h;
  } else {
    SetHandleSize(fCell.blob.handle, size);
    if (MemError() != noErr) return kSourceMemory;
  }
  fCell.blob.size = size;
  return kSourceOK;
}

int32_t VDataSource_blob::GetSize() {
  if (!fLoaded && fSource != nullptr) {
    int32_t size = 0;
    return fSource->GetBlobSize(size) == kSourceOK ? size : 0;
  }
  return fCell.Kind() == kValueBlob ? fCell.blob.size : 0;
}

int32_t VDataSource_blob::ReadBytes(int32_t offset, void* out, int32_t length) {
  int32_t status = Check();
  if (status != kSourceOK) return status;
  int64_t end = 0;
  if (!RangeFits(offset, length, &end)) return kSourceNotApplicable;
  if (length == 0) return kSourceOK;
  if (end > fCell.blob.size) return kSourceNotApplicable;
  std::memcpy(out, *fCell.blob.handle + offset, size_t(length));
  return kSourceOK;
}

int32_t VDataSource_blob::WriteBytes(int32_t offset, const void* bytes, int32_t length) {
  int32_t status = Check();
  if (status != kSourceOK) return status;
  int64_t end = 0;
  if (!RangeFits(offset, length, &end)) return kSourceNotApplicable;
  if (length == 0) return kSourceOK;
  int32_t old = fCell.blob.size;
  if (end > old) {
    status = Grow(int32_t(end));
    if (status != kSourceOK) return status;
    if (offset > old) std::memset(*fCell.blob.handle + old, 0, size_t(offset - old));
  }
  std::memcpy(*fCell.blob.handle + offset, bytes, size_t(length));
  fChanged = fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_blob::FillBytes(int32_t offset, uint8_t byte, int32_t length) {
  int32_t status = Check();
  if (status != kSourceOK) return status;
  int64_t end = 0;
  if (!RangeFits(offset, length, &end)) return kSourceNotApplicable;
  if (length == 0) return kSourceOK;
  int32_t old = fCell.blob.size;
  if (end > old) {
    status = Grow(int32_t(end));
    if (status != kSourceOK) return status;
    if (offset > old) std::memset(*fCell.blob.handle + old, 0, size_t(offset - old));
  }
  std::memset(*fCell.blob.handle + offset, byte, size_t(length));
  fChanged = fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_blob::AppendBytes(const void* bytes, int32_t length) {
  int32_t status = Check();
  if (status != kSourceOK) return status;
  return WriteBytes(fCell.blob.size, bytes, length);
}

int32_t VDataSource_blob::InsertBytes(int32_t offset, int32_t length) {
  int32_t status = Check();
  if (status != kSourceOK) return status;
  int64_t end = 0;
  if (!RangeFits(offset, length, &end)) return kSourceNotApplicable;
  if (length == 0) return kSourceOK;
  int32_t old = fCell.blob.size;
  int64_t size = int64_t(length) + (old > offset ? old : offset);
  if (size > INT32_MAX) return kSourceNotApplicable;
  status = Grow(int32_t(size));
  if (status != kSourceOK) return status;
  if (offset < old) std::memmove(*fCell.blob.handle + offset + length, *fCell.blob.handle + offset, size_t(old - offset));
  fChanged = true;
  return kSourceOK;
}

int32_t VDataSource_blob::DeleteBytes(int32_t offset, int32_t length) {
  int32_t status = Check();
  if (status != kSourceOK) return status;
  if (offset < 0 || length < 0) return kSourceNotApplicable;
  int32_t old = fCell.blob.size;
  if (fCell.blob.handle == nullptr || offset >= old) return kSourceOK;
  int64_t end = int64_t(offset) + int64_t(length);
  int32_t size = offset;
  if (end < old) {
    std::memmove(*fCell.blob.handle + offset, *fCell.blob.handle + end, size_t(old - end));
    size = int32_t(old - length);
  }
  status = Grow(size);
  fChanged = true;
  return status;
}

// ---- Array services, selection, kinds

namespace {

// The same array form: same kind; fixed-width string arrays by half their width, fixed strings by width.
bool SameArrayForm(uint8_t kind, int32_t width, uint8_t otherKind, int32_t otherWidth) {
  if (kind != otherKind) return false;
  if (kind == kValueStringArray) return width / 2 == otherWidth / 2;
  if (kind == kValueFixedString) return width == otherWidth;
  return true;
}

}  // namespace

int32_t VDataSource_proxy::ReadSourceValue(ValueCell& out) {
  Flush();
  out = ValueCell();
  return fSource != nullptr ? fSource->GetValue(out) : kSourceNoValue;
}

void VDataSource_array::MarkLoaded() {
  if (!fLoaded) {
    fLoaded = true;
    ++gLoadedAccessors;
  }
}

int16_t VDataSource_array::GetSelectedElement() { return HoldsArray() ? GetArrayCurrentElement(fCell) : int16_t(0); }

void VDataSource_array::SetSelectedElement(int16_t k) {
  if (!HoldsArray()) return;
  SetArrayCurrentElement(fCell, k);
  fChanged = true;
}

bool VDataSource_array::AcceptsElementKind(uint8_t kind) {
  if (!EnsureLoaded()) return false;
  switch (fCell.Kind()) {
    case kValueRealArray: case kValueIntegerArray: case kValueLong8Array:
      return kind == kValueReal || kind == kValueInteger || kind == kValueLong || kind == kValueLong8;
    case kValueLongArray:
      return kind == kValueReal || kind == kValueInteger || kind == kValueLong || kind == kValueTime ||
             kind == kValueLong8;
    case kValueDateArray: return kind == kValueDate;
    case kValueTextArray: case kValueStringArray: case kValueUnicodeArray:
      return kind == kValueString || kind == kValueText || kind == kValueFixedString || kind == kValueUnicode;
    case kValuePictureArray: return kind == kValueOldPicture || kind == kValuePicture;
    case kValuePointerArray: return kind == kValuePointer;
    case kValueBooleanArray: return kind == kValueBoolean;
    case kValueBlobArray: return kind == kValueBlob;
    case kValueTimeArray: return kind == kValueTime;
    default: return false;
  }
}

int32_t VDataSource_array::Retype(uint8_t kind, int32_t width) {
  int16_t currentWidth = 0;
  uint8_t current = GetArrayKind(&currentWidth);
  if (SameArrayForm(current, currentWidth, kind, width)) {
    // Nothing changes, but the value is written back as a whole.
    if (EnsureLoaded()) fChanged = true;
    return kSourceOK;
  }
  if (current != kValueUndefined) {
    // A refused retype leaves the accessor as it was: nothing unloaded is ever written back.
    if (!IsSourceRetypable()) return kSourceWrongKind;
    Flush();
  }
  fCell = ValueCell();
  int32_t status = NewArrayValue(fCell, kind, width, 0);
  fChanged = true;
  MarkLoaded();
  return status;
}

int32_t VDataSource_array::ClearElement(int32_t k) {
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  status = InsertArrayElements(fCell, k, 1);
  if (status == kSourceOK) status = DeleteArrayElements(fCell, k + 1, 1);
  fChanged = true;
  return status;
}

int32_t VDataSource_array::FindElement(const ValueCell& value, int32_t start, int32_t& position, int32_t option) {
  position = -1;
  if (!HoldsArray()) return kSourceWrongKind;
  int32_t count = 0;
  int32_t status = FindValueInArray(fCell, value, start, &position, option != 0 ? &count : nullptr,
                                    fSource != nullptr ? fSource->GetLanguageContext() : nullptr);
  if (option != 0) position = count;
  return status;
}

int32_t VDataSource_array::FindTextElement(const mosa::VString& text, int32_t start, int32_t& position) {
  position = -1;
  if (!AcceptsElementKind(kValueUnicode)) return kSourceWrongKind;
  position = FindVStringInTextArray(fCell, text, start, fSource != nullptr ? fSource->GetLanguageContext() : nullptr);
  return kSourceOK;
}

int32_t VDataSource_array::ComputeAggregate(int32_t aggregate, int32_t, mosa::VValueSingle** out) {
  *out = nullptr;
  if (!HoldsArray()) return kSourceWrongKind;
  return ComputeArrayStatistic(fCell, aggregate, out);
}

// ---- More element kinds

int32_t VDataSource_array::CheckElementOf(int32_t k, std::initializer_list<uint8_t> kinds, uint8_t* kind) {
  int32_t status = CheckElement(k, kind);
  if (status != kSourceOK) return status;
  for (uint8_t allowed : kinds)
    if (*kind == allowed) return ArrayElementAddress(fCell, k) != nullptr ? kSourceOK : kSourceWrongKind;
  return kSourceWrongKind;
}

int32_t VDataSource_array::GetWordElement(int32_t k, int16_t& out) {
  out = 0;
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueIntegerArray, kValueLongArray, kValueRealArray}, &kind);
  if (status != kSourceOK) return status;
  int32_t v = 0;
  status = GetLongElement(k, v);
  out = int16_t(v);  // the low 16 bits of a long element
  return status;
}

int32_t VDataSource_array::SetWordElement(int32_t k, int16_t value) {
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueIntegerArray, kValueLongArray, kValueRealArray}, &kind);
  if (status != kSourceOK) return status;
  return SetLongElement(k, value);  // sign-extended into a long element
}

int32_t VDataSource_array::GetLong8Element(int32_t k, int64_t& out) {
  out = 0;
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueLong8Array, kValueIntegerArray, kValueLongArray, kValueRealArray}, &kind);
  if (status != kSourceOK) return status;
  const uint8_t* p = ArrayElementAddress(fCell, k);
  if (kind == kValueLong8Array) {
    std::memcpy(&out, p, 8);
  } else if (kind == kValueRealArray) {
    double d;
    std::memcpy(&d, p, 8);
    d = std::trunc(d);
    out = (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) ? int64_t(d) : 0;
  } else {
    int32_t v = 0;
    status = GetLongElement(k, v);
    out = v;
  }
  return status;
}

int32_t VDataSource_array::SetLong8Element(int32_t k, int64_t value) {
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueLong8Array, kValueIntegerArray, kValueLongArray, kValueRealArray}, &kind);
  if (status != kSourceOK) return status;
  uint8_t* p = ArrayElementAddress(fCell, k);
  switch (kind) {
    case kValueLong8Array: std::memcpy(p, &value, 8); break;
    case kValueRealArray: { double d = double(value); std::memcpy(p, &d, 8); break; }
    case kValueLongArray: { int32_t v = int32_t(uint32_t(uint64_t(value))); std::memcpy(p, &v, 4); break; }
    default: { int16_t v = int16_t(uint16_t(uint64_t(value))); std::memcpy(p, &v, 2); break; }
  }
  fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_array::GetDateElement(int32_t k, DateValue& out) {
  out = DateValue{0, 0, 0};
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueDateArray}, &kind);
  if (status == kSourceOK) std::memcpy(&out, ArrayElementAddress(fCell, k), sizeof out);
  return status;
}

int32_t VDataSource_array::SetDateElement(int32_t k, const DateValue& value) {
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueDateArray}, &kind);
  if (status != kSourceOK) return status;
  std::memcpy(ArrayElementAddress(fCell, k), &value, sizeof value);
  fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_array::GetPointerElement(int32_t k, PointerRecord& out) {
  std::memset(out.bytes, 0, sizeof out.bytes);
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValuePointerArray}, &kind);
  if (status == kSourceOK) std::memcpy(out.bytes, ArrayElementAddress(fCell, k), kPointerRecordSize);
  return status;
}

int32_t VDataSource_array::SetPointerElement(int32_t k, const PointerRecord& value) {
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValuePointerArray}, &kind);
  if (status != kSourceOK) return status;
  std::memcpy(ArrayElementAddress(fCell, k), value.bytes, kPointerRecordSize);
  fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_array::GetStringElement(int32_t k, uint8_t* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return kSourceNotApplicable;
  out[0] = 0;
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueStringArray, kValueTextArray, kValueUnicodeArray}, &kind);
  if (status != kSourceOK) return status;
  return GetTextArrayElementBytes(fCell, k, out, std::min(capacity, 256)) == kValueOK ? kSourceOK : kSourceMemory;
}

int32_t VDataSource_array::SetStringElement(int32_t k, const uint8_t* pstring) {
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueStringArray, kValueTextArray, kValueUnicodeArray}, &kind);
  if (status != kSourceOK) return status;
  if (!SetTextArrayElementFromPString(fCell, k, pstring)) return kSourceMemory;
  fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_array::GetTextElement(int32_t k, mosa::VString& out) {
  out.Clear();
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueStringArray, kValueTextArray, kValueUnicodeArray}, &kind);
  if (status != kSourceOK) return status;
  return GetTextArrayElement(fCell, k, out) == kValueOK ? kSourceOK : kSourceMemory;
}

int32_t VDataSource_array::SetTextElement(int32_t k, const mosa::VString& value) {
  uint8_t kind = 0;
  int32_t status = CheckElementOf(k, {kValueStringArray, kValueTextArray, kValueUnicodeArray}, &kind);
  if (status != kSourceOK) return status;
  if (!SetTextArrayElementFromVString(fCell, k, value)) return kSourceMemory;
  fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_array::SetUniCharsElement(int32_t k, const UniChar* chars, int32_t count) {
  if (count < 0) return kSourceNotApplicable;
  return SetTextElement(k, mosa::VString(chars, size_t(count)));
}

int32_t VDataSource_array::SetPictureElement(int32_t k, const mosa::VPicture& picture) {
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  if (kind != kValuePictureArray || !SetPictureArrayElement(fCell, k, &picture)) return kSourceMemory;
  fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_array::SetTextHandleElement(int32_t k, Handle handle) {
  uint8_t kind = 0;
  int32_t status = CheckElement(k, &kind);
  if (status != kSourceOK) return status;
  if (kind != kValueStringArray && kind != kValueTextArray && kind != kValueUnicodeArray) return kSourceMemory;
  // The bytes are copied (cut to 32000); the caller keeps its handle.
  if (!SetTextArrayElementFromHandle(fCell, k, handle)) return kSourceMemory;
  fElementsChanged = true;
  return kSourceOK;
}

// ---- BLOB handles

int32_t VDataSource_blob::GetBlobHandle(Handle& out) {
  out = nullptr;
  int32_t status = Check();
  if (status == kSourceOK) out = fCell.blob.size > 0 ? fCell.blob.handle : nullptr;
  return status;
}

int32_t VDataSource_blob::SetSize(int32_t length, bool fill, uint8_t byte) {
  if (length < 0) return kSourceNotApplicable;
  if (!fLoaded) {
    if (fSource == nullptr) return kSourceWrongKind;
    return fSource->SetBlobSize(length, fill, byte);
  }
  if (fCell.Kind() != kValueBlob) return kSourceWrongKind;
  int16_t status = SetBlobSize(fCell, length, fill, byte);
  fChanged = true;
  return status == 0 ? kSourceOK : status == -3 ? kSourceMemory : kSourceWrongKind;
}

int32_t VDataSource_blob::SetBlobHandle(Handle handle, bool handOver) {
  if (fLoaded && fCell.Kind() == kValueBlob && handle != nullptr && handle == fCell.blob.handle) {
    fCell.blob.size = int32_t(GetHandleSize(handle));
    fChanged = true;
    return Flush();
  }
  Flush();
  if (fSource == nullptr) return kSourceNoValue;
  ValueCell blob;
  blob.SetKind(kValueBlob);
  blob.blob.handle = handle;
  blob.blob.size = handle != nullptr ? int32_t(GetHandleSize(handle)) : 0;
  return fSource->SetValue(blob, handOver ? (kSourceCountChange | kSourceHandOver) : kSourceCountChange);
}

// ---- Appends, element values, bulk operations

int32_t VDataSource_array::Appended(int16_t status) {
  if (status == kValueOK) fChanged = true;
  return status;
}

int32_t VDataSource_array::AppendNumber(int32_t value) {
  if (!HoldsArray()) return kSourceWrongKind;
  switch (fCell.Kind()) {
    case kValueRealArray: return Appended(AppendRealToArrayValue(fCell, value));
    case kValueIntegerArray: return Appended(AppendLongToArrayValue(fCell, int16_t(value)));
    case kValueLongArray: return Appended(AppendInt32ToArrayValue(fCell, value));
    case kValueBooleanArray: return Appended(AppendBooleanToArrayValue(fCell, value != 0));
    default: return kSourceWrongKind;
  }
}

int32_t VDataSource_array::AppendReal(double value) {
  if (!HoldsArray()) return kSourceWrongKind;
  double rounded = std::round(value);
  bool fits = rounded >= -2147483648.0 && rounded <= 2147483647.0;
  switch (fCell.Kind()) {
    case kValueRealArray: return Appended(AppendRealToArrayValue(fCell, value));
    case kValueIntegerArray: return Appended(AppendLongToArrayValue(fCell, int16_t(fits ? int32_t(rounded) : 0)));
    case kValueLongArray: return Appended(AppendInt32ToArrayValue(fCell, fits ? int32_t(rounded) : 0));
    case kValueBooleanArray: return Appended(AppendBooleanToArrayValue(fCell, rounded != 0));
    default: return kSourceWrongKind;
  }
}

int32_t VDataSource_array::AppendBoolean(uint8_t value) {
  if (HoldsArray() && fCell.Kind() == kValueBooleanArray) return Appended(AppendBooleanToArrayValue(fCell, value != 0));
  return AppendNumber(value);
}

int32_t VDataSource_array::AppendDate(const DateValue& value) {
  if (!HoldsArray() || fCell.Kind() != kValueDateArray) return kSourceWrongKind;
  return Appended(AppendDateToArrayValue(fCell, value));
}

int32_t VDataSource_array::AppendText(const mosa::VString& text) {
  if (!HoldsArray()) return kSourceWrongKind;
  return Appended(AppendVStringToArrayValue(fCell, text));
}

int32_t VDataSource_array::AppendPascalString(const uint8_t* pstring) {
  if (!HoldsArray() || pstring == nullptr) return kSourceWrongKind;
  return Appended(AppendTextToArrayValue(fCell, pstring));
}

int32_t VDataSource_array::AppendTextHandle(Handle handle) {
  if (!HoldsArray()) return kSourceWrongKind;
  return Appended(AppendHandleToArrayValue(fCell, handle));
}

int32_t VDataSource_array::AppendPicture(const mosa::VPicture& picture) {
  if (!HoldsArray() || fCell.Kind() != kValuePictureArray) return kSourceWrongKind;
  return Appended(AppendPictureToArrayValue(fCell, &picture));
}

int32_t VDataSource_array::AppendPointer(const PointerRecord& record) {
  if (!HoldsArray() || fCell.Kind() != kValuePointerArray) return kSourceWrongKind;
  Handle copy = NewHandle(kPointerRecordSize);
  if (copy == nullptr) return kSourceMemory;
  std::memcpy(*copy, record.bytes, kPointerRecordSize);
  int32_t status = Appended(AppendPointerToArrayValue(fCell, copy));
  DisposeHandle(copy);
  return status;
}

int32_t VDataSource_array::GetElementValue(int32_t k, ValueCell& out, bool& built) {
  out = ValueCell();
  built = false;
  if (!EnsureLoaded()) return kSourceWrongKind;
  return GetArrayElementValue(fCell, k, -1, out, &built, false);
}

int32_t VDataSource_array::SetElementValue(int32_t k, ValueCell& value, int32_t mode) {
  if (!EnsureLoaded()) return kSourceWrongKind;
  int16_t status = SetArrayElementValue(fCell, k, -1, value, mode);
  if (status == kValueOK) fElementsChanged = true;
  return status;
}

int32_t VDataSource_array::FillBooleans(uint8_t byte) {
  if (!HoldsArray() || fCell.Kind() != kValueBooleanArray) return kSourceWrongKind;
  if (fCell.array.block != nullptr)
    std::memset(*fCell.array.block, byte, size_t(GetHandleSize(fCell.array.block)));
  fElementsChanged = true;
  return kSourceOK;
}

int32_t VDataSource_array::Apply(uint8_t kind, ElementFunction function, void* user, int16_t& result) {
  if (!HoldsArray() || fCell.Kind() != kind || function == nullptr) return kSourceWrongKind;
  result = function(fCell.array.block != nullptr ? *fCell.array.block : nullptr, GetArrayValueCount(fCell) + 1, user);
  return kSourceOK;
}

int32_t VDataSource_array::ApplyToBooleans(ElementFunction function, void* user, int16_t& result) {
  return Apply(kValueBooleanArray, function, user, result);
}
int32_t VDataSource_array::ApplyToReals(ElementFunction function, void* user, int16_t& result) {
  return Apply(kValueRealArray, function, user, result);
}
int32_t VDataSource_array::ApplyToLongs(ElementFunction function, void* user, int16_t& result) {
  return Apply(kValueLongArray, function, user, result);
}
