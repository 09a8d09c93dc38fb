// The point shape's setters.
#include "core/graphics/VPoint.h"

namespace oldmosa {

VPoint::~VPoint() = default;

void VPoint::SetPosition(int32_t x, int32_t y) {
  fX = x;
  fY = y;
}

void VPoint::SetX(int32_t x) { SetPosition(x, fY); }
void VPoint::SetY(int32_t y) { SetPosition(fX, y); }

}  // namespace oldmosa
