// Appearance Manager stand-in: our deterministic theme module. Theme buttons, frames, menus,
// separators, focus rings, scroll-bar arrows and tracks draw into the current port's canvas
// (and log one line each to the canvas's recorder when it has one); theme brushes, text colours,
// fonts, metrics, the accent colour table and the highlight colour answer fixed values. Whether
// the appearance services are present, and their version, is a setting.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace mac {

struct AppearanceSettings {
  bool present = true;       // Gestalt 'appr' bit 0
  int32_t version = 0x0110;  // Gestalt 'apvr'
  RGBColor hilite{0x9999, 0x9999, 0xFFFF};
  bool proportionalThumb = true;
  bool arrowsTogether = false;
  // The accent colour table: entries used only when there are at least 8.
  int32_t accentCount = 0;
  RGBColor accents[8] = {};
};
void SetAppearanceSettings(const AppearanceSettings& settings);
const AppearanceSettings& GetAppearanceSettings();

// Scroll bars of the Control Manager stand-in drawn and hit-tested by the theme module, with the
// geometry the theme's scroll-bar arrows and track use.
void InstallThemeControlLook();

}  // namespace mac

typedef uint32_t ThemeDrawState;
typedef uint16_t ThemeButtonKind;
typedef uint16_t ThemeButtonValue;
typedef uint16_t ThemeButtonAdornment;
typedef int16_t ThemeBrush;
typedef int16_t ThemeTextColor;
typedef uint16_t ThemeFontID;
enum : ThemeFontID { kThemeCurrentPortFont = 200 };
typedef uint32_t ThemeMetric;
typedef uint16_t ThemeMenuState;
typedef uint16_t ThemeMenuItemType;
typedef uint8_t ThemeTrackEnableState;
typedef uint8_t ThemeTrackPressState;

enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };
enum : ThemeButtonKind {
  kThemeCheckBox = 1,
  kThemeRadioButton = 2,
  kThemePopupButton = 5,
  kThemeDisclosureButton = 6,
  kThemeSmallBevelButton = 8,
  kThemeListHeaderButton = 10,
  kThemeSmallCheckBox = 13,
  kThemeSmallRadioButton = 14,
};
enum : ThemeButtonAdornment {
  kThemeAdornmentNone = 0,
  kThemeAdornmentDrawIndicatorOnly = 0x20,
  kThemeAdornmentLeftNeighborSelected = 0x40,
  kThemeAdornmentRightNeighborSelected = 0x80,
  kThemeAdornmentHeaderButtonSortUp = 0x100,
};
enum : ThemeTrackEnableState { kThemeTrackActive = 0, kThemeTrackNothingToScroll = 2, kThemeTrackInactive = 3 };
enum : uint32_t { kThemeScrollBar = 0 };
enum : uint16_t { kThemeTrackHorizontal = 1, kThemeTrackShowThumb = 4 };
enum : ThemeMetric {
  kThemeMetricScrollBarWidth = 0,
  kThemeMetricListHeaderHeight = 20,
  kThemeMetricDisclosureTriangleHeight = 25,
  kThemeMetricDisclosureTriangleWidth = 26,
};

struct ThemeButtonDrawInfo {
  ThemeDrawState state = 0;
  ThemeButtonValue value = 0;
  ThemeButtonAdornment adornment = 0;
};

struct ThemeTrackDrawInfo {
  uint32_t kind = kThemeScrollBar;
  Rect bounds{};
  int32_t min = 0, max = 0, value = 0;
  uint32_t reserved = 0;
  uint16_t attributes = 0;
  ThemeTrackEnableState enableState = 0;
  uint8_t filler1 = 0;
  int32_t viewsize = 0;            // scroll bars: the page size, 0 for a fixed thumb
  ThemeTrackPressState pressState = 0;
};

// Called with the label rectangle of a check box or radio button and the caller's value.
typedef void (*ThemeButtonDrawProcPtr)(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                                       uintptr_t userData, int16_t depth, Boolean isColorDev);
// Called to erase behind a button; null erases with the port's background.
typedef void (*ThemeEraseProcPtr)(const Rect* bounds, uintptr_t eraseData, int16_t depth, Boolean isColorDev);

OSErr Gestalt(OSType selector, SInt32* response);
void LMGetHiliteRGB(RGBColor* color);
OSStatus GetThemeAccentColors(CTabHandle* colors);
OSStatus GetThemeMetric(ThemeMetric metric, SInt32* value);
// Thumb style 1 proportional, 0 fixed; arrow style 1 both arrows together, 0 one at each end.
OSStatus GetThemeScrollBarThumbStyle(uint16_t* style);
OSStatus GetThemeScrollBarArrowStyle(uint16_t* style);
OSStatus GetThemeBrushAsColor(ThemeBrush brush, int16_t depth, Boolean colorDev, RGBColor* color);
OSStatus GetThemeTextColor(ThemeTextColor color, int16_t depth, Boolean colorDev, RGBColor* out);
OSStatus GetThemeFont(ThemeFontID font, int16_t script, Str255 name, int16_t* size, Style* style);
// The port's background colour becomes the brush's.
OSStatus SetThemeBackground(ThemeBrush brush, int16_t depth, Boolean colorDev);

OSStatus DrawThemeEditTextFrame(const Rect* bounds, ThemeDrawState state);
OSStatus DrawThemeButton(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                         const ThemeButtonDrawInfo* previous, ThemeEraseProcPtr erase, ThemeButtonDrawProcPtr label,
                         uintptr_t userData);
OSStatus DrawThemeMenuItem(const Rect* menu, const Rect* item, int16_t hitTop, int16_t hitBottom,
                           ThemeMenuState state, ThemeMenuItemType type);
OSStatus DrawThemeMenuTitle(const Rect* menuBar, const Rect* title, ThemeMenuState state);
OSStatus DrawThemeSeparator(const Rect* bounds, ThemeDrawState state);
OSStatus DrawThemeMenuBarBackground(const Rect* bounds, uint16_t state, uint32_t attributes);
OSStatus DrawThemeFocusRect(const Rect* bounds, Boolean hasFocus);
// Draws the arrows of a scroll bar in the bounds and answers the rectangle left for the track.
OSStatus DrawThemeScrollBarArrows(const Rect* bounds, ThemeTrackEnableState enable, ThemeTrackPressState press,
                                  Boolean horizontal, Rect* trackBounds);
OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* info, RgnHandle ghost, ThemeEraseProcPtr erase, uintptr_t data);
// One line of UTF-16 text in the theme font, justified 1 centre, else flush left, in the fore
// colour of the port.
OSStatus DrawThemeTextBox(const char16_t* text, int32_t length, ThemeFontID font, ThemeDrawState state,
                          const Rect* bounds, int16_t justification);
OSStatus GetThemeTextDimensions(const char16_t* text, int32_t length, ThemeFontID font, ThemeDrawState state,
                                int16_t* width, int16_t* height);
// Cuts the end of the text, ending it with an ellipsis, until it is no wider than width.
OSStatus TruncateThemeText(std::u16string& text, ThemeFontID font, ThemeDrawState state, int16_t width,
                           bool* truncated);
