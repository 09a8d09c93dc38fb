// Regions, polygons, paths and patterns of the graphics framework.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Region.h"
#include "platform/mosa/graphics/VGraphicTypes.h"

namespace mosa {

// A set of whole pixels over a gfx region; a rectangle covers the pixels its edges enclose.
class VRegion {
 public:
  VRegion() = default;
  explicit VRegion(const VRect& r);
  explicit VRegion(gfx::Region r) : fRegion(std::move(r)) {}

  void FromRect(const VRect& r) { *this = VRegion(r); }
  void Union(const VRegion& other) { fRegion = fRegion.unite(other.fRegion); }
  void Union(const VRect& r) { Union(VRegion(r)); }
  void Substract(const VRegion& other) { fRegion = fRegion.subtract(other.fRegion); }
  void Substract(const VRect& r) { Substract(VRegion(r)); }
  void Intersect(const VRegion& other) { fRegion = fRegion.intersect(other.fRegion); }
  void SetPosBy(float dx, float dy);
  bool IsEmpty() const { return fRegion.empty(); }
  bool HitTest(const VPoint& p) const;
  VRect GetBounds() const;
  const gfx::Region& GetRegion() const { return fRegion; }
  bool operator==(const VRegion& o) const { return fRegion == o.fRegion; }

 private:
  gfx::Region fRegion;
};

// A closed or open list of points.
class VPolygon {
 public:
  VPolygon() = default;
  void AddPoint(const VPoint& p) { fPoints.push_back(p); }
  void Clear() { fPoints.clear(); }
  size_t GetPointCount() const { return fPoints.size(); }
  const std::vector<VPoint>& GetPoints() const { return fPoints; }
  VRect GetBounds() const;

 private:
  std::vector<VPoint> fPoints;
};

// Sub-paths of straight segments.
class VGraphicPath {
 public:
  enum class Op { kMove, kLine, kClose };
  struct Element {
    Op op;
    VPoint p;
  };

  VGraphicPath() = default;
  // Starts a sub-path at p.
  void BeginSubPathAt(const VPoint& p) { fElements.push_back({Op::kMove, p}); }
  // A line from the current point; starts a sub-path when there is none.
  void AddLineTo(const VPoint& p);
  void CloseSubPath();
  void Clear() { fElements.clear(); }
  bool IsEmpty() const { return fElements.empty(); }
  const std::vector<Element>& GetElements() const { return fElements; }
  VRect GetBounds() const;

 private:
  std::vector<Element> fElements;
};

// Standard line patterns (dashes) and fill patterns, by number.
enum : int16_t {
  kPAT_LINE_PLAIN = 1000,
  kPAT_LINE_DOT_MINI = 1003,
  kPAT_LINE_DOT_SMALL = 1004,
  kPAT_LINE_GREY = 15,
  kPAT_FILL_PLAIN = 0,
  kPAT_FILL_GREY = 2,
};

// A line or fill pattern: solid, dotted (dots spaced by a multiple of the line width), a dash list or
// a 50% grey checkerboard in the pattern's colour.
class VPattern {
 public:
  enum class Kind { kSolid, kDots, kDashes, kGrey };

  VPattern() = default;
  // The standard line pattern of that number; unknown numbers are solid.
  static VPattern LineStd(int16_t id);
  // The standard fill pattern of that number; unknown numbers are solid.
  static VPattern FillStd(int16_t id);
  // Lengths of alternating dashes and gaps, starting offset into the list.
  static VPattern Dashes(float offset, std::vector<float> dashes);

  Kind GetKind() const { return fKind; }
  int16_t GetStdID() const { return fStdID; }
  float GetDotSpacing() const { return fDotSpacing; }
  float GetDashOffset() const { return fOffset; }
  const std::vector<float>& GetDashes() const { return fDashes; }
  bool operator==(const VPattern&) const = default;

 private:
  Kind fKind = Kind::kSolid;
  int16_t fStdID = 0;
  float fDotSpacing = 2;  // in line widths
  float fOffset = 0;
  std::vector<float> fDashes;
};

}  // namespace mosa
