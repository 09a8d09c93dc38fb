// The painter's variants (screen off-screen drawing, off-screen worlds, computing, recording, port
// setter) and the set-up of dash patterns, default look and the rotation image.
#include <gtest/gtest.h>

#include <string>

#include "core/base/strings/VString.h"
#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"
#include "core/graphics/VPainterVariants.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "core/views/VFrame.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextEngine.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa {
namespace {

uint32_t PortPixel(CGrafPtr port, int x, int y) {
  gfx::Surface& s = GetPortCanvas(port)->surface();
  s.flushCairo();
  return s.row(y)[x] & 0xFFFFFF;
}

TEST(PainterVariants, OffscreenPainterMakesAtLeastEightByOne) {
  VOffscreenPainter painter(5, 0, 0);
  ASSERT_NE(painter.GetPort(), nullptr);
  Rect bounds;
  GetPortBounds(painter.GetPort(), &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 8);
  EXPECT_EQ(bounds.bottom - bounds.top, 1);
  EXPECT_EQ(painter.GetWidth(), 5);
  EXPECT_EQ(painter.GetHeight(), 0);
  VOffscreenPainter sized(20, 10, 32);
  sized.SetFillColor(0x0000FF);
  sized.FillRect(0, 0, 20, 10);
  std::unique_ptr<VPictData> picture(sized.MakePicture());
  ASSERT_NE(picture, nullptr);
}

TEST(PainterVariants, RecorderFramesAndClosesOnce) {
  VPictureRecorder recorder(10, 20, 0, -3);
  EXPECT_TRUE(recorder.IsPictureRecorder());
  EXPECT_FALSE(recorder.GetUseATSUI());
  PicHandle picture = recorder.ClosePicture();
  ASSERT_NE(picture, nullptr);
  Rect frame{};
  QDGetPictureBounds(picture, &frame);
  EXPECT_EQ(frame.left, 10);
  EXPECT_EQ(frame.top, 20);
  EXPECT_EQ(frame.right, 11);
  EXPECT_EQ(frame.bottom, 21);
  EXPECT_EQ(recorder.ClosePicture(), nullptr);
  KillPicture(picture);
  // Destroyed with its picture still open: nothing leaks.
  VPictureRecorder open(0, 0, 30, 30);
  open.FillRect(0, 0, 5, 5);
}

TEST(PainterVariants, ComputingPainterMeasuresFarOutside) {
  VComputingPainter painter;
  EXPECT_EQ(painter.GetOriginX(), 20000);
  EXPECT_EQ(painter.GetOriginY(), 20000);
  EXPECT_GT(painter.GetTextWidth(VStr<15>("abc")), 0.0);
  VPrinterPainter printer(painter.GetPort());
  EXPECT_TRUE(printer.IsPrinting());
}

TEST(PainterVariants, PortSetterPutsThePreviousPortBack) {
  GWorldPtr a = nullptr, b = nullptr;
  Rect r{0, 0, 4, 4};
  ASSERT_EQ(NewGWorld(&a, 32, &r, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&b, 32, &r, nullptr, nullptr, 0), noErr);
  SetGWorld(a, nullptr);
  {
    StPortSetter setter(b);
    EXPECT_TRUE(setter.Changed());
    CGrafPtr current = nullptr;
    GetGWorld(&current, nullptr);
    EXPECT_EQ(current, b);
  }
  CGrafPtr current = nullptr;
  GetGWorld(&current, nullptr);
  EXPECT_EQ(current, a);
  DisposeGWorld(a);
  DisposeGWorld(b);
}

TEST(PainterVariants, OffscreenDrawingCopiesAtEachEnd) {
  GWorldPtr window = nullptr;
  Rect r{0, 0, 40, 60};
  ASSERT_EQ(NewGWorld(&window, 32, &r, nullptr, nullptr, 0), noErr);
  VRect bounds(10, 5, 20, 10);
  VFrame* frame = new VFrame(nullptr, &bounds);
  {
    VScreenPainter painter(window);
    painter.BeginOffscreen(frame);
    ASSERT_TRUE(painter.IsDrawingOffscreen());
    CGrafPtr world = painter.GetPort();
    painter.BeginOffscreen(frame);  // one level only
    EXPECT_EQ(painter.GetPort(), world);
    EXPECT_EQ(painter.OffscreenDepth(), 1u);
    painter.SetFillColor(0x0000FF);
    painter.FillRect(10, 5, 20, 10);
    painter.DrawGrowIcon();
    EXPECT_TRUE(painter.IsGrowIconPending());
    EXPECT_EQ(PortPixel(window, 10, 5), 0xFFFFFFu);  // nothing reaches the window yet
    painter.EndOffscreen(true);
    EXPECT_FALSE(painter.IsGrowIconPending());
    EXPECT_EQ(PortPixel(window, 10, 5), 0xFF0000u);
    EXPECT_EQ(PortPixel(window, 29, 14), 0xFF0000u);
    EXPECT_EQ(PortPixel(window, 9, 5), 0xFFFFFFu);
    EXPECT_EQ(PortPixel(window, 30, 15), 0xFFFFFFu);
    ASSERT_TRUE(painter.IsDrawingOffscreen());
    painter.SetFillColor(0xFF0000);
    painter.FillRect(10, 5, 5, 5);
    EXPECT_EQ(PortPixel(window, 10, 5), 0xFF0000u);
    painter.EndOffscreen(false);
    EXPECT_EQ(PortPixel(window, 10, 5), 0x0000FFu);
    EXPECT_EQ(PortPixel(window, 20, 5), 0xFF0000u);
    EXPECT_FALSE(painter.IsDrawingOffscreen());
    EXPECT_EQ(painter.GetPort(), window);
    EXPECT_EQ(painter.GetOriginX(), 0);
    EXPECT_EQ(painter.GetOriginY(), 0);
    // Discarded: nothing reaches the window.
    painter.BeginOffscreen(frame);
    painter.SetFillColor(0x00FF00);
    painter.FillRect(10, 5, 20, 10);
    painter.DiscardOffscreen();
    EXPECT_EQ(PortPixel(window, 20, 5), 0xFF0000u);
    EXPECT_EQ(painter.GetPort(), window);
    painter.BeginOffscreen(frame);  // left off-screen: the destructor discards it
  }
  delete frame;
  DisposeGWorld(window);
}

TEST(PainterVariants, OffscreenCopiesOnlyTheRectOrRegion) {
  GWorldPtr window = nullptr;
  Rect r{0, 0, 40, 60};
  ASSERT_EQ(NewGWorld(&window, 32, &r, nullptr, nullptr, 0), noErr);
  VRect bounds(10, 5, 30, 20);
  VFrame* frame = new VFrame(nullptr, &bounds);
  {
    VScreenPainter painter(window);
    painter.BeginOffscreen(frame);
    painter.SetFillColor(0x0000FF);
    painter.FillRect(10, 5, 30, 20);
    painter.EndOffscreenInRect(VRect(12, 7, 4, 4), true);
    EXPECT_EQ(PortPixel(window, 12, 7), 0xFF0000u);
    EXPECT_EQ(PortPixel(window, 15, 10), 0xFF0000u);
    EXPECT_EQ(PortPixel(window, 16, 10), 0xFFFFFFu);
    EXPECT_EQ(PortPixel(window, 11, 7), 0xFFFFFFu);
    VRegion region(VRect(20, 8, 3, 3));
    painter.EndOffscreenInRegion(region, false);
    EXPECT_EQ(PortPixel(window, 20, 8), 0xFF0000u);
    EXPECT_EQ(PortPixel(window, 22, 10), 0xFF0000u);
    EXPECT_EQ(PortPixel(window, 23, 10), 0xFFFFFFu);
    EXPECT_EQ(PortPixel(window, 19, 8), 0xFFFFFFu);
    EXPECT_FALSE(painter.IsDrawingOffscreen());
  }
  delete frame;
  DisposeGWorld(window);
}

// Three overlapping frames drawn through the off-screen image and copied equal the same frames
// drawn straight into the window.
TEST(PainterVariants, OffscreenFramesEqualDirectDrawing) {
  struct Box {
    int32_t x, y, w, h;
    uint32_t colour;
  } const boxes[] = {{5, 5, 40, 30, 0x0000FF}, {25, 15, 40, 30, 0x00FF00}, {15, 28, 50, 20, 0xFF8000}};
  auto draw = [&](VPainter& painter) {
    for (const Box& b : boxes) {
      painter.SetFillColor(b.colour);
      painter.FillRect(b.x, b.y, b.w, b.h);
      painter.SetPenColor(0x000000);
      painter.FrameRect(b.x, b.y, b.w, b.h);
    }
    painter.SetTextColor(0x000000);
    painter.SetFont("Geneva", 12, 0);
    painter.MoveTo(8, 20);
    painter.DrawText(VStr<15>("frames"));
  };
  Rect r{0, 0, 60, 80};
  GWorldPtr direct = nullptr, buffered = nullptr;
  ASSERT_EQ(NewGWorld(&direct, 32, &r, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&buffered, 32, &r, nullptr, nullptr, 0), noErr);
  GetPortCanvas(direct)->engine = &gfx::fixedMetricsTextEngine();
  GetPortCanvas(buffered)->engine = &gfx::fixedMetricsTextEngine();
  {
    VScreenPainter painter(direct);
    draw(painter);
  }
  VRect whole(0, 0, 80, 60);
  VFrame* content = new VFrame(nullptr, &whole);
  {
    VScreenPainter painter(buffered);
    painter.BeginBufferedDrawing(content);
    ASSERT_TRUE(painter.IsDrawingOffscreen());
    draw(painter);
    EXPECT_EQ(PortPixel(buffered, 30, 20), 0xFFFFFFu);
    painter.EndBufferedDrawing(false);
  }
  delete content;
  const std::string path = std::string(ZK_TEST_BINARY_DIR) + "/offscreen-frames.png";
  EXPECT_TRUE(QDSavePortPNG(buffered, path.c_str()));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(PortPixel(buffered, x, y), PortPixel(direct, x, y)) << x << "," << y;
  EXPECT_EQ(PortPixel(buffered, 30, 20), 0x00FF00u);
  DisposeGWorld(direct);
  DisposeGWorld(buffered);
}

TEST(PainterVariants, SetUpFillsDashesAndShutdownFreesTheRotationImage) {
  TermPainters();
  for (int round = 0; round < 2; ++round) {
    InitPainters();
    VLineDashList* dashes = GetLineDashTable();
    ASSERT_NE(dashes, nullptr);
    ASSERT_EQ(dashes->Count(), 8);
    EXPECT_EQ(dashes->fPatterns[0], (std::vector<uint16_t>{1, 7}));
    EXPECT_EQ(dashes->fPatterns[6], (std::vector<uint16_t>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(dashes->fPatterns[7], (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(GetLookHandlerOfDefaultId(9), gLookHandlers->handlers[6]);
    EXPECT_EQ(GetLookHandlerOfDefaultId(0), gLookHandlers->handlers[6]);
    EXPECT_EQ(GetLookHandlerOfDefaultId(2), gLookHandlers->handlers[2]);
    {
      VOffscreenPainter painter(60, 60, 32);
      painter.SetTextAngle(45);
      painter.MoveTo(20, 40);
      painter.DrawText(VStr<15>("turn"));
      EXPECT_NE(gLookHandlers->offscreen, nullptr);
    }
    TermPainters();
  }
  CreateLookHandlers();
}

}  // namespace
}  // namespace oldmosa
