// Menu choices of the application's own menus (menu id high, item low) and the four-character
// commands that the command dispatcher runs for them.
#pragma once

#include <cstdint>

namespace oldmosa {

// What the dynamic rules need to know of the running application; each may be left empty.
struct MenuChoiceContext {
  bool (*isChartPlugInLoaded)() = nullptr;
  // Items of the recent-databases menu (143); 0 without one.
  int32_t (*countRecentItems)() = nullptr;
  // Table number for an item of the table-list menu (182); 0 when no database is open.
  int32_t (*tableForListItem)(int32_t item) = nullptr;
  // True when the choice is the system's Quit / Preferences item.
  bool (*isSystemQuit)(int32_t choice) = nullptr;
  bool (*isSystemPreferences)(int32_t choice) = nullptr;
};
MenuChoiceContext& GetMenuChoiceContext();

// The command of a choice, 0 for none; parameter and flag are written when not null.
uint32_t GetCommandForMenuChoice(int32_t choice, int32_t* parameter, int32_t* flag);
uint32_t GetCommandForDynamicMenuChoice(int32_t choice, int32_t* parameter, int32_t* flag);

// One entry of the fixed table.
struct MenuChoiceEntry {
  int16_t menu;
  int16_t item;
  uint32_t command;
  int32_t parameter;
};
// The fixed table (menus 141 to 1801) and its size.
const MenuChoiceEntry* GetMenuChoiceTable(int32_t* count);

}  // namespace oldmosa
