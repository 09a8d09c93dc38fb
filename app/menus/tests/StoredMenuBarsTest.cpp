// Loading a structure's stored menu bars, and the reset of a damaged list.
#include <gtest/gtest.h>

#include <map>

#include "app/menus/DefaultMenuBar.h"
#include "app/menus/MenuBarStore.h"
#include "app/menus/tests/MenuTestText.h"
#include "platform/mosa/core/VErrorCode.h"

using namespace oldmosa;

namespace {

// Resources held in memory: type -> id -> (bag, name).
class MemoryMenuResources : public IMenuBarResources {
 public:
  bool hasList = true;
  std::vector<uint8_t> list;
  std::map<uint32_t, std::map<int32_t, std::pair<mosa::VValueBag, mosa::VString>>> stored;

  bool GetMenuBarList(std::vector<uint8_t>& bytes) override {
    bytes = list;
    return hasList;
  }
  void WriteMenuBarList(const std::vector<uint8_t>& bytes) override { list = bytes; }
  std::vector<int32_t> GetResourceIDs(uint32_t type) override {
    std::vector<int32_t> ids;
    for (const auto& [id, entry] : stored[type]) ids.push_back(id);
    return ids;
  }
  void RemoveAllResources(uint32_t type) override { stored.erase(type); }
  bool ReadBag(uint32_t type, int32_t id, mosa::VValueBag& bag, mosa::VString& name) override {
    auto it = stored[type].find(id);
    if (it == stored[type].end() || it->second.first.IsEmpty()) return false;
    bag = it->second.first;
    name = it->second.second;
    return true;
  }

  // The default bar and its menus stored as the menu-bar editor would.
  void StoreDefaultBar() {
    std::vector<VTreeMenu*> menus;
    VTreeMenu* bar = CreateDefaultMenuBar(nullptr, menus);
    bar->SaveToBag(stored[mosa::FourCC("BAZk")][1].first);
    stored[mosa::FourCC("BAZk")][1].second = mosa::VString("MenuEditorNewBar1");
    for (VTreeMenu* menu : menus) {
      menu->SaveToBag(stored[mosa::FourCC("MEN4")][menu->GetDistantID()].first);
      menu->Release();
    }
    bar->Release();
    list = oldmosa::WriteMenuBarList({1});
  }
};

TEST(StoredMenuBarsTest, DefaultBarRoundTripsThroughTheStore) {
  MemoryMenuResources resources;
  resources.StoreDefaultBar();
  LoadedMenuBars loaded;
  LoadStoredMenuBars(resources, true, nullptr, loaded);
  ASSERT_EQ(loaded.bars.size(), 1u);
  ASSERT_EQ(loaded.menus.size(), 3u);
  VTreeMenu* bar = loaded.bars[0].second;
  mosa::VString name;
  bar->GetDistantName(name);
  EXPECT_EQ(MenuTestAscii(name), "MenuEditorNewBar1");
  EXPECT_EQ(bar->GetID(), 1);
  ASSERT_EQ(bar->CountItems(), 3);
  VTreeMenu* edit = bar->GetItemAt(2)->RetainSubMenu();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetDistantID(), 32002);
  EXPECT_EQ(edit->CountItems(), 9);
  edit->Release();
  EXPECT_EQ(loaded.removedResources, 0);
  ReleaseLoadedMenuBars(loaded);
}

TEST(StoredMenuBarsTest, DamagedListIsResetOnlyWhenLocked) {
  const std::vector<std::vector<uint8_t>> damaged{{0, 0, 0}, {2, 0, 0, 0, 1, 0, 0, 0}};
  for (const auto& bytes : damaged) {
    MemoryMenuResources resources;
    resources.StoreDefaultBar();
    resources.list = bytes;
    LoadedMenuBars loaded;
    LoadStoredMenuBars(resources, false, nullptr, loaded);
    EXPECT_TRUE(loaded.bars.empty());
    EXPECT_EQ(resources.GetResourceIDs(mosa::FourCC("BAZk")).size(), 1u);
    ReleaseLoadedMenuBars(loaded);

    LoadStoredMenuBars(resources, true, nullptr, loaded);
    EXPECT_EQ(loaded.removedResources, 4);
    EXPECT_TRUE(loaded.bars.empty());
    EXPECT_TRUE(loaded.menus.empty());
    EXPECT_TRUE(resources.GetResourceIDs(mosa::FourCC("BAZk")).empty());
    EXPECT_TRUE(resources.GetResourceIDs(mosa::FourCC("MEN4")).empty());
    EXPECT_EQ(resources.list, (std::vector<uint8_t>{0, 0, 0, 0}));
    ReleaseLoadedMenuBars(loaded);
  }
}

TEST(StoredMenuBarsTest, NoListMeansNoBarsAndEmptyListIsValid) {
  MemoryMenuResources resources;
  resources.StoreDefaultBar();
  resources.hasList = false;
  LoadedMenuBars loaded;
  LoadStoredMenuBars(resources, true, nullptr, loaded);
  EXPECT_TRUE(loaded.bars.empty());
  EXPECT_TRUE(loaded.menus.empty());
  resources.hasList = true;
  resources.list = {0, 0, 0, 0};
  LoadStoredMenuBars(resources, true, nullptr, loaded);
  EXPECT_EQ(loaded.removedResources, 0);
  EXPECT_TRUE(loaded.bars.empty());
  EXPECT_EQ(loaded.menus.size(), 3u);  // the menus stay stored and load on their own
  ReleaseLoadedMenuBars(loaded);
}

}  // namespace
