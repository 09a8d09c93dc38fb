// Scrap Manager stand-in: one in-process clipboard holding typed flavours. Not emulated: other
// processes, promised flavours, scrap notifications.
#pragma once

#include "platform/mac/MacTypes.h"

typedef struct OpaqueScrapRef* ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;

enum : ScrapFlavorFlags { kScrapFlavorMaskNone = 0 };
enum : OSStatus { noScrapErr = -100, noTypeErr = -102 };

// The one clipboard.
OSStatus GetCurrentScrap(ScrapRef* scrap);
// Empties it (a new scrap reference replaces the old one).
OSStatus ClearCurrentScrap();
// Adds or replaces a flavour (the bytes are copied).
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags flags, Size size, const void* data);
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags* flags);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavor, Size* size);
// Copies at most *size bytes; *size becomes the number copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavor, Size* size, void* destination);
