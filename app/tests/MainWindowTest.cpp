// The main window's rectangle: the saved "main" position brought back onto the screen, the
// default without one, the screen's rectangle for a window too small or off every screen, and
// parking and showing the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mainloop/MainWindow.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "app/windows/WindowHelpers.h"
#include "app/windows/WindowTable.h"
#include "platform/mosa/app/VPreferences.h"
#include "platform/wm/WindowServer.h"

namespace {

struct Box {
  int16_t top, left, bottom, right;
};

// Rectangles compare as text "{top, left, bottom, right}".
std::string Text(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return "{" + std::to_string(top) + ", " + std::to_string(left) + ", " + std::to_string(bottom) + ", " +
         std::to_string(right) + "}";
}
std::string Text(const Rect& r) { return Text(r.top, r.left, r.bottom, r.right); }
std::string Text(const Box& b) { return Text(b.top, b.left, b.bottom, b.right); }

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();  // 1024 x 768, a 22-pixel menu bar
    fSettings = mosa::VPreferences::Create();
  }
  void TearDown() override {
    DisposeMainWindow();
    fSettings->Release();
    wm::WindowServer::shared().reset();
  }
  void Save(const Box& b) {
    SaveWindowPosition(fSettings, mosa::VString("main"), ZkWindowRect{b.left, b.top, b.right, b.bottom}, false, 0, 0,
                       nullptr);
  }
  mosa::VPreferences* fSettings = nullptr;
};

// A rectangle that misses the screen (22..768 by 0..1024) moves back by the smallest shift
// along each axis: to the edge it lies beyond, not further; an axis that is already on the
// screen does not move.
TEST_F(MainWindowTest, ASavedRectangleOffTheScreenMovesBackByTheSmallestShiftAlongEachAxis) {
  struct Case {
    const char* what;
    Box saved, expected;
  };
  const std::vector<Case> cases = {
      {"below and right", {900, 1200, 1000, 1400}, {668, 824, 768, 1024}},
      {"above and left", {-500, -800, -400, -600}, {22, 0, 122, 200}},
      {"only below", {800, 100, 900, 500}, {668, 100, 768, 500}},
      {"right and partly above", {10, 1100, 300, 1300}, {22, 824, 312, 1024}},
      {"under the menu bar only", {-100, 50, 10, 250}, {22, 50, 132, 250}},
      {"on the screen", {100, 100, 400, 500}, {100, 100, 400, 500}},
  };
  for (const Case& c : cases) {
    Save(c.saved);
    EXPECT_EQ(Text(GetSavedMainWindowRect(fSettings)), Text(c.expected)) << c.what;
  }
}

TEST_F(MainWindowTest, WithoutASavedRectangleTheWindowIs600By450FortyPixelsFromTheScreensCorner) {
  EXPECT_EQ(Text(GetSavedMainWindowRect(fSettings)), Text(Box{62, 40, 512, 640}));
  EXPECT_EQ(Text(GetSavedMainWindowRect(nullptr)), Text(Box{62, 40, 512, 640}));
  Save({0, 0, 0, 0});
  EXPECT_EQ(Text(GetSavedMainWindowRect(fSettings)), Text(Box{62, 40, 512, 640}));
}

TEST_F(MainWindowTest, TheScreenRectangleLeavesRoomForTheMenuBarAndTheEdges) {
  Rect r;
  ComputeMainWindowRect(&r, 0);
  EXPECT_EQ(Text(r), Text(Box{22 + 22 + 2, 3, 768 - 4, 1024 - 5}));
  ComputeMainWindowRect(&r, 2);
  EXPECT_EQ(Text(r), Text(Box{-1, -1, 1, 1}));
}

// Parking keeps the window's bounds only when the window, with its 18-pixel title bar, is on the
// screen as the screen placement sees it: its title bar below the menu bar (22), and more than
// 70 pixels of its title strip on a screen.
TEST_F(MainWindowTest, ParkingKeepsOnlyBoundsThatAreOnTheScreenWithTheirTitleBar) {
  CreateWindowTable();
  WindowRef window = MakeMainWindow();
  ASSERT_NE(window, nullptr);
  InitMainWindowRect();
  struct Case {
    int16_t left, top;
    bool kept;
  } cases[] = {
      {100, 41, true},     // title bar from 23
      {100, 40, false},    // title bar from 22: under the menu bar
      {100, -10, false},   // title bar above the screen
      {953, 100, true},    // 71 pixels of title strip on the screen
      {954, 100, false},   // 70 pixels
  };
  for (const Case& c : cases) {
    ShowMainWindow(window, false);
    SizeWindow(window, 600, 450, false);
    MoveWindow(window, c.left, c.top, false);
    const std::string before = Text(GetKeptMainWindowRect());
    ParkMainWindow(window);
    const std::string expected = c.kept ? Text(c.top, c.left, c.top + 450, c.left + 600) : before;
    EXPECT_EQ(Text(GetKeptMainWindowRect()), expected) << c.left << "," << c.top;
  }
  DisposeMainWindow();
  DisposeWindowTable();
}

TEST_F(MainWindowTest, ParkingKeepsTheBoundsAndShowingPutsThemBack) {
  CreateWindowTable();
  WindowRef window = MakeMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetMainWindow(), window);
  InitMainWindowRect();  // no database: the default rectangle
  EXPECT_EQ(Text(GetKeptMainWindowRect()), Text(Box{62, 40, 512, 640}));
  ShowMainWindow(window, true);
  Rect bounds;
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  EXPECT_EQ(Text(bounds), Text(Box{62, 40, 512, 640}));
  EXPECT_TRUE(IsWindowVisible(window));
  MoveWindow(window, 100, 80, false);
  ParkMainWindow(window);
  EXPECT_TRUE(IsMainWindowParked());
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  EXPECT_EQ(Text(bounds), Text(Box{-1, -1, 1, 1}));
  EXPECT_EQ(Text(GetKeptMainWindowRect()), Text(Box{80, 100, 530, 700}));
  ShowMainWindow(window, false);
  EXPECT_FALSE(IsMainWindowParked());
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  EXPECT_EQ(Text(bounds), Text(Box{80, 100, 530, 700}));
  DisposeMainWindow();
  DisposeWindowTable();
}

// The main window is a document window with close, zoom and grow boxes; a resize or zoom while
// it is shown is noted, and showing it again (as the process loop does at its end) keeps the new
// bounds instead of the rectangle kept at start-up.
TEST_F(MainWindowTest, AResizedOrZoomedMainWindowKeepsItsNewBoundsWhenShownAgain) {
  CreateWindowTable();
  WindowRef window = MakeMainWindow();
  ASSERT_NE(window, nullptr);
  WindowAttributes attributes = 0;
  GetWindowAttributes(window, &attributes);
  EXPECT_TRUE(attributes & kWindowCloseBoxAttribute);
  EXPECT_TRUE(attributes & kWindowResizableAttribute);
  EXPECT_TRUE(attributes & kWindowFullZoomAttribute);
  EXPECT_FALSE(IsWindowVisible(window));
  InitMainWindowRect();
  ShowMainWindow(window, true);
  Rect bounds;
  // Shown again without a change: the kept rectangle.
  ShowMainWindow(window, false);
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  EXPECT_EQ(Text(bounds), Text(Box{62, 40, 512, 640}));
  ASSERT_TRUE(ResizeWindowTo(window, Rect{0, 0, 0, 0}, 300, 200, 100, 120));
  ShowMainWindow(window, false);
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  EXPECT_EQ(Text(bounds), Text(Box{120, 100, 320, 400}));
  EXPECT_EQ(Text(GetKeptMainWindowRect()), Text(Box{120, 100, 320, 400}));
  // Another window's resize changes nothing for the main window.
  WindowRef other = nullptr;
  const Rect start = {100, 100, 200, 200};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &start, &other), noErr);
  MoveWindow(window, 150, 130, false);
  ASSERT_TRUE(ResizeWindowTo(other, Rect{0, 0, 0, 0}, 50, 50, 10, 40));
  ShowMainWindow(window, false);
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  EXPECT_EQ(Text(bounds), Text(Box{120, 100, 320, 400}));
  DisposeWindow(other);
  DisposeMainWindow();
  DisposeWindowTable();
}

}  // namespace
