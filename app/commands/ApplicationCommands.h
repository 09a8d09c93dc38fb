// What the command dispatcher asks of the services that are built elsewhere or later (design
// environment, forms, tool bar, web and SQL servers, help, dialogs, database reopening). Each
// hook left empty does nothing; the dispatcher still answers as if the work was done, so a
// command never falls to another handler because its service is missing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/mosa/core/VString.h"

struct ApplicationCommandHooks {
  // The activated window's owner process (-1: no owner, 0: none activated).
  std::function<int32_t()> activatedWindowOwner;
  // The front non-floating window's owner process: 0 when there is no such window, -1 when it
  // has no owner process.
  std::function<int32_t()> frontWindowOwner;
  // Whether the current database runs a method from the execute-method command.
  std::function<bool()> isExecutingMethod;
  // The application tool bar: installed, its process (the timer process), its command
  // handler ('CHTB').
  std::function<bool()> isToolBarInstalled;
  std::function<int32_t()> timerProcess;
  std::function<void(uint32_t command, int16_t value)> toolBarCommand;
  // The owner process of the maintenance centre's window, 0 when it is not open.
  std::function<int32_t()> maintenanceWindowOwner;
  // Design environment and forms.
  std::function<void()> cascadeDesignWindows;
  std::function<void(int32_t process)> closeDesignWindowsOfProcess;
  std::function<void(int32_t process)> closeProcessFormWindows;
  std::function<void()> chooseDefaultTableForms;
  // The clipboard window, help, About, the front window's collapse.
  std::function<void()> showClipboardWindow;
  std::function<void(int32_t item)> openHelpItem;
  std::function<void()> showAboutDialog;
  std::function<void(bool collapse)> collapseFrontWindow;
  std::function<void(bool collapse)> collapseAllWindows;
  // 'QUIT' with a value other than -1 and -2: the pending start-up parameters are dropped and
  // the program quits; the default does just that.
  std::function<void(int16_t value)> openDatabaseLaterWithValue;
  // A framework command name that the application does not know.
  std::function<void(const mosa::VString& name, int32_t contextValue)> frameworkCommand;
  // Everything else the dispatcher runs (databases, servers, preferences, explorers...): the
  // command with its value; the dispatcher has decided that it runs in the current process.
  std::function<void(uint32_t command, int16_t value)> runCommand;
};

ApplicationCommandHooks& GetApplicationCommandHooks();

// The main process loop's leave flag: set when a main-process command is forwarded to process 1
// outside application mode, so that its design-mode wait ends.
extern uint8_t gLeaveFlag;
