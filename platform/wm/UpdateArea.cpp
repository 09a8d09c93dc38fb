// Rectangle-set arithmetic of update areas.
#include "platform/wm/UpdateArea.h"

namespace wm {
namespace {

// Appends the pieces of a that lie outside b (at most four).
void Difference(const Rect& a, const Rect& b, std::vector<Rect>& out) {
  Rect c = a.intersect(b);
  if (c.empty()) {
    out.push_back(a);
    return;
  }
  if (a.top < c.top) out.push_back({a.left, a.top, a.right, c.top});
  if (c.bottom < a.bottom) out.push_back({a.left, c.bottom, a.right, a.bottom});
  if (a.left < c.left) out.push_back({a.left, c.top, c.left, c.bottom});
  if (c.right < a.right) out.push_back({c.right, c.top, a.right, c.bottom});
}

}  // namespace

void UpdateArea::add(const Rect& r) {
  if (r.empty()) return;
  std::vector<Rect> pieces{r};
  for (const Rect& have : fRects) {
    std::vector<Rect> next;
    for (const Rect& p : pieces) Difference(p, have, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  fRects.insert(fRects.end(), pieces.begin(), pieces.end());
}

void UpdateArea::subtract(const Rect& r) {
  if (r.empty()) return;
  std::vector<Rect> next;
  for (const Rect& have : fRects) Difference(have, r, next);
  fRects.swap(next);
}

void UpdateArea::subtract(const UpdateArea& other) {
  for (const Rect& r : other.fRects) subtract(r);
}

void UpdateArea::intersect(const Rect& r) {
  std::vector<Rect> next;
  for (const Rect& have : fRects) {
    Rect c = have.intersect(r);
    if (!c.empty()) next.push_back(c);
  }
  fRects.swap(next);
}

void UpdateArea::offset(int32_t dh, int32_t dv) {
  for (Rect& r : fRects) r = r.offset(dh, dv);
}

bool UpdateArea::contains(Point p) const {
  for (const Rect& r : fRects)
    if (r.contains(p)) return true;
  return false;
}

Rect UpdateArea::bounds() const {
  Rect b;
  for (const Rect& r : fRects) b = b.unite(r);
  return b;
}

int64_t UpdateArea::area() const {
  int64_t a = 0;
  for (const Rect& r : fRects) a += r.area();
  return a;
}

}  // namespace wm
