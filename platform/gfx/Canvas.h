// A drawing port's state over a surface, and its drawing operations in local coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Raster.h"
#include "platform/gfx/Recorder.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/TextEngine.h"

namespace gfx {

// 16-bit colour channels; a pixel keeps the high byte of each.
struct RGB16 {
  uint16_t red = 0, green = 0, blue = 0;
  uint32_t argb() const { return 0xFF000000u | (red >> 8) << 16 | (green >> 8) << 8 | (blue >> 8); }
  static RGB16 fromArgb(uint32_t c) {
    return {static_cast<uint16_t>((c >> 16 & 0xFF) * 257), static_cast<uint16_t>((c >> 8 & 0xFF) * 257),
            static_cast<uint16_t>((c & 0xFF) * 257)};
  }
  bool operator==(const RGB16&) const = default;
};

struct PenState {
  int32_t x = 0, y = 0;  // pen location
  int32_t width = 1, height = 1;
  int16_t mode = kPatCopy;
  Pattern pattern = Pattern::solid();
};

struct TextState {
  std::string family = "Geneva";
  int16_t size = 12, face = 0, mode = kSrcOr;
};

enum class Verb { kFrame, kPaint, kErase, kInvert, kFill };

class Canvas {
 public:
  // A canvas with its own white surface, local (0, 0) at its top-left pixel; null when the surface
  // cannot be made.
  static std::unique_ptr<Canvas> create(int32_t width, int32_t height, int depth = 32);
  explicit Canvas(std::unique_ptr<Surface> surface);

  Surface& surface() { return *surface_; }
  const Surface& surface() const { return *surface_; }

  // Local coordinates: the surface's pixel (0, 0) sits at local (originX, originY).
  IntRect portRect() const { return surface_->bounds().offset(originX_, originY_); }
  int32_t originX() const { return originX_; }
  int32_t originY() const { return originY_; }
  // Moves the local coordinate system so that the top-left pixel is (h, v); the visible region moves
  // with it, the clip region does not (it keeps its local coordinates).
  void setOrigin(int32_t h, int32_t v);
  IntRect toSurface(const IntRect& r) const { return r.offset(-originX_, -originY_); }

  const Region& clip() const { return clip_; }
  void setClip(Region r) { clip_ = std::move(r), drawableValid_ = false; }
  const Region& visible() const { return visible_; }
  void setVisible(Region r) { visible_ = std::move(r), drawableValid_ = false; }
  // What drawing may touch, in local coordinates: port rectangle, visible and clip regions.
  const Region& drawable() const;

  PenState pen;
  Pattern backPattern = Pattern::clear();
  Pattern fillPattern = Pattern::solid();
  RGB16 fore{0, 0, 0};
  RGB16 back{0xFFFF, 0xFFFF, 0xFFFF};
  RGB16 hilite{0x9999, 0x9999, 0xFFFF};
  RGB16 opColor{0x8080, 0x8080, 0x8080};
  TextState text;
  TextEngine* engine = nullptr;  // null: the default engine
  Recorder* recorder = nullptr;
  // Text of a printed page: called with each run at the pen (local coordinates) before it is drawn;
  // answering true leaves the run to the hook (the page's document draws it as text, not pixels).
  std::function<bool(const Canvas&, std::u16string_view)> textHook;

  // Shapes. kFrame draws the outline with the pen, kPaint fills with the pen pattern and mode, kErase
  // with the background pattern, kFill with the given pattern (copy), kInvert inverts.
  void drawRect(Verb verb, const IntRect& r, const Pattern* pattern = nullptr);
  void drawOval(Verb verb, const IntRect& r, const Pattern* pattern = nullptr);
  void drawRoundRect(Verb verb, const IntRect& r, int32_t ovalWidth, int32_t ovalHeight,
                     const Pattern* pattern = nullptr);
  void drawRegion(Verb verb, const Region& r, const Pattern* pattern = nullptr);
  // Swaps the background and highlight colours inside the rectangle or region.
  void hiliteRegion(const Region& r);
  // Pen setters: the recording canvas logs each call ("penSize 2x2", "penMode 8",
  // "penPat 55AA55AA55AA55AA", "penNormal"), also when the value does not change.
  void setPenSize(int32_t width, int32_t height);
  void setPenMode(int16_t mode);
  void setPenPattern(const Pattern& pattern);
  // Size 1x1, pattern copy, solid.
  void penNormal();
  void moveTo(int32_t x, int32_t y) { pen.x = x, pen.y = y; }
  // Draws from the pen location to (x, y) with the pen and moves the pen there.
  void lineTo(int32_t x, int32_t y);

  TextEngine& textEngine() const { return engine ? *engine : defaultTextEngine(); }
  FontRequest font() const { return {text.family, text.size, text.face}; }
  FontMetrics fontMetrics() const { return textEngine().metrics(font()); }
  int32_t textWidth(std::u16string_view s) const { return textEngine().measure(font(), s); }
  // Draws the run at the pen (baseline) in the text mode and advances the pen by its width. Modes:
  // or draws the glyphs in the fore colour; copy first fills the run's cell with the back colour;
  // xor inverts the glyph pixels (exactly self-inverse); bic draws them in the back colour.
  void drawText(std::u16string_view s);

  // Copies srcRect of src (its local coordinates) to dstRect here, clipped to maskRgn when given and
  // to drawable() (or only to the port rectangle when clipped is false); mask/maskRect as BlitOptions.
  // The fore, back and op colours come from colours (this canvas when null).
  void copyBits(const Canvas& src, const IntRect& srcRect, const IntRect& dstRect, int16_t mode,
                const Region* maskRgn = nullptr, const Surface* mask = nullptr, const IntRect& maskRect = {},
                const Canvas* colours = nullptr, bool clipped = true);
  // Moves the pixels of r (clipped to drawable()) by (dx, dy), erases what was uncovered and answers it.
  Region scrollRect(const IntRect& r, int32_t dx, int32_t dy);

  uint32_t pixelAt(int32_t x, int32_t y) const { return surface_->pixel(x - originX_, y - originY_); }
  bool savePNG(const std::string& path) const { return surface_->savePNG(path); }

 private:
  void fillShape(Verb verb, const Region& shape, const Pattern* pattern);
  void record(const std::string& line);
  bool drawing() const { return !(recorder && recorder->logOnly); }
  Paint paintFor(const Pattern& pattern, int16_t mode) const;

  std::unique_ptr<Surface> surface_;
  int32_t originX_ = 0, originY_ = 0;
  Region clip_;
  Region visible_;
  mutable Region drawable_;
  mutable bool drawableValid_ = false;
};

std::string describe(const IntRect& r);

}  // namespace gfx
