// The menu registry: references, lookups, resolving a language command's menu number.
#include <gtest/gtest.h>

#include "app/menus/tests/MenuTestText.h"

#include <string>

#include "app/menus/TreeMenu.h"
#include "app/menus/TreeMenuManager.h"

using namespace oldmosa;

namespace {

TEST(TreeMenuManagerTest, ReferencesArePaddedCountersAndStable) {
  VTreeMenuManager::Destroy();
  VTreeMenu* menu = VTreeMenu::Create(nullptr, false, false, false, nullptr);
  EXPECT_EQ(MenuTestAscii(menu->GetName()), "|MR|000000000001");
  EXPECT_EQ(MenuTestAscii(VTreeMenuManager::Get().GetReference(menu)), "|MR|000000000001");
  for (int i = 2; i < 10; ++i) VTreeMenuManager::Get().MakeUniqueName();
  EXPECT_EQ(MenuTestAscii(VTreeMenuManager::Get().MakeUniqueName()), "|MR|000000000010");
  EXPECT_EQ(VTreeMenuManager::Get().GetReference(nullptr).GetLength(), 0);
  menu->Release();
}

TEST(TreeMenuManagerTest, DestroyedMenusAreForgotten) {
  VTreeMenu* menu = VTreeMenu::Create(nullptr, false, false, false, nullptr);
  menu->SetDistantID(4711);
  mosa::VString reference = menu->GetName();
  EXPECT_EQ(VTreeMenuManager::Get().FindMenuBarByName(reference), menu);
  mosa::VString lower(MenuTestAscii(reference).replace(1, 2, "mr").c_str());
  EXPECT_EQ(VTreeMenuManager::Get().FindMenuBarByName(lower), menu);
  VTreeMenu* found = VTreeMenuManager::Get().RetainMenuByID(4711);
  EXPECT_EQ(found, menu);
  found->Release();
  menu->Release();
  EXPECT_EQ(VTreeMenuManager::Get().FindMenuBarByName(reference), nullptr);
  EXPECT_EQ(VTreeMenuManager::Get().RetainMenuByID(4711), nullptr);
}

VTreeMenu* BarOf(int32_t menus, const char* prefix) {
  VTreeMenu* bar = VTreeMenu::Create(nullptr, false, false, false, nullptr);
  for (int32_t i = 1; i <= menus; ++i) {
    VTreeMenuItem* item = bar->InsertItemWithText(mosa::VString((prefix + std::to_string(i)).c_str()), 0, false);
    VTreeMenu* sub = item->RetainSubMenu();
    sub->SetDistantName(mosa::VString((prefix + std::to_string(i)).c_str()));
    sub->Release();
    item->Release();
  }
  return bar;
}

std::string Resolved(VTreeMenu* bar, VTreeMenu* form, int32_t number) {
  VTreeMenuItem* barItem = nullptr;
  VTreeMenu* menu = VTreeMenuManager::Get().ResolveMenu(mosa::VString(), number, bar, form, &barItem);
  if (menu == nullptr) return "null";
  std::string name;
  if (menu == bar) {
    name = "bar";
  } else {
    mosa::VString text;
    barItem->GetTitle(text);
    name = MenuTestAscii(text);
  }
  if (barItem != nullptr) barItem->Release();
  menu->Release();
  return name;
}

TEST(TreeMenuManagerTest, ResolveMenuNumbersBarThenFormBar) {
  VTreeMenu* bar = BarOf(5, "M");
  VTreeMenu* form = BarOf(2, "F");
  struct {
    int32_t number;
    const char* expected;
  } cases[] = {{-1, "bar"}, {0, "null"}, {1, "M1"}, {5, "M5"}, {6, "F1"}, {7, "F2"},
               {8, "null"}, {2049, "F1"}, {2050, "F2"}, {2051, "null"}};
  for (const auto& c : cases) EXPECT_EQ(Resolved(bar, form, c.number), c.expected) << c.number;
  EXPECT_EQ(Resolved(bar, nullptr, 6), "null");
  VTreeMenu* byName = VTreeMenuManager::Get().ResolveMenu(form->GetName(), 3, bar, nullptr);
  EXPECT_EQ(byName, form);
  byName->Release();
  form->Release();
  bar->Release();
}

TEST(TreeMenuManagerTest, ItemNumberMinusOneIsLastInsertedItem) {
  VTreeMenu* menu = VTreeMenu::Create(nullptr, false, false, false, nullptr);
  EXPECT_EQ(VTreeMenuManager::ResolveItemNumber(menu, -1), 0);
  EXPECT_EQ(VTreeMenuManager::ResolveItemNumber(menu, 4), 4);
  menu->InsertNewItem(0)->Release();
  VTreeMenuItem* second = menu->InsertNewItem(0);
  menu->SetLastInsertedItem(second);
  EXPECT_EQ(VTreeMenuManager::ResolveItemNumber(menu, -1), 2);
  second->Release();
  menu->Release();
}

TEST(TreeMenuManagerTest, MenuChoiceSplitsWithSignedDivision) {
  EXPECT_EQ(MenuChoiceMenu(1400 * 65536 + 22), 1400);
  EXPECT_EQ(MenuChoiceItem(1400 * 65536 + 22), 22);
  EXPECT_EQ(MenuChoiceMenu(-65536 * 3 - 2), -3);
  EXPECT_EQ(MenuChoiceItem(-65536 * 3 - 2), -2);
}

TEST(TreeMenuManagerTest, FrozenWhileInDialogOrPopUp) {
  VTreeMenuManager& manager = VTreeMenuManager::Get();
  EXPECT_FALSE(manager.IsMenuBarFrozen(3));
  manager.BeginDialog(3);
  manager.BeginDialog(3);
  EXPECT_TRUE(manager.IsMenuBarFrozen(3));
  manager.EndDialog(3);
  EXPECT_FALSE(manager.IsMenuBarFrozen(3));
  manager.SetPopUpOpen(true);
  EXPECT_TRUE(manager.IsMenuBarFrozen(3));
  manager.SetPopUpOpen(false);
}

}  // namespace
