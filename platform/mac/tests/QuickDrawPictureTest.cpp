// Pictures: recorded opcodes, playback equal to direct drawing, scaling and damaged records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace {

GWorldPtr newWorld(int16_t w, int16_t h) {
  GWorldPtr g = nullptr;
  Rect r{0, 0, h, w};
  if (NewGWorld(&g, 32, &r, nullptr, nullptr, 0) != noErr) return nullptr;
  GetPortCanvas(g)->engine = &gfx::fixedMetricsTextEngine();
  return g;
}

std::vector<uint32_t> pixels(GWorldPtr w) {
  const gfx::Surface& s = GetPortCanvas(w)->surface();
  std::vector<uint32_t> out;
  for (int y = 0; y < s.height(); ++y) out.insert(out.end(), s.row(y), s.row(y) + s.width());
  return out;
}

// Every kind of call the recorder writes.
void scene(GWorldPtr source) {
  RGBColor navy{0x1000, 0x2000, 0x8000}, red{0xFFFF, 0, 0};
  Pattern pat;
  Rect clip{2, 2, 78, 118};
  ClipRect(&clip);
  RGBForeColor(&navy);
  Rect r{5, 5, 30, 40};
  PaintRect(&r);
  PenSize(2, 3);
  Rect o{8, 45, 40, 90};
  FrameOval(&o);
  PenNormal();
  Rect rr{35, 5, 60, 50};
  FillRoundRect(&rr, 12, 8, GetQDGlobalsGray(&pat));
  RGBForeColor(&red);
  MoveTo(0, 79);
  LineTo(119, 45);
  PolyHandle tri = OpenPoly();
  MoveTo(60, 50);
  LineTo(100, 50);
  LineTo(80, 75);
  LineTo(60, 50);
  ClosePoly();
  PaintPoly(tri);
  KillPoly(tri);
  RgnHandle rgn = NewRgn(), b = NewRgn();
  SetRectRgn(rgn, 95, 5, 115, 25);
  SetRectRgn(b, 100, 10, 110, 20);
  DiffRgn(rgn, b, rgn);
  PenMode(patXor);
  PaintRgn(rgn);
  PenNormal();
  DisposeRgn(rgn);
  DisposeRgn(b);
  TextSize(10);
  TextFace(bold);
  MoveTo(10, 72);
  DrawString(reinterpret_cast<ConstStr255Param>("\x05Hello"));
  Rect from{0, 0, 8, 8}, to{62, 100, 70, 108};
  CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(nullptr), &from, &to, srcCopy, nullptr);
  GrafPtr port;
  GetPort(&port);
  CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(port), &from, &to, srcCopy, nullptr);
  Rect inv{50, 20, 58, 110};
  InvertRect(&inv);
}

GWorldPtr checkerSource() {
  GWorldPtr s = newWorld(8, 8);
  SetGWorld(s, nullptr);
  RGBColor green{0, 0xC000, 0};
  RGBForeColor(&green);
  Pattern pat;
  Rect all{0, 0, 8, 8};
  PenPat(GetQDGlobalsGray(&pat));
  PaintRect(&all);
  return s;
}

TEST(QuickDrawPicture, PlaybackMatchesDirectDrawing) {
  GWorldPtr source = checkerSource();
  GWorldPtr direct = newWorld(120, 80), played = newWorld(120, 80);
  SetGWorld(direct, nullptr);
  scene(source);

  SetGWorld(played, nullptr);
  Rect frame{0, 0, 80, 120};
  PicHandle pic = OpenPicture(&frame);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(OpenPicture(&frame), nullptr);  // one at a time
  scene(source);
  ClosePicture();
  // The pen was hidden: shapes and text drew nothing (only CopyBits did).
  RGBColor c;
  for (auto [h, v] : {std::pair{20, 10}, std::pair{12, 70}, std::pair{30, 52}, std::pair{80, 55}}) {
    GetCPixel(static_cast<int16_t>(h), static_cast<int16_t>(v), &c);
    EXPECT_EQ(c.red & c.green & c.blue, 0xFFFF) << h << "," << v;
  }
  ClipRect(&frame);
  PenNormal();
  EraseRect(&frame);

  const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
  const auto* b = reinterpret_cast<const uint8_t*>(*pic);
  ASSERT_GT(size, 60);
  EXPECT_EQ((b[0] << 8 | b[1]), size & 0xFFFF);
  const uint8_t head[] = {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE};
  EXPECT_EQ(std::memcmp(b + 10, head, sizeof head), 0);
  EXPECT_EQ(b[40] << 8 | b[41], 0x0001);  // the clip comes directly after the header
  EXPECT_EQ(b[size - 2] << 8 | b[size - 1], 0x00FF);
  Rect bounds;
  QDGetPictureBounds(pic, &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &frame));

  DrawPicture(pic, &frame);
  const auto got = pixels(played), want = pixels(direct);
  int differing = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && differing++ < 5) ADD_FAILURE() << "pixel " << i % 120 << "," << i / 120;
  EXPECT_EQ(differing, 0);

  // Scaled twice: a pixel of the painted rectangle (5,5)-(40,30) lands at double coordinates.
  GWorldPtr big = newWorld(240, 160);
  SetGWorld(big, nullptr);
  Rect twice{0, 0, 160, 240};
  DrawPicture(pic, &twice);
  GetCPixel(20, 20, &c);
  EXPECT_EQ(c.blue, 0x8080);
  GetCPixel(78, 58, &c);
  EXPECT_EQ(c.blue, 0x8080);
  GetCPixel(82, 62, &c);
  EXPECT_EQ(c.red, 0xFFFF);  // beyond the rectangle: white
  KillPicture(pic);
  DisposeGWorld(big);
  DisposeGWorld(direct);
  DisposeGWorld(played);
  DisposeGWorld(source);
}

TEST(QuickDrawPicture, PixelImagesGoThroughThePortsBitsProc) {
  GWorldPtr source = newWorld(8, 8);  // white, with a black 4x4 square
  SetGWorld(source, nullptr);
  Rect sq{2, 2, 6, 6};
  PaintRect(&sq);
  GWorldPtr w = newWorld(8, 8);
  SetGWorld(w, nullptr);
  Rect frame{0, 0, 8, 8};
  PicHandle pic = OpenPicture(&frame);
  CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(w), &frame, &frame, srcCopy, nullptr);
  ClosePicture();
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PaintRect(&frame);
  ForeColor(blackColor);
  CQDProcs procs{};
  procs.bitsProc = [](const BitMap* s, const Rect* a, const Rect* b, int16_t, RgnHandle m) {
    StdBits(s, a, b, transparent, m);
  };
  SetPortGrafProcs(w, &procs);
  DrawPicture(pic, &frame);
  SetPortGrafProcs(w, nullptr);
  RGBColor c;
  GetCPixel(0, 0, &c);
  EXPECT_EQ(c.red, 0xFFFF);  // white source pixels left out: the red stays
  EXPECT_EQ(c.blue, 0);
  GetCPixel(3, 3, &c);
  EXPECT_EQ(c.red, 0);  // the black square came through
  KillPicture(pic);
  DisposeGWorld(w);
  DisposeGWorld(source);
}

TEST(QuickDrawPicture, DamagedPicturesStopSafelyAndRestoreThePort) {
  GWorldPtr w = newWorld(40, 40);
  SetGWorld(w, nullptr);
  Rect frame{0, 0, 40, 40};
  PicHandle pic = OpenPicture(&frame);
  PenSize(4, 4);
  Rect r{10, 10, 30, 30};
  PaintRect(&r);
  ClosePicture();
  PenNormal();
  const Size full = GetHandleSize(reinterpret_cast<Handle>(pic));
  std::vector<uint8_t> good(reinterpret_cast<uint8_t*>(*pic), reinterpret_cast<uint8_t*>(*pic) + full);

  struct Case {
    const char* what;
    size_t keep;        // bytes kept
    size_t poke;        // offset to overwrite (0: none)
    uint16_t value;
  } cases[] = {
      {"cut in the middle of an opcode", good.size() - 5, 0, 0},
      {"cut before the header", 12, 0, 0},
      {"unknown opcode", good.size(), good.size() - 2, 0x7ABC},
      {"version 1", good.size(), 12, 0x1101},
      {"region size beyond the record", good.size(), 42, 0x7000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(c.keep));
    if (c.poke) bytes[c.poke] = static_cast<uint8_t>(c.value >> 8), bytes[c.poke + 1] = static_cast<uint8_t>(c.value);
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
    PenState ps;
    GetPenState(&ps);
    EXPECT_EQ(ps.pnSize.h, 1);
    DisposeHandle(h);
  }
  KillPicture(pic);
  DisposeGWorld(w);
}

// A polygon record that holds no points draws nothing and playback goes on (found by
// fuzzing: the player copied the points from a null buffer).
TEST(QuickDrawPicture, PolygonWithoutPointsDrawsNothing) {
  GWorldPtr w = newWorld(40, 40);
  SetGWorld(w, nullptr);
  std::vector<uint8_t> b;
  auto w16 = [&](int v) { b.push_back(static_cast<uint8_t>(v >> 8)), b.push_back(static_cast<uint8_t>(v)); };
  w16(0), w16(0), w16(0), w16(40), w16(40);  // size (unused), frame
  w16(0x0011), w16(0x02FF), w16(0x0C00);
  b.resize(b.size() + 24, 0);
  for (int verb : {0x0070, 0x0071, 0x0072, 0x0073, 0x0074}) {
    w16(verb), w16(10), w16(0), w16(0), w16(0), w16(0);  // a polygon of no points
  }
  w16(0x0031), w16(10), w16(10), w16(30), w16(30);  // then a painted rectangle
  w16(0x00FF);
  Handle h = NewHandle(static_cast<Size>(b.size()));
  std::memcpy(*h, b.data(), b.size());
  Rect frame{0, 0, 40, 40};
  EraseRect(&frame);
  DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
  RGBColor c;
  GetCPixel(20, 20, &c);
  EXPECT_EQ(c.red | c.green | c.blue, 0) << "the rectangle after the polygons was drawn";
  GetCPixel(5, 5, &c);
  EXPECT_EQ(c.red & c.green & c.blue, 0xFFFF);
  DisposeHandle(h);
  DisposeGWorld(w);
}

}  // namespace
