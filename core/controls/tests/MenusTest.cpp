// Menus: ids, the definition procedure's placement and answers, colour and dash menus, and a
// colour menu popped up by a menu button through scripted input.
#include <gtest/gtest.h>

#include "core/base/values/VScalarValues.h"
#include "core/base/values/VArrayString.h"
#include "core/controls/VButtons.h"
#include "core/controls/VValueMenus.h"
#include "core/controls/tests/ControlTestSupport.h"
#include "core/controls/tests/LookTestSupport.h"
#include "core/graphics/VRect.h"
#include "platform/gfx/Canvas.h"

namespace oldmosa::controltest {
namespace {

class Menus : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    fLibrary = std::make_unique<looktest::LibraryResources>();
    ASSERT_TRUE(fLibrary->IsOpen());
  }
  void TearDown() override {
    fLibrary.reset();
    ControlTest::TearDown();
  }
  std::unique_ptr<looktest::LibraryResources> fLibrary;
};

TEST_F(Menus, ANewMenuTakesTheFirstFreeIdFromTwo) {
  std::vector<MenuRef> installed;
  for (int16_t id : {2, 3, 5}) {
    MenuRef m = NewMenu(id, reinterpret_cast<const uint8_t*>("\1x"));
    InsertMenu(m, -1);
    installed.push_back(m);
  }
  EXPECT_EQ(VMenu::FreeMenuID(), 4);
  for (MenuRef m : installed) {
    DeleteMenu(GetMenuID(m));
    DisposeMenu(m);
  }
  EXPECT_EQ(VMenu::FreeMenuID(), 2);
}

TEST_F(Menus, PopUpsStayTwoPixelsInsideTheScreenButAreNotMovedDown) {
  const Rect screen{0, 0, 600, 800};  // top, left, bottom, right
  struct Case {
    int32_t left, top, width, height;
    Rect placed;
  };
  for (const Case& c : {Case{100, 100, 50, 40, {100, 100, 140, 150}},
                        Case{0, 100, 50, 40, {100, 2, 140, 52}},         // moved right
                        Case{790, 100, 50, 40, {100, 748, 140, 798}},    // moved left
                        Case{100, 580, 50, 40, {558, 100, 598, 150}},    // moved up
                        Case{100, 100, 50, 700, {2, 100, 598, 150}},     // taller than the screen
                        Case{100, -30, 50, 40, {-30, 100, 10, 150}}}) {  // above the top: stays
    const Rect r = VMenu::PlacePopUp(c.left, c.top, c.width, c.height, screen);
    EXPECT_EQ(r.top, c.placed.top) << c.left << "," << c.top;
    EXPECT_EQ(r.left, c.placed.left) << c.left << "," << c.top;
    EXPECT_EQ(r.bottom, c.placed.bottom) << c.left << "," << c.top;
    EXPECT_EQ(r.right, c.placed.right) << c.left << "," << c.top;
  }
}

TEST_F(Menus, ColourHitsNamesAndChoices) {
  VCommand* c = Command(20);
  auto* names = new VArrayString(2);
  int32_t index = 1;
  for (const char* n : {"Ink", "Paper"}) {
    VStr<15> text(n);
    names->FromString(text, index++);
  }
  c->SetValueList(names, false);
  VColorMenu menu(fRoot.get(), nullptr, 20);
  menu.Build(nullptr, true, false);
  ASSERT_NE(menu.GetSystemMenu(), nullptr);
  ASSERT_EQ(menu.CountColors(), 12);  // what the library's palette holds
  EXPECT_EQ(c->GetLong(), 0xFFFFFF);  // a command without a long gets white
  VMenu* found = VMenu::FromSystemMenu(menu.GetSystemMenu());
  EXPECT_EQ(found, &menu);
  SInt16 answer = 0;
  VMenu::MenuDefProc(kMenuThemeSavvyMsg, menu.GetSystemMenu(), nullptr, Point{0, 0}, &answer);
  EXPECT_EQ(answer, kThemeSavvyMenuResponse);

  VPainter painter(fRoot->World());
  int32_t width = 0, height = 0;
  menu.ComputeSize(painter, width, height);
  EXPECT_EQ(width, 162);
  const int32_t row = painter.GetLineHeight() + 2;
  EXPECT_EQ(height, 194 + 2 + 2 * row);
  struct Hit {
    int32_t x, y;
    int16_t item;
  };
  for (const Hit& h : {Hit{3, 3, 1}, Hit{13, 3, 2}, Hit{3, 13, 17}, Hit{1, 1, 0}, Hit{161, 3, 0},
                       Hit{5, 194 + 2 + 1, 257}, Hit{5, 194 + 2 + row + 1, 258}}) {
    int16_t under = -1;
    EXPECT_EQ(menu.FindItem(painter, width, height, h.x, h.y, 0, under), h.item) << h.x << "," << h.y;
  }
  // The second name stores its index with the top byte; a swatch its colour, red in the low byte.
  menu.DoChoice(258);
  EXPECT_EQ(uint32_t(c->GetLong()), 0xFF000002u);
  EXPECT_EQ(MessagesWith(20), 1);
  menu.DoChoice(3);  // pure red in the library's palette
  EXPECT_EQ(uint32_t(c->GetLong()), 0x0000FFu);
  EXPECT_EQ(MessagesWith(20), 2);
  menu.DoChoice(3);  // the current swatch again: nothing sent
  EXPECT_EQ(MessagesWith(20), 2);
  // The definition procedure finds the swatch under the point and keeps it in 'VItm'.
  {
    Rect r{100, 200, int16_t(100 + height + 2), int16_t(200 + width + 2)};
    MDEFFindItemData data{};
    data.trackingData.menu = menu.GetSystemMenu();
    const Point hit{int16_t(100 + 13), int16_t(200 + 13)};  // v, h
    VMenu::MenuDefProc(kMenuFindItemMsg, menu.GetSystemMenu(), &r, hit, reinterpret_cast<SInt16*>(&data));
    EXPECT_EQ(data.trackingData.itemSelected, 17 + 1);
    uint16_t stored = 0;
    UInt32 size = 0;
    EXPECT_EQ(GetMenuItemProperty(menu.GetSystemMenu(), 0, 'tlbx', 'VItm', sizeof stored, &size, &stored), noErr);
    EXPECT_EQ(stored, 18);
  }
  // Drawing twice leaves one placeholder item per swatch.
  menu.DrawItems(painter, width, height);
  menu.DrawItems(painter, width, height);
  EXPECT_EQ(CountMenuItems(menu.GetSystemMenu()), 256);
  menu.Dispose(true);
  EXPECT_EQ(menu.GetSystemMenu(), nullptr);
  EXPECT_EQ(menu.CountColors(), 0);
}

TEST_F(Menus, DashesCoverTheirLengthsAndFinishThePattern) {
  looktest::LookWorld world(40, 8);
  world.painter->SetPenColor(0);
  DrawDashedLine(*world.painter, VRect(0, 0, 20, 8), {4, 2});
  std::string row;
  for (int32_t x = 0; x < 26; ++x) row += world.Pixel(x, 4) == 0 ? '#' : '.';
  EXPECT_EQ(row, "####..####..####..####....");
  // The current dash again sends nothing.
  VCommand* c = Command(21);
  VLineDashMenu menu(fRoot.get(), nullptr, {{4, 2}, {1, 1}}, 21);
  menu.DoChoice(2);
  menu.DoChoice(2);
  EXPECT_EQ(c->GetLong(), 2);
  EXPECT_EQ(MessagesWith(21), 1);
}

TEST_F(Menus, PatternCellsPastTheListShowNoneAndTheCurrentOneSendsNothing) {
  VCommand* c = Command(22);
  VPatternMenu menu(fRoot.get(), nullptr, 22);
  menu.Build(nullptr, true, false);
  ASSERT_EQ(menu.CountPatterns(), 16);
  for (auto [cell, none] : {std::pair<int32_t, bool>{1, true}, {2, false}, {17, false}, {18, true}, {36, true}}) {
    EXPECT_EQ(menu.ShowsNone(cell), none) << cell;
  }
  looktest::LookWorld world(160, 112);
  int32_t width = 0, height = 0;
  menu.ComputeSize(*world.painter, width, height);
  EXPECT_EQ(width, 158);
  EXPECT_EQ(height, 110);
  menu.DrawItems(*world.painter, width, height);
  int16_t under = 0;
  EXPECT_EQ(menu.FindItem(*world.painter, width, height, 3, 3, 0, under), 1);
  EXPECT_EQ(menu.FindItem(*world.painter, width, height, 30, 3, 1, under), 2);
  EXPECT_EQ(menu.FindItem(*world.painter, width, height, 3, 20, 2, under), 7);
  menu.DoChoice(2);
  menu.DoChoice(2);
  EXPECT_EQ(c->GetLong(), 2);
  EXPECT_EQ(MessagesWith(22), 1);
}

TEST_F(Menus, FontRowsPastTheLimitKeepTheLastRowForTheArrowAndAFontAlwaysNotifies) {
  int16_t last = 0;
  int32_t height = 0;
  VFontMenu::Layout(60, 15, 400, last, height);
  EXPECT_EQ(height, 390);
  EXPECT_EQ(last, 25);
  VFontMenu::Layout(20, 15, 400, last, height);
  EXPECT_EQ(height, 300);
  EXPECT_EQ(last, 20);

  fSystem.BuildFontLists({{"Geneva", u"Geneva", 3}, {"Monaco", u"Monaco", 4}});
  VCommand* c = Command(23);
  VFontMenu menu(fRoot.get(), nullptr, 23, 0);
  menu.Build(nullptr, true, false);
  EXPECT_EQ(c->GetValue()->GetValueKind(), kValueKind_String);
  const int16_t monaco = menu.CountItems() >= 2 && fSystem.GetFontNames()[1] == "Monaco" ? 2 : 1;
  menu.DoChoice(monaco);
  menu.DoChoice(monaco);
  EXPECT_EQ(MessagesWith(23), 2);
  VStr<63> chosen;
  c->GetString(chosen);
  EXPECT_EQ(Narrow(chosen), fSystem.GetFontNames()[size_t(monaco - 1)]);
  menu.Dispose(true);
  menu.Build(nullptr, true, false);
  EXPECT_EQ(menu.GetCurrent(), monaco);
  menu.Dispose(true);
}

TEST_F(Menus, AColourButtonPopsItsMenuAndKeepsTheChosenSwatch) {
  // The button shows its own command (31); the menu is bound to the record's (30).
  VCommand* c = Command(30);
  c->SetLongFromControl(nullptr, 0x123456, 0);
  VCommand* shown = Command(31);
  Add(Type("XMBU"), 500, Record().Head(30, 0, 0, 0, 0).Text("Colour", 32).Pad(4).Kind("HCOL").Word(0));
  auto* button = new VMenuButton(fRoot.get(), nullptr, fFile.get(), 500, 31);
  EXPECT_EQ(button->GetBoundCommand(), shown);
  ASSERT_NE(button->GetMenu(), nullptr);
  button->SetPosAndSize(20, 10, 60, 18, 0);
  // Opens below on a top bar, to the right on a left one.
  int32_t gx = 0, gy = 0, px = 0, py = 0;
  button->GetGlobalOrigin(gx, gy);
  button->SetBarSide(2);
  button->GetPopUpPoint(px, py);
  EXPECT_EQ(px, gx);
  EXPECT_EQ(py, gy + 18);
  button->SetBarSide(1);
  button->GetPopUpPoint(px, py);
  EXPECT_EQ(px, gx + button->GetWidth());
  EXPECT_EQ(py, gy);

  auto& ws = wm::WindowServer::shared();
  auto click = [&] {
    VClic press(25, 15, 0, false, false, false, false, false, 1, 0);  // the route offsets it
    fRoot->HandleClick(press);
  };
  // Released outside: nothing chosen, nothing sent.
  ws.runScript(wm::InputScript().choosePopUpItem({0}));
  click();
  EXPECT_EQ(c->GetLong(), 0x123456);
  EXPECT_EQ(button->GetMenu()->GetLastChoice(), 0);
  EXPECT_EQ(MessagesWith(30), 0);
  // Swatch 5 (blue in the library's palette); the open menu is kept as a picture.
  ws.delay(2);  // the answer given stays first in line until its time has passed
  uint32_t red = 0, blue = 0;
  bool saved = false;
  ws.setMenuShownObserver([&](wm::MenuRefId, wm::WindowId w) {
    gfx::Canvas& canvas = *ws.window(w)->canvas;
    canvas.surface().flushCairo();
    saved = canvas.savePNG((std::string(ZK_TEST_BINARY_DIR) + "/colour-menu.png").c_str());
    // Small swatches: 6 pixels with a gap of 1, inside the menu's 1-pixel frame.
    red = canvas.pixelAt(1 + 1 + 2 * 7 + 3, 1 + 1 + 3) & 0xFFFFFF;
    blue = canvas.pixelAt(1 + 1 + 4 * 7 + 3, 1 + 1 + 3) & 0xFFFFFF;
  });
  ws.runScript(wm::InputScript().choosePopUpItem({5}));
  click();
  ws.setMenuShownObserver(nullptr);
  EXPECT_TRUE(saved);
  EXPECT_EQ(red, 0xFF0000u);
  EXPECT_EQ(blue, 0x0000FFu);
  EXPECT_EQ(MessagesWith(30), 1);
  EXPECT_EQ(button->GetMenu()->GetLastChoice(), 5);
  EXPECT_EQ(button->GetMenu()->GetSystemMenu(), nullptr);  // disposed after the pop-up
  EXPECT_EQ(uint32_t(c->GetLong()), 0xFF0000u);  // blue in the high byte
  EXPECT_EQ(shown->GetLong(), 0);              // the button's value back after the menu
}

}  // namespace
}  // namespace oldmosa::controltest
