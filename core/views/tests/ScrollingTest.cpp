// Scrolled views, scrollers and scroll bars: scrolling by keys and messages, bar layout, and
// presses on the bars tracked through the scripted user.
#include <gtest/gtest.h>

#include <vector>

#include "core/views/VKeySwitch.h"
#include "core/views/VScrollBar.h"
#include "core/views/VScrolledView.h"
#include "core/views/VViewScroller.h"
#include "core/views/VWindow.h"
#include "core/views/tests/TaskHost.h"
#include "core/views/tests/TestRootView.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/wm/InputScript.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {
namespace {

// Records the tick of every origin change that moves the view vertically.
class RecordingScrolledView : public VScrolledView {
 public:
  using VScrolledView::VScrolledView;
  void OriginChanged(int32_t, int32_t dy) override {
    if (dy != 0) ticks.push_back(TickCount());
  }
  std::vector<uint32_t> ticks;
};

// A root of 200 x 100 with a scroller holding a view of `extentHeight` pixels of content.
struct ScrollFixture {
  explicit ScrollFixture(int32_t extentHeight, bool horizontalBar = false) {
    scroller = new VViewScroller(&root, true, horizontalBar);
    scroller->SetSize(115, 100, 0);
    view = new RecordingScrolledView(scroller);
    view->SetExtent(100, extentHeight, true, 0);
    bar = scroller->GetVerticalBar();
  }
  test::TestRootView root{200, 100};
  VViewScroller* scroller = nullptr;
  RecordingScrolledView* view = nullptr;
  VScrollBar* bar = nullptr;
};

TEST(VScrolledView, KeysScrollAndTheScrollerClampsToTheContent) {
  ScrollFixture f(300);
  ASSERT_EQ(f.view->GetHeight(), 100);
  EXPECT_EQ(f.bar->GetMaximum(), 200);
  EXPECT_TRUE(f.bar->IsBarEnabled());
  struct Case {
    int16_t key;
    int32_t origin;
  };
  // End and Home scroll by the whole extent; the lines and pages by their steps.
  for (const Case& c : {Case{139, 200}, Case{138, 0}, Case{145, 20}, Case{141, 110}, Case{144, 90},
                        Case{140, 0}, Case{140, 0}}) {
    EXPECT_TRUE(f.view->HandleScrollKey(VKeySwitch(0, c.key))) << c.key;
    EXPECT_EQ(f.view->GetOriginY(), c.origin) << c.key;
    EXPECT_EQ(f.bar->GetValue(), c.origin) << c.key;
  }
  EXPECT_FALSE(f.view->HandleScrollKey(VKeySwitch(0, 137)));
  // An origin left past the end (the content shrank) scrolls backward only, until the layout
  // pulls it back.
  f.view->HandleScrollKey(VKeySwitch(0, 139));
  f.view->SetExtentHeight(250, false, 0);
  EXPECT_EQ(f.view->GetOriginY(), 200);
  EXPECT_EQ(f.view->ClampVerticalDelta(20), 0);
  // Backward, the origin lands within the content again.
  EXPECT_EQ(f.view->ClampVerticalDelta(-20), -50);
  f.scroller->UpdateLayout(0);
  EXPECT_EQ(f.view->GetOriginY(), 150);
  EXPECT_EQ(f.bar->GetValue(), 150);
  // Without a parent a view sends nothing.
  VScrolledView alone(nullptr);
  EXPECT_FALSE(alone.HandleScrollKey(VKeySwitch(0, 139)));
}

TEST(VScrolledView, ContentSmallerThanTheViewDisablesTheBar) {
  ScrollFixture f(60);
  EXPECT_EQ(f.bar->GetMaximum(), 0);
  EXPECT_FALSE(f.bar->IsBarEnabled());
  EXPECT_EQ(f.bar->GetValue(), 0);
  // No thumb: the whole track between the arrows.
  int32_t l = 0, t = 0, r = 0, b = 0;
  f.bar->GetThumbRect(l, t, r, b);
  EXPECT_EQ(t, f.bar->GetWidth());
  EXPECT_EQ(b, f.bar->GetHeight() - f.bar->GetWidth());
  f.scroller->ScrollBy(0, 30, 2);
  f.scroller->ScrollBy(0, -30, 1);
  EXPECT_EQ(f.view->GetOriginY(), 0);
  // Automatic extents follow the view: nothing to scroll either way.
  f.view->SetExtent(-1, -1, true, 0);
  EXPECT_TRUE(f.view->IsAutoHeight());
  f.scroller->SetSize(115, 80, 0);
  EXPECT_EQ(f.view->GetExtentHeight(), 80);
  EXPECT_EQ(f.bar->GetMaximum(), 0);
}

TEST(VViewScroller, TwoBarsOverlapByOnePixelAndLeaveTheCorner) {
  ScrollFixture f(300, true);
  VScrollBar* h = f.scroller->GetHorizontalBar();
  ASSERT_NE(h, nullptr);
  const int32_t t = h->GetHeight();
  EXPECT_EQ(f.bar->GetWidth(), t);
  EXPECT_EQ(f.view->GetWidth(), 115 - t);
  EXPECT_EQ(f.view->GetHeight(), 100 - t);
  EXPECT_EQ(f.bar->GetX(), 115 - t);
  EXPECT_EQ(f.bar->GetHeight(), 100 - t + 1);
  EXPECT_EQ(h->GetY(), 100 - t);
  EXPECT_EQ(h->GetWidth(), 115 - t + 1);
  // Removing a bar gives its room to the view; the lone bar runs the full height.
  f.scroller->SetHorizontalBar(false, true);
  EXPECT_EQ(f.scroller->GetHorizontalBar(), nullptr);
  EXPECT_EQ(f.view->GetHeight(), 100);
  EXPECT_EQ(f.bar->GetHeight(), 100);
  // Whatever is asked, a bar keeps its thickness.
  f.bar->SetSize(40, 60, 0);
  EXPECT_EQ(f.bar->GetWidth(), t);
}

TEST(VViewScroller, ALoneBarStopsShortOfTheGrowBox) {
  test::TaskHost host;
  VWindow window(nullptr, kWindowKindDocument, true, false, false);
  ASSERT_TRUE(window.HasGrowBox());
  auto* scroller = new VViewScroller(&window, true, false);
  scroller->SetSize(window.GetWidth(), window.GetHeight(), 0);
  auto* view = new VScrolledView(scroller);
  view->SetExtent(100, 1000, true, 0);
  VScrollBar* bar = scroller->GetVerticalBar();
  EXPECT_TRUE(scroller->IsAtGrowBoxCorner());
  EXPECT_EQ(bar->GetHeight(), window.GetHeight() - bar->GetWidth());
  // With both bars the corner square stays empty and the bars run into it by one pixel.
  scroller->SetHorizontalBar(true, true);
  EXPECT_EQ(bar->GetHeight(), window.GetHeight() - bar->GetWidth() + 1);
  // Away from the corner the lone bar runs the full height.
  scroller->SetHorizontalBar(false, false);
  scroller->SetSize(window.GetWidth() - 20, window.GetHeight(), 0);
  EXPECT_FALSE(scroller->IsAtGrowBoxCorner());
  EXPECT_EQ(bar->GetHeight(), window.GetHeight());
}

// Presses on a bar through the scripted user. The press is applied and its event taken from the
// queue, so the bar's tracking loop sees the button held until the script releases it.
class ScrollBarTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override { ws.reset(); }
  void TearDown() override { ws.reset(); }

  // Global position of a point local to the bar.
  wm::Point Global(VScrollBar* bar, int32_t x, int32_t y) {
    ws.runScript(wm::InputScript().moveTo(0, 0));
    ws.poll();
    int32_t lx = 0, ly = 0;
    bar->GetMouseLocal(lx, ly);
    return wm::Point{int16_t(x - lx), int16_t(y - ly)};
  }
  // `then` continues the script after the press (the button stays down until it releases).
  template <typename Then>
  void Press(VScrollBar* bar, int32_t x, int32_t y, Then then) {
    wm::Point g = Global(bar, x, y);
    wm::InputScript script;
    script.press(g.h, g.v);
    then(script);
    ws.runScript(script);
    ws.poll();
    ws.flushEvents(everyEvent, 0);
    click = VClic(x, y, ws.ticks(), false, false, false, false, false, 1, 0);
    pressTick = ws.ticks();
  }
  wm::WindowServer& ws = wm::WindowServer::shared();
  VClic click;
  uint32_t pressTick = 0;
};

TEST_F(ScrollBarTrackingTest, AnArrowStepsAtOncePausesThenRepeatsEachPass) {
  ScrollFixture f(1000);
  wm::Point g = Global(f.bar, 5, 95);
  Press(f.bar, 5, 95, [&](wm::InputScript& held) {
    for (int i = 0; i < 20; ++i) held.moveTo(g.h, g.v);
    held.release();
  });
  EXPECT_TRUE(f.bar->TrackClick(click));
  // One step one tick after the press, none until 10 ticks after it, then one per pass.
  std::vector<uint32_t> expected{1};
  for (uint32_t t = 10; t <= 20; ++t) expected.push_back(t);
  std::vector<uint32_t> got;
  for (uint32_t t : f.view->ticks) got.push_back(t - pressTick);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(f.view->GetOriginY(), 20 * int32_t(expected.size()));
  EXPECT_EQ(f.bar->GetValue(), f.view->GetOriginY());
  EXPECT_EQ(f.bar->GetPressedPart(), 0);
  EXPECT_FALSE(f.scroller->IsLiveScrolling());
}

TEST_F(ScrollBarTrackingTest, TheThumbFollowsTheMouseNearTheBarOnly) {
  ScrollFixture f(1000);
  ASSERT_GT(f.bar->GetThumbTravel(), 0);
  const int32_t travel = f.bar->GetThumbTravel();
  int32_t l = 0, top = 0, r = 0, b = 0;
  f.bar->GetThumbRect(l, top, r, b);
  const int32_t y0 = top + 3;
  wm::Point near = Global(f.bar, 5, y0 + 28);
  wm::Point far = Global(f.bar, f.bar->GetWidth() + 40, y0 + 50);
  Press(f.bar, 5, y0, [&](wm::InputScript& s) { s.moveTo(near.h, near.v).moveTo(far.h, far.v).release(); });
  EXPECT_TRUE(f.bar->TrackClick(click));
  const int32_t expected = int32_t(28.0 * 900 / travel);
  EXPECT_EQ(f.view->GetOriginY(), expected);
  EXPECT_EQ(f.bar->GetValue(), expected);
  EXPECT_EQ(f.view->ticks.size(), 1u);
}

TEST_F(ScrollBarTrackingTest, InertBarsHandleThePressAndDoNothing) {
  struct Case {
    const char* name;
    int32_t scrollerHeight;
    bool frozen;
    bool disabled;
    bool scrolls;
  };
  // The first case is the same press on a working bar: it pages.
  for (const Case& c : {Case{"working", 100, false, false, true}, Case{"frozen", 100, true, false, false},
                        Case{"disabled", 100, false, true, false},
                        Case{"too short for arrows and thumb", 35, false, false, false}}) {
    ScrollFixture f(1000);
    f.scroller->SetSize(115, c.scrollerHeight, 0);
    if (c.frozen) f.bar->SetFrozen(true);
    if (c.disabled) f.bar->SetEnabled(false, 0);
    const int32_t y = c.scrollerHeight / 2;
    wm::Point to = Global(f.bar, 5, y + 10);
    Press(f.bar, 5, y, [&](wm::InputScript& s) { s.moveTo(to.h, to.v).moveTo(to.h, to.v + 5).release(); });
    EXPECT_TRUE(f.bar->TrackClick(click)) << c.name;
    EXPECT_EQ(f.view->GetOriginY() != 0, c.scrolls) << c.name;
    EXPECT_EQ(f.bar->GetValue(), f.view->GetOriginY()) << c.name;
    EXPECT_EQ(f.view->ticks.empty(), !c.scrolls) << c.name;
    ws.reset();
  }
}

}  // namespace
}  // namespace oldmosa
