// Region shape: a QuickDraw region in coordinates local to an origin; the shape's rectangle is
// the region's bounds moved by the origin. Also its memory-block form ('Mrgn').
#pragma once

#include "core/graphics/VShape.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

class VOval;
class VPolygon;

// Tag of the region memory block.
constexpr uint32_t kRegionBlockTag = 0x4D72676E;  // 'Mrgn'

class VRegion : public VShape {
 public:
  // A new empty owned region, origin 0.
  VRegion();
  // A rectangular region of the shape's size at origin (left, top).
  explicit VRegion(const VShape& shape);
  VRegion(const VRegion& other);
  // The area the polygon's points outline; origin = the polygon's origin.
  explicit VRegion(const VPolygon& polygon);
  // An oval of the oval's size at (0, 0); origin = the oval's left and top.
  explicit VRegion(const VOval& oval);
  // Takes the region handle (owned when `owns`); origin 0.
  VRegion(RgnHandle region, bool owns);
  VRegion& operator=(const VRegion&) = delete;
  ~VRegion() override;

  // Moves the origin with the rectangle; the region handle is not touched.
  void SetPosTo(int32_t x, int32_t y) override;
  // Maps (scales) the region from its bounds onto the new size.
  void SetSizeTo(int32_t width, int32_t height) override;
  bool Contains(const VPoint& point) const override;
  bool ContainsLocalPoint(const VPoint& point) const override;
  // A scaling of the region onto its bounds inset, not an erosion.
  void Inset(int32_t dx, int32_t dy) override;
  bool Intersects(const VShape& other) const override;
  void SetEmpty() override;
  // Width and height both 0.
  bool IsEmpty() const override;

  void SetFromShapeRect(const VShape& shape);
  void SetFromRect(int32_t left, int32_t top, int32_t width, int32_t height);
  void CopyFrom(const VRegion& other);
  void UnionWith(const VRegion& other);
  void IntersectWith(const VRegion& other);
  void DiffWith(const VRegion& other);
  void UnionWithShape(const VShape& shape);
  void IntersectShape(const VShape& shape);
  void DiffShape(const VShape& shape);
  void UnionWithRect(int32_t left, int32_t top, int32_t width, int32_t height);
  void IntersectRect(int32_t left, int32_t top, int32_t width, int32_t height);
  void DiffRect(int32_t left, int32_t top, int32_t width, int32_t height);

  // The region moved to shape coordinates (origin becomes 0). With `replace` the object takes a
  // new empty owned region and the caller owns the answer; otherwise the object keeps it.
  RgnHandle DetachRgn(bool replace);
  // Adopt: takes the handle and owns it; otherwise copies its area. Origin 0.
  void SetRgn(RgnHandle region, bool adopt);

  // The region as a class-library memory block: 'Mrgn', origin x, origin y (32-bit, host order),
  // then the flattened region in shape coordinates. Owned by the caller; null when memory fails.
  Handle NewMemoryHandle() const;
  // The region from such a block, adopted with origin 0. A block with another tag, too short,
  // or whose region bytes are damaged leaves the region unchanged.
  void ReadFromMemoryHandle(Handle block);

  RgnHandle GetRgn() const { return fRgn; }
  int32_t GetOriginX() const { return fOriginX; }
  int32_t GetOriginY() const { return fOriginY; }

 private:
  enum class Op { kUnion, kSect, kDiff };
  void Combine(const VRegion& other, Op how);
  void CombineRect(int32_t left, int32_t top, int32_t width, int32_t height, Op how);
  // left/top = bounds + origin, width/height = bounds size.
  void RecomputeBounds();
  // Outlines a shape on a scratch port while recording a region into fRgn.
  template <typename Draw>
  void RecordInto(Draw draw);

  RgnHandle fRgn = nullptr;
  bool fOwns = true;
  int32_t fOriginX = 0;
  int32_t fOriginY = 0;
};

}  // namespace oldmosa
