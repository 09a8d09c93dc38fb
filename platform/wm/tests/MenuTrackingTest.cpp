// Menus of the window server: pop-ups, hierarchical items, the menu bar and key equivalents.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/wm/WindowServer.h"

namespace wm {
namespace {

// A definition laid out as the text menus of the library are: rows of height R; rows fit
// while their total plus one row stays below the limit; the last row is then the down arrow.
class ScrollingRowsDef : public MenuDef {
public:
  static constexpr int32_t R = 18;
  int16_t lastVisible = 0;
  int16_t hiliteCalls = 0;
  void size(Menu& menu, int32_t widthLimit, int32_t) override {
    const Rect& v = WindowServer::shared().mainScreen().visible;
    int32_t limit = v.height() - 4;
    int32_t total = 0, fitting = 0;
    lastVisible = 0;
    for (int16_t i = 1; i <= menu.count(); ++i) {
      total += R;
      if (total + R < limit) {
        ++lastVisible;
        fitting = total;
      }
    }
    menu.width = std::min(widthLimit, 120);
    menu.height = total <= limit ? total : fitting + R;
  }
  void draw(Menu&, const Rect&, Window&) override {}
  void findItem(Menu& menu, const Rect& r, Point hit, MenuTrackingData& data, Window&) override {
    data.itemSelected = 0;
    if (!r.contains(hit)) return;
    int16_t n = int16_t((hit.v - r.top) / R + 1);
    if (n > lastVisible) return;  // the arrow row
    data.itemUnderMouse = n;
    data.itemRect = Rect::FromSize(r.left, r.top + (n - 1) * R, r.width(), R);
    if (menu.itemEnabled(n)) data.itemSelected = n;
  }
  void hilite(Menu&, const Rect&, int16_t, int16_t, Window&) override { ++hiliteCalls; }
  int32_t itemTop(Menu&, int16_t item) override { return (item - 1) * R; }
};

class MenuTest : public ::testing::Test {
protected:
  void SetUp() override { ws.reset(); }
  void TearDown() override { ws.reset(); }
  MenuRefId menuOf(int16_t id, int count, std::shared_ptr<MenuDef> def = nullptr) {
    MenuRefId ref = ws.newMenu(id, u"Menu", std::move(def));
    for (int i = 1; i <= count; ++i) ws.menu(ref)->items.push_back({u"Item " + std::u16string(1, char16_t('A' + i % 26))});
    return ref;
  }
  // The caller of a tracking call has taken the mouse-down that started it.
  void takeMouseDown() {
    EventRecord e;
    for (int i = 0; i < 10 && !ws.getNextEvent(kMouseDownMask, &e);) ++i;
  }
  WindowServer& ws = WindowServer::shared();
};

TEST_F(MenuTest, LongPopUpShowsTheVisibleRowsAndAnswersTheScriptedItem) {
  // A screen whose visible area leaves a 600-pixel height limit.
  ws.setScreens({{{0, 0, 800, 626}, 22, {0, 22, 800, 626}}});
  auto def = std::make_shared<ScrollingRowsDef>();
  MenuRefId ref = menuOf(300, 40, def);
  ws.insertMenu(ref, -1);
  std::vector<Rect> shown;
  ws.setMenuShownObserver([&](MenuRefId, WindowId w) { shown.push_back(ws.window(w)->content); });
  // Press on the pop-up, slide down, release over the 7th row (the menu is moved up by 10 to fit).
  ws.runScript(InputScript().press(50, 40).moveTo(60, 40 + 6 * 18 + 5).moveTo(60, 30 + 6 * 18 + 9).release());
  takeMouseDown();
  int32_t result = ws.popUpMenuSelect(ref, 40, 50, 1);
  EXPECT_EQ(def->lastVisible, 32);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], Rect({50, 40, 170, 40 + 594}).offset(0, 626 - 2 - 634));  // moved up to end 2 above the bottom
  EXPECT_EQ(result, 300 << 16 | 7);
  EXPECT_GE(def->hiliteCalls, 1);
  EXPECT_FALSE(ws.window(ws.lastMenuWindows()[0])->visible);
}

TEST_F(MenuTest, PopUpPlacementKeepsTheMenuOnScreen) {
  struct Case { Point corner; int32_t w, h; Rect expected; } cases[] = {
      {{100, 100}, 50, 60, {100, 100, 150, 160}},
      {{1000, 100}, 50, 60, {972, 100, 1022, 160}},     // pushed left to end 2 from the right
      {{-10, 100}, 50, 60, {2, 100, 52, 160}},
      {{100, 740}, 50, 60, {100, 706, 150, 766}},       // pushed up
      {{100, 10}, 50, 2000, {100, 2, 150, 766}},        // taller than the screen: spans it
      {{100, 10}, 1100, 60, {2, 10, 1022, 70}},         // wider: spans it
  };
  StandardMenuDef def;
  for (const Case& c : cases) {
    Menu m;
    m.width = c.w;
    m.height = c.h;
    EXPECT_EQ(def.place(m, c.corner, 0, {0, 0, 1024, 768}), c.expected) << c.corner.h << "," << c.corner.v;
  }
  // The pop-up item is put at the corner.
  Menu m;
  m.items.resize(5);
  m.width = 80;
  m.height = 5 * StandardMenuDef::kRowHeight;
  EXPECT_EQ(def.place(m, {300, 300}, 3, {0, 0, 1024, 768}).top, 300 - 2 * StandardMenuDef::kRowHeight);
}

TEST_F(MenuTest, HierarchicalItemsOpenTheirSubMenu) {
  MenuRefId top = menuOf(200, 4);
  MenuRefId sub = menuOf(201, 3);
  ws.menu(top)->items[1].command = kHierarchicalMenuCmd;
  ws.menu(top)->items[1].mark = 201;
  ws.menu(sub)->items[1].enabled = false;
  ws.insertMenu(top, -1);
  ws.insertMenu(sub, -1);
  const int32_t R = StandardMenuDef::kRowHeight;
  std::vector<MenuRefId> opened;
  ws.setMenuShownObserver([&](MenuRefId m, WindowId) { opened.push_back(m); });

  // Slide onto item 2, then right into the sub-menu, down to its third item.
  ws.runScript(InputScript().press(100, 100).moveTo(110, 100 + R + 5).moveTo(100 + 150, 100 + R + 5)
                   .moveTo(100 + 150, 100 + R + 2 * R + 5).release());
  takeMouseDown();
  EXPECT_EQ(ws.popUpMenuSelect(top, 100, 100, 0), 201 << 16 | 3);
  EXPECT_EQ(opened, (std::vector<MenuRefId>{top, sub}));
  Rect subRect = ws.window(ws.lastMenuWindows()[1])->content;
  EXPECT_EQ(subRect.top, 100 + R);
  EXPECT_EQ(subRect.left, ws.window(ws.lastMenuWindows()[0])->content.right - 1);

  struct Case { std::vector<int16_t> path; int32_t result; size_t menusShown; } cases[] = {
      {{3}, 200 << 16 | 3, 1},
      {{2, 1}, 201 << 16 | 1, 2},
      {{2, 2}, 0, 2},           // disabled sub-item
      {{2}, 0, 2},              // a hierarchical item alone chooses nothing
      {{9}, 0, 1},
  };
  for (const Case& c : cases) {
    opened.clear();
    ws.runScript(InputScript().choosePopUpItem(c.path));
    EXPECT_EQ(ws.popUpMenuSelect(top, 100, 100, 0), c.result) << c.path.size() << " " << c.path[0];
    EXPECT_EQ(opened.size(), c.menusShown);
    EXPECT_EQ(ws.pendingSamples(), 0u);
  }
}

TEST_F(MenuTest, ReleaseOutsideChoosesNothing) {
  MenuRefId ref = menuOf(5, 3);
  ws.runScript(InputScript().press(100, 100).moveTo(110, 110).moveTo(500, 500).release());
  takeMouseDown();
  EXPECT_EQ(ws.popUpMenuSelect(ref, 100, 100, 0), 0);
  // Without any script the pop-up closes at once.
  EXPECT_EQ(ws.popUpMenuSelect(ref, 100, 100, 0), 0);
}

TEST_F(MenuTest, MenuBarSelectAndKeyEquivalents) {
  MenuRefId file = menuOf(128, 3);
  MenuRefId edit = menuOf(129, 4);
  MenuRefId sub = menuOf(130, 2);
  ws.menu(file)->title = u"File";
  ws.menu(edit)->title = u"Edit";
  ws.insertMenu(edit, 0);
  ws.insertMenu(file, 129);  // before Edit
  ws.insertMenu(sub, -1);
  ASSERT_EQ(ws.menuBar(), (std::vector<MenuRefId>{file, edit}));
  Rect fileTitle = ws.menuTitleRect(file);
  Rect editTitle = ws.menuTitleRect(edit);
  EXPECT_EQ(fileTitle.right, editTitle.left);
  // Press on File, slide over to Edit, down to its item 2.
  const int32_t R = StandardMenuDef::kRowHeight;
  ws.runScript(InputScript().press(fileTitle.left + 5, 10).moveTo(editTitle.left + 5, 10)
                   .moveTo(editTitle.left + 5, 22 + R + 4).release());
  takeMouseDown();
  WindowId none = 1;
  EXPECT_EQ(ws.findWindow({fileTitle.left + 5, 10}, &none), inMenuBar);
  EXPECT_EQ(ws.menuSelect({fileTitle.left + 5, 10}), 129 << 16 | 2);
  EXPECT_EQ(ws.hilitedMenu(), 129);

  Menu& e = *ws.menu(edit);
  e.items[0].command = 'Z';
  e.items[1].command = 'z';
  e.items[1].modifiers = kMenuShiftModifier;
  e.items[2].command = 'X';
  e.items[2].enabled = false;
  e.items[3].command = kHierarchicalMenuCmd;
  e.items[3].mark = 130;
  ws.menu(sub)->items[1].command = 'K';
  struct Case { char16_t ch; uint16_t mods; int32_t result; } cases[] = {
      {u'z', kCmdKey, 129 << 16 | 1}, {u'Z', kCmdKey | kShiftKey, 129 << 16 | 2},
      {u'z', 0, 0}, {u'x', kCmdKey, 0}, {u'k', kCmdKey, 130 << 16 | 2}, {u'q', kCmdKey, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ws.menuKey(c.ch, c.mods), c.result) << char(c.ch) << c.mods;
  e.enabled = false;
  EXPECT_EQ(ws.menuKey(u'z', kCmdKey), 0);
}

TEST_F(MenuTest, MenuStoreIdsAndInstallation) {
  MenuRefId a = menuOf(2, 1), b = menuOf(3, 1), c = menuOf(5, 1);
  for (MenuRefId r : {a, b, c}) ws.insertMenu(r, -1);
  int16_t id = 2;
  while (ws.menuWithId(id)) ++id;
  EXPECT_EQ(id, 4);
  MenuRefId twin = menuOf(3, 1);
  ws.insertMenu(twin, 0);  // an id installed already is not installed twice
  EXPECT_TRUE(ws.menuBar().empty());
  ws.deleteMenu(3);
  EXPECT_EQ(ws.menuWithId(3), 0u);
  EXPECT_NE(ws.menu(b), nullptr);
  ws.disposeMenu(c);
  EXPECT_EQ(ws.menuWithId(5), 0u);
  EXPECT_EQ(ws.menu(c), nullptr);
}

}  // namespace
}  // namespace wm
