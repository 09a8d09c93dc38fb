// The screen picture and the drawn pop-up menu window.
#include <gtest/gtest.h>

#include "platform/wm/ScreenRenderer.h"
#include "tools/testsupport/ProgramPaths.h"

namespace wm {
namespace {

constexpr uint32_t kBackInk = 0xFFFFF2B0;
constexpr uint32_t kFrontInk = 0xFFB8E6F0;

void FillContent(Window& w, uint32_t argb, const std::u16string& text) {
  gfx::Canvas& c = *w.canvas;
  c.fore = gfx::RGB16::fromArgb(argb);
  c.drawRect(gfx::Verb::kPaint, c.portRect());
  c.fore = gfx::RGB16::fromArgb(0xFF000000);
  c.moveTo(12, 24);
  c.drawText(text);
}

class ScreenRendererTest : public ::testing::Test {
protected:
  void SetUp() override { ws.reset(); }
  void TearDown() override { ws.reset(); }
  WindowServer& ws = WindowServer::shared();
};

TEST_F(ScreenRendererTest, OverlappingWindowsShowInTheirOrder) {
  const uint32_t attrs = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowFullZoomAttribute |
                         kWindowResizableAttribute;
  WindowId back = ws.createWindow(kDocumentWindowClass, attrs, {80, 90, 480, 390});
  ws.window(back)->title = u"Back window";
  FillContent(*ws.window(back), kBackInk, u"Back window content");
  ws.showWindow(back);
  WindowId front = ws.createWindow(kDocumentWindowClass, attrs, {300, 220, 700, 520});
  ws.window(front)->title = u"Front window";
  FillContent(*ws.window(front), kFrontInk, u"Front window content");
  ws.showWindow(front);
  MenuRefId file = ws.newMenu(128, u"File");
  ws.insertMenu(file, 0);

  ASSERT_TRUE(SaveScreenPNG(ws, (std::string(ZK_TEST_BINARY_DIR) + "/screen.png").c_str()));
  auto screen = RenderScreen(ws);
  ASSERT_TRUE(screen);
  struct Probe { Point at; uint32_t argb; const char* what; } probes[] = {
      {{400, 300}, kFrontInk, "overlap shows the front window"},
      {{100, 300}, kBackInk, "back window outside the overlap"},
      {{650, 500}, kFrontInk, "front window alone"},
      {{420, 205}, 0xFFD8D8D8, "front title bar over the back content"},
      {{900, 700}, 0xFF4F6D8F, "desktop"},
      {{1000, 5}, 0xFFF6F6F6, "menu bar"},
  };
  for (const Probe& p : probes) EXPECT_EQ(screen->pixelAt(p.at.h, p.at.v), p.argb) << p.what;

  ws.selectWindow(back);
  screen = RenderScreen(ws);
  EXPECT_EQ(screen->pixelAt(400, 300), kBackInk);
  EXPECT_EQ(screen->pixelAt(650, 500), kFrontInk);
  ws.hideWindow(back);
  EXPECT_EQ(RenderScreen(ws)->pixelAt(100, 300), 0xFF4F6D8F);
}

TEST_F(ScreenRendererTest, PopUpMenuIsDrawnIntoItsMenuWindow) {
  MenuRefId ref = ws.newMenu(7, u"Choices");
  MenuRefId sub = ws.newMenu(8, u"More");
  Menu& m = *ws.menu(ref);
  m.items = {{u"Checked"}, {u"Second"}, {u"-"}, {u"Disabled"}, {u"More"}};
  m.items[0].mark = kCheckMark;
  m.items[1].command = 'S';
  m.items[3].enabled = false;
  m.items[4].command = kHierarchicalMenuCmd;
  m.items[4].mark = 8;
  ws.menu(sub)->items = {{u"Inner"}};
  ws.insertMenu(ref, -1);
  ws.insertMenu(sub, -1);
  const int32_t R = StandardMenuDef::kRowHeight;
  std::vector<WindowId> shown;
  bool savedOpen = false;
  ws.setMenuShownObserver([&](MenuRefId, WindowId w) {
    shown.push_back(w);
    if (shown.size() == 2 && !savedOpen) savedOpen = SaveScreenPNG(ws, (std::string(ZK_TEST_BINARY_DIR) + "/screen-menu.png").c_str());
  });
  // Onto "More" (its sub-menu opens), then back up to "Second" and release.
  ws.runScript(InputScript().press(200, 200).moveTo(210, 200 + 4 * R + 4).moveTo(210, 200 + R + 4).release());
  EventRecord e;
  ws.getNextEvent(kMouseDownMask, &e);
  EXPECT_EQ(ws.popUpMenuSelect(ref, 200, 200, 0), 7 << 16 | 2);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(savedOpen);
  gfx::Canvas& c = *ws.window(shown[0])->canvas;
  ASSERT_TRUE(c.savePNG((std::string(ZK_TEST_BINARY_DIR) + "/popup-menu.png").c_str()));
  EXPECT_EQ(c.pixelAt(3, R + R / 2), 0xFF3875D7);      // the chosen row stays hilited
  EXPECT_EQ(c.pixelAt(3, 4 * R + R / 2), 0xFFF4F4F4);  // the row left before is plain again
  EXPECT_EQ(c.pixelAt(3, R / 2), 0xFFF4F4F4);
  EXPECT_EQ(c.pixelAt(10, 2 * R + R / 2), 0xFFD0D0D0);  // separator line
  EXPECT_FALSE(ws.window(shown[1])->visible);
}

}  // namespace
}  // namespace wm
