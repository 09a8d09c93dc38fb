// Window views over system windows: kinds, geometry, zoom, pointer tracking, focus managers,
// messages and clicks; the host serves the window selectors over the window server.
#include "core/views/VWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/graphics/VRect.h"
#include "core/views/VClic.h"
#include "core/views/VFocusMgr.h"
#include "core/views/tests/TaskHost.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {
namespace {

using test::TaskHost;

// A window that counts what the pointer does to it.
class CountingWindow : public VWindow {
 public:
  using VWindow::VWindow;
  void MouseLeft() override { ++left; }
  void MouseMoved(const VPoint& point, bool entered) override { moves.push_back({point.GetX(), entered}); }
  int left = 0;
  struct Move {
    int32_t x;
    bool entered;
  };
  std::vector<Move> moves;
};

// A frame that records the focus it is asked to give up.
class FocusFrame : public VFrame {
 public:
  FocusFrame(VView* parent, const VRect& r, bool refuses) : VFrame(parent, &r), fRefuses(refuses) {}
  bool CanLoseFocus() override { return !fRefuses; }
  bool MouseDown(const VClic&) override {
    ++downs;
    return true;
  }
  int downs = 0;

 private:
  bool fRefuses;
};

class WindowViewTest : public ::testing::Test {
 protected:
  void SetUp() override { wm::WindowServer::shared().reset(); }
  void TearDown() override { wm::WindowServer::shared().reset(); }
  static Rect Content(WindowRef w) {
    Rect r{0, 0, 0, 0};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
  }
};

TEST_F(WindowViewTest, KindsAskTheHostForTheirLayerAndStartHiddenOffScreen) {
  struct Case {
    int16_t kind;
    WindowClass windowClass;
    intptr_t layer;  // 0: no layer asked beforehand
    bool titleBar;
  };
  const Case cases[] = {
      {kWindowKindMovableAlert, kMovableAlertWindowClass, 0, false},
      {kWindowKindTitledAlert, kMovableAlertWindowClass, 0, true},
      {kWindowKindAlert, kAlertWindowClass, 0, false},
      {kWindowKindDocument, kDocumentWindowClass, 0, true},
      {kWindowKindFloating, kFloatingWindowClass, 2, true},
      {kWindowKindHelp, kHelpWindowClass, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TaskHost host;
    VWindow window(nullptr, c.kind, true, true, true);
    ASSERT_NE(window.GetWindowRef(), nullptr);
    WindowClass cls = 0;
    GetWindowClass(window.GetWindowRef(), &cls);
    EXPECT_EQ(cls, c.windowClass);
    EXPECT_EQ(window.HasTitleBar(), c.titleBar);
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(Content(window.GetWindowRef()).left, -500);
    EXPECT_EQ(window.GetWidth(), 100);
    std::vector<uint16_t> expected;
    if (c.layer != 0) expected.push_back(357);
    expected.insert(expected.end(), {418, 357, 689});
    EXPECT_EQ(host.Selectors(), expected);
    if (c.layer != 0) EXPECT_EQ(host.requests[0].block.param1, c.layer);
    EXPECT_EQ(host.requests[expected.size() - 2].block.param1, 0);  // the layer goes back to normal
    EXPECT_EQ(VWindow::FindWindowObject(window.GetWindowRef()), &window);
  }
  TaskHost host;
  VWindow none(nullptr, 9, false, false, false);
  EXPECT_EQ(none.GetWindowRef(), nullptr);
  EXPECT_TRUE(host.requests.empty());
}

TEST_F(WindowViewTest, OneChildFillsTheContentAfterAResizeTwoKeepTheirSizes) {
  TaskHost host;
  VWindow single(nullptr, kWindowKindDocument, true, false, false);
  VRect r(10, 10, 40, 30);
  auto* only = new VView(&single, &r);
  single.SetSize(300, 200, 0);
  EXPECT_EQ(Content(single.GetWindowRef()).right - Content(single.GetWindowRef()).left, 300);
  EXPECT_EQ(only->GetX(), 0);
  EXPECT_EQ(only->GetY(), 0);
  EXPECT_EQ(only->GetWidth(), 300);
  EXPECT_EQ(only->GetHeight(), 200);
  EXPECT_EQ(host.Count(692), 1);

  VWindow pair(nullptr, kWindowKindDocument, true, false, false);
  auto* a = new VView(&pair, &r);
  VRect r2(60, 5, 20, 20);
  auto* b = new VView(&pair, &r2);
  pair.SetSize(300, 200, 0);
  EXPECT_EQ(a->GetWidth(), 40);
  EXPECT_EQ(a->GetHeight(), 30);
  EXPECT_EQ(b->GetX(), 60);
  EXPECT_EQ(b->GetWidth(), 20);
}

TEST_F(WindowViewTest, ZoomFillsTheMainScreenBelowTheMenuBarAndComesBackExactly) {
  struct Case {
    int16_t kind;
    int32_t top, height;
  };
  for (const Case& c : {Case{kWindowKindDocument, 52, 706}, Case{kWindowKindMovableAlert, 32, 726}}) {
    SCOPED_TRACE(c.kind);
    wm::WindowServer::shared().reset();  // 1024 x 768 at (0, 0), 22-pixel menu bar
    TaskHost host;
    VWindow window(nullptr, c.kind, false, true, false);
    window.SetPosition(100, 120, 0);
    window.SetSize(300, 200, 0);
    window.SetVisible(true);
    window.Zoom();
    EXPECT_TRUE(window.IsZoomed());
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetX(), 10);
    EXPECT_EQ(window.GetY(), c.top);
    EXPECT_EQ(window.GetWidth(), 1004);
    EXPECT_EQ(window.GetHeight(), c.height);
    const Rect zoomed = Content(window.GetWindowRef());
    EXPECT_EQ(zoomed.left, 10);
    EXPECT_EQ(zoomed.top, c.top);
    EXPECT_EQ(zoomed.right, 1014);
    EXPECT_EQ(zoomed.bottom, c.top + c.height);

    window.Zoom();
    EXPECT_FALSE(window.IsZoomed());
    const Rect back = Content(window.GetWindowRef());
    EXPECT_EQ(back.left, 100);
    EXPECT_EQ(back.top, 120);
    EXPECT_EQ(back.right, 400);
    EXPECT_EQ(back.bottom, 320);
    EXPECT_EQ(window.GetWidth(), 300);
    EXPECT_EQ(window.GetHeight(), 200);
  }
}

TEST_F(WindowViewTest, ThePointerLeavingTheContentSendsMouseLeftOnceAndTheRightEdgeIsInside) {
  TaskHost host;
  CountingWindow window(nullptr, kWindowKindDocument, false, false, false);
  window.SetSize(200, 100, 0);
  window.SetVisible(true);
  auto move = [&](int32_t x, int32_t y) {
    VClic click(x, y, 0, true, false, false, false, false, 0, 0);
    window.TrackMouseMoved(click);
  };
  move(50, 50);
  ASSERT_EQ(window.moves.size(), 1u);
  EXPECT_TRUE(window.moves[0].entered);
  EXPECT_EQ(window.GetHoveredFrame(), &window);
  move(200, 50);  // x = width: inside
  EXPECT_EQ(window.left, 0);
  ASSERT_EQ(window.moves.size(), 2u);
  EXPECT_FALSE(window.moves[1].entered);
  move(201, 50);
  EXPECT_EQ(window.left, 1);
  EXPECT_EQ(window.GetHoveredFrame(), nullptr);
  move(250, 50);
  move(50, -1);
  EXPECT_EQ(window.left, 1);
  EXPECT_EQ(window.moves.size(), 2u);
}

TEST_F(WindowViewTest, ThePointerMovesFromFrameToFrameWithTheirOwnCoordinates) {
  TaskHost host;
  VWindow window(nullptr, kWindowKindDocument, false, false, false);
  window.SetSize(200, 100, 0);
  struct Tracked : VFrame {
    using VFrame::VFrame;
    void MouseLeft() override { ++left; }
    void MouseMoved(const VPoint& p, bool entered) override { seen.push_back({p.GetX(), p.GetY(), entered}); }
    int left = 0;
    std::vector<std::vector<int32_t>> seen;
  };
  VRect ra(0, 0, 100, 100), rb(100, 0, 100, 100);
  auto* a = new Tracked(&window, &ra);
  auto* b = new Tracked(&window, &rb);
  window.SetVisible(true);
  for (int32_t x : {10, 20, 130}) {
    VClic click(x, 40, 0, true, false, false, false, false, 0, 0);
    window.TrackMouseMoved(click);
  }
  EXPECT_EQ(a->seen, (std::vector<std::vector<int32_t>>{{10, 40, 1}, {20, 40, 0}}));
  EXPECT_EQ(a->left, 1);
  EXPECT_EQ(b->seen, (std::vector<std::vector<int32_t>>{{30, 40, 1}}));
  EXPECT_EQ(window.GetHoveredFrame(), b);
  delete b;  // -999 forgets the hovered frame
  EXPECT_EQ(window.GetHoveredFrame(), nullptr);
}

TEST_F(WindowViewTest, ReplacingTheFocusManagerKeepsEveryFrameOfTheChainReachable) {
  TaskHost host;
  auto* window = new VWindow(nullptr, kWindowKindDocument, false, false, false);
  window->SetSize(300, 100, 0);
  std::vector<VFrame*> frames;
  for (int i = 0; i < 3; ++i) {
    VRect r(i * 100, 0, 90, 20);
    frames.push_back(new FocusFrame(window, r, false));
    frames.back()->SetActive(true);  // joins the focus chain
  }
  VFocusMgr* old = window->GetFocusManager();
  ASSERT_EQ(old->GetFocusChain(), frames);
  auto* shared = new VFocusMgr(nullptr);
  window->SetFocusManager(shared);
  EXPECT_EQ(window->GetFocusManager(), shared);
  EXPECT_EQ(shared->GetFocusChain(), frames);
  EXPECT_EQ(shared->GetUseCount(), 2);
  // The frames reach the new manager through their window.
  for (VFrame* f : frames) EXPECT_EQ(f->GetFocusManager(), shared);
  window->SetVisible(true);
  EXPECT_TRUE(frames[0]->RequestFocus());
  EXPECT_EQ(shared->GetFocusedFrame(), frames[0]);
  shared->FocusNext(false);
  EXPECT_EQ(shared->GetFocusedFrame(), frames[1]);
  delete window;  // one use of the shared manager goes, the manager stays
  EXPECT_EQ(shared->GetUseCount(), 1);
  delete shared;
}

TEST_F(WindowViewTest, AClickOutsideAFocusedFrameThatKeepsTheFocusIsSwallowed) {
  TaskHost host;
  VWindow window(nullptr, kWindowKindDocument, false, false, false);
  window.SetSize(300, 100, 0);
  VRect r1(0, 0, 100, 50), r2(150, 0, 100, 50);
  auto* edit = new FocusFrame(&window, r1, true);
  auto* other = new FocusFrame(&window, r2, false);
  edit->SetActive(true);
  other->SetActive(true);
  window.SetVisible(true);
  ASSERT_TRUE(edit->RequestFocus());
  VClic outside(160, 10, 0, false, false, false, false, false, 1, 0);
  EXPECT_TRUE(window.HandleClick(outside));
  EXPECT_EQ(other->downs, 0);
  VClic inside(10, 10, 0, false, false, false, false, false, 1, 0);
  window.HandleClick(inside);
  EXPECT_EQ(edit->downs, 1);
  window.SetCheckFocusOnClick(false);
  VClic again(160, 10, 0, false, false, false, false, false, 1, 0);
  window.HandleClick(again);
  EXPECT_EQ(other->downs, 1);
}

TEST_F(WindowViewTest, WindowMessagesAndForeignWindows) {
  TaskHost host;
  struct Owner : VFrame {
    Owner() : VFrame(nullptr) {}
    bool HandleMessage(VFrame*, int32_t code, intptr_t) override {
      codes.push_back(code);
      return true;
    }
    std::vector<int32_t> codes;
  } owner;
  VWindow window(&owner, kWindowKindDocument, false, false, false);
  VRect r(0, 0, 10, 10);
  auto* child = new VFrame(&window, &r);
  EXPECT_TRUE(child->HandleMessage(child, kMsgCaptureMouse, 0));
  EXPECT_EQ(window.GetCapturedFrame(), child);
  VFrame* cell = nullptr;
  EXPECT_TRUE(child->HandleMessage(child, kMsgGetCapturedFrame, reinterpret_cast<intptr_t>(&cell)));
  EXPECT_EQ(cell, child);
  EXPECT_FALSE(child->HandleMessage(child, kMsgHasWindowFocus, 0));
  window.SetVisible(true);
  EXPECT_TRUE(child->HandleMessage(child, kMsgHasWindowFocus, 0));
  EXPECT_TRUE(child->HandleMessage(child, kMsgBeforeModal, 0));
  EXPECT_FALSE(window.HasFocus());
  EXPECT_TRUE(child->HandleMessage(child, kMsgAfterModal, 0));
  EXPECT_TRUE(window.HasFocus());
  child->HandleMessage(child, 1234, 0);  // a command: the owner's
  EXPECT_EQ(owner.codes, std::vector<int32_t>{1234});
  delete child;  // -999 forgets the captured frame
  EXPECT_EQ(window.GetCapturedFrame(), nullptr);

  // A foreign window is read, never moved or disposed.
  Rect content{60, 40, 160, 240};
  WindowRef system = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute | kWindowFullZoomAttribute, &content,
                            &system),
            noErr);
  {
    VWindow wrap(nullptr, system);
    EXPECT_TRUE(wrap.IsForeign());
    EXPECT_EQ(wrap.GetKind(), kWindowKindDocument);
    EXPECT_TRUE(wrap.HasCloseBox());
    EXPECT_TRUE(wrap.HasZoomBox());
    EXPECT_EQ(wrap.GetX(), 40);
    EXPECT_EQ(wrap.GetY(), 60);
    EXPECT_EQ(wrap.GetWidth(), 200);
    int32_t l = 0, t = 0, rr = 0, bb = 0;
    wrap.GetMargins(l, t, rr, bb);
    EXPECT_GT(t, 0);  // the title bar
    const size_t before = host.requests.size();
    wrap.SetPosition(300, 300, 0);
    EXPECT_EQ(host.requests.size(), before);
    EXPECT_EQ(Content(system).left, 40);
  }
  EXPECT_NE(wm::WindowServer::shared().window(WindowRefToID(system)), nullptr);
  DisposeWindow(system);
}

}  // namespace
}  // namespace oldmosa
