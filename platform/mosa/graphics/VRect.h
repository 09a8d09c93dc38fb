// The framework's rectangle: origin and size in real coordinates.
// Not emulated: the rest of the framework's geometry (regions, transforms, union and
// intersection); the older library's rectangles serve drawing.
#pragma once

#include <cmath>

namespace mosa {

class VRect {
public:
  VRect() = default;
  VRect(double x, double y, double width, double height) : fX(x), fY(y), fWidth(width), fHeight(height) {}
  double GetX() const { return fX; }
  double GetY() const { return fY; }
  double GetWidth() const { return fWidth; }
  double GetHeight() const { return fHeight; }
  double GetLeft() const { return fX; }
  double GetTop() const { return fY; }
  double GetRight() const { return fX + fWidth; }
  double GetBottom() const { return fY + fHeight; }
  // Integral edges enclosing the rectangle.
  void NormalizeToInt() {
    double left = std::floor(fX), top = std::floor(fY);
    double right = std::ceil(fX + fWidth), bottom = std::ceil(fY + fHeight);
    fX = left;
    fY = top;
    fWidth = right - left;
    fHeight = bottom - top;
  }
  bool operator==(const VRect& o) const {
    return fX == o.fX && fY == o.fY && fWidth == o.fWidth && fHeight == o.fHeight;
  }

private:
  double fX = 0, fY = 0, fWidth = 0, fHeight = 0;
};

}  // namespace mosa
