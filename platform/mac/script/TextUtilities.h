// Text Utilities stand-in: comparison of Mac Roman strings and items of string lists.
#pragma once

#include <cstdint>

// Compares two length-prefixed Mac Roman strings: -1, 0 or 1. Insensitive comparison folds case
// and sorts accented letters with their base letter. Not emulated: the exact system sort order
// and the script-specific orders of other scripts (their bytes compare by value).
int16_t RelString(const uint8_t* str1, const uint8_t* str2, bool caseSensitive, bool diacSensitive);

// Item `index` (from 1) of the 'STR#' resource strListID found over the resource chain, as a
// length-prefixed string; the empty string when the list or the item is missing or the list
// is damaged. Not emulated: the list's handle is left loaded, as on the real system.
void GetIndString(uint8_t* theString, int16_t strListID, int16_t index);
