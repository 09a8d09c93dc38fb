// Update areas over the raster core's regions.
#include "platform/wm/UpdateArea.h"

namespace wm {

int64_t UpdateArea::area() const {
  int64_t a = 0;
  for (const gfx::IntRect& r : fRegion.rects()) a += int64_t(r.width()) * r.height();
  return a;
}

std::vector<Rect> UpdateArea::rects() const {
  std::vector<Rect> out;
  for (const gfx::IntRect& r : fRegion.rects()) out.push_back(FromIntRect(r));
  return out;
}

}  // namespace wm
