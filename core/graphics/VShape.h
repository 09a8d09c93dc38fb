// Shapes of the class library: a bounding rectangle (left, top, width, height; signed 32-bit)
// whose left and top edges belong to the shape and whose right and bottom edges do not.
// Subclasses: VRect, VOval, VRoundRect (VRect.h), VRegion, VPolygon, VIcon.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VFrame;
class VPoint;
class VRect;

class VShape : public VObject {
 public:
  VShape() = default;
  // A negative width or height is stored as its absolute value.
  VShape(int32_t left, int32_t top, int32_t width, int32_t height);
  VShape(const VShape& other) = default;
  VShape& operator=(const VShape& other);
  ~VShape() override;

  virtual void SetPosTo(int32_t x, int32_t y);
  // Stores both as given (no normalisation).
  virtual void SetSizeTo(int32_t width, int32_t height);
  // left <= x < left + width and top <= y < top + height.
  virtual bool Contains(const VPoint& point) const;
  // The point relative to the top-left corner: 0 <= x < width and 0 <= y < height.
  virtual bool ContainsLocalPoint(const VPoint& point) const;
  virtual void Inset(int32_t dx, int32_t dy);
  // Edges that only touch count as intersecting.
  virtual bool Intersects(const VShape& other) const;
  virtual void SetEmpty();
  virtual bool IsEmpty() const;

  // SetPosTo then SetSizeTo, through the virtual operations.
  void SetCoords(int32_t left, int32_t top, int32_t width, int32_t height);
  void SetFromShape(const VShape& other);
  // SetCoords with the frame's position and size.
  void SetFromFrame(const VFrame& frame);
  // The intersection with the rectangle, or (0, 0, 0, 0) when it is empty.
  void IntersectWith(const VShape& rect);
  bool IsEqual(const VShape& other) const;

  int32_t GetLeft() const { return fLeft; }
  int32_t GetTop() const { return fTop; }
  int32_t GetWidth() const { return fWidth; }
  int32_t GetHeight() const { return fHeight; }
  // left + width and top + height, in 64 bits so that nothing overflows.
  int64_t GetRight() const { return int64_t(fLeft) + fWidth; }
  int64_t GetBottom() const { return int64_t(fTop) + fHeight; }

 protected:
  // Sets the four fields without the virtual operations.
  void SetRectFields(int32_t left, int32_t top, int32_t width, int32_t height) {
    fLeft = left;
    fTop = top;
    fWidth = width;
    fHeight = height;
  }

  int32_t fLeft = 0;
  int32_t fTop = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
};

}  // namespace oldmosa
