// Menu bars read from a pseudo-resource container (held in memory), damaged bags included.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "app/menus/DefaultMenuBar.h"
#include "app/menus/PseudoResMenuBars.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VPtrStream.h"
#include "resources/pseudo/CPseudoResContainer.h"

using namespace oldmosa;

namespace {

class MemoryContainer : public CPseudoResContainer {
 public:
  MemoryContainer() : CPseudoResContainer(nullptr, false, nullptr) {}
  std::map<uint32_t, std::map<int32_t, std::vector<uint8_t>>> data;

  int16_t FillResourceIDs(uint32_t type, std::vector<int32_t>& ids) override {
    ids.clear();
    for (const auto& [id, bytes] : data[type]) ids.push_back(id);
    return 0;
  }
  int16_t ReadResourceData(uint32_t type, int32_t id, uint32_t, mosa::VBlob& blob, bool* needsSwap) override {
    auto it = data[type].find(id);
    if (it == data[type].end()) return kPseudoResMissing;
    if (needsSwap != nullptr) *needsSwap = false;
    blob.SetSize(int64_t(it->second.size()));
    if (!it->second.empty()) blob.PutData(it->second.data(), int64_t(it->second.size()), 0);
    return 0;
  }
  int16_t RemoveResourcesOfType(uint32_t type) override {
    data.erase(type);
    return 0;
  }
  int16_t WriteResourceData(uint32_t type, int32_t id, const void* bytes, int32_t length, uint32_t*) override {
    const auto* p = static_cast<const uint8_t*>(bytes);
    data[type][id].assign(p, p + length);
    return 0;
  }

  void PutBag(uint32_t type, int32_t id, const mosa::VValueBag& bag) {
    mosa::VPtrStream s;
    ASSERT_EQ(s.OpenWriting(), mosa::VE_OK);
    ASSERT_EQ(bag.WriteToStream(&s), mosa::VE_OK);
    const auto* p = static_cast<const uint8_t*>(s.GetDataPtr());
    data[type][id].assign(p, p + s.GetDataSize());
    s.CloseWriting();
  }
};

TEST(PseudoResMenuBarsTest, StoredBarsLoadAndBadBagsAreSkipped) {
  MemoryContainer container;
  std::vector<VTreeMenu*> menus;
  VTreeMenu* bar = CreateDefaultMenuBar(nullptr, menus);
  mosa::VValueBag barBag;
  bar->SaveToBag(barBag);
  container.PutBag(mosa::FourCC("BAZk"), 1, barBag);
  for (VTreeMenu* menu : menus) {
    mosa::VValueBag bag;
    menu->SaveToBag(bag);
    container.PutBag(mosa::FourCC("MEN4"), menu->GetDistantID(), bag);
    menu->Release();
  }
  bar->Release();
  container.data[mosa::FourCC("MEN4")][32100] = {0xFF, 0x01, 0x02};  // not a bag
  container.data[mosa::FourCC("MEN4")][32101] = {};                   // empty
  container.data[mosa::FourCC("LIBA")][128] = WriteMenuBarList({1});

  PseudoResMenuBarResources resources(&container);
  LoadedMenuBars loaded;
  LoadStoredMenuBars(resources, true, nullptr, loaded);
  ASSERT_EQ(loaded.bars.size(), 1u);
  EXPECT_EQ(loaded.bars[0].second->CountItems(), 3);
  EXPECT_EQ(loaded.menus.size(), 3u);
  ReleaseLoadedMenuBars(loaded);

  // A damaged list at a locked load: every bar and menu goes, the list is emptied in place.
  container.data[mosa::FourCC("LIBA")][128] = {1, 0, 0};
  LoadStoredMenuBars(resources, true, nullptr, loaded);
  EXPECT_EQ(loaded.removedResources, 6);
  EXPECT_TRUE(container.data[mosa::FourCC("BAZk")].empty());
  EXPECT_TRUE(container.data[mosa::FourCC("MEN4")].empty());
  EXPECT_EQ(container.data[mosa::FourCC("LIBA")][128], (std::vector<uint8_t>{0, 0, 0, 0}));
  ReleaseLoadedMenuBars(loaded);
}

}  // namespace
