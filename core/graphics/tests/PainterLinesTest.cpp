// The painter's look id, line state and lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"
#include "PictureFixtures.h"
#include "core/base/values/VImageData.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPictureShape.h"
#include "core/graphics/VRegion.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Recorder.h"

namespace oldmosa {
namespace {

class PainterLines : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect r{0, 0, 40, 60};
    ASSERT_EQ(NewGWorld(&world_, 32, &r, nullptr, nullptr, 0), noErr);
    canvas_ = GetPortCanvas(world_);
    canvas_->recorder = &recorder_;
  }
  void TearDown() override {
    canvas_->recorder = nullptr;
    DisposeGWorld(world_);
  }
  uint32_t Pixel(int x, int y) {
    canvas_->surface().flushCairo();
    return canvas_->surface().row(y)[x] & 0xFFFFFF;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const std::string& c : recorder_.calls())
      if (c.rfind("line", 0) == 0) out.push_back(c);
    return out;
  }
  GWorldPtr world_ = nullptr;
  gfx::Canvas* canvas_ = nullptr;
  gfx::Recorder recorder_;
};

TEST_F(PainterLines, LineWidthGivesThePenSize) {
  struct Case {
    double width;
    int16_t pen;
  } cases[] = {{1.0, 1}, {1.01, 2}, {2.0, 2}, {0.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    VPainter painter(world_);
    painter.SetLineWidth(c.width);
    painter.DrawLine(5, 20, 50, 20);
    EXPECT_EQ(canvas_->pen.width, c.pen);
    EXPECT_EQ(canvas_->pen.height, c.pen);
  }
  // A pen of 0 pixels leaves the port as it was.
  {
    VPainter white(world_);
    white.SetFillColor(0xFFFFFF);
    white.FillRect(0, 0, 60, 40);
  }
  VPainter painter(world_);
  painter.SetLineWidth(0.0);
  painter.DrawLine(0, 10, 59, 10);
  for (int x = 0; x < 60; ++x) ASSERT_EQ(Pixel(x, 10), 0xFFFFFFu) << x;
}

TEST_F(PainterLines, TheLineStateReachesThePortOnlyWhenNeeded) {
  VPainter painter(world_);
  painter.SetFillColor(0xFFFFFF);
  painter.FillRect(0, 0, 60, 40);
  painter.SetLineColor(0xFF0000);  // blue (packed 0x00BBGGRR)
  painter.DrawLine(0, 5, 59, 5);
  EXPECT_EQ(Pixel(30, 5), 0x0000FFu);
  // The port's pen is changed behind the painter's back: an unchanged line state is not set again.
  auto red = [&] {
    QDPortSaver saver(world_);
    RGBColor c{0xFFFF, 0, 0};
    RGBForeColor(&c);
  };
  red();
  painter.DrawLine(0, 10, 59, 10);
  EXPECT_EQ(Pixel(30, 10), 0xFF0000u);
  // A fill in between takes the pen: the next line sets it again.
  painter.SetFillColor(0xFFFFFF);
  painter.FillRect(0, 30, 10, 10);
  red();
  painter.DrawLine(0, 15, 59, 15);
  EXPECT_EQ(Pixel(30, 15), 0x0000FFu);
  // So does a new line colour.
  red();
  painter.SetLineColor(0x00FF00);
  painter.DrawLine(0, 20, 59, 20);
  EXPECT_EQ(Pixel(30, 20), 0x00FF00u);
}

TEST_F(PainterLines, FillsUseTheFillPatternNotTheLastLinePattern) {
  VPainter painter(world_);
  painter.SetLinePattern(3);
  painter.SetDrawingMode(2);
  painter.DrawLine(0, 0, 10, 0);
  painter.SetDrawingMode(0);
  painter.SetFillColor(0x0000FF);  // red
  painter.FillRect(0, 10, 20, 10);
  for (int y = 10; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(Pixel(x, y), 0xFF0000u) << x << "," << y;
  // A patterned fill.
  painter.SetFillColor(0x000000);
  painter.SetFillPattern(3);
  painter.FillRect(30, 10, 8, 8);
  int black = 0;
  for (int y = 10; y < 18; ++y)
    for (int x = 30; x < 38; ++x) black += Pixel(x, y) == 0 ? 1 : 0;
  EXPECT_EQ(black, 32);
}

uint32_t Surface(uint32_t packed) {
  return (packed & 0xFF) << 16 | (packed & 0xFF00) | (packed >> 16 & 0xFF);
}

TEST_F(PainterLines, RectanglesOvalsAndTheDimmedFill) {
  VPainter painter(world_);
  painter.SetFillColor(0xFFFFFF);
  painter.FillRect(0, 0, 60, 40);
  painter.SetFillColor(0x00FF00);
  painter.SetLineColor(0x000000);
  painter.DrawRect(2, 2, 10, 10);
  EXPECT_EQ(Pixel(2, 2), 0x000000u);     // frame
  EXPECT_EQ(Pixel(11, 11), 0x000000u);
  EXPECT_EQ(Pixel(6, 6), 0x00FF00u);     // inside
  EXPECT_EQ(Pixel(12, 12), 0xFFFFFFu);   // outside
  painter.InvertRect(2, 2, 10, 10);
  EXPECT_EQ(Pixel(6, 6), 0xFF00FFu);
  EXPECT_EQ(Pixel(2, 2), 0xFFFFFFu);
  painter.FillOval(20, 2, 10, 10);
  EXPECT_EQ(Pixel(25, 7), 0x00FF00u);
  EXPECT_EQ(Pixel(20, 2), 0xFFFFFFu);    // the corner is outside the oval
  painter.FrameOval(32, 2, 10, 10);
  EXPECT_EQ(Pixel(37, 7), 0xFFFFFFu);    // framed only
  // The dimmed fill: rows F0 F0 F0 F0 0F 0F 0F 0F, look colour 2 on look colour 0, aligned to
  // the port; the painter's colours stay.
  painter.FillShapeRectDimmed(0, 16, 16, 16);
  const uint32_t on = Surface(GetLookColor(2)), off = Surface(GetLookColor(0));
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool set = (y % 8 < 4) == (x % 8 < 4);
      ASSERT_EQ(Pixel(x, y), set ? on : off) << x << "," << y;
    }
  EXPECT_EQ(painter.GetFillColor(), 0x00FF00u);
  painter.FillRect(50, 30, 4, 4);
  EXPECT_EQ(Pixel(51, 31), 0x00FF00u);
}

// The destination rectangles of the pixel images a drawing played.
std::vector<std::string> CopyTargets(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    const size_t arrow = c.find("-> ");
    if (c.rfind("copyBits", 0) == 0 && arrow != std::string::npos) out.push_back(c.substr(arrow + 3, c.find(' ', arrow + 3) - arrow - 3));
  }
  return out;
}

TEST_F(PainterLines, PicturesArePlacedByTheirDisplayMode) {
  const std::vector<uint8_t> bytes = picturetest::MakeDirectPICT(10, 5, picturetest::QuadrantPixels(10, 5), 1);
  struct Case {
    int16_t mode;
    std::vector<std::string> targets;
  } cases[] = {
      {1, {"(5,5,15,10)"}},
      {2, {"(15,12,25,17)"}},
      {4, {"(5,5,35,20)"}},
      {6, {"(5,7,35,22)"}},
      {5, {"(5,5,35,25)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    VPicture shape(new VPictData(bytes.data(), int32_t(bytes.size())));
    shape.SetCoords(0, 0, 30, 20);
    shape.SetDisplayMode(c.mode);
    VPainter painter(world_);
    painter.PushOrigin(5, 5);
    recorder_.clear();
    painter.DrawPicture(shape);
    EXPECT_EQ(CopyTargets(recorder_.calls()), c.targets);
  }
  // Tiled: (30 / 10 + 1) x (20 / 5 + 1) tiles from the top-left corner.
  VPicture tiled(new VPictData(bytes.data(), int32_t(bytes.size())));
  tiled.SetCoords(0, 0, 30, 20);
  tiled.SetDisplayMode(3);
  VPainter painter(world_);
  recorder_.clear();
  painter.DrawPicture(tiled);
  const std::vector<std::string> tiles = CopyTargets(recorder_.calls());
  ASSERT_EQ(tiles.size(), 20u);
  EXPECT_EQ(tiles.front(), "(0,0,10,5)");
  EXPECT_EQ(tiles.back(), "(30,20,40,25)");
  // No width or height: nothing, whatever the mode.
  std::vector<uint8_t> flat = bytes;
  flat[6] = 0, flat[7] = 0;  // bottom 0: no height
  for (int16_t mode : {1, 2, 3, 4, 5, 6}) {
    VPicture empty(new VPictData(flat.data(), int32_t(flat.size())));
    empty.SetCoords(0, 0, 30, 20);
    empty.SetDisplayMode(mode);
    recorder_.clear();
    painter.DrawPicture(empty);
    EXPECT_TRUE(CopyTargets(recorder_.calls()).empty()) << mode;
  }
}

TEST_F(PainterLines, LookIdsFold) {
  CreateLookHandlers();
  VPainter painter(world_);
  EXPECT_EQ(painter.GetLookId(), 5);
  struct Case {
    int16_t id;
    int16_t previous;
    int16_t selected;
  } cases[] = {{2, 5, 3}, {3, 3, 3}, {-1, 3, 5}, {1, 5, 5}, {2, 5, 3}, {4, 3, 5}, {-2, 5, 5},
               {0, 5, 0}, {7, 0, 7}, {9, 7, 9}, {-5, 9, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(painter.SetLook(c.id), c.previous) << c.id;
    EXPECT_EQ(painter.GetLookId(), c.selected) << c.id;
  }
  // Look 0 (the empty entry) and ids past the table use look 6's handler.
  painter.SetLook(int16_t(0));
  EXPECT_EQ(painter.GetLookHandler(), GetLookHandler(6));
  painter.SetLook(9);
  EXPECT_EQ(painter.GetLookHandler(), GetLookHandler(6));
  painter.SetLook(2);
  EXPECT_EQ(painter.GetLookHandler(), GetLookHandler(3));
  DestroyLookHandlers();
}

TEST_F(PainterLines, PatternsByNumber) {
  VPainter painter(world_);
  painter.SetFillPattern(3);
  EXPECT_EQ(painter.GetFillPattern().pat[0], 0x55);
  EXPECT_EQ(painter.GetFillPattern().pat[1], 0xAA);
  painter.FillRect(0, 0, 4, 4);
  EXPECT_FALSE(painter.IsFillStateDirty());
  painter.SetFillPattern(13);  // no such pattern: kept, but the state is marked
  EXPECT_EQ(painter.GetFillPattern().pat[0], 0x55);
  EXPECT_TRUE(painter.IsFillStateDirty());
  painter.SetLinePattern(12);
  const uint8_t cross[8] = {0x10, 0x28, 0x44, 0x82, 0x01, 0x82, 0x44, 0x28};
  EXPECT_EQ(std::memcmp(painter.GetLinePattern().pat, cross, 8), 0);
  painter.SetLinePattern(0);
  for (uint8_t row : painter.GetLinePattern().pat) EXPECT_EQ(row, 0);
}

TEST_F(PainterLines, CoordinatesAndPenCorrections) {
  VPainter painter(world_);
  // Beyond 32767 after the origin: drawn at 32767.
  painter.PushOrigin(30000, 0);
  painter.DrawLine(0, 5, 5000, 5);
  painter.PopOrigin();
  // A 3-pixel vertical line from (10, 0) to (10, 10): (9, 0) to (9, 8).
  painter.SetLineWidth(3.0);
  painter.DrawLine(10, 0, 10, 10);
  // Horizontal, drawn backwards: the larger x end is pulled back.
  painter.DrawLine(20, 10, 2, 10);
  painter.SetLineWidth(1.0);
  // Three segments: the first, then (5, 0) and (0, 5); (0, 0) ends the list.
  const int32_t pairs[] = {5, 0, 0, 5, 0, 0, 7, 7};
  painter.DrawPolyline(1, 1, 4, 0, pairs);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"line (30000,5)-(32767,5)", "line (9,0)-(9,8)",
                                               "line (18,9)-(2,9)", "line (1,1)-(5,1)", "line (5,1)-(10,1)",
                                               "line (10,1)-(10,6)"}));
}

TEST_F(PainterLines, InvertRegionLeavesTheRegionWhereItWas) {
  VPainter painter(world_);
  painter.SetFillColor(0xFFFFFF);
  painter.FillRect(0, 0, 60, 40);
  VRegion region;
  region.SetFromRect(2, 3, 5, 4);
  Rect before;
  GetRegionBounds(region.GetRgn(), &before);
  painter.PushOrigin(10, 10);
  painter.InvertRegion(region);
  Rect after;
  GetRegionBounds(region.GetRgn(), &after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(region.GetLeft(), 2);
  EXPECT_EQ(region.GetTop(), 3);
  // Inverted at its position plus the origin.
  EXPECT_EQ(Pixel(12, 13), 0x000000u);
  EXPECT_EQ(Pixel(16, 16), 0x000000u);
  EXPECT_EQ(Pixel(17, 13), 0xFFFFFFu);
  EXPECT_EQ(Pixel(11, 13), 0xFFFFFFu);
}

}  // namespace
}  // namespace oldmosa
