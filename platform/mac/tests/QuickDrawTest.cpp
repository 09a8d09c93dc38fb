// QuickDraw stand-in: ports, regions in handles, shapes, text, blits and scrolling.
#include "platform/mac/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Shapes.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

ConstStr255Param P(const char* s) { return reinterpret_cast<ConstStr255Param>(s); }

// A current 32-bit GWorld for one test, disposed at the end.
class QuickDrawPort : public testing::Test {
 protected:
  void SetUp() override {
    Rect r{0, 0, 60, 80};
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    GetPortCanvas(world)->engine = &gfx::fixedMetricsTextEngine();
  }
  void TearDown() override { DisposeGWorld(world); }
  static bool black(int16_t h, int16_t v) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return c.red == 0 && c.green == 0 && c.blue == 0;
  }
  GWorldPtr world = nullptr;
};

struct Rgn {
  RgnHandle h = NewRgn();
  ~Rgn() { DisposeRgn(h); }
  std::vector<uint8_t> bytes() const {
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize((Handle)h));
  }
};

std::vector<uint8_t> le(std::initializer_list<int> words) {
  std::vector<uint8_t> out;
  for (int w : words) out.push_back(static_cast<uint8_t>(w & 0xFF)), out.push_back(static_cast<uint8_t>(w >> 8 & 0xFF));
  return out;
}

TEST_F(QuickDrawPort, FrameRectCoversThePixelsQuickDrawWould) {
  Rect r;
  SetRect(&r, 10, 10, 20, 20);
  FrameRect(&r);
  for (int16_t v = 0; v < 30; ++v)
    for (int16_t h = 0; h < 30; ++h) {
      const bool border = h >= 10 && h <= 19 && v >= 10 && v <= 19 && (h == 10 || h == 19 || v == 10 || v == 19);
      ASSERT_EQ(black(h, v), border) << h << "," << v;
    }
}

TEST_F(QuickDrawPort, PatternFollowsTheOriginAfterSetOrigin) {
  const Pattern dot{{0x80, 0, 0, 0, 0, 0, 0, 0}};
  SetOrigin(5, -3);
  Rect bounds;
  GetPortBounds(world, &bounds);
  EXPECT_EQ(bounds.left, 5);
  EXPECT_EQ(bounds.top, -3);
  FillRect(&bounds, &dot);
  for (int16_t v = bounds.top; v < bounds.bottom; ++v)
    for (int16_t h = bounds.left; h < bounds.right; ++h)
      ASSERT_EQ(black(h, v), (h & 7) == 0 && (v & 7) == 0) << h << "," << v;
  // The clip region keeps its local coordinates.
  Rect clip{0, 0, 4, 4};
  ClipRect(&clip);
  SetOrigin(0, 0);
  Rgn c;
  GetClip(c.h);
  Rect cb;
  GetRegionBounds(c.h, &cb);
  EXPECT_TRUE(EqualRect(&cb, &clip));
}

TEST(QuickDrawRegions, HandlesHoldTheRecordInMachineOrder) {
  Rgn a, b, l;
  SetRectRgn(a.h, 0, 0, 10, 20);
  EXPECT_EQ(a.bytes(), le({10, 0, 0, 20, 10}));
  EXPECT_TRUE(IsRegionRectangular(a.h));
  SetRectRgn(b.h, 0, 10, 20, 20);
  UnionRgn(a.h, b.h, l.h);
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(l.bytes(), le({36, 0, 0, 20, 20, 0, 0, 10, 0x7FFF, 10, 10, 20, 0x7FFF, 20, 0, 20, 0x7FFF, 0x7FFF}));
  EXPECT_EQ((*l.h)->rgnBBox.right, 20);
  EXPECT_FALSE(IsRegionRectangular(l.h));

  EXPECT_TRUE(PtInRgn(Point{15, 15}, l.h));
  EXPECT_FALSE(PtInRgn(Point{5, 15}, l.h));
  Rect probe{2, 12, 8, 18};
  EXPECT_FALSE(RectInRgn(&probe, l.h));
  Rgn d;
  DiffRgn(l.h, a.h, d.h);
  Rgn foot;
  SetRectRgn(foot.h, 10, 10, 20, 20);
  EXPECT_TRUE(EqualRgn(d.h, foot.h));
  OffsetRgn(d.h, -10, -10);
  InsetRgn(d.h, 2, 3);
  Rect db;
  GetRegionBounds(d.h, &db);
  EXPECT_EQ(db.left, 2);
  EXPECT_EQ(db.top, 3);
  EXPECT_EQ(db.right, 8);
  EXPECT_EQ(db.bottom, 7);
  SectRgn(a.h, foot.h, d.h);
  EXPECT_TRUE(EmptyRgn(d.h));
  XorRgn(a.h, l.h, d.h);
  EXPECT_TRUE(EqualRgn(d.h, foot.h));

  // A damaged record reads as empty and reports it.
  SetHandleSize((Handle)d.h, 12);
  std::memcpy(*d.h, le({12, 0, 0, 5, 5, 3}).data(), 12);
  EXPECT_TRUE(EmptyRgn(d.h));
  EXPECT_EQ(QDError(), paramErr);
  UnionRgn(d.h, a.h, foot.h);  // the damaged operand is reported, not hidden by the store
  EXPECT_EQ(QDError(), paramErr);
  EXPECT_TRUE(EqualRgn(foot.h, a.h));

  // A result past 32767 bytes leaves the region empty with rgnTooBigErr.
  // Doubling a comb of 1-pixel rows: 1024 rows fit, 2048 do not.
  Rgn big, copy;
  SetRectRgn(big.h, 0, 0, 1, 1);
  for (int k = 0; k < 10; ++k) {
    CopyRgn(big.h, copy.h);
    OffsetRgn(copy.h, 0, static_cast<int16_t>(2 << k));
    UnionRgn(big.h, copy.h, big.h);
  }
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(GetHandleSize((Handle)big.h), 10 + 1024 * 16 + 2);
  CopyRgn(big.h, copy.h);
  OffsetRgn(copy.h, 0, 2048);
  UnionRgn(big.h, copy.h, big.h);
  EXPECT_EQ(QDError(), rgnTooBigErr);
  EXPECT_TRUE(EmptyRgn(big.h));
}

TEST_F(QuickDrawPort, ScrollRectPutsTheUncoveredStripInTheUpdateRegion) {
  Rect all;
  GetPortBounds(world, &all);
  Pattern gray;
  FillRect(&all, GetQDGlobalsGray(&gray));
  Rect r{10, 10, 40, 50};
  Rgn upd;
  ScrollRect(&r, 0, -6, upd.h);
  Rgn strip;
  SetRectRgn(strip.h, 10, 34, 50, 40);
  EXPECT_TRUE(EqualRgn(upd.h, strip.h));
  EXPECT_FALSE(black(10, 35));  // erased to the white background
  EXPECT_EQ(black(11, 20), !black(11, 21));
}

TEST_F(QuickDrawPort, CopyBitsModesMaskAndHook) {
  GWorldPtr src = nullptr;
  Rect sr{0, 0, 8, 8};
  ASSERT_EQ(NewGWorld(&src, 32, &sr, nullptr, nullptr, 0), noErr);
  SetGWorld(src, nullptr);
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  Rect half{0, 0, 8, 4};
  PaintRect(&half);  // left half red, right half white
  SetGWorld(world, nullptr);
  Rect all;
  GetPortBounds(world, &all);
  PaintRect(&all);  // black destination
  Rect dst{0, 0, 8, 8};
  CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(world), &sr, &dst, transparent, nullptr);
  RGBColor c;
  GetCPixel(1, 1, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  EXPECT_TRUE(black(6, 1));  // white source pixels are transparent

  // A plain 1-bit mask: only the top row copies.
  uint8_t maskBits[16] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  BitMap mask{reinterpret_cast<Ptr>(maskBits), 2, {0, 0, 8, 8}};
  Rect dst2{20, 20, 28, 28};
  CopyMask(GetPortBitMapForCopyBits(src), &mask, GetPortBitMapForCopyBits(world), &sr, &sr, &dst2);
  EXPECT_FALSE(black(20, 20));
  EXPECT_FALSE(black(27, 20));
  EXPECT_TRUE(black(20, 21));

  static int calls;
  calls = 0;
  CQDProcs procs{};
  procs.bitsProc = [](const BitMap* s, const Rect* a, const Rect* b, int16_t mode, RgnHandle m) {
    ++calls;
    StdBits(s, a, b, mode, m);
  };
  SetPortGrafProcs(world, &procs);
  CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(world), &sr, &dst2, srcCopy, nullptr);
  EXPECT_EQ(calls, 1);
  GetCPixel(21, 25, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  SetPortGrafProcs(world, nullptr);

  // Into a port that is not current: its clip does not apply; the current port's colours do.
  SetGWorld(src, nullptr);
  Rect tiny{0, 0, 1, 1};
  ClipRect(&tiny);
  RGBColor blue{0, 0, 0xFFFF};
  SetGWorld(world, nullptr);
  RGBForeColor(&blue);
  uint8_t ones[16];
  std::memset(ones, 0xFF, sizeof ones);
  BitMap solid{reinterpret_cast<Ptr>(ones), 2, {0, 0, 8, 8}};
  CopyBits(&solid, GetPortBitMapForCopyBits(src), &sr, &sr, srcCopy, nullptr);
  SetGWorld(src, nullptr);
  GetCPixel(5, 5, &c);
  EXPECT_EQ(c.blue, 0xFFFF);
  EXPECT_EQ(c.red, 0);
  SetGWorld(world, nullptr);
  DisposeGWorld(src);
}

TEST_F(QuickDrawPort, IndexedPixMapsGoThroughTheirColourTable) {
  // Four 2-bit pixels 0, 1, 2, 3: a table of three entries, the third found by its value field.
  struct {
    ColorTable head;
    ColorSpec more[2];
  } table{};
  table.head.ctSize = 2;
  table.head.ctTable[0] = {0, {0xFFFF, 0xFFFF, 0xFFFF}};
  table.more[0] = {1, {0xFFFF, 0, 0}};
  table.more[1] = {2, {0, 0, 0xFFFF}};
  CTabPtr tp = &table.head;
  uint8_t bits[2] = {0x1B, 0};  // 00 01 10 11
  PixMap pm{};
  pm.baseAddr = reinterpret_cast<Ptr>(bits);
  pm.rowBytes = static_cast<int16_t>(0x8000 | 2);
  pm.bounds = {0, 0, 1, 4};
  pm.pixelSize = 2;
  pm.pmTable = &tp;
  Rect src{0, 0, 1, 4}, dst{0, 10, 1, 14};
  CopyBits(reinterpret_cast<const BitMap*>(&pm), GetPortBitMapForCopyBits(world), &src, &dst, srcCopy, nullptr);
  const uint32_t want[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};  // past the table: black
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetPortCanvas(world)->pixelAt(10 + i, 0), want[i]) << i;

  table.more[1].value = 3;  // the value field wins over the position
  Rect dst2{2, 10, 3, 14};
  CopyBits(reinterpret_cast<const BitMap*>(&pm), GetPortBitMapForCopyBits(world), &src, &dst2, srcCopy, nullptr);
  EXPECT_EQ(GetPortCanvas(world)->pixelAt(12, 2), 0xFF0000FFu);  // value 2 by position
  EXPECT_EQ(GetPortCanvas(world)->pixelAt(13, 2), 0xFF0000FFu);  // value 3 by its entry

  pm.pmTable = nullptr;  // an indexed PixMap without a table draws nothing
  Rect dst3{4, 10, 5, 14};
  CopyBits(reinterpret_cast<const BitMap*>(&pm), GetPortBitMapForCopyBits(world), &src, &dst3, srcCopy, nullptr);
  EXPECT_EQ(GetPortCanvas(world)->pixelAt(11, 4), 0xFFFFFFFFu);
}

TEST(QuickDrawPorts, GWorldLifeAndDepths) {
  GWorldPtr w = nullptr;
  Rect empty{0, 0, 0, 10}, r{0, 0, 4, 4};
  EXPECT_EQ(NewGWorld(&w, 32, &empty, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(NewGWorld(&w, 33, &r, nullptr, nullptr, 0), paramErr);
  ASSERT_EQ(NewGWorld(&w, 1, &r, nullptr, nullptr, 0), noErr);
  EXPECT_EQ(GetPixDepth(GetGWorldPixMap(w)), 1);
  EXPECT_TRUE(LockPixels(GetGWorldPixMap(w)));
  EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(w)) % 16, 0);
  SetGWorld(w, nullptr);
  RGBColor green{0, 0xFFFF, 0};
  RGBForeColor(&green);
  PaintRect(&r);
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(w))), 0xFF000000u);
  DisposeGWorld(w);
  CGrafPtr now = reinterpret_cast<CGrafPtr>(1);
  GetGWorld(&now, nullptr);
  EXPECT_EQ(now, nullptr);
  PaintRect(&r);  // no port: nothing happens
}

std::vector<uint32_t> pixelsOf(GWorldPtr w) {
  const gfx::Surface& s = GetPortCanvas(w)->surface();
  std::vector<uint32_t> out;
  for (int y = 0; y < s.height(); ++y) out.insert(out.end(), s.row(y), s.row(y) + s.width());
  return out;
}

TEST_F(QuickDrawPort, OpenRgnRecordsOutlinesWithoutDrawing) {
  const auto before = pixelsOf(world);
  Rgn ring, expect;
  OpenRgn();
  Rect outer{0, 0, 20, 30}, inner{5, 5, 15, 25};
  FrameRect(&outer);
  FrameRect(&inner);
  MoveTo(40, 0);  // a square drawn as lines
  LineTo(50, 0);
  LineTo(50, 10);
  LineTo(40, 10);
  LineTo(40, 0);
  CloseRgn(ring.h);
  EXPECT_EQ(pixelsOf(world), before);
  gfx::Region want = gfx::Region(gfx::IntRect{0, 0, 30, 20}).subtract(gfx::Region(gfx::IntRect{5, 5, 25, 15}));
  want = want.unite(gfx::Region(gfx::IntRect{40, 0, 50, 10}));
  auto bytes = want.flatten();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(ring.bytes(), *bytes);

  OpenRgn();
  Rect o{10, 10, 40, 50};
  FrameOval(&o);
  CloseRgn(ring.h);
  EXPECT_EQ(ring.bytes(), *gfx::ovalRegion({10, 10, 50, 40}).flatten());
  Rect pen{0, 0, 3, 3};
  FrameRect(&pen);  // the pen shows again
  EXPECT_TRUE(black(0, 0));
}

TEST_F(QuickDrawPort, PolygonsRecordFillAndMove) {
  PolyHandle tri = OpenPoly();
  ASSERT_NE(tri, nullptr);
  MoveTo(10, 10);
  LineTo(50, 10);
  LineTo(30, 50);
  LineTo(10, 10);
  ClosePoly();
  EXPECT_FALSE(black(30, 10));  // nothing drawn while recording
  ASSERT_EQ(GetHandleSize((Handle)tri), 10 + 4 * 4);
  EXPECT_EQ((*tri)->polySize, 26);
  EXPECT_EQ((*tri)->polyBBox.left, 10);
  EXPECT_EQ((*tri)->polyBBox.bottom, 50);
  EXPECT_EQ((*tri)->polyPoints[2].v, 50);
  PaintPoly(tri);
  EXPECT_TRUE(black(30, 20));
  EXPECT_FALSE(black(12, 40));
  EXPECT_FALSE(black(30, 50));
  OffsetPoly(tri, 5, -2);
  EXPECT_EQ((*tri)->polyBBox.left, 15);
  EXPECT_EQ((*tri)->polyBBox.top, 8);
  KillPoly(tri);

  // A rectangle as a polygon covers what PaintRect covers.
  Rect all;
  GetPortBounds(world, &all);
  EraseRect(&all);
  PolyHandle box = OpenPoly();
  MoveTo(3, 4);
  LineTo(13, 4);
  LineTo(13, 9);
  LineTo(3, 9);
  ClosePoly();
  PaintPoly(box);
  const auto viaPoly = pixelsOf(world);
  EraseRect(&all);
  Rect r{4, 3, 9, 13};
  PaintRect(&r);
  EXPECT_EQ(pixelsOf(world), viaPoly);
  Rect from{4, 3, 9, 13}, to{0, 0, 10, 20};
  MapPoly(box, &from, &to);
  EXPECT_EQ((*box)->polyBBox.right, 20);
  EXPECT_EQ((*box)->polyBBox.bottom, 10);
  EraseRect(&all);
  FramePoly(box);
  EXPECT_TRUE(black(0, 0));
  EXPECT_TRUE(black(20, 10));
  Point p;
  GetPen(&p);
  EXPECT_EQ(p.h, 0);
  EXPECT_EQ(p.v, 10);
  KillPoly(box);
}

TEST_F(QuickDrawPort, PortSaversNestAndSkipDisposedPorts) {
  Rect r{0, 0, 2, 2};
  GWorldPtr a = nullptr, b = nullptr;
  ASSERT_EQ(NewGWorld(&a, 32, &r, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&b, 32, &r, nullptr, nullptr, 0), noErr);
  GrafPtr now = nullptr;
  {
    QDPortSaver outer(a);
    {
      QDPortSaver inner(b);
      GetPort(&now);
      EXPECT_EQ(now, b);
    }
    GetPort(&now);
    EXPECT_EQ(now, a);
    {
      QDPortSaver keep;
      SetPort(b);
      DisposeGWorld(a);  // the saved port goes away before it is restored
    }
    GetPort(&now);
    EXPECT_EQ(now, nullptr);
  }
  GetPort(&now);
  EXPECT_EQ(now, world);
  DisposeGWorld(b);

  CGrafPtr own = CreateNewPort(), old = nullptr;
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(QDSwapPort(own, &old));
  EXPECT_EQ(old, world);
  EXPECT_FALSE(QDSwapPort(own, nullptr));
  QDSwapPort(old, nullptr);
  DisposePort(own);
}

TEST_F(QuickDrawPort, HiliteModeTurnsOneInversionIntoAHighlight) {
  RGBColor odd{0x12FF, 0x3400, 0xABCD}, got;
  RGBForeColor(&odd);
  Rect px{5, 5, 6, 6};
  PaintRect(&px);
  GetCPixel(5, 5, &got);
  EXPECT_EQ(got.red, 0x1212);
  EXPECT_EQ(got.green, 0x3434);
  EXPECT_EQ(got.blue, 0xABAB);
  EXPECT_TRUE(GetPixel(5, 5));
  EXPECT_FALSE(GetPixel(6, 6));
  RGBColor hi{0x0000, 0xFFFF, 0x0000};
  HiliteColor(&hi);
  Rect r{0, 0, 2, 2};
  LMSetHiliteMode(LMGetHiliteMode() & 0x7F);
  InvertRect(&r);
  RGBColor c;
  GetCPixel(0, 0, &c);
  EXPECT_EQ(c.green, 0xFFFF);
  EXPECT_EQ(c.red, 0);
  EXPECT_EQ(LMGetHiliteMode() & 0x80, 0x80);
  InvertRect(&r);
  GetCPixel(0, 0, &c);
  EXPECT_EQ(c.red, 0xFFFF);  // plain inversion of green
  EXPECT_EQ(c.green, 0);
}

TEST_F(QuickDrawPort, TextStateMetricsAndMacRomanBytes) {
  TextSize(10);
  TextFace(bold);
  FontInfo fi;
  GetFontInfo(&fi);
  EXPECT_EQ(fi.ascent, 8);
  EXPECT_EQ(fi.descent, 2);
  const unsigned char s[] = "\x04" "caf\x8E";
  EXPECT_EQ(StringWidth(s), 4 * 6);
  gfx::Recorder rec;
  GetPortCanvas(world)->recorder = &rec;
  MoveTo(2, 20);
  DrawString(s);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 2 + 24);
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0], "text \"caf\xC3\xA9\" at (2,20) Geneva 10 face 1 mode 1");
  GetPortCanvas(world)->recorder = nullptr;

  int16_t id = -1;
  GetFNum(P("\x06Monaco"), &id);
  EXPECT_EQ(id, kFontIDMonaco);
  Str255 name;
  GetFontName(kFontIDTimes, name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Times");
  GetFNum(P("\x0DNo Such Font!"), &id);
  EXPECT_EQ(id, 0);
}

// Draws a small scene for review: shapes, patterns, modes and text, saved as PNG in the build tree.
TEST(QuickDrawPicture, PortSavedAsPng) {
  GWorldPtr w = nullptr;
  Rect bounds{0, 0, 200, 320};
  ASSERT_EQ(NewGWorld(&w, 32, &bounds, nullptr, nullptr, 0), noErr);
  SetGWorld(w, nullptr);
  Pattern pat;
  RGBColor navy{0x1000, 0x2000, 0x8000}, orange{0xFFFF, 0x8000, 0x0000}, pale{0xE000, 0xF000, 0xFFFF};
  RGBBackColor(&pale);
  EraseRect(&bounds);
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  Rect r{10, 10, 60, 110};
  FillRect(&r, GetQDGlobalsLightGray(&pat));
  PenSize(2, 2);
  RGBForeColor(&navy);
  FrameRect(&r);
  Rect oval{10, 120, 70, 220};
  RGBForeColor(&orange);
  PaintOval(&oval);
  RGBForeColor(&navy);
  PenSize(1, 1);
  FrameOval(&oval);
  Rect rr{10, 230, 70, 310};
  PenPat(GetQDGlobalsGray(&pat));
  PaintRoundRect(&rr, 20, 20);
  PenNormal();
  FrameRoundRect(&rr, 20, 20);
  for (int16_t i = 0; i < 6; ++i) {
    MoveTo(10, static_cast<int16_t>(80 + i * 6));
    LineTo(static_cast<int16_t>(110 + i * 10), static_cast<int16_t>(130 - i * 6));
  }
  Rect inv{85, 140, 125, 300};
  PaintRect(&inv);
  PenMode(patXor);
  Rect x{95, 160, 115, 280};
  PaintRect(&x);
  PenNormal();
  TextFont(kFontIDGeneva);
  TextSize(14);
  TextFace(bold);
  MoveTo(12, 150);
  DrawString(P("\x10QuickDraw ports"));
  TextFace(italic);
  TextSize(12);
  MoveTo(12, 172);
  DrawString(P("\x10Pattern \xA5 Region"));
  TextMode(srcXor);
  TextFace(normal);
  TextSize(16);
  MoveTo(150, 112);
  DrawString(P("\x05XOR t"));
  const std::string path = std::string(ZK_TEST_BINARY_DIR) + "/quickdraw-port.png";
  EXPECT_TRUE(QDSavePortPNG(w, path.c_str()));
  EXPECT_TRUE(gfx::Surface::loadPNG(path));
  DisposeGWorld(w);
}

TEST(QuickDrawRegions, FlattenedRegionsRoundTripAndDamageLeavesTheRegion) {
  Rgn a, b, back;
  SetRectRgn(a.h, 0, 0, 10, 10);
  SetRectRgn(b.h, 5, 5, 30, 20);
  UnionRgn(a.h, b.h, a.h);
  Handle flat = NewHandle(0);
  RgnToHandle(a.h, flat);
  ASSERT_EQ(QDError(), noErr);
  EXPECT_EQ(HandleToRgn(flat, back.h), noErr);
  EXPECT_TRUE(EqualRgn(a.h, back.h));

  // Cut short, or a size word larger than the bytes: refused, the region unchanged.
  SetRectRgn(back.h, 1, 2, 3, 4);
  const std::vector<uint8_t> before = back.bytes();
  const Size full = GetHandleSize(flat);
  SetHandleSize(flat, full - 3);
  EXPECT_EQ(HandleToRgn(flat, back.h), paramErr);
  EXPECT_EQ(back.bytes(), before);
  SetHandleSize(flat, 4);
  EXPECT_EQ(HandleToRgn(flat, back.h), paramErr);
  EXPECT_EQ(back.bytes(), before);
  EXPECT_EQ(HandleToRgn(nullptr, back.h), paramErr);
  DisposeHandle(flat);
}

TEST_F(QuickDrawPort, PortTextStateGetters) {
  TextFont(kFontIDMonaco);
  TextSize(14);
  TextFace(bold | italic);
  EXPECT_EQ(GetPortTextFont(world), kFontIDMonaco);
  EXPECT_EQ(GetPortTextSize(world), 14);
  EXPECT_EQ(GetPortTextFace(world), bold | italic);
  EXPECT_EQ(GetPortTextFont(nullptr), 0);
}

}  // namespace
