// Pointer records (what a pointer of the language designates) and variable descriptors.
// Both are 42-byte records kept byte-exact (pointer arrays hold them as elements); fields are
// read and written through accessors, in host byte order.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/mac/MacTypes.h"

constexpr int32_t kPointerRecordSize = 42;
constexpr int32_t kPointerPathSteps = 17;

// Layout: pointer kind (u8) at 0, scope (u8) at 1; a variable: name (length byte and up to 31
// characters) at 2, element index (i32) at 34, owner (i32) at 38; a table or field: field (i16)
// at 2, table (i16) at 4, path length (i16) at 6, path (17 x i16) at 8.
struct PointerRecord {
  uint8_t bytes[kPointerRecordSize];

  uint8_t PointerKind() const { return bytes[0]; }
  void SetPointerKind(uint8_t k) { bytes[0] = k; }
  uint8_t Scope() const { return bytes[1]; }
  void SetScope(uint8_t s) { bytes[1] = s; }
  // Variable form.
  const uint8_t* Name() const { return bytes + 2; }
  // Sets the name from a length-prefixed string, cut to 31 characters.
  void SetName(const uint8_t* pstring);
  int32_t ElementIndex() const { return Get32(34); }
  void SetElementIndex(int32_t v) { Set32(34, v); }
  int32_t Owner() const { return Get32(38); }
  void SetOwner(int32_t v) { Set32(38, v); }
  // Table or field form.
  int16_t Field() const { return Get16(2); }
  void SetField(int16_t v) { Set16(2, v); }
  int16_t Table() const { return Get16(4); }
  void SetTable(int16_t v) { Set16(4, v); }
  int16_t PathLength() const { return Get16(6); }
  void SetPathLength(int16_t v) { Set16(6, v); }
  int16_t PathStep(int32_t i) const { return Get16(8 + 2 * i); }
  void SetPathStep(int32_t i, int16_t v) { Set16(8 + 2 * i, v); }

  // Nil: no handle, a cleared record (kind 0, table 0, field 0) or a variable without a name.
  bool IsNil() const;
  bool DesignatesVariable() const { return bytes[0] != 0 && bytes[2] != 0; }

 private:
  int32_t Get32(int at) const { int32_t v; std::memcpy(&v, bytes + at, 4); return v; }
  void Set32(int at, int32_t v) { std::memcpy(bytes + at, &v, 4); }
  int16_t Get16(int at) const { int16_t v; std::memcpy(&v, bytes + at, 2); return v; }
  void Set16(int at, int16_t v) { std::memcpy(bytes + at, &v, 2); }
};
static_assert(sizeof(PointerRecord) == kPointerRecordSize);

// Layout: name at 0 (32 bytes), element index (i32) at 32, second element index (i32) at 36,
// scope (u8) at 40, extra byte at 41.
struct VariableDescriptor {
  uint8_t bytes[kPointerRecordSize];

  const uint8_t* Name() const { return bytes; }
  void SetName(const uint8_t* pstring);
  int32_t ElementIndex() const { int32_t v; std::memcpy(&v, bytes + 32, 4); return v; }
  void SetElementIndex(int32_t v) { std::memcpy(bytes + 32, &v, 4); }
  int32_t SecondElementIndex() const { int32_t v; std::memcpy(&v, bytes + 36, 4); return v; }
  void SetSecondElementIndex(int32_t v) { std::memcpy(bytes + 36, &v, 4); }
  uint8_t Scope() const { return bytes[40]; }
  void SetScope(uint8_t s) { bytes[40] = s; }
  uint8_t Extra() const { return bytes[41]; }
  void SetExtra(uint8_t e) { bytes[41] = e; }
};
static_assert(sizeof(VariableDescriptor) == kPointerRecordSize);

// A variable item of tokenised code as the command-call block passes it: the name field
// (length byte and up to 31 characters), the element index and the scope byte.
struct VariableItem {
  uint8_t type = 0;
  uint8_t subType = 0;
  uint8_t name[32] = {};
  int32_t elementIndex = -1;
  uint8_t scope = 0;
};

// Makes the record nil: kind 0, field 0, table 0, path length 0 (the rest stays).
void ClearPointerRecord(PointerRecord& record);
// A descriptor from a variable item: name (31 at most), element index, second index -1, scope.
// The extra byte is left as it was.
void MakeVariablePointer(const VariableItem& item, VariableDescriptor& descriptor);
void CopyVariableDescriptor(const VariableDescriptor& source, VariableDescriptor& target);

// A new handle holding a copy of the record (null when memory is short).
Handle NewPointerRecordHandle(const PointerRecord& record);
// The record held by a pointer value's handle (null for a nil pointer or a short handle).
const PointerRecord* PointerRecordOfHandle(Handle h);
