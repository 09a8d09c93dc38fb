// Classic colour numbers of older form objects: eight basic colours, palette entries of the
// application's 'pltt' 1010 and the automatic colours 1000 (foreground) and 1001 (background).
#pragma once

#include <cstdint>

#include "core/base/system/VZkColor.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

constexpr int16_t kAutomaticForeground = 1000;
constexpr int16_t kAutomaticBackground = 1001;

// 0x00RRGGBB from the high byte of each channel.
uint32_t PackRGBColor(const RGBColor& color);
// Entry index (from 0) of the palette: a negative index or one at or beyond the count gives the
// last entry; 0 when the palette is missing or empty.
uint32_t GetPaletteColor(int32_t index);
// The description's colours from two classic numbers; the automatic colours only clear the index.
void SetDrawingSpecColors(int16_t foreground, int16_t background, VZkDrawingSpec& spec);
// The packed colours of two numbers; automatic foreground -1, automatic background -2.
void GetColorCodesRGB(int16_t foreground, int16_t background, int32_t* foregroundRGB, int32_t* backgroundRGB);
// Forgets the cached palette (tests, and a change of application resource file).
void ResetPaletteCache();

}  // namespace oldmosa
