// Screen placement over the window server's screens (one 1024 x 768 screen with a 22-pixel menu
// bar after reset, a second one added where a case needs it).
#include "core/controls/ScreenPlacement.h"

#include <gtest/gtest.h>

#include "platform/wm/WindowServer.h"

using namespace oldmosa;

namespace {

int32_t gToolbar = 0;
int32_t ToolbarOf() { return gToolbar; }

class ScreenPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    gToolbar = 0;
    SetDesignToolbarHeightSource(&ToolbarOf);
  }
  void TearDown() override {
    SetDesignToolbarHeightSource(nullptr);
    wm::WindowServer::shared().reset();
  }
  // A second screen of 800 x 600 to the right of the first.
  static void AddRightScreen() {
    wm::WindowServer& server = wm::WindowServer::shared();
    std::vector<wm::Screen> screens = server.screens();
    wm::Screen right;
    right.frame = {1024, 0, 1824, 600};
    right.visible = right.frame;
    screens.push_back(right);
    server.setScreens(screens);
  }
};

TEST_F(ScreenPlacementTest, TheTitleStripMustCrossAScreenOverMoreThan70Pixels) {
  struct Case {
    Rect rect;
    bool onScreen;
  } cases[] = {
      {{100, 1024 - 70, 300, 1200}, false},  // exactly 70 pixels on the screen
      {{100, 1024 - 71, 300, 1200}, true},   // 71
      {{100, -130, 300, 1}, false},          // one pixel
      {{-100, 100, -22, 400}, false},        // above the screen
      {{10, 100, 300, 400}, true},           // strip partly below the menu bar
      {{-10, 100, 300, 400}, false},         // strip within the menu bar
      {{100, 100, 110, 400}, true},          // shorter than the strip
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTitleStripOnScreen(c.rect), c.onScreen)
        << c.rect.top << "," << c.rect.left << "," << c.rect.bottom << "," << c.rect.right;
  }
}

TEST_F(ScreenPlacementTest, TheToolbarCoversTheFirstScreensTopOnly) {
  gToolbar = 40;
  // The strip lies within the menu bar and the tool bar: not on the first screen.
  EXPECT_FALSE(IsTitleStripOnScreen({30, 100, 300, 400}));
  EXPECT_TRUE(IsTitleStripOnScreen({50, 100, 300, 400}));
  AddRightScreen();
  // On the second screen the same height counts.
  EXPECT_TRUE(IsTitleStripOnScreen({0, 1100, 300, 1400}));
}

TEST_F(ScreenPlacementTest, ARectangleOnTheFirstScreenMustStartBelowMenuBarAndToolbar) {
  gToolbar = 30;
  EXPECT_TRUE(IntersectsMainScreen({100, 100, 200, 200}));
  EXPECT_FALSE(IntersectsMainScreen({100, 1024, 200, 1200}));
  // 22 + 30 = 52: the top must be greater.
  EXPECT_FALSE(IsRectOnScreen({52, 100, 300, 400}));
  EXPECT_TRUE(IsRectOnScreen({53, 100, 300, 400}));
  // Without a reachable title strip: off screen.
  EXPECT_FALSE(IsRectOnScreen({-500, -500, -400, -300}));
  // On a second screen only: on screen whatever its top.
  AddRightScreen();
  EXPECT_TRUE(IsRectOnScreen({0, 1100, 300, 1400}));
}

TEST_F(ScreenPlacementTest, PlacingCentresOrInsetsBelowTheToolbar) {
  gToolbar = 30;
  // Area: top 52, left 0, bottom 768, right 1024 (716 high).
  struct Case {
    Rect in;
    Rect out;
  } cases[] = {
      {{100, 100, 200, 200}, {100, 100, 200, 200}},              // on screen: unchanged
      {{-800, -800, -500, -400}, {52 + 208, 312, 52 + 508, 712}},  // 400 x 300 off screen: centred
      {{-10, -10, 2000, 3000}, {62, 10, 62 + 2010, 10 + 3010}},  // larger than the area: inset 10
      {{-900, 100, -1616, 200}, {400, 462, 420, 562}},           // bottom above top: height 20
  };
  for (const Case& c : cases) {
    Rect r = c.in;
    PlaceWindowRect(r);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.bottom, c.out.bottom);
    EXPECT_EQ(r.right, c.out.right);
  }
}

}  // namespace
