// Small drawing and clipboard operations shared by the user interface: the standard fill
// patterns, text at a point, flushing buffered ports, visible bounds, the scrap, and the type and
// creator of a package.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/scrap/Scrap.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

// Fills the table of light grey, grey, black and white once; later calls do nothing.
void InitQDPatterns();
// Whether the table was filled (InitQDPatterns ran).
bool QDPatternsFilled();
const Pattern* GetQDLightGrayPattern();
const Pattern* GetQDGrayPattern();
const Pattern* GetQDBlackPattern();
const Pattern* GetQDWhitePattern();

// Moves the current port's pen to (x, y) and draws the bytes.
void DrawTextAt(const void* text, int16_t length, int16_t x, int16_t y);
void FlushPortIfBuffered(CGrafPtr port);
// The window's port, or the current port for null.
void FlushWindowPort(WindowRef window);
// The bounds of the port's visible region; nothing unless both are given.
void GetPortVisibleBounds(CGrafPtr port, Rect* bounds);
void GetWindowVisibleBounds(WindowRef window, Rect* bounds);
void ReleaseCFPair(CFTypeRef first, CFTypeRef second);

// The scrap taken at start-up.
void RememberCurrentScrap();
bool ScrapHasFlavor(ScrapFlavorType flavor);
// The flavour's size (no handle) or its bytes in the handle, resized; the error empties the handle.
int32_t GetScrapFlavor(Handle handle, ScrapFlavorType flavor);

// The package type and creator of a package folder (its "Contents/PkgInfo", else the
// CFBundlePackageType and CFBundleSignature of "Contents/Info.plist"); both outputs are 0 first.
// False for a null reference or a folder that is not a package.
bool GetBundlePackageInfo(const FSRef* ref, OSType* type, OSType* creator);

}  // namespace oldmosa
