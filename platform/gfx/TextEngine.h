// Measuring and drawing UTF-16 runs: Pango over fontconfig, or fixed metrics for stable layout tests.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace gfx {

// Face bits as QuickDraw numbers them.
enum FaceBits : int16_t { kBold = 1, kItalic = 2, kUnderline = 4, kOutline = 8, kShadow = 16, kCondense = 32, kExtend = 64 };

struct FontRequest {
  std::string family;  // a font name; well-known Mac names map to installed families
  int16_t size = 12;   // pixels
  int16_t face = 0;
};

struct FontMetrics {
  int16_t ascent = 0, descent = 0, widMax = 0, leading = 0;
};

class TextEngine {
 public:
  virtual ~TextEngine() = default;
  virtual FontMetrics metrics(const FontRequest& font) = 0;
  // Advance of the run in whole pixels.
  virtual int32_t measure(const FontRequest& font, std::u16string_view text) = 0;
  // Paints the run's coverage into cr (an 8-bit alpha target) with its baseline starting at (x, y).
  virtual void render(const FontRequest& font, std::u16string_view text, cairo_t* cr, double x, double y) = 0;
  // Whether a font of that name exists (not substituted).
  virtual bool hasFamily(const std::string& family) = 0;
};

// Pango over the installed fonts. Not emulated: outline and shadow faces.
TextEngine& pangoTextEngine();
// Metrics computed by rule from the size, glyphs drawn as boxes: ascent = size - size/4, descent = size/4,
// leading = size/12, widMax = size; each UTF-16 unit advances (size + 1) / 2, one more when bold or
// extended, one less when condensed. Every family exists.
TextEngine& fixedMetricsTextEngine();

// The engine new ports use (Pango unless changed).
TextEngine& defaultTextEngine();
void setDefaultTextEngine(TextEngine& engine);

std::string toUtf8(std::u16string_view text);

}  // namespace gfx
