// Value cells: the one fixed-size record that holds every language value, its kinds, the
// kind predicates and mappings, and the empty value of each kind.
//
// In-memory layout (64-bit): kind byte at 0, a spare byte at 1, then the value laid out by
// kind. Strings start at byte 2; numbers sit in their natural alignment; every pointer or
// handle field is pointer-sized at byte 8. Elements that hold pointers grow accordingly
// (text 16, picture and BLOB 8, Unicode 24 bytes, row header sizeof(ArrayHeader)). Byte
// layouts that leave memory (value records, parameter streams) are written field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VString.h"

namespace mosa {
class VPicture;
}

// Kinds of value cells.
enum : uint8_t {
  kValueString = 0,
  kValueReal = 1,
  kValueText = 2,
  kValueOldPicture = 3,
  kValueDate = 4,
  kValueUndefined = 5,
  kValueBoolean = 6,
  kValueSubtable = 7,
  kValueInteger = 8,
  kValueLong = 9,
  kValuePicture = 10,
  kValueTime = 11,
  kValueNone = 12,
  kValueArray2D = 13,
  kValueRealArray = 14,
  kValueIntegerArray = 15,
  kValueLongArray = 16,
  kValueDateArray = 17,
  kValueTextArray = 18,
  kValuePictureArray = 19,
  kValuePointerArray = 20,
  kValueStringArray = 21,
  kValueBooleanArray = 22,
  kValuePointer = 23,
  kValueFixedString = 24,
  kValueLong8 = 25,
  kValueLong8Array = 26,
  kValueBlob = 30,
  kValueBlobArray = 31,
  kValueTimeArray = 32,
  kValueUnicode = 33,
  kValueUnicodeArray = 34,
  kValueNumeric = 35,
  kValueReservedArray = 39,
};

// Status numbers of value operations.
constexpr int16_t kValueOK = 0;
constexpr int16_t kValueWrongKind = -2;
constexpr int16_t kValueMemoryShort = -3;
constexpr int16_t kValueBadCount = -5;
constexpr int16_t kValueOutOfRange = -7;
constexpr int16_t kValueEmptyReplacement = -8;

// Header of an array cell, and one row of a two-dimensional array (kind in front).
struct ArrayHeader {
  uint8_t kind;
  uint8_t spare;
  int16_t unused;
  int32_t count;      // elements 1..count; element 0 exists too
  Handle block;       // count + 1 elements, element 0 first
  int16_t current;    // selected element
};
static_assert(sizeof(ArrayHeader) == 24);

// Element of a text array: the value of a text.
struct TextElement {
  int16_t length;  // bytes; -1: longer than 32000, the handle's size
  Handle handle;
};
static_assert(sizeof(TextElement) == 16);

// Day, month and year, all three 0 for the empty date.
struct DateValue {
  int16_t day;
  int16_t month;
  int16_t year;
};

constexpr int32_t kValueCellSize = 264;

struct alignas(8) ValueCell {
  union {
    uint8_t raw[kValueCellSize];
    struct { uint8_t kind, spare; } head;
    struct { uint8_t kind, spare; uint8_t chars[256]; } str;  // chars[0]: the length
    struct { uint8_t kind, spare; int16_t maxLength; uint8_t chars[256]; } fixed;
    struct { uint8_t kind, spare; uint8_t value; } boolean;
    struct { uint8_t kind, spare; int16_t value; } integer;
    struct { uint8_t kind, spare; int16_t unused; int32_t value; } longint;  // long and time
    struct { uint8_t kind, spare; DateValue value; } date;
    struct { uint8_t kind, spare; int16_t unused1; int32_t unused2; double value; } real;
    struct { uint8_t kind, spare; int16_t unused1; int32_t unused2; int64_t value; } long8;
    struct { uint8_t kind, spare; int16_t length; int32_t unused; Handle handle; } text;
    struct { uint8_t kind, spare; int16_t unused1; int32_t unused2; mosa::VPicture* picture; } picture;
    struct { uint8_t kind, spare; int16_t unused1; int32_t unused2; Handle handle; } pointer;
    struct { uint8_t kind, spare; int16_t unused; int32_t size; Handle handle; } blob;
    // A picture in the older plug-in form: its byte size and a Mac picture handle.
    struct { uint8_t kind, spare; int16_t unused; int32_t size; Handle handle; } macPicture;
    struct { uint8_t kind, spare; int16_t unused1; int32_t unused2; mosa::VInlineString value; } uni;
    ArrayHeader array;
  };

  // An undefined cell, every byte 0 but the kind.
  ValueCell() {
    std::memset(raw, 0, sizeof raw);
    raw[0] = kValueUndefined;
  }
  uint8_t Kind() const { return raw[0]; }
  void SetKind(uint8_t kind) { raw[0] = kind; }
  // Forgets the value without releasing it (a moved-from cell).
  void MarkUndefined() { raw[0] = kValueUndefined; }
};
static_assert(sizeof(ValueCell) == kValueCellSize);
static_assert(offsetof(ValueCell, text.handle) == 8 && offsetof(ValueCell, uni.value) == 8);
static_assert(offsetof(ValueCell, macPicture.handle) == offsetof(ValueCell, picture.picture));
static_assert(offsetof(ValueCell, fixed.chars) == 4 && offsetof(ValueCell, str.chars) == 2);

// Kind predicates.
bool IsNumericValueKind(uint8_t kind);
bool IsRealValueKind(uint8_t kind);
bool IsTextValueKind(uint8_t kind);
bool IsArrayValueKind(uint8_t kind);

// Replaces kind by the array kind that holds its values (true), or answers false and leaves it.
bool ArrayKindOfValueKind(uint8_t& kind, int32_t maxLength);
// Kind of one element of a one-dimensional array kind; 5 for 13, 39 and non-arrays.
uint8_t ElementKindOfArrayKind(uint8_t arrayKind);

// Kind; maxLength gets the fixed string's maximum, a string array's element size - 1, else 0.
uint8_t GetValueKindAndMaxLength(const ValueCell& cell, int16_t* maxLength);
bool IsSameDeclaredType(uint8_t kindA, int32_t lengthA, uint8_t kindB, int32_t lengthB);
bool IsSameValueType(const ValueCell& a, const ValueCell& b);
int16_t IsPictureValue(const ValueCell& cell, bool* answer);
int16_t IsTextValueInMode(bool classic, const ValueCell& cell, bool* answer);

// Element size of a string array declared with maximum length m (1..255): m + 1 rounded up
// to an even number.
inline int16_t StringArrayElementSize(int32_t m) { return int16_t(((m + 2) / 2) * 2); }
// Bytes of one element of a one-dimensional array kind (0 for a string or boolean array,
// whose blocks are laid out apart, and for non-arrays); a row header for kind 13.
int32_t ArrayElementSize(uint8_t arrayKind);

// Gives the cell the empty value of the kind (does not release what it held). A failure
// leaves the cell undefined.
void InitValueCell(uint8_t kind, int32_t maxLength, ValueCell& cell);

// The framework's tag counter: the current value, then incremented.
int32_t NextInlineStringTag();
