// The link between command codes and menu items, and the enabling of commands.
#include <array>

#include "app/commands/ApplicationCommands.h"
#include "app/queries/WebServerHost.h"
#include "app/menubars/MenuCommands.h"
#include "app/menus/MenuChoiceCommands.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VZkApplication.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/core/VErrorCode.h"

using mosa::FourCC;

namespace {

struct EditItems {
  uint32_t command;
  int16_t applicationItem;  // item of menu 1500
  int16_t editItem;         // item of menu 1704, 0 for none
};
constexpr std::array<EditItems, 9> kEditItems{{
    {FourCC("UNDO"), 1, 1},
    {FourCC("REDO"), 2, 2},
    {FourCC("CUT "), 4, 4},
    {FourCC("COPY"), 5, 5},
    {FourCC("PAST"), 6, 6},
    {FourCC("CLER"), 7, 7},
    {FourCC("SLAL"), 8, 8},
    {FourCC("DUPL"), 9, 0},
    {FourCC("CLIP"), 16, 10},
}};

bool IsDesignProcess(int32_t process) { return gDesignProcessNumber >= 0 && process == gDesignProcessNumber; }

// The menu and item of a code, checked against the menu's item count.
MenuRef MenuItemOfCode(MenuRef menu, uint32_t menuCode, MenuItemIndex* item) {
  const int32_t n = int32_t(menuCode & 0xFFFF);
  if (menu == nullptr || menuCode < 0x10000 || n < 1 || n > CountMenuItems(menu)) return nullptr;
  *item = MenuItemIndex(n);
  return menu;
}

}  // namespace

ApplicationCommandHooks& GetApplicationCommandHooks() {
  // The web server's commands run by default; the rest waits for their subsystems.
  static ApplicationCommandHooks hooks = [] {
    ApplicationCommandHooks h;
    h.runCommand = [](uint32_t command, int16_t value) {
      if (command == FourCC("WEBS") || command == FourCC("WEBT")) RunWebServerCommand(command, value);
    };
    return h;
  }();
  return hooks;
}

// ---- Core definitions

uint32_t VZkCoreApplication::GetMenuCodeForCommand(uint32_t) { return 0; }

uint32_t VZkCoreApplication::GetCommandForMenuCode(uint32_t, int16_t* value, intptr_t* target) {
  if (value != nullptr) *value = 0;
  if (target != nullptr) *target = 0;
  return 0;
}

MenuRef VZkCoreApplication::GetMenuHandleForCode(uint32_t menuCode, MenuItemIndex* item) {
  MenuItemIndex found = 0;
  MenuRef menu = MenuItemOfCode(GetMenuHandle(MenuID(int16_t(menuCode >> 16))), menuCode, &found);
  if (item != nullptr) *item = found;
  return menu;
}

bool VZkCoreApplication::EnableCommand(uint32_t, bool, bool*) { return false; }

// ---- The application's definitions

uint32_t VZkApplication::GetMenuCodeForCommand(uint32_t command) {
  const int32_t process = GetCurrentProcessNumber();
  if (command == FourCC("QUIT") || command == FourCC("PREF")) {
    if (!IsDesignProcess(process) && !(process == 1 && gApplicationModeFlag != 0)) return 0;
    return command == FourCC("QUIT") ? kDefaultQuitChoice : kDefaultPrefsChoice;
  }
  for (const EditItems& e : kEditItems) {
    if (e.command != command) continue;
    const ApplicationCommandHooks& hooks = GetApplicationCommandHooks();
    const bool toolBarProcess = hooks.isToolBarInstalled != nullptr && hooks.isToolBarInstalled() &&
                                hooks.timerProcess != nullptr && hooks.timerProcess() == process;
    if (IsDesignProcess(process) || toolBarProcess || GetMenuOfCurrentProcess(kApplicationMenuId) != nullptr)
      return MakeMenuCode(kApplicationMenuId, e.applicationItem);
    if (GetMenuOfCurrentProcess(1704) != nullptr) return e.editItem != 0 ? MakeMenuCode(1704, e.editItem) : 0;
    return 0;
  }
  return 0;
}

uint32_t VZkApplication::GetCommandForMenuCode(uint32_t menuCode, int16_t* value, intptr_t* target) {
  if (value != nullptr) *value = 0;
  if (target != nullptr) *target = 0;
  int32_t parameter = 0, flag = 0;
  if (uint32_t command = oldmosa::GetCommandForMenuChoice(int32_t(menuCode), &parameter, &flag)) {
    if (value != nullptr) *value = int16_t(parameter);
    if (target != nullptr) *target = intptr_t(flag);
    return command;
  }
  const int16_t menuId = int16_t(menuCode >> 16);
  const int16_t item = int16_t(menuCode & 0xFFFF);
  for (const EditItems& e : kEditItems)
    if ((menuId == kApplicationMenuId && item == e.applicationItem) || (menuId == 1704 && e.editItem != 0 && item == e.editItem))
      return e.command;
  return 0;
}

MenuRef VZkApplication::GetMenuHandleForCode(uint32_t menuCode, MenuItemIndex* item) {
  MenuItemIndex found = 0;
  const MenuID id = MenuID(int16_t(menuCode >> 16));
  MenuRef menu = GetMenuOfCurrentProcess(id);
  if (menu == nullptr) menu = GetMenuHandle(id);
  menu = MenuItemOfCode(menu, menuCode, &found);
  if (item != nullptr) *item = found;
  return menu;
}

bool VZkApplication::EnableCommand(uint32_t command, bool enable, bool* changed) {
  if (command == FourCC("QUIT") || command == FourCC("PREF")) {
    const bool previous = command == FourCC("QUIT") ? EnableQuitCommand(enable) : EnablePreferencesCommand(enable);
    if (changed != nullptr && previous != enable) *changed = true;
    return previous;
  }
  const uint32_t menuCode = GetMenuCodeForCommand(command);
  if (menuCode == 0) return false;
  return EnableApplicationMenuItem(menuCode, enable);
}
