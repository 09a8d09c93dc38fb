// The graphics framework's geometry and colour: float rectangles, affine transforms, RGBA colours.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/mac/MacTypes.h"

namespace mosa {

// A point of any coordinate type.
template <class T>
struct VPointOf {
  T x = 0, y = 0;
  VPointOf() = default;
  VPointOf(T inX, T inY) : x(inX), y(inY) {}
  T GetX() const { return x; }
  T GetY() const { return y; }
  void SetPosTo(T inX, T inY) { x = inX, y = inY; }
  void SetPosBy(T dx, T dy) { x += dx, y += dy; }
  bool operator==(const VPointOf&) const = default;
};
using VPoint = VPointOf<float>;

// x, y, width, height in float pixels, y downwards.
struct VRect {
  float x = 0, y = 0, width = 0, height = 0;
  // From a QuickDraw rectangle: x = left, y = top, width = right - left, height = bottom - top.
  static VRect MAC_FromQDRect(const Rect& r);
  float GetX() const { return x; }
  float GetY() const { return y; }
  float GetWidth() const { return width; }
  float GetHeight() const { return height; }
  float GetLeft() const { return x; }
  float GetTop() const { return y; }
  float GetRight() const { return x + width; }
  float GetBottom() const { return y + height; }
  bool IsEmpty() const { return !(width > 0 && height > 0); }
  void SetCoords(float inX, float inY, float inWidth, float inHeight) { x = inX, y = inY, width = inWidth, height = inHeight; }
  // Moves every edge inward by dx and dy (outward when negative).
  void Inset(float dx, float dy) { x += dx, y += dy, width -= 2 * dx, height -= 2 * dy; }
  void SetPosBy(float dx, float dy) { x += dx, y += dy; }
  void SetPosTo(float inX, float inY) { x = inX, y = inY; }
  void SetSizeBy(float dw, float dh) { width += dw, height += dh; }
  void SetSizeTo(float inWidth, float inHeight) { width = inWidth, height = inHeight; }
  bool HitTest(const VPoint& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  // Integral edges enclosing the rectangle.
  void NormalizeToInt() {
    const float left = std::floor(x), top = std::floor(y);
    const float right = std::ceil(x + width), bottom = std::ceil(y + height);
    x = left;
    y = top;
    width = right - left;
    height = bottom - top;
  }
  bool operator==(const VRect&) const = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct VAffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  void TransformPoint(float& x, float& y) const;
  // Appends a translation (applied after the present transform).
  void Translate(float dx, float dy);
  // Appends a scaling.
  void Scale(float sx, float sy);
  // Bounding box of the rectangle mapped through the transform.
  VRect TransformRect(const VRect& r) const;
  bool operator==(const VAffineTransform&) const = default;
};

// An RGBA colour; packed RGBA is 0xAABBGGRR (red in the low byte), as the class library packs
// its colours.
struct VColor {
  uint8_t red = 255, green = 255, blue = 255, alpha = 255;
  static VColor FromRGBAColor(uint32_t packed);
  uint32_t GetRGBAColor() const;
  bool operator==(const VColor&) const = default;
};

}  // namespace mosa
