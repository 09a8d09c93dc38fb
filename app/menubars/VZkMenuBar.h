// The menu bar of a language process: a root menu whose items hold the bar's menus as
// sub-menus, with the state of the Quit and Preferences commands while it is installed; the
// rule that decides which bar is installed when a process runs, and the stack object that puts
// a process's bar back.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "language/runtime/ProcessMenuBars.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

// The platform menu commands of the Quit and Preferences items.
constexpr MenuCommand kQuitMenuCommand = 0x71756974;   // 'quit'
constexpr MenuCommand kPrefsMenuCommand = 0x70726566;  // 'pref'

class VZkMenuBar : public mosa::VObject, public IProcessMenuBar {
 public:
  // 0: a new empty root menu; 1: a duplicate of the current root menu; 2: the current root menu.
  enum : int32_t { kNewMenu = 0, kDuplicateOfRoot = 1, kCurrentRoot = 2 };
  explicit VZkMenuBar(int32_t kind = kNewMenu);

  // The count starts at 1; a release that would take it below 1 deletes the bar.
  void Retain() override { ++fRefCount; }
  void Release() override;
  int32_t GetRefCount() const { return fRefCount; }

  // Makes the root menu the platform root menu, then sets the 'pref' and 'quit' commands from
  // the stored flags.
  void Install() override;
  bool IsInstalled() const override;
  // Makes the bar the current process's bar.
  void MakeCurrent();

  MenuRef GetRootMenu() const { return fRootMenu; }
  // Depth-first through the root menu and its sub-menus, last item first; null when none.
  MenuRef FindMenu(MenuID menuId) const;
  // beforeId 0 appends the menu as an item of the root; -1 inserts it as a hierarchical menu of
  // the bar; another id inserts it before the item whose sub-menu has that id.
  void InsertMenu(MenuRef menu, MenuID beforeId);
  // The first item (depth-first) whose sub-menu has the id: deleted on the first level, else
  // its sub-menu link is cleared.
  void RemoveMenu(MenuID menuId);
  // The key equivalent of the first item bound to the command.
  void SetCommandKey(MenuCommand command, CharParameter key);

  // The platform command's state when installed, else the stored flag.
  bool IsQuitEnabled() const;
  bool IsPrefsEnabled() const;
  // Stores the flag; when installed, also sets the platform command (enabling sets the key 'Q'
  // or ','). Answers the previous state.
  bool SetQuitEnabled(bool enabled);
  bool SetPrefsEnabled(bool enabled);

  // Saved (item index, enabled) pairs, owned by the bar.
  std::vector<std::pair<int32_t, bool>>& SavedStates() { return fSavedStates; }

  // The bar of process n (0: the main task), null when it has none.
  static VZkMenuBar* OfProcess(int32_t n);

 private:
  ~VZkMenuBar() override;
  bool SetCommandEnabled(MenuCommand command, uint8_t& flag, bool enabled, CharParameter key);

  MenuRef fRootMenu = nullptr;
  bool fOwnsRoot = false;
  int32_t fRefCount = 1;
  uint8_t fQuitEnabled = 1;
  uint8_t fPrefsEnabled = 1;
  std::vector<std::pair<int32_t, bool>> fSavedStates;
};

// ---- The bar of a process
// The bar of process n (0: the main task), null when none (GetProcessMenuBar answers the
// runtime's view of it).
VZkMenuBar* GetProcessZkMenuBar(int32_t n);
VZkMenuBar* GetCurrentProcessMenuBar();
// The current process has a bar and that bar is the installed one.
bool UsesSystemMenuBar();
// Null when the current process uses the installed bar (the menu bar is invalidated), else the
// current process's bar (possibly null).
VZkMenuBar* GetMenuBarToInstall();
// Through the platform's menu list when the current process uses the installed bar, else
// through its bar.
MenuRef GetMenuOfCurrentProcess(MenuID menuId);
void InsertMenuForCurrentProcess(MenuRef menu, MenuID beforeId);
void HiliteMenuOfCurrentProcess(MenuID menuId);

// ---- Quit and Preferences of a process (-1: the current process); false without a bar.
bool EnableQuitCommand(bool enabled, int32_t process = -1);
bool EnablePreferencesCommand(bool enabled, int32_t process = -1);
bool IsQuitCommandEnabled();
bool IsPreferencesCommandEnabled();

// At quit: a hidden menu bar is shown again; the tool bar (when installed) is told before and
// after through the hooks.
struct MenuBarForQuitHooks {
  void (*beforeShowing)() = nullptr;
  void (*afterShowing)() = nullptr;
};
void SetMenuBarForQuitHooks(const MenuBarForQuitHooks& hooks);
void ShowMenuBarForQuit();

// Puts the current process's custom menu bar reference (number and name) back when it ends.
class StMenuBarSaver {
 public:
  StMenuBarSaver();
  ~StMenuBarSaver();
  StMenuBarSaver(const StMenuBarSaver&) = delete;
  StMenuBarSaver& operator=(const StMenuBarSaver&) = delete;

 private:
  int32_t fProcess = -1;
  int32_t fNumber = 0;
  mosa::VString fName;
};

// Installs the bars' factory and the menu services of the runtime and the toolbox host
// (application start-up); Remove undoes it.
void InstallProcessMenuBarServices();
void RemoveProcessMenuBarServices();
// The program's default menu (inserted by the toolbox host's InsertDefaultMenuBar) and its
// menu-bar table (entry n made the current process's bar by InstallMenuBarFromTable);
// the table retains its bars.
void SetDefaultApplicationMenu(MenuRef menu);
void SetMenuBarTableEntry(int32_t number, VZkMenuBar* bar);
void ClearMenuBarTable();
