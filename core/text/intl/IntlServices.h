// The international services as the core classes call them: a null manager means the current one.
#pragma once

#include <cstdint>

#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/VIntlMgr.h"

namespace oldmosa {

// Zero-terminated UTF-16 into the Windows set; false when the output is full.
bool UnicodeToAnsiCString(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd);
bool MacToAnsiBytes(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length);
bool AnsiToMacBytes(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length);
bool Utf8ToUnicode(VIntlMgr* mgr, const uint8_t* src, int32_t srcLength, int32_t* consumed, char16_t* dst,
                   int32_t dstCapacity, int32_t* produced);
bool UnicodeToUtf8(VIntlMgr* mgr, const char16_t* src, int32_t count, int32_t* consumed, uint8_t* dst,
                   int32_t dstCapacity, int32_t* produced);

// Comparison and case through the manager (a manager without tables when none is set up).
int32_t IntlCompareUniStrings(VIntlMgr* mgr, const char16_t* s1, int32_t len1, const char16_t* s2, int32_t len2,
                              bool exact);
int32_t IntlCompareStrings(VIntlMgr* mgr, const void* s1, int32_t len1, int32_t charSet1, const void* s2,
                           int32_t len2, int32_t charSet2, bool exact);
int32_t IntlCompareChars(VIntlMgr* mgr, char16_t a, char16_t b, bool exact);
bool ToUpperUnits(VIntlMgr* mgr, char16_t* units, int32_t count, bool variant);
bool ToLowerUnits(VIntlMgr* mgr, char16_t* units, int32_t count, bool variant);

// Makes the manager kept for the code current; 0 when the root keeps none for it, else 1.
int32_t SetCurrentIntlManager(int32_t code);
// True when the converter of the code's manager (-2: the default one) is two-byte.
bool IsCodePageDoubleByte(int32_t code);
// Character stepping over 8-bit text (the text buffer iterator of the core classes).
inline bool InitTextIterator(VTextStepper& it, const uint8_t* bytes, int32_t length, bool windowsSet,
                             VIntlMgr* mgr) {
  return InitTextStepping(it, bytes, length, windowsSet, mgr);
}

}  // namespace oldmosa
