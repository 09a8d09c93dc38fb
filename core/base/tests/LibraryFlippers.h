// Test helper: the class library's resource types flipped on loading and writing by
// FlipLibraryResourceData, as the program's flipper does once start-up installed it. Test
// programs that read shipped resources of these types include this header; the flippers are
// installed before the first test runs.
#pragma once

#include <cstdint>

#include "core/base/resources/FlipLibraryResourceData.h"
#include "platform/mac/resources/CoreEndian.h"

namespace oldmosa::test {

inline OSStatus LibraryFlipper(OSType, OSType type, SInt16, void* data, ByteCount size, Boolean currentlyNative,
                               void*) {
  FlipLibraryResourceData(!currentlyNative, type, int32_t(size), data);
  return noErr;
}

inline bool InstallLibraryFlippers() {
  static const bool installed = [] {
    const char* const kTypes[] = {
        "ZSAM", "BLFI", "DOCK", "FGET", "FMAP", "FPUT", "TIPS", "XBAR", "XBUT", "XCAT", "XCCH", "XCHK", "XCOM",
        "XDLC", "XDLN", "XDOK", "XDRE", "XDRP", "XDVE", "XEBT", "XEDT", "XEST", "XIC#", "XICO", "XKEY", "XKLI",
        "XMBA", "XMBR", "XMBU", "XMNU", "XPRF", "XPRO", "XRAD", "XTH#", "XTHM", "XTXT", "char", "diac", "lowr",
        "lwra", "lwrn", "macu", "sort", "umac", "uppr", "upra", "uprn", "uset", "uwin", "winu", "xVER"};
    for (const char* t : kTypes) {
      const uint32_t type = uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
                            uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
      CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, type, LibraryFlipper, nullptr);
    }
    return true;
  }();
  return installed;
}

inline const bool kLibraryFlippersInstalled = InstallLibraryFlippers();

}  // namespace oldmosa::test
