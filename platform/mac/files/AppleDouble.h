// AppleDouble sidecar of a file: "._name" beside "name" holds what the host file system
// cannot: the resource fork, the Finder information, dates and attributes.
//
// Layout (all big-endian), read and written only here:
//   0  magic 0x00051607      4  version 0x00020000     8  16 filler bytes (0)
//   24 entry count (16-bit)  26 entries of 12 bytes: id, offset, length (32-bit each)
// Entries: 2 resource fork; 8 dates (create, modify, backup, access: signed 32-bit seconds
// from 2000-01-01 UTC, 0x80000000 unknown); 9 Finder information (32 bytes: 16 of file or
// folder info, 16 extended); 10 attributes (32-bit, bit 0 locked). Other entries are kept.
// We write 9, 8, 10, the kept ones, then 2 last so that the fork can grow at the end.
#pragma once

#include "platform/mac/MacTypes.h"

#include <string>
#include <utility>
#include <vector>

struct MacAppleDouble {
  bool hasFinderInfo = false;
  UInt8 finderInfo[32] = {};  // as stored (big-endian fields)
  bool hasDates = false;
  SInt32 dates[4] = {};       // create, modify, backup, access
  bool hasAttributes = false;
  UInt32 attributes = 0;
  std::string resourceFork;   // empty when there is none
  std::vector<std::pair<UInt32, std::string>> otherEntries;

  bool Empty() const {
    return !hasFinderInfo && !hasDates && !hasAttributes && resourceFork.empty() && otherEntries.empty();
  }
};

enum : UInt32 {
  kAppleDoubleMagic = 0x00051607,
  kAppleDoubleVersion = 0x00020000,
  kAppleDoubleResourceFork = 2,
  kAppleDoubleDates = 8,
  kAppleDoubleFinderInfo = 9,
  kAppleDoubleAttributes = 10,
  kAppleDoubleLockedBit = 0x1,
};
constexpr SInt32 kAppleDoubleUnknownDate = SInt32(0x80000000u);
// Seconds from 1904-01-01 to 2000-01-01.
constexpr SInt64 kAppleDoubleDateBase = 3029529600;

// "dir/._name" for "dir/name" (POSIX). Empty for "/" or an empty path.
std::string MacSidecarPath(const std::string& path);
// True for a name that is itself a sidecar ("._x").
bool MacIsSidecarName(const std::string& name);

// Decodes a sidecar's bytes; every count, offset and length is checked: ioErr when damaged.
OSErr MacDecodeAppleDouble(const std::string& bytes, MacAppleDouble* out);
std::string MacEncodeAppleDouble(const MacAppleDouble& sidecar);

// Reads the sidecar of a file (POSIX path of the file): noErr with an empty record when
// there is none; ioErr when it is damaged or unreadable.
OSErr MacReadSidecar(const std::string& filePath, MacAppleDouble* out);
// Writes it through a temporary file and a rename; an empty record removes the sidecar.
OSErr MacWriteSidecar(const std::string& filePath, const MacAppleDouble& sidecar);

// Host errno to a toolbox code (ENOENT fnfErr, EEXIST dupFNErr, EACCES afpAccessDenied...).
OSErr MacErrnoToOSErr(int error);
