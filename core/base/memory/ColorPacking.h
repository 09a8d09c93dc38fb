// Colours packed in 32 bits as 0x00BBGGRR (red in the low byte).
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"

namespace oldmosa {

void UnpackRGB(uint32_t color, uint8_t& red, uint8_t& green, uint8_t& blue);
// Each byte b becomes b * 257 (255 -> 65535).
void UnpackRGBColor(uint32_t color, RGBColor& record);
void MakeRGBColor(uint8_t red, uint8_t green, uint8_t blue, RGBColor& record);

}  // namespace oldmosa
