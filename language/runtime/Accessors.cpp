#include "language/runtime/Accessors.h"

#include <cmath>
#include <cstring>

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
