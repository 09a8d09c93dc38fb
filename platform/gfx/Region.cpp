// Region algebra on banded span lists, and the flattened QuickDraw record.
#include "platform/gfx/Region.h"

#include "platform/bytes/BoundedReader.h"

#include <algorithm>
#include <limits>

namespace gfx {

IntRect IntRect::intersect(const IntRect& o) const {
  IntRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  if (r.empty()) return {};
  return r;
}

Region::Region(const IntRect& r) {
  if (!r.empty()) bands_.push_back({r.top, r.bottom, {{r.left, r.right}}});
}

// Adds a band below the last one, merging it when it continues the last band unchanged.
void Region::appendBand(int32_t top, int32_t bottom, std::vector<Span>&& spans) {
  if (spans.empty() || bottom <= top) return;
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
    bands_.back().bottom = bottom;
    return;
  }
  bands_.push_back({top, bottom, std::move(spans)});
}

Region Region::fromRects(const std::vector<IntRect>& input) {
  std::vector<IntRect> rects;
  rects.reserve(input.size());
  for (const auto& r : input)
    if (!r.empty()) rects.push_back(r);
  Region out;
  if (rects.empty()) return out;
  std::sort(rects.begin(), rects.end(), [](const IntRect& a, const IntRect& b) { return a.top < b.top; });
  std::vector<int32_t> ys;
  ys.reserve(rects.size() * 2);
  for (const auto& r : rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<IntRect> active;
  size_t next = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y0 = ys[i], y1 = ys[i + 1];
    active.erase(std::remove_if(active.begin(), active.end(), [&](const IntRect& r) { return r.bottom <= y0; }),
                 active.end());
    while (next < rects.size() && rects[next].top <= y0) active.push_back(rects[next++]);
    if (active.empty()) continue;
    std::vector<Span> xs;
    xs.reserve(active.size());
    for (const auto& r : active) xs.push_back({r.left, r.right});
    std::sort(xs.begin(), xs.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    std::vector<Span> merged;
    for (const auto& s : xs) {
      if (!merged.empty() && s.left <= merged.back().right)
        merged.back().right = std::max(merged.back().right, s.right);
      else
        merged.push_back(s);
    }
    out.appendBand(y0, y1, std::move(merged));
  }
  return out;
}

IntRect Region::bounds() const {
  if (bands_.empty()) return {};
  IntRect r{std::numeric_limits<int32_t>::max(), bands_.front().top, std::numeric_limits<int32_t>::min(),
            bands_.back().bottom};
  for (const auto& b : bands_) {
    r.left = std::min(r.left, b.spans.front().left);
    r.right = std::max(r.right, b.spans.back().right);
  }
  return r;
}

std::vector<IntRect> Region::rects() const {
  std::vector<IntRect> out;
  for (const auto& b : bands_)
    for (const auto& s : b.spans) out.push_back({s.left, b.top, s.right, b.bottom});
  return out;
}

size_t Region::rectCount() const {
  size_t n = 0;
  for (const auto& b : bands_) n += b.spans.size();
  return n;
}

namespace {

bool apply(bool a, bool b, int op) {
  switch (op) {
    case 0: return a || b;
    case 1: return a && b;
    case 2: return a && !b;
    default: return a != b;
  }
}

// Combines two span lists of one row by a boolean operation, sweeping their edges.
std::vector<Region::Span> combineSpans(const std::vector<Region::Span>* a, const std::vector<Region::Span>* b, int op) {
  static const std::vector<Region::Span> kNone;
  const auto& sa = a ? *a : kNone;
  const auto& sb = b ? *b : kNone;
  std::vector<Region::Span> out;
  bool inA = false, inB = false, inOut = false;
  int32_t start = 0;
  // Each list alternates enter/leave edges: left of span i, right of span i.
  size_t ea = 0, eb = 0;  // edge indexes (2 per span)
  while (ea < sa.size() * 2 || eb < sb.size() * 2) {
    const int32_t xa = ea < sa.size() * 2 ? (ea % 2 ? sa[ea / 2].right : sa[ea / 2].left)
                                          : std::numeric_limits<int32_t>::max();
    const int32_t xb = eb < sb.size() * 2 ? (eb % 2 ? sb[eb / 2].right : sb[eb / 2].left)
                                          : std::numeric_limits<int32_t>::max();
    const int32_t x = std::min(xa, xb);
    if (xa == x) {
      inA = !inA;
      ++ea;
    }
    if (xb == x) {
      inB = !inB;
      ++eb;
    }
    const bool now = apply(inA, inB, op);
    if (now && !inOut) start = x;
    if (!now && inOut && x > start) {
      if (!out.empty() && out.back().right == start)
        out.back().right = x;
      else
        out.push_back({start, x});
    }
    inOut = now;
  }
  return out;
}

}  // namespace

Region Region::combine(const Region& a, const Region& b, Op op) {
  std::vector<int32_t> ys;
  ys.reserve((a.bands_.size() + b.bands_.size()) * 2);
  for (const auto& band : a.bands_) {
    ys.push_back(band.top);
    ys.push_back(band.bottom);
  }
  for (const auto& band : b.bands_) {
    ys.push_back(band.top);
    ys.push_back(band.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y0 = ys[i], y1 = ys[i + 1];
    while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0) ++ib;
    const auto* sa = ia < a.bands_.size() && a.bands_[ia].top <= y0 ? &a.bands_[ia].spans : nullptr;
    const auto* sb = ib < b.bands_.size() && b.bands_[ib].top <= y0 ? &b.bands_[ib].spans : nullptr;
    if (!sa && !sb) continue;
    out.appendBand(y0, y1, combineSpans(sa, sb, static_cast<int>(op)));
  }
  return out;
}

Region Region::unite(const Region& o) const { return combine(*this, o, Op::kUnion); }
Region Region::intersect(const Region& o) const { return combine(*this, o, Op::kIntersect); }
Region Region::subtract(const Region& o) const { return combine(*this, o, Op::kSubtract); }
Region Region::exclusiveOr(const Region& o) const { return combine(*this, o, Op::kXor); }

Region Region::offset(int32_t dx, int32_t dy) const {
  Region out = *this;
  for (auto& b : out.bands_) {
    b.top += dy;
    b.bottom += dy;
    for (auto& s : b.spans) {
      s.left += dx;
      s.right += dx;
    }
  }
  return out;
}

Region Region::dilate(int32_t dx, int32_t dy) const {
  std::vector<IntRect> rs = rects();
  for (auto& r : rs) r = {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
  return fromRects(rs);
}

Region Region::inset(int32_t dx, int32_t dy) const {
  if (empty()) return {};
  Region r = *this;
  // Each axis alone: growing is a dilation; shrinking is the complement of the grown complement.
  auto axis = [](const Region& in, int32_t ix, int32_t iy) -> Region {
    if (ix == 0 && iy == 0) return in;
    if (ix < 0 || iy < 0) return in.dilate(-ix, -iy);
    IntRect bb = in.bounds();
    IntRect frame{bb.left - ix - 1, bb.top - iy - 1, bb.right + ix + 1, bb.bottom + iy + 1};
    Region outside = Region(frame).subtract(in).dilate(ix, iy);
    return in.subtract(outside);
  };
  r = axis(r, dx, 0);
  r = axis(r, 0, dy);
  return r;
}

Region Region::map(const IntRect& src, const IntRect& dst) const {
  if (src.width() <= 0 || src.height() <= 0) return *this;
  auto mx = [&](int32_t x) {
    return static_cast<int32_t>(dst.left + (static_cast<int64_t>(x) - src.left) * dst.width() / src.width());
  };
  auto my = [&](int32_t y) {
    return static_cast<int32_t>(dst.top + (static_cast<int64_t>(y) - src.top) * dst.height() / src.height());
  };
  std::vector<IntRect> rs = rects();
  for (auto& r : rs) r = {mx(r.left), my(r.top), mx(r.right), my(r.bottom)};
  return fromRects(rs);
}

bool Region::contains(int32_t x, int32_t y) const {
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y, [](int32_t v, const Band& b) { return v < b.bottom; });
  if (it == bands_.end() || it->top > y) return false;
  for (const auto& s : it->spans)
    if (x >= s.left && x < s.right) return true;
  return false;
}

bool Region::intersects(const IntRect& r) const {
  if (r.empty()) return false;
  for (const auto& b : bands_) {
    if (b.bottom <= r.top) continue;
    if (b.top >= r.bottom) break;
    for (const auto& s : b.spans)
      if (s.right > r.left && s.left < r.right) return true;
  }
  return false;
}

bool Region::containsRect(const IntRect& r) const {
  if (r.empty()) return true;
  return Region(r).subtract(*this).empty();
}

bool Region::operator==(const Region& o) const {
  if (bands_.size() != o.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i) {
    const auto& a = bands_[i];
    const auto& b = o.bands_[i];
    if (a.top != b.top || a.bottom != b.bottom || a.spans != b.spans) return false;
  }
  return true;
}

namespace {

constexpr int32_t kLineEnd = 0x7FFF;
constexpr size_t kMaxRecord = 0x7FFF;

void put16(std::vector<uint8_t>& out, int32_t v, ByteOrder order) {
  const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
  if (order == ByteOrder::kBig) {
    out.push_back(static_cast<uint8_t>(u >> 8));
    out.push_back(static_cast<uint8_t>(u & 0xFF));
  } else {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
}

// The next signed 16-bit field in the record's order.
int32_t get16(zk::BoundedReader& rd, ByteOrder order) {
  return static_cast<int16_t>(order == ByteOrder::kBig ? rd.BE16() : rd.LE16());
}

bool fits16(int32_t v) { return v >= -32768 && v <= 32767; }

// Edges of a row as a sorted list of x values (enter, leave, enter, leave...).
std::vector<int32_t> edgesOf(const std::vector<Region::Span>& spans) {
  std::vector<int32_t> e;
  e.reserve(spans.size() * 2);
  for (const auto& s : spans) {
    e.push_back(s.left);
    e.push_back(s.right);
  }
  return e;
}

}  // namespace

std::optional<std::vector<uint8_t>> Region::flatten(ByteOrder order) const {
  const IntRect bb = bounds();
  if (!fits16(bb.left) || !fits16(bb.top) || !fits16(bb.right) || !fits16(bb.bottom)) return std::nullopt;
  std::vector<uint8_t> out;
  put16(out, 10, order);
  put16(out, bb.top, order);
  put16(out, bb.left, order);
  put16(out, bb.bottom, order);
  put16(out, bb.right, order);
  if (bands_.size() <= 1 && rectCount() <= 1) return out;
  std::vector<int32_t> prev;
  auto emitLine = [&](int32_t y, const std::vector<int32_t>& cur) {
    std::vector<int32_t> inv;
    std::set_symmetric_difference(prev.begin(), prev.end(), cur.begin(), cur.end(), std::back_inserter(inv));
    if (inv.empty()) return;
    put16(out, y, order);
    for (int32_t x : inv) put16(out, x, order);
    put16(out, kLineEnd, order);
    prev = cur;
  };
  for (size_t i = 0; i < bands_.size(); ++i) {
    emitLine(bands_[i].top, edgesOf(bands_[i].spans));
    const bool gapFollows = i + 1 == bands_.size() || bands_[i + 1].top != bands_[i].bottom;
    if (gapFollows) emitLine(bands_[i].bottom, {});
  }
  put16(out, kLineEnd, order);
  if (out.size() > kMaxRecord) return std::nullopt;
  const size_t size = out.size();
  std::vector<uint8_t> head;
  put16(head, static_cast<int32_t>(size), order);
  out[0] = head[0];
  out[1] = head[1];
  return out;
}

std::optional<Region> Region::unflatten(const uint8_t* bytes, size_t length, ByteOrder order) {
  if (!bytes || length < 10) return std::nullopt;
  zk::BoundedReader whole(bytes, length);
  const size_t size = static_cast<uint16_t>(get16(whole, order));
  if (size < 10 || size > length) return std::nullopt;
  // The record is read within its own size.
  zk::BoundedReader rd(bytes, size);
  rd.Skip(2);
  IntRect bb;
  bb.top = get16(rd, order), bb.left = get16(rd, order), bb.bottom = get16(rd, order), bb.right = get16(rd, order);
  if (size == 10) return bb.empty() ? Region() : Region(bb);
  auto read = [&](int32_t& v) {
    v = get16(rd, order);
    return rd.ok();
  };
  Region out;
  std::vector<int32_t> row;  // current row's edges
  int32_t rowTop = 0;
  int32_t lastY = std::numeric_limits<int32_t>::min();
  for (;;) {
    int32_t y;
    if (!read(y)) return std::nullopt;
    if (y == kLineEnd) break;
    if (y <= lastY) return std::nullopt;
    std::vector<int32_t> inv;
    int32_t lastX = std::numeric_limits<int32_t>::min();
    for (;;) {
      int32_t x;
      if (!read(x)) return std::nullopt;
      if (x == kLineEnd) break;
      if (x <= lastX) return std::nullopt;
      inv.push_back(x);
      lastX = x;
    }
    if (inv.empty() || inv.size() % 2) return std::nullopt;
    if (!row.empty()) {
      std::vector<Span> spans;
      for (size_t i = 0; i + 1 < row.size(); i += 2) spans.push_back({row[i], row[i + 1]});
      out.appendBand(rowTop, y, std::move(spans));
    }
    std::vector<int32_t> next;
    std::set_symmetric_difference(row.begin(), row.end(), inv.begin(), inv.end(), std::back_inserter(next));
    row = std::move(next);
    rowTop = y;
    lastY = y;
  }
  if (!row.empty() || !rd.AtEnd()) return std::nullopt;
  if (!(out.bounds() == bb)) return std::nullopt;
  return out;
}

}  // namespace gfx
