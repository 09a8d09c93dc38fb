#include "app/menus/TreeMenu.h"

#include "app/menus/TreeMenuManager.h"

namespace oldmosa {

VTreeMenu::VTreeMenu(VZkDatabase* database) : fTree(new VTree(database)) { fTree->SetMenuTree(true); }

void VTreeMenu::Register() { fReference = VTreeMenuManager::Get().GetReference(this); }

VTreeMenu* VTreeMenu::Create(const VTreeMenu* source, bool shareItems, bool resolve, bool copySubMenus,
                             VZkDatabase* database) {
  auto* menu = new VTreeMenu(database);
  if (source != nullptr) {
    menu->fSourceReference = source->fReference;
    menu->fTree->SetCustomBag(source->fTree->GetCustomBag());
    menu->fTree->SetCustomLong(source->fTree->GetCustomLong());
    for (int32_t i = 1; i <= source->CountItems(); ++i) {
      VTreeMenuItem* item = source->GetItemAt(i);
      if (item == nullptr) continue;
      if (shareItems) {
        menu->InsertItem(item, i);
      } else {
        VTreeMenuItem* copy = VTreeMenuItem::CreateCopy(*item, resolve, copySubMenus, database);
        menu->InsertItem(copy, i);
        copy->Release();
      }
    }
    menu->fChanged = true;
    menu->fStamp = 0;
  }
  menu->Register();
  return menu;
}

VTreeMenu* VTreeMenu::CreateFromTree(const VTree* tree, VZkDatabase* database) {
  if (tree == nullptr) return Create(nullptr, false, false, false, database);
  auto* menu = new VTreeMenu(database);
  mosa::ReleaseRefCountable(&menu->fTree);
  menu->fTree = new VTree(*tree);
  menu->fTree->SetMenuTree(true);
  for (int32_t i = 1; i <= menu->fTree->CountItems(); ++i) {
    VTreeItem* treeItem = menu->fTree->GetItem(i);
    VTreeMenuItem* item = VTreeMenuItem::CreateForTreeItem(treeItem, database);
    item->Retain();
    menu->fItems[treeItem] = item;
    item->Release();
  }
  menu->Register();
  return menu;
}

VTreeMenu::~VTreeMenu() {
  VTreeMenuManager::Get().Unregister(fReference);
  for (auto& [treeItem, item] : fItems) item->Release();
  fItems.clear();
  mosa::ReleaseRefCountable(&fLastInserted);
  mosa::ReleaseRefCountable(&fTree);
}

void VTreeMenu::Touch() {
  fChanged = true;
  fStamp = NextMenuChangeStamp();
}

void VTreeMenu::InsertItem(VTreeMenuItem* item, int32_t position) {
  if (item == nullptr || item->GetTreeItem() == nullptr) return;
  item->Retain();
  auto [it, inserted] = fItems.emplace(item->GetTreeItem(), item);
  if (!inserted) item->Release();
  fTree->InsertItem(item->GetTreeItem(), position);
  Touch();
}

VTreeMenuItem* VTreeMenu::InsertNewItem(int32_t position) {
  VTreeMenuItem* item = VTreeMenuItem::Create(GetDatabase());
  InsertItem(item, position);
  return item;
}

VTreeMenuItem* VTreeMenu::InsertItemWithText(const mosa::VString& text, int32_t position, bool parseMarkers) {
  VTreeMenuItem* item = VTreeMenuItem::Create(GetDatabase());
  item->SetFromItemText(text, parseMarkers);
  InsertItem(item, position);
  return item;
}

void VTreeMenu::RemoveItem(int32_t position) {
  if (VTreeItem* treeItem = fTree->GetItem(position)) {
    auto it = fItems.find(treeItem);
    if (it != fItems.end()) {
      VTreeMenuItem* item = it->second;
      fItems.erase(it);
      fTree->RemoveItemAt(position, true);
      item->Release();
    } else {
      fTree->RemoveItemAt(position, true);
    }
  }
  Touch();
}

VTreeMenuItem* VTreeMenu::GetItemAt(int32_t position) const {
  VTreeItem* treeItem = fTree->GetItem(position);
  if (treeItem == nullptr) return nullptr;
  auto it = fItems.find(treeItem);
  return it != fItems.end() ? it->second : nullptr;
}

VTreeMenuItem* VTreeMenu::RetainItemByNumber(int32_t number, bool visibleNumbering) const {
  int32_t position = number;
  if (visibleNumbering) {
    auto shown = [this](int32_t j) {
      VTreeMenuItem* item = GetItemAt(j);
      int32_t action = item != nullptr ? item->GetStandardAction() : 0;
      return action != kMenuActionQuit && action != kMenuActionPreferences;
    };
    auto isSeparator = [this](int32_t j) {
      VTreeMenuItem* item = GetItemAt(j);
      return item != nullptr && item->GetSeparator();
    };
    int32_t n = CountItems(), visible = 0;
    position = 0;
    for (int32_t j = 1; j <= n && position == 0; ++j) {
      bool counts;
      if (j == 2 && isSeparator(2))
        counts = shown(1) && (n != 3 || shown(3));
      else if (j == n - 1 && isSeparator(j))
        counts = shown(n);
      else
        counts = shown(j);
      if (counts && ++visible == number) position = j;
    }
  }
  VTreeMenuItem* item = GetItemAt(position);
  if (item != nullptr) item->Retain();
  return item;
}

int32_t VTreeMenu::GetItemPosition(const VTreeMenuItem* item) const {
  if (item == nullptr || item->GetTreeItem() == nullptr || fItems.count(item->GetTreeItem()) == 0) return 0;
  int32_t index = fTree->GetItemIndex(item->GetTreeItem());
  return index > 0 ? index : 0;
}

void VTreeMenu::SetLastInsertedItem(VTreeMenuItem* item) {
  if (item != nullptr) item->Retain();
  mosa::ReleaseRefCountable(&fLastInserted);
  fLastInserted = item;
}

VTreeMenuItem* VTreeMenu::RetainLastInsertedItem() const {
  if (fLastInserted != nullptr) fLastInserted->Retain();
  return fLastInserted;
}

int32_t VTreeMenu::ReadLong(const char* key) const {
  int32_t value = 0;
  if (const mosa::VValueBag* bag = fTree->GetCustomBag()) bag->GetLong(key, value);
  return value;
}

void VTreeMenu::StoreLong(const char* key, int32_t value) {
  mosa::VValueBag** bag = fTree->GetCustomBagAddress();
  if (*bag == nullptr) *bag = new mosa::VValueBag;
  (*bag)->SetLong(key, value);
}

void VTreeMenu::GetDistantName(mosa::VString& name) const {
  if (const mosa::VValueBag* bag = fTree->GetCustomBag()) bag->GetString("DistantName", name);
}

void VTreeMenu::SetDistantName(const mosa::VString& name) {
  mosa::VValueBag** bag = fTree->GetCustomBagAddress();
  if (*bag == nullptr) *bag = new mosa::VValueBag;
  (*bag)->SetString("DistantName", name);
}

void VTreeMenu::SaveToBag(mosa::VValueBag& bag) const {
  bag.SetLong("CustomDataLong", fTree->GetCustomLong());
  if (const mosa::VValueBag* custom = fTree->GetCustomBag()) {
    mosa::VValueBag* copy = custom->Clone();
    bag.AddElement("CustomData", copy);
    copy->Release();
  }
  for (int32_t i = 1; i <= CountItems(); ++i) {
    VTreeMenuItem* item = GetItemAt(i);
    if (item == nullptr) continue;
    auto* itemBag = new mosa::VValueBag;
    item->SaveToBag(*itemBag);
    bag.AddElement("MenuItem", itemBag);
    itemBag->Release();
  }
}

void VTreeMenu::LoadFromBag(const mosa::VValueBag& bag, bool loadSubMenus) {
  int32_t customLong = 0;
  bag.GetLong("CustomDataLong", customLong);
  fTree->SetCustomLong(customLong);
  fTree->SetCustomBag(bag.GetUniqueElement("CustomData"));
  if (const mosa::VBagArray* items = bag.GetElements("MenuItem")) {
    for (int32_t i = 1; i <= items->GetCount(); ++i) {
      VTreeMenuItem* item = VTreeMenuItem::Create(GetDatabase());
      InsertItem(item, 0);
      int32_t id = item->GetTreeItem()->GetID();
      item->LoadFromBag(*items->GetNth(i), loadSubMenus);
      if (id != 0) item->GetTreeItem()->SetID(id);
      item->Release();
    }
  }
}

bool VTreeMenu::HasChanges() const {
  if (fChanged) return true;
  for (const auto& [treeItem, item] : fItems)
    if (item->HasChanges()) return true;
  return false;
}

int32_t VTreeMenu::GetLatestStamp() const {
  int32_t stamp = fStamp;
  for (const auto& [treeItem, item] : fItems)
    if (item->GetLatestStamp() > stamp) stamp = item->GetLatestStamp();
  return stamp;
}

void VTreeMenu::SetChanged(bool on) {
  fChanged = on;
  for (auto& [treeItem, item] : fItems) {
    if (item->HasSubMenu()) {
      if (VTreeMenu* sub = item->RetainSubMenu()) {
        sub->SetChanged(on);
        sub->Release();
      }
    }
    item->SetChanged(on);
  }
}

}  // namespace oldmosa
