// Regions, polygons, paths and patterns of the graphics framework.
#include "platform/mosa/graphics/VGraphicShapes.h"

#include <algorithm>
#include <cmath>

namespace mosa {

namespace {

int32_t ShapesClampToPixel(float v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -1.0e9f, 1.0e9f));
}

VRect ShapesBoundsOfPoints(const std::vector<VPoint>& points) {
  if (points.empty()) return {};
  float left = points[0].x, top = points[0].y, right = left, bottom = top;
  for (const VPoint& p : points) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace

VRegion::VRegion(const VRect& r) {
  if (r.IsEmpty()) return;
  VRect n = r;
  n.NormalizeToInt();
  fRegion = gfx::Region(gfx::IntRect{ShapesClampToPixel(n.x), ShapesClampToPixel(n.y), ShapesClampToPixel(n.x + n.width),
                                     ShapesClampToPixel(n.y + n.height)});
}

void VRegion::SetPosBy(float dx, float dy) {
  fRegion = fRegion.offset(ShapesClampToPixel(std::round(dx)), ShapesClampToPixel(std::round(dy)));
}

bool VRegion::HitTest(const VPoint& p) const {
  return fRegion.contains(ShapesClampToPixel(std::floor(p.x)), ShapesClampToPixel(std::floor(p.y)));
}

VRect VRegion::GetBounds() const {
  const gfx::IntRect b = fRegion.bounds();
  return {float(b.left), float(b.top), float(b.width()), float(b.height())};
}

VRect VPolygon::GetBounds() const { return ShapesBoundsOfPoints(fPoints); }

void VGraphicPath::AddLineTo(const VPoint& p) {
  fElements.push_back({fElements.empty() ? Op::kMove : Op::kLine, p});
}

void VGraphicPath::CloseSubPath() {
  if (!fElements.empty() && fElements.back().op != Op::kClose) fElements.push_back({Op::kClose, {}});
}

VRect VGraphicPath::GetBounds() const {
  std::vector<VPoint> points;
  for (const Element& e : fElements)
    if (e.op != Op::kClose) points.push_back(e.p);
  return ShapesBoundsOfPoints(points);
}

VPattern VPattern::LineStd(int16_t id) {
  VPattern p;
  p.fStdID = id;
  switch (id) {
    case kPAT_LINE_DOT_MINI:
      p.fKind = Kind::kDots;
      p.fDotSpacing = 2;
      break;
    case kPAT_LINE_DOT_SMALL:
      p.fKind = Kind::kDots;
      p.fDotSpacing = 3;
      break;
    case kPAT_LINE_GREY:
      p.fKind = Kind::kGrey;
      break;
    default:
      break;
  }
  return p;
}

VPattern VPattern::FillStd(int16_t id) {
  VPattern p;
  p.fStdID = id;
  if (id == kPAT_FILL_GREY) p.fKind = Kind::kGrey;
  return p;
}

VPattern VPattern::Dashes(float offset, std::vector<float> dashes) {
  VPattern p;
  // Negative or non-number lengths are dropped; a list without any length draws solid.
  std::erase_if(dashes, [](float d) { return !(d >= 0); });
  float total = 0;
  for (float d : dashes) total += d;
  if (total <= 0) return p;
  p.fKind = Kind::kDashes;
  p.fStdID = -1;
  p.fOffset = offset;
  p.fDashes = std::move(dashes);
  return p;
}

}  // namespace mosa
