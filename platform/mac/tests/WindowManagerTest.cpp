// Window Manager stand-in: references as ids, hit testing, dragging, titles and updates.
#include <gtest/gtest.h>

#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/wm/WindowServer.h"

namespace {

class WindowManagerTest : public ::testing::Test {
protected:
  void SetUp() override { wm::WindowServer::shared().reset(); }
  void TearDown() override { wm::WindowServer::shared().reset(); }
  WindowRef newDocument(Rect content) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
    ShowWindow(w);
    return w;
  }
  bool next(EventMask mask, EventRecord* e) {
    for (int i = 0; i < 20; ++i)
      if (GetNextEvent(mask, e)) return true;
    return false;
  }
};

TEST_F(WindowManagerTest, ClickReachesThePartOfFindWindowAndUpdatesCarryTheWindowIn32Bits) {
  WindowRef back = newDocument({100, 100, 300, 400});  // top, left, bottom, right
  WindowRef front = newDocument({200, 250, 400, 500});
  EventRecord e;
  ASSERT_TRUE(next(updateMask, &e));
  UInt32 message = e.message;  // a 32-bit field
  EXPECT_EQ(WindowRefFromID(message), front);
  BeginUpdate(front);
  EndUpdate(front);
  ASSERT_TRUE(next(updateMask, &e));
  EXPECT_EQ(WindowRefFromID(e.message), back);
  BeginUpdate(back);
  EndUpdate(back);

  wm::WindowServer::shared().runScript(wm::InputScript().click(120, 150).click(300, 250).click(110, 85));
  struct Expect { WindowPartCode part; WindowRef window; } expected[] = {
      {inContent, back}, {inContent, front}, {inGoAway, back}};
  for (const Expect& x : expected) {
    ASSERT_TRUE(next(mDownMask, &e));
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(e.where, &hit), x.part);
    EXPECT_EQ(hit, x.window);
    Rect content;
    GetWindowBounds(hit, kWindowContentRgn, &content);
    bool inside = e.where.h >= content.left && e.where.h < content.right && e.where.v >= content.top &&
                  e.where.v < content.bottom;
    EXPECT_EQ(inside, x.part == inContent);
  }
  EXPECT_EQ(FindWindow(Point{5, 5}, nullptr), inMenuBar);
  EXPECT_EQ(GetMBarHeight(), 22);
  EXPECT_EQ(FrontWindow(), front);
  EXPECT_EQ(GetNextWindow(front), back);
  EXPECT_EQ(GetWRefCon(nullptr), 0);
  DisposeWindow(front);
  EXPECT_FALSE(IsWindowVisible(front));  // a stale id answers nothing
}

TEST_F(WindowManagerTest, DragWindowMovesByTheScriptedDelta) {
  WindowRef w = newDocument({100, 100, 300, 400});
  wm::WindowServer::shared().runScript(wm::InputScript().drag({200, 88}, {150, 288}, 5));
  EventRecord e;
  ASSERT_TRUE(next(mDownMask, &e));
  WindowRef hit = nullptr;
  ASSERT_EQ(FindWindow(e.where, &hit), inDrag);
  DragWindow(hit, e.where, nullptr);
  Rect content, structure;
  GetWindowBounds(w, kWindowContentRgn, &content);
  GetWindowBounds(w, kWindowStructureRgn, &structure);
  EXPECT_EQ(content.left, 50);
  EXPECT_EQ(content.top, 300);
  EXPECT_EQ(content.right - content.left, 300);
  EXPECT_EQ(structure.top, 300 - 22);
  SetWindowBounds(w, kWindowStructureRgn, &structure);
  GetWindowBounds(w, kWindowContentRgn, &content);
  EXPECT_EQ(content.top, 300);
}

TEST_F(WindowManagerTest, TitlesAttributesAndRefCon) {
  WindowRef w = newDocument({100, 100, 300, 400});
  const unsigned char title[] = "\x06" "Caf\x8E !";
  SetWTitle(w, title);
  EXPECT_EQ(wm::WindowServer::shared().window(WindowRefToID(w))->title, u"Caf\u00E9 !");
  Str255 back;
  GetWTitle(w, back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "Caf\x8E !");
  SetWRefCon(w, reinterpret_cast<SRefCon>(&back));
  EXPECT_EQ(GetWRefCon(w), reinterpret_cast<SRefCon>(&back));
  WindowAttributes attrs = 0;
  ChangeWindowAttributes(w, 0, kWindowCloseBoxAttribute);
  GetWindowAttributes(w, &attrs);
  EXPECT_EQ(attrs, kWindowStandardDocumentAttributes & ~kWindowCloseBoxAttribute);
  EXPECT_EQ(FindWindow(Point{85, 110}, nullptr), inDrag);  // no close box any more
  EXPECT_EQ(GetWindowClass(nullptr, nullptr), errInvalidWindowRef);
  struct Case { WindowClass cls; WindowAttributes attrs; short variant; } cases[] = {
      {kDocumentWindowClass, kWindowResizableAttribute, 0}, {kDocumentWindowClass, 0, 4},
      {kDocumentWindowClass, kWindowStandardDocumentAttributes, 8}, {kDocumentWindowClass, kWindowFullZoomAttribute, 12},
      {kAlertWindowClass, 0, 1}, {kPlainWindowClass, 0, 2}, {kMovableAlertWindowClass, 0, 5}};
  for (const Case& c : cases) {
    Rect r{50, 50, 90, 90};
    WindowRef v = nullptr;
    CreateNewWindow(c.cls, c.attrs, &r, &v);
    EXPECT_EQ(GetWVariant(v), c.variant) << c.cls << " " << c.attrs;
    DisposeWindow(v);
  }
}

TEST_F(WindowManagerTest, HelpGroupWindowsStayInFrontWithTheirOwnActivation) {
  WindowRef doc = newDocument({100, 100, 300, 400});
  Rect r{150, 150, 200, 250};
  WindowRef help = nullptr;
  CreateNewWindow(kMovableAlertWindowClass, 0, &r, &help);
  EXPECT_EQ(SetWindowGroup(help, GetWindowGroupOfClass(kHelpWindowClass)), noErr);
  SetWindowActivationScope(help, kWindowActivationScopeIndependent);
  ShowWindow(help);
  WindowRef doc2 = newDocument({120, 120, 320, 420});
  EXPECT_EQ(FrontWindow(), help);
  EXPECT_EQ(FrontNonFloatingWindow(), doc2);
  EXPECT_TRUE(IsWindowHilited(doc2));
  EXPECT_FALSE(IsWindowHilited(doc));
  WindowActivationScope scope = 0;
  GetWindowActivationScope(help, &scope);
  EXPECT_EQ(scope, kWindowActivationScopeIndependent);
  EXPECT_EQ(GetWindowGroup(help), GetWindowGroupOfClass(kHelpWindowClass));
  EXPECT_EQ(SetWindowGroup(help, nullptr), paramErr);
}

TEST_F(WindowManagerTest, BeginUpdateLimitsDrawingToTheUpdateArea) {
  WindowRef w = newDocument({100, 100, 300, 400});
  BeginUpdate(w);
  EndUpdate(w);
  Rect r{10, 20, 30, 60};
  InvalWindowRect(w, &r);
  EventRecord e;
  ASSERT_TRUE(next(updateMask, &e));
  BeginUpdate(w);
  gfx::Canvas& c = *wm::WindowServer::shared().window(WindowRefToID(w))->canvas;
  c.fore = gfx::RGB16::fromArgb(0xFFFF0000);
  c.drawRect(gfx::Verb::kPaint, c.portRect());
  EndUpdate(w);
  EXPECT_EQ(c.pixelAt(25, 15), 0xFFFF0000u);
  EXPECT_EQ(c.pixelAt(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(c.pixelAt(60, 15), 0xFFFFFFFFu);
  EXPECT_FALSE(next(updateMask, &e));
  // Sizing without update leaves the new strips to the caller.
  SizeWindow(w, 320, 200, false);
  EXPECT_FALSE(next(updateMask, &e));
  SizeWindow(w, 330, 200, true);
  EXPECT_TRUE(next(updateMask, &e));
}

TEST_F(WindowManagerTest, WindowPortsDrawTheContentAndConvertPoints) {
  WindowRef w = newDocument({100, 100, 300, 400});
  CGrafPtr port = GetWindowPort(w);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(GetWindowFromPort(port), w);
  SetPortWindowPort(w);
  Point p{150, 130};  // v, h
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, 30);
  EXPECT_EQ(p.v, 50);
  SetOrigin(10, 20);
  p = {150, 130};
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, 40);
  EXPECT_EQ(p.v, 70);
  LocalToGlobal(&p);
  EXPECT_EQ(p.h, 130);
  EXPECT_EQ(p.v, 150);
  wm::WindowServer::shared().runScript(wm::InputScript().moveTo(120, 110));
  wm::WindowServer::shared().poll();
  GetMouse(&p);
  EXPECT_EQ(p.h, 30);
  EXPECT_EQ(p.v, 30);

  // The port stays valid across a resize and keeps its origin.
  SizeWindow(w, 400, 300, true);
  EXPECT_EQ(GetWindowPort(w), port);
  ForeColor(blueColor);
  Rect r{20, 10, 60, 50};  // local, origin (10, 20)
  PaintRect(&r);
  gfx::Canvas& c = *wm::WindowServer::shared().window(WindowRefToID(w))->canvas;
  EXPECT_EQ(c.surface().pixel(0, 0), 0xFF0000D4u);  // the classic blue
  EXPECT_EQ(c.surface().pixel(39, 39), 0xFF0000D4u);  // the classic blue
  EXPECT_EQ(c.surface().pixel(40, 40), 0xFFFFFFFFu);

  BeginUpdate(w);
  EndUpdate(w);
  RgnHandle rgn = NewRgn();
  SetRectRgn(rgn, 5, 5, 15, 25);
  EXPECT_EQ(InvalWindowRgn(w, rgn), noErr);
  EventRecord e;
  ASSERT_TRUE(next(updateMask, &e));
  wm::UpdateArea area = wm::WindowServer::shared().beginUpdate(WindowRefToID(w));
  EXPECT_EQ(area.bounds(), wm::Rect({5, 5, 15, 25}));
  EXPECT_EQ(InvalWindowRgn(w, nullptr), paramErr);
  DisposeRgn(rgn);
  SetPort(nullptr);
}

}  // namespace

namespace {

Rect ContentOf(WindowRef w) {
  Rect r{};
  GetWindowBounds(w, kWindowContentRgn, &r);
  return r;
}

TEST_F(WindowManagerTest, HIWindowCreateTakesAttributeNumbersAndRefusesDefinitions) {
  const int attributes[] = {29, 1, 5, 18, 20, 0};
  HIRect bounds;
  bounds.origin = {10.4, 50.6};
  bounds.size = {200, 100};
  WindowRef w = nullptr;
  ASSERT_EQ(HIWindowCreate(kFloatingWindowClass, attributes, nullptr, kHICoordSpaceScreenPixel, &bounds, &w), noErr);
  WindowAttributes a = 0;
  GetWindowAttributes(w, &a);
  EXPECT_EQ(a, kWindowLiveResizeAttribute | kWindowCloseBoxAttribute | kWindowResizableAttribute |
                   kWindowNoActivatesAttribute | kWindowCompositingAttribute);
  EXPECT_EQ(ContentOf(w).left, 10);
  EXPECT_EQ(ContentOf(w).top, 51);
  EXPECT_EQ(ContentOf(w).right, 210);
  EXPECT_FALSE(IsWindowVisible(w));
  int definition = 0;
  EXPECT_EQ(HIWindowCreate(kDocumentWindowClass, attributes, &definition, kHICoordSpaceScreenPixel, &bounds, &w),
            paramErr);
  EXPECT_EQ(HIWindowCreate(kDocumentWindowClass, attributes, nullptr, 1, &bounds, &w), paramErr);
}

TEST_F(WindowManagerTest, NewCWindowMapsDefinitionNumbersToClasses) {
  struct Case {
    short procID;
    WindowClass cls;
    WindowAttributes attributes;
  } cases[] = {{0, kDocumentWindowClass, kWindowResizableAttribute},
               {1, kModalWindowClass, 0},
               {2, kPlainWindowClass, 0},
               {5, kMovableModalWindowClass, 0},
               {8, kDocumentWindowClass, kWindowResizableAttribute | kWindowFullZoomAttribute},
               {12, kDocumentWindowClass, kWindowFullZoomAttribute},
               {1063, kFloatingWindowClass, kWindowResizableAttribute | kWindowVerticalZoomAttribute},
               {16, kDocumentWindowClass, 0}};
  const Rect bounds{100, 100, 200, 300};
  const unsigned char title[] = {3, 'W', 'i', 'n'};
  for (const Case& c : cases) {
    WindowRef w = NewCWindow(nullptr, &bounds, title, false, c.procID, reinterpret_cast<WindowRef>(-1), true, 42);
    ASSERT_NE(w, nullptr);
    WindowClass cls = 0;
    GetWindowClass(w, &cls);
    WindowAttributes a = 0;
    GetWindowAttributes(w, &a);
    EXPECT_EQ(cls, c.cls) << c.procID;
    EXPECT_EQ(a, c.attributes | kWindowCloseBoxAttribute) << c.procID;
    EXPECT_EQ(GetWRefCon(w), 42);
    Str255 read;
    GetWTitle(w, read);
    EXPECT_EQ(read[0], 3);
  }
  EXPECT_EQ(NewCWindow(nullptr, nullptr, title, true, 0, nullptr, false, 0), nullptr);
}

TEST_F(WindowManagerTest, ConstrainWindowToScreenMovesAndShrinksTheStructure) {
  WindowRef w = newDocument({740, 900, 800, 1100});
  Rect s{};
  ASSERT_EQ(ConstrainWindowToScreen(w, kWindowStructureRgn, kWindowConstrainMoveRegardlessOfFit, nullptr, &s), noErr);
  EXPECT_EQ(s.right, 1024);
  EXPECT_EQ(s.bottom, 768);
  EXPECT_EQ(s.right - s.left, 200);
  WindowRef tall = newDocument({100, 10, 3000, 200});
  ASSERT_EQ(ConstrainWindowToScreen(tall, kWindowStructureRgn, kWindowConstrainMayResize, nullptr, &s), noErr);
  EXPECT_EQ(s.top, 22);
  EXPECT_EQ(s.bottom, 768);
  const Rect area{100, 100, 400, 400};
  ASSERT_EQ(ConstrainWindowToScreen(tall, kWindowStructureRgn, kWindowConstrainMayResize, &area, &s), noErr);
  EXPECT_EQ(s.top, 100);
  EXPECT_EQ(s.bottom, 400);
  EXPECT_EQ(ConstrainWindowToScreen(tall, kWindowContentRgn, 0, nullptr, &s), paramErr);
}

TEST_F(WindowManagerTest, ZoomWindowIdealZoomsToTheIdealSizeAndBack) {
  WindowRef w = newDocument({100, 100, 300, 400});
  Point ideal{300, 500};  // v, h
  ASSERT_EQ(ZoomWindowIdeal(w, inZoomOut, &ideal), noErr);
  EXPECT_EQ(ContentOf(w).right - ContentOf(w).left, 500);
  EXPECT_EQ(ContentOf(w).bottom - ContentOf(w).top, 300);
  EXPECT_TRUE(IsWindowInStandardState(w, nullptr, nullptr));
  Point huge{32000, 32000};
  ASSERT_EQ(ZoomWindowIdeal(w, inZoomOut, &huge), noErr);
  EXPECT_EQ(ContentOf(w).right - ContentOf(w).left, 1024);
  ASSERT_EQ(ZoomWindowIdeal(w, inZoomIn, &ideal), noErr);
  EXPECT_EQ(ContentOf(w).left, 100);
  EXPECT_EQ(ContentOf(w).bottom, 300);
  EXPECT_FALSE(IsWindowInStandardState(w, nullptr, nullptr));
}

}  // namespace
