// Byte-string routines over length-prefixed strings in the system script's Mac code page.
#pragma once

#include <cstdint>

// Program-wide flag, set at start-up when the system script uses two-byte characters.
extern bool DoubleByteScriptFlag;

// Sets the length byte of s to n; with the two-byte flag on, when the byte at 0-based offset
// n - 1 of the characters is the first byte of a two-byte character, to n - 1 instead.
// Callers pass an n not above the number of bytes the string holds.
void TruncatePStringSafe(uint8_t* s, int32_t n);
