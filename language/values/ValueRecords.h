// Value records: one value cell as bytes in a handle buffer, the variable record in front of
// a value, and the pointer-aware writer and reader of parameters for another process.
//
// Record: the kind byte, then the kind's payload. Integers and UTF-16 units in the buffer's
// byte order (reversed when it is marked swapped); bytes, Mac characters, BLOB and picture
// bytes and 10-byte extended reals never reversed.
//   1 real        10-byte extended real
//   2 text        i16 length L; L >= 0: L bytes; L = -1: i32 N, N bytes
//   3, 10 picture i32 size N; 0 no picture; N bytes of the picture's stream form
//   4 date        i16 day, month, year
//   5 undefined   nothing
//   6 boolean     1 byte
//   8 integer     i16;  9 long, 11 time: i32;  25: i64
//   23 pointer    form byte; 1: scope byte, i32 element index, name (length 1..31, characters);
//                 0: i16 table, i16 field (nil: 0, 0)
//   24 fixed str. i16 maximum length, length byte, characters
//   30 BLOB       i32 size N, N bytes
//   33 Unicode    i32 length L, L units
//   13-19, 21, 22, 34 arrays: i32 count n, i32 current element, elements 0..n:
//     13 rows as whole records; 14 extended reals; 15 i16; 16 i32; 17 three i16; 18 text
//     payloads; 19 picture payloads; 21 i16 element size E then (n + 1) x E bytes;
//     22 (n + 8) div 8 bytes of bits; 34 Unicode payloads.
// Other kinds have no record: the writer answers 59 after the kind byte.
#pragma once

#include <vector>

#include "core/base/streams/CHandleBuffer.h"
#include "language/values/LanguageContext.h"
#include "language/values/ValueCell.h"

constexpr int16_t kValueNoRecordForm = 59;
constexpr int16_t kValueDataEnded = -1;
constexpr int16_t kValueReadMemoryShort = -108;

int16_t WriteValueCell(oldmosa::CHandleBuffer& buffer, const ValueCell& cell);
// Reads one record into the cell (undefined or cleared): 0, -1 or -108; on failure the cell is
// cleared.
int16_t ReadValueCell(oldmosa::CHandleBuffer& buffer, ValueCell& cell);
int16_t ReadValueCellWithPointerTarget(oldmosa::CHandleBuffer& buffer, ValueCell& cell, ValueCell& target);
// Writes one parameter for another process; targets holds one entry per parameter written so
// far (the first pointer record handle designating its variable, or null).
int16_t WriteValueCellWithPointerTargets(oldmosa::CHandleBuffer& buffer, const ValueCell& cell,
                                         ILanguageValueContext& context, std::vector<Handle>& targets);
int16_t WriteVariableValueRecord(oldmosa::CHandleBuffer& buffer, const VariableDescriptor& descriptor,
                                 const ValueCell* value, ILanguageValueContext& context);
int16_t ReadVariableValueRecord(oldmosa::CHandleBuffer& buffer, VariableDescriptor& descriptor, ValueCell* value,
                                ILanguageValueContext& context);
