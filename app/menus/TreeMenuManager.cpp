#include "app/menus/TreeMenuManager.h"

#include <algorithm>
#include <string>

#include "app/menus/TreeMenu.h"

namespace oldmosa {

namespace {
VTreeMenuManager* gTreeMenuManager = nullptr;

mosa::UniChar LowerMenuRefUnit(mosa::UniChar c) { return (c >= 'A' && c <= 'Z') ? mosa::UniChar(c - 'A' + 'a') : c; }
}  // namespace

bool VTreeMenuManager::NoCaseLess::operator()(const mosa::VString& a, const mosa::VString& b) const {
  auto va = a.View(), vb = b.View();
  return std::lexicographical_compare(va.begin(), va.end(), vb.begin(), vb.end(), [](mosa::UniChar x, mosa::UniChar y) {
    return LowerMenuRefUnit(x) < LowerMenuRefUnit(y);
  });
}

VTreeMenuManager& VTreeMenuManager::Get() {
  if (gTreeMenuManager == nullptr) gTreeMenuManager = new VTreeMenuManager;
  return *gTreeMenuManager;
}

void VTreeMenuManager::Destroy() {
  delete gTreeMenuManager;
  gTreeMenuManager = nullptr;
}

mosa::VString VTreeMenuManager::MakeUniqueName() {
  ++fCounter;
  std::string digits = std::to_string(fCounter);
  std::string text = "|MR|";
  for (size_t i = 4 + digits.size(); i <= 15; ++i) text += '0';
  text += digits;
  return mosa::VString(text.c_str());
}

mosa::VString VTreeMenuManager::GetReference(VTreeMenu* menu) {
  if (menu == nullptr) return mosa::VString();
  mosa::VString& entry = fReferences[menu];
  if (entry.IsEmpty()) {
    entry = MakeUniqueName();
    fMenus[entry] = menu;
  }
  return entry;
}

VTreeMenu* VTreeMenuManager::FindMenuBarByName(const mosa::VString& reference) const {
  auto it = fMenus.find(reference);
  return it != fMenus.end() ? it->second : nullptr;
}

void VTreeMenuManager::Unregister(const mosa::VString& reference) {
  auto it = fMenus.find(reference);
  if (it == fMenus.end()) return;
  fReferences.erase(it->second);
  fMenus.erase(it);
}

VTreeMenu* VTreeMenuManager::RetainMenuByID(int32_t id) const {
  for (const auto& [menu, reference] : fReferences) {
    if (reference.IsEmpty() || menu->GetDistantID() != id) continue;
    menu->Retain();
    return const_cast<VTreeMenu*>(menu);
  }
  return nullptr;
}

VTreeMenu* VTreeMenuManager::ResolveMenu(const mosa::VString& reference, int32_t number, VTreeMenu* bar,
                                         VTreeMenu* formBar, VTreeMenuItem** outBarItem) const {
  if (!reference.IsEmpty()) {
    VTreeMenu* menu = FindMenuBarByName(reference);
    if (menu != nullptr) menu->Retain();
    return menu;
  }
  int32_t count = bar != nullptr ? bar->CountItems() : 0;
  if (number <= -1) {
    if (bar != nullptr) bar->Retain();
    return bar;
  }
  VTreeMenu* source = bar;
  int32_t position = number;
  if (number == 0 || number > count) {
    if (formBar == nullptr || number == 0) return nullptr;
    source = formBar;
    position = number > 2048 ? number - 2048 : number - count;
  }
  VTreeMenuItem* item = source->GetItemAt(position);
  if (item == nullptr) return nullptr;
  if (outBarItem != nullptr) {
    item->Retain();
    *outBarItem = item;
  }
  return item->RetainSubMenu();
}

int32_t VTreeMenuManager::ResolveItemNumber(const VTreeMenu* menu, int32_t number) {
  if (number != -1 || menu == nullptr) return number;
  VTreeMenuItem* last = menu->RetainLastInsertedItem();
  if (last == nullptr) return 0;
  int32_t position = menu->GetItemPosition(last);
  last->Release();
  return position;
}

void VTreeMenuManager::BeginDialog(int32_t process) {
  if (std::find(fDialogProcesses.begin(), fDialogProcesses.end(), process) == fDialogProcesses.end())
    fDialogProcesses.push_back(process);
}

void VTreeMenuManager::EndDialog(int32_t process) {
  fDialogProcesses.erase(std::remove(fDialogProcesses.begin(), fDialogProcesses.end(), process),
                         fDialogProcesses.end());
}

bool VTreeMenuManager::IsMenuBarFrozen(int32_t process) const {
  if (std::find(fDialogProcesses.begin(), fDialogProcesses.end(), process) != fDialogProcesses.end()) return true;
  return fPopUpOpen;
}

}  // namespace oldmosa
