// View splitter: splitting into panes, moving and removing the split, and the focus.
#include <gtest/gtest.h>

#include "core/views/VScrollBar.h"
#include "core/views/VScrolledView.h"
#include "core/views/VViewSplitter.h"
#include "core/views/tests/TestRootView.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/wm/InputScript.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {
namespace {

// A splitter of 215 x 200 with a vertical bar and its split area, over 1000 pixels of content.
struct SplitterFixture {
  SplitterFixture() {
    wm::WindowServer::shared().reset();
    splitter = new VViewSplitter(&root, true, false, true, false);
    splitter->SetSize(215, 200, 0);
    view = new VScrolledView(splitter);
    view->SetExtent(200, 1000, true, 0);
  }
  ~SplitterFixture() { wm::WindowServer::shared().reset(); }
  VClic Click(int32_t x, int32_t y, int16_t count = 1) { return VClic(x, y, 0, false, false, false, false, false, count, 0); }
  test::TestRootView root{300, 250};
  VViewSplitter* splitter = nullptr;
  VScrolledView* view = nullptr;
};

TEST(VViewSplitter, AMinimumThatDoesNotFitTwiceRefusesTheSplit) {
  SplitterFixture f;
  ASSERT_NE(f.splitter->GetVerticalSplitArea(), nullptr);
  EXPECT_EQ(f.splitter->GetVerticalSplitArea()->GetHeight(), VSplitBar::kThickness);
  EXPECT_EQ(f.splitter->GetVerticalBar()->GetY(), VSplitBar::kThickness);
  f.splitter->SetMinimumPaneSizes(-1, 100);
  f.splitter->UpdateLayout(0);
  EXPECT_FALSE(f.splitter->Split(true, 120));  // (200 - 5) / 2 = 97 < 100
  EXPECT_FALSE(f.splitter->IsSplit());
  // The split area is parked and the bar takes its place.
  EXPECT_LT(f.splitter->GetVerticalSplitArea()->GetY(), 0);
  EXPECT_EQ(f.splitter->GetVerticalBar()->GetY(), 0);
  // A minimum that fits moves a split too close to either edge.
  f.splitter->SetMinimumPaneSizes(-1, 60);
  EXPECT_TRUE(f.splitter->Split(true, 10));
  EXPECT_EQ(f.splitter->GetSplitBar()->GetY(), 60);
  f.splitter->Unsplit(false);
  EXPECT_TRUE(f.splitter->Split(true, 190));
  EXPECT_EQ(f.splitter->GetSplitBar()->GetY(), 200 - 60 - 5);
  EXPECT_FALSE(f.splitter->Split(true, 50));  // already split
}

TEST(VViewSplitter, TheSecondPaneContinuesTheContent) {
  SplitterFixture f;
  EXPECT_FALSE(f.splitter->Split(true, -1));
  ASSERT_TRUE(f.splitter->Split(true, 120));
  VViewSplitter* first = f.splitter->GetFirstPane();
  VViewSplitter* second = f.splitter->GetSecondPane();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetScrolledView(), f.view);
  EXPECT_EQ(f.splitter->GetScrolledView(), f.view);
  EXPECT_EQ(first->GetHeight(), 120);
  EXPECT_EQ(f.splitter->GetSplitBar()->GetY(), 120);
  EXPECT_EQ(second->GetY(), 125);
  EXPECT_EQ(second->GetHeight(), 75);
  VScrolledView* copy = second->GetScrolledView();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, f.view);
  EXPECT_EQ(copy->GetExtentHeight(), 1000);
  EXPECT_EQ(f.view->GetOriginY(), 0);
  EXPECT_EQ(copy->GetOriginY(), 120);
  EXPECT_NE(second->GetVerticalBar(), nullptr);
  EXPECT_EQ(second->GetOwner(), f.splitter);
}

TEST(VViewSplitter, DraggingTheBarMovesItOrRemovesAPane) {
  SplitterFixture f;
  ASSERT_TRUE(f.splitter->Split(true, 120));
  f.splitter->DragSplitBarBy(-40);
  EXPECT_EQ(f.splitter->GetFirstPane()->GetHeight(), 80);
  EXPECT_EQ(f.splitter->GetSplitBar()->GetY(), 80);
  EXPECT_EQ(f.splitter->GetSecondPane()->GetHeight(), 115);
  // Below 16 pixels the first pane goes; the second one's view stays.
  VScrolledView* second = f.splitter->GetSecondPane()->GetScrolledView();
  f.splitter->DragSplitBarBy(-70);
  EXPECT_FALSE(f.splitter->IsSplit());
  EXPECT_EQ(f.splitter->GetScrolledView(), second);
  EXPECT_EQ(second->GetParent(), f.splitter);
  EXPECT_EQ(second->GetHeight(), 200);
  EXPECT_NE(f.splitter->GetVerticalBar(), nullptr);
  // Toward the end, the second pane goes.
  ASSERT_TRUE(f.splitter->Split(true, 100));
  VScrolledView* firstView = f.splitter->GetFirstPane()->GetScrolledView();
  f.splitter->DragSplitBarBy(80);
  EXPECT_FALSE(f.splitter->IsSplit());
  EXPECT_EQ(f.splitter->GetScrolledView(), firstView);
}

TEST(VViewSplitter, ADoubleClickRemovesTheFirstPaneAndMovesTheFocus) {
  SplitterFixture f;
  f.view->SetActive(true);
  ASSERT_TRUE(f.splitter->Split(true, 150));  // the first pane is the larger
  f.view->TakeFocus();
  ASSERT_TRUE(f.view->HasFocus());
  EXPECT_EQ(f.splitter->GetFocusedScrolledView(), f.view);
  VScrolledView* survivor = f.splitter->GetSecondPane()->GetScrolledView();
  survivor->SetActive(true);
  VSplitBar* bar = f.splitter->GetSplitBar();
  EXPECT_TRUE(bar->MouseDown(f.Click(3, 2, 2)));
  EXPECT_FALSE(f.splitter->IsSplit());
  EXPECT_EQ(f.splitter->GetScrolledView(), survivor);
  EXPECT_TRUE(survivor->HasFocus());
  EXPECT_EQ(f.splitter->GetFocusedScrolledView(), survivor);
}

TEST(VViewSplitter, ASplitAreaDragSplitsOnlyBeyondFivePixels) {
  struct Case {
    int32_t drag;
    bool split;
  };
  for (const Case& c : {Case{5, false}, Case{-3, false}, Case{40, true}}) {
    SplitterFixture f;
    VSplitArea* area = f.splitter->GetVerticalSplitArea();
    int32_t gx = 0, gy = 0;
    area->GetGlobalOrigin(gx, gy);
    auto& ws = wm::WindowServer::shared();
    wm::InputScript script;
    script.press(int16_t(gx + 3), int16_t(gy + 2));
    script.moveTo(int16_t(gx + 3), int16_t(gy + 2 + c.drag / 2));
    script.moveTo(int16_t(gx + 3), int16_t(gy + 2 + c.drag));
    script.release();
    ws.runScript(script);
    ws.poll();
    ws.flushEvents(everyEvent, 0);
    EXPECT_TRUE(area->MouseDown(f.Click(3, 2)));
    EXPECT_EQ(f.splitter->IsSplit(), c.split) << c.drag;
    if (c.split) {
      EXPECT_EQ(f.splitter->GetSplitBar()->GetY(), c.drag);
    }
  }
}

TEST(VViewSplitter, CompanionsFrameTheViewAndScrollWithIt) {
  test::TestRootView root{300, 250};
  auto* splitter = new VViewSplitter(&root, true, true, false, false);
  splitter->SetSize(215, 200, 0);
  auto* view = new VScrolledView(splitter);
  view->SetExtent(1000, 1000, true, 0);
  auto* header = new VScrolledView(&root);
  header->SetSize(10, 20, 0);
  auto* rowHeader = new VView(&root);
  rowHeader->SetSize(30, 10, 0);
  auto* corner = new VView(&root);
  splitter->SetColumnHeader(header, false);
  splitter->SetRowHeader(rowHeader, false);
  splitter->SetTopLeftCorner(corner, true);
  EXPECT_EQ(splitter->GetScrolledView(), view);
  const int32_t t = splitter->GetVerticalBar()->GetWidth();
  EXPECT_EQ(view->GetX(), 30);
  EXPECT_EQ(view->GetY(), 20);
  EXPECT_EQ(view->GetWidth(), 215 - t - 30);
  EXPECT_EQ(view->GetHeight(), 200 - t - 20);
  EXPECT_EQ(header->GetX(), 30);
  EXPECT_EQ(header->GetWidth(), 215 - 30 - t);
  EXPECT_EQ(header->GetExtentWidth(), 1000);
  EXPECT_EQ(rowHeader->GetY(), 20);
  EXPECT_EQ(rowHeader->GetHeight(), 200 - 20 - t);
  EXPECT_EQ(corner->GetWidth(), 30);
  EXPECT_EQ(corner->GetHeight(), 20);
  // The header scrolls sideways with the view, not down.
  splitter->ScrollBy(40, 25, 1);
  EXPECT_EQ(view->GetOriginX(), 40);
  EXPECT_EQ(view->GetOriginY(), 25);
  EXPECT_EQ(header->GetOriginX(), 40);
  EXPECT_EQ(header->GetOriginY(), 0);
  // A hidden header gives its room back.
  splitter->ShowColumnHeader(false, true);
  EXPECT_EQ(view->GetY(), 0);
  EXPECT_LT(corner->GetX(), 0);  // parked: one of its bands is gone
  splitter->ShowColumnHeader(true, true);
  // Split: the companions go to the first pane, the second gets copies around its own view.
  ASSERT_TRUE(splitter->Split(true, 100));
  VViewSplitter* second = splitter->GetSecondPane();
  EXPECT_EQ(splitter->GetFirstPane()->GetColumnHeader(), header);
  ASSERT_NE(second->GetColumnHeader(), nullptr);
  EXPECT_NE(second->GetColumnHeader(), header);
  EXPECT_NE(second->GetScrolledView(), second->GetColumnHeader());
  EXPECT_EQ(second->GetScrolledView()->GetExtentHeight(), 1000);
  splitter->Unsplit(false);
  EXPECT_EQ(splitter->GetColumnHeader(), header);
  EXPECT_EQ(splitter->GetScrolledView(), view);
}

}  // namespace
}  // namespace oldmosa
