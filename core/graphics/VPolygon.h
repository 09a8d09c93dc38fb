// Polygon shape: a QuickDraw polygon whose points are relative to the first point added, and its
// stream form ('POLY', count, absolute points).
#pragma once

#include "core/graphics/VShape.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

constexpr uint32_t kPolygonStreamTag = 0x504F4C59;  // 'POLY'
// Points a polygon holds at most (its size word stays below 32768).
constexpr int32_t kMaxPolygonPoints = 8189;

class VPolygon : public VShape {
 public:
  VPolygon();
  VPolygon(const VPolygon&) = delete;
  VPolygon& operator=(const VPolygon&) = delete;
  ~VPolygon() override;

  void SetPosTo(int32_t x, int32_t y) override;
  // Maps the points from the bounding box onto the box of the new size.
  void SetSizeTo(int32_t width, int32_t height) override;
  // Back to no points; the shape's rectangle stays.
  void SetEmpty() override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  // A stream not starting with 'POLY' leaves the polygon as it was and answers 0.
  VError ReadFromStream(VStream* stream, uint32_t tag) override;

  // Points beyond kMaxPolygonPoints are ignored.
  void AddPoint(int32_t x, int32_t y);
  // Adds the first point again when there are more than two.
  void Close();

  PolyHandle GetPoly() const { return fPoly; }
  int32_t GetCount() const { return fCount; }
  int32_t GetOriginX() const { return fOriginX; }
  int32_t GetOriginY() const { return fOriginY; }
  // Point n (0-based) in shape coordinates; false outside 0..count-1.
  bool GetPoint(int32_t n, int32_t& x, int32_t& y) const;

 private:
  void Reset();

  PolyHandle fPoly = nullptr;
  int32_t fOriginX = 0;
  int32_t fOriginY = 0;
  int32_t fCount = 0;
  int32_t fLastX = 0;
  int32_t fLastY = 0;
};

}  // namespace oldmosa
