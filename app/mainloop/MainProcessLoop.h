// The main process loop of application mode: the event loop of a process that shows the
// database's custom menu bar in its form window (the main window for process 1), and the run
// of custom menu choices (standard actions, methods in the same process or in a new "ML_n"
// process, the access group of an item).
//
// Not built yet: form windows (events of a window that shows a form), the tool bar, shortcut
// names of keys without the command key, the keyboard manager's key-up handling, standard
// actions other than quitting and the preferences (their forms are not built), the test
// process of the menu editor and entering application mode from the design environment.
#pragma once

#include <cstdint>

#include "platform/mac/events/MacEvents.h"

// Program-wide flag of the loop (byte, main thread and its processes): the loop runs. It ends
// on the leave flag (app/commands/ApplicationCommands.h).
extern uint8_t gMainLoopRunningFlag;

// The loop of the current process; testMode: the menu bar is under test, choices only refresh
// it. Ends on the leave flag, the quit flag or when the process is told to stop.
void RunMainProcessLoop(bool testMode);
// One event of the loop (exposed for the loop's tests): the loop's end test follows it.
void HandleMainLoopEvent(const EventRecord& event, bool testMode);
// A menu choice ((menu id << 16) | item) of the current process's custom menus; ignore: only
// the menu bar is brought up to date; byKey: the choice came from a key equivalent.
void HandleCustomMenuChoice(uint32_t choice, bool ignore, bool byKey);
// Processes started from menu items so far (named "ML_" and the count).
int32_t CountMenuProcesses();
// Whether a database with custom menu bars runs the main process loop in process 1.
bool DatabaseHasMenuBars();
