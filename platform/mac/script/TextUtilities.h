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

// Byte classes answered by CharacterByteType.
constexpr int16_t smSingleByte = 0, smFirstByte = -1, smLastByte = 1, smMiddleByte = 2;
// Class of the byte at textOffset of textBuf in the script (smSystemScript: the system script),
// reading the text from its start. Double-byte scripts here: Japanese (first bytes 0x81-0x9F and
// 0xE0-0xFC) and the Chinese and Korean scripts (first bytes 0x81-0xFE). Not emulated: the real
// scripts' tables (a fake double-byte rule that tests rely on).
int16_t CharacterByteType(const char* textBuf, int16_t textOffset, int16_t script);
