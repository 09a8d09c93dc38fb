// Control Manager stand-in: hit tests, tracking from the script, pop-up buttons, handlers, data.
#include <gtest/gtest.h>

#include "platform/gfx/Canvas.h"
#include "platform/mac/controls/ControlLook.h"
#include "platform/mac/controls/MacControls.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/wm/ScreenRenderer.h"
#include "platform/wm/WindowServer.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

int gActions[256] = {};
void CountAction(ControlRef, ControlPartCode part) { ++gActions[uint8_t(part)]; }

struct HandlerLog {
  int clicks = 0, hits = 0, draws = 0;
  ControlPartCode lastPart = -1;
  OSStatus clickAnswer = eventNotHandledErr;
};

OSStatus LogHandler(EventHandlerCallRef, EventRef e, void* data) {
  auto* log = static_cast<HandlerLog*>(data);
  ControlPartCode part = 0;
  GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
  log->lastPart = part;
  switch (GetEventKind(e)) {
    case kEventControlClick: ++log->clicks; return log->clickAnswer;
    case kEventControlHit: ++log->hits; return noErr;
    case kEventControlDraw: ++log->draws; return eventNotHandledErr;
  }
  return eventNotHandledErr;
}

class ControlManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ws.reset();
    std::fill(std::begin(gActions), std::end(gActions), 0);
    Rect content{100, 100, 400, 500};
    CreateNewWindow(kDocumentWindowClass, 0, &content, &window);
    ShowWindow(window);
  }
  void TearDown() override { ws.reset(); }
  // Runs the script and takes its mouse-down, as an event loop would before tracking.
  Point pressScript(const wm::InputScript& s) {
    FlushEvents(everyEvent, 0);  // the mouse-up left by the previous click
    ws.runScript(s);
    EventRecord e;
    for (int i = 0; i < 10 && !GetNextEvent(mDownMask, &e); ++i) {
    }
    Point local{int16_t(e.where.v - 100), int16_t(e.where.h - 100)};
    return local;
  }
  wm::WindowServer& ws = wm::WindowServer::shared();
  WindowRef window = nullptr;
};

TEST_F(ControlManagerTest, PushButtonTracksToARelease) {
  Rect r{10, 10, 30, 90};
  ControlRef button = NewControl(window, &r, (const unsigned char*)"\x02OK", true, 0, 0, 1, kControlPushButtonProc, 7);
  ASSERT_NE(button, nullptr);
  Boolean yes = true;
  EXPECT_EQ(SetControlData(button, 0, kControlPushButtonDefaultTag, sizeof yes, &yes), noErr);
  HandlerLog log;
  EventTypeSpec types[] = {{kEventClassControl, kEventControlHit}, {kEventClassControl, kEventControlClick}};
  InstallControlEventHandler(button, LogHandler, 2, types, &log, nullptr);
  struct Case { std::vector<wm::Point> path; ControlPartCode result; } cases[] = {
      {{{120, 120}, {300, 300}, {150, 125}}, kControlButtonPart},  // out and back in
      {{{120, 120}, {150, 125}, {300, 300}}, kControlNoPart},       // released outside
  };
  for (const Case& c : cases) {
    wm::InputScript s;
    s.press(c.path[0].h, c.path[0].v);
    for (size_t i = 1; i < c.path.size(); ++i) s.moveTo(c.path[i].h, c.path[i].v);
    s.release();
    Point start = pressScript(s);
    ControlRef hit = nullptr;
    ASSERT_EQ(FindControl(start, window, &hit), kControlButtonPart);
    EXPECT_EQ(hit, button);
    EXPECT_EQ(HandleControlClick(hit, start, 0, nullptr), c.result);
    EXPECT_EQ(GetControlHilite(button), 0);
  }
  EXPECT_EQ(log.clicks, 2);
  EXPECT_EQ(log.hits, 1);
  EXPECT_EQ(log.lastPart, kControlButtonPart);
  gfx::Canvas& canvas = *ws.window(WindowRefToID(window))->canvas;
  EXPECT_EQ(canvas.pixelAt(11, 20), 0xFF3875D7u);  // default ring
  HiliteControl(button, kControlInactivePart);
  EXPECT_EQ(TestControl(button, Point{20, 20}), kControlNoPart);
  EXPECT_EQ(GetControlReference(button), 7);
}

TEST_F(ControlManagerTest, ScrollBarPartsFollowTheDrawnGeometry) {
  Rect r{0, 200, 200, 216};  // vertical, 16 wide, 200 high
  ControlRef bar = nullptr;
  ASSERT_EQ(CreateScrollBarControl(window, &r, 50, 0, 100, 0, false, CountAction, &bar), noErr);
  ShowControl(bar);
  mac::ControlState s;
  s.kind = mac::ControlKind::kScrollBar;
  s.bounds = {200, 0, 216, 200};
  s.value = 50;
  s.maximum = 100;
  mac::ScrollBarGeometry g = mac::ComputeScrollBarGeometry(s);
  EXPECT_EQ(g.thumb, wm::Rect({200, 92, 216, 108}));  // (168 - 16) / 2 below the up arrow
  struct Case { SInt16 v; ControlPartCode part; } cases[] = {
      {5, kControlUpButtonPart}, {195, kControlDownButtonPart}, {50, kControlPageUpPart},
      {100, kControlIndicatorPart}, {150, kControlPageDownPart}, {200, kControlNoPart}};
  for (const Case& c : cases) EXPECT_EQ(TestControl(bar, Point{c.v, 208}), c.part) << c.v;

  // Holding the down arrow for four samples calls the action each time the mouse is on it.
  Point start = pressScript(wm::InputScript().press(308, 295).moveTo(308, 296).moveTo(308, 250).moveTo(308, 296).release());
  EXPECT_EQ(TrackControl(bar, start, kControlActionOwn), kControlDownButtonPart);
  EXPECT_EQ(gActions[kControlDownButtonPart], 3);  // at the press, then twice of three moves

  // Dragging the thumb by half the free track moves the value by half the range.
  start = pressScript(wm::InputScript().press(308, 200).moveTo(308, 230).moveTo(308, 200 + 76).release());
  EXPECT_EQ(TrackControl(bar, start, nullptr), kControlIndicatorPart);
  EXPECT_EQ(GetControl32BitValue(bar), 100);
  Rect br{160, 20, 180, 100};
  ControlRef ok = NewControl(window, &br, (const unsigned char*)"\x02OK", true, 0, 0, 1, kControlPushButtonProc, 0);
  Boolean yes = true;
  SetControlData(ok, 0, kControlPushButtonDefaultTag, sizeof yes, &yes);
  Rect hr{270, 0, 286, 200};
  ControlRef across = nullptr;
  CreateScrollBarControl(window, &hr, 30, 0, 100, 50, true, nullptr, &across);
  ShowControl(across);
  EXPECT_TRUE(wm::SaveScreenPNG(ws, (std::string(ZK_TEST_BINARY_DIR) + "/screen-controls.png").c_str()));
  SetControl32BitMaximum(bar, 0);
  EXPECT_EQ(GetControl32BitValue(bar), 0);
  EXPECT_EQ(TestControl(bar, Point{100, 208}), kControlNoPart);  // no range: no parts
}

TEST_F(ControlManagerTest, PopUpButtonsPopTheirMenuAndHandlersMayTakeTheClick) {
  MenuRef menu = NewMenu(300, (const unsigned char*)"\x01P");
  AppendMenu(menu, (const unsigned char*)"\x0B" "One;Two;Six");
  InsertMenu(menu, -1);
  Rect r{50, 50, 70, 200};
  ControlRef popup = NewControl(window, &r, nullptr, true, 1, 300, 0, kClassicPopupProc, 0);
  SInt16 id = 0;
  GetControlData(popup, 0, kControlPopupButtonMenuIDTag, sizeof id, &id, nullptr);
  EXPECT_EQ(id, 300);
  EXPECT_EQ(GetControlMinimum(popup), 1);
  EXPECT_EQ(GetControlMaximum(popup), 3);
  SetControlValue(popup, 9);
  EXPECT_EQ(GetControlValue(popup), 3);
  SetControlValue(popup, 2);
  ws.runScript(wm::InputScript().choosePopUpItem({3}));
  EXPECT_EQ(TrackControl(popup, Point{60, 60}, nullptr), kControlMenuPart);
  EXPECT_EQ(GetControlValue(popup), 3);
  wm::Window* menuWindow = ws.window(ws.lastMenuWindows().at(0));
  EXPECT_EQ(menuWindow->content.left, 150);  // at the control's global top-left
  HandlerLog log;
  log.clickAnswer = noErr;
  EventTypeSpec click{kEventClassControl, kEventControlClick};
  EventHandlerRef ref = nullptr;
  InstallControlEventHandler(popup, LogHandler, 1, &click, &log, &ref);
  EXPECT_EQ(TrackControl(popup, Point{60, 60}, nullptr), kControlMenuPart);
  EXPECT_EQ(log.clicks, 1);
  EXPECT_EQ(GetControlValue(popup), 3);
  EXPECT_EQ(RemoveControlEventHandler(ref), noErr);
  EXPECT_EQ(RemoveControlEventHandler(ref), paramErr);
}

TEST_F(ControlManagerTest, ThemeHooksDrawAndHitTogether) {
  int draws = 0;
  mac::SetControlLookHooks({[&](gfx::Canvas&, const mac::ControlState&) { ++draws; },
                            [](const mac::ControlState& c, wm::Point p) -> int16_t {
                              return c.bounds.contains(p) && p.h < c.bounds.left + 5 ? 10 : 0;
                            }});
  Rect r{10, 10, 30, 90};
  ControlRef c = NewControl(window, &r, (const unsigned char*)"\x02Go", true, 0, 0, 1, 0, 0);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(TestControl(c, Point{20, 12}), kControlButtonPart);
  EXPECT_EQ(TestControl(c, Point{20, 50}), kControlNoPart);
  mac::SetControlLookHooks({});
  EXPECT_EQ(TestControl(c, Point{20, 50}), kControlButtonPart);
}

TEST_F(ControlManagerTest, PropertiesDataAndDisposal) {
  Rect r{10, 10, 30, 90};
  ControlRef c = NewControl(window, &r, (const unsigned char*)"\x02Go", false, 0, 0, 1, 0, 0);
  UInt32 part = 10;
  EXPECT_EQ(SetControlProperty(c, 'ZkV6', 'PART', sizeof part, &part), noErr);
  UInt32 back = 0;
  ByteCount size = 0;
  EXPECT_EQ(GetControlProperty(c, 'ZkV6', 'PART', sizeof back, &size, &back), noErr);
  EXPECT_EQ(back, 10u);
  EXPECT_EQ(GetControlProperty(c, 'ZkV6', 'EHIT', sizeof back, &size, &back), controlPropertyNotFoundErr);
  uint16_t tiny = 0;
  EXPECT_EQ(GetControlProperty(c, 'ZkV6', 'PART', sizeof tiny, &size, &tiny), paramErr);
  ControlSize small = kControlSizeSmall;
  EXPECT_EQ(SetControlData(c, 0, kControlSizeTag, sizeof small, &small), noErr);
  EXPECT_EQ(SetControlData(c, 0, kControlPopupButtonMenuIDTag, 2, &tiny), errDataNotSupported);
  EXPECT_EQ(SetControlData(c, 0, 'what', 2, &tiny), errDataNotSupported);
  EXPECT_EQ(FindControl(Point{20, 20}, window, nullptr), kControlNoPart);  // invisible
  SetControlVisibility(c, true, false);
  EXPECT_EQ(FindControl(Point{20, 20}, window, nullptr), kControlButtonPart);
  DisposeWindow(window);
  EXPECT_FALSE(IsControlVisible(c));
  EXPECT_EQ(SetControlProperty(c, 'ZkV6', 'PART', sizeof part, &part), errInvalidControl);
}

}  // namespace
