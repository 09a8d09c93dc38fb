// The painter's ports and variant fields: pen calls counted on the recording canvas, attaching,
// releasing and resetting, highlighting, scrolling, pixels, the grow icon, copies into views and
// picture containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/system/LookRoutines.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VImageData.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPictureShape.h"
#include "core/graphics/VPoint.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "core/views/VView.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Recorder.h"

namespace oldmosa {
namespace {

constexpr int kW = 40, kH = 30;
constexpr uint32_t kWhite = 0xFFFFFF;

// Packed 0x00BBGGRR to the surface's 0xRRGGBB.
uint32_t SurfaceOf(uint32_t packed) { return (packed & 0xFF) << 16 | (packed & 0xFF00) | (packed >> 16 & 0xFF); }
uint32_t SurfaceOf(const gfx::RGB16& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

GWorldPtr NewWorld(int16_t depth = 32, int w = kW, int h = kH) {
  Rect r{0, 0, int16_t(h), int16_t(w)};
  GWorldPtr world = nullptr;
  EXPECT_EQ(NewGWorld(&world, depth, &r, nullptr, nullptr, 0), noErr);
  return world;
}

uint32_t Pixel(GWorldPtr world, int x, int y) {
  gfx::Canvas* canvas = GetPortCanvas(world);
  canvas->surface().flushCairo();
  return canvas->surface().row(y)[x] & 0xFFFFFF;
}

// The whole port must match expected(x, y).
void ExpectImage(GWorldPtr world, const std::function<uint32_t(int, int)>& expected) {
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t got = Pixel(world, x, y), want = expected(x, y);
      if (got != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << want;
    }
  EXPECT_EQ(wrong, 0);
}

// Column x in a colour of its own (packed), so that moved pixels can be told apart.
uint32_t StripeColour(int x) { return uint32_t(x * 6) | uint32_t(255 - x * 6) << 8 | 0x400000; }
void PaintStripes(GWorldPtr world) {
  VPainter painter(world);
  for (int x = 0; x < kW; ++x) {
    painter.SetFillColor(StripeColour(x));
    painter.FillRect(x, 0, 1, kH);
  }
}

class PainterPort : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = NewWorld();
    canvas_ = GetPortCanvas(world_);
  }
  void TearDown() override {
    canvas_->recorder = nullptr;
    DisposeGWorld(world_);
  }
  // The pen calls logged since the last clear.
  std::vector<std::string> PenCalls() const {
    std::vector<std::string> out;
    for (const std::string& c : recorder_.calls())
      if (c.rfind("pen", 0) == 0) out.push_back(c);
    return out;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : recorder_.calls()) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  GWorldPtr world_ = nullptr;
  gfx::Canvas* canvas_ = nullptr;
  gfx::Recorder recorder_;
};

TEST_F(PainterPort, RunsInOneStateSetThePenOnce) {
  canvas_->recorder = &recorder_;
  VPainter painter(world_);
  painter.SetLineColor(0x0000FF);
  painter.SetLineWidth(2.0);
  painter.SetLinePattern(3);
  recorder_.clear();
  painter.DrawLine(0, 5, 30, 5);
  painter.DrawLine(0, 10, 30, 10);
  EXPECT_EQ(PenCalls(), (std::vector<std::string>{"penPat 55AA55AA55AA55AA", "penMode 8", "penSize 2x2"}));
  EXPECT_EQ(Count("line"), 2);

  // A fill between two lines takes the pen; the second line sets the line state again.
  recorder_.clear();
  painter.SetFillColor(0x00FF00);
  painter.DrawLine(0, 15, 30, 15);
  painter.FillRect(0, 20, 5, 5);
  painter.DrawLine(0, 25, 30, 25);
  EXPECT_EQ(PenCalls(), (std::vector<std::string>{"penPat FFFFFFFFFFFFFFFF", "penMode 8", "penPat 55AA55AA55AA55AA",
                                                  "penMode 8", "penSize 2x2"}));

  // Fills in one colour set it once too; a new fill colour sets it again.
  recorder_.clear();
  painter.FillRect(0, 0, 5, 5);
  painter.FillRect(10, 0, 5, 5);
  EXPECT_EQ(Count("penPat"), 1);
  painter.SetFillColor(0x000000);
  painter.FillRect(20, 0, 5, 5);
  EXPECT_EQ(Count("penPat"), 2);
  EXPECT_EQ(Pixel(world_, 22, 2), 0x000000u);
  EXPECT_EQ(Pixel(world_, 12, 2), 0x00FF00u);
}

TEST_F(PainterPort, TextBetweenFillsPutsTheFillColourBack) {
  VPainter painter(world_);
  painter.SetFillColor(0x0000FF);
  painter.FillRect(0, 0, 5, 5);
  painter.SetTextColor(0x00FF00);
  painter.DrawText(VStr<7>("x"), 10, 20);
  painter.FillRect(0, 10, 5, 5);
  EXPECT_EQ(Pixel(world_, 2, 12), 0xFF0000u);
}

TEST_F(PainterPort, AttachReleaseAndFields) {
  VPainter detached;
  EXPECT_EQ(detached.GetPort(), nullptr);
  EXPECT_EQ(detached.GetAttachedPort(), nullptr);
  EXPECT_TRUE(detached.GetUseLookDefaults());
  EXPECT_EQ(detached.GetLookId(), 5);
  EXPECT_EQ(detached.GetPixel(0, 0), -1);
  EXPECT_FALSE(detached.IsPrinting());
  EXPECT_FALSE(detached.IsPictureRecorder());
  EXPECT_EQ(detached.GetWidth(), 0);

  // Without the look defaults the state is unset: colours unknown, patterns marked as not set.
  VPainter plain(world_, false);
  EXPECT_GT(plain.GetSerialNumber(), detached.GetSerialNumber());
  EXPECT_EQ(plain.GetAttachedPort(), world_);
  EXPECT_FALSE(plain.IsDrawingOffscreen());
  EXPECT_EQ(plain.GetLineColor(), 0xFFFFFFFFu);
  EXPECT_EQ(plain.GetBackColor(), 0xFFFFFFFFu);
  const uint8_t unset[8] = {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78};
  EXPECT_TRUE(std::equal(unset, unset + 8, plain.GetLinePattern().pat));
  EXPECT_TRUE(std::equal(unset, unset + 8, plain.GetFillPattern().pat));
  EXPECT_EQ(plain.GetCopyBackColor(), 0xFFFFFFu);
  EXPECT_EQ(plain.GetCopyForeColor(), 0u);

  // With them: look colours, solid patterns, width 1.
  VPainter painter(world_, true);
  EXPECT_EQ(painter.GetBackColor(), painter.GetLookColor(0));
  EXPECT_EQ(painter.GetLineColor(), painter.GetLookColor(10));
  EXPECT_EQ(painter.GetFillPattern().pat[0], 0xFF);
  painter.SetLineColorRGB(0x10, 0x20, 0x30);
  EXPECT_EQ(painter.GetLineColor(), 0x302010u);
  painter.SetTextColorRGB(1, 2, 3);
  uint8_t r, g, b;
  painter.GetTextColorRGB(r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
  painter.SetLineDash(4);
  EXPECT_EQ(painter.GetLineDash(), 4);
  EXPECT_TRUE(painter.IsLineStateDirty());
  painter.SetLineWidth(3.0);
  painter.DrawLine(0, 5, 20, 5);
  EXPECT_EQ(canvas_->pen.width, 3);

  // Releasing puts the port back to black on white with a normal pen, and makes it current.
  GWorldPtr other = NewWorld();
  SetPort(other);
  EXPECT_EQ(painter.ReleasePort(false), world_);
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, world_);
  EXPECT_EQ(SurfaceOf(canvas_->fore), 0x000000u);
  EXPECT_EQ(SurfaceOf(canvas_->back), kWhite);
  EXPECT_EQ(canvas_->pen.width, 1);
  EXPECT_EQ(painter.GetAttachedPort(), world_);
  // Attaching elsewhere forgets the old port.
  painter.AttachPort(other);
  EXPECT_EQ(painter.GetPort(), other);
  EXPECT_EQ(painter.ReleasePort(true), other);
  EXPECT_EQ(painter.GetPort(), nullptr);
  EXPECT_EQ(painter.GetAttachedPort(), nullptr);
  painter.DrawLine(0, 0, 10, 0);  // detached: nothing
  DisposeGWorld(other);
}

TEST_F(PainterPort, ResetEmptiesTheStacksAndKeepsTheDrawingState) {
  VPainter painter(world_);
  painter.SetFillColor(0xFFFFFF);
  painter.FillRect(0, 0, kW, kH);
  painter.SetLineColor(0x0000FF);
  painter.SetLineWidth(3.0);
  painter.PushOrigin(5, 5);
  painter.PushOrigin(1, 1);
  painter.SaveClip(true);
  painter.SaveClip(false);
  painter.DrawLine(0, 0, 10, 0);
  EXPECT_FALSE(painter.IsLineStateDirty());
  painter.Reset();
  EXPECT_EQ(painter.GetOriginX(), 0);
  EXPECT_EQ(painter.GetOriginY(), 0);
  EXPECT_EQ(painter.GetSavedClipCount(), 0u);
  painter.PopOrigin();  // nothing left to pop
  EXPECT_EQ(painter.GetOriginX(), 0);
  // The port is black on white with a normal pen, and every pen state must reach it again.
  EXPECT_EQ(SurfaceOf(canvas_->fore), 0x000000u);
  EXPECT_EQ(canvas_->pen.width, 1);
  EXPECT_TRUE(painter.IsLineStateDirty());
  EXPECT_TRUE(painter.IsFillStateDirty());
  EXPECT_TRUE(painter.IsEraseStateDirty());
  // The painter's own colour and width come back with the next line.
  painter.DrawLine(0, 20, 30, 20);
  EXPECT_EQ(canvas_->pen.width, 3);
  EXPECT_EQ(Pixel(world_, 10, 19), 0xFF0000u);
}

TEST_F(PainterPort, HighlightingUsesTheHighlightColourAndPutsEverythingBack) {
  {
    QDPortSaver saver(world_);
    RGBColor hilite{0xFFFF, 0xFFFF, 0};  // yellow
    HiliteColor(&hilite);
  }
  VPainter painter(world_);
  painter.SetFillColor(0xFFFFFF);
  painter.FillRect(0, 0, kW, kH);
  painter.SetFillColor(0x000000);
  painter.FillRect(10, 10, 4, 4);
  painter.SetFillColor(0x0000FF);  // red: neither background nor highlight
  painter.FillRect(16, 10, 2, 2);
  {
    QDPortSaver saver(world_);
    RGBColor green{0, 0xFFFF, 0}, blue{0, 0, 0xFFFF};
    RGBForeColor(&green);
    RGBBackColor(&blue);
  }
  const uint8_t mode = LMGetHiliteMode();
  painter.PushOrigin(2, 3);
  painter.HiliteRect(6, 5, 12, 8);  // port (8, 8) to (20, 16)
  EXPECT_EQ(LMGetHiliteMode(), mode);
  EXPECT_EQ(SurfaceOf(canvas_->fore), 0x00FF00u);
  EXPECT_EQ(SurfaceOf(canvas_->back), 0x0000FFu);
  // White became the highlight colour inside the rectangle; black and red stay.
  auto before = [](int x, int y) -> uint32_t {
    if (x >= 10 && x < 14 && y >= 10 && y < 14) return 0x000000;
    if (x >= 16 && x < 18 && y >= 10 && y < 12) return 0xFF0000;
    return kWhite;
  };
  auto hilited = [&](int x, int y, int l, int t, int r, int b) -> uint32_t {
    const uint32_t c = before(x, y);
    if (x >= l && x < r && y >= t && y < b && c == kWhite) return 0xFFFF00;
    return c;
  };
  ExpectImage(world_, [&](int x, int y) { return hilited(x, y, 8, 8, 20, 16); });
  // Highlighting again swaps back.
  painter.HiliteRect(6, 5, 12, 8);
  ExpectImage(world_, before);
  // A region: at its position plus the origin, and left where it was.
  VRegion region(VRect(20, 1, 5, 4));
  painter.HiliteRegion(region);
  EXPECT_EQ(region.GetOriginX(), 20);
  EXPECT_EQ(region.GetOriginY(), 1);
  ExpectImage(world_, [&](int x, int y) { return hilited(x, y, 22, 4, 27, 8); });
  EXPECT_EQ(LMGetHiliteMode(), mode);
}

TEST_F(PainterPort, ScrollRectWidensTowardsTheMove) {
  struct Case {
    int dx, dy;
    int l, t, r, b;  // the widened port rectangle
  } cases[] = {
      {5, 0, 12, 10, 37, 20},    // right: the right edge moves out
      {-4, 2, 8, 10, 32, 22},    // left and down
      {0, -3, 12, 7, 32, 20},    // up: the top moves out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    PaintStripes(world_);
    VPainter painter(world_);
    painter.PushOrigin(2, 0);
    painter.ScrollRect(VRect(10, 10, 20, 10), c.dx, c.dy);
    ExpectImage(world_, [&](int x, int y) -> uint32_t {
      if (x < c.l || x >= c.r || y < c.t || y >= c.b) return SurfaceOf(StripeColour(x));
      const int sx = x - c.dx, sy = y - c.dy;
      if (sx < c.l || sx >= c.r || sy < c.t || sy >= c.b) return kWhite;  // uncovered: erased
      return SurfaceOf(StripeColour(sx));
    });
  }
}

TEST_F(PainterPort, GetPixelAnswersPackedColoursAndLookColoursInOneBitPorts) {
  VPainter painter(world_);
  painter.SetFillColor(0x123456);
  painter.FillRect(4, 5, 2, 2);
  painter.PushOrigin(3, 4);
  EXPECT_EQ(painter.GetPixel(1, 1), 0x123456);
  EXPECT_EQ(painter.GetPixel(0, 0), 0xFFFFFF);

  GWorldPtr bits = NewWorld(1);
  {
    VPainter one(bits);
    one.SetLook(2);  // look 3: its colours 0 and 10
    one.SetFillColor(0x000000);
    one.FillRect(0, 0, 1, 1);
    EXPECT_EQ(uint32_t(one.GetPixel(0, 0)), one.GetLookColor(10) & 0xFFFFFF);
    EXPECT_EQ(uint32_t(one.GetPixel(1, 0)), one.GetLookColor(0) & 0xFFFFFF);
  }
  DisposeGWorld(bits);
}

// A painter that draws into another port, as a screen painter does off-screen.
class OffscreenPainter : public VPainter {
 public:
  using VPainter::VPainter;
  void DrawInto(CGrafPtr port, int32_t x, int32_t y) {
    SetCurrentPort(port);
    SetOffscreenOffset(x, y);
  }
};

TEST_F(PainterPort, GrowIconWaitsWhileDrawingOffscreen) {
  GWorldPtr image = NewWorld();
  {
  OffscreenPainter painter(world_, true);
  painter.PushOrigin(4, 6);
  painter.DrawInto(image, 10, 20);
  EXPECT_TRUE(painter.IsDrawingOffscreen());
  int32_t x, y;
  painter.GetLocalOrigin(x, y);
  EXPECT_EQ(x, 14);
  EXPECT_EQ(y, 26);
  // BeginDraw and EndDraw leave an off-screen painter alone.
  painter.BeginDraw(nullptr);
  painter.EndDraw();
  EXPECT_EQ(painter.GetPort(), image);
  EXPECT_EQ(painter.GetOriginX(), 4);
  painter.DrawGrowIcon();
  EXPECT_TRUE(painter.IsGrowIconPending());
  }

  // On screen the port's clip is the same afterwards and the content is untouched.
  OffscreenPainter screen(world_, true);
  RgnHandle before = NewRgn(), after = NewRgn();
  GetPortClipRegion(world_, before);
  screen.DrawGrowIcon();
  GetPortClipRegion(world_, after);
  EXPECT_TRUE(EqualRgn(before, after));
  EXPECT_FALSE(screen.IsGrowIconPending());
  ExpectImage(world_, [](int, int) { return kWhite; });
  DisposeRgn(before);
  DisposeRgn(after);
  DisposeGWorld(image);
}

// Views of the copy test: one window port, a position, a scroll offset and a visible rectangle.
struct FakeView {
  CGrafPtr port = nullptr;
  int32_t x = 0, y = 0, scrollX = 0, scrollY = 0;
  bool scrolled = false;
  Rect visible{0, 0, 0, 0};
};
FakeView gFake;

class ViewServices {
 public:
  ViewServices() {
    VPainterViewServices s;
    s.absolutePosition = [](const VView&, int32_t& x, int32_t& y) { x = gFake.x, y = gFake.y; };
    s.visibleRegion = [](const VView&, VRegion& region) {
      region.SetFromRect(gFake.visible.left, gFake.visible.top, gFake.visible.right - gFake.visible.left,
                         gFake.visible.bottom - gFake.visible.top);
    };
    s.windowPort = [](const VView&) { return gFake.port; };
    s.scrollOffsets = [](const VView&, int32_t& x, int32_t& y) {
      x = gFake.scrollX, y = gFake.scrollY;
      return gFake.scrolled;
    };
    SetPainterViewServices(s);
  }
  ~ViewServices() { SetPainterViewServices(VPainterViewServices{}); }
};

TEST_F(PainterPort, CopyBitsToViewCopiesIntoTheVisiblePartOnly) {
  GWorldPtr window = NewWorld();
  VView view(nullptr);
  VPainter source(world_);
  source.SetFillColor(0x0000FF);
  source.FillRect(0, 0, 10, 10);
  source.PushOrigin(2, 2);  // source (0, 0, 6, 6) is port (2, 2)-(8, 8): all red

  // Before the views install their services nothing is copied.
  source.CopyBitsToView(VRect(0, 0, 6, 6), view, VRect(0, 0, 6, 6), 0);
  ExpectImage(window, [](int, int) { return kWhite; });

  ViewServices services;
  gFake = FakeView{window, 10, 8, 3, 2, true, Rect{8, 9, 20, 30}};  // visible: (9, 8)-(30, 20)
  {
    QDPortSaver saver(window);
    Rect wide{-100, -100, 100, 100};
    ClipRect(&wide);
  }
  source.CopyBitsToView(VRect(0, 0, 6, 6), view, VRect(1, -2, 6, 6), 0);
  // Destination: (1 + 10 - 3, -2 + 8 - 2) = (8, 4), 6 x 6, cut by the visible rectangle.
  ExpectImage(window, [](int x, int y) -> uint32_t {
    return x >= 9 && x < 14 && y >= 8 && y < 10 ? 0xFF0000 : kWhite;
  });
  // The window's clip came back.
  RgnHandle clip = NewRgn();
  GetPortClipRegion(window, clip);
  Rect bounds;
  GetRegionBounds(clip, &bounds);
  EXPECT_EQ(bounds.left, -100);
  DisposeRgn(clip);

  // An empty visible region: nothing.
  gFake.visible = Rect{0, 0, 0, 0};
  source.CopyBitsToView(VRect(0, 0, 6, 6), view, VRect(20, 20, 6, 6), 0);
  EXPECT_EQ(Pixel(window, 30, 30 - 5), kWhite);
  DisposeGWorld(window);
}

TEST_F(PainterPort, ClipsToShapesAndViews) {
  VView view(nullptr);
  VPainter painter(world_);
  painter.SetFillColor(0x000000);
  painter.PushOrigin(2, 3);
  painter.SaveClip(false);
  painter.ClipToShapeRect(VRect(0, 0, 10, 10), false);  // port (2, 3)-(12, 13)
  painter.FillRect(-5, -5, 50, 50);
  ExpectImage(world_, [](int x, int y) { return x >= 2 && x < 12 && y >= 3 && y < 13 ? 0u : kWhite; });
  painter.ClipToShapeRect(VRect(5, 5, 20, 20), true);  // cut to (7, 8)-(12, 13)
  EXPECT_FALSE(painter.IsRectVisible(VRect(10, 10, 5, 5)));
  EXPECT_TRUE(painter.IsRectInClip(VRect(9, 9, 1, 1)));
  painter.ClipToPortRect(VRect(30, 0, 2, 2), false);  // no origin added
  EXPECT_TRUE(painter.IsRectVisible(VRect(28, -3, 1, 1)));
  EXPECT_FALSE(painter.IsRectVisible(VRect(30, 0, 1, 1)));

  // Views: without their services they have no visible part.
  painter.ClipToViewShape(view, nullptr, false);
  painter.FillRect(-5, -5, 50, 50);
  EXPECT_EQ(Pixel(world_, 30, 0), kWhite);
  EXPECT_FALSE(painter.IsViewShapeVisible(view, nullptr));

  ViewServices services;
  gFake = FakeView{world_, 10, 8, 3, 2, true, Rect{}};
  VPainterViewServices withSize = GetPainterViewServices();
  withSize.size = [](const VView&, int32_t& w, int32_t& h) { w = 12, h = 6; };
  SetPainterViewServices(withSize);
  painter.ClipToViewShape(view, nullptr, false);  // port (10, 8)-(22, 14), origin not added
  EXPECT_TRUE(painter.IsRectVisible(VRect(19, 10, 1, 1)));
  EXPECT_FALSE(painter.IsRectVisible(VRect(20, 11, 1, 1)));
  const VRect cell(5, 5, 4, 4);
  painter.ClipToViewShape(view, &cell, true);  // scrolled: (12, 11)-(16, 15), cut to (12, 11)-(16, 14)
  EXPECT_TRUE(painter.IsViewShapeVisible(view, &cell));  // (15, 13)-(19, 17)
  const VRect right(6, 5, 4, 4);
  EXPECT_FALSE(painter.IsFrameInClip(view, &right));  // (16, 13)-(20, 17)
  painter.SetFillColor(0x0000FF);
  painter.FillRect(-5, -5, 50, 50);
  ExpectImage(world_, [](int x, int y) -> uint32_t {
    if (x >= 12 && x < 16 && y >= 11 && y < 14) return 0xFF0000;
    return x >= 2 && x < 12 && y >= 3 && y < 13 ? 0u : kWhite;
  });
  painter.RestoreClip();
  EXPECT_TRUE(painter.IsRectVisible(VRect(30, 20, 1, 1)));
  VRect moved(1, 1, 3, 3);
  painter.LocalToPortRect(moved);
  EXPECT_EQ(moved.GetLeft(), 3);
  EXPECT_EQ(moved.GetTop(), 4);
  EXPECT_EQ(moved.GetWidth(), 3);
}

TEST_F(PainterPort, OvalsRoundRectanglesAndFramedRegions) {
  VPainter painter(world_);
  painter.SetFillColor(0x0000FF);
  painter.SetLineColor(0x000000);
  painter.DrawOval(VOval(0, 0, 12, 10));
  EXPECT_EQ(Pixel(world_, 6, 5), 0xFF0000u);  // painted inside
  EXPECT_EQ(Pixel(world_, 6, 0), 0x000000u);  // framed at the top
  EXPECT_EQ(Pixel(world_, 0, 0), kWhite);     // the corner is outside
  painter.DrawRoundRect(VRoundRect(20, 0, 12, 10, 6, 6));
  EXPECT_EQ(Pixel(world_, 26, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(world_, 26, 9), 0x000000u);
  EXPECT_EQ(Pixel(world_, 20, 0), kWhite);
  VRegion region(VRect(5, 15, 6, 6));
  painter.PushOrigin(1, 1);
  painter.SetLineWidth(1.0);
  painter.FrameRegion(region);
  EXPECT_EQ(region.GetOriginX(), 5);
  EXPECT_EQ(Pixel(world_, 6, 16), 0x000000u);
  EXPECT_EQ(Pixel(world_, 8, 18), kWhite);
  EXPECT_EQ(Pixel(world_, 11, 21), 0x000000u);
}

// A picture container that logs what the painter asks of it.
class LoggingContainer : public VPictureContainer {
 public:
  VValue* Clone() const override { return nullptr; }
  int32_t GetDrawnWidth() const override { return 0; }
  int32_t GetDrawnHeight() const override { return 0; }
  void SetTransparentColor(uint32_t) override {}
  void SetDisplayMode(int32_t mode) override { displayMode = mode; }
  void SetBlend(uint8_t) override {}
  void SetNormalMode() override {}
  int16_t GetDrawingMode() const override { return 0; }
  uint8_t GetAlpha() const override { return 0; }
  uint32_t GetTransparentColor() const override { return 0; }
  void SetOption1(int32_t) override {}
  int32_t GetOption1() const override { return 0; }
  int32_t GetDisplayMode() const override { return displayMode; }
  void SetOrigin(int32_t, int32_t) override {}
  void GetOrigin(int32_t& x, int32_t& y) const override { x = y = 0; }
  void DrawInCurrentPort(const VShape&) override {}
  int32_t GetOption2() const override { return 0; }
  void SetOption2(int32_t) override {}
  void SetPrintingFlag(uint8_t) override {}
  void DrawInPort(CGrafPtr port, const VShape& shape, bool printing) override {
    drawnPort = port;
    drawn = {shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight()};
    drawnPrinting = printing;
    ++draws;
  }
  PicHandle GetPicHandle() const override { return nullptr; }
  // A picture of a 4 x 3 blue rectangle in a 4 x 3 frame, or none.
  PicHandle NewPicHandleForRecording() const override {
    if (!hasPicture) return nullptr;
    GWorldPtr scratch = NewWorld();
    QDPortSaver saver(scratch);
    Rect frame{0, 0, 3, 4};
    PicHandle pict = OpenPicture(&frame);
    RGBColor blue{0, 0, 0xFFFF};
    RGBForeColor(&blue);
    PaintRect(&frame);
    ClosePicture();
    DisposeGWorld(scratch);
    return pict;
  }
  int32_t displayMode = 0;
  CGrafPtr drawnPort = nullptr;
  std::vector<int32_t> drawn;
  bool drawnPrinting = true;
  int draws = 0;
  bool hasPicture = true;
};

class PrintingPainter : public VPainter {
 public:
  using VPainter::VPainter;
  bool IsPrinting() const override { return true; }
};

// Offsets of a long picture comment of that kind and data in the picture's bytes.
std::vector<size_t> CommentsIn(PicHandle pict, const std::vector<uint8_t>& data) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(*pict);
  const size_t size = size_t(GetHandleSize(reinterpret_cast<Handle>(pict)));
  std::vector<uint8_t> wanted{0x00, 0xA1, 0x00, 182, 0x00, uint8_t(data.size())};
  wanted.insert(wanted.end(), data.begin(), data.end());
  std::vector<size_t> at;
  for (size_t i = 0; i + wanted.size() <= size; ++i)
    if (std::equal(wanted.begin(), wanted.end(), bytes + i)) at.push_back(i);
  return at;
}

TEST_F(PainterPort, PrintingAnnouncesLineWidthsInHundredths) {
  canvas_->recorder = &recorder_;
  QDPortSaver saver(world_);
  Rect frame{0, 0, kH, kW};
  PicHandle pict = OpenPicture(&frame);
  ASSERT_NE(pict, nullptr);
  {
    PrintingPainter painter(world_);
    painter.SetLineWidth(1.5);
    painter.DrawLine(0, 5, 20, 5);
    // A picture drawn while printing is announced with (1, 1); the line state follows it again.
    LoggingContainer container;
    PicHandle inner = container.NewPicHandleForRecording();
    VPicture picture(new VPictData(inner, true));
    picture.SetPosTo(0, 10);
    painter.DrawPicture(picture);
  }
  ClosePicture();
  EXPECT_EQ(Count("penSize 150x150"), 2);
  const std::vector<size_t> widths = CommentsIn(pict, {0, 1, 0, 100});
  const std::vector<size_t> pictures = CommentsIn(pict, {0, 1, 0, 1});
  ASSERT_EQ(widths.size(), 2u);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_LT(widths[0], pictures[0]);
  EXPECT_LT(pictures[0], widths[1]);
  KillPicture(pict);
}

class RecordingPainter : public VPainter {
 public:
  using VPainter::VPainter;
  bool IsPictureRecorder() const override { return true; }
};

TEST_F(PainterPort, PictureContainersDrawThemselvesOrAreRecordedAsPictures) {
  LoggingContainer container;
  VPainter painter(world_);
  painter.PushOrigin(3, 4);
  painter.DrawPictureContainer(container, VRect(1, 2, 10, 12), 5);
  EXPECT_EQ(container.displayMode, 5);
  EXPECT_EQ(container.drawnPort, world_);
  EXPECT_EQ(container.drawn, (std::vector<int32_t>{4, 6, 10, 12}));
  EXPECT_FALSE(container.drawnPrinting);

  // A recorder draws the container's picture as a picture in the shape; the display mode is not
  // passed on.
  LoggingContainer recorded;
  RecordingPainter recorder(world_);
  recorder.PushOrigin(2, 1);
  recorder.DrawPictureContainer(recorded, VRect(10, 10, 8, 6), 5);
  EXPECT_EQ(recorded.draws, 0);
  EXPECT_EQ(recorded.displayMode, 0);
  ExpectImage(world_, [](int x, int y) -> uint32_t {
    return x >= 12 && x < 16 && y >= 11 && y < 14 ? 0x0000FF : kWhite;
  });
  // No picture: nothing.
  LoggingContainer empty;
  empty.hasPicture = false;
  recorder.DrawPictureContainer(empty, VRect(0, 0, 8, 6), 1);
  EXPECT_EQ(Pixel(world_, 3, 2), kWhite);
}

}  // namespace
}  // namespace oldmosa

namespace oldmosa {
namespace {

// An L: the square (0, 0)-(20, 20) less its bottom-right quarter (10, 10)-(20, 20).
void MakeL(VRegion& region) {
  region.SetFromRect(0, 0, 20, 20);
  region.DiffRect(10, 10, 10, 10);
}

TEST_F(PainterPort, RegionClipsCutDrawingAndVisibilityToTheRegionItself) {
  VRegion l;
  MakeL(l);
  VPainter painter(world_);
  painter.SetFillColor(0x000000);
  painter.PushOrigin(3, 2);
  painter.SaveClip(false);
  struct Case {
    bool local;
    int dx, dy;  // where the L lands in the port
  } cases[] = {{false, 0, 0}, {true, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    {
      VPainter eraser(world_);
      eraser.SetFillColor(0xFFFFFF);
      eraser.FillRect(0, 0, kW, kH);
    }
    if (c.local) {
      painter.ClipToLocalRegion(l, false);
    } else {
      painter.ClipToRegion(l, false);
    }
    painter.FillRect(-10, -10, 60, 60);
    ExpectImage(world_, [&](int x, int y) {
      const int lx = x - c.dx, ly = y - c.dy;
      const bool in = lx >= 0 && lx < 20 && ly >= 0 && ly < 20 && !(lx >= 10 && ly >= 10);
      return in ? 0u : kWhite;
    });
    // Inside the region's bounds but in the cut-out quarter: not visible.
    EXPECT_FALSE(painter.IsRectVisible(VRect(c.dx + 12 - 3, c.dy + 12 - 2, 5, 5)));
    EXPECT_TRUE(painter.IsRectVisible(VRect(c.dx + 8 - 3, c.dy + 12 - 2, 5, 5)));
  }
  // The region itself stays where it was.
  EXPECT_EQ(VRect(l).GetLeft(), 0);
  EXPECT_TRUE(l.ContainsLocalPoint(VPoint(5, 15)));

  // Intersected: the L (port (3, 2)) cut by a rectangle; pushing and popping a clip and saving and
  // restoring it bring the region back; a plain rectangle clip replaces it.
  painter.ClipToShapeRect(VRect(5, 5, 10, 10), true);  // port (8, 7)-(18, 17)
  EXPECT_FALSE(painter.IsRectVisible(VRect(10, 10, 2, 2)));  // port (13, 12): in the cut-out quarter
  EXPECT_TRUE(painter.IsRectVisible(VRect(5, 5, 2, 2)));
  painter.PushClip(0, 0, 1, 1);
  EXPECT_FALSE(painter.IsRectVisible(VRect(5, 5, 2, 2)));
  painter.PopClip();
  EXPECT_TRUE(painter.IsRectVisible(VRect(5, 5, 2, 2)));
  EXPECT_FALSE(painter.IsRectVisible(VRect(10, 10, 2, 2)));
  painter.SaveClip(true);
  EXPECT_TRUE(painter.IsRectVisible(VRect(10, 10, 2, 2)));
  painter.RestoreClip();
  EXPECT_FALSE(painter.IsRectVisible(VRect(10, 10, 2, 2)));
  VRegion clip;
  painter.GetClipRegion(clip);
  EXPECT_TRUE(clip.Contains(VPoint(8, 7)));
  EXPECT_FALSE(clip.Contains(VPoint(13, 12)));
  painter.ClipToShapeRect(VRect(5, 5, 10, 10), false);
  EXPECT_TRUE(painter.IsRectVisible(VRect(10, 10, 2, 2)));
  painter.RestoreClip();
  // An empty region clips everything away.
  VRegion empty;
  painter.ClipToRegion(empty, false);
  EXPECT_FALSE(painter.IsRectVisible(VRect(0, 0, kW, kH)));
}

}  // namespace
}  // namespace oldmosa
