// Small helpers of the library: length-prefixed string copies, the theme drawing-state guard,
// a lazily made value bag, and two Mac helpers of the application builder.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/mac/controls/ThemeDrawingState.h"
#include "platform/mac/corefoundation/CoreFoundation.h"

namespace mosa {
class VString;
class VValueBag;
}  // namespace mosa

namespace oldmosa {

class VFile;

// Copies a length-prefixed string into size bytes: whole when it fits, else cut to size - 1
// characters; nothing for size 0.
void CopyPString(const uint8_t* source, uint8_t* destination, int32_t size);
// The zero-terminated source as a length-prefixed string (destination of 256 bytes); a source
// longer than 255 characters is cut to 255.
void CStringToPString(uint8_t* destination, const char* source);

// Length-prefixed strings: a length byte (0 to 255) then the characters; positions count from 1.
// None of these writes beyond 255 characters, or beyond size - 1 for the sized ones.

// count characters of source from position pos into destination (a buffer of size bytes);
// empty when pos lies beyond the end.
void CopyPSubString(uint8_t* destination, int16_t size, const uint8_t* source, int16_t pos, int16_t count);
// source as a zero-terminated string (destination holds at least 256 bytes).
void PStringToCString(const uint8_t* source, char* destination);
// The string's characters moved down one byte and a zero after them; answers the string.
char* PStringToCStringInPlace(uint8_t* string);
// The zero-terminated string moved up one byte behind its length (at most 255).
void CStringToPStringInPlace(char* string);
// Position of the first occurrence of pattern in text (bytes compared exactly), 0 when absent;
// an empty pattern is at 1.
int16_t FindPString(const uint8_t* pattern, const uint8_t* text);
// Negative, zero or positive: unsigned bytes over the shorter length, then the lengths.
int32_t ComparePStrings(const uint8_t* a, const uint8_t* b);
// Removes count characters from pos (fewer when the string ends first).
void DeletePSubString(uint8_t* string, int16_t pos, int16_t count);
// Inserts before pos (length + 1 appends); only what fits in 255 characters goes in.
void InsertPString(const uint8_t* insert, uint8_t* string, int16_t pos);
// destination becomes a then b (cut at 255); destination may be a or b.
void ConcatPStrings(uint8_t* destination, const uint8_t* a, const uint8_t* b);

// An item of ConcatPStringList: one character code, or a length-prefixed string.
struct PStringListItem {
  PStringListItem(int code) : fCode(uint8_t(code)) {}  // NOLINT: a character code
  PStringListItem(const uint8_t* string) : fString(string) {}  // NOLINT
  uint8_t fCode = 0;
  const uint8_t* fString = nullptr;
};
// destination (a buffer of size bytes) becomes the items one after the other, at most size - 1
// characters; an item may be destination itself (its old content).
void ConcatPStringList(uint8_t* destination, int16_t size, std::initializer_list<PStringListItem> items);

// Saves and normalises the theme drawing state of the current port; restores it when destroyed.
class StNormalizeDrawingState {
 public:
  StNormalizeDrawingState();
  virtual ~StNormalizeDrawingState();
  StNormalizeDrawingState(const StNormalizeDrawingState&) = delete;
  StNormalizeDrawingState& operator=(const StNormalizeDrawingState&) = delete;

 private:
  ThemeDrawingState fSavedState = nullptr;
};

// Stores value under "X" in the bag, first making an empty bag when the pointer holds none.
void SetBagLongLazily(mosa::VValueBag** bagPointer, int32_t value);

// Opens the file's resource map (empty fork name) with the permission; the reference number,
// -1 on failure.
int16_t OpenResourceForkOfFile(VFile& file, int8_t permission);

// The string stored under key in the dictionary; emptied when the key is missing, the value
// is not a string or is too long for the 1,000-byte conversion buffer.
void GetDictionaryString(CFDictionaryRef dictionary, CFStringRef key, mosa::VString& string);

}  // namespace oldmosa
