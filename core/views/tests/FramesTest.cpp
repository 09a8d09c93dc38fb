// Frames and views: moving, redrawing, visible regions, looks, hit tests and the routing of
// clicks and wheel turns, visibility passes, copies and the frame messages they send.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPoint.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "core/views/VClic.h"
#include "core/views/VView.h"
#include "core/views/tests/TestRootView.h"

namespace oldmosa {
namespace {

using test::TestRootView;

VClic Press(int32_t x, int32_t y, bool shift = false, int16_t wheel = 0) {
  return VClic(x, y, 0, false, false, false, false, shift, 1, wheel);
}

// A frame that records the clicks it gets (in its own coordinates) and answers as told.
class ClickFrame : public VFrame {
 public:
  ClickFrame(VView* parent, const VRect& r, bool handles, std::vector<int>* log, int id)
      : VFrame(parent, &r), fHandles(handles), fLog(log), fId(id) {}
  bool MouseDown(const VClic& click) override {
    fLog->push_back(fId);
    lastX = click.GetX();
    lastY = click.GetY();
    return fHandles;
  }
  void MouseWheel(const VClic&) override { fLog->push_back(-fId); }
  int32_t lastX = -1, lastY = -1;

 private:
  bool fHandles;
  std::vector<int>* fLog;
  int fId;
};

// A frame that notes the look its painter draws with.
class LookFrame : public VFrame {
 public:
  using VFrame::VFrame;
  void DrawSelf(VPainter& painter) override { drawnWith = painter.GetLookId(); }
  int16_t drawnWith = -100;
};

TEST(VFrame, MovingToTheSamePlaceDrawsNothingAndRedrawTwoDrawsTheNewPlace) {
  TestRootView root(200, 100);
  VRect r(10, 10, 20, 20);
  auto* frame = new VFrame(&root, &r);
  root.marked.clear();
  frame->SetPosition(10, 10, 2);
  EXPECT_TRUE(root.marked.empty());
  EXPECT_EQ(root.PaintersMade(), 0);
  frame->SetPosition(50, 40, 2);
  ASSERT_EQ(root.marked.size(), 2u);
  EXPECT_FALSE(root.marked[0].validate);  // the old place invalidated
  EXPECT_EQ(root.marked[0].rect.left, 10);
  EXPECT_EQ(root.marked[0].rect.top, 10);
  EXPECT_TRUE(root.marked[1].validate);   // the new place drawn at once, then validated
  EXPECT_EQ(root.marked[1].rect.left, 50);
  EXPECT_EQ(root.marked[1].rect.bottom, 60);
  EXPECT_EQ(root.PaintersMade(), 1);
  // The default drawing: look colour 10 frame around look colour 0.
  EXPECT_EQ(root.At(50, 40), 0x000000u);
  EXPECT_EQ(root.At(55, 45), 0xFFFFFFu);
  EXPECT_EQ(frame->GetAbsoluteX(), 50);
  // A busy painter: the redraw falls back to invalidating.
  root.marked.clear();
  root.SetPainterBusy(true);
  frame->Redraw(2);
  ASSERT_EQ(root.marked.size(), 1u);
  EXPECT_FALSE(root.marked[0].validate);
}

TEST(VFrame, WheelTurnsAreScrollMessagesFromSixPixelsHigh) {
  TestRootView root(200, 100);
  struct Case {
    int32_t height;
    bool shift;
    std::vector<int32_t> codes;
  } cases[] = {
      {5, false, {}},
      {6, false, {kMsgLiveScrollStart, kMsgScrollVertical, kMsgLiveScrollEnd}},
      {6, true, {kMsgLiveScrollStart, kMsgScrollHorizontal, kMsgLiveScrollEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    VRect r(0, 0, 50, c.height);
    auto* frame = new VFrame(&root, &r);
    root.messages.clear();
    VClic wheel = Press(1, 1, c.shift, 3);
    frame->HandleWheel(wheel);
    std::vector<int32_t> codes;
    for (const auto& m : root.messages) codes.push_back(m.code);
    EXPECT_EQ(codes, c.codes);
    if (codes.size() == 3) {
      EXPECT_EQ(root.messages[1].parameter, -144);
      EXPECT_EQ(root.messages[1].sender, frame);
    }
    delete frame;
  }
}

TEST(VFrame, ACoveredFrameNeitherDrawsNorValidates) {
  TestRootView root(200, 100);
  VRect under(10, 10, 20, 20), over(5, 5, 40, 40), beside(100, 0, 10, 10);
  auto* covered = new VFrame(&root, &under);
  new VFrame(&root, &over);
  auto* free = new VFrame(&root, &beside);
  VRegion region;
  covered->GetVisibleRegion(region);
  EXPECT_TRUE(region.IsEmpty());
  root.marked.clear();
  covered->Redraw(2);
  EXPECT_TRUE(root.marked.empty());
  EXPECT_EQ(root.PaintersMade(), 0);
  free->GetVisibleRegion(region);
  EXPECT_EQ(VRect(region).GetLeft(), 100);
  // Mode 1 still marks the rectangle invalid; mode 0 does nothing.
  covered->Redraw(1);
  covered->Redraw(0);
  ASSERT_EQ(root.marked.size(), 1u);
  EXPECT_FALSE(root.marked[0].validate);
}

TEST(VFrame, LooksComeFromTheFirstAncestorThatSetsOne) {
  CreateLookHandlers();
  TestRootView root(200, 100);
  auto* view = new VView(&root);
  auto* frame = new LookFrame(view);
  EXPECT_EQ(frame->GetLookHandler(), GetLookHandler(6));  // no ancestor sets one
  view->SetLook(4);
  EXPECT_EQ(frame->GetLookHandler(), GetLookHandler(4));
  EXPECT_NE(GetLookHandler(4), GetLookHandler(6));
  int16_t look4 = 0;
  {
    VPainter painter(root.World());
    painter.SetLook(4);
    look4 = painter.GetLookId();  // look 4 as the painter folds it
    painter.SetLook(-1);
    root.DrawTree(painter);
  }
  EXPECT_EQ(frame->drawnWith, look4);  // the painter keeps the parent's look
  frame->SetLook(2);
  EXPECT_EQ(frame->GetLookHandler(), GetLookHandler(2));
  root.Close();
  DestroyLookHandlers();
}

TEST(VFrame, ContainmentExcludesTheRightAndBottomEdges) {
  VRect r(10, 20, 30, 40);
  VFrame frame(nullptr, &r);
  struct Case {
    int32_t x, y;
    bool local, inParent;
  } cases[] = {
      {0, 0, true, false},    {29, 39, true, true},   {30, 25, false, true}, {0, 40, false, false},
      {-1, 0, false, false},  {10, 20, true, true},   {39, 59, false, true}, {40, 20, false, false},
      {10, 60, false, false}, {9, 20, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(frame.ContainsLocalPoint(VPoint(c.x, c.y)), c.local);
    EXPECT_EQ(frame.ContainsPoint(VPoint(c.x, c.y)), c.inParent);
  }
}

TEST(VFrame, PackedParametersKeepTheir32BitLayoutSignExtended) {
  EXPECT_EQ(PackMessageHalves(-3, 5), intptr_t(int32_t(0xFFFD0005)));
  EXPECT_LT(PackMessageHalves(-3, 5), 0);
  EXPECT_EQ(PackMessageHalves(2, -1), intptr_t(0x0002FFFF));
}

TEST(VView, AClickInAnOverlapReachesTheLaterChildFirst) {
  TestRootView root(200, 100);
  std::vector<int> log;
  VRect a(10, 10, 40, 40), b(30, 30, 40, 40);
  auto* first = new ClickFrame(&root, a, true, &log, 1);
  auto* second = new ClickFrame(&root, b, false, &log, 2);
  VClic click = Press(35, 35);
  EXPECT_TRUE(root.HandleClick(click));
  EXPECT_EQ(log, (std::vector<int>{2, 1}));
  EXPECT_EQ(second->lastX, 5);   // its own coordinates
  EXPECT_EQ(first->lastX, 25);   // and the earlier one's own, not the later one's
  EXPECT_EQ(first->lastY, 25);
  // A later child that handles the click keeps it.
  log.clear();
  VRect c(0, 0, 200, 100);
  new ClickFrame(&root, c, true, &log, 3);
  VClic again = Press(35, 35);
  root.HandleClick(again);
  EXPECT_EQ(log, (std::vector<int>{3}));
}

TEST(VView, ADisabledChildNeverGetsClicks) {
  TestRootView root(200, 100);
  std::vector<int> log;
  VRect a(10, 10, 40, 40);
  auto* under = new ClickFrame(&root, a, true, &log, 1);
  auto* top = new ClickFrame(&root, a, true, &log, 2);
  top->SetEnabled(false);
  VClic click = Press(20, 20);
  EXPECT_TRUE(root.HandleClick(click));
  EXPECT_EQ(log, (std::vector<int>{1}));
  EXPECT_EQ(root.FindFrameAt(VPoint(20, 20), true), under);
  EXPECT_EQ(root.FindFrameAt(VPoint(20, 20), false), top);
  under->SetEnabled(false);
  EXPECT_EQ(root.FindFrameAt(VPoint(20, 20), true), &root);
  EXPECT_EQ(root.FindFrameAt(VPoint(199, 99), true), &root);
  // A hidden one is passed over too.
  log.clear();
  under->SetEnabled(true);
  under->SetVisible(false);
  VClic more = Press(20, 20);
  EXPECT_FALSE(root.HandleClick(more));
  EXPECT_TRUE(log.empty());
}

TEST(VView, AWheelTurnGoesToTheChildUnderItAndNoFurther) {
  TestRootView root(200, 100);
  std::vector<int> log;
  VRect a(0, 0, 100, 100), b(50, 0, 100, 100);
  new ClickFrame(&root, a, false, &log, 1);
  new ClickFrame(&root, b, false, &log, 2);
  VClic wheel = Press(60, 10, false, 1);
  root.HandleWheel(wheel);
  EXPECT_EQ(log, (std::vector<int>{-2}));
  EXPECT_EQ(wheel.GetX(), 10);  // left in the child's coordinates
  EXPECT_TRUE(root.messages.empty());
}

TEST(VView, HidingAndShowingRestoresOnlyTheChildrenThatWereVisible) {
  TestRootView root(200, 100);
  auto* view = new VView(&root);
  auto* shown = new VFrame(view);
  auto* ownHidden = new VFrame(view);
  auto* inner = new VView(view);
  auto* deep = new VFrame(inner);
  ownHidden->SetVisible(false);
  view->SetVisible(false);
  for (VFrame* f : {static_cast<VFrame*>(view), shown, ownHidden, static_cast<VFrame*>(inner), deep}) {
    EXPECT_FALSE(f->IsShown());
  }
  EXPECT_TRUE(deep->IsHiddenByParent());
  view->SetVisible(true);
  EXPECT_TRUE(view->IsShown());
  EXPECT_TRUE(shown->IsShown());
  EXPECT_TRUE(inner->IsShown());
  EXPECT_TRUE(deep->IsShown());
  EXPECT_FALSE(ownHidden->IsShown());
  ownHidden->SetVisible(true);
  EXPECT_TRUE(ownHidden->IsShown());
}

TEST(VView, ClonesChildrenInOrderAndIgnoresDuplicateChildren) {
  TestRootView root(200, 100);
  auto* view = new VView(&root);
  for (int i = 1; i <= 3; ++i) {
    VRect r(i * 10, 0, 5, 5);
    new VFrame(view, &r);
  }
  view->AddChild(view->GetChild(2));
  EXPECT_EQ(view->GetChildCount(), 3);
  VFrame* copy = view->Clone(&root, nullptr);
  auto* copied = dynamic_cast<VView*>(copy);
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->GetChildCount(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(copied->GetChild(i)->GetX(), i * 10);
  EXPECT_EQ(root.GetChildCount(), 2);
  // Closing deletes every child.
  view->Close();
  EXPECT_EQ(view->GetChildCount(), 0);
  EXPECT_TRUE(view->IsClosing());
}

TEST(VView, ChildrenFollowTheirViewsPlace) {
  TestRootView root(200, 100);
  VRect r(20, 30, 100, 50);
  auto* view = new VView(&root, &r);
  VRect c(5, 6, 10, 10);
  auto* child = new VFrame(view, &c);
  EXPECT_EQ(child->GetAbsoluteX(), 25);
  EXPECT_EQ(child->GetAbsoluteY(), 36);
  view->SetPosition(40, 30, 0);
  EXPECT_EQ(child->GetAbsoluteX(), 45);
  EXPECT_TRUE(child->IsInside(&root, false));
  EXPECT_FALSE(child->IsInside(&root, true));
  EXPECT_EQ(child->GetWindowRef(), root.GetWindowRef());
}

}  // namespace
}  // namespace oldmosa
