// Releasing, clearing, copying and comparing the storage of value cells.
#include "language/values/ValueStorage.h"

#include <algorithm>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/system/ToolboxHost.h"
#include "language/values/ArrayValues.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

template <class T>
T* Elements(Handle block) {
  return reinterpret_cast<T*>(*block);
}

// Number of whole elements of the given size the block holds, at most count + 1.
int32_t ElementsInBlock(Handle block, int32_t count, int32_t elementSize) {
  if (block == nullptr || elementSize <= 0 || count < 0) return 0;
  Size n = GetHandleSize(block) / elementSize;
  return int32_t(std::min<Size>(n, Size(count) + 1));
}

void ReleaseArray(ArrayHeader& a) {
  if (a.block == nullptr) return;
  switch (a.kind) {
    case kValueArray2D: {
      int32_t n = ElementsInBlock(a.block, a.count, sizeof(ArrayHeader));
      for (int32_t i = n - 1; i >= 0; --i) {
        ArrayHeader row;
        std::memcpy(&row, *a.block + size_t(i) * sizeof(ArrayHeader), sizeof row);
        if (IsArrayValueKind(row.kind) && row.kind != kValueArray2D) ReleaseArray(row);
      }
      break;
    }
    case kValueTextArray: {
      int32_t n = ElementsInBlock(a.block, a.count, sizeof(TextElement));
      for (int32_t i = n - 1; i >= 0; --i)
        if (Elements<TextElement>(a.block)[i].handle != nullptr)
          oldmosa::DisposeHandleKeepError(Elements<TextElement>(a.block)[i].handle);
      break;
    }
    case kValueBlobArray: {
      int32_t n = ElementsInBlock(a.block, a.count, sizeof(Handle));
      for (int32_t i = n - 1; i >= 0; --i)
        if (Elements<Handle>(a.block)[i] != nullptr) oldmosa::DisposeHandleKeepError(Elements<Handle>(a.block)[i]);
      break;
    }
    case kValuePictureArray: {
      int32_t n = ElementsInBlock(a.block, a.count, sizeof(mosa::VPicture*));
      for (int32_t i = n - 1; i >= 0; --i) delete Elements<mosa::VPicture*>(a.block)[i];
      break;
    }
    case kValueUnicodeArray: {
      int32_t n = ElementsInBlock(a.block, a.count, sizeof(mosa::VInlineString));
      for (int32_t i = n - 1; i >= 0; --i) mosa::VString::ReleaseBuffer(Elements<mosa::VInlineString>(a.block)[i].fString);
      break;
    }
    default:
      break;
  }
  oldmosa::DisposeHandleKeepError(a.block);
}

}  // namespace

void ReleaseValueStorage(ValueCell& cell) {
  switch (cell.Kind()) {
    case kValueText:
      if (cell.text.handle != nullptr) oldmosa::DisposeHandleKeepError(cell.text.handle);
      break;
    case kValuePointer:
      if (cell.pointer.handle != nullptr) oldmosa::DisposeHandleKeepError(cell.pointer.handle);
      break;
    case kValueBlob:
      if (cell.blob.handle != nullptr) oldmosa::DisposeHandleKeepError(cell.blob.handle);
      break;
    case kValuePicture:
      delete cell.picture.picture;
      break;
    case kValueUnicode:
      mosa::VString::ReleaseBuffer(cell.uni.value.fString);
      break;
    default:
      if (IsArrayValueKind(cell.Kind()) && cell.Kind() != kValueReservedArray) {
        ArrayHeader a = cell.array;
        a.kind = cell.Kind();
        ReleaseArray(a);
      }
      break;
  }
}

void ClearValueCell(ValueCell& cell) {
  ReleaseValueStorage(cell);
  switch (cell.Kind()) {
    case kValueText:
      cell.text.length = 0;
      cell.text.handle = nullptr;
      break;
    case kValuePicture:
      cell.picture.picture = nullptr;
      break;
    case kValuePointer:
      cell.pointer.handle = nullptr;
      break;
    case kValueBlob:
      cell.blob.size = 0;
      cell.blob.handle = nullptr;
      break;
    case kValueUnicode:
      cell.uni.value = mosa::VInlineString{0, nullptr, 0, NextInlineStringTag()};
      break;
    default:
      if (IsArrayValueKind(cell.Kind())) {
        cell.array.count = 0;
        cell.array.block = nullptr;
      }
      break;
  }
  cell.SetKind(kValueUndefined);
}

void EmptyValueCell(ValueCell& cell) {
  switch (cell.Kind()) {
    case kValueString: cell.str.chars[0] = 0; break;
    case kValueReal: cell.real.value = 0; break;
    case kValueLong8: cell.long8.value = 0; break;
    case kValueDate: cell.date.value = DateValue{0, 0, 0}; break;
    case kValueBoolean: cell.boolean.value = 0; break;
    case kValueInteger: cell.integer.value = 0; break;
    case kValueLong:
    case kValueTime: cell.longint.value = 0; break;
    case kValueFixedString: cell.fixed.chars[0] = 0; break;
    case kValueText:
    case kValuePicture:
    case kValuePointer:
    case kValueBlob:
    case kValueUnicode: {
      // Clearing empties the owning fields; the kind comes back.
      uint8_t kind = cell.Kind();
      ClearValueCell(cell);
      cell.SetKind(kind);
      break;
    }
    case kValueArray2D: {
      if (cell.array.count < 1 || DeleteArrayElements(cell, 1, cell.array.count) != kValueOK) break;
      if (cell.array.block == nullptr) break;
      ValueCell row = GetArrayRowCell(cell, 0);
      if (IsArrayValueKind(row.Kind()) && row.Kind() != kValueArray2D) {
        EmptyValueCell(row);
        SetArrayRowCell(cell, 0, row);
      }
      break;
    }
    case kValueRealArray:
    case kValueIntegerArray:
    case kValueLongArray:
    case kValueDateArray:
    case kValueTextArray:
    case kValuePictureArray:
    case kValuePointerArray:
    case kValueStringArray:
    case kValueBooleanArray:
    case kValueLong8Array:
    case kValueBlobArray:
    case kValueTimeArray:
    case kValueUnicodeArray: {
      uint8_t kind = cell.Kind();
      if (cell.array.count > 0) DeleteArrayElements(cell, 1, cell.array.count);
      uint8_t* zero = kind == kValueBooleanArray ? nullptr : ArrayElementAddress(cell, 0);
      if (zero == nullptr) break;
      if (kind == kValueTextArray) {
        auto* e = reinterpret_cast<TextElement*>(zero);
        if (e->handle != nullptr) oldmosa::DisposeHandleKeepError(e->handle);
        e->handle = nullptr;
        e->length = 0;
      } else if (kind == kValueUnicodeArray) {
        auto* e = reinterpret_cast<mosa::VInlineString*>(zero);
        mosa::VString::ReleaseBuffer(e->fString);
        *e = mosa::VInlineString{0, nullptr, 0, NextInlineStringTag()};
      } else if (kind == kValuePictureArray) {
        auto* e = reinterpret_cast<mosa::VPicture**>(zero);
        delete *e;
        *e = nullptr;
      } else if (kind == kValueBlobArray) {
        auto* e = reinterpret_cast<Handle*>(zero);
        if (*e != nullptr) oldmosa::DisposeHandleKeepError(*e);
        *e = nullptr;
      }
      break;
    }
    default:
      break;  // no empty form of their own
  }
}

void CopyValueCellFields(const ValueCell& source, ValueCell& target) {
  if (&source == &target) return;
  uint8_t kind = source.Kind();
  target.SetKind(kind);
  switch (kind) {
    case kValueString:
      std::memcpy(target.str.chars, source.str.chars, size_t(source.str.chars[0]) + 1);
      break;
    case kValueReal:
    case kValueLong8:
      target.long8.value = source.long8.value;
      break;
    case kValueText:
      target.text.length = source.text.length;
      target.text.handle = source.text.handle;
      break;
    case kValueDate:
      target.date.value = source.date.value;
      break;
    case kValueBoolean:
      target.boolean.value = source.boolean.value;
      break;
    case kValueInteger:
      target.integer.value = source.integer.value;
      break;
    case kValueLong:
    case kValueTime:
      target.longint.value = source.longint.value;
      break;
    case kValuePicture:
      target.picture.picture = source.picture.picture;
      break;
    case kValuePointer:
      target.pointer.handle = source.pointer.handle;
      break;
    case kValueFixedString: {
      int16_t m = source.fixed.maxLength;
      target.fixed.maxLength = m;
      int32_t n = std::min<int32_t>(source.fixed.chars[0], std::clamp<int32_t>(m, 0, 255));
      target.fixed.chars[0] = uint8_t(n);
      std::memcpy(target.fixed.chars + 1, source.fixed.chars + 1, size_t(n));
      break;
    }
    case kValueBlob:
      target.blob.size = source.blob.size;
      target.blob.handle = source.blob.handle;
      break;
    case kValueUnicode:
      target.uni.value = source.uni.value;
      break;
    default:
      if (IsArrayValueKind(kind) && kind != kValueReservedArray) {
        target.array.count = source.array.count;
        target.array.block = source.array.block;
        target.array.current = source.array.current;
      }
      break;
  }
}

bool IsSameValueStorage(const ValueCell& a, const ValueCell& b) {
  if (a.Kind() != b.Kind()) return false;
  switch (a.Kind()) {
    case kValueText: return a.text.handle == b.text.handle;
    case kValuePicture: return a.picture.picture == b.picture.picture;
    case kValuePointer: return a.pointer.handle == b.pointer.handle;
    case kValueBlob: return a.blob.handle == b.blob.handle;
    case kValueUnicode: return a.uni.value.fTag == b.uni.value.fTag;
    default:
      if (IsArrayValueKind(a.Kind()) && a.Kind() != kValueReservedArray) return a.array.block == b.array.block;
      return false;
  }
}

void DisposeValueCellList(Handle& list, int32_t& last) {
  if (list == nullptr) return;
  int32_t n = int32_t(std::min<Size>(Size(last) + 1, GetHandleSize(list) / Size(sizeof(ValueCell))));
  for (int32_t i = 0; i < n; ++i) ClearValueCell(reinterpret_cast<ValueCell*>(*list)[i]);
  oldmosa::DisposeHandleKeepError(list);
  list = nullptr;
  last = -1;
}

int16_t SetBlobSize(ValueCell& cell, int32_t newSize, bool fill, uint8_t fillByte) {
  if (cell.Kind() != kValueBlob) return kValueWrongKind;
  if (newSize < 0) newSize = 0;
  if (cell.blob.handle == nullptr) {
    if (newSize == 0) return kValueOK;
    Handle h = fill ? oldmosa::NewHandleFilled(newSize, fillByte) : oldmosa::NewHandleKeepError(newSize);
    if (h == nullptr) {
      cell.blob.size = 0;
      return kValueMemoryShort;
    }
    cell.blob.handle = h;
  } else {
    int16_t err = fill ? oldmosa::ResizeHandleFilled(cell.blob.handle, newSize, fillByte)
                       : oldmosa::SetHandleSizeKeepError(cell.blob.handle, newSize);
    if (err != 0) return kValueMemoryShort;
  }
  cell.blob.size = newSize;
  return kValueOK;
}

void ZeroTerminateUnicodeText(mosa::VInlineString& text) {
  if (text.fCapacity < text.fLength) text.fLength = text.fCapacity;
  if (text.fString != nullptr) {
    if (text.fLength >= 0 && text.fString[text.fLength] != 0) text.fString[text.fLength] = 0;
  } else {
    text.fLength = 0;
  }
}

namespace {

bool MakeTextPrivate(mosa::VInlineString& text) {
  if (text.fString == nullptr) return true;
  if (!mosa::VString::IsBufferShared(text.fString) && text.fCapacity == text.fLength) return true;
  int32_t length = std::max(0, std::min(text.fLength, text.fCapacity));
  mosa::UniChar* fresh = mosa::VString::AllocateBuffer(length);
  bool ok = fresh != nullptr;
  if (ok) {
    std::memcpy(fresh, text.fString, size_t(length) * sizeof(mosa::UniChar));
    fresh[length] = 0;
  }
  mosa::VString::ReleaseBuffer(text.fString);
  if (ok)
    text = mosa::VInlineString{length, fresh, length, NextInlineStringTag()};
  else
    text = mosa::VInlineString{0, nullptr, 0, NextInlineStringTag()};
  return ok;
}

bool MakeArrayPrivate(ArrayHeader& a) {
  if (a.block == nullptr) return true;
  int32_t n = ElementsInBlock(a.block, a.count, sizeof(mosa::VInlineString));
  for (int32_t i = n - 1; i >= 0; --i)
    if (!MakeTextPrivate(Elements<mosa::VInlineString>(a.block)[i])) return false;
  return true;
}

}  // namespace

bool MakeUnicodeStoragePrivate(ValueCell& cell) {
  switch (cell.Kind()) {
    case kValueUnicode:
      return MakeTextPrivate(cell.uni.value);
    case kValueUnicodeArray:
      return MakeArrayPrivate(cell.array);
    case kValueArray2D: {
      Handle rows = cell.array.block;
      if (rows == nullptr) return true;
      int32_t n = ElementsInBlock(rows, cell.array.count, sizeof(ArrayHeader));
      if (n == 0 || Elements<ArrayHeader>(rows)[0].kind != kValueUnicodeArray) return true;
      for (int32_t i = n - 1; i >= 0; --i) {
        ArrayHeader row;
        std::memcpy(&row, *rows + size_t(i) * sizeof row, sizeof row);
        bool ok = MakeArrayPrivate(row);
        std::memcpy(*rows + size_t(i) * sizeof row, &row, sizeof row);
        if (!ok) return false;
      }
      return true;
    }
    default:
      return true;
  }
}

void CopyValueCellBytes(const uint8_t* source, uint8_t* destination, int32_t size) {
  if (source == nullptr || destination == nullptr || size < 2) return;
  size_t n = std::min<size_t>(size_t(size), sizeof(ValueCell));
  ValueCell from, to;
  std::memcpy(from.raw, source, n);
  std::memcpy(to.raw, destination, n);
  CopyValueCellFields(from, to);
  std::memcpy(destination, to.raw, n);
}

void InstallValueCellServices() { oldmosa::SetValueCellFieldsCopier(&CopyValueCellBytes); }
