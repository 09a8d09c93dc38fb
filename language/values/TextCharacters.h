// Text and characters of value cells: whole texts, lengths, single characters read and
// replaced in place, and the text forms other code wants.
#pragma once

#include "language/values/ValueCell.h"
#include "language/values/ValueText.h"

namespace oldmosa {
class VValue;
}

bool GetValueCellText(const ValueCell& cell, mosa::VString& out);
// 0, -2 (length 0), -3.
int16_t GetTextLength(const ValueCell& cell, int32_t* length, bool unicodeMode);
// 0, -2, -3, -7; out is undefined unless 0 (an empty string for -7 in classic mode).
int16_t GetCharacterAt(const ValueCell& cell, int32_t position, ValueCell& out, bool unicodeMode);
// 0, -2, -3, -7, -8.
int16_t SetCharacterAt(ValueCell& cell, int32_t position, const ValueCell& character, bool unicodeMode);
bool TextCellToHandle(const ValueCell& cell, Handle* out);
bool TextCellToPascalString(const ValueCell& cell, uint8_t* out, int32_t size, bool cut);
// The text given to the older library's value (cleared for an empty text); false and the
// value cleared for a cell that holds no text.
bool SetClassicValueFromTextCell(const ValueCell& cell, oldmosa::VValue& value);
bool CopyTextStorage(TextRef target, int16_t sourceLength, Handle sourceHandle);
bool DuplicateTextStorage(int16_t sourceLength, Handle sourceHandle, TextRef target);
