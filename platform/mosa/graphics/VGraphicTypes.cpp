// Rectangles, transforms and colours of the framework.
#include "platform/mosa/graphics/VGraphicTypes.h"

#include <algorithm>

namespace mosa {

VRect VRect::MAC_FromQDRect(const Rect& r) {
  return VRect{float(r.left), float(r.top), float(int32_t(r.right) - r.left), float(int32_t(r.bottom) - r.top)};
}

void VAffineTransform::TransformPoint(float& x, float& y) const {
  const float nx = a * x + c * y + tx, ny = b * x + d * y + ty;
  x = nx;
  y = ny;
}

void VAffineTransform::Translate(float dx, float dy) {
  tx += dx;
  ty += dy;
}

void VAffineTransform::Scale(float sx, float sy) {
  a *= sx, c *= sx, tx *= sx;
  b *= sy, d *= sy, ty *= sy;
}

VRect VAffineTransform::TransformRect(const VRect& r) const {
  float xs[4] = {r.x, r.x + r.width, r.x, r.x + r.width};
  float ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
  for (int i = 0; i < 4; ++i) TransformPoint(xs[i], ys[i]);
  const float left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
  const float top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
  return VRect{left, top, right - left, bottom - top};
}

VColor VColor::FromRGBAColor(uint32_t packed) {
  return VColor{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)};
}

uint32_t VColor::GetRGBAColor() const {
  return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(alpha) << 24;
}

}  // namespace mosa
