// Modifier keys, contextual clicks and the theme drawing state.
#include <gtest/gtest.h>

#include "platform/mac/events/KeyboardState.h"
#include "platform/mac/controls/ThemeDrawingState.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/wm/WindowServer.h"

namespace {

class KeyboardStateTest : public ::testing::Test {
 protected:
  void SetUp() override { wm::WindowServer::shared().reset(); }
  void TearDown() override { wm::WindowServer::shared().reset(); }
};

TEST_F(KeyboardStateTest, ModifierTestsFollowTheScriptedKeys) {
  EXPECT_FALSE(IsCurrentShiftKeyDown());
  wm::WindowServer::shared().runScript(wm::InputScript().holdModifiers(optionKey | controlKey));
  wm::WindowServer::shared().poll();
  EXPECT_FALSE(IsCurrentShiftKeyDown());
  EXPECT_TRUE(IsCurrentAlternateKeyDown());
  EXPECT_TRUE(IsCurrentControlKeyDown());

  EventRecord event{mouseDown, 0, 0, {10, 10}, controlKey};
  EXPECT_TRUE(IsShowContextualMenuClick(&event));
  event.modifiers = cmdKey;
  EXPECT_FALSE(IsShowContextualMenuClick(&event));
  event = {keyDown, 0, 0, {10, 10}, controlKey};
  EXPECT_FALSE(IsShowContextualMenuClick(&event));
  EXPECT_FALSE(IsShowContextualMenuClick(nullptr));
}

TEST_F(KeyboardStateTest, NormalizedDrawingStateIsBlackOnWhiteWithANormalPen) {
  Rect r{0, 0, 20, 20};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
  SetGWorld(world, nullptr);
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  RGBBackColor(&red);
  PenSize(3, 3);
  EXPECT_EQ(NormalizeThemeDrawingState(), noErr);
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  EXPECT_EQ(fore.red, 0);
  EXPECT_EQ(back.green, 0xFFFF);
  PenState pen;
  GetPenState(&pen);
  EXPECT_EQ(pen.pnSize.h, 1);
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(world);
}

}  // namespace
