#include "app/menus/MenuBarStore.h"

#include <algorithm>

namespace oldmosa {

namespace {

uint32_t ReadListWord(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutListWord(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

bool IsMenuBarListDamaged(const uint8_t* data, size_t size) {
  if (data == nullptr || size <= 2) return true;
  if (size < 4) return true;  // no room for the count
  return uint64_t((size - 4) >> 2) != uint64_t(ReadListWord(data));
}

bool ReadMenuBarList(const uint8_t* data, size_t size, std::vector<int32_t>& ids) {
  ids.clear();
  if (IsMenuBarListDamaged(data, size)) return false;
  const uint32_t count = ReadListWord(data);
  ids.reserve(count);
  for (uint32_t i = 0; i < count; ++i) ids.push_back(int32_t(ReadListWord(data + 4 + 4 * size_t(i))));
  return true;
}

std::vector<uint8_t> WriteMenuBarList(const std::vector<int32_t>& ids) {
  std::vector<uint8_t> data(4 + 4 * ids.size());
  PutListWord(data.data(), uint32_t(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) PutListWord(data.data() + 4 + 4 * i, uint32_t(ids[i]));
  return data;
}

void AppendToMenuBarList(std::vector<uint8_t>& data, int32_t id) {
  std::vector<int32_t> ids;
  if (!ReadMenuBarList(data.data(), data.size(), ids)) ids.clear();
  ids.push_back(id);
  data = WriteMenuBarList(ids);
}

bool RemoveFromMenuBarList(std::vector<uint8_t>& data, int32_t id) {
  std::vector<int32_t> ids;
  if (!ReadMenuBarList(data.data(), data.size(), ids)) return false;
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return false;
  ids.erase(it);
  data = WriteMenuBarList(ids);
  return true;
}

int32_t AllocateMenuID(std::vector<int32_t>& used, int32_t first) {
  std::sort(used.begin(), used.end());
  int32_t value = first;
  while (std::binary_search(used.begin(), used.end(), value)) ++value;
  used.push_back(value);
  return value;
}

}  // namespace oldmosa

#include "app/menus/TreeMenu.h"
#include "platform/mosa/core/VErrorCode.h"

namespace oldmosa {

void LoadStoredMenuBars(IMenuBarResources& resources, bool locked, VZkDatabase* database, LoadedMenuBars& out) {
  const uint32_t kList = mosa::FourCC("LIBA"), kBar = mosa::FourCC("BAZk"), kMenu = mosa::FourCC("MEN4");
  std::vector<uint8_t> list;
  bool hasList = resources.GetMenuBarList(list);
  if (hasList && locked && IsMenuBarListDamaged(list.data(), list.size())) {
    out.removedResources = int32_t(resources.GetResourceIDs(kBar).size() + resources.GetResourceIDs(kMenu).size());
    resources.RemoveAllResources(kBar);
    resources.RemoveAllResources(kMenu);
    list = WriteMenuBarList({});
    resources.WriteMenuBarList(list);
  }
  if (!hasList) return;
  std::vector<int32_t> ids;
  ReadMenuBarList(list.data(), list.size(), ids);  // a damaged list read unlocked gives no bars
  for (int32_t id : ids) {
    mosa::VValueBag bag;
    mosa::VString name;
    resources.ReadBag(kBar, id, bag, name);  // a missing bar reads as an empty one
    VTreeMenu* bar = VTreeMenu::Create(nullptr, false, false, false, database);
    bar->LoadFromBag(bag, true);
    bar->SetDistantName(name);
    out.bars.emplace_back(id, bar);
  }
  for (int32_t id : resources.GetResourceIDs(kMenu)) {
    mosa::VValueBag bag;
    mosa::VString name;
    if (!resources.ReadBag(kMenu, id, bag, name)) continue;
    VTreeMenu* menu = VTreeMenu::Create(nullptr, false, false, false, database);
    menu->LoadFromBag(bag, true);
    out.menus.push_back(menu);
  }
}

void ReleaseLoadedMenuBars(LoadedMenuBars& loaded) {
  for (auto& [id, bar] : loaded.bars) bar->Release();
  for (VTreeMenu* menu : loaded.menus) menu->Release();
  loaded.bars.clear();
  loaded.menus.clear();
}

}  // namespace oldmosa
