// Small stateless conversions between the older class library, the framework and the toolbox:
// file errors, text styles, modifiers, justification, keys, rectangles and ASCII string
// searches. The event conversions work from the event records (no Carbon event references).
#pragma once

#include <cstdint>

#include "core/graphics/VRect.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/graphics/VGraphicTypes.h"
#include "platform/mosa/ui/VKeyEvent.h"

// A framework file error of component 'mosa' as the language's file error number; -1 else.
int32_t MapFrameworkFileError(mosa::VError error);

// QuickDraw style bits and the framework's font-face bits, bit by bit.
uint32_t QDStyleToFontFace(uint32_t style);
uint32_t FontFaceToQDStyle(uint32_t face);

uint16_t FrameworkModifiersToMac(uint32_t modifiers);
uint32_t MacModifiersToFramework(uint16_t flags);
uint32_t MaskModifiersForMenu(uint32_t modifiers);
uint16_t KeyEventToMacModifiers(const mosa::VKeyEvent& event);

int32_t JustificationToFramework(int32_t justification);
int32_t JustificationFromFramework(int32_t justification);

// Virtual key code (US layout) in the high byte, Mac character in the low byte.
uint16_t EventToMacKey(const mosa::VKeyEvent& event);

mosa::VRect QDRectToVRect(const Rect& r);
Rect VRectToQDRect(mosa::VRect r);
// The older library's rectangle: left, top, width and height copied.
mosa::VRect ClassicRectToVRect(const oldmosa::VRect& r);
// Sets the region to the rectangle of VRectToQDRect; nothing without a region.
void VRectToRegion(const mosa::VRect& r, RgnHandle region);

// The QuickDraw number of a font family name; 0 for a null or empty name.
int16_t GetFontNumberFromName(const mosa::VString& name);
// The family name of a font number; with useStandardFonts, 0 and 1 name the standard system
// and application fonts.
void GetFontNameFromNumber(int16_t number, mosa::VString& name, bool useStandardFonts);

// 1-based position of the first occurrence of the pattern (Knuth-Morris-Pratt), 0 when absent
// or longer than the text; without case, A-Z equal a-z (no other folding).
int32_t FindVStringInVString(const mosa::VString& text, const mosa::VString& pattern, bool withCase);
int32_t FindCStringInVString(const mosa::VString& text, const char* pattern, bool withCase);
int32_t FindCStringInUniString(const UniChar* text, int32_t length, const char* pattern, bool withCase);
// Same length and characters with A-Z folded; null or empty strings are never equal.
bool EqualVStringsASCIINoCase(const mosa::VString& a, const mosa::VString& b);
bool EqualVStringCStringASCIINoCase(const mosa::VString& a, const char* b);
bool EqualUniStringCStringASCIINoCase(const UniChar* a, int32_t length, const char* b);

// A signal handler that does nothing.
void IgnoreSignal(int signal);
