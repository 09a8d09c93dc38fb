// Stand-in of the user-interface commands of the language: the last menu choice (menu and
// item) that the language's menu commands read, written by the main process loop. The commands
// themselves are not built yet.
#pragma once

#include <cstdint>

// The menu id and item number of the last menu choice (0: none). Main thread and its processes.
extern int16_t gLastMenuChoiceMenu;
extern int16_t gLastMenuChoiceItem;
// Clears both.
void ClearLastMenuChoice();
