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
constexpr VError VE_MOSA_UNKNOWN_ERROR = MakeVError(kCOMPONENT_MOSA, 1);       // unspecified failure
constexpr VError VE_MOSA_UNIMPLEMENTED = MakeVError(kCOMPONENT_MOSA, 2);       // operation not supported
constexpr VError VE_MOSA_INVALID_PARAMETER = MakeVError(kCOMPONENT_MOSA, 3);   // bad argument or state
constexpr VError VE_MOSA_ACCESS_DENIED = MakeVError(kCOMPONENT_MOSA, 5);       // locked, not allowed
constexpr VError VE_MOSA_MEMORY_FULL = MakeVError(kCOMPONENT_MOSA, 100);       // not enough memory
constexpr VError VE_MOSA_STREAM_EOF = MakeVError(kCOMPONENT_MOSA, 200);        // fewer bytes than asked
constexpr VError VE_MOSA_STREAM_NOT_OPENED = MakeVError(kCOMPONENT_MOSA, 201); // not open in that direction
constexpr VError VE_MOSA_STREAM_ALREADY_OPENED = MakeVError(kCOMPONENT_MOSA, 202);
constexpr VError VE_MOSA_STREAM_BAD_DATA = MakeVError(kCOMPONENT_MOSA, 203);   // damaged length or kind
constexpr VError VE_MOSA_STREAM_CANNOT_SET_POS = MakeVError(kCOMPONENT_MOSA, 204);
constexpr VError VE_MOSA_STREAM_NO_HANDLE = MakeVError(kCOMPONENT_MOSA, 205);  // no handle to work on
constexpr VError VE_MOSA_RES_NOT_FOUND = MakeVError(kCOMPONENT_MOSA, 401);
constexpr VError VE_MOSA_FILE_NOT_FOUND = MakeVError(kCOMPONENT_MOSA, 600);
constexpr VError VE_MOSA_FILE_BAD_NAME = MakeVError(kCOMPONENT_MOSA, 614);
constexpr VError VE_MOSA_FOLDER_NOT_FOUND = MakeVError(kCOMPONENT_MOSA, 650);
constexpr VError VE_MOSA_FILE_BUSY = MakeVError(kCOMPONENT_MOSA, 651);
constexpr VError VE_MOSA_DISK_FULL = MakeVError(kCOMPONENT_MOSA, 658);

}  // namespace mosa
