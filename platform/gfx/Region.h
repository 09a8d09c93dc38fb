// Rectilinear pixel sets kept as y-sorted bands of x-sorted spans, and QuickDraw's flattened form.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace gfx {

// Half-open integer rectangle: left and top inclusive, right and bottom exclusive.
struct IntRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const IntRect&) const = default;
  IntRect intersect(const IntRect& o) const;
  IntRect offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

enum class ByteOrder { kBig, kLittle };
constexpr ByteOrder kNativeOrder = ByteOrder::kLittle;

class Region {
 public:
  struct Span {
    int32_t left, right;
    bool operator==(const Span&) const = default;
  };
  struct Band {
    int32_t top, bottom;
    std::vector<Span> spans;
  };

  Region() = default;
  explicit Region(const IntRect& r);
  // Union of any rectangles, in any order, overlapping or not.
  static Region fromRects(const std::vector<IntRect>& rects);

  bool empty() const { return bands_.empty(); }
  bool isRect() const { return bands_.size() == 1 && bands_[0].spans.size() == 1; }
  IntRect bounds() const;
  const std::vector<Band>& bands() const { return bands_; }
  std::vector<IntRect> rects() const;
  size_t rectCount() const;

  Region unite(const Region& o) const;
  Region intersect(const Region& o) const;
  Region subtract(const Region& o) const;
  Region exclusiveOr(const Region& o) const;
  Region offset(int32_t dx, int32_t dy) const;
  // Moves every boundary inward by dx horizontally and dy vertically (outward when negative).
  Region inset(int32_t dx, int32_t dy) const;
  // Grows the region by d pixels on each side (per axis); negative values are not allowed.
  Region dilate(int32_t dx, int32_t dy) const;
  // Scales the region from the frame src to the frame dst, as QuickDraw maps points.
  Region map(const IntRect& src, const IntRect& dst) const;

  bool contains(int32_t x, int32_t y) const;
  // True when the rectangle shares at least one pixel with the region.
  bool intersects(const IntRect& r) const;
  bool containsRect(const IntRect& r) const;
  bool operator==(const Region& o) const;

  // QuickDraw's region record: size (16 bits), bounding box (top, left, bottom, right), then for a
  // non-rectangular region one line per changing row: y, the inversion points, 0x7FFF; then 0x7FFF.
  // Fails when a coordinate leaves the 16-bit range or the record would pass 32767 bytes.
  std::optional<std::vector<uint8_t>> flatten(ByteOrder order = kNativeOrder) const;
  // Reads a record made by flatten (or QuickDraw); every length and point is checked.
  static std::optional<Region> unflatten(const uint8_t* bytes, size_t length, ByteOrder order = kNativeOrder);

 private:
  enum class Op { kUnion, kIntersect, kSubtract, kXor };
  static Region combine(const Region& a, const Region& b, Op op);
  void appendBand(int32_t top, int32_t bottom, std::vector<Span>&& spans);
  std::vector<Band> bands_;
};

}  // namespace gfx
