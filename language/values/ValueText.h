// Text of value cells: Mac-code-page bytes, length-prefixed strings, text handles and the
// framework's UTF-16 strings, within the 32000-byte limit of classic text.
#pragma once

#include "language/values/ValueCell.h"

namespace oldmosa {
class VIntlMgr;
}

constexpr int32_t kMaxClassicTextBytes = 32000;

// The storage of a text: its length field and its handle, wherever they live (a text cell or
// a text-array element).
struct TextRef {
  int16_t& length;
  Handle& handle;
};
inline TextRef TextOf(ValueCell& cell) { return TextRef{cell.text.length, cell.text.handle}; }
inline TextRef TextOf(TextElement& element) { return TextRef{element.length, element.handle}; }

// Bytes to UTF-16 through the manager (null: the current one); true when every byte converted.
bool BytesToVString(const void* bytes, int32_t count, mosa::VString& target, oldmosa::VIntlMgr* mgr = nullptr);
int16_t VStringToPascalString(const mosa::VString& source, uint8_t* out, int32_t size);
int16_t UnicodeTextToPascalString(const mosa::VInlineString& source, uint8_t* out, int32_t size);
// A new handle of at most 32000 bytes (none for an empty result): 0 or -3.
int16_t VStringToTextHandle(const mosa::VString& source, Handle* out);
int16_t UnicodeTextToTextHandle(const mosa::VInlineString& source, Handle* out);
// Into an existing handle, at most 31999 bytes: 0 or -3.
int16_t CopyVStringIntoHandle(const mosa::VString& source, Handle handle);
// Stores the handle as the text, cut to 32000 bytes (31999 before a split two-byte character).
void SetTextFromHandle(Handle handle, TextRef text);
bool SetTextFromBlocks(const void* first, const void* second, int32_t firstCount, int32_t secondCount, TextRef text);
// A fixed string keeps its kind; any other cell becomes a text.
void SetTextFromPascalString(const uint8_t* pstring, ValueCell& cell);
bool ResizeTextValue(TextRef text, int32_t count);
bool ReplaceTextWithBlocks(TextRef text, const void* first, const void* second, int32_t firstCount,
                           int32_t secondCount);
bool ReplaceTextWithBlock(TextRef text, const void* bytes, int32_t count);
bool BytesToPascalString(const void* bytes, int32_t count, uint8_t* out, int32_t size, bool cut);
// The cell becomes a Unicode text sharing the source's buffer, with a new tag.
int16_t SetUnicodeTextValue(const mosa::VString& source, ValueCell& cell);

// Byte count of a text (the handle's size when the length field is negative).
int32_t TextByteCount(int16_t length, Handle handle);
