// Colour packing.
#include "core/base/memory/ColorPacking.h"

namespace oldmosa {

void UnpackRGB(uint32_t color, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = uint8_t(color & 0xFF);
  green = uint8_t((color >> 8) & 0xFF);
  blue = uint8_t((color >> 16) & 0xFF);
}

void UnpackRGBColor(uint32_t color, RGBColor& record) {
  uint8_t r, g, b;
  UnpackRGB(color, r, g, b);
  MakeRGBColor(r, g, b, record);
}

void MakeRGBColor(uint8_t red, uint8_t green, uint8_t blue, RGBColor& record) {
  record.red = uint16_t(red * 257);
  record.green = uint16_t(green * 257);
  record.blue = uint16_t(blue * 257);
}

}  // namespace oldmosa
