// Reading and writing array elements, value conversion and the language's assignment.
#include "language/values/ArrayElements.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/values/RealConversion.h"
#include "design/services/PStringRoutines.h"
#include "language/values/ArrayValues.h"
#include "language/values/PointerRecord.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

using oldmosa::RoundRealToLong;

namespace {

bool IsOneDimensional(uint8_t k) {
  return (k >= kValueRealArray && k <= kValueBooleanArray) || k == kValueLong8Array || k == kValueBlobArray ||
         k == kValueTimeArray || k == kValueUnicodeArray;
}

bool IsTextArrayKind(uint8_t k) { return k == kValueTextArray || k == kValueStringArray || k == kValueUnicodeArray; }

template <class T>
T Load(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

template <class T>
void Store(uint8_t* at, const T& v) {
  std::memcpy(at, &v, sizeof v);
}

bool InRange(const ValueCell& array, int32_t i) { return i >= 0 && i <= array.array.count; }

// The storage a consumed value cell no longer owns: the cell is forgotten, nothing freed.
void MarkTaken(ValueCell& value) { value.MarkUndefined(); }

// A 64-bit real rounded to the nearest integer (halves to even); out of range gives INT64_MIN.
int64_t RoundRealToLong8(double d) {
  double r = std::nearbyint(d);
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
  return int64_t(r);
}

// Numbers, times and booleans into one of the number kinds (1, 6, 8, 9, 11, 25).
bool ConvertNumber(const ValueCell& s, uint8_t kind, bool numbersAndBooleans, ValueCell& t) {
  uint8_t k = s.Kind();
  bool boolean = k == kValueBoolean;
  if (boolean && !numbersAndBooleans && kind != kValueBoolean) return false;
  switch (kind) {
    case kValueReal: {
      double v;
      if (k == kValueReal || k == kValueInteger || k == kValueLong || k == kValueTime || k == kValueLong8 || boolean)
        GetValueAsReal(s, &v, true);
      else
        return false;
      t.SetKind(kValueReal);
      t.real.value = v;
      return true;
    }
    case kValueBoolean: {
      bool v;
      if (boolean)
        v = s.boolean.value != 0;
      else if (numbersAndBooleans &&
               (k == kValueInteger || k == kValueLong || k == kValueLong8 || k == kValueReal))
        GetValueAsBoolean(s, &v, true);
      else
        return false;
      t.SetKind(kValueBoolean);
      t.boolean.value = v ? 1 : 0;
      return true;
    }
    case kValueInteger:
    case kValueLong:
    case kValueTime:
    case kValueLong8: {
      int64_t v;
      switch (k) {
        case kValueReal:
          v = kind == kValueLong8 ? RoundRealToLong8(s.real.value) : int64_t(RoundRealToLong(s.real.value));
          break;
        case kValueInteger: v = s.integer.value; break;
        case kValueLong:
        case kValueTime: v = s.longint.value; break;
        case kValueLong8: v = s.long8.value; break;
        case kValueBoolean: v = s.boolean.value != 0 ? 1 : 0; break;
        default: return false;
      }
      if (kind == kValueBoolean) return false;
      t.SetKind(kind);
      if (kind == kValueInteger)
        t.integer.value = int16_t(uint16_t(uint64_t(v)));
      else if (kind == kValueLong8)
        t.long8.value = v;
      else
        t.longint.value = int32_t(uint32_t(uint64_t(v)));
      return true;
    }
    default:
      return false;
  }
}

bool IsNumberKind(uint8_t k) {
  return k == kValueReal || k == kValueInteger || k == kValueLong || k == kValueTime || k == kValueLong8 ||
         k == kValueBoolean;
}

// The classic bytes of a string, fixed string or text cell.
const uint8_t* ClassicBytesOf(const ValueCell& c, int32_t& count) {
  switch (c.Kind()) {
    case kValueString: count = c.str.chars[0]; return c.str.chars + 1;
    case kValueFixedString: count = c.fixed.chars[0]; return c.fixed.chars + 1;
    case kValueText:
      count = TextByteCount(c.text.length, c.text.handle);
      return c.text.handle != nullptr ? reinterpret_cast<const uint8_t*>(*c.text.handle) : nullptr;
    default: count = 0; return nullptr;
  }
}

// A length-prefixed string of at most max bytes from a text cell (0, 2, 24, 33), cut safely
// when it reaches the maximum.
bool TextToPString(const ValueCell& s, uint8_t* out, int32_t max) {
  uint8_t buffer[256];
  buffer[0] = 0;
  if (s.Kind() == kValueUnicode) {
    UnicodeTextToPascalString(s.uni.value, buffer, 256);
  } else {
    int32_t count;
    const uint8_t* bytes = ClassicBytesOf(s, count);
    count = bytes == nullptr ? 0 : std::min(count, 255);
    if (count > 0) std::memcpy(buffer + 1, bytes, size_t(count));
    buffer[0] = uint8_t(count);
  }
  int32_t n = std::min<int32_t>(buffer[0], max);
  std::memcpy(out + 1, buffer + 1, size_t(n));
  out[0] = uint8_t(n);
  if (n >= max && max > 0) TruncatePStringSafe(out, max);
  return true;
}

// A new empty array of kind (string arrays of maximum maxLength) filled from source.
bool ConvertTextArray(const ValueCell& source, ValueCell& target, uint8_t kind, int32_t maxLength) {
  if (kind == kValueStringArray && source.Kind() == kValueStringArray && maxLength <= 0)
    maxLength = StringArrayWidth(source.array.block) - 1;
  if (NewArrayValue(target, kind, kind == kValueStringArray ? std::clamp(maxLength, 1, 255) : 0, 0) != kValueOK)
    return false;
  if (CopyArrayConverting(source, target) != kValueOK) {
    ClearValueCell(target);
    return false;
  }
  return true;
}

// --- Storing into elements ---------------------------------------------------------------

// Stores a value of the array's element kind into element i. With take the element may keep
// the value's storage; what it keeps is marked taken in value.
int16_t StoreElement(ValueCell& array, int32_t i, ValueCell& value, bool take) {
  uint8_t kind = array.Kind();
  if (kind == kValueBooleanArray) {
    SetBooleanBit(array.array.block, i, value.boolean.value != 0);
    return kValueOK;
  }
  uint8_t* e = ArrayElementAddress(array, i);
  if (e == nullptr) return kValueWrongKind;
  switch (kind) {
    case kValueRealArray: Store(e, value.real.value); return kValueOK;
    case kValueIntegerArray: Store(e, value.integer.value); return kValueOK;
    case kValueLongArray:
    case kValueTimeArray: Store(e, value.longint.value); return kValueOK;
    case kValueLong8Array: Store(e, value.long8.value); return kValueOK;
    case kValueDateArray: Store(e, value.date.value); return kValueOK;
    case kValuePointerArray: {
      std::memset(e, 0, kPointerRecordSize);
      Handle h = value.pointer.handle;
      if (h != nullptr) std::memcpy(e, *h, size_t(std::min<Size>(GetHandleSize(h), kPointerRecordSize)));
      return kValueOK;
    }
    case kValueStringArray: {
      int32_t width = StringArrayWidth(array.array.block);
      int32_t max = std::clamp(width - 1, 0, 255);
      uint8_t p[256];
      int32_t n = std::min<int32_t>(value.fixed.chars[0], max);
      p[0] = uint8_t(n);
      std::memcpy(p + 1, value.fixed.chars + 1, size_t(n));
      if (n >= max) TruncatePStringSafe(p, max);
      std::memset(e, 0, size_t(width));
      std::memcpy(e, p, size_t(p[0]) + 1);
      return kValueOK;
    }
    case kValueTextArray: {
      TextElement t = Load<TextElement>(e);
      if (value.text.handle != nullptr && value.text.handle == t.handle) {
        t.length = value.text.length;
        Store(e, t);
        if (take) MarkTaken(value);
        return kValueOK;
      }
      if (take) {
        if (t.handle != nullptr) oldmosa::DisposeHandleKeepError(t.handle);
        t.length = value.text.handle != nullptr ? value.text.length : 0;
        t.handle = value.text.handle;
        Store(e, t);
        MarkTaken(value);
        return kValueOK;
      }
      int32_t count = TextByteCount(value.text.length, value.text.handle);
      if (value.text.handle == nullptr || count == 0) {
        if (t.handle != nullptr) oldmosa::DisposeHandleKeepError(t.handle);
        Store(e, TextElement{0, nullptr});
        return kValueOK;
      }
      bool ok = ReplaceTextWithBlock(TextOf(t), *value.text.handle, count);
      Store(e, t);
      return ok ? kValueOK : kValueMemoryShort;
    }
    case kValueBlobArray: {
      Handle h = Load<Handle>(e);
      if (value.blob.handle != nullptr && value.blob.handle == h) {
        if (take) MarkTaken(value);
        return kValueOK;
      }
      if (take) {
        if (h != nullptr) oldmosa::DisposeHandleKeepError(h);
        Store(e, value.blob.handle);
        MarkTaken(value);
        return kValueOK;
      }
      if (value.blob.handle == nullptr) {
        if (h != nullptr) oldmosa::DisposeHandleKeepError(h);
        Store(e, Handle(nullptr));
        return kValueOK;
      }
      Size n = GetHandleSize(value.blob.handle);
      if (h == nullptr) {
        h = oldmosa::NewHandleKeepError(int32_t(n));
        if (h == nullptr) return kValueMemoryShort;
      } else if (oldmosa::SetHandleSizeKeepError(h, int32_t(n)) != 0) {
        return kValueMemoryShort;
      }
      std::memcpy(*h, *value.blob.handle, size_t(n));
      Store(e, h);
      return kValueOK;
    }
    case kValuePictureArray: {
      mosa::VPicture* p = Load<mosa::VPicture*>(e);
      bool justMade = false;
      if (p == nullptr) {
        p = new (std::nothrow) mosa::VPicture();
        if (p == nullptr) return kValueMemoryShort;
        justMade = true;
        Store(e, p);
      }
      mosa::VPicture* v = value.picture.picture;
      if (v != nullptr && v->SharesData(*p)) return kValueOK;  // the same picture data
      if (take) {
        if (v != nullptr) {
          delete p;
          Store(e, v);
          MarkTaken(value);
        } else if (!justMade) {
          auto* fresh = new (std::nothrow) mosa::VPicture();
          if (fresh == nullptr) {
            p->Clear();
          } else {
            delete p;
            Store(e, fresh);
          }
        }
        return kValueOK;
      }
      p->FromVPicture_Retain(v, false);
      return kValueOK;
    }
    case kValueUnicodeArray: {
      mosa::VInlineString u = Load<mosa::VInlineString>(e);
      const mosa::VInlineString& v = value.uni.value;
      mosa::VInlineString now;
      if (take) {
        now = v;
        if (now.fString == nullptr) now = mosa::VInlineString{0, nullptr, 0, v.fTag};
      } else if (v.fString != nullptr) {
        mosa::VString shared(v);
        int32_t length, capacity;
        mosa::UniChar* units = shared.RetainBuffer(&length, &capacity);
        now = mosa::VInlineString{v.fLength, units, v.fCapacity, NextInlineStringTag()};
      } else {
        now = mosa::VInlineString{0, nullptr, 0, NextInlineStringTag()};
      }
      mosa::VString::ReleaseBuffer(u.fString);
      Store(e, now);
      if (take) MarkTaken(value);
      return kValueOK;
    }
    default:
      return kValueWrongKind;
  }
}

// The kind a value must have to be stored into an element of the array kind.
uint8_t StoredKindOf(uint8_t arrayKind) { return ElementKindOfArrayKind(arrayKind); }

int16_t SetElement(ValueCell& array, int32_t i, int32_t column, ValueCell& value, int32_t flags);

// A whole row of a two-dimensional array.
int16_t SetRow(ValueCell& array, int32_t i, ValueCell& value, int32_t flags) {
  bool move = (flags & kValueWriteMove) != 0;
  ValueCell row = GetArrayRowCell(array, i);
  if (IsSameValueType(row, value)) {
    if (value.array.block == row.array.block) {
      row.array.count = value.array.count;
      row.array.current = value.array.current;
      if (move) MarkTaken(value);
    } else if (move) {
      ClearValueCell(row);
      CopyValueCellFields(value, row);
      MarkTaken(value);
    } else {
      ValueCell copy;
      if (!DuplicateValueCell(value, copy)) {
        ClearValueCell(copy);
        return kValueMemoryShort;
      }
      ClearValueCell(row);
      row = copy;
    }
    SetArrayRowCell(array, i, row);
    return kValueOK;
  }
  if (!(flags & kValueWriteConvert) || !IsOneDimensional(value.Kind())) return kValueWrongKind;
  int16_t status = CopyArrayConverting(value, row);
  SetArrayRowCell(array, i, row);
  return status;
}

int16_t SetElement(ValueCell& array, int32_t i, int32_t column, ValueCell& value, int32_t flags) {
  uint8_t kind = array.Kind();
  if (kind != kValueArray2D && !IsOneDimensional(kind)) return kValueWrongKind;
  if (!InRange(array, i) || array.array.block == nullptr) return kValueOutOfRange;
  if (kind == kValueArray2D) {
    if (column == -1) return SetRow(array, i, value, flags);
    ValueCell row = GetArrayRowCell(array, i);
    int16_t status = SetElement(row, column, -1, value, flags);
    SetArrayRowCell(array, i, row);
    return status;
  }
  bool move = (flags & kValueWriteMove) != 0;
  uint8_t wanted = StoredKindOf(kind);
  if (value.Kind() == wanted) return StoreElement(array, i, value, move);
  if (!(flags & kValueWriteConvert)) return kValueWrongKind;
  int32_t max = kind == kValueStringArray ? StringArrayWidth(array.array.block) - 1 : 0;
  ValueCell scratch;
  if (!ConvertValueCellToKind(value, scratch, wanted, max, flags)) return kValueWrongKind;
  int16_t status = StoreElement(array, i, scratch, true);
  ClearValueCell(scratch);  // what the element did not keep
  return status;
}

}  // namespace

// --- Reading and writing elements --------------------------------------------------------

int16_t GetArrayElementValue(const ValueCell& array, int32_t i, int32_t column, ValueCell& out, bool* owned,
                             bool integerFlag) {
  out.MarkUndefined();
  if (owned != nullptr) *owned = false;
  uint8_t kind = array.Kind();
  if (kind != kValueArray2D && !IsOneDimensional(kind)) return kValueWrongKind;
  if (!InRange(array, i) || array.array.block == nullptr) return kValueOutOfRange;
  if (kind == kValueArray2D) {
    ValueCell row = GetArrayRowCell(array, i);
    if (column != -1) return GetArrayElementValue(row, column, -1, out, owned, true);
    CopyValueCellFields(row, out);
    return kValueOK;
  }
  if (kind == kValueBooleanArray) {
    out.SetKind(kValueBoolean);
    out.boolean.value = GetBooleanBit(array.array.block, i) ? 1 : 0;
    return kValueOK;
  }
  const uint8_t* e = ArrayElementAddress(array, i);
  switch (kind) {
    case kValueRealArray:
      out.SetKind(kValueReal);
      out.real.value = Load<double>(e);
      break;
    case kValueIntegerArray:
      if (integerFlag) {
        out.SetKind(kValueInteger);
        out.integer.value = Load<int16_t>(e);
      } else {
        out.SetKind(kValueLong);
        out.longint.value = Load<int16_t>(e);
      }
      break;
    case kValueLongArray:
      out.SetKind(kValueLong);
      out.longint.value = Load<int32_t>(e);
      break;
    case kValueTimeArray:
      out.SetKind(kValueTime);
      out.longint.value = Load<int32_t>(e);
      break;
    case kValueLong8Array:
      out.SetKind(kValueLong8);
      out.long8.value = Load<int64_t>(e);
      break;
    case kValueDateArray:
      out.SetKind(kValueDate);
      out.date.value = Load<DateValue>(e);
      break;
    case kValueTextArray: {
      TextElement t = Load<TextElement>(e);
      out.SetKind(kValueText);
      out.text.length = t.handle != nullptr ? t.length : 0;
      out.text.handle = t.handle;
      break;
    }
    case kValuePictureArray:
      out.SetKind(kValuePicture);
      out.picture.picture = Load<mosa::VPicture*>(e);
      break;
    case kValuePointerArray: {
      Handle h = oldmosa::NewHandleKeepError(kPointerRecordSize);
      if (h == nullptr) return kValueMemoryShort;
      std::memcpy(*h, e, kPointerRecordSize);
      out.SetKind(kValuePointer);
      out.pointer.handle = h;
      if (owned != nullptr) *owned = true;
      break;
    }
    case kValueStringArray: {
      int16_t width = StringArrayWidth(array.array.block);
      out.SetKind(kValueFixedString);
      out.fixed.maxLength = width;
      int32_t n = std::min<int32_t>(e[0], std::clamp(width - 1, 0, 255));
      out.fixed.chars[0] = uint8_t(n);
      std::memcpy(out.fixed.chars + 1, e + 1, size_t(n));
      break;
    }
    case kValueBlobArray: {
      Handle h = Load<Handle>(e);
      out.SetKind(kValueBlob);
      out.blob.handle = h;
      out.blob.size = h != nullptr ? int32_t(GetHandleSize(h)) : 0;
      break;
    }
    case kValueUnicodeArray:
      out.SetKind(kValueUnicode);
      out.uni.value = Load<mosa::VInlineString>(e);
      break;
    default:
      return kValueWrongKind;
  }
  return kValueOK;
}

int16_t SetArrayElementValue(ValueCell& array, int32_t i, int32_t column, ValueCell& value, int32_t flags) {
  int16_t status = SetElement(array, i, column, value, flags);
  if (flags & kValueWriteMove) {
    if (&value != &array) ClearValueCell(value);  // whatever the array did not keep
  }
  return status;
}

// --- Conversion --------------------------------------------------------------------------

bool ConvertValueCellToKind(const ValueCell& s, ValueCell& t, uint8_t kind, int32_t maxLength, int32_t flags) {
  t.MarkUndefined();
  uint8_t k = s.Kind();
  bool numbers = (flags & kValueWriteNumbers) != 0;
  bool ok = false;
  switch (kind) {
    case kValueString:
      if (k == kValueString || k == kValueFixedString || k == kValueText || k == kValueUnicode) {
        InitValueCell(kValueString, 0, t);
        ok = TextToPString(s, t.str.chars, 255);
      }
      break;
    case kValueFixedString:
      if (k == kValueString || k == kValueFixedString || k == kValueText || k == kValueUnicode) {
        int32_t max = std::clamp(maxLength, 0, 255);
        InitValueCell(kValueFixedString, max, t);
        ok = TextToPString(s, t.fixed.chars, max);
      }
      break;
    case kValueText:
      if (k == kValueText) {
        ok = DuplicateValueCell(s, t);
      } else if (k == kValueString || k == kValueFixedString) {
        InitValueCell(kValueText, 0, t);
        int32_t count;
        const uint8_t* bytes = ClassicBytesOf(s, count);
        ok = SetTextFromBlocks(bytes, nullptr, count, 0, TextOf(t));
      } else if (k == kValueUnicode) {
        Handle h = nullptr;
        InitValueCell(kValueText, 0, t);
        ok = UnicodeTextToTextHandle(s.uni.value, &h) == 0;
        if (ok) SetTextFromHandle(h, TextOf(t));
      }
      break;
    case kValueUnicode:
      if (k == kValueUnicode) {
        ok = DuplicateValueCell(s, t);
      } else if (k == kValueString || k == kValueFixedString || k == kValueText) {
        mosa::VString text;
        ok = GetValueCellText(s, text);
        if (ok) SetUnicodeTextValue(text, t);
      }
      break;
    case kValueReal:
    case kValueBoolean:
    case kValueInteger:
    case kValueLong:
    case kValueTime:
    case kValueLong8:
      if (IsNumberKind(k)) ok = ConvertNumber(s, kind, numbers, t);
      if (ok && kind == kValueTime && k == kValueBoolean) ok = false;
      if (ok && kind == kValueBoolean && k == kValueTime) ok = false;
      break;
    case kValuePicture:
      if (k == kValuePicture) {
        ok = DuplicateValueCell(s, t);
      } else if (k == kValueBlob && (flags & kValueWriteBlobPicture)) {
        t.SetKind(kValuePicture);
        t.picture.picture = nullptr;
        ok = true;
        if (s.blob.handle != nullptr && GetHandleSize(s.blob.handle) > 0) {
          auto* p = new (std::nothrow) mosa::VPicture();
          ok = p != nullptr;
          if (ok) p->FromBytes(*s.blob.handle, GetHandleSize(s.blob.handle));
          t.picture.picture = p;
        }
      }
      break;
    case kValueTextArray:
    case kValueStringArray:
    case kValueUnicodeArray:
      if (k == kind)
        ok = DuplicateValueCell(s, t);
      else if (IsTextArrayKind(k))
        ok = ConvertTextArray(s, t, kind, maxLength);
      break;
    default:
      if (k == kind) ok = DuplicateValueCell(s, t);
      break;
  }
  if (!ok) {
    if (t.Kind() != kValueUndefined) ClearValueCell(t);
    t.MarkUndefined();
  }
  return ok;
}

bool ConvertIntoTypedCell(const ValueCell& s, ValueCell& t, bool numbersAndBooleans, bool cut) {
  if (&s == &t) return true;
  uint8_t k = s.Kind();
  uint8_t kind = t.Kind();
  switch (kind) {
    case kValueUndefined:
      return DuplicateValueCell(s, t);
    case kValueString:
    case kValueFixedString: {
      if (!IsTextValueKind(k)) return false;
      int32_t max = kind == kValueString ? 255 : std::clamp<int32_t>(t.fixed.maxLength, 0, 255);
      uint8_t p[256];
      if (!TextCellToPascalString(s, p, max + 1, cut)) return false;
      uint8_t* chars = kind == kValueString ? t.str.chars : t.fixed.chars;
      std::memcpy(chars, p, size_t(p[0]) + 1);
      return true;
    }
    case kValueReal:
    case kValueInteger:
    case kValueLong:
    case kValueTime:
    case kValueLong8:
    case kValueBoolean: {
      if (!IsNumberKind(k)) return false;
      if (kind == kValueBoolean && k == kValueTime) return false;
      if (k == kValueBoolean && kind != kValueBoolean && !numbersAndBooleans) return false;
      ValueCell out;
      if (!ConvertNumber(s, kind, numbersAndBooleans, out)) return false;
      CopyValueCellFields(out, t);
      return true;
    }
    case kValueText:
      if (k == kValueText) return DuplicateValueCell(s, t);
      if (k == kValueString || k == kValueFixedString) {
        int32_t count;
        const uint8_t* bytes = ClassicBytesOf(s, count);
        ClearValueCell(t);
        InitValueCell(kValueText, 0, t);
        return SetTextFromBlocks(bytes, nullptr, count, 0, TextOf(t));
      }
      if (k == kValueUnicode) {
        Handle h = nullptr;
        if (UnicodeTextToTextHandle(s.uni.value, &h) != 0) return false;
        if (t.text.handle != nullptr) oldmosa::DisposeHandleKeepError(t.text.handle);
        SetTextFromHandle(h, TextOf(t));
        return true;
      }
      return false;
    case kValueTextArray:
    case kValueStringArray:
    case kValueUnicodeArray:
      if (!IsTextArrayKind(k)) return false;
      if (k == kind) return DuplicateValueCell(s, t);
      return CopyArrayConverting(s, t) == kValueOK;
    case kValueUnicode: {
      if (k == kValueUnicode) return AssignSameKindValue(s, t);
      if (k != kValueString && k != kValueFixedString && k != kValueText) return false;
      mosa::VString text;
      if (!GetValueCellText(s, text)) return false;
      mosa::VString::ReleaseBuffer(t.uni.value.fString);
      SetUnicodeTextValue(text, t);
      return true;
    }
    default:
      if (k != kind) return false;
      return DuplicateValueCell(s, t);
  }
}

int16_t CopyArrayConverting(const ValueCell& source, ValueCell& target) {
  if (!IsOneDimensional(source.Kind()) || !IsOneDimensional(target.Kind()) || target.array.block == nullptr)
    return kValueWrongKind;
  if (target.array.count > 0) {
    int16_t status = DeleteArrayElements(target, 1, target.array.count);
    if (status != kValueOK) return status;
  }
  int32_t n = source.array.count;
  target.array.current = source.array.current;
  if (n > 0) {
    int16_t status = InsertArrayElements(target, 1, n);
    if (status != kValueOK) return status;
  }
  for (int32_t i = 0; i <= n; ++i) {
    ValueCell element;
    bool owned = false;
    int16_t status = GetArrayElementValue(source, i, -1, element, &owned, true);
    if (status != kValueOK) return status;
    status = SetArrayElementValue(target, i, -1, element, kValueWriteConvert | (owned ? kValueWriteMove : 0));
    if (status != kValueOK) return status;
  }
  return kValueOK;
}

int16_t AssignValueCell(ValueCell& target, ValueCell& source, bool retype, int32_t flags) {
  if (&target == &source) return kValueOK;
  bool move = (flags & kValueWriteMove) != 0;
  if (IsSameValueType(target, source)) {
    if (!move) return AssignSameKindValue(source, target) ? kValueOK : kValueMemoryShort;
    if (!IsSameValueStorage(target, source)) ClearValueCell(target);
    CopyValueCellFields(source, target);
    MarkTaken(source);
    return kValueOK;
  }
  if ((flags & kValueWriteConvert) && ConvertIntoTypedCell(source, target, (flags & kValueWriteNumbers) != 0, !retype)) {
    if (move) ClearValueCell(source);
    return kValueOK;
  }
  if (!retype) {
    if (move) ClearValueCell(source);
    return kValueWrongKind;
  }
  if (move) {
    ClearValueCell(target);
    CopyValueCellFields(source, target);
    MarkTaken(source);
    return kValueOK;
  }
  return DuplicateValueCell(source, target) ? kValueOK : kValueMemoryShort;
}

namespace {

// One cell of a one-dimensional or scalar text kind into the other form.
int16_t ConvertOneText(bool toUnicode, ValueCell& cell, bool freeOld, bool* changed) {
  uint8_t k = cell.Kind();
  uint8_t to;
  if (toUnicode) {
    if (k == kValueString || k == kValueText || k == kValueFixedString)
      to = kValueUnicode;
    else if (k == kValueTextArray || k == kValueStringArray)
      to = kValueUnicodeArray;
    else
      return kValueOK;
  } else {
    if (k == kValueUnicode)
      to = kValueText;
    else if (k == kValueUnicodeArray)
      to = kValueTextArray;
    else
      return kValueOK;
  }
  ValueCell converted;
  if (to == kValueUnicodeArray || to == kValueTextArray) {
    if (NewArrayValue(converted, to, 0, 0) != kValueOK) {
      if (freeOld) ClearValueCell(cell);
      cell.MarkUndefined();
      *changed = k != kValueUndefined;
      return kValueMemoryShort;
    }
    int16_t status = CopyArrayConverting(cell, converted);
    if (status != kValueOK) {
      ClearValueCell(converted);
      return status;
    }
  } else if (!ConvertValueCellToKind(cell, converted, to, 0, 0)) {
    return kValueMemoryShort;
  }
  if (freeOld) ReleaseValueStorage(cell);
  cell = converted;
  *changed = true;
  return kValueOK;
}

}  // namespace

int16_t ConvertValueCellText(bool toUnicode, ValueCell& cell, bool freeOld, bool* changed) {
  bool dummy = false;
  if (changed == nullptr) changed = &dummy;
  *changed = false;
  if (cell.Kind() != kValueArray2D) return ConvertOneText(toUnicode, cell, freeOld, changed);
  Handle rows = cell.array.block;
  if (rows == nullptr || GetHandleSize(rows) < Size(sizeof(ArrayHeader))) return kValueOK;
  uint8_t first = GetArrayRowCell(cell, 0).Kind();
  bool converts = toUnicode ? (first == kValueTextArray || first == kValueStringArray) : first == kValueUnicodeArray;
  if (!converts) return kValueOK;
  if (!freeOld) {
    Handle copy = nullptr;
    if (oldmosa::HandToHandKeepError(rows, &copy) != 0 || copy == nullptr) {
      cell.MarkUndefined();
      *changed = true;
      return kValueMemoryShort;
    }
    cell.array.block = copy;
  }
  int16_t result = kValueOK;
  for (int32_t i = cell.array.count; i >= 0; --i) {
    ValueCell row = GetArrayRowCell(cell, i);
    bool rowChanged = false;
    int16_t status = ConvertOneText(toUnicode, row, freeOld, &rowChanged);
    if (status != kValueOK) {
      result = status;
      // The copied row block must not share the old row's storage with its other owner.
      if (!freeOld && row.Kind() != kValueUndefined) row.MarkUndefined();
      if (row.Kind() == kValueUndefined) NewArrayValue(row, toUnicode ? kValueUnicodeArray : kValueTextArray, 0, 0);
      if (row.Kind() == kValueUndefined) row.array = ArrayHeader{toUnicode ? kValueUnicodeArray : kValueTextArray, 0, 0, 0, nullptr, 0};
    }
    SetArrayRowCell(cell, i, row);
  }
  *changed = true;
  return result;
}

// --- Appending ---------------------------------------------------------------------------

namespace {

// Grows the block for element n + 1 and answers its address (zeroed), or null (-3).
uint8_t* GrowForAppend(ValueCell& array, int16_t& status) {
  status = kValueOK;
  uint8_t kind = array.Kind();
  Handle block = array.array.block;
  int32_t header = kind == kValueStringArray ? 2 : 0;
  int32_t size = kind == kValueStringArray ? StringArrayWidth(block) : ArrayElementSize(kind);
  int32_t bytes = ArrayBlockBytes(header, size, int64_t(array.array.count) + 2);
  if (block == nullptr || size <= 0 || bytes < 0 || GrowArrayHandle(block, bytes) != 0) {
    status = kValueMemoryShort;
    return nullptr;
  }
  uint8_t* e = reinterpret_cast<uint8_t*>(*block) + header + size_t(size) * size_t(array.array.count + 1);
  std::memset(e, 0, size_t(size));
  return e;
}

bool IsNumberArray(uint8_t k) { return k == kValueRealArray || k == kValueIntegerArray || k == kValueLongArray; }

// Appends a whole number to 14, 15 (low 16 bits), 16 (low 32 bits), 22 (non-zero), 26.
int16_t AppendWhole(ValueCell& array, int64_t v, bool long8Array) {
  uint8_t k = array.Kind();
  if (k == kValueBooleanArray) return AppendBooleanToArrayValue(array, v != 0);
  if (!IsNumberArray(k) && !(long8Array && k == kValueLong8Array)) return kValueWrongKind;
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) return status;
  switch (k) {
    case kValueRealArray: Store(e, double(v)); break;
    case kValueIntegerArray: Store(e, int16_t(uint16_t(uint64_t(v)))); break;
    case kValueLongArray: Store(e, int32_t(uint32_t(uint64_t(v)))); break;
    default: Store(e, v); break;
  }
  ++array.array.count;
  return kValueOK;
}

}  // namespace

int16_t AppendBytesToTextArray(ValueCell& array, const void* bytes, int32_t count) {
  if (array.Kind() != kValueTextArray) return kValueWrongKind;
  TextElement t{0, nullptr};
  if (bytes != nullptr && count > 0 && !SetTextFromBlocks(bytes, nullptr, count, 0, TextOf(t)))
    return kValueMemoryShort;
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) {
    if (t.handle != nullptr) oldmosa::DisposeHandleKeepError(t.handle);
    return status;
  }
  Store(e, t);
  ++array.array.count;
  return kValueOK;
}

int16_t AppendTextHandleToTextArray(ValueCell& array, Handle text) {
  if (array.Kind() != kValueTextArray) {
    if (text != nullptr) oldmosa::DisposeHandleKeepError(text);
    return kValueWrongKind;
  }
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) {
    if (text != nullptr) oldmosa::DisposeHandleKeepError(text);
    return status;
  }
  TextElement t{0, nullptr};
  SetTextFromHandle(text, TextOf(t));
  Store(e, t);
  ++array.array.count;
  return kValueOK;
}

int16_t AppendBytesToStringArray(ValueCell& array, const void* bytes, int32_t count) {
  if (array.Kind() != kValueStringArray) return kValueWrongKind;
  int32_t width = StringArrayWidth(array.array.block);
  int32_t max = std::clamp(width - 1, 0, 255);
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) return status;
  int32_t n = bytes == nullptr ? 0 : std::clamp(count, 0, max);
  e[0] = uint8_t(n);
  if (n > 0) std::memcpy(e + 1, bytes, size_t(n));
  if (n >= max && count > max) TruncatePStringSafe(e, max);
  ++array.array.count;
  return kValueOK;
}

int16_t AppendVStringToUnicodeArray(ValueCell& array, const mosa::VString& text) {
  if (array.Kind() != kValueUnicodeArray) return kValueWrongKind;
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) return status;
  int32_t length = 0, capacity = 0;
  mosa::UniChar* units = text.IsEmpty() ? nullptr : text.RetainBuffer(&length, &capacity);
  Store(e, mosa::VInlineString{units ? length : 0, units, units ? capacity : 0, NextInlineStringTag()});
  ++array.array.count;
  return kValueOK;
}

int16_t AppendVStringToArrayValue(ValueCell& array, const mosa::VString& text) {
  switch (array.Kind()) {
    case kValueUnicodeArray: return AppendVStringToUnicodeArray(array, text);
    case kValueStringArray: {
      uint8_t p[256];
      VStringToPascalString(text, p, 256);
      return AppendBytesToStringArray(array, p + 1, p[0]);
    }
    case kValueTextArray: {
      Handle h = nullptr;
      int16_t status = VStringToTextHandle(text, &h);
      if (status != kValueOK) return status;
      return AppendTextHandleToTextArray(array, h);
    }
    default: return kValueWrongKind;
  }
}

int16_t AppendBytesToArrayValue(ValueCell& array, const void* bytes, int32_t count) {
  switch (array.Kind()) {
    case kValueTextArray: return AppendBytesToTextArray(array, bytes, count);
    case kValueStringArray: return AppendBytesToStringArray(array, bytes, count);
    case kValueUnicodeArray: {
      mosa::VString s;
      if (!BytesToVString(bytes, count, s)) return kValueMemoryShort;
      return AppendVStringToUnicodeArray(array, s);
    }
    default: return kValueWrongKind;
  }
}

int16_t AppendTextToArrayValue(ValueCell& array, const uint8_t* pstring) {
  if (pstring == nullptr) return AppendBytesToArrayValue(array, nullptr, 0);
  return AppendBytesToArrayValue(array, pstring + 1, pstring[0]);
}

int16_t AppendHandleToArrayValue(ValueCell& array, Handle bytes) {
  if (bytes == nullptr) return AppendBytesToArrayValue(array, nullptr, 0);
  return AppendBytesToArrayValue(array, *bytes, int32_t(std::min<Size>(GetHandleSize(bytes), 0x7FFFFFFF)));
}

int16_t AppendRealToArrayValue(ValueCell& array, double value) {
  uint8_t k = array.Kind();
  if (k == kValueRealArray) {
    int16_t status;
    uint8_t* e = GrowForAppend(array, status);
    if (e == nullptr) return status;
    Store(e, value);
    ++array.array.count;
    return kValueOK;
  }
  if (k == kValueIntegerArray || k == kValueLongArray || k == kValueBooleanArray)
    return AppendWhole(array, RoundRealToLong(value), false);
  return kValueWrongKind;
}

int16_t AppendLongToArrayValue(ValueCell& array, int16_t value) { return AppendWhole(array, value, false); }
int16_t AppendInt32ToArrayValue(ValueCell& array, int32_t value) { return AppendWhole(array, value, false); }

int16_t AppendLong8ToArrayValue(ValueCell& array, int64_t value) {
  if (array.Kind() == kValueRealArray) {
    ValueCell v;
    v.SetKind(kValueLong8);
    v.long8.value = value;
    double d;
    GetValueAsReal(v, &d, false);
    return AppendRealToArrayValue(array, d);
  }
  return AppendWhole(array, value, true);
}

int16_t AppendBooleanToArrayValue(ValueCell& array, bool value) {
  if (array.Kind() != kValueBooleanArray || array.array.block == nullptr) return kValueWrongKind;
  int32_t n = array.array.count;
  if (n > std::numeric_limits<int32_t>::max() - 17) return kValueMemoryShort;
  int32_t bytes = 2 * ((n + 17) / 16);
  if (GetHandleSize(array.array.block) < bytes && oldmosa::SetHandleSizeKeepError(array.array.block, bytes) != 0)
    return kValueMemoryShort;
  SetBooleanBit(array.array.block, n + 1, value);
  ++array.array.count;
  return kValueOK;
}

int16_t AppendBooleanOrNumberToArrayValue(ValueCell& array, bool value) {
  if (array.Kind() == kValueBooleanArray) return AppendBooleanToArrayValue(array, value);
  if (!IsNumberArray(array.Kind())) return kValueWrongKind;
  return AppendWhole(array, value ? 1 : 0, false);
}

int16_t AppendDateToArrayValue(ValueCell& array, DateValue value) {
  if (array.Kind() != kValueDateArray) return kValueWrongKind;
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) return status;
  Store(e, value);
  ++array.array.count;
  return kValueOK;
}

int16_t AppendTimeToArrayValue(ValueCell& array, int32_t seconds) {
  if (array.Kind() != kValueLongArray && array.Kind() != kValueTimeArray) return kValueWrongKind;
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) return status;
  Store(e, seconds);
  ++array.array.count;
  return kValueOK;
}

int16_t AppendPointerToArrayValue(ValueCell& array, Handle record) {
  if (array.Kind() != kValuePointerArray) return kValueWrongKind;
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) return status;
  if (record != nullptr) std::memcpy(e, *record, size_t(std::min<Size>(GetHandleSize(record), kPointerRecordSize)));
  ++array.array.count;
  return kValueOK;
}

namespace {

int16_t AppendPictureObject(ValueCell& array, mosa::VPicture* p) {
  int16_t status;
  uint8_t* e = GrowForAppend(array, status);
  if (e == nullptr) {
    delete p;
    return status;
  }
  Store(e, p);
  ++array.array.count;
  return kValueOK;
}

}  // namespace

int16_t AppendPictureToArrayValue(ValueCell& array, const mosa::VPicture* picture) {
  if (array.Kind() != kValuePictureArray) return kValueWrongKind;
  auto* p = new (std::nothrow) mosa::VPicture();
  if (p == nullptr) return kValueMemoryShort;
  p->FromVPicture_Retain(picture, false);
  return AppendPictureObject(array, p);
}

int16_t AppendPicHandleToArrayValue(ValueCell& array, Handle pict) {
  if (array.Kind() != kValuePictureArray) return kValueWrongKind;
  auto* p = new (std::nothrow) mosa::VPicture();
  if (p == nullptr) return kValueMemoryShort;
  if (pict != nullptr) p->FromMacHandle(pict);
  return AppendPictureObject(array, p);
}

int16_t AppendPictureCellToArrayValue(ValueCell& array, const ValueCell& picture) {
  if (picture.Kind() != kValuePicture) return kValueWrongKind;
  return AppendPictureToArrayValue(array, picture.picture.picture);
}

int16_t AppendValueCellToArray(ValueCell& array, const ValueCell& v) {
  switch (v.Kind()) {
    case kValueString: return AppendTextToArrayValue(array, v.str.chars);
    case kValueFixedString: return AppendTextToArrayValue(array, v.fixed.chars);
    case kValueText: {
      int32_t count;
      const uint8_t* bytes = ClassicBytesOf(v, count);
      return AppendBytesToArrayValue(array, bytes, bytes != nullptr ? count : 0);
    }
    case kValueUnicode: {
      mosa::VString s(v.uni.value);
      if (array.Kind() == kValueTextArray) {
        Handle h = nullptr;
        int16_t status = UnicodeTextToTextHandle(v.uni.value, &h);
        if (status != kValueOK) return status;
        return AppendTextHandleToTextArray(array, h);
      }
      return AppendVStringToArrayValue(array, s);
    }
    case kValueReal: return AppendRealToArrayValue(array, v.real.value);
    case kValueInteger: return AppendLongToArrayValue(array, v.integer.value);
    case kValueLong: return AppendInt32ToArrayValue(array, v.longint.value);
    case kValueLong8: return AppendLong8ToArrayValue(array, v.long8.value);
    case kValueBoolean: return AppendBooleanOrNumberToArrayValue(array, v.boolean.value != 0);
    case kValueDate: return AppendDateToArrayValue(array, v.date.value);
    case kValueTime: return AppendTimeToArrayValue(array, v.longint.value);
    case kValuePointer: return AppendPointerToArrayValue(array, v.pointer.handle);
    case kValuePicture: return AppendPictureCellToArrayValue(array, v);
    case kValueBlob: return AppendPicHandleToArrayValue(array, v.blob.handle);
    default: return kValueWrongKind;
  }
}

// --- Typed element access ----------------------------------------------------------------

int32_t GetNumericArrayElementAsLong(const ValueCell& array, int32_t i) {
  if (!IsNumberArray(array.Kind()) || !InRange(array, i)) return 0;
  const uint8_t* e = ArrayElementAddress(array, i);
  if (e == nullptr) return 0;
  switch (array.Kind()) {
    case kValueRealArray: return oldmosa::TruncRealToLong(Load<double>(e));
    case kValueIntegerArray: return Load<int16_t>(e);
    default: return Load<int32_t>(e);
  }
}

double GetNumericArrayElementAsReal(const ValueCell& array, int32_t i) {
  if (!IsNumberArray(array.Kind()) || !InRange(array, i)) return 0;
  const uint8_t* e = ArrayElementAddress(array, i);
  if (e == nullptr) return 0;
  switch (array.Kind()) {
    case kValueRealArray: return Load<double>(e);
    case kValueIntegerArray: return Load<int16_t>(e);
    default: return Load<int32_t>(e);
  }
}

int16_t GetIntegerArrayElement(const ValueCell& array, int32_t i) {
  if (array.Kind() != kValueIntegerArray || !InRange(array, i)) return 0;
  const uint8_t* e = ArrayElementAddress(array, i);
  return e != nullptr ? Load<int16_t>(e) : int16_t(0);
}

bool GetBooleanArrayElement(const ValueCell& array, int32_t i) {
  if (array.Kind() != kValueBooleanArray || !InRange(array, i)) return false;
  return GetBooleanBit(array.array.block, i);
}

int16_t GetStringArrayElement(const ValueCell& array, int32_t i, uint8_t* out, int32_t size) {
  if (out == nullptr || size <= 0) return kValueWrongKind;
  out[0] = 0;
  if (array.Kind() != kValueStringArray) return kValueWrongKind;
  if (!InRange(array, i) || array.array.block == nullptr) return kValueOutOfRange;
  const uint8_t* e = ArrayElementAddress(array, i);
  int32_t max = std::min(size - 1, std::clamp(StringArrayWidth(array.array.block) - 1, 0, 255));
  BytesToPascalString(e + 1, std::min<int32_t>(e[0], max + 1), out, max + 1, true);
  return kValueOK;
}

int16_t GetTextArrayElement(const ValueCell& array, int32_t i, mosa::VString& out) {
  uint8_t k = array.Kind();
  if (!IsTextArrayKind(k)) {
    out.Clear();
    return kValueWrongKind;
  }
  if (!InRange(array, i) || array.array.block == nullptr) {
    out.Clear();
    return kValueOutOfRange;
  }
  ValueCell element;
  GetArrayElementValue(array, i, -1, element, nullptr, true);
  return GetValueCellText(element, out) ? kValueOK : kValueMemoryShort;
}

int16_t GetTextArrayElementBytes(const ValueCell& array, int32_t i, uint8_t* out, int32_t size) {
  if (out == nullptr || size <= 0) return kValueWrongKind;
  out[0] = 0;
  uint8_t k = array.Kind();
  if (!IsTextArrayKind(k)) return kValueWrongKind;
  if (k == kValueStringArray) return GetStringArrayElement(array, i, out, size);
  if (!InRange(array, i) || array.array.block == nullptr) return kValueOutOfRange;
  ValueCell element;
  GetArrayElementValue(array, i, -1, element, nullptr, true);
  TextCellToPascalString(element, out, std::min(size, 256), true);
  return kValueOK;
}

int16_t GetTextArrayElementHandle(const ValueCell& array, int32_t i, Handle handle) {
  uint8_t k = array.Kind();
  if (handle == nullptr || !IsTextArrayKind(k)) return kValueWrongKind;
  if (!InRange(array, i) || array.array.block == nullptr) return kValueOutOfRange;
  oldmosa::SetHandleSizeKeepError(handle, 0);
  ValueCell element;
  GetArrayElementValue(array, i, -1, element, nullptr, true);
  if (k == kValueUnicodeArray) return CopyVStringIntoHandle(mosa::VString(element.uni.value), handle);
  int32_t count;
  const uint8_t* bytes = ClassicBytesOf(element, count);
  if (bytes == nullptr || count == 0) return kValueOK;
  if (oldmosa::SetHandleSizeKeepError(handle, count) != 0) return kValueMemoryShort;
  std::memcpy(*handle, bytes, size_t(count));
  return kValueOK;
}

bool SetTextArrayElementFromVString(ValueCell& array, int32_t i, const mosa::VString& text) {
  if (!IsTextArrayKind(array.Kind()) || !InRange(array, i) || array.array.block == nullptr) return false;
  ValueCell value;
  SetUnicodeTextValue(text, value);
  int16_t status = SetArrayElementValue(array, i, -1, value, kValueWriteConvert | kValueWriteMove);
  return status == kValueOK;
}

bool SetTextArrayElementFromPString(ValueCell& array, int32_t i, const uint8_t* pstring) {
  if (!IsTextArrayKind(array.Kind()) || !InRange(array, i) || array.array.block == nullptr) return false;
  ValueCell value;
  InitValueCell(kValueString, 0, value);
  if (pstring != nullptr) std::memcpy(value.str.chars, pstring, size_t(pstring[0]) + 1);
  return SetArrayElementValue(array, i, -1, value, kValueWriteConvert | kValueWriteMove) == kValueOK;
}

bool SetTextArrayElementFromHandle(ValueCell& array, int32_t i, Handle text) {
  if (!IsTextArrayKind(array.Kind()) || !InRange(array, i) || array.array.block == nullptr) return false;
  ValueCell value;
  InitValueCell(kValueText, 0, value);
  int32_t count = text != nullptr ? int32_t(std::min<Size>(GetHandleSize(text), kMaxClassicTextBytes)) : 0;
  if (count > 0 && !SetTextFromBlocks(*text, nullptr, count, 0, TextOf(value))) return false;
  return SetArrayElementValue(array, i, -1, value, kValueWriteConvert | kValueWriteMove) == kValueOK;
}

bool SetPictureArrayElement(ValueCell& array, int32_t i, const mosa::VPicture* picture) {
  if (array.Kind() != kValuePictureArray || !InRange(array, i) || array.array.block == nullptr) return false;
  uint8_t* e = ArrayElementAddress(array, i);
  mosa::VPicture* p = Load<mosa::VPicture*>(e);
  if (p == nullptr) {
    p = new (std::nothrow) mosa::VPicture();
    if (p == nullptr) return false;
    Store(e, p);
  }
  p->FromVPicture_Retain(picture, false);
  return true;
}

bool SetPictureArrayElementFromPicHandle(ValueCell& array, int32_t i, Handle pict) {
  if (array.Kind() != kValuePictureArray || !InRange(array, i) || array.array.block == nullptr) return false;
  auto* p = new (std::nothrow) mosa::VPicture();
  if (p == nullptr) return false;
  if (pict != nullptr) p->FromMacHandle(pict);
  uint8_t* e = ArrayElementAddress(array, i);
  delete Load<mosa::VPicture*>(e);
  Store(e, p);
  return true;
}

// --- Older plug-in forms -----------------------------------------------------------------

namespace {

// Frees a picture array in the plug-in form: every element handle and the block.
void DisposeHandleArray(ValueCell& source) {
  Handle block = source.array.block;
  if (block != nullptr) {
    int32_t n = int32_t(std::min<Size>(Size(source.array.count) + 1, GetHandleSize(block) / Size(sizeof(Handle))));
    for (int32_t i = n - 1; i >= 0; --i) {
      Handle h = Load<Handle>(reinterpret_cast<uint8_t*>(*block) + size_t(i) * sizeof(Handle));
      if (h != nullptr) oldmosa::DisposeHandleKeepError(h);
    }
    oldmosa::DisposeHandleKeepError(block);
  }
  source.array.block = nullptr;
  source.array.count = 0;
}

// A new block of n + 1 pointer-sized slots, or null.
Handle NewSlotBlock(int32_t n) {
  int32_t bytes = ArrayBlockBytes(0, int32_t(sizeof(void*)), int64_t(n) + 1);
  return bytes < 0 ? nullptr : NewHandleClear(bytes);
}

int32_t SlotsIn(const ValueCell& array) {
  if (array.array.block == nullptr || array.array.count < 0) return 0;
  return int32_t(std::min<Size>(Size(array.array.count) + 1, GetHandleSize(array.array.block) / Size(sizeof(void*))));
}

}  // namespace

int16_t PictureArrayToPicHandleArray(ValueCell& source, ValueCell& target, bool disposeSource) {
  ValueCell from = source;
  int32_t n = from.array.count;
  Handle block = NewSlotBlock(n);
  if (block != nullptr) {
    int32_t slots = SlotsIn(from);
    for (int32_t i = 0; i < slots; ++i) {
      auto* p = Load<mosa::VPicture*>(reinterpret_cast<uint8_t*>(*from.array.block) + size_t(i) * sizeof(void*));
      Handle h = p != nullptr ? reinterpret_cast<Handle>(p->GetPicHandle(true)) : nullptr;
      Store(reinterpret_cast<uint8_t*>(*block) + size_t(i) * sizeof(void*), h);
    }
  }
  if (disposeSource) {
    from.SetKind(kValuePictureArray);
    ReleaseValueStorage(from);
    source.array.block = nullptr;
    source.array.count = 0;
  }
  if (block == nullptr) {
    target.MarkUndefined();
    return kValueMemoryShort;
  }
  target.array = ArrayHeader{kValuePictureArray, 0, 0, n, block, from.array.current};
  return kValueOK;
}

int16_t PicHandleArrayToPictureArray(ValueCell& source, ValueCell& target, bool disposeSource) {
  ValueCell from = source;
  int32_t n = from.array.count;
  Handle block = NewSlotBlock(n);
  if (block != nullptr) {
    int32_t slots = SlotsIn(from);
    for (int32_t i = 0; i <= n; ++i) {
      auto* p = new (std::nothrow) mosa::VPicture();
      if (p == nullptr) {
        ValueCell made;
        made.array = ArrayHeader{kValuePictureArray, 0, 0, i - 1, block, 0};
        ReleaseValueStorage(made);
        block = nullptr;
        break;
      }
      Handle h = i < slots ? Load<Handle>(reinterpret_cast<uint8_t*>(*from.array.block) + size_t(i) * sizeof(void*))
                           : nullptr;
      if (h != nullptr) p->FromMacHandle(h);
      Store(reinterpret_cast<uint8_t*>(*block) + size_t(i) * sizeof(void*), p);
    }
  }
  if (disposeSource) {
    DisposeHandleArray(from);
    source.array.block = nullptr;
    source.array.count = 0;
  }
  if (block == nullptr) {
    target.MarkUndefined();
    return kValueMemoryShort;
  }
  target.array = ArrayHeader{kValuePictureArray, 0, 0, n, block, from.array.current};
  return kValueOK;
}

namespace {

// The count of a block's elements as the extended forms carry it: at most 32767.
int32_t ExtendedCount(Size bytes, int32_t elementSize) {
  Size n = bytes / elementSize;
  return int32_t(std::min<Size>(n, 32767));
}

int16_t ConvertRealBlock(Handle& block, bool toExtended) {
  if (block == nullptr) return -109;  // nilHandleErr
  int32_t n = ExtendedCount(GetHandleSize(block), toExtended ? 8 : 10);
  Handle fresh = NewHandleClear(Size(n) * (toExtended ? 10 : 8));
  if (fresh == nullptr) return MemError();
  for (int32_t i = 0; i < n; ++i) {
    if (toExtended) {
      double d = Load<double>(reinterpret_cast<uint8_t*>(*block) + size_t(i) * 8);
      DoubleToExtended80(d, reinterpret_cast<uint8_t*>(*fresh) + size_t(i) * 10);
    } else {
      double d;
      Extended80ToDouble(reinterpret_cast<uint8_t*>(*block) + size_t(i) * 10, &d);
      Store(reinterpret_cast<uint8_t*>(*fresh) + size_t(i) * 8, d);
    }
  }
  block = fresh;
  return 0;
}

int16_t ConvertRealRows(Handle& rows, int32_t count, bool toExtended) {
  if (rows == nullptr || count < 0) return -109;
  Handle fresh = nullptr;
  if (oldmosa::HandToHandKeepError(rows, &fresh) != 0 || fresh == nullptr) return MemError();
  int32_t n = int32_t(std::min<Size>(Size(count) + 1, GetHandleSize(fresh) / Size(sizeof(ArrayHeader))));
  for (int32_t i = 0; i < n; ++i) {
    ArrayHeader row;
    std::memcpy(&row, *fresh + size_t(i) * sizeof row, sizeof row);
    int16_t err = ConvertRealBlock(row.block, toExtended);
    if (err != 0) {
      for (int32_t j = 0; j < i; ++j) {
        std::memcpy(&row, *fresh + size_t(j) * sizeof row, sizeof row);
        oldmosa::DisposeHandleKeepError(row.block);
      }
      oldmosa::DisposeHandleKeepError(fresh);
      return err;
    }
    std::memcpy(*fresh + size_t(i) * sizeof row, &row, sizeof row);
  }
  rows = fresh;
  return 0;
}

}  // namespace

int16_t RealArrayToExtended80(Handle& block) { return ConvertRealBlock(block, true); }
int16_t Extended80ToRealArray(Handle& block) { return ConvertRealBlock(block, false); }
int16_t RealRowsToExtended80(Handle& rows, int32_t count) { return ConvertRealRows(rows, count, true); }
int16_t Extended80RowsToRealArray(Handle& rows, int32_t count) { return ConvertRealRows(rows, count, false); }
