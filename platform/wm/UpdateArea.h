// The part of a window that needs drawing: a region in window-local pixels.
#pragma once

#include <vector>

#include "platform/gfx/Region.h"
#include "platform/wm/Geometry.h"

namespace wm {

inline gfx::IntRect ToIntRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline Rect FromIntRect(const gfx::IntRect& r) { return {r.left, r.top, r.right, r.bottom}; }

class UpdateArea {
public:
  UpdateArea() = default;
  explicit UpdateArea(gfx::Region region) : fRegion(std::move(region)) {}
  void add(const Rect& r) { fRegion = fRegion.unite(gfx::Region(ToIntRect(r))); }
  void subtract(const Rect& r) { fRegion = fRegion.subtract(gfx::Region(ToIntRect(r))); }
  void subtract(const UpdateArea& other) { fRegion = fRegion.subtract(other.fRegion); }
  void intersect(const Rect& r) { fRegion = fRegion.intersect(gfx::Region(ToIntRect(r))); }
  void offset(int32_t dh, int32_t dv) { fRegion = fRegion.offset(dh, dv); }
  void clear() { fRegion = gfx::Region(); }

  bool empty() const { return fRegion.empty(); }
  bool contains(Point p) const { return fRegion.contains(p.h, p.v); }
  Rect bounds() const { return FromIntRect(fRegion.bounds()); }
  int64_t area() const;
  std::vector<Rect> rects() const;
  const gfx::Region& region() const { return fRegion; }

private:
  gfx::Region fRegion;
};

}  // namespace wm
