// Canvas operations: shapes to regions, clipping, then the raster core.
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/gfx/Shapes.h"

namespace gfx {

namespace {
const Region kWideOpen(IntRect{-32767, -32767, 32767, 32767});
}

std::string describe(const IntRect& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
  return buf;
}

std::unique_ptr<Canvas> Canvas::create(int32_t width, int32_t height, int depth) {
  auto s = Surface::create(width, height, depth);
  if (!s) return nullptr;
  return std::make_unique<Canvas>(std::move(s));
}

Canvas::Canvas(std::unique_ptr<Surface> surface) : surface_(std::move(surface)) {
  clip_ = kWideOpen;
  visible_ = Region(portRect());
}

void Canvas::setOrigin(int32_t h, int32_t v) {
  visible_ = visible_.offset(h - originX_, v - originY_);
  originX_ = h;
  originY_ = v;
  drawableValid_ = false;
}

const Region& Canvas::drawable() const {
  if (!drawableValid_) {
    drawable_ = Region(portRect()).intersect(visible_).intersect(clip_);
    drawableValid_ = true;
  }
  return drawable_;
}

void Canvas::record(const std::string& line) {
  if (recorder) recorder->log(line);
}

Paint Canvas::paintFor(const Pattern& pattern, int16_t mode) const {
  Paint p;
  p.pattern = pattern;
  p.phaseX = originX_;
  p.phaseY = originY_;
  p.fore = fore.argb();
  p.back = back.argb();
  p.hilite = hilite.argb();
  if (mode == kHilite)
    p.mode = kHilite;
  else if (mode >= 0 && mode <= 15)
    p.mode = static_cast<int16_t>(mode | 8);
  else
    p.mode = kPatCopy;
  return p;
}

namespace {

const char* verbName(Verb v) {
  switch (v) {
    case Verb::kFrame: return "frame";
    case Verb::kPaint: return "paint";
    case Verb::kErase: return "erase";
    case Verb::kInvert: return "invert";
    default: return "fill";
  }
}

}  // namespace

void Canvas::fillShape(Verb verb, const Region& shape, const Pattern* pattern) {
  const Region area = shape.intersect(drawable()).offset(-originX_, -originY_);
  if (area.empty()) return;
  switch (verb) {
    case Verb::kInvert: invertRegion(*surface_, area); return;
    case Verb::kErase: fillRegion(*surface_, area, paintFor(backPattern, kPatCopy)); return;
    case Verb::kFill: fillRegion(*surface_, area, paintFor(pattern ? *pattern : fillPattern, kPatCopy)); return;
    default: fillRegion(*surface_, area, paintFor(pen.pattern, pen.mode)); return;
  }
}

void Canvas::drawRect(Verb verb, const IntRect& r, const Pattern* pattern) {
  if (recorder) record(std::string(verbName(verb)) + "Rect " + describe(r));
  if (!drawing() || r.empty()) return;
  const Region& d = drawable();
  if (!d.isRect() || verb == Verb::kInvert) {
    fillShape(verb, verb == Verb::kFrame ? frameRectRegion(r, pen.width, pen.height) : Region(r), pattern);
    return;
  }
  // Rectangular clip: fill straight into the surface, the frame as four disjoint strips.
  const IntRect clipS = toSurface(d.bounds());
  Paint paint = verb == Verb::kErase  ? paintFor(backPattern, kPatCopy)
                : verb == Verb::kFill ? paintFor(pattern ? *pattern : fillPattern, kPatCopy)
                                      : paintFor(pen.pattern, pen.mode);
  const IntRect rs = toSurface(r);
  if (verb != Verb::kFrame) {
    fillRect(*surface_, rs.intersect(clipS), paint);
    return;
  }
  if (pen.width <= 0 || pen.height <= 0) return;
  if (rs.width() <= 2 * pen.width || rs.height() <= 2 * pen.height) {
    fillRect(*surface_, rs.intersect(clipS), paint);
    return;
  }
  const IntRect strips[4] = {
      {rs.left, rs.top, rs.right, rs.top + pen.height},
      {rs.left, rs.bottom - pen.height, rs.right, rs.bottom},
      {rs.left, rs.top + pen.height, rs.left + pen.width, rs.bottom - pen.height},
      {rs.right - pen.width, rs.top + pen.height, rs.right, rs.bottom - pen.height},
  };
  for (const auto& s : strips) fillRect(*surface_, s.intersect(clipS), paint);
}

void Canvas::drawOval(Verb verb, const IntRect& r, const Pattern* pattern) {
  if (recorder) record(std::string(verbName(verb)) + "Oval " + describe(r));
  if (!drawing()) return;
  fillShape(verb, verb == Verb::kFrame ? frameOvalRegion(r, pen.width, pen.height) : ovalRegion(r), pattern);
}

void Canvas::drawRoundRect(Verb verb, const IntRect& r, int32_t ow, int32_t oh, const Pattern* pattern) {
  if (recorder) record(std::string(verbName(verb)) + "RoundRect " + describe(r) + " " + std::to_string(ow) + "x" +
         std::to_string(oh));
  if (!drawing()) return;
  fillShape(verb, verb == Verb::kFrame ? frameRoundRectRegion(r, ow, oh, pen.width, pen.height)
                                       : roundRectRegion(r, ow, oh),
            pattern);
}

void Canvas::drawRegion(Verb verb, const Region& r, const Pattern* pattern) {
  if (recorder) record(std::string(verbName(verb)) + "Rgn " + describe(r.bounds()) + " rects " + std::to_string(r.rectCount()));
  if (!drawing()) return;
  fillShape(verb, verb == Verb::kFrame ? frameRegion(r, pen.width, pen.height) : r, pattern);
}

void Canvas::hiliteRegion(const Region& r) {
  if (recorder) record("hilite " + describe(r.bounds()));
  if (!drawing()) return;
  const Region area = r.intersect(drawable()).offset(-originX_, -originY_);
  fillRegion(*surface_, area, paintFor(Pattern::solid(), kHilite));
}

void Canvas::setPenSize(int32_t width, int32_t height) {
  if (recorder) record("penSize " + std::to_string(width) + "x" + std::to_string(height));
  pen.width = std::max<int32_t>(width, 0);
  pen.height = std::max<int32_t>(height, 0);
}

void Canvas::setPenMode(int16_t mode) {
  if (recorder) record("penMode " + std::to_string(mode));
  pen.mode = mode;
}

void Canvas::setPenPattern(const Pattern& pattern) {
  if (recorder) {
    char hex[17];
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", pattern.rows[size_t(i)]);
    record(std::string("penPat ") + hex);
  }
  pen.pattern = pattern;
}

void Canvas::penNormal() {
  if (recorder) record("penNormal");
  pen.width = pen.height = 1;
  pen.mode = kPatCopy;
  pen.pattern = Pattern::solid();
}

void Canvas::lineTo(int32_t x, int32_t y) {
  if (recorder) record("line (" + std::to_string(pen.x) + "," + std::to_string(pen.y) + ")-(" + std::to_string(x) + "," +
         std::to_string(y) + ")");
  if (drawing()) fillShape(Verb::kPaint, lineRegion(pen.x, pen.y, x, y, pen.width, pen.height), nullptr);
  pen.x = x;
  pen.y = y;
}

void Canvas::drawText(std::u16string_view s) {
  if (recorder) record("text \"" + toUtf8(s) + "\" at (" + std::to_string(pen.x) + "," + std::to_string(pen.y) + ") " +
         text.family + " " + std::to_string(text.size) + " face " + std::to_string(text.face) + " mode " +
         std::to_string(text.mode));
  TextEngine& eng = textEngine();
  const FontRequest f = font();
  const int32_t width = eng.measure(f, s);
  const bool hooked = textHook && drawing() && !s.empty() && textHook(*this, s);
  if (drawing() && !s.empty() && !hooked) {
    const FontMetrics m = eng.metrics(f);
    const int32_t pad = std::max<int32_t>(4, text.size / 2);
    const IntRect box{pen.x - pad, pen.y - m.ascent - pad, pen.x + width + pad, pen.y + m.descent + pad};
    // Not emulated: the not-forms draw as their plain forms; modes past 15 (transparent...) draw as or.
    const int mode = text.mode >= 0 && text.mode <= 15 ? (text.mode & 3) : kSrcOr;
    if (mode == kSrcCopy) {
      Paint p = paintFor(Pattern::clear(), kPatCopy);
      const Region cell = Region(IntRect{pen.x, pen.y - m.ascent, pen.x + width, pen.y + m.descent});
      fillRegion(*surface_, cell.intersect(drawable()).offset(-originX_, -originY_), p);
    }
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, box.width(), box.height());
    if (cairo_surface_status(a8) == CAIRO_STATUS_SUCCESS) {
      cairo_t* cr = cairo_create(a8);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      eng.render(f, s, cr, pen.x - box.left, pen.y - box.top);
      cairo_destroy(cr);
      cairo_surface_flush(a8);
      const uint8_t* cov = cairo_image_surface_get_data(a8);
      const int stride = cairo_image_surface_get_stride(a8);
      const uint32_t ink = mode == kSrcBic ? back.argb() : fore.argb();
      const Region area = Region(box).intersect(drawable()).offset(-originX_, -originY_);
      const IntRect sb = surface_->bounds();
      const IntRect boxS = toSurface(box);
      for (const auto& band : area.bands())
        for (const auto& span : band.spans)
          for (int32_t y = std::max(band.top, sb.top); y < std::min(band.bottom, sb.bottom); ++y) {
            uint32_t* row = surface_->row(y);
            const uint8_t* crow = cov + static_cast<size_t>(y - boxS.top) * stride;
            for (int32_t x = std::max(span.left, sb.left); x < std::min(span.right, sb.right); ++x) {
              const uint32_t a = crow[x - boxS.left];
              if (!a) continue;
              if (mode == kSrcXor) {
                if (a >= 128) row[x] ^= 0x00FFFFFF;
                continue;
              }
              const uint32_t d = row[x];
              auto ch = [&](int sh) { return (((ink >> sh & 0xFF) * a + (d >> sh & 0xFF) * (255 - a) + 127) / 255) << sh; };
              row[x] = surface_->quantize(0xFF000000 | ch(16) | ch(8) | ch(0));
            }
          }
    }
    cairo_surface_destroy(a8);
  }
  pen.x += width;
}

void Canvas::copyBits(const Canvas& src, const IntRect& srcRect, const IntRect& dstRect, int16_t mode,
                      const Region* maskRgn, const Surface* mask, const IntRect& maskRect, const Canvas* colours,
                      bool clipped) {
  if (recorder) record("copyBits " + describe(srcRect) + " -> " + describe(dstRect) + " mode " + std::to_string(mode) +
         (mask ? " masked" : ""));
  if (!drawing()) return;
  Region clipL = clipped ? drawable() : Region(portRect());
  if (maskRgn) clipL = clipL.intersect(*maskRgn);
  const Canvas& cs = colours ? *colours : *this;
  BlitOptions o;
  o.mode = mode;
  o.fore = cs.fore.argb();
  o.back = cs.back.argb();
  o.opColor = cs.opColor.argb();
  o.mask = mask;
  o.maskRect = maskRect;
  gfx::copyBits(src.surface(), src.toSurface(srcRect), *surface_, toSurface(dstRect), clipL.offset(-originX_, -originY_),
                o);
}

Region Canvas::scrollRect(const IntRect& r, int32_t dx, int32_t dy) {
  if (recorder) record("scrollRect " + describe(r) + " by (" + std::to_string(dx) + "," + std::to_string(dy) + ")");
  const Region area = Region(r).intersect(drawable());
  if (!drawing()) return area.subtract(area.offset(dx, dy));
  const Region uncoveredS = scrollArea(*surface_, area.offset(-originX_, -originY_), dx, dy);
  fillRegion(*surface_, uncoveredS, paintFor(backPattern, kPatCopy));
  return uncoveredS.offset(originX_, originY_);
}

}  // namespace gfx
