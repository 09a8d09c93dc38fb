// Pixel behaviour of the raster core through a canvas.
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/gfx/PdfDocument.h"
#include "platform/gfx/Shapes.h"
#include "tools/testsupport/ProgramPaths.h"

namespace gfx {
namespace {

std::vector<uint32_t> snapshot(const Canvas& c) {
  std::vector<uint32_t> out;
  const Surface& s = c.surface();
  for (int y = 0; y < s.height(); ++y) out.insert(out.end(), s.row(y), s.row(y) + s.width());
  return out;
}

// Fills the canvas with distinct colours so that moved or changed pixels show.
void scribble(Canvas& c) {
  Surface& s = c.surface();
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) s.setPixel(x, y, 0xFF000000u | (x * 37 & 0xFF) << 16 | (y * 11 & 0xFF) << 8 | ((x ^ y) & 0xFF));
}

bool isBlack(uint32_t p) { return (p & 0xFFFFFF) == 0; }

TEST(Canvas, FrameCoversExactlyThePenInsideTheRectangle) {
  struct Case {
    int pw, ph;
    bool oddClip;  // an L-shaped clip takes the region path instead of the rectangle fast path
  } cases[] = {{1, 1, false}, {1, 1, true}, {2, 3, false}, {2, 3, true}, {6, 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << (c.oddClip ? " clipped" : ""));
    auto canvas = Canvas::create(32, 32);
    canvas->pen.width = c.pw;
    canvas->pen.height = c.ph;
    if (c.oddClip) canvas->setClip(Region(IntRect{0, 0, 32, 32}).subtract(Region(IntRect{0, 0, 15, 15})));
    canvas->drawRect(Verb::kFrame, {10, 10, 20, 20});
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inRect = x >= 10 && x < 20 && y >= 10 && y < 20;
        const bool inner = x >= 10 + c.pw && x < 20 - c.pw && y >= 10 + c.ph && y < 20 - c.ph;
        bool expect = inRect && !inner;
        if (c.oddClip && x < 15 && y < 15) expect = false;
        ASSERT_EQ(isBlack(canvas->pixelAt(x, y)), expect) << x << "," << y;
      }
  }
}

TEST(Canvas, TransferModesOnPatternBits) {
  const uint32_t fore = 0xFF0000FF, back = 0xFFFFFF00, dst = 0xFF808080;
  struct Case {
    int16_t mode;
    uint32_t on, off;  // expected where the pattern bit is set / clear
  } cases[] = {
      {kPatCopy, fore, back},       {kPatOr, fore, dst},          {kPatXor, 0xFF7F7F7F, dst},
      {kPatBic, back, dst},         {kNotPatCopy, back, fore},    {kNotPatOr, dst, fore},
      {kNotPatXor, dst, 0xFF7F7F7F}, {kNotPatBic, dst, back},     {kSrcCopy, fore, back},  // source forms act as pattern forms
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto canvas = Canvas::create(16, 2);
    canvas->fore = RGB16::fromArgb(fore);
    canvas->back = RGB16::fromArgb(back);
    canvas->pen.pattern = {{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}};
    canvas->pen.mode = c.mode;
    for (int x = 0; x < 16; ++x) canvas->surface().setPixel(x, 0, dst), canvas->surface().setPixel(x, 1, dst);
    canvas->drawRect(Verb::kPaint, {0, 0, 16, 2});
    for (int x = 0; x < 16; ++x) EXPECT_EQ(canvas->pixelAt(x, 0), (x & 7) < 4 ? c.on : c.off) << x;
  }
}

TEST(Canvas, XorTwiceRestoresEveryBit) {
  auto canvas = Canvas::create(64, 48);
  scribble(*canvas);
  const auto before = snapshot(*canvas);
  canvas->pen.mode = kPatXor;
  canvas->pen.pattern = {{0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88}};
  canvas->setClip(Region(IntRect{0, 0, 40, 40}).unite(Region(IntRect{20, 20, 64, 48})));
  canvas->text.mode = kSrcXor;
  canvas->engine = &pangoTextEngine();
  for (int pass = 0; pass < 2; ++pass) {
    canvas->drawRect(Verb::kPaint, {5, 5, 50, 30});
    canvas->drawOval(Verb::kFrame, {3, 7, 60, 45});
    canvas->moveTo(2, 40);
    canvas->lineTo(61, 3);
    canvas->moveTo(4, 30);
    canvas->drawText(u"Xor\u00e9 text");
    canvas->drawRegion(Verb::kInvert, Region(IntRect{0, 0, 64, 10}));
    if (pass == 0) {
      EXPECT_NE(snapshot(*canvas), before);
    }
  }
  EXPECT_EQ(snapshot(*canvas), before);
}

TEST(Canvas, PatternStaysAlignedToLocalOrigin) {
  // One set bit per 8x8 cell: local (0,0), (8,0)... wherever the origin is.
  const Pattern dot{{0x80, 0, 0, 0, 0, 0, 0, 0}};
  for (auto [h, v] : {std::pair{0, 0}, std::pair{3, 5}, std::pair{-7, 2}, std::pair{-16, -9}}) {
    SCOPED_TRACE(testing::Message() << h << "," << v);
    auto canvas = Canvas::create(24, 24);
    canvas->setOrigin(h, v);
    const IntRect pr = canvas->portRect();
    EXPECT_EQ(pr.left, h);
    canvas->drawRect(Verb::kFill, pr, &dot);
    for (int y = pr.top; y < pr.bottom; ++y)
      for (int x = pr.left; x < pr.right; ++x)
        ASSERT_EQ(isBlack(canvas->pixelAt(x, y)), (x & 7) == 0 && (y & 7) == 0) << x << "," << y;
  }
}

TEST(Canvas, LinesIncludeBothEndsAndHangBelowRight) {
  struct Case {
    int x1, y1, x2, y2, pw, ph;
    IntRect covered;  // bounding box of the drawn pixels
    int count;
  } cases[] = {
      {5, 5, 10, 5, 1, 1, {5, 5, 11, 6}, 6},        {10, 5, 5, 5, 1, 1, {5, 5, 11, 6}, 6},
      {5, 5, 5, 12, 2, 3, {5, 5, 7, 15}, 20},       {2, 2, 9, 9, 1, 1, {2, 2, 10, 10}, 8},
      {9, 2, 2, 9, 1, 1, {2, 2, 10, 10}, 8},        {3, 3, 3, 3, 1, 1, {3, 3, 4, 4}, 1},
      {3, 3, 12, 8, 0, 1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    auto canvas = Canvas::create(20, 20);
    canvas->pen.width = c.pw;
    canvas->pen.height = c.ph;
    canvas->moveTo(c.x1, c.y1);
    canvas->lineTo(c.x2, c.y2);
    EXPECT_EQ(canvas->pen.x, c.x2);
    std::vector<IntRect> seen;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (isBlack(canvas->pixelAt(x, y))) seen.push_back({x, y, x + 1, y + 1});
    EXPECT_EQ(static_cast<int>(seen.size()), c.count);
    EXPECT_EQ(Region::fromRects(seen).bounds(), c.covered);
  }
}

TEST(Canvas, MaskedAndTransparentBlitsLeaveOtherPixelsAlone) {
  auto dst = Canvas::create(20, 10);
  scribble(*dst);
  auto src = Canvas::create(20, 10);
  src->fore = RGB16::fromArgb(0xFFFF0000);
  src->drawRect(Verb::kPaint, {0, 0, 20, 10});
  src->fore = RGB16::fromArgb(0xFFFFFFFF);
  src->drawRect(Verb::kPaint, {0, 0, 20, 2});  // white rows: left out by the transparent mode
  auto mask = Surface::create(20, 10, 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) mask->setPixel(x, y, (x < 8 || y >= 8) ? kBlack : kWhite);

  const auto before = snapshot(*dst);
  dst->copyBits(*src, {0, 0, 20, 10}, {0, 0, 20, 10}, kSrcCopy, nullptr, mask.get(), {0, 0, 20, 10});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool copied = x < 8 || y >= 8;
      const uint32_t want = copied ? src->pixelAt(x, y) : before[y * 20 + x];
      ASSERT_EQ(dst->pixelAt(x, y), want) << x << "," << y;
    }

  scribble(*dst);
  const auto again = snapshot(*dst);
  dst->copyBits(*src, {0, 0, 20, 10}, {0, 0, 20, 10}, kTransparent);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(dst->pixelAt(x, y), y < 2 ? again[y * 20 + x] : 0xFFFF0000u);
}

TEST(Canvas, BlitModesTreatBlackSourcePixelsAsSetBits) {
  // Source: black, white; destination grey everywhere. Set (black) source pixels paint, invert or
  // clear; white ones leave the destination alone; the not-forms swap the two roles.
  const uint32_t grey = 0xFF808080, inverted = 0xFF7F7F7F;
  struct Case {
    int16_t mode;
    uint32_t onBlack, onWhite;
  } cases[] = {
      {kSrcCopy, kBlack, kWhite},   {kSrcOr, kBlack, grey},      {kSrcXor, inverted, grey},
      {kSrcBic, kWhite, grey},      {kNotSrcCopy, kWhite, kBlack}, {kNotSrcOr, grey, kBlack},
      {kNotSrcXor, grey, inverted}, {kNotSrcBic, grey, kWhite},
  };
  auto src = Canvas::create(2, 1);
  src->surface().setPixel(0, 0, kBlack);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto dst = Canvas::create(2, 1);
    dst->surface().setPixel(0, 0, grey);
    dst->surface().setPixel(1, 0, grey);
    dst->copyBits(*src, {0, 0, 2, 1}, {0, 0, 2, 1}, c.mode);
    EXPECT_EQ(dst->pixelAt(0, 0), c.onBlack);
    EXPECT_EQ(dst->pixelAt(1, 0), c.onWhite);
  }
}

TEST(Canvas, OneBitSourceTakesForeAndBackColours) {
  auto bits = Canvas::create(8, 1, 1);
  bits->fore = RGB16::fromArgb(0xFF00FF00);  // quantised to black at depth 1
  bits->drawRect(Verb::kPaint, {0, 0, 4, 1});
  EXPECT_EQ(bits->pixelAt(0, 0), kBlack);
  auto dst = Canvas::create(8, 1);
  dst->fore = RGB16::fromArgb(0xFF0000FF);
  dst->back = RGB16::fromArgb(0xFFFFFF00);
  dst->copyBits(*bits, {0, 0, 8, 1}, {0, 0, 8, 1}, kSrcCopy);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dst->pixelAt(x, 0), x < 4 ? 0xFF0000FFu : 0xFFFFFF00u);
}

TEST(Canvas, OverlappingCopyAndScaledCopy) {
  auto c = Canvas::create(16, 4);
  scribble(*c);
  const auto before = snapshot(*c);
  c->copyBits(*c, {0, 0, 12, 4}, {4, 0, 16, 4}, kSrcCopy);
  for (int x = 4; x < 16; ++x) EXPECT_EQ(c->pixelAt(x, 1), before[16 + x - 4]);
  auto big = Canvas::create(8, 8);
  big->copyBits(*c, {0, 0, 2, 2}, {0, 0, 8, 8}, kSrcCopy);
  EXPECT_EQ(big->pixelAt(3, 3), c->pixelAt(0, 0));
  EXPECT_EQ(big->pixelAt(4, 4), c->pixelAt(1, 1));
}

TEST(Canvas, ScrollRectMovesPixelsAndAnswersTheUncoveredStrip) {
  struct Case {
    int dx, dy;
    Region clip;
    Region uncovered;
  } cases[] = {
      {0, 5, Region(IntRect{-100, -100, 100, 100}), Region(IntRect{10, 10, 50, 15})},
      {-4, 0, Region(IntRect{-100, -100, 100, 100}), Region(IntRect{46, 10, 50, 40})},
      {3, -2, Region(IntRect{-100, -100, 100, 100}),
       Region(IntRect{10, 10, 13, 40}).unite(Region(IntRect{10, 38, 50, 40}))},
      // Clipped to the upper half: only that part scrolls.
      {0, 5, Region(IntRect{0, 0, 60, 25}), Region(IntRect{10, 10, 50, 15})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    auto canvas = Canvas::create(60, 50);
    scribble(*canvas);
    canvas->setClip(c.clip);
    const auto before = snapshot(*canvas);
    const Region upd = canvas->scrollRect({10, 10, 50, 40}, c.dx, c.dy);
    EXPECT_EQ(upd, c.uncovered);
    const Region area = Region(IntRect{10, 10, 50, 40}).intersect(c.clip);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) {
        uint32_t want = before[y * 60 + x];
        if (upd.contains(x, y))
          want = kWhite;
        else if (area.contains(x, y))
          want = before[(y - c.dy) * 60 + (x - c.dx)];
        ASSERT_EQ(canvas->pixelAt(x, y), want) << x << "," << y;
      }
  }
}

TEST(Canvas, HiliteSwapsBackgroundAndHighlight) {
  auto c = Canvas::create(4, 1);
  c->surface().setPixel(1, 0, kBlack);
  c->surface().setPixel(2, 0, c->hilite.argb());
  c->hiliteRegion(Region(IntRect{0, 0, 4, 1}));
  EXPECT_EQ(c->pixelAt(0, 0), c->hilite.argb());
  EXPECT_EQ(c->pixelAt(1, 0), kBlack);
  EXPECT_EQ(c->pixelAt(2, 0), kWhite);
}

TEST(Canvas, RecorderLogsCallsAndLogOnlyDrawsNothing) {
  auto c = Canvas::create(20, 20);
  Recorder rec;
  rec.logOnly = true;
  c->recorder = &rec;
  c->engine = &fixedMetricsTextEngine();
  c->drawRect(Verb::kPaint, {1, 2, 3, 4});
  c->moveTo(0, 10);
  c->drawText(u"ab");
  c->lineTo(5, 5);
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"paintRect (1,2,3,4)",
                                                   "text \"ab\" at (0,10) Geneva 12 face 0 mode 1",
                                                   "line (12,10)-(5,5)"}));
  EXPECT_EQ(snapshot(*c), snapshot(*Canvas::create(20, 20)));
}

TEST(Canvas, RecorderLogsEveryPenCallAlsoWithoutAChange) {
  auto c = Canvas::create(8, 8);
  Recorder rec;
  c->recorder = &rec;
  c->setPenSize(2, 3);
  c->setPenSize(2, 3);
  c->setPenMode(kSrcXor);
  c->setPenPattern(Pattern{{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}});
  EXPECT_EQ(c->pen.width, 2);
  EXPECT_EQ(c->pen.height, 3);
  c->penNormal();
  c->setPenSize(-1, 4);  // negative sizes are 0
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"penSize 2x3", "penSize 2x3", "penMode 2", "penPat 55AA55AA55AA55AA",
                                                   "penNormal", "penSize -1x4"}));
  EXPECT_EQ(c->pen.width, 0);
  EXPECT_EQ(c->pen.height, 4);
  c->penNormal();
  EXPECT_EQ(c->pen.mode, kPatCopy);
  EXPECT_EQ(c->pen.pattern, Pattern::solid());
  EXPECT_EQ(c->pen.width, 1);
}

TEST(Text, FixedMetricsFollowTheirRule) {
  TextEngine& e = fixedMetricsTextEngine();
  const FontMetrics m = e.metrics({"Anything", 12, 0});
  EXPECT_EQ(m.ascent, 9);
  EXPECT_EQ(m.descent, 3);
  EXPECT_EQ(m.leading, 1);
  EXPECT_EQ(m.widMax, 12);
  EXPECT_EQ(e.measure({"Geneva", 9, 0}, u"Hello"), 25);
  EXPECT_EQ(e.measure({"Geneva", 9, kBold}, u"Hello"), 30);
  EXPECT_EQ(e.measure({"Geneva", 9, kCondense}, u"Hello"), 20);
}

TEST(Text, PangoMeasuresWhatItDraws) {
  auto c = Canvas::create(200, 40);
  c->engine = &pangoTextEngine();
  c->text = {"Geneva", 14, 0, kSrcOr};
  const int32_t w = c->textWidth(u"Hamburgefonts");
  EXPECT_GT(w, 60);
  c->text.face = kBold;
  EXPECT_GT(c->textWidth(u"Hamburgefonts"), w);
  c->text.face = 0;
  const FontMetrics m = c->fontMetrics();
  EXPECT_GT(m.ascent, 8);
  EXPECT_GT(m.descent, 1);
  c->moveTo(10, 25);
  c->drawText(u"Hamburgefonts");
  EXPECT_EQ(c->pen.x, 10 + w);
  int minX = 999, maxX = -1, minY = 999, maxY = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (c->pixelAt(x, y) != kWhite) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  EXPECT_GE(minX, 10);
  EXPECT_LE(maxX, 10 + w);
  EXPECT_GE(minY, 25 - m.ascent);
  EXPECT_LE(maxY, 25 + m.descent);
  EXPECT_TRUE(pangoTextEngine().hasFamily("Geneva"));
  EXPECT_FALSE(pangoTextEngine().hasFamily("No Such Family Here"));
}

TEST(Output, PngRoundTripAndPdf) {
  auto c = Canvas::create(30, 20);
  scribble(*c);
  const std::string png = std::string(ZK_TEST_BINARY_DIR) + "/roundtrip.png";
  ASSERT_TRUE(c->savePNG(png));
  auto back = Surface::loadPNG(png);
  ASSERT_TRUE(back);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(back->pixel(x, y), c->pixelAt(x, y));
  EXPECT_FALSE(Surface::loadPNG(std::string(ZK_TEST_BINARY_DIR) + "/missing.png"));

  const std::string pdf = std::string(ZK_TEST_BINARY_DIR) + "/port.pdf";
  auto doc = PdfDocument::create(pdf, 100, 80);
  ASSERT_TRUE(doc);
  doc->drawSurface(c->surface(), {0, 0, 30, 20}, 10, 10);
  doc->nextPage();
  cairo_rectangle(doc->context(), 5, 5, 20, 20);
  cairo_fill(doc->context());
  EXPECT_TRUE(doc->finish());
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_FALSE(PdfDocument::create("/nonexistent-folder/x.pdf", 100, 80));
}

}  // namespace
}  // namespace gfx
