// The point's setters.
#include "core/graphics/VPoint.h"

namespace oldmosa {

VPoint::~VPoint() = default;

void VPoint::SetPosTo(int32_t x, int32_t y) {
  fX = x;
  fY = y;
}

void VPoint::GetPos(int32_t& x, int32_t& y) const {
  x = fX;
  y = fY;
}

void VPoint::Offset(int32_t dx, int32_t dy) {
  SetPosTo(int32_t(uint32_t(fX) + uint32_t(dx)), int32_t(uint32_t(fY) + uint32_t(dy)));
}

void VPoint::SetX(int32_t x) { SetPosTo(x, fY); }
void VPoint::SetY(int32_t y) { SetPosTo(fX, y); }

}  // namespace oldmosa
