// Colours packed in 32 bits as 0x00BBGGRR (red in the low byte).
#pragma once

#include <cstdint>

namespace oldmosa {

inline void UnpackRGB(uint32_t color, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = uint8_t(color & 0xFF);
  green = uint8_t((color >> 8) & 0xFF);
  blue = uint8_t((color >> 16) & 0xFF);
}

// Into a 16-bit-per-channel record (QuickDraw's RGBColor): each byte b becomes b * 257.
template <class ColorRecord>
void MakeRGBColor(uint8_t red, uint8_t green, uint8_t blue, ColorRecord& record) {
  record.red = uint16_t(red * 257);
  record.green = uint16_t(green * 257);
  record.blue = uint16_t(blue * 257);
}

template <class ColorRecord>
void UnpackRGBColor(uint32_t color, ColorRecord& record) {
  uint8_t r, g, b;
  UnpackRGB(color, r, g, b);
  MakeRGBColor(r, g, b, record);
}

}  // namespace oldmosa
