// Windows, hit testing, the scripted timeline and the event queue of the window server.
#include <gtest/gtest.h>

#include "platform/wm/KeyCodes.h"
#include "platform/wm/WindowServer.h"

namespace wm {
namespace {

class WindowServerTest : public ::testing::Test {
protected:
  void SetUp() override { ws.reset(); }
  void TearDown() override { ws.reset(); }
  WindowId document(Rect content, uint32_t attributes = kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                                         kWindowCollapseBoxAttribute | kWindowResizableAttribute) {
    WindowId id = ws.createWindow(kDocumentWindowClass, attributes, content);
    ws.showWindow(id);
    return id;
  }
  // Up to `calls` event calls, collecting what they answered.
  std::vector<EventRecord> collect(uint32_t mask, int calls) {
    std::vector<EventRecord> got;
    EventRecord e;
    for (int i = 0; i < calls; ++i)
      if (ws.getNextEvent(mask, &e)) got.push_back(e);
    return got;
  }
  EventRecord next(uint32_t mask) {
    for (int i = 0; i < 50; ++i) {
      EventRecord e;
      if (ws.getNextEvent(mask, &e)) return e;
    }
    ADD_FAILURE() << "no event";
    return {};
  }
  WindowServer& ws = WindowServer::shared();
};

TEST_F(WindowServerTest, FindWindowAnswersThePartUnderAPoint) {
  WindowId back = document({100, 100, 400, 300});
  WindowId front = document({250, 200, 500, 400}, kWindowCloseBoxAttribute | kWindowResizableAttribute);
  WindowId hidden = ws.createWindow(kDocumentWindowClass, 0, {600, 600, 700, 700});
  (void)hidden;
  struct Case { Point where; int16_t part; WindowId window; } cases[] = {
      {{5, 5}, inMenuBar, 0},
      {{5, 400}, inDesk, 0},
      {{650, 650}, inDesk, 0},            // hidden windows are not hit
      {{150, 150}, inContent, back},
      {{300, 250}, inContent, front},     // overlap: the front window
      {{110, 85}, inGoAway, back},        // title bar boxes: 14 px squares from left + 8
      {{130, 85}, inCollapseBox, back},
      {{150, 85}, inZoomOut, back},
      {{200, 85}, inDrag, back},
      {{260, 185}, inGoAway, front},
      {{280, 185}, inDrag, front},        // no collapse box on that one
      {{395, 295}, inContent, front},     // the back window's grow box is covered
      {{495, 395}, inGrow, front},
      {{484, 395}, inContent, front},
      {{100, 300}, inDesk, 0},            // bottom edge is outside (half-open)
  };
  for (const Case& c : cases) {
    WindowId got = 99;
    EXPECT_EQ(ws.findWindow(c.where, &got), c.part) << c.where.h << "," << c.where.v;
    EXPECT_EQ(got, c.window) << c.where.h << "," << c.where.v;
  }
  ws.selectWindow(back);
  WindowId got = 0;
  EXPECT_EQ(ws.findWindow({395, 295}, &got), inGrow);
  EXPECT_EQ(got, back);
  ws.zoomWindow(back, inZoomOut);
  Rect zoomed = ws.window(back)->content;
  EXPECT_EQ(zoomed, Rect({0, 44, 1024, 768}));
  EXPECT_EQ(ws.findWindow({zoomed.left + 50, zoomed.top - 11}, &got), inZoomIn);
  ws.zoomWindow(back, inZoomIn);
  EXPECT_EQ(ws.window(back)->content, Rect({100, 100, 400, 300}));
}

TEST_F(WindowServerTest, ScriptedClickReachesTheWindowAndPartOfFindWindow) {
  WindowId a = document({100, 100, 400, 300});
  WindowId b = document({250, 200, 500, 400});
  ws.runScript(InputScript().idle(5).click(120, 150, kShiftKey).click(380, 350));
  struct Expect { int16_t what; Point where; WindowId window; int16_t part; } expected[] = {
      {kMouseDown, {120, 150}, a, inContent},
      {kMouseUp, {120, 150}, a, inContent},
      {kMouseDown, {380, 350}, b, inContent},
      {kMouseUp, {380, 350}, b, inContent},
  };
  EventRecord e;
  // Both windows owe their first drawing: mouse events still come first.
  for (const Expect& x : expected) {
    ASSERT_TRUE(ws.waitNextEvent(kMouseDownMask | kMouseUpMask, &e, 0));
    EXPECT_EQ(e.what, x.what);
    EXPECT_EQ(e.where, x.where);
    WindowId hit = 0;
    EXPECT_EQ(ws.findWindow(e.where, &hit), x.part);
    EXPECT_EQ(hit, x.window);
  }
  EXPECT_FALSE(ws.waitNextEvent(kMouseDownMask | kMouseUpMask, &e, 0));
  EXPECT_EQ(e.what, kNullEvent);
  EXPECT_GE(e.when, 9u);  // idle 5 + 4 samples
}

TEST_F(WindowServerTest, DragMovesTheWindowByTheScriptedDelta) {
  WindowId a = document({100, 100, 400, 300});
  WindowId b = document({500, 100, 700, 300});
  ws.runScript(InputScript().drag({200, 90}, {260, 150}, 6));
  EventRecord e;
  ASSERT_TRUE(ws.waitNextEvent(kMouseDownMask, &e, 0));
  WindowId hit = 0;
  ASSERT_EQ(ws.findWindow(e.where, &hit), inDrag);
  ASSERT_EQ(hit, a);
  EXPECT_NE(ws.frontWindow(), a);
  EXPECT_TRUE(ws.dragWindow(hit, e.where, nullptr));
  EXPECT_EQ(ws.window(a)->content, Rect({160, 160, 460, 360}));
  EXPECT_EQ(ws.frontWindow(), a);  // dragging selects
  EXPECT_TRUE(ws.window(a)->hilited);
  EXPECT_FALSE(ws.window(b)->hilited);
  // A limit keeps the mouse inside: the move stops at its edge.
  Rect limit{0, 30, 300, 400};
  ws.runScript(InputScript().drag({200, 150}, {900, 150}, 3));
  ASSERT_TRUE(ws.waitNextEvent(kMouseDownMask, &e, 0));
  ws.dragWindow(a, e.where, &limit);
  EXPECT_EQ(ws.window(a)->content.left, 160 + 299 - 200);
}

TEST_F(WindowServerTest, TrackingLoopsEndWhenTheScriptEnds) {
  WindowId a = document({100, 100, 400, 300});
  // A press that is never released: every loop still ends.
  ws.runScript(InputScript().press(395, 295).moveTo(450, 350).moveTo(460, 360));
  EXPECT_EQ(next(kMouseDownMask).what, kMouseDown);
  int polls = 0;
  while (ws.stillDown()) ++polls;
  EXPECT_EQ(polls, 2);
  EXPECT_FALSE(ws.button());
  ws.flushEvents(kEveryEvent, 0);  // the mouse-up made at the end of the script
  ws.runScript(InputScript().press(395, 295).moveTo(450, 350));
  next(kMouseDownMask);
  Rect grown;
  EXPECT_TRUE(ws.growWindow(a, {395, 295}, {50, 50}, {2000, 2000}, true, &grown));
  EXPECT_EQ(ws.window(a)->content, Rect({100, 100, 455, 355}));
  ws.flushEvents(kEveryEvent, 0);
  ws.runScript(InputScript().press(110, 85).moveTo(300, 85));
  next(kMouseDownMask);
  EXPECT_FALSE(ws.trackBox(a, {110, 85}, inGoAway));  // released outside the box
  ws.flushEvents(kEveryEvent, 0);
  ws.runScript(InputScript().press(110, 85).moveTo(300, 85).moveTo(111, 86));
  next(kMouseDownMask);
  EXPECT_TRUE(ws.trackBox(a, {110, 85}, inGoAway));
  EXPECT_GT(ws.pollsPastEnd(), 0u);
}

TEST_F(WindowServerTest, UpdateEventsComeOnceForInvalidatedAreasAfterQueuedEvents) {
  WindowId a = document({100, 100, 400, 300});
  WindowId b = document({500, 100, 700, 300});
  EventRecord e;
  // First drawing of both, front window first.
  ASSERT_TRUE(ws.getNextEvent(kEveryEvent, &e));
  EXPECT_EQ(e.what, kUpdateEvent);
  EXPECT_EQ(e.message, b);
  EXPECT_EQ(ws.beginUpdate(b).area(), 200 * 200);
  ASSERT_TRUE(ws.getNextEvent(kEveryEvent, &e));
  EXPECT_EQ(e.message, a);
  ws.beginUpdate(a);
  EXPECT_FALSE(ws.getNextEvent(kEveryEvent, &e));

  ws.runScript(InputScript().key('x', kVK_ANSI_X).click(10, 400));
  ASSERT_TRUE(ws.poll());  // the key is queued before the invalidation
  ws.invalidate(a, {10, 10, 50, 30});
  ws.invalidate(a, {40, 20, 60, 40});
  ws.invalidate(a, {-50, -50, -10, -10});  // outside: ignored
  ws.invalidate(b, {0, 0, 5, 5});
  ws.validate(b, {0, 0, 10, 10});          // validated before delivery: no event for b
  std::vector<int16_t> kinds;
  for (const EventRecord& ev : collect(kEveryEvent, 10)) {
    e = ev;
    kinds.push_back(e.what);
    if (e.what == kUpdateEvent) {
      EXPECT_EQ(e.message, a);
      UpdateArea area = ws.beginUpdate(a);
      EXPECT_EQ(area.area(), 40 * 20 + 20 * 20 - 10 * 10);
      EXPECT_EQ(area.bounds(), Rect({10, 10, 60, 40}));
    }
  }
  // The key down came first; the update once, before the click that was still in the script.
  EXPECT_EQ(kinds, (std::vector<int16_t>{kKeyDown, kUpdateEvent, kMouseDown, kMouseUp}));
  // An update not begun is still delivered only once.
  ws.invalidate(a, {0, 0, 5, 5});
  int updates = 0;
  for (int i = 0; i < 5; ++i)
    if (ws.getNextEvent(kUpdateMask, &e)) ++updates;
  EXPECT_EQ(updates, 1);
  // Growing owes the new strips only.
  ws.beginUpdate(a);
  ws.sizeWindow(a, 310, 200);
  ASSERT_TRUE(ws.getNextEvent(kUpdateMask, &e));
  EXPECT_EQ(ws.beginUpdate(a).bounds(), Rect({300, 0, 310, 200}));
}

TEST_F(WindowServerTest, MasksFlushAndPostedEvents) {
  ws.setSystemEventMask(kEveryEvent);
  for (int16_t what : {kMouseDown, kKeyDown, kKeyUp, kMouseUp, kHighLevelEvent, kAutoKey}) ws.postEvent(what, uint32_t(what));
  EventRecord e;
  EXPECT_TRUE(ws.eventAvail(kHighLevelEventMask, &e));
  EXPECT_EQ(e.what, kHighLevelEvent);
  ws.flushEvents(kMouseDownMask | kKeyDownMask | kKeyUpMask, kMouseUpMask);  // FlushEvents(26, stop at mouse up)
  std::vector<int16_t> left;
  while (ws.getNextEvent(kEveryEvent, &e)) left.push_back(e.what);
  EXPECT_EQ(left, (std::vector<int16_t>{kMouseUp, kHighLevelEvent, kAutoKey}));
  struct Case { int16_t what; uint32_t mask; bool match; } cases[] = {
      {kMouseUp, 0x0004, true}, {kMouseUp, 0x0002, false}, {kHighLevelEvent, 0x0400, true},
      {kWheelEvent, 0x0400, false}, {kWheelEvent, 0xFFFF, true}, {kWheelEvent, 0xFFFFFFFF, true},
      {kUpdateEvent, kUpdateMask, true},
  };
  for (const Case& c : cases) EXPECT_EQ(EventMatchesMask(c.what, c.mask), c.match) << c.what << " " << c.mask;
  ws.setSystemEventMask(kEveryEvent & ~uint32_t(kKeyUpMask));
  EXPECT_NE(ws.postEvent(kKeyUp, 0), 0);
}

TEST_F(WindowServerTest, KeysModifiersWheelAndTheClock) {
  ws.runScript(InputScript().idle(10).type("aR\r").wheel(20, 30, -3, 0));
  EventRecord e;
  struct Expect { uint32_t message; uint16_t mods; } keys[] = {
      {uint32_t(kVK_ANSI_A) << 8 | 'a', 0}, {uint32_t(kVK_ANSI_R) << 8 | 'R', kShiftKey},
      {uint32_t(kVK_Return) << 8 | '\r', 0}};
  for (const Expect& k : keys) {
    e = next(kKeyDownMask);
    EXPECT_EQ(e.message, k.message);
    EXPECT_EQ(e.modifiers & ~kButtonStateUp, k.mods);
    EXPECT_TRUE(e.modifiers & kButtonStateUp);
  }
  EXPECT_EQ(e.when, 11u + 4u);  // a key is two samples
  e = next(kEveryEvent);
  EXPECT_EQ(e.what, kWheelEvent);
  EXPECT_EQ(int32_t(e.message), -3);
  EXPECT_EQ(ws.lastWheelAxis(), 0);
  EXPECT_EQ(e.where, Point({20, 30}));
  // The key map follows the script: shift (56) and the key are down while held.
  ws.runScript(InputScript().holdModifiers(kShiftKey | kCmdKey).key('k', kVK_ANSI_K, kCmdKey));
  KeyMap k = ws.getKeys();
  EXPECT_TRUE(k.test(kVK_Shift));
  EXPECT_TRUE(k.test(kVK_Command));
  EXPECT_FALSE(k.test(kVK_Option));
  EXPECT_TRUE((k.bytes[56 / 8] >> (56 % 8)) & 1);
  k = ws.getKeys();
  EXPECT_TRUE(k.test(kVK_ANSI_K));
  EXPECT_FALSE(k.test(kVK_Shift));  // the key step carries its own modifiers
  uint32_t before = ws.ticks();
  ws.delay(30);
  EXPECT_EQ(ws.ticks(), before + 30);
  ws.getKeys();
  EXPECT_FALSE(ws.getKeys().test(kVK_Command));  // past the end everything is released
}

TEST_F(WindowServerTest, ExhaustedScriptCancelsTheFrontModalWindow) {
  WindowId doc = document({100, 100, 400, 300});
  ws.beginUpdate(doc);
  EventRecord e;
  EXPECT_FALSE(ws.waitNextEvent(kEveryEvent & ~uint32_t(kUpdateMask), &e, 60));
  WindowId alert = ws.createWindow(kMovableAlertWindowClass, 0, {200, 200, 400, 300});
  ws.showWindow(alert);
  EXPECT_EQ(ws.frontWindow(), alert);
  EXPECT_TRUE(ws.window(alert)->hilited);
  EXPECT_FALSE(ws.window(doc)->hilited);
  WindowId tip = ws.createWindow(kHelpWindowClass, 0, {0, 40, 50, 60});
  ws.showWindow(tip);
  ASSERT_TRUE(ws.waitNextEvent(kKeyDownMask, &e, 60));
  EXPECT_EQ(e.message, uint32_t(kVK_Escape) << 8 | 0x1B);
  ws.hideWindow(alert);
  EXPECT_FALSE(ws.waitNextEvent(kKeyDownMask, &e, 60));
}

TEST_F(WindowServerTest, LoopThatOutlivesItsScriptIsStopped) {
  ws.setOverrunLimit(100);
  EXPECT_DEATH(
      {
        for (;;) ws.button();
      },
      "input script ended");
}

TEST_F(WindowServerTest, LayersOrderWindows) {
  WindowId doc1 = document({0, 50, 100, 100});
  WindowId floater = ws.createWindow(kFloatingWindowClass, 0, {0, 50, 100, 100});
  ws.showWindow(floater);
  WindowId doc2 = document({0, 50, 100, 100});
  EXPECT_EQ(ws.order(), (std::vector<WindowId>{floater, doc2, doc1}));
  ws.selectWindow(doc1);
  EXPECT_EQ(ws.order(), (std::vector<WindowId>{floater, doc1, doc2}));
  EXPECT_EQ(ws.frontNonFloatingWindow(), doc1);
  ws.sendBehind(doc1, doc2);
  EXPECT_EQ(ws.order(), (std::vector<WindowId>{floater, doc2, doc1}));
  WindowId hit = 0;
  EXPECT_EQ(ws.findWindow({50, 70}, &hit), inContent);
  EXPECT_EQ(hit, floater);
  ws.disposeWindow(floater);
  EXPECT_EQ(ws.findWindow({50, 70}, &hit), inContent);
  EXPECT_EQ(hit, doc2);
}

TEST_F(WindowServerTest, ScreenOfRectTakesTheLargestIntersection) {
  Screen a{{0, 0, 800, 600}, 22, {0, 22, 800, 600}};
  Screen b{{800, 0, 1600, 600}, 0, {800, 0, 1600, 600}};
  ws.setScreens({a, b});
  EXPECT_EQ(ws.screenOfRect({700, 0, 950, 10}).frame, b.frame);
  EXPECT_EQ(ws.screenOfRect({700, 0, 900, 10}).frame, a.frame);  // tie: the first
  EXPECT_EQ(ws.screenOfRect({-500, -500, -400, -400}).frame, a.frame);
  EXPECT_EQ(ws.menuBarRect(), Rect({0, 0, 800, 22}));
}

}  // namespace
}  // namespace wm
