// Length-prefixed strings (a count byte, then up to 255 bytes of the current Mac code page)
// and their passage to and from framework strings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VString.h"

namespace oldmosa {

// Buffer sizes of the older routines: 81 bytes (80 characters) unless a routine says otherwise.
constexpr int32_t kShortPStringSize = 81;
constexpr int32_t kLongPStringSize = 256;

// Writes the bytes as a length-prefixed string of at most maxChars characters.
void SetPString(uint8_t* dest, const uint8_t* bytes, int32_t length, int32_t maxChars);
void SetPString(uint8_t* dest, const std::string& bytes, int32_t maxChars);
inline std::string PStringBytes(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Mac code-page bytes to UTF-16 and back through the current international manager (ASCII and
// Latin-1 pass through unchanged when none is set up). The conversion to bytes stops at a whole
// character once maxBytes are written.
mosa::VString MacBytesToVString(const uint8_t* bytes, int32_t length);
std::string VStringToMacBytes(const mosa::VString& s, int32_t maxBytes);
void VStringToPString(const mosa::VString& s, uint8_t* dest, int32_t maxChars);
inline mosa::VString PStringToVString(const uint8_t* p) { return MacBytesToVString(p + 1, p[0]); }

}  // namespace oldmosa
