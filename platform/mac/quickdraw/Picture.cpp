// Picture calls: recording through PictureRecorder, playback of version 2 opcodes into the current port.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "platform/bytes/BoundedReader.h"
#include "platform/mac/quickdraw/GrafPort.h"
#include "platform/mac/quickdraw/PictureRecorder.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace {

GrafPort* currentPort() {
  GrafPtr p = nullptr;
  GetPort(&p);
  return p;
}

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// The picture's fields (big-endian) through the bounded reader.
struct Reader : zk::BoundedReader {
  using zk::BoundedReader::BoundedReader;
  explicit Reader(const zk::BoundedReader& r) : zk::BoundedReader(r) {}
  int16_t s16() { return static_cast<int16_t>(BE16()); }
  uint16_t u16() { return BE16(); }
  uint32_t u32() { return BE32(); }
  uint8_t u8() { return U8(); }
  Rect rect() {
    Rect r;
    r.top = s16(), r.left = s16(), r.bottom = s16(), r.right = s16();
    return r;
  }
  Pattern pattern() {
    Pattern p{};
    CopyTo(p.pat, 8);
    return p;
  }
};

// Maps picture coordinates onto the destination rectangle.
struct Mapper {
  Rect frame, dst;
  int32_t shiftH = 0, shiftV = 0;  // origin changes recorded in the picture
  int16_t h(int32_t x) const {
    const int64_t fw = frame.right - frame.left, dw = dst.right - dst.left;
    return clamp16(dst.left + (static_cast<int64_t>(x) - shiftH - frame.left) * dw / fw);
  }
  int16_t v(int32_t y) const {
    const int64_t fh = frame.bottom - frame.top, dh = dst.bottom - dst.top;
    return clamp16(dst.top + (static_cast<int64_t>(y) - shiftV - frame.top) * dh / fh);
  }
  Rect rect(const Rect& r) const { return {v(r.top), h(r.left), v(r.bottom), h(r.right)}; }
  int16_t sizeH(int32_t s) const {
    if (s <= 0) return 0;
    return clamp16(std::max<int64_t>(1, static_cast<int64_t>(s) * (dst.right - dst.left) / (frame.right - frame.left)));
  }
  int16_t sizeV(int32_t s) const {
    if (s <= 0) return 0;
    return clamp16(std::max<int64_t>(1, static_cast<int64_t>(s) * (dst.bottom - dst.top) / (frame.bottom - frame.top)));
  }
  // Signed distances.
  int16_t dH(int32_t d) const {
    return clamp16(static_cast<int64_t>(d) * (dst.right - dst.left) / (frame.right - frame.left));
  }
  int16_t dV(int32_t d) const {
    return clamp16(static_cast<int64_t>(d) * (dst.bottom - dst.top) / (frame.bottom - frame.top));
  }
  gfx::Region region(const gfx::Region& r) const {
    const gfx::IntRect from{frame.left + shiftH, frame.top + shiftV, frame.right + shiftH, frame.bottom + shiftV};
    return r.map(from, {dst.left, dst.top, dst.right, dst.bottom});
  }
};

// Puts a region into a scratch handle in the machine's order.
bool setRegion(RgnHandle rgn, const gfx::Region& r) {
  auto bytes = r.flatten();
  if (!rgn || !bytes) return false;
  SetHandleSize(reinterpret_cast<Handle>(rgn), static_cast<Size>(bytes->size()));
  if (GetHandleSize(reinterpret_cast<Handle>(rgn)) != static_cast<Size>(bytes->size())) return false;
  std::memcpy(*rgn, bytes->data(), bytes->size());
  return true;
}

// Reads a region or polygon record that starts with its 16-bit size; answers its bytes.
bool sizedRecord(Reader& rd, Reader& record) {
  const size_t start = rd.offset();
  const int16_t size = rd.s16();
  if (!rd.ok() || size < 10) {
    rd.Fail();
    return false;
  }
  rd.Seek(start);
  record = Reader(rd.Sub(static_cast<size_t>(size)));
  return rd.ok();
}

void drawShape(int kind, int verb, const Rect& r, int16_t ow, int16_t oh, const Pattern& fill) {
  switch (kind) {
    case 0:
      switch (verb) {
        case 0: FrameRect(&r); break;
        case 1: PaintRect(&r); break;
        case 2: EraseRect(&r); break;
        case 3: InvertRect(&r); break;
        default: FillRect(&r, &fill); break;
      }
      break;
    case 1:
      switch (verb) {
        case 0: FrameRoundRect(&r, ow, oh); break;
        case 1: PaintRoundRect(&r, ow, oh); break;
        case 2: EraseRoundRect(&r, ow, oh); break;
        case 3: InvertRoundRect(&r, ow, oh); break;
        default: FillRoundRect(&r, ow, oh, &fill); break;
      }
      break;
    default:
      switch (verb) {
        case 0: FrameOval(&r); break;
        case 1: PaintOval(&r); break;
        case 2: EraseOval(&r); break;
        case 3: InvertOval(&r); break;
        default: FillOval(&r, &fill); break;
      }
  }
}

void drawRegion(int verb, RgnHandle rgn, const Pattern& fill) {
  switch (verb) {
    case 0: FrameRgn(rgn); break;
    case 1: PaintRgn(rgn); break;
    case 2: EraseRgn(rgn); break;
    case 3: InvertRgn(rgn); break;
    default: FillRgn(rgn, &fill); break;
  }
}

void drawPoly(int verb, PolyHandle poly, const Pattern& fill) {
  switch (verb) {
    case 0: FramePoly(poly); break;
    case 1: PaintPoly(poly); break;
    case 2: ErasePoly(poly); break;
    case 3: InvertPoly(poly); break;
    default: FillPoly(poly, &fill); break;
  }
}

// Unpacks PackBits data into exactly `out.size()` bytes; false when the data run out first.
bool unpackBits(Reader& rd, size_t packedLength, std::span<uint8_t> out) {
  Reader in(rd.Sub(packedLength));
  if (!rd.ok()) return false;
  size_t n = 0;
  while (n < out.size() && !in.AtEnd()) {
    const int8_t flag = static_cast<int8_t>(in.u8());
    if (flag >= 0) {
      const size_t count = std::min<size_t>(static_cast<size_t>(flag) + 1, out.size() - n);
      in.CopyTo(out.data() + n, count);
      n += count;
    } else if (flag != -128) {
      const uint8_t v = in.u8();
      const size_t count = std::min<size_t>(static_cast<size_t>(1 - flag), out.size() - n);
      std::memset(out.data() + n, v, count);
      n += count;
    }
    if (!in.ok()) return false;
  }
  return n == out.size();
}

// Reads `rows` rows of `unpacked` bytes: stored plainly, or each row as a byte count (16-bit
// when the row bytes exceed 250) and PackBits data.
bool readRows(Reader& rd, bool packed, uint16_t rowBytes, int32_t rows, size_t unpacked, std::vector<uint8_t>& out) {
  const auto total = zk::CheckedMul(unpacked, static_cast<size_t>(rows));
  if (!total || *total > rd.remaining() * 128 + 1024) return false;  // PackBits expands 128 times at most
  out.assign(*total, 0);
  for (int32_t y = 0; y < rows; ++y) {
    std::span<uint8_t> row(out.data() + static_cast<size_t>(y) * unpacked, unpacked);
    if (!packed) {
      rd.CopyTo(row.data(), unpacked);
    } else {
      const size_t length = rowBytes > 250 ? rd.u16() : rd.u8();
      if (!rd.ok() || !unpackBits(rd, length, row)) return false;
    }
    if (!rd.ok()) return false;
  }
  return true;
}

// BitsRect (0x0090), PackBitsRect (0x0098): a bit map or an indexed pixel map with its colour
// table; DirectBitsRect (0x009A): direct pixels of 32 bits, pack types 1 (none), 2 (pad byte
// dropped) and 4 (each row's components in planes, PackBits). The image goes through the port's
// bits procedure when it has one, as drawing calls do.
void playPixels(Reader& rd, GrafPort& port, Mapper& m, uint16_t code) {
  const bool direct = code == 0x009A;
  if (direct) rd.Skip(4);  // base address
  const uint16_t rawRowBytes = rd.u16();
  const uint16_t rowBytes = rawRowBytes & 0x3FFF;
  const bool pixMap = direct || (rawRowBytes & 0x8000) != 0;
  const Rect bounds = rd.rect();
  int16_t packType = 0, pixelSize = 1, cmpCount = 1;
  std::vector<uint32_t> colours;
  if (pixMap) {
    rd.Skip(2);
    packType = rd.s16();
    rd.Skip(4 + 8 + 2);
    pixelSize = rd.s16();
    cmpCount = rd.s16();
    rd.Skip(2 + 12);
    if (!direct) {
      rd.Skip(4);
      const uint16_t flags = rd.u16();
      const int32_t count = static_cast<int32_t>(rd.u16()) + 1;
      if (!rd.ok() || count > 256) {
        rd.Fail();
        return;
      }
      colours.assign(256, 0xFF000000u);
      for (int32_t i = 0; i < count; ++i) {
        const uint16_t value = rd.u16();
        const uint16_t r = rd.u16(), g = rd.u16(), b = rd.u16();
        const size_t at = (flags & 0x8000) ? static_cast<size_t>(i) : (value & 0xFF);
        colours[at] = 0xFF000000u | uint32_t(r >> 8) << 16 | uint32_t(g >> 8) << 8 | (b >> 8);
      }
    }
  } else {
    colours = {0xFFFFFFFFu, 0xFF000000u};
  }
  const Rect srcRect = rd.rect(), dstRect = rd.rect();
  const int16_t mode = rd.s16();
  const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (!rd.ok() || w <= 0 || h <= 0) {
    rd.Fail();
    return;
  }
  size_t unpacked = rowBytes;
  bool packed = rowBytes >= 8 && code != 0x0090;
  if (direct) {
    if (packType == 0) packType = rowBytes < 8 ? 1 : 4;
    if (pixelSize != 32 || (packType == 4 && cmpCount != 3 && cmpCount != 4)) {
      rd.Fail();
      return;
    }
    switch (packType) {
      case 1: packed = false; break;
      case 2: packed = false, unpacked = static_cast<size_t>(rowBytes) / 4 * 3; break;
      case 4: packed = rowBytes >= 8, unpacked = static_cast<size_t>(w) * cmpCount; break;
      default: rd.Fail(); return;
    }
  } else if (!(pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8)) {
    rd.Fail();
    return;
  }
  const size_t needed = direct ? (packType == 4 ? static_cast<size_t>(w) * cmpCount
                                  : packType == 2 ? static_cast<size_t>(w) * 3 : static_cast<size_t>(w) * 4)
                               : (static_cast<size_t>(w) * pixelSize + 7) / 8;
  std::vector<uint8_t> pixels;
  if (unpacked < needed || !readRows(rd, packed, rowBytes, h, unpacked, pixels)) {
    rd.Fail();
    return;
  }
  auto tmp = gfx::Canvas::create(w, h);
  if (!tmp) {
    rd.Fail();
    return;
  }
  tmp->setOrigin(bounds.left, bounds.top);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * unpacked;
    uint32_t* out = tmp->surface().row(y);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p;
      if (!direct) {
        const size_t bit = static_cast<size_t>(x) * pixelSize;
        const uint32_t idx = (row[bit / 8] >> (8 - pixelSize - bit % 8)) & ((1u << pixelSize) - 1);
        p = colours[idx];
      } else if (packType == 4) {
        const size_t plane = cmpCount == 4 ? 1 : 0;  // an alpha plane comes first
        p = uint32_t(row[(plane) * w + x]) << 16 | uint32_t(row[(plane + 1) * w + x]) << 8 | row[(plane + 2) * w + x];
      } else if (packType == 2) {
        p = uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
      } else {
        p = uint32_t(row[4 * x + 1]) << 16 | uint32_t(row[4 * x + 2]) << 8 | row[4 * x + 3];
      }
      out[x] = 0xFF000000u | p;
    }
  }
  if (rd.offset() & 1) rd.Skip(1);
  CGrafPtr bitsPort = NewPortWithCanvas(std::move(tmp));
  if (!bitsPort) {
    rd.Fail();
    return;
  }
  const Rect to = m.rect(dstRect);
  if (port.procs && port.procs->bitsProc)
    port.procs->bitsProc(GetPortBitMapForCopyBits(bitsPort), &srcRect, &to, mode, nullptr);
  else
    StdBits(GetPortBitMapForCopyBits(bitsPort), &srcRect, &to, mode, nullptr);
  DisposePort(bitsPort);
}

// Plays the opcodes; answers false when it stopped early.
bool play(Reader& rd, GrafPort& port, Mapper& m, const gfx::Region& baseClip) {
  gfx::Canvas& c = *port.canvas;
  RgnHandle scratch = NewRgn();
  if (!scratch) return false;
  Pattern fill{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  int16_t ovW = 0, ovH = 0;
  Rect lastRect[3]{};
  bool done = false;
  while (!done && rd.ok()) {
    rd.Align(2);
    const uint16_t code = rd.u16();
    if (!rd.ok()) break;
    if (code >= 0x0030 && code <= 0x005C && (code & 0x7) <= 4) {  // rectangles, round rectangles, ovals
      const int kind = (code - 0x0030) >> 4;
      const bool same = code & 0x8;
      if (!same) lastRect[kind] = rd.rect();
      if (!rd.ok()) break;
      drawShape(kind, code & 0x7, m.rect(lastRect[kind]), m.sizeH(ovW), m.sizeV(ovH), fill);
      continue;
    }
    if (code >= 0x0070 && code <= 0x0074) {
      Reader record;
      if (!sizedRecord(rd, record)) break;
      const size_t len = record.size();
      if ((len - 10) % 4) break;
      // A polygon of no points draws nothing.
      if (len == 10) continue;
      record.Seek(10);
      std::vector<Point> pts((len - 10) / 4);
      for (auto& p : pts) p.v = m.v(record.s16()), p.h = m.h(record.s16());
      Handle h = NewHandle(static_cast<Size>(len));
      if (!h) break;
      PolyHandle poly = reinterpret_cast<PolyHandle>(h);
      const int16_t size = static_cast<int16_t>(len);
      std::memcpy(*h, &size, 2);
      std::memset(*h + 2, 0, 8);
      std::memcpy(*h + 10, pts.data(), pts.size() * 4);
      OffsetPoly(poly, 0, 0);  // recomputes the bounding box
      drawPoly(code & 0x7, poly, fill);
      DisposeHandle(h);
      continue;
    }
    if (code >= 0x0080 && code <= 0x0084) {
      Reader record;
      if (!sizedRecord(rd, record)) break;
      auto r = gfx::Region::unflatten(record.data(), record.size(), gfx::ByteOrder::kBig);
      if (!r || !setRegion(scratch, m.region(*r))) break;
      drawRegion(code & 0x7, scratch, fill);
      continue;
    }
    switch (code) {
      case 0x0000: case 0x001C: case 0x001E: break;
      case 0x0001: {
        Reader record;
        if (!sizedRecord(rd, record)) break;
        auto r = gfx::Region::unflatten(record.data(), record.size(), gfx::ByteOrder::kBig);
        if (!r) {
          rd.Fail();
          break;
        }
        c.setClip(m.region(*r).intersect(baseClip));
        break;
      }
      case 0x0002: { Pattern p = rd.pattern(); BackPat(&p); break; }
      case 0x0003: TextFont(rd.s16()); break;
      case 0x0004: TextFace(rd.u8()); break;
      case 0x0005: TextMode(rd.s16()); break;
      case 0x0006: rd.Skip(4); break;
      case 0x0007: { const int16_t v = rd.s16(), h = rd.s16(); PenSize(m.sizeH(h), m.sizeV(v)); break; }
      case 0x0008: PenMode(rd.s16()); break;
      case 0x0009: { Pattern p = rd.pattern(); PenPat(&p); break; }
      case 0x000A: fill = rd.pattern(); break;
      case 0x000B: ovH = rd.s16(), ovW = rd.s16(); break;
      case 0x000C: m.shiftH += rd.s16(), m.shiftV += rd.s16(); break;
      case 0x000D: TextSize(m.sizeV(rd.s16())); break;
      case 0x000E: ForeColor(static_cast<int32_t>(rd.u32())); break;
      case 0x000F: BackColor(static_cast<int32_t>(rd.u32())); break;
      case 0x0010: rd.Skip(8); break;
      case 0x0011: rd.Skip(2); break;
      case 0x0015: case 0x0016: rd.Skip(2); break;
      case 0x001A: case 0x001B: case 0x001D: case 0x001F: {
        RGBColor col;
        col.red = rd.u16(), col.green = rd.u16(), col.blue = rd.u16();
        if (!rd.ok()) break;
        if (code == 0x001A) RGBForeColor(&col);
        else if (code == 0x001B) RGBBackColor(&col);
        else if (code == 0x001D) HiliteColor(&col);
        else OpColor(&col);
        break;
      }
      case 0x0020: {
        const int16_t v1 = rd.s16(), h1 = rd.s16(), v2 = rd.s16(), h2 = rd.s16();
        MoveTo(m.h(h1), m.v(v1));
        LineTo(m.h(h2), m.v(v2));
        break;
      }
      case 0x0021: { const int16_t v = rd.s16(), h = rd.s16(); LineTo(m.h(h), m.v(v)); break; }
      case 0x0022: {
        const int16_t v = rd.s16(), h = rd.s16();
        const int8_t dh = static_cast<int8_t>(rd.u8()), dv = static_cast<int8_t>(rd.u8());
        MoveTo(m.h(h), m.v(v));
        LineTo(m.h(h + dh), m.v(v + dv));
        break;
      }
      case 0x0023: {
        const int8_t dh = static_cast<int8_t>(rd.u8()), dv = static_cast<int8_t>(rd.u8());
        Point pen;
        GetPen(&pen);
        LineTo(clamp16(pen.h + m.dH(dh)), clamp16(pen.v + m.dV(dv)));
        break;
      }
      case 0x0028: case 0x0029: case 0x002A: case 0x002B: {
        if (code == 0x0028) {
          const int16_t v = rd.s16(), h = rd.s16();
          MoveTo(m.h(h), m.v(v));
        } else if (code == 0x0029) {
          Move(m.dH(rd.u8()), 0);
        } else if (code == 0x002A) {
          Move(0, m.dV(rd.u8()));
        } else {
          const uint8_t dh = rd.u8(), dv = rd.u8();
          Move(m.dH(dh), m.dV(dv));
        }
        const uint8_t n = rd.u8();
        const auto bytes = rd.Bytes(n);
        if (!rd.ok()) break;
        DrawText(bytes.data(), 0, n);
        break;
      }
      case 0x002C: case 0x002E: case 0x0024: case 0x0025: case 0x0026: case 0x0027: case 0x002F:
      case 0x0092: case 0x0093: case 0x0094: case 0x0095: case 0x0096: case 0x0097:
      case 0x009C: case 0x009D: case 0x009E: case 0x009F: case 0x00A2: case 0x00AF:
        rd.Skip(rd.u16());
        break;
      case 0x0090: case 0x0098: case 0x009A:
        playPixels(rd, port, m, code);
        break;
      case 0x00A0: rd.Skip(2); break;
      case 0x00A1: rd.Skip(2); rd.Skip(rd.u16()); break;
      case 0x00FF: done = true; break;
      case 0x0C00: rd.Skip(24); break;
      default:
        if (code >= 0x8000 && code <= 0x80FF) break;
        if (code >= 0x8100) {
          rd.Skip(rd.u32());
          break;
        }
        rd.Fail();  // not known here: stop
    }
  }
  DisposeRgn(scratch);
  return done && rd.ok();
}

}  // namespace

PicHandle OpenPicture(const Rect* picFrame) {
  GrafPort* port = currentPort();
  if (!port || !picFrame || port->picture || port->recording) return nullptr;
  Handle h = NewHandle(0);
  if (!h) return nullptr;
  PicHandle pic = reinterpret_cast<PicHandle>(h);
  port->picture = std::make_unique<PictureRecorder>(pic, *picFrame, *port);
  HidePen();
  return pic;
}

void ClosePicture() {
  GrafPort* port = currentPort();
  if (!port || !port->picture) return;
  auto rec = std::move(port->picture);
  ShowPen();
  if (!rec->finish()) SetHandleSize(reinterpret_cast<Handle>(rec->handle()), 0);
}

void KillPicture(PicHandle pic) {
  if (!pic) return;
  GrafPort* port = currentPort();
  if (port && port->picture && port->picture->handle() == pic) {
    port->picture.reset();
    ShowPen();
  }
  DisposeHandle(reinterpret_cast<Handle>(pic));
}

void PicComment(int16_t kind, int16_t dataSize, Handle dataHandle) {
  GrafPort* port = currentPort();
  if (!port || !port->picture) return;
  size_t n = 0;
  if (dataHandle && dataSize > 0) n = std::min<size_t>(static_cast<size_t>(dataSize), static_cast<size_t>(GetHandleSize(dataHandle)));
  port->picture->comment(kind, n ? reinterpret_cast<const uint8_t*>(*dataHandle) : nullptr, n);
}

Rect* QDGetPictureBounds(PicHandle pic, Rect* outRect) {
  if (!outRect) return outRect;
  *outRect = {0, 0, 0, 0};
  if (!pic || !*pic || GetHandleSize(reinterpret_cast<Handle>(pic)) < 10) return outRect;
  Reader rd(*pic, 10);
  rd.Skip(2);
  *outRect = rd.rect();
  return outRect;
}

void DrawPicture(PicHandle pic, const Rect* dstRect) {
  GrafPort* port = currentPort();
  if (!port || !pic || !*pic || !dstRect) return;
  const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
  Reader rd(*pic, static_cast<size_t>(size));
  rd.Skip(2);
  Mapper m{rd.rect(), *dstRect};
  if (!rd.ok() || m.frame.right <= m.frame.left || m.frame.bottom <= m.frame.top) return;
  if (rd.u16() != 0x0011 || rd.u16() != 0x02FF) return;  // Not emulated: version 1 pictures
  gfx::Canvas& c = *port->canvas;
  const gfx::PenState pen = c.pen;
  const gfx::Pattern bk = c.backPattern, fillPat = c.fillPattern;
  const gfx::RGB16 fore = c.fore, back = c.back, hilite = c.hilite, op = c.opColor;
  const gfx::TextState text = c.text;
  const int16_t txFont = port->txFont;
  const gfx::Region clip = c.clip();
  play(rd, *port, m, clip);
  c.pen = pen;
  c.backPattern = bk;
  c.fillPattern = fillPat;
  c.fore = fore, c.back = back, c.hilite = hilite, c.opColor = op;
  c.text = text;
  port->txFont = txFont;
  c.setClip(clip);
}
