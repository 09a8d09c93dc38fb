// The default menu bar of a new structure and its round trip through the stored bag form.
#include <gtest/gtest.h>

#include "app/menus/tests/MenuTestText.h"

#include <string>

#include "app/menus/DefaultMenuBar.h"
#include "app/menus/TreeMenuManager.h"

using namespace oldmosa;

namespace {

TEST(DefaultMenuBarTest, ThreeMenusNamedByIdWithTheirActions) {
  std::vector<VTreeMenu*> menus;
  VTreeMenu* bar = CreateDefaultMenuBar(nullptr, menus);
  EXPECT_EQ(bar->GetID(), 1);
  EXPECT_EQ(bar->GetResourceID(), 1);
  ASSERT_EQ(bar->CountItems(), 3);
  ASSERT_EQ(menus.size(), 3u);
  // Stored without the menus, the bar's items keep naming them.
  mosa::VValueBag bag;
  bar->SaveToBag(bag);
  const mosa::VBagArray* items = bag.GetElements("MenuItem");
  ASSERT_NE(items, nullptr);
  for (int32_t i = 1; i <= items->GetCount(); ++i) EXPECT_EQ(items->GetNth(i)->GetElementsCount("Menu"), 0);
  const int32_t counts[] = {1, 9, 1};
  for (int32_t i = 1; i <= 3; ++i) {
    VTreeMenuItem* title = bar->GetItemAt(i);
    EXPECT_EQ(title->GetDistantChildrenID(), 32000 + i);
    VTreeMenu* sub = title->RetainSubMenu();
    ASSERT_EQ(sub, menus[size_t(i - 1)]);
    EXPECT_EQ(sub->CountItems(), counts[i - 1]);
    sub->Release();
  }
  VTreeMenuItem* quit = menus[0]->GetItemAt(1);
  mosa::VString key, text;
  quit->GetShortcutKey(key);
  quit->GetTitle(text);
  EXPECT_EQ(quit->GetStandardAction(), 27);
  EXPECT_EQ(MenuTestAscii(key), "Q");
  EXPECT_EQ(MenuTestAscii(text), ":xliff:CommonMenuItemQuit");
  EXPECT_TRUE(quit->GetCheckable());
  EXPECT_EQ(quit->GetChecked(), 0);
  EXPECT_TRUE(menus[1]->GetItemAt(2)->GetSeparator());
  EXPECT_TRUE(menus[1]->GetItemAt(2)->GetEnabled());
  EXPECT_EQ(menus[2]->GetItemAt(1)->GetStandardAction(), 35);

  // The Quit item is not shown in a custom bar: the File menu has no visible item.
  VTreeMenuItem* none = menus[0]->RetainItemByNumber(1, true);
  EXPECT_EQ(none, nullptr);

  for (VTreeMenu* menu : menus) menu->Release();
  bar->Release();
}

}  // namespace
