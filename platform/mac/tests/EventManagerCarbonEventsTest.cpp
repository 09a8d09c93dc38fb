// Carbon event references: parameters, held events, wheel handlers and menu keys.
#include <gtest/gtest.h>

#include "platform/mac/events/CarbonEvents.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/wm/WindowServer.h"

namespace {

class CarbonEventsTest : public ::testing::Test {
protected:
  void SetUp() override { wm::WindowServer::shared().reset(); }
  void TearDown() override { wm::WindowServer::shared().reset(); }
};

TEST_F(CarbonEventsTest, ParametersAreTypedAndHeldEventsRetained) {
  EventRef raw = nullptr, text = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &raw), noErr);
  ASSERT_EQ(CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0, &text), noErr);
  EXPECT_EQ(SetEventParameter(text, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw), noErr);
  EXPECT_EQ(GetEventRetainCount(raw), 2u);
  EventRef got = nullptr;
  EventParamType type = 0;
  ByteCount size = 0;
  ASSERT_EQ(GetEventParameter(text, kEventParamTextInputSendKeyboardEvent, typeEventRef, &type, sizeof got, &size, &got),
            noErr);
  EXPECT_EQ(got, raw);
  EXPECT_EQ(type, typeEventRef);
  EXPECT_EQ(size, sizeof(EventRef));
  SInt32 value = 0;
  EXPECT_EQ(GetEventParameter(text, kEventParamTextInputSendKeyboardEvent, typeSInt32, nullptr, sizeof value, nullptr,
                              &value),
            eventParameterNotFoundErr);  // another type
  char small = 0;
  EXPECT_EQ(GetEventParameter(text, kEventParamTextInputSendKeyboardEvent, typeWildCard, nullptr, 1, nullptr, &small),
            paramErr);
  EXPECT_EQ(GetEventParameter(text, kEventParamKeyCode, typeWildCard, nullptr, 0, nullptr, nullptr),
            eventParameterNotFoundErr);
  EXPECT_EQ(SetEventParameter(text, kEventParamTextInputSendKeyboardEvent, typeEventRef, 2, &raw), paramErr);
  ReleaseEvent(text);  // releases the held event too
  EXPECT_EQ(GetEventRetainCount(raw), 1u);
  ReleaseEvent(raw);
}

struct WheelSeen {
  int calls = 0;
  SInt32 delta = 0;
  EventMouseWheelAxis axis = 9;
  Point where{};
  OSStatus answer = noErr;
};

OSStatus WheelHandler(EventHandlerCallRef, EventRef e, void* data) {
  auto* seen = static_cast<WheelSeen*>(data);
  ++seen->calls;
  GetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof seen->delta, nullptr, &seen->delta);
  GetEventParameter(e, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof seen->axis, nullptr, &seen->axis);
  GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof seen->where, nullptr, &seen->where);
  return seen->answer;
}

TEST_F(CarbonEventsTest, WheelTurnsGoToTheWindowHandlerFirst) {
  Rect content{100, 100, 300, 400};
  WindowRef w = nullptr;
  CreateNewWindow(kDocumentWindowClass, 0, &content, &w);
  ShowWindow(w);
  WheelSeen seen;
  EventTypeSpec spec{kEventClassMouse, kEventMouseWheelMoved};
  EventHandlerRef handler = nullptr;
  ASSERT_EQ(InstallWindowEventHandler(w, WheelHandler, 1, &spec, &seen, &handler), noErr);
  wm::WindowServer::shared().runScript(
      wm::InputScript().wheel(150, 120, -4, 1).wheel(600, 600, 2, 0).wheel(150, 120, 5, 0));
  EventRecord e;
  for (int i = 0; i < 2; ++i) wm::WindowServer::shared().poll();
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.delta, -4);
  EXPECT_EQ(seen.axis, kEventMouseWheelAxisY);
  EXPECT_EQ(seen.where.h, 150);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));  // the turn outside the window
  EXPECT_EQ(e.what, 39);
  EXPECT_EQ(SInt32(e.message), 2);
  seen.answer = eventNotHandledErr;
  wm::WindowServer::shared().poll();
  EXPECT_EQ(seen.calls, 2);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));  // not handled: queued
  EXPECT_EQ(SInt32(e.message), 5);
  EXPECT_EQ(RemoveEventHandler(handler), noErr);
  EXPECT_EQ(RemoveEventHandler(handler), paramErr);
}

TEST_F(CarbonEventsTest, MenuKeyOfAKeyboardEvent) {
  MenuRef m = NewMenu(130, (const unsigned char*)"\x04" "Edit");
  AppendMenu(m, (const unsigned char*)"\x0D" "Copy/C;Cut/X");
  InsertMenu(m, 0);
  EventRef key = nullptr;
  CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &key);
  char ch = 'x';
  UInt32 mods = cmdKey;
  SetEventParameter(key, kEventParamKeyMacCharCodes, typeChar, 1, &ch);
  SetEventParameter(key, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  EXPECT_TRUE(IsMenuKeyEvent(nullptr, key, 0, &menu, &item));
  EXPECT_EQ(menu, m);
  EXPECT_EQ(item, 2);
  mods = 0;
  SetEventParameter(key, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
  EXPECT_FALSE(IsMenuKeyEvent(nullptr, key, 0, &menu, &item));
  EXPECT_EQ(item, 0);
  ReleaseEvent(key);
}

}  // namespace
