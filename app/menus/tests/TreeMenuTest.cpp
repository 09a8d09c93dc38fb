// Tree menus and items: older item text, attributes, numbering, change stamps, bag form.
#include <gtest/gtest.h>

#include "app/menus/tests/MenuTestText.h"

#include <string>

#include "app/menus/TreeMenu.h"
#include "app/menus/TreeMenuManager.h"

using namespace oldmosa;

namespace {

struct ItemTextCase {
  const char* text;
  const char* title;
  int32_t style;
  const char* key;
  bool separator;
  bool enabled;
  bool checkable;
  int32_t checked;
};

TEST(TreeMenuItemTest, OlderItemTextGivesTitleStyleAndMarkers) {
  const ItemTextCase cases[] = {
      {"Open<B<I/O", "Open", 3, "O", false, true, true, 0},
      {"Save/", "Save/", 0, "", false, true, true, 0},
      {"(Close", "Close", 0, "", false, false, true, 0},
      {"(-", "", 0, "", true, true, true, 0},
      {"-", "-", 0, "", true, true, true, 0},
      {"!xDone", "Done", 0, "", false, true, true, 1},
      {"Print<u<b", "Print", 5, "", false, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    VTreeMenuItem* item = VTreeMenuItem::Create(nullptr);
    item->SetFromItemText(mosa::VString(c.text), true);
    mosa::VString title, key;
    item->GetTitle(title);
    item->GetShortcutKey(key);
    EXPECT_EQ(MenuTestAscii(title), c.title);
    EXPECT_EQ(item->GetStyle(), c.style);
    EXPECT_EQ(MenuTestAscii(key), c.key);
    EXPECT_EQ(item->GetSeparator(), c.separator);
    EXPECT_EQ(item->GetEnabled(), c.enabled);
    EXPECT_EQ(item->GetCheckable(), c.checkable);
    EXPECT_EQ(item->GetChecked(), c.checked);
    item->Release();
  }
}

TEST(TreeMenuItemTest, LeadingControlCharacterKeepsTheRestAsItStands) {
  VTreeMenuItem* item = VTreeMenuItem::Create(nullptr);
  mosa::VString text;
  text.AppendUniChar(1);
  text.AppendString(mosa::VString("A<B/C"));
  item->SetFromItemText(text, true);
  mosa::VString title, key;
  item->GetTitle(title);
  item->GetShortcutKey(key);
  EXPECT_EQ(MenuTestAscii(title), "A<B/C");
  EXPECT_EQ(item->GetStyle(), 0);
  EXPECT_TRUE(key.IsEmpty());
  item->Release();
}

TEST(TreeMenuItemTest, StampRenewalFollowsEachSetterRule) {
  VTreeMenuItem* item = VTreeMenuItem::Create(nullptr);
  EXPECT_TRUE(item->GetEnabled());
  int32_t before = item->GetStamp();
  item->SetMethodName(mosa::VString("M"));
  int32_t first = item->GetStamp();
  item->SetMethodName(mosa::VString("M"));
  EXPECT_GT(first, before);
  EXPECT_GT(item->GetStamp(), first);  // always renews
  item->SetStyle(2);
  int32_t styled = item->GetStamp();
  item->SetStyle(2);
  EXPECT_EQ(item->GetStamp(), styled);  // on change only
  item->SetStandardAction(27);
  EXPECT_EQ(item->GetStamp(), styled);  // never
  EXPECT_EQ(item->GetStandardAction(), 27);
  item->Release();
}

mosa::VValueBag* ItemBag(const char* text, int32_t group, int32_t toolbar, int32_t older) {
  auto* bag = new mosa::VValueBag;
  bag->SetString("String", mosa::VString(text));
  if (toolbar >= 0) bag->SetLong("ToolbarIconID", toolbar);
  if (older >= 0) bag->SetLong("IconID", older);
  auto* custom = new mosa::VValueBag;
  custom->SetLong("Zk_access_group", group);
  bag->AddElement("CustomData", custom);
  custom->Release();
  return bag;
}

TEST(TreeMenuItemTest, LoadingRenumbersOlderGroupsAndReadsOlderIconKey) {
  struct Case {
    int32_t group, expectedGroup, toolbar, older, expectedIcon;
  } cases[] = {
      {3, 15003, -1, 5, 5}, {-2, -15002, 7, 5, 7}, {15001, 15001, 0, 4, 4}, {0, 0, -1, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    mosa::VValueBag* bag = ItemBag("Go", c.group, c.toolbar, c.older);
    VTreeMenuItem* item = VTreeMenuItem::Create(nullptr);
    item->LoadFromBag(*bag, true);
    EXPECT_EQ(item->GetAccessGroup(), c.expectedGroup);
    EXPECT_EQ(item->GetToolbarIconID(), c.expectedIcon);
    item->Release();
    bag->Release();
  }
}

TEST(TreeMenuItemTest, DistantChildWithoutMenuHasSubMenuButResolvesToNull) {
  VTreeMenuItem* item = VTreeMenuItem::Create(nullptr);
  item->SetDistantChildrenID(987654);
  EXPECT_TRUE(item->HasSubMenu());
  EXPECT_EQ(item->RetainSubMenu(), nullptr);
  item->Release();
}

VTreeMenu* MenuOf(std::initializer_list<std::pair<const char*, int32_t>> items) {
  VTreeMenu* menu = VTreeMenu::Create(nullptr, false, false, false, nullptr);
  for (const auto& [text, action] : items) {
    VTreeMenuItem* item = menu->InsertItemWithText(mosa::VString(text), 0, true);
    item->SetStandardAction(action);
    item->Release();
  }
  return menu;
}

std::string VisibleTitle(VTreeMenu* menu, int32_t number) {
  VTreeMenuItem* item = menu->RetainItemByNumber(number, true);
  if (item == nullptr) return "<none>";
  mosa::VString title;
  item->GetTitle(title);
  item->Release();
  return MenuTestAscii(title);
}

TEST(TreeMenuTest, VisibleNumberingSkipsQuitPreferencesAndTheirSeparators) {
  VTreeMenu* a = MenuOf({{"Quit", 27}, {"(-", 0}, {"Open", 0}});
  EXPECT_EQ(VisibleTitle(a, 1), "Open");
  EXPECT_EQ(VisibleTitle(a, 2), "<none>");
  VTreeMenu* b = MenuOf({{"Open", 0}, {"(-", 0}, {"Preferences", 32}});
  EXPECT_EQ(VisibleTitle(b, 1), "Open");
  EXPECT_EQ(VisibleTitle(b, 2), "<none>");
  VTreeMenu* c = MenuOf({{"Open", 0}, {"Save", 0}, {"(-", 0}, {"Quit", 27}});
  EXPECT_EQ(VisibleTitle(c, 1), "Open");
  EXPECT_EQ(VisibleTitle(c, 2), "Save");
  EXPECT_EQ(VisibleTitle(c, 3), "<none>");
  VTreeMenuItem* plain = c->RetainItemByNumber(4, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetStandardAction(), 27);
  plain->Release();
  a->Release();
  b->Release();
  c->Release();
}

TEST(TreeMenuTest, NewMenuStampAndChangedThenInsertTakesCounter) {
  VTreeMenu* menu = VTreeMenu::Create(nullptr, false, false, false, nullptr);
  EXPECT_EQ(menu->GetStamp(), 0);
  EXPECT_TRUE(menu->GetChangedFlag());
  menu->SetChanged(false);
  VTreeMenuItem* item = menu->InsertNewItem(0);
  EXPECT_EQ(menu->GetStamp(), GetMenuChangeStamp());
  EXPECT_TRUE(menu->HasChanges());
  EXPECT_EQ(menu->GetLatestStamp(), GetMenuChangeStamp());
  EXPECT_EQ(menu->GetItemPosition(item), 1);
  menu->RemoveItem(1);
  EXPECT_EQ(menu->CountItems(), 0);
  EXPECT_EQ(menu->GetItemPosition(item), 0);
  item->Release();
  menu->Release();
}

TEST(TreeMenuTest, BagRoundTripGivesNewItemIdsAndKeepsSubMenus) {
  VTreeMenu* menu = MenuOf({{"File", 0}, {"Edit", 0}});
  menu->SetID(3);
  VTreeMenuItem* first = menu->GetItemAt(1);
  VTreeMenu* sub = first->RetainSubMenu();
  ASSERT_NE(sub, nullptr);
  VTreeMenuItem* open = sub->InsertItemWithText(mosa::VString("Open/O"), 0, true);
  open->SetMethodName(mosa::VString("DoOpen"));
  open->Release();
  sub->Release();

  mosa::VValueBag bag;
  menu->SaveToBag(bag);
  EXPECT_TRUE(bag.AttributeExists("CustomDataLong"));
  EXPECT_EQ(bag.GetElementsCount("CustomData"), 1);
  EXPECT_EQ(bag.GetElementsCount("MenuItem"), 2);

  VTreeMenu* loaded = VTreeMenu::Create(nullptr, false, false, false, nullptr);
  loaded->LoadFromBag(bag, true);
  ASSERT_EQ(loaded->CountItems(), 2);
  EXPECT_EQ(loaded->GetID(), 3);
  for (int32_t i = 1; i <= 2; ++i)
    EXPECT_NE(loaded->GetItemAt(i)->GetTreeItem()->GetID(), menu->GetItemAt(i)->GetTreeItem()->GetID());
  VTreeMenu* loadedSub = loaded->GetItemAt(1)->RetainSubMenu();
  ASSERT_NE(loadedSub, nullptr);
  ASSERT_EQ(loadedSub->CountItems(), 1);
  mosa::VString method, key;
  loadedSub->GetItemAt(1)->GetMethodName(method);
  loadedSub->GetItemAt(1)->GetShortcutKey(key);
  EXPECT_EQ(MenuTestAscii(method), "DoOpen");
  EXPECT_EQ(MenuTestAscii(key), "O");
  loadedSub->Release();
  loaded->Release();
  menu->Release();
}

TEST(TreeMenuTest, BagWithoutCustomDataLongLoadsZero) {
  VTreeMenu* menu = VTreeMenu::Create(nullptr, false, false, false, nullptr);
  menu->SetCustomDataLong(9);
  mosa::VValueBag empty;
  menu->LoadFromBag(empty, true);
  EXPECT_EQ(menu->GetCustomDataLong(), 0);
  menu->Release();
}

TEST(TreeMenuTest, CopySharesOrDuplicatesItems) {
  VTreeMenu* source = MenuOf({{"One", 0}});
  VTreeMenu* shared = VTreeMenu::Create(source, true, false, false, nullptr);
  EXPECT_EQ(shared->GetItemAt(1), source->GetItemAt(1));
  EXPECT_EQ(MenuTestAscii(shared->GetSourceReference()), MenuTestAscii(source->GetName()));
  VTreeMenu* copy = VTreeMenu::Create(source, false, true, true, nullptr);
  copy->GetItemAt(1)->SetFromItemText(mosa::VString("Changed"), false);
  mosa::VString title;
  source->GetItemAt(1)->GetTitle(title);
  EXPECT_EQ(MenuTestAscii(title), "One");
  copy->Release();
  shared->Release();
  source->Release();
}

}  // namespace
