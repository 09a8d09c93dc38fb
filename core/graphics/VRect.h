// Rectangle, oval and round rectangle shapes; the rectangle converts to a QuickDraw rectangle
// clipped to the 16-bit plane.
#pragma once

#include "core/graphics/VShape.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VRect : public VShape {
 public:
  VRect() = default;
  VRect(int32_t left, int32_t top, int32_t width, int32_t height) : VShape(left, top, width, height) {}
  // Any shape's rectangle (a region's bounds too).
  explicit VRect(const VShape& shape);
  VRect(const VRect& other) = default;
  VRect& operator=(const VRect& other) = default;
  // Two QuickDraw points packed h in the high half, v in the low half.
  static VRect FromQDPoints(uint32_t topLeft, uint32_t bottomRight);
  ~VRect() override;

  // Top, left, bottom, right as 16-bit values; a rectangle past the 16-bit plane is clipped to
  // it, one wholly outside gives (0, 0, 0, 0).
  void ToQDRect(Rect& out) const;
};

class VOval : public VShape {
 public:
  VOval() = default;
  VOval(int32_t left, int32_t top, int32_t width, int32_t height) : VShape(left, top, width, height) {}
  ~VOval() override;
};

class VRoundRect : public VShape {
 public:
  VRoundRect(int32_t left, int32_t top, int32_t width, int32_t height, int32_t cornerWidth, int32_t cornerHeight)
      : VShape(left, top, width, height), fCornerWidth(cornerWidth), fCornerHeight(cornerHeight) {}
  ~VRoundRect() override;

  int32_t GetCornerWidth() const { return fCornerWidth; }
  int32_t GetCornerHeight() const { return fCornerHeight; }

 private:
  int32_t fCornerWidth = 0;
  int32_t fCornerHeight = 0;
};

}  // namespace oldmosa
