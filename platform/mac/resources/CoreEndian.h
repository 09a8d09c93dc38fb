// CoreEndian stand-in: a registry of byte-order flippers by (data domain, data type), which
// the Resource Manager calls for every resource it loads (currentlyNative false: the bytes
// arrive big-endian, as stored) and for every resource it writes (true: the bytes are
// native and become big-endian; a copy is flipped, never the caller's handle).
// Built in: a 'STR#' flipper for the Resource Manager domain (its 16-bit item count), as the
// system provides one; a program may replace it.
// Installing a flipper for a pair that has one replaces it and succeeds (a type list may name
// a type twice). Flippers run outside the registry's lock, on the caller's thread.
// Not emulated: the system's flippers of other types (pictures, menus, dialogs and the like
// reach their readers as stored), Apple event data (the domain is kept, nothing calls it).
#pragma once

#include "platform/mac/MacTypes.h"

enum : OSType {
  kCoreEndianResourceManagerDomain = 0x72737263,    // 'rsrc'
  kCoreEndianAppleEventManagerDomain = 0x61657674,  // 'aevt'
};

// No flipper for the pair (CoreEndianFlipData), or a null procedure (CoreEndianInstallFlipper).
constexpr OSStatus kCoreEndianFlipperNotFound = -4940;

typedef OSStatus (*CoreEndianFlipProc)(OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr,
                                       ByteCount dataSize, Boolean currentlyNative, void* refcon);

OSStatus CoreEndianInstallFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc proc, void* refcon);
OSStatus CoreEndianGetFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc* proc, void** refcon);
// Calls the pair's flipper on the data; kCoreEndianFlipperNotFound when it has none.
OSStatus CoreEndianFlipData(OSType dataDomain, OSType dataType, SInt16 id, void* data, ByteCount dataLen,
                            Boolean currentlyNative);
// Removes every flipper installed by a program and restores the built-in ones (tests).
void CoreEndianResetFlippers();
