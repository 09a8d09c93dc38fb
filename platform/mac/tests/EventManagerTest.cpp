// Event Manager stand-in: polls of the scripted user and the virtual clock.
#include <gtest/gtest.h>

#include "platform/mac/events/MacEvents.h"
#include "platform/wm/KeyCodes.h"
#include "platform/wm/WindowServer.h"

namespace {

class EventManagerTest : public ::testing::Test {
protected:
  void SetUp() override { wm::WindowServer::shared().reset(); }
  void TearDown() override { wm::WindowServer::shared().reset(); }
  void run(const wm::InputScript& s) { wm::WindowServer::shared().runScript(s); }
};

TEST_F(EventManagerTest, StillDownLoopsEndWithTheScript) {
  run(wm::InputScript().press(10, 10).moveTo(20, 20).moveTo(30, 30));
  EventRecord e;
  ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
  EXPECT_EQ(e.modifiers & btnState, 0);
  int loops = 0;
  while (StillDown() && loops < 1000) ++loops;
  EXPECT_EQ(loops, 2);
  Point p;
  GetGlobalMouse(&p);
  EXPECT_EQ(p.h, 30);
  EXPECT_FALSE(Button());
  ASSERT_TRUE(GetNextEvent(mUpMask, &e));  // the user let go at the end
  EXPECT_TRUE(e.modifiers & btnState);
}

TEST_F(EventManagerTest, TrackMouseLocationReportsEachSample) {
  run(wm::InputScript().press(10, 10).moveTo(20, 10).holdModifiers(shiftKey).idle(3).release().moveTo(40, 40));
  struct Expect { MouseTrackingResult result; SInt16 h; } expected[] = {
      {kMouseTrackingMouseDown, 10}, {kMouseTrackingMouseDragged, 20}, {kMouseTrackingKeyModifiersChanged, 20},
      {kMouseTrackingMouseUp, 20}, {kMouseTrackingMouseMoved, 40},
      {kMouseTrackingKeyModifiersChanged, 40},  // past the end the user lets go of shift
      {kMouseTrackingTimedOut, 40}};
  for (const Expect& x : expected) {
    Point p;
    UInt32 mods = 0;
    MouseTrackingResult r = 0;
    TrackMouseLocationWithOptions(nullptr, 0, 0.03, &p, &mods, &r);
    EXPECT_EQ(r, x.result);
    EXPECT_EQ(p.h, x.h);
  }
  MouseTrackingResult r = 0;
  TrackMouseLocation(nullptr, nullptr, &r);  // nothing left: ends at once
  EXPECT_EQ(r, kMouseTrackingMouseUp);
}

TEST_F(EventManagerTest, KeysTicksAndFlush) {
  run(wm::InputScript().idle(59).key('k', wm::kVK_ANSI_K, cmdKey | shiftKey));
  KeyMap keys;
  GetKeys(keys);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(keys);
  EXPECT_TRUE(bytes[wm::kVK_Shift / 8] & (1 << (wm::kVK_Shift % 8)));
  EXPECT_TRUE(bytes[wm::kVK_Command / 8] & (1 << (wm::kVK_Command % 8)));
  EXPECT_TRUE(bytes[wm::kVK_ANSI_K / 8] & (1 << (wm::kVK_ANSI_K % 8)));
  EXPECT_EQ(TickCount(), 60u);
  EXPECT_EQ(GetCurrentKeyModifiers(), UInt32(cmdKey | shiftKey));
  EventRecord e;
  ASSERT_TRUE(EventAvail(keyDownMask, &e));
  EXPECT_EQ((e.message & keyCodeMask) >> 8, wm::kVK_ANSI_K);
  FlushEvents(everyEvent, 0);
  EXPECT_FALSE(GetNextEvent(keyDownMask, &e));
  UInt32 final = 0;
  Delay(30, &final);
  EXPECT_EQ(final, TickCount());
  EXPECT_EQ(GetDblTime(), 30u);
  EXPECT_EQ(PostEvent(keyUp, 0), evtNotEnb);
  EXPECT_EQ(PostEvent(kHighLevelEvent, 7), noErr);
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
  EXPECT_EQ(e.message, 7u);
}

}  // namespace
