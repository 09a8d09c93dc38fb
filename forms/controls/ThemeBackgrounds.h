// Theme services shared by controls, form windows and the drawing handlers: window backgrounds by
// window class, look kinds and look colours, grey levels, port colours from colour values, font
// records and HSV colours.
#pragma once

#include <cstdint>

#include "core/base/system/VZkColor.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {
class GCVI_Handler;
}

// The theme brush of a window of the class: active and inactive brushes differ for some classes.
int16_t GetThemeBackgroundBrushForClass(uint32_t windowClass, bool active);
// The brush of the window (plain class when it answers none); brush 1 without a window.
int16_t GetThemeBackgroundBrush(WindowRef window, bool active);
// The window whose background counts as active whatever its state (the design tool bar's).
void SetAlwaysActiveBackgroundWindow(WindowRef window);
// Erases the rectangle of the current port with the background of its window.
void EraseRectWithWindowThemeBackground(const Rect* r);

// Look kind of a handler: the default handler's for null, 6 for the no-handler marker.
int16_t GetLookKindOf(oldmosa::GCVI_Handler* handler);
// The look colour of the index (look kinds 1 to 7, any other 6) as the port's colours.
void SetBackColorFromLook(int32_t index, oldmosa::GCVI_Handler* handler);
void SetForeColorFromLook(int32_t index, oldmosa::GCVI_Handler* handler);

// Sixteen greys: black, white, then 0xEEEE down to 0x1111.
void GetGreyLevelColor(int32_t index, RGBColor* out);
void MakeGreyLevelColor(int32_t index, mosa::VColor& out);

// RGB colour values go to the port as they are; indexed ones through the handler.
void SetPortColorsFromColorValues(const oldmosa::VZkColor& fore, const oldmosa::VZkColor& back,
                                  oldmosa::GCVI_Handler* handler, bool designMode);

struct FormFontRecord {
  int16_t font = 0;
  int16_t size = 0;
  int16_t style = 0;
};
void ApplyFontRecord(const FormFontRecord* record);

// Hue, saturation and value in 0..1 (hue taken modulo 1) to 16-bit channels of 8-bit values.
void HSVToRGB(double hue, double saturation, double value, uint16_t out[3]);
