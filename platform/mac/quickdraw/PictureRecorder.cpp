// Picture recording and playback: QuickDraw version 2 picture opcodes.
#include "platform/mac/quickdraw/PictureRecorder.h"

#include <algorithm>
#include <cstring>

#include "platform/mac/quickdraw/GrafPort.h"

namespace {

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

constexpr uint16_t kOpEnd = 0x00FF;

}  // namespace

PictureRecorder::PictureRecorder(PicHandle handle, const Rect& frame, const GrafPort& port)
    : handle_(handle), port_(port) {
  w16(0);  // size, filled in by finish
  rect8(frame);
  op(0x0011);  // version 2
  w16(0x02FF);
  op(0x0C00);  // extended header: version -2, 72 dpi, source rectangle
  w16(-2);
  w16(0);
  w32(72u << 16);
  w32(72u << 16);
  rect8(frame);
  w32(0);
  originX_ = port.canvas->originX();
  originY_ = port.canvas->originY();
  sync(0, nullptr);  // the clip comes first
}

void PictureRecorder::w16(int32_t v) {
  out_.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
  out_.push_back(static_cast<uint8_t>(v & 0xFF));
}

void PictureRecorder::w32(uint32_t v) {
  w16(static_cast<int32_t>(v >> 16));
  w16(static_cast<int32_t>(v & 0xFFFF));
}

void PictureRecorder::op(uint16_t code) {
  if (out_.size() % 2) out_.push_back(0);  // opcodes start on even offsets
  w16(code);
}

void PictureRecorder::rect8(const Rect& r) {
  w16(r.top);
  w16(r.left);
  w16(r.bottom);
  w16(r.right);
}

void PictureRecorder::pattern(const gfx::Pattern& p) {
  for (uint8_t b : p.rows) w8(b);
}

void PictureRecorder::rgnBytes(const gfx::Region& r) {
  auto bytes = r.flatten(gfx::ByteOrder::kBig);
  if (!bytes) bytes = gfx::Region().flatten(gfx::ByteOrder::kBig);
  out_.insert(out_.end(), bytes->begin(), bytes->end());
}

// Writes the parts of the port state that changed since they were last written.
void PictureRecorder::sync(int needs, const Pattern* fill) {
  const gfx::Canvas& c = *port_.canvas;
  if (!clip_ || !(*clip_ == c.clip())) {
    clip_ = c.clip();
    op(0x0001);
    rgnBytes(*clip_);
  }
  if (c.originX() != originX_ || c.originY() != originY_) {
    op(0x000C);
    w16(c.originX() - originX_);
    w16(c.originY() - originY_);
    originX_ = c.originX();
    originY_ = c.originY();
  }
  if (needs & (kPen | kText | kFill | kErase | kColours)) {
    if (!fore_ || !(*fore_ == c.fore)) {
      fore_ = c.fore;
      op(0x001A);
      w16(c.fore.red), w16(c.fore.green), w16(c.fore.blue);
    }
    if (!back_ || !(*back_ == c.back)) {
      back_ = c.back;
      op(0x001B);
      w16(c.back.red), w16(c.back.green), w16(c.back.blue);
    }
  }
  if (needs & kPen) {
    const Point size{clamp16(c.pen.height), clamp16(c.pen.width)};
    if (!pnSize_ || pnSize_->h != size.h || pnSize_->v != size.v) {
      pnSize_ = size;
      op(0x0007);
      w16(size.v), w16(size.h);
    }
    if (!pnMode_ || *pnMode_ != c.pen.mode) {
      pnMode_ = c.pen.mode;
      op(0x0008);
      w16(c.pen.mode);
    }
    if (!pnPat_ || !(*pnPat_ == c.pen.pattern)) {
      pnPat_ = c.pen.pattern;
      op(0x0009);
      pattern(c.pen.pattern);
    }
  }
  if (needs & kErase) {
    if (!bkPat_ || !(*bkPat_ == c.backPattern)) {
      bkPat_ = c.backPattern;
      op(0x0002);
      pattern(c.backPattern);
    }
  }
  if ((needs & kFill) && fill) {
    gfx::Pattern p;
    std::copy(fill->pat, fill->pat + 8, p.rows.begin());
    if (!fillPat_ || !(*fillPat_ == p)) {
      fillPat_ = p;
      op(0x000A);
      pattern(p);
    }
  }
  if (needs & kText) {
    if (!txFont_ || *txFont_ != port_.txFont) {
      txFont_ = port_.txFont;
      op(0x0003);
      w16(port_.txFont);
    }
    if (!txFace_ || *txFace_ != c.text.face) {
      txFace_ = c.text.face;
      op(0x0004);
      w8(static_cast<uint8_t>(c.text.face));
    }
    if (!txMode_ || *txMode_ != c.text.mode) {
      txMode_ = c.text.mode;
      op(0x0005);
      w16(c.text.mode);
    }
    if (!txSize_ || *txSize_ != c.text.size) {
      txSize_ = c.text.size;
      op(0x000D);
      w16(c.text.size);
    }
  }
}

namespace {
int verbIndex(gfx::Verb v) {
  switch (v) {
    case gfx::Verb::kFrame: return 0;
    case gfx::Verb::kPaint: return 1;
    case gfx::Verb::kErase: return 2;
    case gfx::Verb::kInvert: return 3;
    default: return 4;
  }
}
int needsOf(gfx::Verb v) {
  switch (v) {
    case gfx::Verb::kFrame:
    case gfx::Verb::kPaint: return 1;  // kPen
    case gfx::Verb::kErase: return 2;  // kErase
    case gfx::Verb::kFill: return 4;   // kFill
    default: return 0;
  }
}
}  // namespace

void PictureRecorder::verbOp(uint16_t base, gfx::Verb verb, const Pattern* fill, int extra) {
  sync(needsOf(verb) | extra, fill);
  op(static_cast<uint16_t>(base + verbIndex(verb)));
}

void PictureRecorder::rect(gfx::Verb verb, const Rect& r, const Pattern* fill) {
  verbOp(0x0030, verb, fill, 0);
  rect8(r);
}

void PictureRecorder::roundRect(gfx::Verb verb, const Rect& r, int16_t ow, int16_t oh, const Pattern* fill) {
  if (!ovSize_ || ovSize_->h != ow || ovSize_->v != oh) {
    ovSize_ = Point{oh, ow};
    op(0x000B);
    w16(oh), w16(ow);
  }
  verbOp(0x0040, verb, fill, 0);
  rect8(r);
}

void PictureRecorder::oval(gfx::Verb verb, const Rect& r, const Pattern* fill) {
  verbOp(0x0050, verb, fill, 0);
  rect8(r);
}

void PictureRecorder::region(gfx::Verb verb, const gfx::Region& rgn, const Pattern* fill) {
  verbOp(0x0080, verb, fill, 0);
  rgnBytes(rgn);
}

void PictureRecorder::polygon(gfx::Verb verb, const std::vector<Point>& points, const Pattern* fill) {
  const size_t n = std::min<size_t>(points.size(), (32767 - 10) / 4);
  verbOp(0x0070, verb, fill, 0);
  Rect box{0, 0, 0, 0};
  if (n) box = {points[0].v, points[0].h, points[0].v, points[0].h};
  for (size_t i = 0; i < n; ++i) {
    box.top = std::min(box.top, points[i].v), box.bottom = std::max(box.bottom, points[i].v);
    box.left = std::min(box.left, points[i].h), box.right = std::max(box.right, points[i].h);
  }
  w16(static_cast<int32_t>(10 + 4 * n));
  rect8(box);
  for (size_t i = 0; i < n; ++i) w16(points[i].v), w16(points[i].h);
}

void PictureRecorder::line(int16_t h1, int16_t v1, int16_t h2, int16_t v2) {
  sync(kPen, nullptr);
  op(0x0020);
  w16(v1), w16(h1), w16(v2), w16(h2);
}

void PictureRecorder::text(int16_t h, int16_t v, const uint8_t* bytes, size_t count) {
  sync(kText, nullptr);
  // One opcode holds at most 255 bytes; longer runs continue where the previous part ended.
  bool first = true;
  while (count) {
    const size_t n = std::min<size_t>(count, 255);
    if (first) {
      op(0x0028);
      w16(v), w16(h);
    } else {
      op(0x0029);  // continue at the pen, horizontal move 0
      w8(0);
    }
    w8(static_cast<uint8_t>(n));
    out_.insert(out_.end(), bytes, bytes + n);
    bytes += n;
    count -= n;
    first = false;
  }
}

void PictureRecorder::bits(const gfx::Canvas& src, const gfx::IntRect& srcRect, const Rect& dstRect, int16_t mode) {
  const gfx::IntRect sr = src.toSurface(srcRect).intersect(src.surface().bounds());
  if (sr.empty() || sr.width() * 4 > 0x3FFF) return;  // too wide for a pixel map row
  sync(kColours, nullptr);
  op(0x009A);
  w32(0x000000FF);                       // base address placeholder
  w16(0x8000 | (sr.width() * 4));        // row bytes, pixel map flag
  const gfx::IntRect local = sr.offset(src.originX(), src.originY());
  rect8(Rect{clamp16(local.top), clamp16(local.left), clamp16(local.bottom), clamp16(local.right)});
  w16(0);                                // version
  w16(1);                                // pack type: none
  w32(0);                                // pack size
  w32(72u << 16), w32(72u << 16);        // resolution
  w16(16), w16(32), w16(3), w16(8);      // direct pixels, 32 bits, 3 components of 8 bits
  w32(0), w32(0), w32(0);                // plane bytes, table, reserved
  rect8(Rect{clamp16(local.top), clamp16(local.left), clamp16(local.bottom), clamp16(local.right)});
  rect8(dstRect);
  w16(mode);
  for (int32_t y = sr.top; y < sr.bottom; ++y) {
    const uint32_t* row = src.surface().row(y);
    for (int32_t x = sr.left; x < sr.right; ++x) w32(row[x] & 0x00FFFFFF);
  }
}

void PictureRecorder::comment(int16_t kind, const uint8_t* data, size_t size) {
  if (!data || !size) {
    op(0x00A0);
    w16(kind);
    return;
  }
  size = std::min<size_t>(size, 32767);
  op(0x00A1);
  w16(kind);
  w16(static_cast<int32_t>(size));
  out_.insert(out_.end(), data, data + size);
}

bool PictureRecorder::finish() {
  op(kOpEnd);
  const uint16_t low = static_cast<uint16_t>(out_.size() & 0xFFFF);  // version 2 keeps the low word
  out_[0] = static_cast<uint8_t>(low >> 8);
  out_[1] = static_cast<uint8_t>(low & 0xFF);
  Handle h = reinterpret_cast<Handle>(handle_);
  SetHandleSize(h, static_cast<Size>(out_.size()));
  if (GetHandleSize(h) != static_cast<Size>(out_.size())) return false;
  std::memcpy(*h, out_.data(), out_.size());
  return true;
}
