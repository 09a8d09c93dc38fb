// Small helpers of the library: length-prefixed string copies, the theme drawing-state guard,
// a lazily made value bag, and two Mac helpers of the application builder.
#pragma once

#include <cstdint>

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
