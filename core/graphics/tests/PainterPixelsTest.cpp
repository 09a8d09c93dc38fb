// Pixel-exact drawing of the painter: patterns, the dimmed fill, xor, icons, copies, seed fills and
// pictures, each compared with the image the test computes for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "PictureFixtures.h"
#include "core/base/system/LookRoutines.h"
#include "core/base/values/VImageData.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPictureShape.h"
#include "core/graphics/VRect.h"
#include "platform/gfx/Canvas.h"

namespace oldmosa {
namespace {

constexpr int kW = 48, kH = 40;
constexpr uint32_t kWhite = 0xFFFFFF;

// Packed 0x00BBGGRR to the surface's 0xRRGGBB.
uint32_t SurfaceOf(uint32_t packed) {
  return (packed & 0xFF) << 16 | (packed & 0xFF00) | (packed >> 16 & 0xFF);
}
uint32_t SurfaceOf(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

using Image = std::vector<uint32_t>;

class PainterPixels : public ::testing::Test {
 protected:
  void SetUp() override { world_ = NewWorld(); }
  void TearDown() override { DisposeGWorld(world_); }
  static GWorldPtr NewWorld() {
    Rect r{0, 0, kH, kW};
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    return world;
  }
  static Image Snapshot(GWorldPtr world) {
    gfx::Canvas* canvas = GetPortCanvas(world);
    canvas->surface().flushCairo();
    Image out(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out[size_t(y) * kW + x] = canvas->surface().row(y)[x] & 0xFFFFFF;
    return out;
  }
  // The whole image must match: expected(x, y) gives each pixel.
  static void ExpectImage(GWorldPtr world, const std::function<uint32_t(int, int)>& expected) {
    const Image got = Snapshot(world);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t want = expected(x, y);
        if (got[size_t(y) * kW + x] != want && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got[size_t(y) * kW + x] << " not " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
  static void Clear(VPainter& painter, uint32_t packed) {
    painter.SetFillPattern(6);
    painter.SetDrawingMode(0);
    painter.SetFillColor(packed);
    painter.PushOrigin(-painter.GetOriginX(), -painter.GetOriginY());
    painter.FillRect(0, 0, kW, kH);
    painter.PopOrigin();
  }
  GWorldPtr world_ = nullptr;
};

bool Bit(const uint8_t rows[8], int x, int y) { return (rows[y & 7] >> (7 - (x & 7))) & 1; }

TEST_F(PainterPixels, PatternsByNumberAlignedToThePort) {
  // The rows as the table gives them; the fill paints the painter's colour on the port's white
  // background, aligned to the port whatever the painter's origin.
  const uint8_t rows[13][8] = {
      {}, {},
      {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88},
      {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
      {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF},
      {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
      {0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88, 0xFF},
      {0x08, 0x04, 0x02, 0x01, 0x80, 0x40, 0x20, 0x10},
      {0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04, 0x08},
      {0x10, 0x28, 0x44, 0x82, 0x01, 0x82, 0x44, 0x28},
  };
  const uint32_t blue = 0xFF0000;  // packed 0x00BBGGRR
  for (int number = 2; number <= 12; ++number) {
    SCOPED_TRACE(number);
    VPainter painter(world_);
    Clear(painter, kWhite);
    painter.PushOrigin(3, 5);
    painter.SetFillColor(blue);
    painter.SetFillPattern(number);
    painter.FillRect(1, 2, 20, 17);  // port (4, 7) to (24, 24)
    ExpectImage(world_, [&](int x, int y) {
      const bool inside = x >= 4 && x < 24 && y >= 7 && y < 24;
      return inside && Bit(rows[number], x, y) ? SurfaceOf(blue) : kWhite;
    });
  }
}

TEST_F(PainterPixels, DimmedFillAlignedToThePort) {
  const uint8_t dimmed[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
  VPainter painter(world_);
  Clear(painter, 0x00FF00);
  painter.PushOrigin(5, 3);
  painter.FillShapeRectDimmed(2, 2, 21, 13);  // port (7, 5) to (28, 18)
  const uint32_t on = SurfaceOf(GetLookColor(2)), off = SurfaceOf(GetLookColor(0));
  ExpectImage(world_, [&](int x, int y) {
    if (x < 7 || x >= 28 || y < 5 || y >= 18) return 0x00FF00u;
    return Bit(dimmed, x, y) ? on : off;
  });
}

TEST_F(PainterPixels, XorDrawnTwiceRestoresTheImage) {
  VPainter painter(world_);
  Clear(painter, kWhite);
  painter.SetFillColor(0x3060C0);
  painter.SetFillPattern(12);
  painter.FillRect(0, 0, 30, 30);
  painter.SetFillPattern(6);
  painter.SetFillColor(0x0000FF);
  painter.FillOval(10, 10, 30, 20);
  const Image before = Snapshot(world_);
  painter.SetDrawingMode(2);
  painter.SetLineWidth(3);
  painter.SetLineColor(0x00FF00);
  painter.SetFillColor(0x804020);
  for (int pass = 0; pass < 2; ++pass) {
    painter.FillRect(4, 6, 30, 20);
    painter.SetFillPattern(3);
    painter.FillRect(20, 2, 25, 30);
    painter.SetFillPattern(6);
    painter.DrawLine(0, 35, 47, 35);
    painter.DrawLine(40, 0, 40, 39);
    if (pass == 0) {
      const Image between = Snapshot(world_);
      EXPECT_NE(between, before);
    }
  }
  EXPECT_EQ(Snapshot(world_), before);
}

// An 8 x 8 'cicn' (big-endian): mask of the top six rows, one-bit image F0 on every row, one-bit
// pixels alternating the colour table's entries 1 and 0 (10101010 on every row).
std::vector<uint8_t> IconData(const RGBColor& zero, const RGBColor& one) {
  std::vector<uint8_t> b;
  auto u16 = [&](int32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  };
  const int w = 8, h = 8, row = 2;
  u16(0), u16(0), u16(0x8000 | row), u16(0), u16(0), u16(h), u16(w);
  for (int i = 0; i < 18; ++i) u16(i == 9 || i == 10 || i == 11 ? 1 : 0);  // pixel size, count, size 1
  for (int i = 0; i < 2; ++i) u16(0), u16(0), u16(row), u16(0), u16(0), u16(h), u16(w);
  u16(0), u16(0);
  for (int y = 0; y < h; ++y) b.push_back(y < 6 ? 0xFF : 0x00), b.push_back(0);  // mask
  for (int y = 0; y < h; ++y) b.push_back(0xF0), b.push_back(0);                // one-bit image
  u16(0), u16(0), u16(0), u16(1);
  const RGBColor entries[2] = {zero, one};
  for (int i = 0; i < 2; ++i) u16(i), u16(entries[i].red), u16(entries[i].green), u16(entries[i].blue);
  for (int y = 0; y < h; ++y) b.push_back(0xAA), b.push_back(0);  // pixels
  return b;
}

TEST_F(PainterPixels, IconModes) {
  // Entry 0 is white, the transparent colour of the last copy: where the mask is, the or and xor
  // copies leave the background colour (look colour 0); elsewhere the port stays.
  const RGBColor zero{0xFFFF, 0xFFFF, 0xFFFF}, one{0x2000, 0x4000, 0x8000};
  const std::vector<uint8_t> data = IconData(zero, one);
  VIcon icon(nullptr, int16_t(-4242));  // not found: empty
  EXPECT_FALSE(icon.IsLoaded());
  ASSERT_TRUE(icon.LoadFromResourceData(data.data(), data.size()));
  // Dimmed: every channel halfway to white. Darkened: halved; white stays grey (0x7FFF); the
  // other entry, halved to (0x1000, 0x2000, 0x4000), is not grey and keeps blue, which exceeds
  // green by more than 511: red and green are halved again.
  const RGBColor dimOne{uint16_t((0x2000 + 0xFFFF) / 2), uint16_t((0x4000 + 0xFFFF) / 2), uint16_t((0x8000 + 0xFFFF) / 2)};
  const RGBColor darkZero{0x7FFF, 0x7FFF, 0x7FFF}, darkOne{0x0800, 0x1000, 0x4000};
  struct Case {
    int16_t mode;
    bool zeroDrawn;
    RGBColor zero, one;
  } cases[] = {{0, false, zero, one}, {1, true, darkZero, darkOne}, {2, false, zero, dimOne}};
  const uint32_t green = 0x00FF00;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    VPainter painter(world_);
    Clear(painter, green);
    painter.PushOrigin(4, 6);
    painter.DrawIcon(icon, c.mode);
    ExpectImage(world_, [&](int x, int y) {
      const int ix = x - 4, iy = y - 6;
      if (ix < 0 || ix >= 8 || iy < 0 || iy >= 8) return SurfaceOf(green);
      if (ix % 2 == 0) return SurfaceOf(c.one);
      if (c.zeroDrawn) return SurfaceOf(c.zero);
      return iy < 6 ? SurfaceOf(GetLookColor(0)) : SurfaceOf(green);
    });
  }
  // Mode 3: the one-bit image alone, clearing to the background (look colour 0).
  {
    VPainter painter(world_);
    Clear(painter, green);
    painter.PushOrigin(4, 6);
    painter.DrawIcon(icon, 3);
    ExpectImage(world_, [&](int x, int y) {
      const int ix = x - 4, iy = y - 6;
      const bool set = ix >= 0 && ix < 4 && iy >= 0 && iy < 8;
      return set ? SurfaceOf(GetLookColor(0)) : SurfaceOf(green);
    });
  }
  // Other modes and an empty icon draw nothing.
  VPainter painter(world_);
  Clear(painter, green);
  painter.DrawIcon(icon, 4);
  painter.DrawIcon(icon, -1);
  VIcon empty(nullptr, int16_t(-4242));
  painter.DrawIcon(empty, 0);
  ExpectImage(world_, [&](int, int) { return SurfaceOf(green); });
}

TEST_F(PainterPixels, TransparentCopyBitsTo) {
  GWorldPtr other = NewWorld();
  {
    VPainter source(other), destination(world_);
    Clear(source, kWhite);
    source.SetFillColor(0x0000FF);  // red
    source.FillRect(2, 2, 4, 4);
    Clear(destination, 0x00FF00);
    destination.PushOrigin(10, 10);
    source.CopyBitsTo(VRect(0, 0, 8, 8), destination, VRect(1, 1, 8, 8), 8);
    // White is the copy background colour: it leaves the destination alone.
    ExpectImage(world_, [&](int x, int y) {
      return x >= 13 && x < 17 && y >= 13 && y < 17 ? 0xFF0000u : 0x00FF00u;
    });
    // Mode 0 copies everything.
    source.CopyBitsTo(VRect(0, 0, 8, 8), destination, VRect(20, 0, 8, 8), 0);
    const Image got = Snapshot(world_);
    EXPECT_EQ(got[size_t(10) * kW + 30], kWhite);
    EXPECT_EQ(got[size_t(13) * kW + 33], 0xFF0000u);
  }
  DisposeGWorld(other);
}

TEST_F(PainterPixels, FillSeedPaintsTheConnectedArea) {
  VPainter painter(world_);
  Clear(painter, kWhite);
  painter.SetLineColor(0x000000);
  painter.FrameRect(2, 2, 12, 12);   // a closed square: port 2..13
  painter.FrameRect(20, 2, 12, 12);  // a second one, port 20..31
  painter.PushOrigin(1, 1);
  painter.FillSeed(4, 4, 0x0000FF, nullptr);  // inside the first
  const uint8_t grey[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  painter.SetFillColor(0);
  painter.FillSeed(23, 23, 0xFF0000, grey);  // outside both: the rest of the port
  auto frame = [](int x, int y, int left) {
    const bool inBox = x >= left && x < left + 12 && y >= 2 && y < 14;
    const bool inside = x > left && x < left + 11 && y > 2 && y < 13;
    return inBox && !inside;
  };
  ExpectImage(world_, [&](int x, int y) -> uint32_t {
    if (frame(x, y, 2) || frame(x, y, 20)) return 0;
    if (x > 2 && x < 13 && y > 2 && y < 13) return 0xFF0000;  // red
    if (x > 20 && x < 31 && y > 2 && y < 13) return kWhite;  // untouched
    return Bit(grey, x, y) ? 0x0000FFu : kWhite;           // blue in the pattern on the copy background
  });
  // A seed outside the port paints nothing.
  const Image before = Snapshot(world_);
  painter.FillSeed(-20, 5, 0x00FF00, nullptr);
  painter.FillSeed(5, 500, 0x00FF00, nullptr);
  EXPECT_EQ(Snapshot(world_), before);
}

TEST_F(PainterPixels, PicturesInEachDisplayMode) {
  // A 10 x 5 picture in a 30 x 20 rectangle at port (5, 5): natural size for 1 and 3 (tiled), centred
  // for 2, scaled by 3 for 4 (and centred vertically for 6), stretched by 3 x 4 for 5.
  const std::vector<uint8_t> bytes = picturetest::MakeDirectPICT(10, 5, picturetest::QuadrantPixels(10, 5), 1);
  auto quadrant = [](int x, int y) { return picturetest::QuadrantColour(x, y, 10, 5) & 0xFFFFFF; };
  struct Case {
    int16_t mode;
    int left, top, width, height;  // drawing rectangle, port coordinates
  } cases[] = {
      {1, 5, 5, 10, 5}, {2, 15, 12, 10, 5}, {4, 5, 5, 30, 15}, {5, 5, 5, 30, 20}, {6, 5, 7, 30, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    VPicture shape(new VPictData(bytes.data(), int32_t(bytes.size())));
    shape.SetCoords(0, 0, 30, 20);
    shape.SetDisplayMode(c.mode);
    VPainter painter(world_);
    Clear(painter, kWhite);
    painter.PushOrigin(5, 5);
    painter.DrawPicture(shape);
    ExpectImage(world_, [&](int x, int y) {
      const int dx = x - c.left, dy = y - c.top;
      if (dx < 0 || dy < 0 || dx >= c.width || dy >= c.height) return kWhite;
      return quadrant(dx * 10 / c.width, dy * 5 / c.height);
    });
  }
  // Tiled: the whole rectangle, the tiles cut at its edges.
  VPicture tiled(new VPictData(bytes.data(), int32_t(bytes.size())));
  tiled.SetCoords(0, 0, 30, 18);
  tiled.SetDisplayMode(3);
  VPainter painter(world_);
  Clear(painter, kWhite);
  painter.PushOrigin(5, 5);
  painter.DrawPicture(tiled);
  ExpectImage(world_, [&](int x, int y) {
    const int dx = x - 5, dy = y - 5;
    if (dx < 0 || dy < 0 || dx >= 30 || dy >= 18) return kWhite;
    return quadrant(dx % 10, dy % 5);
  });
}

}  // namespace
}  // namespace oldmosa
