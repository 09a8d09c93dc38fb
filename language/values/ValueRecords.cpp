// Writing and reading value records, variable records and pointer parameters.
#include "language/values/ValueRecords.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

#include "core/base/memory/HandleRoutines.h"
#include "language/values/ArrayValues.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/graphics/VPicture.h"

using oldmosa::CHandleBuffer;

namespace {

// ---- Writing

int16_t WriteBytes(CHandleBuffer& b, const void* bytes, int32_t n) { return n > 0 ? b.PutData(bytes, n) : b.error; }

int16_t WriteTextPayload(CHandleBuffer& b, int16_t length, Handle handle) {
  int32_t size = handle != nullptr ? int32_t(std::min<Size>(GetHandleSize(handle), 0x7FFFFFFF)) : 0;
  if (length >= 0) {
    int32_t n = std::min<int32_t>(length, size);  // never past the handle
    b.BufferWriteWord(int16_t(n));
    return WriteBytes(b, handle != nullptr ? *handle : nullptr, n);
  }
  if (size <= 32767) {
    b.BufferWriteWord(int16_t(size));
  } else {
    b.BufferWriteWord(-1);
    b.BufferWriteLong(size);
  }
  return WriteBytes(b, handle != nullptr ? *handle : nullptr, size);
}

int16_t WritePicturePayload(CHandleBuffer& b, const mosa::VPicture* picture) {
  if (picture == nullptr) return b.BufferWriteLong(0);
  mosa::VBlobWithPtr blob;
  picture->SaveToBlob(&blob);
  int64_t size = blob.GetSize();
  if (size > std::numeric_limits<int32_t>::max()) return b.error = kValueReadMemoryShort;
  b.BufferWriteLong(int32_t(size));
  return WriteBytes(b, blob.GetDataPtr(), int32_t(size));
}

int16_t WriteUnicodePayload(CHandleBuffer& b, const mosa::VInlineString& u) {
  int32_t n = u.fString != nullptr ? std::max(0, std::min(u.fLength, u.fCapacity)) : 0;
  return b.BufferWriteUniText(n, u.fString);
}

int16_t WritePointerPayload(CHandleBuffer& b, Handle handle) {
  const PointerRecord* r = PointerRecordOfHandle(handle);
  if (r != nullptr && r->PointerKind() != 0 && r->Name()[0] != 0) {
    b.BufferWriteByte(1);
    b.BufferWriteByte(r->Scope());
    b.BufferWriteLong(r->ElementIndex());
    uint8_t n = std::min<uint8_t>(r->Name()[0], 31);
    b.BufferWriteByte(n);
    return WriteBytes(b, r->Name() + 1, n);
  }
  int16_t table = 0, field = 0;
  if (r != nullptr && r->PointerKind() == 0 && (r->Table() != 0 || r->Field() != 0)) {
    table = r->Table();
    field = r->Field();
  }
  b.BufferWriteByte(0);
  b.BufferWriteWord(table);
  return b.BufferWriteWord(field);
}

// Element i of a block with elements of size bytes, or null when the block is shorter.
const uint8_t* ElementOf(Handle block, int32_t header, int32_t size, int32_t i) {
  if (block == nullptr) return nullptr;
  int64_t end = int64_t(header) + int64_t(size) * (int64_t(i) + 1);
  if (end > GetHandleSize(block)) return nullptr;
  return reinterpret_cast<const uint8_t*>(*block) + header + int64_t(size) * i;
}

int16_t WriteArray(CHandleBuffer& b, const ValueCell& cell) {
  uint8_t kind = cell.Kind();
  int32_t n = std::max(0, cell.array.count);
  Handle block = cell.array.block;
  b.BufferWriteLong(n);
  b.BufferWriteLong(cell.array.current);
  int32_t size = ArrayElementSize(kind);
  switch (kind) {
    case kValueArray2D:
      for (int32_t i = 0; i <= n; ++i) {
        ValueCell row;
        const uint8_t* e = ElementOf(block, 0, size, i);
        if (e != nullptr) std::memcpy(&row.array, e, sizeof row.array);
        else row.array = ArrayHeader{kValueUndefined, 0, 0, 0, nullptr, 0};
        int16_t status = WriteValueCell(b, row);
        if (status != 0) return status;
      }
      return b.error;
    case kValueStringArray: {
      int16_t width = StringArrayWidth(block);
      b.BufferWriteWord(width);
      for (int32_t i = 0; i <= n; ++i) {
        const uint8_t* e = ElementOf(block, 2, width, i);
        if (e != nullptr) {
          WriteBytes(b, e, width);
        } else {
          for (int32_t j = 0; j < width; ++j) b.BufferWriteByte(0);
        }
      }
      return b.error;
    }
    case kValueBooleanArray: {
      int32_t bytes = (n + 8) / 8;
      for (int32_t i = 0; i < bytes; ++i) {
        const uint8_t* e = ElementOf(block, 0, 1, i);
        b.BufferWriteByte(e != nullptr ? *e : 0);
      }
      return b.error;
    }
    default:
      break;
  }
  for (int32_t i = 0; i <= n; ++i) {
    const uint8_t* e = ElementOf(block, 0, size, i);
    switch (kind) {
      case kValueRealArray: {
        double d = 0;
        if (e) std::memcpy(&d, e, 8);
        uint8_t x[10];
        DoubleToExtended80(d, x);
        WriteBytes(b, x, 10);
        break;
      }
      case kValueIntegerArray: {
        int16_t v = 0;
        if (e) std::memcpy(&v, e, 2);
        b.BufferWriteWord(v);
        break;
      }
      case kValueLongArray: {
        int32_t v = 0;
        if (e) std::memcpy(&v, e, 4);
        b.BufferWriteLong(v);
        break;
      }
      case kValueDateArray: {
        DateValue d{0, 0, 0};
        if (e) std::memcpy(&d, e, 6);
        b.BufferWriteWord(d.day);
        b.BufferWriteWord(d.month);
        b.BufferWriteWord(d.year);
        break;
      }
      case kValueTextArray: {
        TextElement t{0, nullptr};
        if (e) std::memcpy(&t, e, sizeof t);
        WriteTextPayload(b, t.length, t.handle);
        break;
      }
      case kValuePictureArray: {
        mosa::VPicture* p = nullptr;
        if (e) std::memcpy(&p, e, sizeof p);
        WritePicturePayload(b, p);
        break;
      }
      case kValueUnicodeArray: {
        mosa::VInlineString u{0, nullptr, 0, 0};
        if (e) std::memcpy(&u, e, sizeof u);
        WriteUnicodePayload(b, u);
        break;
      }
      default:
        break;
    }
    if (b.error != 0) return b.error;
  }
  return b.error;
}

// ---- Reading

int32_t Remaining(const CHandleBuffer& b) { return b.length - b.position; }

int16_t Fail(CHandleBuffer& b, int16_t status) {
  if (b.error == 0) b.error = status;
  return b.error;
}

// A new handle for n bytes that come from the buffer (n checked against what remains).
int16_t ReadIntoNewHandle(CHandleBuffer& b, int32_t n, Handle& out) {
  out = nullptr;
  if (n < 0 || n > Remaining(b)) return Fail(b, kValueDataEnded);
  if (n == 0) return 0;
  Handle h = NewHandle(n);
  if (h == nullptr) return Fail(b, kValueReadMemoryShort);
  if (b.BufferReadData(*h, n) != 0) {
    DisposeHandle(h);
    return b.error;
  }
  out = h;
  return 0;
}

int16_t ReadTextPayload(CHandleBuffer& b, TextRef text) {
  int16_t length = 0;
  if (b.BufferReadWord(length) != 0) return b.error;
  int32_t n = length;
  if (length < 0 && b.BufferReadLong(n) != 0) return b.error;
  Handle h;
  if (ReadIntoNewHandle(b, n, h) != 0) return b.error;
  SetTextFromHandle(h, text);
  return 0;
}

int16_t ReadPicturePayload(CHandleBuffer& b, mosa::VPicture*& out) {
  out = nullptr;
  int32_t n = 0;
  if (b.BufferReadLong(n) != 0) return b.error;
  if (n == 0) return 0;
  if (n < 0 || n > Remaining(b)) return Fail(b, kValueDataEnded);
  auto* picture = new (std::nothrow) mosa::VPicture();
  if (picture == nullptr) return Fail(b, kValueReadMemoryShort);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*b.handle) + b.position;
  if (mosa::VPicture::IsVPictureData(bytes, n))
    picture->LoadFromBytes(bytes, n);
  else
    picture->FromBytes(bytes, n);  // older writers: Mac PICT data, kept as it is
  b.position += n;
  out = picture;
  return 0;
}

int16_t ReadUnicodePayload(CHandleBuffer& b, mosa::VInlineString& out) {
  out = mosa::VInlineString{0, nullptr, 0, NextInlineStringTag()};
  int32_t n = 0;
  if (b.BufferReadLong(n) != 0) return b.error;
  if (n < 0 || int64_t(n) * 2 > Remaining(b)) return Fail(b, kValueDataEnded);
  if (n == 0) return 0;
  mosa::UniChar* units = mosa::VString::AllocateBuffer(n);
  if (units == nullptr) return Fail(b, kValueReadMemoryShort);
  b.BufferReadData(units, n * 2);
  if (b.swap)
    for (int32_t i = 0; i < n; ++i) units[i] = mosa::UniChar((units[i] >> 8) | (units[i] << 8));
  units[n] = 0;
  out.fString = units;
  out.fLength = n;
  out.fCapacity = n;
  return 0;
}

int16_t ReadPointerPayload(CHandleBuffer& b, Handle& out) {
  out = nullptr;
  uint8_t form = 0;
  if (b.BufferReadData(&form, 1) != 0) return b.error;
  PointerRecord r;
  std::memset(r.bytes, 0, sizeof r.bytes);
  if (form != 0) {
    uint8_t scope = 0, length = 0;
    int32_t element = 0;
    uint8_t name[256];
    b.BufferReadData(&scope, 1);
    b.BufferReadLong(element);
    b.BufferReadData(&length, 1);
    name[0] = length;
    if (b.BufferReadData(name + 1, length) != 0) return b.error;
    if (length == 0 || length > 31) return 0;  // a nil pointer
    r.SetPointerKind(1);
    r.SetScope(scope);
    r.SetName(name);
    r.SetElementIndex(element);
    r.SetOwner(0);
  } else {
    int16_t table = 0, field = 0;
    b.BufferReadWord(table);
    if (b.BufferReadWord(field) != 0) return b.error;
    r.SetTable(table);
    r.SetField(field);
  }
  out = NewPointerRecordHandle(r);
  if (out == nullptr) return Fail(b, kValueReadMemoryShort);
  return 0;
}

// Smallest payload of one element, for checking a count against the data before sizing.
int32_t MinimumElementBytes(uint8_t kind, int32_t width) {
  switch (kind) {
    case kValueArray2D: return 9;
    case kValueRealArray: return 10;
    case kValueIntegerArray: return 2;
    case kValueLongArray: return 4;
    case kValueDateArray: return 6;
    case kValueTextArray: return 2;
    case kValuePictureArray: return 4;
    case kValueStringArray: return width;
    case kValueUnicodeArray: return 4;
    default: return 0;
  }
}

bool IsOneDimensionalRecordArray(uint8_t k) {
  return (k >= kValueRealArray && k <= kValuePictureArray) || k == kValueStringArray || k == kValueBooleanArray ||
         k == kValueUnicodeArray;
}

int16_t ReadArray(CHandleBuffer& b, uint8_t kind, ValueCell& cell) {
  int32_t n = 0, current = 0;
  b.BufferReadLong(n);
  if (b.BufferReadLong(current) != 0) return b.error;
  if (n < 0 || n == std::numeric_limits<int32_t>::max()) return Fail(b, kValueDataEnded);
  int32_t width = 0, header = 0, size = ArrayElementSize(kind);
  if (kind == kValueStringArray) {
    int16_t w = 0;
    if (b.BufferReadWord(w) != 0) return b.error;
    if (w < 2 || w > 256) return Fail(b, kValueDataEnded);
    width = size = w;
    header = 2;
  }
  int64_t elements = int64_t(n) + 1;
  int64_t bytes;
  if (kind == kValueBooleanArray) {
    int64_t bitBytes = (int64_t(n) + 8) / 8;
    if (bitBytes > Remaining(b)) return Fail(b, kValueDataEnded);
    bytes = std::max<int64_t>(bitBytes, BooleanArrayBlockSize(n));
  } else {
    if (elements * MinimumElementBytes(kind, width) > Remaining(b)) return Fail(b, kValueDataEnded);
    bytes = header + elements * size;
  }
  if (bytes > std::numeric_limits<int32_t>::max()) return Fail(b, kValueDataEnded);
  Handle block = NewHandleClear(Size(bytes));
  if (block == nullptr) return Fail(b, kValueReadMemoryShort);
  cell.array = ArrayHeader{kind, 0, 0, n, block, int16_t(current)};
  if (kind == kValueStringArray) {
    int16_t w = int16_t(width);
    std::memcpy(*block, &w, 2);
    return b.BufferReadData(*block + 2, int32_t(elements * width));
  }
  if (kind == kValueBooleanArray) return b.BufferReadData(*block, int32_t((int64_t(n) + 8) / 8));
  for (int64_t i = 0; i < elements; ++i) {
    uint8_t* e = reinterpret_cast<uint8_t*>(*block) + i * size;
    switch (kind) {
      case kValueArray2D: {
        ValueCell row;
        if (ReadValueCell(b, row) != 0) return b.error;
        if (!IsOneDimensionalRecordArray(row.Kind())) {
          ClearValueCell(row);
          return Fail(b, kValueDataEnded);
        }
        ArrayHeader r = row.array;
        std::memcpy(e, &r, sizeof r);
        break;
      }
      case kValueRealArray: {
        uint8_t x[10];
        if (b.BufferReadData(x, 10) != 0) return b.error;
        double d;
        Extended80ToDouble(x, &d);
        std::memcpy(e, &d, 8);
        break;
      }
      case kValueIntegerArray: {
        int16_t v;
        if (b.BufferReadWord(v) != 0) return b.error;
        std::memcpy(e, &v, 2);
        break;
      }
      case kValueLongArray: {
        int32_t v;
        if (b.BufferReadLong(v) != 0) return b.error;
        std::memcpy(e, &v, 4);
        break;
      }
      case kValueDateArray: {
        DateValue d;
        b.BufferReadWord(d.day);
        b.BufferReadWord(d.month);
        if (b.BufferReadWord(d.year) != 0) return b.error;
        std::memcpy(e, &d, 6);
        break;
      }
      case kValueTextArray: {
        TextElement t{0, nullptr};
        if (ReadTextPayload(b, TextOf(t)) != 0) return b.error;
        std::memcpy(e, &t, sizeof t);
        break;
      }
      case kValuePictureArray: {
        mosa::VPicture* p = nullptr;
        if (ReadPicturePayload(b, p) != 0) return b.error;
        std::memcpy(e, &p, sizeof p);
        break;
      }
      case kValueUnicodeArray: {
        mosa::VInlineString u;
        if (ReadUnicodePayload(b, u) != 0) return b.error;
        std::memcpy(e, &u, sizeof u);
        break;
      }
      default:
        return Fail(b, kValueDataEnded);
    }
  }
  return b.error;
}

int16_t ReadPayload(CHandleBuffer& b, uint8_t kind, ValueCell& cell) {
  switch (kind) {
    case kValueReal: {
      uint8_t x[10];
      if (b.BufferReadData(x, 10) != 0) return b.error;
      cell.SetKind(kValueReal);
      Extended80ToDouble(x, &cell.real.value);
      return 0;
    }
    case kValueText:
      cell.SetKind(kValueText);
      cell.text.length = 0;
      cell.text.handle = nullptr;
      return ReadTextPayload(b, TextOf(cell));
    case kValueOldPicture:
    case kValuePicture:
      cell.SetKind(kValuePicture);
      cell.picture.picture = nullptr;
      return ReadPicturePayload(b, cell.picture.picture);
    case kValueDate: {
      DateValue d{0, 0, 0};
      b.BufferReadWord(d.day);
      b.BufferReadWord(d.month);
      if (b.BufferReadWord(d.year) != 0) return b.error;
      cell.SetKind(kValueDate);
      cell.date.value = d;
      return 0;
    }
    case kValueUndefined:
      return 0;
    case kValueBoolean: {
      uint8_t v = 0;
      if (b.BufferReadData(&v, 1) != 0) return b.error;
      cell.SetKind(kValueBoolean);
      cell.boolean.value = v;
      return 0;
    }
    case kValueInteger: {
      int16_t v = 0;
      if (b.BufferReadWord(v) != 0) return b.error;
      cell.SetKind(kValueInteger);
      cell.integer.value = v;
      return 0;
    }
    case kValueLong:
    case kValueTime: {
      int32_t v = 0;
      if (b.BufferReadLong(v) != 0) return b.error;
      cell.SetKind(kind);
      cell.longint.value = v;
      return 0;
    }
    case kValueLong8: {
      int64_t v = 0;
      if (b.BufferReadLong8(v) != 0) return b.error;
      cell.SetKind(kValueLong8);
      cell.long8.value = v;
      return 0;
    }
    case kValuePointer:
      cell.SetKind(kValuePointer);
      cell.pointer.handle = nullptr;
      return ReadPointerPayload(b, cell.pointer.handle);
    case kValueFixedString: {
      int16_t m = 0;
      uint8_t length = 0;
      b.BufferReadWord(m);
      b.BufferReadData(&length, 1);
      uint8_t chars[256];
      chars[0] = length;
      if (b.BufferReadData(chars + 1, length) != 0) return b.error;
      cell.SetKind(kValueFixedString);
      cell.fixed.maxLength = m;
      std::memcpy(cell.fixed.chars, chars, size_t(length) + 1);
      return 0;
    }
    case kValueBlob: {
      int32_t n = 0;
      if (b.BufferReadLong(n) != 0) return b.error;
      Handle h;
      if (ReadIntoNewHandle(b, n, h) != 0) return b.error;
      cell.SetKind(kValueBlob);
      cell.blob.size = h != nullptr ? n : 0;
      cell.blob.handle = h;
      return 0;
    }
    case kValueUnicode:
      cell.SetKind(kValueUnicode);
      return ReadUnicodePayload(b, cell.uni.value);
    default:
      if (IsOneDimensionalRecordArray(kind) || kind == kValueArray2D) return ReadArray(b, kind, cell);
      return 0;  // no record form: the cell stays undefined
  }
}

}  // namespace

int16_t WriteValueCell(CHandleBuffer& b, const ValueCell& cell) {
  uint8_t kind = cell.Kind();
  if (b.BufferWriteByte(kind) != 0) return b.error;
  switch (kind) {
    case kValueReal: {
      uint8_t x[10];
      DoubleToExtended80(cell.real.value, x);
      return WriteBytes(b, x, 10);
    }
    case kValueText: return WriteTextPayload(b, cell.text.length, cell.text.handle);
    case kValueOldPicture:
    case kValuePicture: return WritePicturePayload(b, cell.picture.picture);
    case kValueDate:
      b.BufferWriteWord(cell.date.value.day);
      b.BufferWriteWord(cell.date.value.month);
      return b.BufferWriteWord(cell.date.value.year);
    case kValueUndefined: return b.error;
    case kValueBoolean: return b.BufferWriteByte(cell.boolean.value);
    case kValueInteger: return b.BufferWriteWord(cell.integer.value);
    case kValueLong:
    case kValueTime: return b.BufferWriteLong(cell.longint.value);
    case kValueLong8: return b.BufferWriteLong8(cell.long8.value);
    case kValuePointer: return WritePointerPayload(b, cell.pointer.handle);
    case kValueFixedString:
      b.BufferWriteWord(cell.fixed.maxLength);
      return WriteBytes(b, cell.fixed.chars, cell.fixed.chars[0] + 1);
    case kValueBlob: {
      int32_t n = cell.blob.handle != nullptr
                      ? int32_t(std::min<Size>(std::max(cell.blob.size, 0), GetHandleSize(cell.blob.handle)))
                      : 0;
      b.BufferWriteLong(n);
      return WriteBytes(b, n > 0 ? *cell.blob.handle : nullptr, n);
    }
    case kValueUnicode: return WriteUnicodePayload(b, cell.uni.value);
    default:
      if (IsOneDimensionalRecordArray(kind) || kind == kValueArray2D) return WriteArray(b, cell);
      return b.error != 0 ? b.error : kValueNoRecordForm;
  }
}

int16_t ReadValueCell(CHandleBuffer& b, ValueCell& cell) {
  cell.MarkUndefined();
  uint8_t kind = 0;
  if (b.BufferReadData(&kind, 1) != 0) return b.error;
  int16_t status = ReadPayload(b, kind, cell);
  if (status == 0) status = b.error;
  if (status != 0) ClearValueCell(cell);
  return status;
}

int16_t ReadValueCellWithPointerTarget(CHandleBuffer& b, ValueCell& cell, ValueCell& target) {
  int16_t status = ReadValueCell(b, cell);
  if (status == 0 && cell.Kind() == kValuePointer) return ReadValueCell(b, target);
  target.MarkUndefined();
  return status;
}

int16_t WriteValueCellWithPointerTargets(CHandleBuffer& b, const ValueCell& cell, ILanguageValueContext& context,
                                         std::vector<Handle>& targets) {
  const PointerRecord* r = cell.Kind() == kValuePointer ? PointerRecordOfHandle(cell.pointer.handle) : nullptr;
  if (r == nullptr || r->PointerKind() == 0 || r->Name()[0] == 0) {
    targets.push_back(nullptr);
    int16_t status = WriteValueCell(b, cell);
    if (cell.Kind() == kValuePointer && status == 0) status = b.BufferWriteByte(kValueUndefined);
    return status;
  }
  size_t n = 0;
  for (size_t k = 0; k < targets.size() && n == 0; ++k) {
    const PointerRecord* other = PointerRecordOfHandle(targets[k]);
    if (other != nullptr && context.IsSameVariable(*other, *r)) n = k + 1;
  }
  bool repeated = n != 0;
  if (repeated) {
    targets.push_back(nullptr);
  } else {
    targets.push_back(cell.pointer.handle);
    n = targets.size();
  }
  char name[16];
  int len = std::snprintf(name, sizeof name, "p%zu", n);
  b.BufferWriteByte(kValuePointer);
  b.BufferWriteByte(1);
  b.BufferWriteByte(0);
  b.BufferWriteLong(-1);
  b.BufferWriteByte(uint8_t(len));
  int16_t status = WriteBytes(b, name, len);
  if (status != 0) return status;
  if (repeated) return b.BufferWriteByte(kValueUndefined);
  ValueCell value;
  if (!context.GetVariableValue(*r, value)) return b.BufferWriteByte(kValueUndefined);
  status = WriteValueCell(b, value);
  ClearValueCell(value);
  return status;
}

int16_t WriteVariableValueRecord(CHandleBuffer& b, const VariableDescriptor& descriptor, const ValueCell* value,
                                 ILanguageValueContext& context) {
  uint8_t block[512];
  int32_t n = context.WriteVariableName(descriptor, block, int32_t(sizeof block));
  if (n < 0 || n > int32_t(sizeof block)) return kValueDataEnded;
  WriteBytes(b, block, n);
  b.BufferWriteByte(descriptor.Extra());
  b.BufferWriteLong(descriptor.ElementIndex());
  int16_t status = b.BufferWriteLong(descriptor.SecondElementIndex());
  if (value != nullptr && status == 0) status = WriteValueCell(b, *value);
  return status;
}

int16_t ReadVariableValueRecord(CHandleBuffer& b, VariableDescriptor& descriptor, ValueCell* value,
                                ILanguageValueContext& context) {
  int32_t available = b.error == 0 ? Remaining(b) : 0;
  const uint8_t* bytes = b.handle != nullptr && available > 0 ? reinterpret_cast<const uint8_t*>(*b.handle) + b.position : nullptr;
  int32_t used = bytes != nullptr ? context.ReadVariableName(bytes, available, descriptor) : -1;
  if (used < 0 || used > available) {
    b.position = b.length;
    Fail(b, kValueDataEnded);
  } else {
    b.position += used;
  }
  uint8_t extra = 0;
  int32_t element = 0, second = 0;
  b.BufferReadData(&extra, 1);
  b.BufferReadLong(element);
  int16_t status = b.BufferReadLong(second);
  if (status == 0) {
    descriptor.SetExtra(extra);
    descriptor.SetElementIndex(element);
    descriptor.SetSecondElementIndex(second);
  }
  if (value != nullptr) {
    if (status == 0)
      status = ReadValueCell(b, *value);
    else
      value->MarkUndefined();
  }
  return status;
}
