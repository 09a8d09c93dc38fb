// The painter's erase state, BeginDraw/EndDraw, the clip region stack, the look defaults and the
// colours of the look.
#include <gtest/gtest.h>

#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "platform/gfx/Canvas.h"

namespace oldmosa {
namespace {

class PainterState : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect r{0, 0, 30, 40};
    ASSERT_EQ(NewGWorld(&world_, 32, &r, nullptr, nullptr, 0), noErr);
    canvas_ = GetPortCanvas(world_);
  }
  void TearDown() override { DisposeGWorld(world_); }
  uint32_t Pixel(int x, int y) {
    canvas_->surface().flushCairo();
    return canvas_->surface().row(y)[x] & 0xFFFFFF;
  }
  static uint32_t Packed(const gfx::RGB16& c) { return uint32_t(c.blue >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.red >> 8); }
  GWorldPtr world_ = nullptr;
  gfx::Canvas* canvas_ = nullptr;
};

TEST_F(PainterState, EraseUsesTheBackgroundColourThenPutsTheLineColourBack) {
  VPainter painter(world_);
  painter.SetFillColor(0x000000);
  painter.FillRect(0, 0, 40, 30);
  painter.SetBackColor(0x0000FF);  // red
  painter.SetLineColor(0x00FF00);
  EXPECT_TRUE(painter.IsEraseStateDirty());
  painter.PushOrigin(2, 3);
  painter.EraseRect(0, 0, 5, 4);
  EXPECT_FALSE(painter.IsEraseStateDirty());
  EXPECT_EQ(Pixel(2, 3), 0xFF0000u);
  EXPECT_EQ(Pixel(6, 6), 0xFF0000u);
  EXPECT_EQ(Pixel(7, 6), 0x000000u);
  EXPECT_EQ(Pixel(1, 3), 0x000000u);
  // After the erase: the line colour on the port and an empty background pattern.
  EXPECT_EQ(Packed(canvas_->fore), 0x00FF00u);
  for (uint8_t row : canvas_->backPattern.rows) EXPECT_EQ(row, 0);
  // A new background colour dirties every pen state.
  painter.DrawLine(0, 10, 10, 10);
  EXPECT_FALSE(painter.IsLineStateDirty());
  painter.SetBackColorIndex(0);
  EXPECT_TRUE(painter.IsLineStateDirty());
  EXPECT_TRUE(painter.IsFillStateDirty());
  EXPECT_TRUE(painter.IsEraseStateDirty());
  // Regions erase at their position plus the origin and stay where they were.
  VRegion region(VRect(10, 10, 4, 4));
  painter.SetBackColor(0xFF0000);  // blue
  painter.EraseRegion(region);
  EXPECT_EQ(Pixel(12, 13), 0x0000FFu);
  EXPECT_EQ(region.GetOriginX(), 10);
}

TEST_F(PainterState, BeginDrawNestsAndBringsTheOriginBack) {
  VPainter painter(world_);
  painter.SetLineColor(0x123456);
  painter.PushOrigin(7, 9);
  painter.BeginDraw(nullptr);
  EXPECT_EQ(painter.GetBeginDrawCount(), 1);
  EXPECT_TRUE(painter.GetUseLookDefaults());
  EXPECT_EQ(painter.GetOriginX(), 0);
  EXPECT_EQ(painter.GetOriginY(), 0);
  // The look defaults came with the port.
  EXPECT_EQ(painter.GetBackColor(), painter.GetLookColor(0));
  EXPECT_EQ(painter.GetLineColor(), painter.GetLookColor(10));
  EXPECT_EQ(painter.GetFillColor(), painter.GetLookColor(10));
  EXPECT_EQ(painter.GetTextColor(), painter.GetLookColor(10));
  EXPECT_EQ(painter.GetLineWidth(), 1.0);
  EXPECT_EQ(painter.GetDrawingMode(), 0);
  EXPECT_EQ(painter.GetTextMode(), 1);
  for (uint8_t row : painter.GetFillPattern().pat) EXPECT_EQ(row, 0xFF);
  painter.PushOrigin(3, 3);
  painter.BeginDraw(nullptr);  // nested: nothing moves
  EXPECT_EQ(painter.GetOriginX(), 3);
  EXPECT_EQ(painter.GetBeginDrawCount(), 2);
  painter.EndDraw();
  EXPECT_EQ(painter.GetBeginDrawCount(), 1);
  painter.PopOrigin();
  painter.SetPenColor(0x00FF00);
  painter.DrawLine(0, 0, 10, 0);
  painter.EndDraw();
  EXPECT_EQ(painter.GetBeginDrawCount(), 0);
  EXPECT_FALSE(painter.GetUseLookDefaults());
  EXPECT_EQ(painter.GetOriginX(), 7);
  EXPECT_EQ(painter.GetOriginY(), 9);
  // The port is back to black on white with a normal pen.
  EXPECT_EQ(Packed(canvas_->fore), 0u);
  EXPECT_EQ(Packed(canvas_->back), 0xFFFFFFu);
  EXPECT_EQ(canvas_->pen.width, 1);
  painter.EndDraw();  // unmatched: nothing
  EXPECT_EQ(painter.GetBeginDrawCount(), 0);
  EXPECT_EQ(painter.GetOriginX(), 7);
}

TEST_F(PainterState, ClipRegionStack) {
  VPainter painter(world_);
  painter.PushClip(0, 0, 10, 10);
  painter.SaveClip(true);  // the port's bounds
  EXPECT_EQ(painter.GetSavedClipCount(), 1u);
  painter.SetFillColor(0x0000FF);
  painter.FillRect(0, 0, 40, 30);
  EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
  painter.RestoreClip();
  EXPECT_EQ(painter.GetSavedClipCount(), 0u);
  painter.SetFillColor(0x00FF00);
  painter.FillRect(0, 0, 40, 30);
  EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
  EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
  painter.RestoreClip();  // empty: nothing
  painter.SaveClip(false);
  painter.SaveClip(false);
  EXPECT_EQ(painter.GetSavedClipCount(), 2u);  // the destructor disposes what is left
}

TEST_F(PainterState, ColoursComeFromTheLookHandler) {
  VPainter painter(world_);
  for (int32_t index : {0, 2, 10}) {
    VLookHandler* handler = painter.GetLookHandler();
    EXPECT_EQ(painter.GetLookColor(index), handler != nullptr ? handler->GetColor(index) : GetBuiltInLookColor(index));
  }
  // Look 0 names the empty entry: the painter takes look 6's handler (before start-up, the
  // built-in table), so nothing calls through a null entry.
  painter.SetLook(int16_t(0));
  EXPECT_EQ(painter.GetLookHandler(), GetLookHandler(6));
  for (int32_t index : {0, 2, 10, 13}) {
    VLookHandler* handler = GetLookHandler(6);
    EXPECT_EQ(painter.GetLookColor(index), handler != nullptr ? handler->GetColor(index) : GetBuiltInLookColor(index));
  }
  painter.BeginDraw(nullptr);
  EXPECT_EQ(painter.GetBackColor(), GetBuiltInLookColor(0));
  painter.FillShapeRectDimmed(0, 0, 8, 8);
  painter.EndDraw();
}

}  // namespace
}  // namespace oldmosa
