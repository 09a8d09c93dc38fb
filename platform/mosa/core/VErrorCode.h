// The framework's 64-bit error codes: component signature high, number low.
#pragma once

#include <cstdint>

namespace mosa {

using VError = int64_t;
using OsType = uint32_t;

constexpr VError VE_OK = 0;

// Four-character code from a literal: FourCC("mosa").
constexpr OsType FourCC(const char (&s)[5]) {
  return (OsType(uint8_t(s[0])) << 24) | (OsType(uint8_t(s[1])) << 16) |
         (OsType(uint8_t(s[2])) << 8) | OsType(uint8_t(s[3]));
}

constexpr OsType kCOMPONENT_MOSA = FourCC("mosa");

constexpr VError MakeVError(OsType component, int32_t number) {
  return VError((uint64_t(component) << 32) | uint64_t(uint32_t(number)));
}
constexpr OsType ComponentFromVError(VError e) { return OsType(uint64_t(e) >> 32); }
constexpr int32_t NumberFromVError(VError e) { return int32_t(uint32_t(uint64_t(e) & 0xFFFFFFFFu)); }

// Framework numbers the Parts use.
constexpr VError VE_MOSA_MEMORY_FULL = MakeVError(kCOMPONENT_MOSA, 100);       // not enough memory
constexpr VError VE_MOSA_STREAM_EOF = MakeVError(kCOMPONENT_MOSA, 200);        // fewer bytes than asked

}  // namespace mosa
