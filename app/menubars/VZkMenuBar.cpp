#include "app/menubars/VZkMenuBar.h"

#include <algorithm>
#include <map>

#include "app/menubars/MenuCommands.h"
#include "app/menubars/TreeMenus.h"
#include "language/runtime/ProcessScheduler.h"

namespace {

// Depth-first search for a menu id below a menu, last item first; each menu visited once.
MenuRef FindBelow(MenuRef menu, MenuID menuId, std::vector<MenuRef>& seen) {
  if (menu == nullptr || std::find(seen.begin(), seen.end(), menu) != seen.end()) return nullptr;
  seen.push_back(menu);
  for (MenuItemIndex i = CountMenuItems(menu); i >= 1; --i) {
    MenuRef sub = nullptr;
    GetMenuItemHierarchicalMenu(menu, i, &sub);
    if (sub == nullptr) continue;
    if (GetMenuID(sub) == menuId) return sub;
    if (MenuRef found = FindBelow(sub, menuId, seen)) return found;
  }
  return nullptr;
}

// The first item (depth-first, items in order) whose sub-menu has the id.
bool FindItemOfMenu(MenuRef menu, MenuID menuId, std::vector<MenuRef>& seen, MenuRef& outMenu,
                    MenuItemIndex& outItem) {
  if (menu == nullptr || std::find(seen.begin(), seen.end(), menu) != seen.end()) return false;
  seen.push_back(menu);
  const MenuItemIndex count = CountMenuItems(menu);
  for (MenuItemIndex i = 1; i <= count; ++i) {
    MenuRef sub = nullptr;
    GetMenuItemHierarchicalMenu(menu, i, &sub);
    if (sub == nullptr) continue;
    if (GetMenuID(sub) == menuId) {
      outMenu = menu;
      outItem = i;
      return true;
    }
    if (FindItemOfMenu(sub, menuId, seen, outMenu, outItem)) return true;
  }
  return false;
}

MenuRef gDefaultMenu = nullptr;
std::map<int32_t, VZkMenuBar*> gMenuBarTable;

}  // namespace

// ---- VZkMenuBar

VZkMenuBar::VZkMenuBar(int32_t kind) {
  if (kind == kCurrentRoot) {
    fRootMenu = AcquireRootMenu();
  } else if (kind == kDuplicateOfRoot) {
    if (DuplicateMenu(AcquireRootMenu(), &fRootMenu) != noErr) fRootMenu = nullptr;
    fOwnsRoot = fRootMenu != nullptr;
  }
  if (fRootMenu == nullptr) {
    CreateNewMenu(0, 0, &fRootMenu);
    fOwnsRoot = true;
  }
}

// The platform root menu is not counted: the bar disposes only the root menu it made, and never
// while it is the installed one (the platform keeps using it).
VZkMenuBar::~VZkMenuBar() {
  if (fOwnsRoot && !IsInstalled()) DisposeMenu(fRootMenu);
}

void VZkMenuBar::Release() {
  if (--fRefCount < 1) delete this;
}

void VZkMenuBar::Install() {
  if (fRootMenu == nullptr) return;
  SetRootMenu(fRootMenu);
  if (fPrefsEnabled)
    EnableMenuCommand(nullptr, kPrefsMenuCommand);
  else
    DisableMenuCommand(nullptr, kPrefsMenuCommand);
  if (fQuitEnabled)
    EnableMenuCommand(nullptr, kQuitMenuCommand);
  else
    DisableMenuCommand(nullptr, kQuitMenuCommand);
}

bool VZkMenuBar::IsInstalled() const { return fRootMenu != nullptr && AcquireRootMenu() == fRootMenu; }

void VZkMenuBar::MakeCurrent() {
  const int32_t process = GetCurrentProcessNumber();
  if (process >= 0) SetProcessMenuBar(process, this);
}

MenuRef VZkMenuBar::FindMenu(MenuID menuId) const {
  std::vector<MenuRef> seen;
  return FindBelow(fRootMenu, menuId, seen);
}

void VZkMenuBar::InsertMenu(MenuRef menu, MenuID beforeId) {
  if (menu == nullptr || fRootMenu == nullptr) return;
  if (beforeId == 0) {
    Str255 title;
    GetMenuTitle(menu, title);
    const MenuItemIndex count = CountMenuItems(fRootMenu);
    InsertMenuItem(fRootMenu, reinterpret_cast<const unsigned char*>("\x01x"), count);
    SetMenuItemText(fRootMenu, count + 1, title);
    SetMenuItemHierarchicalMenu(fRootMenu, count + 1, menu);
    if (IsInstalled()) SetRootMenu(fRootMenu);
  } else if (beforeId == -1) {
    // A hierarchical menu of this bar: the bar's root is current for the call.
    MenuRef previous = AcquireRootMenu();
    const bool switched = previous != fRootMenu;
    if (switched) SetRootMenu(fRootMenu);
    ::InsertMenu(menu, -1);
    if (switched) SetRootMenu(previous);
  } else {
    const MenuItemIndex count = CountMenuItems(fRootMenu);
    for (MenuItemIndex i = 1; i <= count; ++i) {
      MenuRef sub = nullptr;
      GetMenuItemHierarchicalMenu(fRootMenu, i, &sub);
      if (sub == nullptr || GetMenuID(sub) != beforeId) continue;
      Str255 title;
      GetMenuTitle(menu, title);
      InsertMenuItem(fRootMenu, reinterpret_cast<const unsigned char*>("\x01x"), MenuItemIndex(i - 1));
      SetMenuItemText(fRootMenu, i, title);
      SetMenuItemHierarchicalMenu(fRootMenu, i, menu);
      if (IsInstalled()) SetRootMenu(fRootMenu);
      return;
    }
  }
}

void VZkMenuBar::RemoveMenu(MenuID menuId) {
  std::vector<MenuRef> seen;
  MenuRef owner = nullptr;
  MenuItemIndex item = 0;
  if (!FindItemOfMenu(fRootMenu, menuId, seen, owner, item)) return;
  if (owner == fRootMenu) {
    DeleteMenuItem(owner, item);
    if (IsInstalled()) SetRootMenu(fRootMenu);
  } else {
    SetMenuItemHierarchicalMenu(owner, item, nullptr);
  }
}

void VZkMenuBar::SetCommandKey(MenuCommand command, CharParameter key) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (GetIndMenuItemWithCommandID(fRootMenu, command, 1, &menu, &item) == noErr) SetItemCmd(menu, item, key);
}

bool VZkMenuBar::IsQuitEnabled() const {
  return IsInstalled() ? IsMenuCommandEnabled(nullptr, kQuitMenuCommand) : fQuitEnabled != 0;
}

bool VZkMenuBar::IsPrefsEnabled() const {
  return IsInstalled() ? IsMenuCommandEnabled(nullptr, kPrefsMenuCommand) : fPrefsEnabled != 0;
}

bool VZkMenuBar::SetCommandEnabled(MenuCommand command, uint8_t& flag, bool enabled, CharParameter key) {
  const bool installed = IsInstalled();
  const bool previous = installed ? IsMenuCommandEnabled(nullptr, command) : flag != 0;
  flag = enabled ? 1 : 0;
  if (installed) {
    if (enabled) {
      EnableMenuCommand(nullptr, command);
      SetCommandKey(command, key);
    } else {
      DisableMenuCommand(nullptr, command);
    }
  }
  return previous;
}

bool VZkMenuBar::SetQuitEnabled(bool enabled) { return SetCommandEnabled(kQuitMenuCommand, fQuitEnabled, enabled, 'Q'); }
bool VZkMenuBar::SetPrefsEnabled(bool enabled) {
  return SetCommandEnabled(kPrefsMenuCommand, fPrefsEnabled, enabled, ',');
}

VZkMenuBar* VZkMenuBar::OfProcess(int32_t n) { return dynamic_cast<VZkMenuBar*>(::GetProcessMenuBar(n)); }

// ---- The bar of a process

VZkMenuBar* GetProcessZkMenuBar(int32_t n) { return VZkMenuBar::OfProcess(n); }

VZkMenuBar* GetCurrentProcessMenuBar() {
  const int32_t process = GetCurrentProcessNumber();
  return process >= 0 ? VZkMenuBar::OfProcess(process) : nullptr;
}

bool UsesSystemMenuBar() {
  VZkMenuBar* bar = GetCurrentProcessMenuBar();
  return bar != nullptr && bar->IsInstalled();
}

VZkMenuBar* GetMenuBarToInstall() {
  if (UsesSystemMenuBar()) {
    InvalMenuBar();
    return nullptr;
  }
  return GetCurrentProcessMenuBar();
}

MenuRef GetMenuOfCurrentProcess(MenuID menuId) {
  if (UsesSystemMenuBar()) return GetMenuHandle(menuId);
  VZkMenuBar* bar = GetCurrentProcessMenuBar();
  return bar != nullptr ? bar->FindMenu(menuId) : nullptr;
}

void InsertMenuForCurrentProcess(MenuRef menu, MenuID beforeId) {
  if (UsesSystemMenuBar()) {
    ::InsertMenu(menu, beforeId);
  } else if (VZkMenuBar* bar = GetCurrentProcessMenuBar()) {
    bar->InsertMenu(menu, beforeId);
  }
}

void HiliteMenuOfCurrentProcess(MenuID menuId) {
  if (UsesSystemMenuBar()) HiliteMenu(menuId);
}

// ---- Quit and Preferences

namespace {
VZkMenuBar* BarOf(int32_t process) {
  return process < 0 ? GetCurrentProcessMenuBar() : VZkMenuBar::OfProcess(process);
}
}  // namespace

bool EnableQuitCommand(bool enabled, int32_t process) {
  VZkMenuBar* bar = BarOf(process);
  return bar != nullptr && bar->SetQuitEnabled(enabled);
}

bool EnablePreferencesCommand(bool enabled, int32_t process) {
  VZkMenuBar* bar = BarOf(process);
  return bar != nullptr && bar->SetPrefsEnabled(enabled);
}

bool IsQuitCommandEnabled() {
  VZkMenuBar* bar = GetCurrentProcessMenuBar();
  return bar != nullptr && bar->IsQuitEnabled();
}

bool IsPreferencesCommandEnabled() {
  VZkMenuBar* bar = GetCurrentProcessMenuBar();
  return bar != nullptr && bar->IsPrefsEnabled();
}

// ---- At quit

namespace {
MenuBarForQuitHooks gQuitHooks;
}  // namespace

void SetMenuBarForQuitHooks(const MenuBarForQuitHooks& hooks) { gQuitHooks = hooks; }

void ShowMenuBarForQuit() {
  if (IsMenuBarVisible()) return;
  if (gQuitHooks.beforeShowing != nullptr) gQuitHooks.beforeShowing();
  ShowMenuBar();
  if (gQuitHooks.afterShowing != nullptr) gQuitHooks.afterShowing();
}

// ---- StMenuBarSaver

StMenuBarSaver::StMenuBarSaver() : fProcess(GetCurrentProcessNumber()) {
  if (VTaskTreeMenuBar* installed = GetTreeMenuManager().GetInstalledMenuBarReference(fProcess)) {
    fNumber = installed->number;
    fName = installed->name;
  }
}

StMenuBarSaver::~StMenuBarSaver() {
  if (GetTreeMenuManager().GetInstalledMenuBarReference(fProcess) != nullptr)
    ActivateMenuBarOfProcess(fNumber, fName, false, false, fProcess);
}

// ---- Services of the runtime and the toolbox host

namespace {

IProcessMenuBar* NewEmptyBar() { return new VZkMenuBar(VZkMenuBar::kNewMenu); }

class VZkProcessMenuServices : public IProcessMenuServices {
 public:
  void* BeginModalMenus() override { return ::BeginModalMenus(); }
  void EndModalMenus(void* saved) override { ::EndModalMenus(static_cast<ModalMenusState*>(saved)); }
  void InsertDefaultMenuBar() override {
    if (gDefaultMenu != nullptr) InsertMenuForCurrentProcess(gDefaultMenu, 0);
  }
  void InstallMenuBarFromTable(int32_t number) override {
    auto it = gMenuBarTable.find(number);
    if (it != gMenuBarTable.end()) it->second->MakeCurrent();
  }
  IProcessMenuBar* GetMenuBarToInstall() override { return ::GetMenuBarToInstall(); }
};

VZkProcessMenuServices gServices;
bool gServicesInstalled = false;

}  // namespace

void InstallProcessMenuBarServices() {
  if (gServicesInstalled) return;
  gServicesInstalled = true;
  SetProcessMenuBarFactory(&NewEmptyBar);
  SetProcessMenuServices(&gServices);
}

void RemoveProcessMenuBarServices() {
  if (!gServicesInstalled) return;
  gServicesInstalled = false;
  SetProcessMenuBarFactory(nullptr);
  SetProcessMenuServices(nullptr);
}

void SetDefaultApplicationMenu(MenuRef menu) { gDefaultMenu = menu; }

void SetMenuBarTableEntry(int32_t number, VZkMenuBar* bar) {
  if (bar != nullptr) bar->Retain();
  auto it = gMenuBarTable.find(number);
  if (it != gMenuBarTable.end()) {
    it->second->Release();
    gMenuBarTable.erase(it);
  }
  if (bar != nullptr) gMenuBarTable[number] = bar;
}

void ClearMenuBarTable() {
  for (auto& [number, bar] : gMenuBarTable) bar->Release();
  gMenuBarTable.clear();
}
