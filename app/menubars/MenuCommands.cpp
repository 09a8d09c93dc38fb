#include "app/menubars/MenuCommands.h"

#include <algorithm>
#include <string>

#include "app/startup/RunLoop.h"
#include "app/startup/VZkCoreApplication.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/menus/PascalText.h"
#include "platform/mac/script/ScriptManager.h"
#include "platform/mosa/core/VErrorCode.h"

namespace {

using mosa::FourCC;

VZkCoreApplication* App() { return VZkCoreApplication::Get(); }

uint32_t AppMenuCodeForCommand(uint32_t command) {
  return App() != nullptr ? App()->GetMenuCodeForCommand(command) : 0;
}

void ToPascal(const mosa::VString& text, Str255 out) {
  mac::ToPascal(std::u16string(text.View()), out);
}

// The current process is the design process, or process 1 in design mode.
bool InDesignEnvironment() {
  const int32_t process = GetCurrentProcessNumber();
  if (gDesignProcessNumber >= 0 && process == gDesignProcessNumber) return true;
  return process == 1 && gApplicationModeFlag == 0;
}

int32_t ProcessOrCurrent(int32_t process) { return process < 0 ? GetCurrentProcessNumber() : process; }

// The item's attribute set by SetItemKey.
constexpr MenuItemAttributes kItemKeySetAttribute = 512;

// Key names shown as glyphs in menus.
struct KeyGlyph {
  const char* name;
  int16_t glyph;
};
constexpr KeyGlyph kKeyGlyphs[] = {
    {"tab", 0x02},        {"enter", 0x04},     {"space", 0x09},      {"forward delete", 0x0A},
    {"return", 0x0B},     {"delete", 0x17},    {"backspace", 0x17},  {"escape", 0x1B},
    {"clear", 0x1C},      {"page up", 0x62},   {"left arrow", 0x64}, {"right arrow", 0x65},
    {"home", 0x66},       {"help", 0x67},      {"up arrow", 0x68},   {"end", 0x69},
    {"down arrow", 0x6A}, {"page down", 0x6B}, {"f1", 0x6F},         {"f2", 0x70},
    {"f3", 0x71},         {"f4", 0x72},        {"f5", 0x73},         {"f6", 0x74},
    {"f7", 0x75},         {"f8", 0x76},        {"f9", 0x77},         {"f10", 0x78},
    {"f11", 0x79},        {"f12", 0x7A},       {"f13", 0x87},        {"f14", 0x88},
    {"f15", 0x89},
};

// The character set of an application text encoding for its key conversion.
mosa::CharSet CharSetOfEncoding(uint32_t encoding) {
  switch (encoding) {
    case 0: return mosa::VTC_MacOSAnsi;
    case 1: return mosa::VTC_ShiftJIS;
    case 2: return mosa::VTC_Big5;
    case 3: return mosa::VTC_EUC_KR;
    case 25: return mosa::VTC_GB2312;
    default: return mosa::VTC_SystemCharSet;
  }
}

}  // namespace

// The glyph of a key name (case ignored); 0 when the key has no glyph of its own.
int16_t KeyGlyphForName(const mosa::VString& name) {
  std::string lower;
  for (char16_t c : name.View()) lower += c < 128 ? char(std::tolower(int(c))) : '?';
  for (const KeyGlyph& k : kKeyGlyphs)
    if (lower == k.name) return k.glyph;
  return 0;
}

EditCommandState NewEditCommandState() {
  EditCommandState state;
  state.fill(255);
  return state;
}

// ---- Menu items

void InsertItemText(MenuRef menu, const mosa::VString& text, MenuItemIndex after) {
  if (menu == nullptr) return;
  InsertMenuItem(menu, reinterpret_cast<const unsigned char*>("\x01x"), after);
  const MenuItemIndex item = std::min<MenuItemIndex>(MenuItemIndex(after + 1), CountMenuItems(menu));
  SetItemText(menu, item, text);
}

void AppendItemText(MenuRef menu, const mosa::VString& text) { InsertItemText(menu, text, CountMenuItems(menu)); }

void SetItemText(MenuRef menu, MenuItemIndex item, const mosa::VString& text) {
  Str255 pascal;
  ToPascal(text, pascal);
  SetMenuItemText(menu, item, pascal);
}

MenuRef NewMenuWithTitle(MenuID id, const mosa::VString& title) {
  MenuRef menu = nullptr;
  if (CreateNewMenu(id, 0, &menu) != noErr) return nullptr;
  Str255 pascal;
  ToPascal(title, pascal);
  SetMenuTitle(menu, pascal);
  return menu;
}

void SetItemKey(MenuRef menu, MenuItemIndex item, bool shift, bool option, bool control, bool command,
                const mosa::VString& key) {
  if (menu == nullptr || item == 0 || item > CountMenuItems(menu)) return;
  UInt8 modifiers = kMenuNoModifiers;
  if (key.GetLength() == 1) {
    uint32_t code = key.GetUniChar(1);
    const uint32_t encoding = GetApplicationTextEncoding();
    if (encoding != 0x100 && code > 127) {
      std::string bytes;
      if (key.ToBlock(bytes, CharSetOfEncoding(encoding))) {
        if (bytes.size() == 1)
          code = uint8_t(bytes[0]);
        else if (bytes.size() == 2)
          code = uint32_t(uint8_t(bytes[0])) | (uint32_t(uint8_t(bytes[1])) << 8);
      }
    }
    SetItemCmd(menu, item, CharParameter(code));
  } else if (key.GetLength() > 1) {
    SetMenuItemKeyGlyph(menu, item, KeyGlyphForName(key));
    if (!command) modifiers |= kMenuNoCommandModifier;
  }
  if (shift) modifiers |= kMenuShiftModifier;
  if (option) modifiers |= kMenuOptionModifier;
  if (control) modifiers |= kMenuControlModifier;
  SetMenuItemModifiers(menu, item, modifiers);
  ChangeMenuItemAttributes(menu, item, kItemKeySetAttribute, 0);
}

MenuRef AskApplicationForMenuItem(uint32_t menuCode, MenuItemIndex* item) {
  if (item != nullptr) *item = 0;
  if (App() == nullptr) return nullptr;
  MenuItemIndex found = 0;
  MenuRef menu = App()->GetMenuHandleForCode(menuCode, &found);
  if (menu == nullptr || found == 0) return nullptr;
  if (item != nullptr) *item = found;
  return menu;
}

void SetApplicationItemKey(uint32_t menuCode, bool shift, bool option, bool control, bool command,
                           const mosa::VString& key) {
  MenuItemIndex item = 0;
  if (MenuRef menu = AskApplicationForMenuItem(menuCode, &item)) SetItemKey(menu, item, shift, option, control, command, key);
}

void SetApplicationItemText(uint32_t menuCode, const mosa::VString& text) {
  MenuItemIndex item = 0;
  if (MenuRef menu = AskApplicationForMenuItem(menuCode, &item)) SetItemText(menu, item, text);
}

void CheckApplicationItem(uint32_t menuCode, bool checked) {
  MenuItemIndex item = 0;
  if (MenuRef menu = AskApplicationForMenuItem(menuCode, &item)) CheckMenuItem(menu, item, checked);
}

bool EnableApplicationMenuItem(uint32_t menuCode, bool enabled) {
  if (menuCode != 0 && menuCode == AppMenuCodeForCommand(FourCC("QUIT"))) return EnableQuitCommand(enabled);
  if (menuCode != 0 && menuCode == AppMenuCodeForCommand(FourCC("PREF"))) return EnablePreferencesCommand(enabled);
  MenuItemIndex item = 0;
  MenuRef menu = AskApplicationForMenuItem(menuCode, &item);
  if (menu == nullptr) return false;
  const bool previous = IsMenuItemEnabled(menu, item);
  if (enabled)
    EnableMenuItem(menu, item);
  else
    DisableMenuItem(menu, item);
  return previous;
}

bool IsApplicationMenuCommandEnabled(uint32_t menuCode) {
  if (menuCode != 0 && menuCode == AppMenuCodeForCommand(FourCC("QUIT")))
    return IsMenuCommandEnabled(nullptr, kQuitMenuCommand);
  if (menuCode != 0 && menuCode == AppMenuCodeForCommand(FourCC("PREF")))
    return IsMenuCommandEnabled(nullptr, kPrefsMenuCommand);
  MenuItemIndex item = 0;
  MenuRef menu = AskApplicationForMenuItem(menuCode, &item);
  return menu != nullptr && IsMenuItemEnabled(menu, item);
}

namespace {
struct KeptChoice {
  bool known = false;
  uint32_t choice = 0;
};
KeptChoice gQuitChoice, gPrefsChoice;

uint32_t CommandChoice(KeptChoice& kept, MenuCommand command) {
  if (!kept.known) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) == noErr)
      kept.choice = MakeMenuCode(GetMenuID(menu), int16_t(item));
    kept.known = true;
  }
  return kept.choice;
}
}  // namespace

bool IsQuitChoice(uint32_t choice) { return choice == CommandChoice(gQuitChoice, kQuitMenuCommand); }
bool IsPreferencesChoice(uint32_t choice) { return choice == CommandChoice(gPrefsChoice, kPrefsMenuCommand); }
void ResetKeptMenuChoices() { gQuitChoice = gPrefsChoice = KeptChoice(); }

// ---- Standard actions

uint32_t ApplicationCommandCode(int16_t action) {
  switch (action) {
    case 17: return FourCC("UNDO");
    case 18: return FourCC("CUT ");
    case 19: return FourCC("COPY");
    case 20: return FourCC("PAST");
    case 21: return FourCC("CLER");
    case 22: return FourCC("SLAL");
    case 23: return FourCC("CLIP");
    case 27: return FourCC("QUIT");
    case 31: return FourCC("REDO");
    case 32: return FourCC("PREF");
    case 34: return FourCC("DUPL");
    default: return 0;
  }
}

uint32_t MenuCodeForStandardAction(int16_t action) {
  const uint32_t command = ApplicationCommandCode(action);
  return command != 0 ? AppMenuCodeForCommand(command) : 0;
}

bool PostMenuCommand(int16_t menuId, int16_t item) {
  if (App() == nullptr) return false;
  int16_t value = 0;
  intptr_t target = 0;
  const uint32_t command = App()->GetCommandForMenuCode(MakeMenuCode(menuId, item), &value, &target);
  if (command == 0) return false;
  PostProcessMessageEvent(GetCurrentProcessNumber(), command, value, target);
  return true;
}

// ---- Custom menus

namespace {

// The last menu of the bar that holds an item of the action gives the choice.
uint32_t SearchChoice(const VTreeMenuBar* bar, int16_t action, bool checkEnabled, MenuCommand command) {
  if (bar == nullptr) return 0;
  uint32_t choice = 0;
  for (const auto& menu : bar->menus) {
    if (menu == nullptr) continue;
    for (size_t i = 0; i < menu->items.size(); ++i) {
      if (menu->items[i].standardAction != action) continue;
      choice = MakeMenuCode(menu->id, int16_t(i + 1));
      if (checkEnabled && !IsMenuCommandEnabled(nullptr, command)) choice = 0;
      break;
    }
  }
  return choice;
}

uint32_t StandardChoice(int16_t action, bool checkEnabled) {
  const bool quit = action == kStandardActionQuit;
  const MenuCommand command = quit ? kQuitMenuCommand : kPrefsMenuCommand;
  const int32_t process = GetCurrentProcessNumber();
  const bool designProcess = gDesignProcessNumber >= 0 && process == gDesignProcessNumber;
  if (designProcess || (process == 1 && gApplicationModeFlag == 0 && GetRunCycleHost().IsDatabaseStarted())) {
    if (checkEnabled && !IsMenuCommandEnabled(nullptr, command)) return 0;
    return quit ? kDefaultQuitChoice : kDefaultPrefsChoice;
  }
  if (GetCurrentProcessRecord() == nullptr) return 0;
  ITreeMenuManager& manager = GetTreeMenuManager();
  VTaskTreeMenuBar* own = manager.GetProcessMenuBarReference(process);
  if (own != nullptr && !own->IsNone()) {
    if (uint32_t choice = SearchChoice(FindTreeMenuBar(own), action, checkEnabled, command)) return choice;
  }
  VTaskTreeMenuBar* installed = manager.GetInstalledMenuBarReference(process);
  if (installed != nullptr && !installed->IsNone())
    return SearchChoice(FindTreeMenuBar(installed), action, checkEnabled, command);
  return 0;
}

void ApplyToItems(VTreeMenu& menu, const EditCommandState& state, int depth) {
  if (depth > 32) return;
  for (VTreeMenuItem& item : menu.items) {
    if (item.subMenu != nullptr) ApplyToItems(*item.subMenu, state, depth + 1);
    if (item.standardAction < 0 || item.standardAction > 40) continue;
    const uint8_t s = state[size_t(item.standardAction)];
    if (s == 0 || s == 1) item.enabled = s == 1;
  }
}

void ReadFromItems(const VTreeMenu& menu, const EditCommandState& requested, EditCommandState& state, int depth) {
  if (depth > 32) return;
  for (const VTreeMenuItem& item : menu.items) {
    if (item.subMenu != nullptr) {
      ReadFromItems(*item.subMenu, requested, state, depth + 1);
      continue;
    }
    const int16_t a = item.standardAction;
    if (a >= 1 && a <= 40 && requested[size_t(a)] != 0 && state[size_t(a)] == 255) state[size_t(a)] = item.enabled ? 1 : 0;
  }
}

// The process's own bar, then its installed bar.
std::vector<VTreeMenuBar*> ProcessTreeBars(int32_t process) {
  std::vector<VTreeMenuBar*> bars;
  ITreeMenuManager& manager = GetTreeMenuManager();
  for (VTaskTreeMenuBar* reference :
       {manager.GetProcessMenuBarReference(process), manager.GetInstalledMenuBarReference(process)})
    if (reference != nullptr && !reference->IsNone())
      if (VTreeMenuBar* bar = FindTreeMenuBar(reference)) bars.push_back(bar);
  return bars;
}

// Quit and Preferences follow whether the process's menus hold their standard actions.
void FollowStandardActions(bool onlyWhenDisabled) {
  for (const bool quit : {true, false}) {
    const MenuCommand command = quit ? kQuitMenuCommand : kPrefsMenuCommand;
    if (onlyWhenDisabled && IsMenuCommandEnabled(nullptr, command)) continue;
    const bool held = quit ? QuitMenuChoice(false) != 0 : PreferencesMenuChoice(false) != 0;
    if (quit)
      EnableQuitCommand(held);
    else
      EnablePreferencesCommand(held);
  }
}

// The custom menu bar installation is serialised; a caller that finds it busy yields.
bool gInstallBusy = false;
class StInstallBusy {
 public:
  StInstallBusy() {
    for (int i = 0; gInstallBusy && i < 10000; ++i) SchedulerYield();
    gInstallBusy = true;
  }
  ~StInstallBusy() { gInstallBusy = false; }
};

}  // namespace

uint32_t QuitMenuChoice(bool checkEnabled) { return StandardChoice(kStandardActionQuit, checkEnabled); }
uint32_t PreferencesMenuChoice(bool checkEnabled) { return StandardChoice(kStandardActionPreferences, checkEnabled); }

void UpdateEditCommands(const EditCommandState& state) {
  for (int16_t action = 1; action <= 40; ++action) {
    if (state[size_t(action)] == 255 || App() == nullptr) continue;
    bool changed = false;
    App()->EnableCommand(ApplicationCommandCode(action), state[size_t(action)] != 0, &changed);
  }
  if (InDesignEnvironment()) return;
  for (VTreeMenuBar* bar : ProcessTreeBars(GetCurrentProcessNumber()))
    for (auto& menu : bar->menus)
      if (menu != nullptr) ApplyEditStateToMenu(*menu, state);
}

void ApplyEditStateToMenu(VTreeMenu& menu, const EditCommandState& state) { ApplyToItems(menu, state, 0); }

void ReadEditStateFromMenus(const EditCommandState& requested, EditCommandState& state) {
  for (int16_t action = 1; action <= 40; ++action) {
    if (requested[size_t(action)] == 0 || state[size_t(action)] != 255) continue;
    const uint32_t command = ApplicationCommandCode(action);
    const uint32_t menuCode = command != 0 ? AppMenuCodeForCommand(command) : 0;
    if (menuCode != 0)
      state[size_t(action)] = IsApplicationMenuCommandEnabled(menuCode) ? 1 : 0;
    else if (action == kStandardActionQuit)
      state[size_t(action)] = IsQuitCommandEnabled() ? 1 : 0;
    else if (action == kStandardActionPreferences)
      state[size_t(action)] = IsPreferencesCommandEnabled() ? 1 : 0;
  }
  if (InDesignEnvironment()) return;
  for (VTreeMenuBar* bar : ProcessTreeBars(GetCurrentProcessNumber()))
    for (const auto& menu : bar->menus)
      if (menu != nullptr) ReadFromItems(*menu, requested, state, 0);
}

void UpdateEditCommandsForMainWindow(const MainWindowEditContext& context) {
  EditCommandState state = NewEditCommandState();
  HiliteMenu(0);
  auto setItems = [&](std::initializer_list<MenuItemIndex> items, bool enabled) {
    if (context.editMenu == nullptr) return;
    for (MenuItemIndex item : items) {
      if (enabled)
        EnableMenuItem(context.editMenu, item);
      else
        DisableMenuItem(context.editMenu, item);
    }
  };
  auto setActions = [&](std::initializer_list<int> actions, uint8_t value) {
    for (int a : actions) state[size_t(a)] = value;
  };
  const uint8_t textActions = context.mainWindowInFront ? 0 : 1;
  setItems({3, 4, 5, 6}, !context.mainWindowInFront);
  for (int a = 1; a <= 16; ++a) state[size_t(a)] = textActions;
  setActions({18, 19, 20, 21, 31}, textActions);
  setItems({1, 7}, false);
  setActions({17, 22, 31}, 0);
  setItems({9}, true);
  setActions({23, 24, 35}, 1);
  state[25] = context.mayReturnToDesign ? 1 : 0;
  state[26] = 1;
  state[36] = context.remoteDatabaseOpen ? 0 : 1;
  if (std::any_of(state.begin(), state.end(), [](uint8_t v) { return v != 255; })) UpdateEditCommands(state);
}

bool HasMenuBars() {
  ITreeMenuManager& manager = GetTreeMenuManager();
  if (manager.CountMenuBars() < 1) return false;
  VTaskTreeMenuBar* own = manager.GetProcessMenuBarReference(GetCurrentProcessNumber());
  const int32_t number = own != nullptr && own->number != 0 ? own->number : 1;
  VTreeMenuBar* bar = manager.GetMenuBar(number);
  return bar != nullptr && !bar->name.IsEmpty();
}

void RemoveInstalledMenuBar(int32_t number, int32_t process) {
  process = ProcessOrCurrent(process);
  ITreeMenuManager& manager = GetTreeMenuManager();
  {
    StInstallBusy busy;
    manager.RemoveInstalledMenuBar(number, process);
  }
  if (VTaskTreeMenuBar* installed = manager.GetInstalledMenuBarReference(process)) {
    installed->number = 0;
    installed->name.Clear();
  }
}

void RemoveProcessMenuBars() {
  const int32_t process = GetCurrentProcessNumber();
  ITreeMenuManager& manager = GetTreeMenuManager();
  VTaskTreeMenuBar* installed = manager.GetInstalledMenuBarReference(process);
  if (installed != nullptr && installed->number != 0) RemoveInstalledMenuBar(installed->number, process);
  if (VTaskTreeMenuBar* own = manager.GetProcessMenuBarReference(process)) own->number = 0;
}

void ActivateMenuBarOfProcess(int32_t number, const mosa::VString& name, bool keep, bool force, int32_t process) {
  process = ProcessOrCurrent(process);
  ITreeMenuManager& manager = GetTreeMenuManager();
  VTaskTreeMenuBar* installed = manager.GetInstalledMenuBarReference(process);
  if (installed != nullptr && installed->number == number && !force) return;
  if (installed != nullptr) RemoveInstalledMenuBar(installed->number, process);
  const bool designMode = process == 1 && gApplicationModeFlag == 0;
  VTaskTreeMenuBar* own = manager.GetProcessMenuBarReference(process);
  if (!designMode && number > 0 && (own == nullptr || own->number != number)) {
    StInstallBusy busy;
    manager.InstallMenuBar(number, process);
    if (installed != nullptr) {
      installed->number = number;
      installed->name = name;
    }
  }
  FollowStandardActions(true);
  GetMenuBarToInstall();
}

void InstallProcessMenuBar(bool keepOld, bool force) {
  const int32_t process = GetCurrentProcessNumber();
  ITreeMenuManager& manager = GetTreeMenuManager();
  VTaskTreeMenuBar* own = manager.GetProcessMenuBarReference(process);
  manager.InstallProcessMenuBar(own != nullptr ? own->number : 0, mosa::VString(), keepOld, force, process);
  FollowStandardActions(false);
}

// ---- Menus of a modal dialog

namespace {

// The root items that hold sub-menus, from the first up to the first item without one.
template <class F>
void ForEachRootMenu(VZkMenuBar* bar, F&& f) {
  if (bar == nullptr || bar->GetRootMenu() == nullptr) return;
  MenuRef root = bar->GetRootMenu();
  const MenuItemIndex count = CountMenuItems(root);
  for (MenuItemIndex i = 1; i <= count; ++i) {
    MenuRef sub = nullptr;
    GetMenuItemHierarchicalMenu(root, i, &sub);
    if (sub == nullptr) break;
    f(i, sub);
  }
}

void SetMenuState(MenuRef menu, bool isMenuOne, bool enabled) {
  const MenuItemIndex item = isMenuOne ? 1 : 0;
  if (enabled)
    EnableMenuItem(menu, item);
  else
    DisableMenuItem(menu, item);
}

// The custom menu bar of the current process, null when it has no name.
VTreeMenuBar* CustomBarOfCurrentProcess(bool* hasName) {
  ITreeMenuManager& manager = GetTreeMenuManager();
  VTaskTreeMenuBar* own = manager.GetProcessMenuBarReference(GetCurrentProcessNumber());
  *hasName = own != nullptr && !own->name.IsEmpty();
  return *hasName ? manager.FindMenuBarByName(own->name) : nullptr;
}

}  // namespace

void DisableRootMenusForModal(VZkMenuBar* bar, SavedMenuStates& saved) {
  saved.clear();
  ForEachRootMenu(bar, [&](MenuItemIndex index, MenuRef sub) {
    const MenuID id = GetMenuID(sub);
    if (id == kApplicationMenuId || id == 151) return;
    saved.emplace_back(int32_t(index), id == 1 ? 1 : 0);
    SetMenuState(sub, id == 1, false);
  });
  GetMenuBarToInstall();
}

void RestoreRootMenus(VZkMenuBar* bar, const SavedMenuStates& saved) {
  if (bar != nullptr && bar->GetRootMenu() != nullptr) {
    for (const auto& [index, menuOne] : saved) {
      MenuRef sub = nullptr;
      if (index < 1 || index > CountMenuItems(bar->GetRootMenu())) continue;
      GetMenuItemHierarchicalMenu(bar->GetRootMenu(), MenuItemIndex(index), &sub);
      if (sub != nullptr) SetMenuState(sub, menuOne != 0, true);
    }
  }
  GetMenuBarToInstall();
}

void DisableRootMenusExcept(VZkMenuBar* bar, int16_t menuId) {
  ForEachRootMenu(bar, [&](MenuItemIndex, MenuRef sub) {
    const MenuID id = GetMenuID(sub);
    if (id != menuId) SetMenuState(sub, id == 1, false);
  });
  GetMenuBarToInstall();
}

void EnableRootMenus(VZkMenuBar* bar) {
  ForEachRootMenu(bar, [&](MenuItemIndex, MenuRef sub) {
    EnableMenuItem(sub, 0);
    if (GetMenuID(sub) == 1) EnableMenuItem(sub, 1);
  });
  GetMenuBarToInstall();
}

void DisableMenusForModal(VZkMenuBar* bar, int16_t keepMenuId, const EditCommandState& state, SavedMenuStates& saved) {
  saved.clear();
  bool hasName = false;
  VTreeMenuBar* custom = CustomBarOfCurrentProcess(&hasName);
  if (hasName) {
    if (custom != nullptr) {
      for (size_t m = 0; m < custom->menus.size(); ++m) {
        VTreeMenu* menu = custom->menus[m].get();
        if (menu == nullptr) continue;
        if (menu->id == 1) {
          if (!menu->items.empty()) {
            menu->items[0].enabled = false;
            saved.emplace_back(int32_t(m), 1);
          }
          continue;
        }
        for (size_t i = 0; i < menu->items.size(); ++i) {
          VTreeMenuItem& item = menu->items[i];
          const int16_t a = item.standardAction;
          const bool edit = a >= 1 && a <= 40;
          if (item.enabled && (!edit || state[size_t(a)] != 255)) {
            item.enabled = false;
            saved.emplace_back(int32_t(m), int32_t(i + 1));
          }
        }
      }
    }
  } else {
    DisableRootMenusExcept(bar, keepMenuId);
  }
  GetMenuBarToInstall();
}

void RestoreMenusAfterModal(VZkMenuBar* bar, const SavedMenuStates& saved) {
  bool hasName = false;
  VTreeMenuBar* custom = CustomBarOfCurrentProcess(&hasName);
  if (hasName) {
    if (custom != nullptr) {
      for (const auto& [m, i] : saved) {
        if (m < 0 || size_t(m) >= custom->menus.size() || custom->menus[size_t(m)] == nullptr) continue;
        VTreeMenu& menu = *custom->menus[size_t(m)];
        if (i < 1 || size_t(i) > menu.items.size()) continue;
        menu.items[size_t(i - 1)].enabled = true;
      }
      GetTreeMenuManager().UpdateProcessMenuBar(GetCurrentProcessNumber());
    }
  } else {
    EnableRootMenus(bar);
  }
  GetMenuBarToInstall();
}

struct ModalMenusState {
  VZkMenuBar* bar = nullptr;  // retained
  bool rootRule = false;
  bool quitEnabled = false;
  bool prefsEnabled = false;
  SavedMenuStates saved;
};

ModalMenusState* BeginModalMenus() {
  VZkMenuBar* bar = GetCurrentProcessMenuBar();
  const bool rootRule = GetMenuOfCurrentProcess(kApplicationMenuId) != nullptr;
  if (!rootRule && GetCurrentProcessNumber() < 1) return nullptr;
  auto* state = new ModalMenusState();
  state->bar = bar;
  if (bar != nullptr) bar->Retain();
  state->rootRule = rootRule;
  state->quitEnabled = IsQuitCommandEnabled();
  state->prefsEnabled = IsPreferencesCommandEnabled();
  if (rootRule) {
    DisableRootMenusForModal(bar, state->saved);
  } else {
    EditCommandState edit;
    edit.fill(0);
    for (int16_t a : {17, 18, 19, 20, 21, 22, 23, 31}) edit[size_t(a)] = 255;
    DisableMenusForModal(bar, 0, edit, state->saved);
  }
  return state;
}

void EndModalMenus(ModalMenusState* state) {
  if (state == nullptr) return;
  if (state->rootRule)
    RestoreRootMenus(state->bar, state->saved);
  else
    RestoreMenusAfterModal(state->bar, state->saved);
  if (state->bar != nullptr) {
    state->bar->Install();
    state->bar->Release();
  }
  EnableQuitCommand(state->quitEnabled);
  EnablePreferencesCommand(state->prefsEnabled);
  delete state;
}
