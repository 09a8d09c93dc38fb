// Byte-swapping of resource data by its four-character type: the program's CoreEndian
// flipper for resources and Apple events, the default swap procedure of pseudo-resource
// containers, and the swap procedure for pseudo-resources of older files.
// All take the direction of ByteSwap.h and work in place within the size they are given.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mac/MacTypes.h"

// The 248 types (one twice) for which the flipper is registered, in registration order.
const std::vector<uint32_t>& ResourceFlipperTypes();

// Registers ResourceFlipper for every type, for 'rsrc' and then 'aevt'; stops at the first
// failure and answers it. Called once, before start-up.
OSStatus InstallResourceFlippers();

// The CoreEndian flipper: FlipResourceData with direction = !currentlyNative; always noErr.
OSStatus ResourceFlipper(OSType dataDomain, OSType dataType, SInt16 id, void* data, ByteCount size,
                         Boolean currentlyNative, void* refcon);

// Swaps one resource of a registered type; types without a row are left as they are.
// Answers true.
bool FlipResourceData(bool fileToNative, uint32_t type, int16_t id, int32_t size, void* data);

// The default container swap procedure: false for a '#GRP' of bad size and for types that
// SwapLegacyResourceData does not know (both left unchanged).
bool SwapResourceData(bool fileToNative, uint32_t type, int32_t size, void* data);

// Pseudo-resources of older files: true when the type was handled.
bool SwapLegacyResourceData(bool fileToNative, uint32_t type, int32_t size, void* data);
