// Kinds of value cells: predicates, kind mappings, type information and empty values.
#include "language/values/ValueCell.h"

#include "language/values/ArrayValues.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

bool IsNumericValueKind(uint8_t kind) {
  return kind == kValueReal || kind == kValueInteger || kind == kValueLong || kind == kValueLong8 ||
         kind == kValueNumeric;
}

bool IsRealValueKind(uint8_t kind) { return kind == kValueReal || kind == kValueNumeric; }

bool IsTextValueKind(uint8_t kind) {
  return kind == kValueString || kind == kValueText || kind == kValueFixedString || kind == kValueUnicode;
}

bool IsArrayValueKind(uint8_t kind) {
  return (kind >= kValueArray2D && kind <= kValueBooleanArray) || kind == kValueLong8Array ||
         kind == kValueBlobArray || kind == kValueTimeArray || kind == kValueUnicodeArray ||
         kind == kValueReservedArray;
}

bool ArrayKindOfValueKind(uint8_t& kind, int32_t maxLength) {
  uint8_t out;
  switch (kind) {
    case kValueString: case kValueStringArray: case kValueFixedString:
      out = maxLength > 0 ? kValueStringArray : kValueTextArray; break;
    case kValueText: case kValueTextArray: out = kValueTextArray; break;
    case kValueReal: case kValueRealArray: case kValueNumeric: out = kValueRealArray; break;
    case kValueOldPicture: case kValuePicture: case kValuePictureArray: out = kValuePictureArray; break;
    case kValueDate: case kValueDateArray: out = kValueDateArray; break;
    case kValueBoolean: case kValueBooleanArray: out = kValueBooleanArray; break;
    case kValueInteger: case kValueIntegerArray: out = kValueIntegerArray; break;
    case kValueLong: case kValueTime: case kValueLongArray: out = kValueLongArray; break;
    case kValuePointerArray: case kValuePointer: out = kValuePointerArray; break;
    case kValueLong8: case kValueLong8Array: out = kValueLong8Array; break;
    case kValueBlob: case kValueBlobArray: out = kValueBlobArray; break;
    case kValueTimeArray: out = kValueTimeArray; break;
    case kValueUnicode: case kValueUnicodeArray: out = kValueUnicodeArray; break;
    default: return false;
  }
  kind = out;
  return true;
}

uint8_t ElementKindOfArrayKind(uint8_t arrayKind) {
  switch (arrayKind) {
    case kValueRealArray: return kValueReal;
    case kValueIntegerArray: return kValueInteger;
    case kValueLongArray: return kValueLong;
    case kValueDateArray: return kValueDate;
    case kValueTextArray: return kValueText;
    case kValuePictureArray: return kValuePicture;
    case kValuePointerArray: return kValuePointer;
    case kValueStringArray: return kValueFixedString;
    case kValueBooleanArray: return kValueBoolean;
    case kValueLong8Array: return kValueLong8;
    case kValueBlobArray: return kValueBlob;
    case kValueTimeArray: return kValueTime;
    case kValueUnicodeArray: return kValueUnicode;
    default: return kValueUndefined;
  }
}

namespace {

int16_t StringArrayWidth(const ArrayHeader& a) {
  if (a.block == nullptr || GetHandleSize(a.block) < 2) return 0;
  int16_t w;
  std::memcpy(&w, *a.block, 2);
  return w;
}

// Row 0 of a two-dimensional array, or null.
const ArrayHeader* FirstRow(const ValueCell& cell) {
  if (cell.array.block == nullptr || GetHandleSize(cell.array.block) < Size(sizeof(ArrayHeader))) return nullptr;
  return reinterpret_cast<const ArrayHeader*>(*cell.array.block);
}

}  // namespace

uint8_t GetValueKindAndMaxLength(const ValueCell& cell, int16_t* maxLength) {
  int16_t m = 0;
  if (cell.Kind() == kValueFixedString)
    m = cell.fixed.maxLength;
  else if (cell.Kind() == kValueStringArray)
    m = int16_t(StringArrayWidth(cell.array) - 1);
  if (maxLength != nullptr) *maxLength = m;
  return cell.Kind();
}

bool IsSameDeclaredType(uint8_t kindA, int32_t lengthA, uint8_t kindB, int32_t lengthB) {
  if (kindA == kValueStringArray) return kindB == kValueStringArray && lengthA / 2 == lengthB / 2;
  if (kindA == kValueFixedString) return kindB == kValueFixedString && lengthA == lengthB;
  return kindA == kindB;
}

bool IsSameValueType(const ValueCell& a, const ValueCell& b) {
  if (a.Kind() == kValueStringArray)
    return b.Kind() == kValueStringArray && StringArrayWidth(a.array) == StringArrayWidth(b.array);
  if (a.Kind() == kValueFixedString)
    return b.Kind() == kValueFixedString && a.fixed.maxLength == b.fixed.maxLength;
  return a.Kind() == b.Kind();
}

int16_t IsPictureValue(const ValueCell& cell, bool* answer) {
  bool yes = cell.Kind() == kValuePicture || cell.Kind() == kValuePictureArray;
  if (cell.Kind() == kValueArray2D) {
    const ArrayHeader* row = FirstRow(cell);
    yes = row != nullptr && row->kind == kValuePictureArray;
  }
  if (answer != nullptr) *answer = yes;
  return 0;
}

int16_t IsTextValueInMode(bool classic, const ValueCell& cell, bool* answer) {
  auto textKind = [classic](uint8_t k) {
    if (classic)
      return k == kValueString || k == kValueText || k == kValueFixedString || k == kValueTextArray ||
             k == kValueStringArray;
    return k == kValueUnicode || k == kValueUnicodeArray;
  };
  bool yes;
  if (cell.Kind() == kValueArray2D) {
    const ArrayHeader* row = FirstRow(cell);
    yes = row != nullptr && textKind(row->kind) && row->kind != kValueString && row->kind != kValueText &&
          row->kind != kValueFixedString && row->kind != kValueUnicode;
  } else {
    yes = textKind(cell.Kind());
  }
  if (answer != nullptr) *answer = yes;
  return 0;
}

int32_t ArrayElementSize(uint8_t arrayKind) {
  switch (arrayKind) {
    case kValueArray2D: return int32_t(sizeof(ArrayHeader));
    case kValueRealArray: return 8;
    case kValueIntegerArray: return 2;
    case kValueLongArray: return 4;
    case kValueDateArray: return 6;
    case kValueTextArray: return int32_t(sizeof(TextElement));
    case kValuePictureArray: return int32_t(sizeof(mosa::VPicture*));
    case kValuePointerArray: return 42;
    case kValueLong8Array: return 8;
    case kValueBlobArray: return int32_t(sizeof(Handle));
    case kValueTimeArray: return 4;
    case kValueUnicodeArray: return int32_t(sizeof(mosa::VInlineString));
    default: return 0;
  }
}

int32_t NextInlineStringTag() { return mosa::__VInlineString_tag++; }

void InitValueCell(uint8_t kind, int32_t maxLength, ValueCell& cell) {
  switch (kind) {
    case kValueString:
      cell.SetKind(kind);
      cell.str.chars[0] = 0;
      return;
    case kValueBoolean:
      cell.SetKind(kind);
      cell.boolean.value = 0;
      return;
    case kValueReal:
      cell.SetKind(kind);
      cell.real.value = 0;
      return;
    case kValueLong8:
      cell.SetKind(kind);
      cell.long8.value = 0;
      return;
    case kValueText:
      cell.SetKind(kind);
      cell.text.length = 0;
      cell.text.handle = nullptr;
      return;
    case kValueOldPicture:
    case kValuePicture: {
      auto* picture = new (std::nothrow) mosa::VPicture();
      cell.SetKind(picture != nullptr ? kValuePicture : kValueUndefined);
      cell.picture.picture = picture;
      return;
    }
    case kValueDate:
      cell.SetKind(kind);
      cell.date.value = DateValue{0, 0, 0};
      return;
    case kValueUndefined:
      cell.SetKind(kind);
      return;
    case kValueInteger:
      cell.SetKind(kind);
      cell.integer.value = 0;
      return;
    case kValueLong:
    case kValueTime:
      cell.SetKind(kind);
      cell.longint.value = 0;
      return;
    case kValuePointer:
      cell.SetKind(kind);
      cell.pointer.handle = nullptr;
      return;
    case kValueFixedString:
      cell.SetKind(kind);
      cell.fixed.maxLength = int16_t(maxLength);
      cell.fixed.chars[0] = 0;
      return;
    case kValueBlob:
      cell.SetKind(kind);
      cell.blob.size = 0;
      cell.blob.handle = nullptr;
      return;
    case kValueUnicode:
      cell.SetKind(kind);
      cell.uni.value = mosa::VInlineString{0, nullptr, 0, NextInlineStringTag()};
      return;
    case kValueArray2D:
      // An empty two-dimensional array: count 0, no rows, nothing owned.
      cell.array = ArrayHeader{kValueArray2D, 0, 0, 0, nullptr, 0};
      return;
    default:
      break;
  }
  if (IsArrayValueKind(kind) && kind != kValueReservedArray) {
    cell.MarkUndefined();
    if (NewArrayValue(cell, kind, maxLength, 0) != kValueOK) cell.MarkUndefined();
    return;
  }
  std::memset(cell.raw, 0, sizeof cell.raw);  // kind 0, the empty string
}
