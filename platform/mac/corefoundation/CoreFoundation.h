// CoreFoundation stand-in: reference-counted strings, numbers, arrays and dictionaries, as far as
// the program and the Navigation Services layer use them. Not emulated: allocators (ignored), custom dictionary
// call-backs (keys and values are always objects, retained), string encodings other than
// UTF-16, UTF-8 and ASCII, every other type.
#pragma once

#include <string>

#include <cstdint>

#include "platform/mac/MacTypes.h"

typedef const void* CFTypeRef;
typedef unsigned long CFTypeID;
typedef long CFIndex;
typedef uint32_t CFStringEncoding;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef const struct __CFArray* CFArrayRef;
typedef struct __CFArray* CFMutableArrayRef;
typedef const struct __CFBundle* CFBundleRef;
struct CFRange {
  CFIndex location;
  CFIndex length;
};

#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)

enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingUnicode = 0x0100,  // UTF-16 units in native order
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100,
};

typedef CFIndex CFNumberType;
enum : CFNumberType { kCFNumberSInt32Type = 3, kCFNumberSInt64Type = 4, kCFNumberDoubleType = 13 };

struct CFDictionaryKeyCallBacks {
  CFIndex version;
};
struct CFDictionaryValueCallBacks {
  CFIndex version;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// Objects start with one reference, the creator's; the last CFRelease destroys them.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
// Live CF objects, for leak checks in tests.
CFIndex CFLiveObjectCount();
// Same type and same contents (strings unit by unit, numbers by value); identity otherwise.
Boolean CFEqual(CFTypeRef a, CFTypeRef b);

CFTypeID CFStringGetTypeID();
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* chars, CFIndex count);
// Null for an encoding that is not emulated or bytes that are not valid in it.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* cString, CFStringEncoding encoding);
// Bytes in Mac Roman (encoding 0, the only one emulated); null for another encoding.
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef allocator, ConstStr255Param pStr, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
// Copies the units of range; a range outside the string copies nothing.
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
// The text and a terminating zero (a zero unit for kCFStringEncodingUnicode) in bufferSize
// bytes; false when it does not fit or cannot be written in the encoding.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

CFTypeID CFNumberGetTypeID();
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);
// False when the value does not fit the type exactly.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);

// Arrays hold CF objects and retain them (call-backs ignored).
CFTypeID CFArrayGetTypeID();
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const void* callBacks);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
CFIndex CFArrayGetCount(CFArrayRef array);
// Null outside the range.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

CFTypeID CFDictionaryGetTypeID();
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
// Adds or replaces the value under the key (both retained).
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
// The value under a key equal to the given one (not retained for the caller), or null.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);

// Bundles: an application package folder ("zkapp.app") whose localisations are the ".lproj"
// folders of its "Contents/Resources" folder. Not emulated: Info.plist keys, bundle URLs,
// executables and code loading, development regions.
CFTypeID CFBundleGetTypeID();
// The bundle of a package folder (POSIX path); null when the folder does not exist.
CFBundleRef CFBundleStandInCreateWithPath(const char* packagePath);
// The program (or a test) names its package; the main bundle is made from it (null: none).
// Not emulated: the system finding the package of the running executable.
void CFBundleStandInSetMainBundlePath(const char* packagePath);
// The main bundle (not retained for the caller); null until a package was named.
CFBundleRef CFBundleGetMainBundle();
// The package folder's POSIX path, empty for null.
const char* CFBundleStandInGetPath(CFBundleRef bundle);
// Names of the ".lproj" folders of Contents/Resources without their extension ("en", "fr-CA"),
// sorted; an empty array when there is none, null for a null bundle.
CFArrayRef CFBundleCopyBundleLocalizations(CFBundleRef bundle);
// The entries of the array that suit the user's languages, best first: the user's language
// is ICU's default locale (the entry equal to its full code, then to its language), else
// "en", else the first entry. Null for a null or empty array.
CFArrayRef CFBundleCopyPreferredLocalizationsFromArray(CFArrayRef localizations);

// Bundle code: the ELF shared object "Contents/MacOS/<name>" (the first regular file of that
// folder), loaded with RTLD_NOW | RTLD_LOCAL. Loading is refused when the executable is not a
// regular file, when resolving its links leads out of the package folder, or when the file or
// a folder between it and the package folder is writable by others. Unloading closes it; a
// bundle's last release unloads it too.
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
void CFBundleUnloadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// The exported function of that name in the loaded executable; null when not loaded or absent.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
// The executable's POSIX path (not checked); empty when "Contents/MacOS" holds no file.
std::string CFBundleStandInGetExecutablePath(CFBundleRef bundle);
