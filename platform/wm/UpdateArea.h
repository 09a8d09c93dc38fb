// The part of a window that needs drawing: a set of disjoint rectangles.
#pragma once

#include <vector>

#include "platform/wm/Geometry.h"

namespace wm {

// Rectilinear area kept as disjoint rectangles; exact for unions and differences.
class UpdateArea {
public:
  void add(const Rect& r);
  void subtract(const Rect& r);
  void subtract(const UpdateArea& other);
  void intersect(const Rect& r);
  void offset(int32_t dh, int32_t dv);
  void clear() { fRects.clear(); }

  bool empty() const { return fRects.empty(); }
  bool contains(Point p) const;
  Rect bounds() const;
  int64_t area() const;
  const std::vector<Rect>& rects() const { return fRects; }

private:
  std::vector<Rect> fRects;
};

}  // namespace wm
