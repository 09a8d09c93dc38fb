// Shape, rectangle, oval and round rectangle operations.
#include "core/graphics/VShape.h"

#include <algorithm>

#include "core/graphics/VPoint.h"
#include "core/graphics/VRect.h"
#include "core/views/VFrame.h"

namespace oldmosa {

namespace {
// 32-bit sums and differences that wrap instead of overflowing.
int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }
int32_t Abs32(int32_t value) { return value < 0 ? Wrap(-int64_t(value)) : value; }
}  // namespace

VShape::VShape(int32_t left, int32_t top, int32_t width, int32_t height)
    : fLeft(left), fTop(top), fWidth(Abs32(width)), fHeight(Abs32(height)) {}

VShape& VShape::operator=(const VShape& other) {
  SetRectFields(other.fLeft, other.fTop, other.fWidth, other.fHeight);
  return *this;
}

VShape::~VShape() = default;

void VShape::SetPosTo(int32_t x, int32_t y) {
  fLeft = x;
  fTop = y;
}

void VShape::SetSizeTo(int32_t width, int32_t height) {
  fWidth = width;
  fHeight = height;
}

bool VShape::Contains(const VPoint& point) const {
  return point.GetX() >= fLeft && point.GetX() < GetRight() && point.GetY() >= fTop && point.GetY() < GetBottom();
}

bool VShape::ContainsLocalPoint(const VPoint& point) const {
  return point.GetX() >= 0 && point.GetX() < fWidth && point.GetY() >= 0 && point.GetY() < fHeight;
}

void VShape::Inset(int32_t dx, int32_t dy) {
  fLeft = Wrap(int64_t(fLeft) + dx);
  fWidth = Wrap(int64_t(fWidth) - 2 * int64_t(dx));
  fTop = Wrap(int64_t(fTop) + dy);
  fHeight = Wrap(int64_t(fHeight) - 2 * int64_t(dy));
}

bool VShape::Intersects(const VShape& other) const {
  return fLeft <= other.GetRight() && fTop <= other.GetBottom() && other.fLeft <= GetRight() &&
         other.fTop <= GetBottom();
}

void VShape::SetEmpty() { SetRectFields(0, 0, 0, 0); }

bool VShape::IsEmpty() const { return fWidth <= 0 || fHeight <= 0; }

void VShape::SetCoords(int32_t left, int32_t top, int32_t width, int32_t height) {
  SetPosTo(left, top);
  SetSizeTo(width, height);
}

void VShape::SetFromShape(const VShape& other) { SetCoords(other.fLeft, other.fTop, other.fWidth, other.fHeight); }

void VShape::SetFromFrame(const VFrame& frame) {
  SetCoords(frame.GetX(), frame.GetY(), frame.GetWidth(), frame.GetHeight());
}

void VShape::IntersectWith(const VShape& rect) {
  const int64_t left = std::max<int64_t>(fLeft, rect.fLeft);
  const int64_t right = std::min(GetRight(), rect.GetRight());
  if (left < right) {
    const int64_t top = std::max<int64_t>(fTop, rect.fTop);
    const int64_t bottom = std::min(GetBottom(), rect.GetBottom());
    if (top < bottom) {
      SetCoords(int32_t(left), int32_t(top), Wrap(right - left), Wrap(bottom - top));
      return;
    }
  }
  SetCoords(0, 0, 0, 0);
}

bool VShape::IsEqual(const VShape& other) const {
  return fLeft == other.fLeft && fTop == other.fTop && fWidth == other.fWidth && fHeight == other.fHeight;
}

VRect::VRect(const VShape& shape) { SetRectFields(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight()); }

VRect VRect::FromQDPoints(uint32_t topLeft, uint32_t bottomRight) {
  const int32_t left = int16_t(topLeft >> 16), top = int16_t(topLeft & 0xFFFF);
  const int32_t right = int16_t(bottomRight >> 16), bottom = int16_t(bottomRight & 0xFFFF);
  return VRect(left, top, right - left, bottom - top);
}

VRect::~VRect() = default;

void VRect::ToQDRect(Rect& out) const {
  const int64_t right = GetRight(), bottom = GetBottom();
  const bool fits = (right < 0 ? -right : right) <= 32767 && bottom <= 32767 && fLeft >= -32768 && fTop >= -32768;
  if (fits) {
    out.top = int16_t(uint16_t(uint32_t(fTop)));
    out.left = int16_t(uint16_t(uint32_t(fLeft)));
    out.bottom = int16_t(uint16_t(uint64_t(bottom)));
    out.right = int16_t(uint16_t(uint64_t(right)));
    return;
  }
  VRect plane(-32768, -32768, 65535, 65535);
  plane.IntersectWith(*this);
  out.top = int16_t(plane.GetTop());
  out.left = int16_t(plane.GetLeft());
  out.bottom = int16_t(plane.GetBottom());
  out.right = int16_t(plane.GetRight());
}

VOval::~VOval() = default;
VRoundRect::~VRoundRect() = default;

}  // namespace oldmosa
