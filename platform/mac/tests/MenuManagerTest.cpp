// Menu Manager stand-in: custom definitions, pop-ups, hierarchical items, items and properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/mac/menus/MacMenus.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/gfx/Canvas.h"
#include "platform/wm/WindowServer.h"

namespace {

// A definition procedure laid out as the library's text menus are: rows of 18 pixels that fit
// while their total plus one row stays below the main screen's visible height - 4; the chosen
// item is stored in the menu's 'VItm' property.
constexpr SInt16 kRow = 18;
SInt16 gLastVisible = 0;
int gMessages[16] = {};

void TextMenuDef(SInt16 message, MenuRef menu, Rect* menuRect, Point hitPt, SInt16* whichItem) {
  if (message >= 0 && message < 16) ++gMessages[message];
  switch (message) {
    case kMenuSizeMsg: {
      const wm::Rect& v = wm::WindowServer::shared().mainScreen().visible;
      int32_t limit = v.height() - 4, total = 0, fitting = 0;
      gLastVisible = 0;
      for (int i = 1; i <= CountMenuItems(menu); ++i) {
        total += kRow;
        if (total + kRow < limit) {
          ++gLastVisible;
          fitting = total;
        }
      }
      SetMenuWidth(menu, 150 + 2);
      SetMenuHeight(menu, SInt16((total <= limit ? total : fitting + kRow) + 2));
      break;
    }
    case kMenuPopUpMsg: {  // left comes in v, top in h
      SInt16 left = hitPt.v, top = hitPt.h;
      *menuRect = {top, left, SInt16(top + GetMenuHeight(menu)), SInt16(left + GetMenuWidth(menu))};
      const wm::Rect b = wm::WindowServer::shared().mainScreen().frame;
      if (menuRect->bottom > b.bottom - 2) {
        SInt16 dy = SInt16(menuRect->bottom - (b.bottom - 2));
        menuRect->top -= dy;
        menuRect->bottom -= dy;
      }
      break;
    }
    case kMenuFindItemMsg: {
      auto* data = reinterpret_cast<MDEFFindItemData*>(whichItem);
      data->trackingData.itemSelected = 0;
      data->trackingData.itemUnderMouse = 0;
      if (hitPt.h < menuRect->left || hitPt.h >= menuRect->right || hitPt.v < menuRect->top + 1) break;
      int n = (hitPt.v - menuRect->top - 1) / kRow + 1;
      if (n > gLastVisible) break;
      data->trackingData.itemUnderMouse = MenuItemIndex(n);
      data->trackingData.itemRect = {SInt16(menuRect->top + 1 + (n - 1) * kRow), menuRect->left,
                                     SInt16(menuRect->top + 1 + n * kRow), menuRect->right};
      if (IsMenuItemEnabled(menu, MenuItemIndex(n))) data->trackingData.itemSelected = MenuItemIndex(n);
      UInt16 stored = data->trackingData.itemSelected;
      SetMenuItemProperty(menu, 0, 'tlbx', 'VItm', sizeof stored, &stored);
      break;
    }
    case kMenuDrawMsg: {  // the menu rectangle is in the current port's coordinates
      ForeColor(greenColor);
      PaintRect(menuRect);
      break;
    }
    case kMenuThemeSavvyMsg:
      *whichItem = kThemeSavvyMenuResponse;
      break;
    default:
      break;
  }
}

class MenuManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    std::fill(std::begin(gMessages), std::end(gMessages), 0);
  }
  void TearDown() override { wm::WindowServer::shared().reset(); }
  void takeMouseDown() {
    EventRecord e;
    for (int i = 0; i < 10 && !GetNextEvent(mDownMask, &e); ++i) {
    }
  }
};

TEST_F(MenuManagerTest, CustomPopUpOfFortyItemsShowsThirtyTwoRowsAndAnswersTheScriptedItem) {
  wm::WindowServer::shared().setScreens({{{0, 0, 800, 626}, 22, {0, 22, 800, 626}}});  // limit 600
  MenuDefSpec spec{kMenuDefProcPtr, TextMenuDef};
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateCustomMenu(&spec, 2, 0, &menu), noErr);
  EXPECT_EQ(gMessages[kMenuInitMsg], 1);
  for (int i = 0; i < 40; ++i) AppendMenu(menu, (const unsigned char*)"\x01V");
  ASSERT_EQ(CountMenuItems(menu), 40);
  DisableMenuItem(menu, 9);
  InsertMenu(menu, -1);
  EXPECT_EQ(GetMenuHandle(2), menu);
  CalcMenuSize(menu);
  EXPECT_EQ(gLastVisible, 32);
  EXPECT_EQ(GetMenuHeight(menu), 594 + 2);

  // Press at the pop-up point, slide to row 5, release there (the menu fits: no move).
  wm::WindowServer::shared().runScript(
      wm::InputScript().press(100, 30).moveTo(110, 30 + 1 + 4 * kRow + 3).release());
  takeMouseDown();
  SInt32 result = PopUpMenuSelect(menu, 30, 100, 1);
  EXPECT_EQ(result, 2 << 16 | 5);
  UInt16 stored = 0;
  UInt32 size = 0;
  ASSERT_EQ(GetMenuItemProperty(menu, 0, 'tlbx', 'VItm', sizeof stored, &size, &stored), noErr);
  EXPECT_EQ(stored, 5);
  EXPECT_GE(gMessages[kMenuDrawMsg], 1);
  EXPECT_GE(gMessages[kMenuHiliteItemMsg], 1);
  wm::Window* shown = wm::WindowServer::shared().window(wm::WindowServer::shared().lastMenuWindows().at(0));
  EXPECT_EQ(shown->content.height(), 596);
  EXPECT_EQ(shown->content.top, 626 - 2 - 596);  // moved up by the definition
  EXPECT_EQ(shown->canvas->surface().pixel(0, 0), 0xFF008011u);  // drawn by the procedure
  EXPECT_EQ(shown->canvas->surface().pixel(151, 595), 0xFF008011u);

  // A disabled row answers nothing.
  wm::WindowServer::shared().runScript(wm::InputScript().press(100, 30).moveTo(110, 28 + 1 + 8 * kRow + 3).release());
  takeMouseDown();
  EXPECT_EQ(PopUpMenuSelect(menu, 30, 100, 1), 0);
}

TEST_F(MenuManagerTest, HierarchicalItemOpensItsSubMenu) {
  MenuRef top = NewMenu(200, (const unsigned char*)"\x03Top");
  MenuRef sub = NewMenu(201, (const unsigned char*)"\x03Sub");
  AppendMenu(top, (const unsigned char*)"\x11One;Two;(Three;Four");
  AppendMenu(sub, (const unsigned char*)"\x0DInner;Deeper");
  SetItemCmd(top, 2, hMenuCmd);
  SetItemMark(top, 2, 201);
  InsertMenu(top, -1);
  InsertMenu(sub, -1);
  EXPECT_FALSE(IsMenuItemEnabled(top, 3));
  wm::WindowServer::shared().runScript(wm::InputScript().choosePopUpItem({2, 2}));
  EXPECT_EQ(PopUpMenuSelect(top, 100, 100, 0), 201 << 16 | 2);
  EXPECT_EQ(wm::WindowServer::shared().lastMenuWindows().size(), 2u);
  wm::WindowServer::shared().runScript(wm::InputScript().choosePopUpItem({3}));
  EXPECT_EQ(PopUpMenuSelect(top, 100, 100, 0), 0);
}

TEST_F(MenuManagerTest, ItemsMarksKeysAndProperties) {
  MenuRef m = NewMenu(128, (const unsigned char*)"\x04" "Edit");
  AppendMenu(m, (const unsigned char*)"\x16Undo/Z;-;Cut/X;!\x12Mark");
  ASSERT_EQ(CountMenuItems(m), 4);
  Str255 text;
  GetMenuItemText(m, 1, text);
  EXPECT_EQ(std::string((char*)text + 1, text[0]), "Undo");
  CharParameter c = 0;
  GetItemCmd(m, 3, &c);
  EXPECT_EQ(c, 'X');
  GetItemMark(m, 4, &c);
  EXPECT_EQ(c, checkMark);
  CheckMenuItem(m, 4, false);
  GetItemMark(m, 4, &c);
  EXPECT_EQ(c, noMark);
  MenuItemAttributes attrs = 0;
  GetMenuItemAttributes(m, 2, &attrs);
  EXPECT_TRUE(attrs & kMenuItemAttrSeparator);
  InsertMenu(m, 0);
  EXPECT_EQ(MenuKey('x'), 128 << 16 | 3);
  EventRecord e{keyDown, 'z', 0, {0, 0}, cmdKey};
  EXPECT_EQ(MenuEvent(&e), UInt32(128 << 16 | 1));
  e.modifiers = 0;
  EXPECT_EQ(MenuEvent(&e), 0u);
  SetMenuItemModifiers(m, 1, kMenuShiftModifier);
  e.modifiers = cmdKey;
  EXPECT_EQ(MenuEvent(&e), 0u);
  DisableMenuItem(m, 0);
  EXPECT_EQ(MenuKey('x'), 0);

  const char data[] = "abcd";
  EXPECT_EQ(SetMenuItemProperty(m, 3, 'tlbx', 'VMen', 4, data), noErr);
  UInt32 size = 0;
  EXPECT_EQ(GetMenuItemPropertySize(m, 3, 'tlbx', 'VMen', &size), noErr);
  EXPECT_EQ(size, 4u);
  char small[2];
  EXPECT_EQ(GetMenuItemProperty(m, 3, 'tlbx', 'VMen', sizeof small, &size, small), menuPropertyInvalidErr);
  EXPECT_EQ(GetMenuItemProperty(m, 1, 'tlbx', 'VMen', 4, &size, small), menuPropertyNotFoundErr);
  EXPECT_EQ(SetMenuItemProperty(m, 9, 'tlbx', 'VMen', 4, data), menuItemNotFoundErr);
  EXPECT_EQ(RemoveMenuItemProperty(m, 3, 'tlbx', 'VMen'), noErr);
  EXPECT_EQ(RemoveMenuItemProperty(m, 3, 'tlbx', 'VMen'), menuPropertyNotFoundErr);
  DeleteMenu(128);
  EXPECT_EQ(GetMenuHandle(128), nullptr);
  DisposeMenu(m);
  EXPECT_EQ(CountMenuItems(m), 0);
}

}  // namespace

namespace {

MenuRef Titled(MenuID id, const char* pascal) {
  MenuRef m = NewMenu(id, reinterpret_cast<const unsigned char*>(pascal));
  AppendMenu(m, reinterpret_cast<const unsigned char*>("\x0bOne;Two/T;Q"));
  return m;
}

TEST_F(MenuManagerTest, TheRootMenuAndTheMenuBarStayInStep) {
  MenuRef file = Titled(200, "\x04" "File"), edit = Titled(300, "\x04" "Edit");
  InsertMenu(file, 0);
  // Made from the current bar, then kept in step with InsertMenu and DeleteMenu.
  MenuRef root = AcquireRootMenu();
  EXPECT_EQ(AcquireRootMenu(), root);
  ASSERT_EQ(CountMenuItems(root), 1);
  InsertMenu(edit, 200);
  ASSERT_EQ(CountMenuItems(root), 2);
  MenuRef first = nullptr;
  GetMenuItemHierarchicalMenu(root, 1, &first);
  EXPECT_EQ(first, edit);
  InsertMenu(Titled(400, "\x03" "Sub"), -1);  // hierarchical: not a root item
  EXPECT_EQ(CountMenuItems(root), 2);
  DeleteMenu(300);
  ASSERT_EQ(CountMenuItems(root), 1);

  // Another root makes its sub-menus the bar; its key equivalents answer.
  MenuRef other = nullptr;
  ASSERT_EQ(CreateNewMenu(0, 0, &other), noErr);
  AppendMenu(other, reinterpret_cast<const unsigned char*>("\x01x"));
  SetMenuItemHierarchicalMenu(other, 1, edit);
  ASSERT_EQ(SetRootMenu(other), noErr);
  EXPECT_EQ(AcquireRootMenu(), other);
  ASSERT_EQ(wm::WindowServer::shared().menuBar().size(), 1u);
  EXPECT_EQ(GetMenuHandle(300), edit);
  EXPECT_EQ(GetMenuHandle(200), nullptr);
  EXPECT_EQ(MenuKey('t'), 300 << 16 | 2);
  ClearMenuBar();
  EXPECT_EQ(CountMenuItems(other), 0);
  HideMenuBar();
  EXPECT_FALSE(IsMenuBarVisible());
  ShowMenuBar();
  EXPECT_TRUE(IsMenuBarVisible());
  // A disposed root is no longer the root; a new one is made from the (empty) bar.
  DisposeMenu(other);
  EXPECT_NE(AcquireRootMenu(), other);
}

TEST_F(MenuManagerTest, CommandsBoundToItemsAreFoundDepthFirstFromTheRoot) {
  MenuRef app = Titled(1500, "\x03" "App"), sub = Titled(1501, "\x03" "Sub");
  InsertMenu(app, 0);
  SetMenuItemHierarchicalMenu(app, 1, sub);
  SetMenuItemHierarchicalMenu(sub, 1, app);  // a cycle ends the search, it does not loop
  SetMenuItemCommandID(sub, 3, 'quit');
  SetMenuItemCommandID(app, 3, 'quit');
  MenuRef found = nullptr;
  MenuItemIndex item = 0;
  ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, 'quit', 1, &found, &item), noErr);
  EXPECT_EQ(found, sub);  // the sub-menu of item 1 comes before item 3
  EXPECT_EQ(item, 3);
  ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, 'quit', 2, &found, &item), noErr);
  EXPECT_EQ(found, app);
  EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, 'quit', 3, &found, &item), menuItemNotFoundErr);
  EXPECT_EQ(found, nullptr);
  DisableMenuCommand(nullptr, 'quit');
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, 'quit'));
  EXPECT_FALSE(IsMenuItemEnabled(sub, 3));
  EXPECT_TRUE(IsMenuItemEnabled(app, 3));
  EnableMenuCommand(nullptr, 'quit');
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, 'quit'));
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, 'pref'));  // no item

  // A duplicate has its own items and shares the sub-menu links.
  MenuRef copy = nullptr;
  ASSERT_EQ(DuplicateMenu(app, &copy), noErr);
  EXPECT_NE(copy, app);
  EXPECT_EQ(GetMenuID(copy), 1500);
  DeleteMenuItem(copy, 2);
  EXPECT_EQ(CountMenuItems(app), 3);
  MenuRef link = nullptr;
  GetMenuItemHierarchicalMenu(copy, 1, &link);
  EXPECT_EQ(link, sub);
}

}  // namespace
