// The few CoreFoundation strings and arrays that the Navigation Services layer takes and gives:
// counted immutable UTF-16 strings and arrays that retain their values.
#pragma once

#include "platform/mac/MacTypes.h"

typedef const struct __CFString* CFStringRef;
typedef const struct __CFArray* CFArrayRef;
typedef struct __CFArray* CFMutableArrayRef;
typedef const void* CFTypeRef;
typedef intptr_t CFIndex;
typedef const struct __CFAllocator* CFAllocatorRef;
struct CFRange {
  CFIndex location;
  CFIndex length;
};

constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// Null when chars is null with a nonzero count or numChars is negative.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
// Bytes in Mac Roman (encoding 0, the only one supported); null for another encoding.
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, UInt32 encoding);
CFIndex CFStringGetLength(CFStringRef theString);
// Copies the units of range; a range outside the string copies nothing.
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);

// Arrays hold CF objects and retain them.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef alloc, CFIndex capacity, const void* callBacks);
void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value);
CFIndex CFArrayGetCount(CFArrayRef theArray);
// Null outside the range.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);

CFTypeRef CFRetain(CFTypeRef cf);
// Null is ignored (the system's would crash).
void CFRelease(CFTypeRef cf);
// Live CF objects, for leak checks in tests.
CFIndex CFLiveObjectCount();
