// Array values: element blocks in memory handles, their growth, insertion and deletion,
// two-dimensional arrays, deep copies and same-kind assignment.
#include "language/values/ArrayValues.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/base/memory/HandleRoutines.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

using oldmosa::LastToolboxError;

namespace {

bool IsOneDimensionalArrayKind(uint8_t k) {
  return (k >= kValueRealArray && k <= kValueBooleanArray) || k == kValueLong8Array || k == kValueBlobArray ||
         k == kValueTimeArray || k == kValueUnicodeArray;
}

bool IsBlockArrayKind(uint8_t k) { return IsOneDimensionalArrayKind(k) || k == kValueArray2D; }

// Header bytes before element 0 and the element size of an array's block.
void BlockLayout(uint8_t kind, Handle block, int32_t& header, int32_t& elementSize) {
  if (kind == kValueStringArray) {
    header = 2;
    elementSize = StringArrayWidth(block);
  } else {
    header = 0;
    elementSize = ArrayElementSize(kind);
  }
}

// header + elementSize x elements, or -1 when it does not fit 32 bits.
int32_t BlockBytes(int32_t header, int32_t elementSize, int64_t elements) {
  int64_t bytes = int64_t(header) + int64_t(elementSize) * elements;
  if (elements < 0 || bytes > std::numeric_limits<int32_t>::max()) return -1;
  return int32_t(bytes);
}

uint8_t* ElementAt(Handle block, int32_t header, int32_t elementSize, int32_t i) {
  return reinterpret_cast<uint8_t*>(*block) + header + size_t(elementSize) * size_t(i);
}

ArrayHeader RowAt(Handle rows, int32_t i) {
  ArrayHeader row;
  std::memcpy(&row, *rows + size_t(i) * sizeof row, sizeof row);
  return row;
}

void SetRowAt(Handle rows, int32_t i, const ArrayHeader& row) {
  std::memcpy(*rows + size_t(i) * sizeof row, &row, sizeof row);
}

ValueCell CellOfRow(const ArrayHeader& row) {
  ValueCell c;
  c.array = row;
  return c;
}

// Frees what elements first..last (inclusive) own.
void ReleaseElements(uint8_t kind, Handle block, int32_t header, int32_t elementSize, int32_t first, int32_t last) {
  for (int32_t i = last; i >= first; --i) {
    uint8_t* e = ElementAt(block, header, elementSize, i);
    switch (kind) {
      case kValueTextArray: {
        TextElement t;
        std::memcpy(&t, e, sizeof t);
        if (t.handle != nullptr) oldmosa::DisposeHandleKeepError(t.handle);
        break;
      }
      case kValueBlobArray: {
        Handle h;
        std::memcpy(&h, e, sizeof h);
        if (h != nullptr) oldmosa::DisposeHandleKeepError(h);
        break;
      }
      case kValuePictureArray: {
        mosa::VPicture* p;
        std::memcpy(&p, e, sizeof p);
        delete p;
        break;
      }
      case kValueUnicodeArray: {
        mosa::VInlineString u;
        std::memcpy(&u, e, sizeof u);
        mosa::VString::ReleaseBuffer(u.fString);
        break;
      }
      case kValueArray2D: {
        ValueCell row = CellOfRow(RowAt(block, i));
        ClearValueCell(row);
        break;
      }
      default:
        break;
    }
  }
}

int16_t ResizeExactly(Handle block, int32_t size) { return oldmosa::SetHandleSizeKeepError(block, size); }

int16_t InsertBooleans(ValueCell& array, int32_t p, int32_t k) {
  int32_t n = array.array.count;
  if (int64_t(n) + k > std::numeric_limits<int32_t>::max() - 16) return kValueMemoryShort;
  if (GrowArrayHandle(array.array.block, BooleanArrayBlockSize(n + k)) != 0) return kValueMemoryShort;
  for (int32_t i = n; i >= p; --i) SetBooleanBit(array.array.block, i + k, GetBooleanBit(array.array.block, i));
  for (int32_t i = p; i < p + k; ++i) SetBooleanBit(array.array.block, i, false);
  array.array.count = n + k;
  return kValueOK;
}

int16_t InsertRows(ValueCell& array, int32_t p, int32_t k);

int16_t InsertGeneric(ValueCell& array, int32_t p, int32_t k) {
  int32_t n = array.array.count;
  int32_t header, size;
  BlockLayout(array.Kind(), array.array.block, header, size);
  if (size <= 0) return kValueWrongKind;
  int32_t bytes = BlockBytes(header, size, int64_t(n) + k + 1);
  if (bytes < 0) return kValueMemoryShort;
  int16_t err = (n == 0 && k > 1) ? ResizeExactly(array.array.block, bytes) : GrowArrayHandle(array.array.block, bytes);
  if (err != 0) return kValueMemoryShort;
  uint8_t* from = ElementAt(array.array.block, header, size, p);
  std::memmove(from + size_t(size) * size_t(k), from, size_t(size) * size_t(n - p + 1));
  std::memset(from, 0, size_t(size) * size_t(k));
  array.array.count = n + k;
  return kValueOK;
}

int16_t InsertRows(ValueCell& array, int32_t p, int32_t k) {
  Handle rows = array.array.block;
  if (rows == nullptr) return kValueWrongKind;
  ArrayHeader first = RowAt(rows, 0);
  int16_t status = InsertGeneric(array, p, k);
  if (status != kValueOK) return status;
  rows = array.array.block;
  int32_t firstIndex = p <= 0 ? k : 0;  // where row 0 is now
  first = RowAt(rows, firstIndex);
  int32_t width = first.kind == kValueStringArray ? StringArrayWidth(first.block) - 1 : 0;
  for (int32_t i = p; i < p + k; ++i) {
    ValueCell row;
    status = NewArrayValue(row, first.kind, width, 0);
    if (status == kValueOK && first.count > 0) {
      status = InsertArrayElements(row, 1, first.count);
      if (status != kValueOK) ClearValueCell(row);
    }
    if (status != kValueOK) {
      for (int32_t j = p; j < i; ++j) {
        ValueCell made = CellOfRow(RowAt(rows, j));
        ClearValueCell(made);
      }
      uint8_t* at = reinterpret_cast<uint8_t*>(*rows) + size_t(p) * sizeof(ArrayHeader);
      int32_t after = array.array.count - (p + k) + 1;
      std::memmove(at, at + size_t(k) * sizeof(ArrayHeader), size_t(after) * sizeof(ArrayHeader));
      array.array.count -= k;
      return status;
    }
    ArrayHeader made = row.array;
    made.kind = first.kind;
    SetRowAt(rows, i, made);
  }
  return kValueOK;
}

}  // namespace

int16_t StringArrayWidth(Handle block) {
  if (block == nullptr || GetHandleSize(block) < 2) return 0;
  int16_t w;
  std::memcpy(&w, *block, 2);
  return w;
}

uint8_t* ArrayElementAddress(const ValueCell& array, int32_t i) {
  if (!IsBlockArrayKind(array.Kind()) || array.Kind() == kValueBooleanArray || array.array.block == nullptr)
    return nullptr;
  int32_t header, size;
  BlockLayout(array.Kind(), array.array.block, header, size);
  return ElementAt(array.array.block, header, size, i);
}

ValueCell GetArrayRowCell(const ValueCell& array, int32_t i) { return CellOfRow(RowAt(array.array.block, i)); }

void SetArrayRowCell(ValueCell& array, int32_t i, const ValueCell& row) {
  ArrayHeader r = row.array;
  r.kind = row.Kind();
  SetRowAt(array.array.block, i, r);
}

int32_t ArrayBlockBytes(int32_t header, int32_t elementSize, int64_t elements) {
  return BlockBytes(header, elementSize, elements);
}

int32_t BooleanArrayBlockSize(int32_t n) { return std::max(4, 2 * ((n + 16) / 16)); }

int16_t GrowArrayHandle(Handle block, int32_t size) {
  if (block == nullptr) return -109;  // nilHandleErr
  if (GetHandleSize(block) >= size) {
    LastToolboxError = 0;
    return 0;
  }
  int64_t step = size < 512 ? 64 : (size > 102399 ? 8192 : 1024);
  int64_t rounded = (int64_t(size) + step - 1) / step * step;
  if (rounded > std::numeric_limits<int32_t>::max()) rounded = size;
  return oldmosa::SetHandleSizeKeepError(block, int32_t(rounded));
}

int16_t NewArrayValue(ValueCell& cell, uint8_t arrayKind, int32_t maxLength, int32_t n) {
  if (!IsOneDimensionalArrayKind(arrayKind)) {
    cell.MarkUndefined();
    return kValueWrongKind;
  }
  if (n < 0) {
    cell.MarkUndefined();
    return kValueBadCount;
  }
  int32_t bytes;
  int16_t width = 0;
  if (arrayKind == kValueStringArray) {
    if (maxLength < 1 || maxLength > 255) {
      cell.MarkUndefined();
      return kValueBadCount;
    }
    width = StringArrayElementSize(maxLength);
    bytes = BlockBytes(2, width, int64_t(n) + 1);
  } else if (arrayKind == kValueBooleanArray) {
    bytes = n > std::numeric_limits<int32_t>::max() - 16 ? -1 : BooleanArrayBlockSize(n);
  } else {
    bytes = BlockBytes(0, ArrayElementSize(arrayKind), int64_t(n) + 1);
  }
  Handle block = bytes < 0 ? nullptr : NewHandleClear(bytes);
  if (block == nullptr) {
    cell.MarkUndefined();
    return kValueMemoryShort;
  }
  if (arrayKind == kValueStringArray) std::memcpy(*block, &width, 2);
  if (arrayKind == kValueUnicodeArray) {
    mosa::VInlineString first{0, nullptr, 0, NextInlineStringTag()};
    std::memcpy(*block, &first, sizeof first);
  }
  cell.array = ArrayHeader{arrayKind, 0, 0, n, block, 0};
  return kValueOK;
}

int16_t NewRealArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValueRealArray, 0, n); }
int16_t NewIntegerArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValueIntegerArray, 0, n); }
int16_t NewLongArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValueLongArray, 0, n); }
int16_t NewDateArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValueDateArray, 0, n); }
int16_t NewTextArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValueTextArray, 0, n); }
int16_t NewPictureArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValuePictureArray, 0, n); }
int16_t NewPointerArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValuePointerArray, 0, n); }
int16_t NewStringArrayValue(ValueCell& c, int32_t m, int32_t n) { return NewArrayValue(c, kValueStringArray, m, n); }
int16_t NewBooleanArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValueBooleanArray, 0, n); }
int16_t NewUnicodeTextArrayValue(ValueCell& c, int32_t n) { return NewArrayValue(c, kValueUnicodeArray, 0, n); }

int16_t NewTwoDimensionalArrayValue(ValueCell& cell, uint8_t rowKind, int32_t maxLength) {
  ValueCell row;
  int16_t status = NewArrayValue(row, rowKind, maxLength, 0);
  if (status != kValueOK) {
    cell.MarkUndefined();
    return status;
  }
  Handle rows = NewHandleClear(Size(sizeof(ArrayHeader)));
  if (rows == nullptr) {
    ClearValueCell(row);
    cell.MarkUndefined();
    return kValueMemoryShort;
  }
  ArrayHeader r = row.array;
  r.kind = rowKind;
  SetRowAt(rows, 0, r);
  cell.array = ArrayHeader{kValueArray2D, 0, 0, 0, rows, 0};
  return kValueOK;
}

int32_t GetArrayValueCount(const ValueCell& cell) {
  return IsBlockArrayKind(cell.Kind()) ? cell.array.count : 0;
}

bool GetArrayCountAndCurrent(const ValueCell& cell, int32_t* count, int16_t* current) {
  bool ok = IsBlockArrayKind(cell.Kind());
  if (count) *count = ok ? cell.array.count : 0;
  if (current) *current = ok ? cell.array.current : 0;
  return ok;
}

void SetArrayCurrentElement(ValueCell& cell, int16_t current) {
  if (IsBlockArrayKind(cell.Kind())) cell.array.current = current;
}

int16_t GetArrayCurrentElement(const ValueCell& cell) {
  return IsBlockArrayKind(cell.Kind()) ? cell.array.current : 0;
}

bool ArrayAcceptsValueKind(const ValueCell& array, uint8_t k) {
  switch (array.Kind()) {
    case kValueRealArray:
    case kValueIntegerArray: return k == kValueReal || k == kValueLong || k == kValueInteger;
    case kValueLongArray: return k == kValueReal || k == kValueLong || k == kValueInteger || k == kValueTime;
    case kValueDateArray: return k == kValueDate;
    case kValueTextArray:
    case kValueStringArray:
    case kValueUnicodeArray:
      return k == kValueText || k == kValueFixedString || k == kValueString || k == kValueUnicode;
    case kValuePictureArray: return k == kValueOldPicture || k == kValuePicture || k == kValueBlob;
    case kValuePointerArray: return k == kValuePointer;
    case kValueBooleanArray: return k == kValueBoolean;
    case kValueLong8Array: return k == kValueReal || k == kValueLong || k == kValueInteger || k == kValueLong8;
    case kValueBlobArray: return k == kValueBlob;
    case kValueTimeArray: return k == kValueTime;
    default: return false;
  }
}

int16_t InsertArrayElements(ValueCell& array, int32_t position, int32_t count) {
  if (count < 0 || position < 0) return kValueBadCount;
  if (count == 0) return kValueOK;
  uint8_t kind = array.Kind();
  if (!IsBlockArrayKind(kind) || array.array.block == nullptr) return kValueWrongKind;
  if (position > array.array.count) position = array.array.count + 1;
  if (kind == kValueBooleanArray) return InsertBooleans(array, position, count);
  if (kind == kValueArray2D) return InsertRows(array, position, count);
  return InsertGeneric(array, position, count);
}

int16_t DeleteArrayElements(ValueCell& array, int32_t position, int32_t count) {
  uint8_t kind = array.Kind();
  if (!IsBlockArrayKind(kind) || array.array.block == nullptr) return kValueWrongKind;
  if (count == 0) return kValueOK;
  if (count < 0) return kValueBadCount;
  int32_t n = array.array.count;
  if (position < 1 || position > n) return kValueOutOfRange;
  count = std::min(count, n - position + 1);
  Handle block = array.array.block;
  if (kind == kValueBooleanArray) {
    for (int32_t i = position; i + count <= n; ++i) SetBooleanBit(block, i, GetBooleanBit(block, i + count));
    array.array.count = n - count;
    ResizeExactly(block, BooleanArrayBlockSize(array.array.count));
    return kValueOK;
  }
  int32_t header, size;
  BlockLayout(kind, block, header, size);
  if (size <= 0) return kValueWrongKind;
  ReleaseElements(kind, block, header, size, position, position + count - 1);
  uint8_t* at = ElementAt(block, header, size, position);
  std::memmove(at, at + size_t(size) * size_t(count), size_t(size) * size_t(n - position - count + 1));
  array.array.count = n - count;
  ResizeExactly(block, BlockBytes(header, size, int64_t(array.array.count) + 1));
  return kValueOK;
}

void TrimArrayHandle(ValueCell& array) {
  uint8_t kind = array.Kind();
  Handle block = array.array.block;
  if (!IsBlockArrayKind(kind) || block == nullptr) return;
  if (kind == kValueBooleanArray) {
    ResizeExactly(block, BooleanArrayBlockSize(array.array.count));
    return;
  }
  if (kind == kValueArray2D) {
    for (int32_t i = 0; i <= array.array.count; ++i) {
      ValueCell row = CellOfRow(RowAt(block, i));
      TrimArrayHandle(row);
      ArrayHeader r = row.array;
      r.kind = RowAt(block, i).kind;
      SetRowAt(block, i, r);
    }
  }
  int32_t header, size;
  BlockLayout(kind, block, header, size);
  int32_t bytes = BlockBytes(header, size, int64_t(array.array.count) + 1);
  if (bytes >= 0) ResizeExactly(block, bytes);
}

void SetBooleanBit(Handle block, int32_t element, bool value) {
  if (block == nullptr || element < 0 || element / 8 >= GetHandleSize(block)) return;
  uint8_t& byte = reinterpret_cast<uint8_t*>(*block)[element / 8];
  if (value)
    byte = uint8_t(byte | (1u << (element % 8)));
  else
    byte = uint8_t(byte & ~(1u << (element % 8)));
}

bool GetBooleanBit(Handle block, int32_t element) {
  if (block == nullptr || element < 0 || element / 8 >= GetHandleSize(block)) return false;
  return (reinterpret_cast<uint8_t*>(*block)[element / 8] >> (element % 8)) & 1;
}

namespace {

Handle CopyOfHandle(Handle h, bool& ok) {
  ok = true;
  if (h == nullptr) return nullptr;
  Handle copy = nullptr;
  if (oldmosa::HandToHandKeepError(h, &copy) != 0 || copy == nullptr) ok = false;
  return copy;
}

// The target as an empty array of the kind after a failed copy.
void EmptyArrayAfterFailure(ValueCell& target, uint8_t kind, int16_t width) {
  target.array = ArrayHeader{kind, 0, 0, 0, nullptr, 0};
  Size size = kind == kValueStringArray ? 4 : 0;
  Handle h = NewHandleClear(size);
  if (h != nullptr && kind == kValueStringArray) std::memcpy(*h, &width, 2);
  target.array.block = h;
}

bool DuplicateArray(const ValueCell& source, ValueCell& target) {
  uint8_t kind = source.Kind();
  Handle from = source.array.block;
  target.array = ArrayHeader{kind, 0, 0, source.array.count, nullptr, source.array.current};
  if (from == nullptr) return true;
  int32_t n = source.array.count;
  Size blockSize = GetHandleSize(from);
  switch (kind) {
    case kValueTextArray:
    case kValueBlobArray:
    case kValuePictureArray:
    case kValueUnicodeArray:
    case kValueArray2D: {
      Handle block = NewHandleClear(blockSize);
      if (block == nullptr) {
        EmptyArrayAfterFailure(target, kind, 0);
        return false;
      }
      target.array.block = block;
      int32_t size = ArrayElementSize(kind);
      int32_t elements = int32_t(std::min<Size>(Size(n) + 1, blockSize / size));
      for (int32_t i = 0; i < elements; ++i) {
        uint8_t* src = ElementAt(from, 0, size, i);
        uint8_t* dst = ElementAt(block, 0, size, i);
        bool ok = true;
        if (kind == kValueTextArray) {
          TextElement t;
          std::memcpy(&t, src, sizeof t);
          t.handle = CopyOfHandle(t.handle, ok);
          if (ok) std::memcpy(dst, &t, sizeof t);
        } else if (kind == kValueBlobArray) {
          Handle h;
          std::memcpy(&h, src, sizeof h);
          h = CopyOfHandle(h, ok);
          if (ok) std::memcpy(dst, &h, sizeof h);
        } else if (kind == kValuePictureArray) {
          mosa::VPicture* p;
          std::memcpy(&p, src, sizeof p);
          mosa::VPicture* copy = nullptr;
          if (p != nullptr) {
            copy = new (std::nothrow) mosa::VPicture();
            if (copy != nullptr)
              copy->FromVPicture_Retain(p, false);
            else
              ok = false;
          }
          if (ok) std::memcpy(dst, &copy, sizeof copy);
        } else if (kind == kValueUnicodeArray) {
          mosa::VInlineString u;
          std::memcpy(&u, src, sizeof u);
          if (u.fString != nullptr) {
            mosa::VString shared(u);
            int32_t length, capacity;
            u.fString = shared.RetainBuffer(&length, &capacity);
          }
          u.fTag = NextInlineStringTag();
          std::memcpy(dst, &u, sizeof u);
        } else {
          ValueCell row = CellOfRow(RowAt(from, i));
          ValueCell copy;
          ok = DuplicateValueCell(row, copy);
          ArrayHeader r = copy.array;
          r.kind = row.Kind();
          if (ok) SetRowAt(block, i, r);
          if (!ok) {
            for (int32_t j = 0; j < i; ++j) {
              ValueCell made = CellOfRow(RowAt(block, j));
              ClearValueCell(made);
            }
            oldmosa::DisposeHandleKeepError(block);
            EmptyArrayAfterFailure(target, kind, 0);
            return false;
          }
        }
        if (!ok) {
          // Elements 1..i-1 made so far are deleted again; element 0 keeps its copy.
          target.array.count = std::max(0, i - 1);
          if (target.array.count > 0) DeleteArrayElements(target, 1, target.array.count);
          target.array.count = 0;
          target.array.current = 0;
          ResizeExactly(target.array.block, size);
          return false;
        }
      }
      return true;
    }
    default: {
      bool ok;
      Handle block = CopyOfHandle(from, ok);
      if (!ok) {
        EmptyArrayAfterFailure(target, kind, StringArrayWidth(from));
        return false;
      }
      target.array.block = block;
      return true;
    }
  }
}

}  // namespace

bool DuplicateValueCell(const ValueCell& source, ValueCell& target) {
  if (&source == &target) return true;
  ClearValueCell(target);
  uint8_t kind = source.Kind();
  if (IsBlockArrayKind(kind)) return DuplicateArray(source, target);
  bool ok = true;
  switch (kind) {
    case kValueText: {
      CopyValueCellFields(source, target);
      target.text.handle = CopyOfHandle(source.text.handle, ok);
      if (ok && target.text.handle != nullptr) {
        Size n = GetHandleSize(target.text.handle);
        target.text.length = n > 32000 ? int16_t(-1) : int16_t(n);
      } else {
        target.text.length = 0;
      }
      break;
    }
    case kValuePicture: {
      target.SetKind(kValuePicture);
      target.picture.picture = nullptr;
      if (source.picture.picture != nullptr) {
        auto* p = new (std::nothrow) mosa::VPicture();
        if (p == nullptr) return false;
        p->FromVPicture_Retain(source.picture.picture, false);
        target.picture.picture = p;
      }
      break;
    }
    case kValuePointer:
      target.SetKind(kValuePointer);
      target.pointer.handle = CopyOfHandle(source.pointer.handle, ok);
      break;
    case kValueBlob:
      target.SetKind(kValueBlob);
      target.blob.handle = CopyOfHandle(source.blob.handle, ok);
      target.blob.size = target.blob.handle != nullptr ? int32_t(GetHandleSize(target.blob.handle)) : 0;
      break;
    case kValueUnicode: {
      target.SetKind(kValueUnicode);
      mosa::VString shared(source.uni.value);
      int32_t length = 0, capacity = 0;
      mosa::UniChar* units = source.uni.value.fString != nullptr ? shared.RetainBuffer(&length, &capacity) : nullptr;
      target.uni.value = mosa::VInlineString{units ? source.uni.value.fLength : 0, units,
                                             units ? source.uni.value.fCapacity : 0, NextInlineStringTag()};
      break;
    }
    default:
      CopyValueCellFields(source, target);
      break;
  }
  if (!ok) {
    ClearValueCell(target);
    InitValueCell(kind, 0, target);
  }
  return ok;
}

bool AssignSameKindValue(const ValueCell& source, ValueCell& target) {
  uint8_t kind = source.Kind();
  if (kind != target.Kind()) return false;
  if (&source == &target) return true;
  auto copyBytesInto = [](Handle from, Handle& to) -> bool {
    if (from == nullptr) {
      if (to != nullptr) oldmosa::DisposeHandleAndClear(&to);
      return true;
    }
    Size n = GetHandleSize(from);
    if (to == nullptr) {
      to = oldmosa::NewHandleKeepError(int32_t(n));
      if (to == nullptr) return false;
    } else if (oldmosa::SetHandleSizeKeepError(to, int32_t(n)) != 0) {
      return false;
    }
    std::memcpy(*to, *from, size_t(n));
    return true;
  };
  switch (kind) {
    case kValueFixedString:
      if (source.fixed.maxLength != target.fixed.maxLength) return false;
      CopyValueCellFields(source, target);
      return true;
    case kValueText: {
      Handle h = target.text.handle;
      if (!copyBytesInto(source.text.handle, h)) return false;
      target.text.handle = h;
      target.text.length = h == nullptr ? 0 : source.text.length;
      return true;
    }
    case kValuePointer: {
      Handle h = target.pointer.handle;
      if (!copyBytesInto(source.pointer.handle, h)) return false;
      target.pointer.handle = h;
      return true;
    }
    case kValueBlob: {
      Handle h = target.blob.handle;
      if (!copyBytesInto(source.blob.handle, h)) return false;
      target.blob.handle = h;
      target.blob.size = h == nullptr ? 0 : int32_t(GetHandleSize(h));
      return true;
    }
    case kValuePicture:
      if (source.picture.picture == target.picture.picture) return true;
      if (source.picture.picture == nullptr) {
        delete target.picture.picture;
        target.picture.picture = nullptr;
        return true;
      }
      if (target.picture.picture == nullptr) {
        target.picture.picture = new (std::nothrow) mosa::VPicture();
        if (target.picture.picture == nullptr) return false;
      }
      target.picture.picture->FromVPicture_Retain(source.picture.picture, false);
      return true;
    case kValueUnicode: {
      if (source.uni.value.fString == target.uni.value.fString) {
        target.uni.value.fLength = source.uni.value.fLength;
        return true;
      }
      mosa::VString shared(source.uni.value);
      int32_t length = 0, capacity = 0;
      mosa::UniChar* units = source.uni.value.fString != nullptr ? shared.RetainBuffer(&length, &capacity) : nullptr;
      mosa::VString::ReleaseBuffer(target.uni.value.fString);
      target.uni.value = mosa::VInlineString{units ? source.uni.value.fLength : 0, units,
                                             units ? source.uni.value.fCapacity : 0, NextInlineStringTag()};
      return true;
    }
    case kValueUndefined:
      return true;
    default:
      if (IsBlockArrayKind(kind)) {
        if (kind == kValueStringArray && StringArrayWidth(source.array.block) != StringArrayWidth(target.array.block))
          return false;
        if (source.array.block == target.array.block) {
          target.array.count = source.array.count;
          target.array.current = source.array.current;
          return true;
        }
        ClearValueCell(target);
        return DuplicateValueCell(source, target);
      }
      if (kind == kValueString || kind == kValueReal || kind == kValueDate || kind == kValueBoolean ||
          kind == kValueInteger || kind == kValueLong || kind == kValueTime || kind == kValueLong8) {
        CopyValueCellFields(source, target);
        return true;
      }
      return false;
  }
}

int16_t DeclareArrayValue(ValueCell& cell, uint8_t askedKind, int32_t maxLength, int32_t n, bool clear) {
  if (n < 0) return kValueBadCount;
  if (cell.Kind() == kValueUndefined) {
    uint8_t kind = askedKind;
    if (askedKind == kValueArray2D || !ArrayKindOfValueKind(kind, maxLength)) return kValueWrongKind;
    if (askedKind == kValueTime) kind = kValueLongArray;
    int16_t status = NewArrayValue(cell, kind, maxLength, 0);
    if (status != kValueOK) return status;
    return InsertArrayElements(cell, 1, n);
  }
  if (!IsBlockArrayKind(cell.Kind())) {
    if (askedKind == kValueUndefined && n == 0) return kValueOK;
    return kValueWrongKind;
  }
  if (askedKind != kValueUndefined) {
    uint8_t element = IsArrayValueKind(askedKind) ? ElementKindOfArrayKind(askedKind) : askedKind;
    if (!ArrayAcceptsValueKind(cell, element)) return kValueWrongKind;
  }
  int32_t c = cell.array.count;
  if (clear) {
    if (c > 0) {
      int16_t status = DeleteArrayElements(cell, 1, c);
      if (status != kValueOK) return status;
    }
    return InsertArrayElements(cell, 1, n);
  }
  if (c < n) return InsertArrayElements(cell, c + 1, n - c);
  if (c > n) return DeleteArrayElements(cell, n + 1, c - n);
  return kValueOK;
}
