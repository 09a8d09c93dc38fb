// Pixel loops of the raster core.
#include "platform/gfx/Raster.h"

#include <vector>

namespace gfx {

namespace {

constexpr uint32_t kRGB = 0x00FFFFFF;

template <class RowFn>
void forEachSpan(Surface& s, const Region& area, RowFn fn) {
  const IntRect sb = s.bounds();
  for (const auto& band : area.bands()) {
    const int32_t y0 = std::max(band.top, sb.top), y1 = std::min(band.bottom, sb.bottom);
    for (const auto& span : band.spans) {
      const int32_t x0 = std::max(span.left, sb.left), x1 = std::min(span.right, sb.right);
      if (x0 >= x1) continue;
      for (int32_t y = y0; y < y1; ++y) fn(s.row(y), y, x0, x1);
    }
  }
}

void fillRow(uint32_t* p, int32_t y, int32_t x0, int32_t x1, const Paint& paint, uint32_t fore, uint32_t back,
             uint32_t hilite) {
  if (paint.mode == kHilite) {
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t c = p[x] & kRGB;
      if (c == (back & kRGB))
        p[x] = hilite;
      else if (c == (hilite & kRGB))
        p[x] = back;
    }
    return;
  }
  uint8_t bits = paint.pattern.rows[static_cast<uint32_t>(y + paint.phaseY) & 7];
  if (paint.mode & 4) bits = static_cast<uint8_t>(~bits);
  const int op = paint.mode & 3;
  // Rotate so that bit 7 belongs to x0.
  const int shift = static_cast<int>(static_cast<uint32_t>(x0 + paint.phaseX) & 7);
  const uint8_t rot = static_cast<uint8_t>(bits << shift | bits >> ((8 - shift) & 7));
  if (bits == 0xFF || bits == 0x00) {
    const bool on = bits == 0xFF;
    switch (op) {
      case 0: std::fill(p + x0, p + x1, on ? fore : back); break;
      case 1: if (on) std::fill(p + x0, p + x1, fore); break;
      case 2: if (on) for (int32_t x = x0; x < x1; ++x) p[x] ^= kRGB; break;
      default: if (on) std::fill(p + x0, p + x1, back); break;
    }
    return;
  }
  for (int32_t x = x0, i = 0; x < x1; ++x, ++i) {
    const bool on = rot >> (7 - (i & 7)) & 1;
    switch (op) {
      case 0: p[x] = on ? fore : back; break;
      case 1: if (on) p[x] = fore; break;
      case 2: if (on) p[x] ^= kRGB; break;
      default: if (on) p[x] = back; break;
    }
  }
}

}  // namespace

void fillRegion(Surface& s, const Region& area, const Paint& paint) {
  const uint32_t fore = s.quantize(paint.fore), back = s.quantize(paint.back), hilite = s.quantize(paint.hilite);
  forEachSpan(s, area, [&](uint32_t* p, int32_t y, int32_t x0, int32_t x1) {
    fillRow(p, y, x0, x1, paint, fore, back, hilite);
  });
}

void fillRect(Surface& s, const IntRect& r, const Paint& paint) {
  const IntRect c = r.intersect(s.bounds());
  if (c.empty()) return;
  const uint32_t fore = s.quantize(paint.fore), back = s.quantize(paint.back), hilite = s.quantize(paint.hilite);
  for (int32_t y = c.top; y < c.bottom; ++y) fillRow(s.row(y), y, c.left, c.right, paint, fore, back, hilite);
}

void invertRegion(Surface& s, const Region& area) {
  forEachSpan(s, area, [](uint32_t* p, int32_t, int32_t x0, int32_t x1) {
    for (int32_t x = x0; x < x1; ++x) p[x] ^= kRGB;
  });
}

namespace {

uint32_t mix(uint32_t a, uint32_t b, uint32_t wr, uint32_t wg, uint32_t wb) {
  // a weighted by w (0..255), b by the rest; per channel, rounded.
  auto ch = [](uint32_t x, uint32_t y, int sh, uint32_t w) {
    const uint32_t cx = x >> sh & 0xFF, cy = y >> sh & 0xFF;
    return ((cx * w + cy * (255 - w) + 127) / 255) << sh;
  };
  return 0xFF000000 | ch(a, b, 16, wr) | ch(a, b, 8, wg) | ch(a, b, 0, wb);
}

}  // namespace

void copyBits(const Surface& src, const IntRect& srcRect, Surface& dst, const IntRect& dstRect, const Region& clip,
              const BlitOptions& o) {
  if (srcRect.empty() || dstRect.empty()) return;
  const Region area = clip.intersect(Region(dstRect.intersect(dst.bounds())));
  if (area.empty()) return;
  // Overlapping copies read from a snapshot of the source rectangle.
  std::vector<uint32_t> snapshot;
  const IntRect sr = srcRect.intersect(src.bounds());
  const bool same = &src == &dst;
  if (same && !sr.empty()) {
    snapshot.resize(static_cast<size_t>(sr.width()) * sr.height());
    for (int32_t y = sr.top; y < sr.bottom; ++y)
      std::copy(src.row(y) + sr.left, src.row(y) + sr.right, snapshot.begin() + (size_t)(y - sr.top) * sr.width());
  }
  auto srcPixel = [&](int32_t x, int32_t y, bool& ok) -> uint32_t {
    ok = x >= sr.left && x < sr.right && y >= sr.top && y < sr.bottom;
    if (!ok) return 0;
    return same ? snapshot[(size_t)(y - sr.top) * sr.width() + (x - sr.left)] : src.row(y)[x];
  };
  const bool scaled = srcRect.width() != dstRect.width() || srcRect.height() != dstRect.height();
  const uint32_t fore = o.fore | 0xFF000000, back = o.back | 0xFF000000;
  const int32_t dw = dstRect.width(), dh = dstRect.height();
  forEachSpan(dst, area, [&](uint32_t* p, int32_t y, int32_t x0, int32_t x1) {
    const int32_t sy = scaled ? srcRect.top + static_cast<int32_t>((int64_t)(y - dstRect.top) * srcRect.height() / dh)
                              : srcRect.top + (y - dstRect.top);
    int32_t my = 0;
    if (o.mask) my = o.maskRect.top + static_cast<int32_t>((int64_t)(y - dstRect.top) * o.maskRect.height() / dh);
    for (int32_t x = x0; x < x1; ++x) {
      const int32_t sx = scaled
                             ? srcRect.left + static_cast<int32_t>((int64_t)(x - dstRect.left) * srcRect.width() / dw)
                             : srcRect.left + (x - dstRect.left);
      bool ok;
      uint32_t s = srcPixel(sx, sy, ok);
      if (!ok) continue;
      uint32_t wr = 255, wg = 255, wb = 255;
      if (o.mask) {
        const int32_t mx = o.maskRect.left + static_cast<int32_t>((int64_t)(x - dstRect.left) * o.maskRect.width() / dw);
        const uint32_t m = o.mask->pixel(mx, my);
        if (!(mx >= 0 && my >= 0 && mx < o.mask->width() && my < o.mask->height())) continue;
        wr = 255 - (m >> 16 & 0xFF);
        wg = 255 - (m >> 8 & 0xFF);
        wb = 255 - (m & 0xFF);
        if (wr == 0 && wg == 0 && wb == 0) continue;
      }
      if (src.depth() == 1) s = (s & kRGB) == 0 ? fore : back;
      const uint32_t d = p[x];
      uint32_t r;
      if (o.mode == kTransparent) {
        if ((s & kRGB) == (back & kRGB)) continue;
        r = s;
      } else if (o.mode == kBlend) {
        r = mix(s, d, o.opColor >> 16 & 0xFF, o.opColor >> 8 & 0xFF, o.opColor & 0xFF);
      } else {
        const uint32_t sv = (o.mode & 4) ? (~s & kRGB) : (s & kRGB);
        switch (o.mode & 3) {
          case 0: r = sv; break;
          case 1: r = d & sv; break;                  // set source bits paint
          case 2: r = d ^ (~sv & kRGB); break;        // set source bits invert
          default: r = d | (~sv & kRGB); break;       // set source bits clear to white
        }
        r |= 0xFF000000;
      }
      if (wr != 255 || wg != 255 || wb != 255) r = mix(r, d, wr, wg, wb);
      p[x] = dst.quantize(r);
    }
  });
}

Region scrollArea(Surface& s, const Region& area, int32_t dx, int32_t dy) {
  const Region moved = area.offset(dx, dy);
  const Region target = moved.intersect(area);
  if (!target.empty() && (dx || dy)) {
    BlitOptions o;
    const IntRect sb = s.bounds();
    copyBits(s, sb, s, sb.offset(dx, dy), target, o);
  }
  return area.subtract(moved);
}

}  // namespace gfx
