// Shape rasterisation into regions.
#include "platform/gfx/Shapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gfx {

namespace {

// Horizontal inset of row i (0-based) of an oval w x h: its span is [inset, w - inset).
int32_t ovalRowInset(int32_t w, int32_t h, int32_t i) {
  const double a = w / 2.0, b = h / 2.0;
  const double yc = (i + 0.5) - b;
  const double t = 1.0 - (yc * yc) / (b * b);
  const double half = t > 0 ? a * std::sqrt(t) : 0;
  return static_cast<int32_t>(std::lround(a - half));
}

}  // namespace

Region ovalRegion(const IntRect& r) {
  if (r.empty()) return {};
  return roundRectRegion(r, r.width(), r.height());
}

Region roundRectRegion(const IntRect& r, int32_t ow, int32_t oh) {
  if (r.empty()) return {};
  const int32_t w = r.width(), h = r.height();
  ow = std::min(std::max(ow, 0), w);
  oh = std::min(std::max(oh, 0), h);
  if (ow == 0 || oh == 0) return Region(r);
  std::vector<IntRect> rows;
  rows.reserve(static_cast<size_t>(h));
  const int32_t topPart = oh / 2, bottomPart = oh - oh / 2;
  for (int32_t i = 0; i < h; ++i) {
    int32_t inset = 0;
    if (i < topPart)
      inset = ovalRowInset(ow, oh, i);
    else if (i >= h - bottomPart)
      inset = ovalRowInset(ow, oh, oh - (h - i));
    if (2 * inset < w) rows.push_back({r.left + inset, r.top + i, r.right - inset, r.top + i + 1});
  }
  return Region::fromRects(rows);
}

Region frameRectRegion(const IntRect& r, int32_t pw, int32_t ph) {
  if (r.empty() || pw <= 0 || ph <= 0) return {};
  IntRect inner{r.left + pw, r.top + ph, r.right - pw, r.bottom - ph};
  if (inner.empty()) return Region(r);
  return Region(r).subtract(Region(inner));
}

Region frameOvalRegion(const IntRect& r, int32_t pw, int32_t ph) {
  if (r.empty() || pw <= 0 || ph <= 0) return {};
  IntRect inner{r.left + pw, r.top + ph, r.right - pw, r.bottom - ph};
  return ovalRegion(r).subtract(ovalRegion(inner));
}

Region frameRoundRectRegion(const IntRect& r, int32_t ow, int32_t oh, int32_t pw, int32_t ph) {
  if (r.empty() || pw <= 0 || ph <= 0) return {};
  IntRect inner{r.left + pw, r.top + ph, r.right - pw, r.bottom - ph};
  return roundRectRegion(r, ow, oh).subtract(roundRectRegion(inner, ow - 2 * pw, oh - 2 * ph));
}

Region frameRegion(const Region& r, int32_t pw, int32_t ph) {
  if (pw <= 0 || ph <= 0) return {};
  return r.subtract(r.inset(pw, ph));
}

Region lineRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t pw, int32_t ph) {
  if (pw <= 0 || ph <= 0) return {};
  if (x1 == x2 || y1 == y2)
    return Region(IntRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + pw, std::max(y1, y2) + ph});
  std::vector<IntRect> pts;
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int32_t err = dx + dy, x = x1, y = y1;
  for (;;) {
    pts.push_back({x, y, x + pw, y + ph});
    if (x == x2 && y == y2) break;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return Region::fromRects(pts);
}

Region evenOddRegion(const std::vector<Segment>& segments) {
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (const auto& sg : segments) {
    if (sg.y1 == sg.y2) continue;
    top = std::min({top, sg.y1, sg.y2});
    bottom = std::max({bottom, sg.y1, sg.y2});
  }
  std::vector<IntRect> rows;
  std::vector<double> xs;
  for (int64_t y = top; y < bottom; ++y) {
    const double yc = static_cast<double>(y) + 0.5;
    xs.clear();
    for (const auto& sg : segments) {
      if (sg.y1 == sg.y2) continue;
      const double lo = std::min(sg.y1, sg.y2), hi = std::max(sg.y1, sg.y2);
      if (yc < lo || yc >= hi) continue;
      xs.push_back(sg.x1 + (yc - sg.y1) * static_cast<double>(sg.x2 - sg.x1) / static_cast<double>(sg.y2 - sg.y1));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int32_t a = static_cast<int32_t>(std::ceil(xs[i] - 0.5)), b = static_cast<int32_t>(std::ceil(xs[i + 1] - 0.5));
      if (a < b) rows.push_back({a, static_cast<int32_t>(y), b, static_cast<int32_t>(y + 1)});
    }
  }
  return Region::fromRects(rows);
}

}  // namespace gfx
