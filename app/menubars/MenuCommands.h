// Menu-item helpers of the application: item texts and key equivalents, application menu items
// by menu code (menu id << 16 | item), the standard actions of custom menu items and their
// command codes, the Quit and Preferences choices of a process's custom menus, the edit-command
// state, the installation of custom menu bars for a process, and the menus of a modal dialog.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/menubars/TreeMenus.h"
#include "app/menubars/VZkMenuBar.h"

// Default menu choices.
constexpr uint32_t kDefaultQuitChoice = (1400u << 16) | 22;   // menu 1400, item 22
constexpr uint32_t kDefaultPrefsChoice = (1500u << 16) | 18;  // menu 1500, item 18
constexpr int16_t kApplicationMenuId = 1500;
constexpr int16_t kStandardActionQuit = 27;
constexpr int16_t kStandardActionPreferences = 32;

// Edit-command state: index 1 to 40 a standard action, 0 the entry of items without one;
// 255 leaves an action unchanged, 1 enables it, 0 disables it.
using EditCommandState = std::array<uint8_t, 41>;
EditCommandState NewEditCommandState();

// A menu code split into its menu id and item.
inline uint32_t MakeMenuCode(int16_t menuId, int16_t item) { return (uint32_t(uint16_t(menuId)) << 16) | uint16_t(item); }

// ---- Menu items
void InsertItemText(MenuRef menu, const mosa::VString& text, MenuItemIndex after);
void AppendItemText(MenuRef menu, const mosa::VString& text);
void SetItemText(MenuRef menu, MenuItemIndex item, const mosa::VString& text);
MenuRef NewMenuWithTitle(MenuID id, const mosa::VString& title);
// One character: the item's command key (converted to the application encoding when that is
// not Unicode); longer: a key name shown as its glyph (no-command modifier when command is off).
void SetItemKey(MenuRef menu, MenuItemIndex item, bool shift, bool option, bool control, bool command,
                const mosa::VString& key);
// The same on the application's item of a menu code; nothing when there is none.
void SetApplicationItemKey(uint32_t menuCode, bool shift, bool option, bool control, bool command,
                           const mosa::VString& key);
void SetApplicationItemText(uint32_t menuCode, const mosa::VString& text);
void CheckApplicationItem(uint32_t menuCode, bool checked);
// The menu codes of 'QUIT' and 'PREF' go to the current process's Quit and Preferences;
// others enable or disable their item. Answers the previous state (false without item).
bool EnableApplicationMenuItem(uint32_t menuCode, bool enabled);
bool IsApplicationMenuCommandEnabled(uint32_t menuCode);
// The application's menu and item of a menu code; null when none.
MenuRef AskApplicationForMenuItem(uint32_t menuCode, MenuItemIndex* item);
// Whether the choice is that of the first item bound to 'quit' / 'pref' (looked up once).
bool IsQuitChoice(uint32_t choice);
bool IsPreferencesChoice(uint32_t choice);
// Forgets the kept lookups of IsQuitChoice and IsPreferencesChoice (tests).
void ResetKeptMenuChoices();

// ---- Standard actions
// The command code of a standard action (0 when none).
uint32_t ApplicationCommandCode(int16_t action);
// The application's menu code for that command (0 when none).
uint32_t MenuCodeForStandardAction(int16_t action);
// Posts the application's command of a menu choice to the current process; whether it did.
bool PostMenuCommand(int16_t menuId, int16_t item);

// ---- Custom menus of the current process
uint32_t QuitMenuChoice(bool checkEnabled);
uint32_t PreferencesMenuChoice(bool checkEnabled);
void UpdateEditCommands(const EditCommandState& state);
void ApplyEditStateToMenu(VTreeMenu& menu, const EditCommandState& state);
void ReadEditStateFromMenus(const EditCommandState& requested, EditCommandState& state);
// Edit state of the application-mode main window, applied when any action changes.
struct MainWindowEditContext {
  bool mainWindowInFront = false;    // the front non-floating window is the main window
  MenuRef editMenu = nullptr;        // the Edit menu (null: none)
  bool mayReturnToDesign = false;    // the main process loop runs and the user may go back
  bool remoteDatabaseOpen = false;
};
void UpdateEditCommandsForMainWindow(const MainWindowEditContext& context);
bool HasMenuBars();
void ActivateMenuBarOfProcess(int32_t number, const mosa::VString& name, bool keep, bool force, int32_t process = -1);
void RemoveInstalledMenuBar(int32_t number, int32_t process = -1);
void RemoveProcessMenuBars();
void InstallProcessMenuBar(bool keepOld, bool force);

// ---- Menus of a modal dialog
// (menu index or root item index, item index or whether the menu is 1) pairs.
using SavedMenuStates = std::vector<std::pair<int32_t, int32_t>>;
void DisableMenusForModal(VZkMenuBar* bar, int16_t keepMenuId, const EditCommandState& state, SavedMenuStates& saved);
void RestoreMenusAfterModal(VZkMenuBar* bar, const SavedMenuStates& saved);
void DisableRootMenusForModal(VZkMenuBar* bar, SavedMenuStates& saved);
void RestoreRootMenus(VZkMenuBar* bar, const SavedMenuStates& saved);
void DisableRootMenusExcept(VZkMenuBar* bar, int16_t menuId);
void EnableRootMenus(VZkMenuBar* bar);

// What the modal dialog runner does: the current process's bar retained, the root pair when its
// menus include menu 1500, else the custom pair; Quit and Preferences saved. End undoes it.
struct ModalMenusState;
ModalMenusState* BeginModalMenus();
void EndModalMenus(ModalMenusState* state);
