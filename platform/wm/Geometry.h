// Integer points and rectangles of the window server (global or window-local pixels).
#pragma once

#include <algorithm>
#include <cstdint>

namespace wm {

struct Point {
  int32_t h = 0;
  int32_t v = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Half-open rectangle: contains (h, v) when left <= h < right and top <= v < bottom.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  static Rect FromSize(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
  }
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(Point p) const { return p.h >= left && p.h < right && p.v >= top && p.v < bottom; }
  Point topLeft() const { return {left, top}; }
  Rect offset(int32_t dh, int32_t dv) const { return {left + dh, top + dv, right + dh, bottom + dv}; }
  Rect inset(int32_t dh, int32_t dv) const { return {left + dh, top + dv, right - dh, bottom - dv}; }
  Rect intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return r.empty() ? Rect{} : r;
  }
  bool intersects(const Rect& o) const { return !intersect(o).empty(); }
  Rect unite(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  int64_t area() const { return empty() ? 0 : int64_t(width()) * height(); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace wm
