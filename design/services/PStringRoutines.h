// Byte-string routines over length-prefixed strings in the system script's Mac code page.
#pragma once

#include <cstdint>

// Program-wide flag, set at start-up when the system script uses two-byte characters.
extern bool DoubleByteScriptFlag;

// Sets the length byte of s to n; with the two-byte flag on, when the byte at 0-based offset
// n - 1 of the characters is the first byte of a two-byte character, to n - 1 instead.
// Callers pass an n not above the number of bytes the string holds.
void TruncatePStringSafe(uint8_t* s, int32_t n);

// Compares two blocks of Mac-code-page text, letters without regard to case; with wildcard,
// '@' in the second block matches any run of characters. 0 equal, 1 first greater, 2 less.
int16_t CompareTextBlocks(const uint8_t* first, const uint8_t* second, int32_t firstLength, int32_t secondLength,
                          bool wildcard);
