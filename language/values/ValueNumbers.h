// Numeric views of value cells, and reals in the 10-byte extended form.
#pragma once

#include "language/values/ValueCell.h"

bool GetValueAsLong(const ValueCell& cell, int32_t* value, bool booleansAllowed);
bool GetValueAsShort(const ValueCell& cell, int16_t* value, bool booleansAllowed);
// Reals truncated toward zero (outside the 64-bit range or no number: the smallest 64-bit
// integer); booleans only when allowed. Time, date and other kinds: false and 0.
bool GetValueAsLong8(const ValueCell& cell, int64_t* value, bool booleansAllowed);
bool GetValueAsReal(const ValueCell& cell, double* value, bool booleansAllowed);
bool GetValueAsBoolean(const ValueCell& cell, bool* value, bool numbersAllowed);
// Long integer, low 32 bits of a 64-bit integer, rounded real; 0 for every other kind.
int32_t ValueCellToLong(const ValueCell& cell);

// The extended form as five 16-bit words in host order: sign and biased exponent, then the
// 64-bit significand with its integer bit, most significant word first.
void DoubleToExtended80(double value, uint8_t out[10]);
void Extended80ToDouble(const uint8_t in[10], double* out);
