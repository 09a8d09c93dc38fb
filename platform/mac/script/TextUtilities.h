// Text Utilities stand-in: comparison of Mac Roman strings.
#pragma once

#include <cstdint>

// Compares two length-prefixed Mac Roman strings: -1, 0 or 1. Insensitive comparison folds case
// and sorts accented letters with their base letter. Not emulated: the exact system sort order
// and the script-specific orders of other scripts (their bytes compare by value).
int16_t RelString(const uint8_t* str1, const uint8_t* str2, bool caseSensitive, bool diacSensitive);
