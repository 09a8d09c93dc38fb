// What the alerts and the toolbox services ask of the layers above them (application shell,
// language runtime and values, database bridge, debugger), installed by those layers at
// start-up. Every default answers "none".
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/system/DatabaseServices.h"
#include "core/base/system/StructureServices.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VZkDatabase;
class VZkUser;  // a user of the database's security settings

// A window as the application's window table registers it.
struct VWindowInfo {
  int16_t kind = 0;             // 2, 3 and 8 are never selectable
  int16_t level = 0;            // registered level; 3 is owned by a process
  int32_t ownerProcess = 0;
  bool hasFormContext = false;
  bool formContextSelectable = false;  // set for form windows, clear for plug-in area windows
  bool recordSelectable = false;       // the window record's own flag, without form context
};

// The application's answers to the host's security and drag entries, installed by the
// application shell. Without them no user belongs to a group, no database has a design access
// group and no drag is tracked.
class IApplicationAnswers {
 public:
  virtual ~IApplicationAnswers() = default;
  virtual bool UserBelongsToGroup(const VZkUser* user, int16_t group) = 0;
  virtual bool GetDesignAccessGroup(int16_t& group) = 0;
  virtual bool IsTrackingDrag() = 0;
};
// Installs the answers (null: none); the caller keeps ownership.
void SetApplicationAnswers(IApplicationAnswers* answers);
IApplicationAnswers* GetApplicationAnswers();

class IToolboxHost {
 public:
  virtual ~IToolboxHost() = default;

  // ---- Language processes
  // The current language process (none outside processes), whether it is being aborted and
  // its user (null: none known).
  virtual bool HasCurrentProcess() { return false; }
  virtual bool IsCurrentProcessAborting() { return false; }
  virtual const VZkUser* GetCurrentProcessUser() { return nullptr; }
  // The current process's number (0 outside processes).
  virtual int32_t GetCurrentProcessNumber() { return 0; }
  // The process table: its count, and its first process's user.
  virtual int32_t CountProcesses() { return 0; }
  virtual const VZkUser* GetFirstProcessUser() { return nullptr; }
  // At quit: deletes every process record, empties the table and frees its handle.
  virtual void ReleaseProcessTable() {}
  virtual void ShutDownScheduler() {}
  // Runs a toolbox call on the main task and waits for it (directly when already there).
  virtual void RunOnMainTask(const std::function<void()>& call) { call(); }
  // The language's last-error variable.
  virtual void SetLanguageLastError(int16_t error) { fLastError = error; }
  virtual int16_t GetLanguageLastError() { return fLastError; }
  // Copies a value cell of tokenised code (at most size bytes) without duplicating what it
  // references. Default: the language values' copier when installed, else nothing.
  virtual void CopyValueCellFields(const uint8_t* source, uint8_t* destination, int32_t size);
  // Lets a pending debugger request of the current process start.
  virtual void ProcessPendingDebugRequest() {}

  // ---- Application
  // Whether the user (a process's security token) belongs to the group: the application's answer.
  virtual bool UserBelongsToGroup(const VZkUser* user, int16_t group);
  // The design access group of the open database's security settings; false without settings
  // or without a group. The application's answer.
  virtual bool GetDesignAccessGroup(int16_t& group);
  // Sends (1, 0, 206) to the auxiliary notification object; false when there is none.
  virtual bool NotifyApplicationHelper() { return false; }
  virtual bool IsApplicationInBackground() { return false; }
  virtual int32_t GetActiveProcess() { return 0; }
  // A drag is tracked (the application's drag context is set).
  virtual bool IsTrackingDrag();
  virtual int16_t GetWindowTitleBarHeight() { return 22; }
  virtual int16_t GetToolBarHeight() { return 0; }
  // Window table (the application's table answers through the process layer's host).
  virtual bool FindWindowInfo(WindowRef window, VWindowInfo& info) { return false; }
  virtual WindowRef FrontWindowExceptToolBar() { return nullptr; }
  virtual void GetWindowTitleString(WindowRef window, mosa::VString& title) { title.Clear(); }
  virtual void SetWindowTitleString(WindowRef window, const mosa::VString& title) {}
  // Menu bars: the application's default menu inserted into the current process's menu bar
  // (straight into the system menu bar when that bar is installed); entry n of the program's
  // menu-bar table made the current process's bar (nothing without a table or entry n); the
  // menu bar to install.
  virtual void InsertDefaultMenuBar() {}
  virtual void InstallMenuBarFromTable(int32_t number) {}
  virtual Handle GetMenuBarToInstall() { return nullptr; }

  // ---- Database bridge
  // The current database as the installed structure provider answers it.
  virtual VZkDatabase* GetCurrentDatabase() { return GetStructureProvider()->GetCurrentDatabase(); }
  virtual bool IsDatabaseOpen() { return GetStructureProvider()->IsDatabaseOpen(); }
  // The database bridge's answers (GetDatabaseServices) unless a host overrides them.
  virtual void GetDatabaseName(VZkDatabase* database, mosa::VString& name) {
    GetDatabaseServices().GetDatabaseName(database, name);
  }
  virtual void GetDatabaseLocalizedString(VZkDatabase* database, int32_t group, int32_t id, mosa::VString& out) {
    GetDatabaseServices().GetDatabaseLocalizedString(database, group, id, out);
  }
  virtual void LoadStructureDescription(VZkDatabase* database) {
    GetDatabaseServices().LoadStructureDescription(database);
  }
  // The application's own database (holds the internal dialog forms).
  virtual VZkDatabase* GetApplicationDatabase() { return GetCurrentDatabase(); }
  // ---- Application shell
  // Whether the user interface runs right to left, and whether the application ignores that.
  virtual bool IsRightToLeftInterface() { return false; }
  virtual bool IgnoreRightToLeft() { return false; }
  // The level of the next window registered (6 is registered as 4, the modal dialogs' level).
  virtual void SetNextWindowLevel(int16_t level) {}

 private:
  int16_t fLastError = 0;
};

// The language values' field copier of a value cell held in size bytes (installed at start-up).
using ValueCellFieldsCopier = void (*)(const uint8_t* source, uint8_t* destination, int32_t size);
void SetValueCellFieldsCopier(ValueCellFieldsCopier copier);

IToolboxHost& GetToolboxHost();
// Installs a host (null restores the default); the caller keeps ownership.
void SetToolboxHost(IToolboxHost* host);

}  // namespace oldmosa
