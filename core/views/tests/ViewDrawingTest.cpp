// Views as the painter sees them: copies into a view's visible part, view clips, and frames
// drawn at once clipped to their visible region or skipped outside the clip.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/graphics/VPainter.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "core/views/VView.h"
#include "core/views/tests/TestRootView.h"
#include "platform/gfx/Canvas.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {
namespace {

using test::TestRootView;

constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t PortPixel(CGrafPtr port, int x, int y) {
  gfx::Canvas* canvas = GetPortCanvas(port);
  canvas->surface().flushCairo();
  return canvas->surface().row(y)[x] & 0xFFFFFF;
}

void Fill(CGrafPtr port, uint32_t packed, int32_t x, int32_t y, int32_t w, int32_t h) {
  VPainter painter(port);
  painter.SetFillColor(packed);
  painter.FillRect(x, y, w, h);
}

// A frame (or view) that fills itself in one colour and counts its drawings.
template <typename Base>
class Filled : public Base {
 public:
  Filled(VView* parent, const VRect& r, uint32_t packed) : Base(parent, &r), fPacked(packed) {}
  void DrawSelf(VPainter& painter) override {
    ++drawn;
    painter.SetFillColor(fPacked);
    painter.FillRect(0, 0, this->GetWidth(), this->GetHeight());
  }
  int drawn = 0;

 private:
  uint32_t fPacked;
};

TEST(ViewPainting, CopyBitsToViewAndViewClipsUseTheViewsPlaceAndVisiblePart) {
  TestRootView root(100, 60);
  VRect r(20, 10, 30, 20), cover(40, 10, 20, 20);
  auto* view = new VView(&root, &r);
  new VView(&root, &cover);  // later sibling over the view's right part, x 40 to 50
  CGrafPtr window = GetWindowPort(root.GetWindowRef());
  ASSERT_NE(window, nullptr);
  Fill(window, 0xFFFFFF, 0, 0, 100, 60);

  GWorldPtr source = nullptr;
  Rect bounds{0, 0, 20, 30};
  ASSERT_EQ(NewGWorld(&source, 32, &bounds, nullptr, nullptr, 0), noErr);
  Fill(source, 0xFF0000, 0, 0, 30, 20);  // blue
  {
    VPainter painter(source);
    painter.CopyBitsToView(VRect(0, 0, 30, 20), *view, VRect(0, 0, 30, 20), 0);
  }
  EXPECT_EQ(PortPixel(window, 20, 10), 0x0000FFu);  // the view's top-left
  EXPECT_EQ(PortPixel(window, 39, 29), 0x0000FFu);
  EXPECT_EQ(PortPixel(window, 45, 15), kWhite);     // under the later sibling
  EXPECT_EQ(PortPixel(window, 19, 10), kWhite);
  EXPECT_EQ(PortPixel(window, 20, 30), kWhite);
  DisposeGWorld(source);

  // A view clip: the whole view in port coordinates, whatever the painter's origin.
  VPainter painter(root.World());
  painter.PushOrigin(7, 7);
  painter.ClipToViewShape(*view, nullptr, false);
  EXPECT_TRUE(painter.IsViewShapeVisible(*view, nullptr));
  EXPECT_TRUE(painter.IsRectVisible(VRect(20 - 7, 10 - 7, 1, 1)));
  EXPECT_FALSE(painter.IsRectVisible(VRect(50 - 7, 10 - 7, 1, 1)));
  painter.SetFillColor(0x000000);
  painter.FillRect(-7, -7, 100, 60);
  EXPECT_EQ(root.At(20, 10), 0x000000u);
  EXPECT_EQ(root.At(49, 29), 0x000000u);
  EXPECT_EQ(root.At(50, 29), kWhite);
  EXPECT_EQ(root.At(20, 30), kWhite);
  const VRect cell(2, 3, 4, 4);
  painter.ClipToViewShape(*view, &cell, false);  // port (22, 13)-(26, 17)
  EXPECT_TRUE(painter.IsRectVisible(VRect(22 - 7, 13 - 7, 1, 1)));
  EXPECT_FALSE(painter.IsRectVisible(VRect(26 - 7, 13 - 7, 1, 1)));
}

TEST(ViewPainting, AFrameRedrawnNowLeavesALaterSiblingAndFramesOutsideTheClipAlone) {
  TestRootView root(100, 60);
  Fill(root.World(), 0xFFFFFF, 0, 0, 100, 60);
  VRect r(10, 10, 40, 40), over(30, 30, 40, 20), inside(2, 2, 10, 10), hidden(25, 25, 10, 10);
  auto* view = new Filled<VView>(&root, r, 0x0000FF);              // red
  auto* seen = new Filled<VFrame>(view, inside, 0x00FF00);         // green, at (12, 12)
  auto* covered = new Filled<VFrame>(view, hidden, 0x00FF00);      // at (35, 35): under the sibling
  auto* sibling = new Filled<VFrame>(&root, over, 0xFF0000);       // blue, later: lies above
  sibling->Redraw(2);
  ASSERT_EQ(sibling->drawn, 1);

  view->Redraw(2);
  EXPECT_EQ(view->drawn, 1);
  EXPECT_EQ(seen->drawn, 1);
  // Inside the view's bounds but wholly under the sibling: outside the clip, not drawn.
  EXPECT_EQ(covered->drawn, 0);
  EXPECT_EQ(root.At(10, 10), 0xFF0000u);
  EXPECT_EQ(root.At(29, 49), 0xFF0000u);
  EXPECT_EQ(root.At(49, 29), 0xFF0000u);
  EXPECT_EQ(root.At(15, 15), 0x00FF00u);
  // Surface colours are 0xRRGGBB. The sibling's pixels inside the view's rectangle are untouched.
  for (const auto& [x, y] : {std::pair{30, 30}, {35, 35}, {49, 49}}) EXPECT_EQ(root.At(x, y), 0x0000FFu) << x << "," << y;

  // DrawTree through any painter skips frames whose rectangle misses its clip.
  VPainter painter(root.World());
  painter.ClipToShapeRect(VRect(0, 0, 20, 20), false);  // meets the view and its first child only
  view->drawn = seen->drawn = covered->drawn = 0;
  painter.PushOrigin(10, 10);
  view->DrawTree(painter);
  EXPECT_EQ(view->drawn, 1);
  EXPECT_EQ(seen->drawn, 1);
  EXPECT_EQ(covered->drawn, 0);
  painter.PopOrigin();
  painter.ClipToShapeRect(VRect(80, 0, 20, 20), false);
  painter.PushOrigin(10, 10);
  view->DrawTree(painter);
  EXPECT_EQ(view->drawn, 1);
}

}  // namespace
}  // namespace oldmosa
