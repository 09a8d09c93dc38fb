// The main thread's run loop: cycle after cycle, each one start-up process (process 1) that
// opens what the pending start-up parameters name, the scheduler's main-loop steps until the
// start-up process is done, a quit is requested or no process is left, then the quit sequence;
// another cycle follows while start-up parameters are pending.
//
// The database side of a cycle (choice of the database, its opening and start-up code, its
// exit method and closing) is asked of the run cycle host, which the database layer installs.
// Not built yet: menu bars (no default menu bar is restored between cycles) and the tool bar
// signals. After its start-up work, the start-up process of a database with custom menu bars
// runs the main process loop; otherwise (and after the loop when it returns without a quit) it
// waits for a quit or pending start-up parameters.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VString.h"

class taskuser;

// Program-wide flags of the cycles (bytes and words, main thread and its fibers). The quit
// flag and the start-up-done flag are gQuitFlag and gStartupDoneFlag (VZkCoreApplication.h).
extern uint8_t gStartupFinishedFlag;
extern uint8_t gStartupMethodRanFlag;
extern uint8_t gMayEndFlag;
extern uint8_t gExitMethodRunningFlag;
// True when the program ends after this cycle (no other database pending); also set by the
// quit sequence when a step failed (quit for good).
extern uint8_t gNoDatabasePendingFlag;
extern uint8_t gApplicationModeFlag;
// A quit asked for by a signal (SIGINT, SIGTERM): unlike the quit flag it is kept across the
// cycles, and no other cycle starts once it is set. Cleared when RunCycles begins.
extern uint8_t gSignalQuitFlag;
extern int16_t gDesignProcessNumber;
extern int32_t gOpenFormsCount;

// What a cycle asks of the database layer. Every default answers "nothing": no database.
class IRunCycleHost {
 public:
  virtual ~IRunCycleHost() = default;
  // Before the first cycle: the choice of the first database; false ends the program quietly.
  virtual bool PrepareRun() { return true; }
  virtual bool HasPendingStartupParameters() { return false; }
  // Releases the pending start-up parameters (a restart is cancelled).
  virtual void DropPendingStartupParameters() {}
  virtual void InvalidateApplicationMenus() {}
  // The start-up process's own work: takes the pending parameters, opens the database and runs
  // its start-up code (start-up process, steps before its event loop).
  virtual void RunStartup(taskuser* record) {}
  // The open database: whether one is open, whether its start-up completed, whether its
  // storage engine is busy with running work (a suspended process's work never counts), and
  // whether it has the database method.
  virtual bool IsDatabaseOpen() { return false; }
  virtual bool IsDatabaseStarted() { return false; }
  virtual bool IsDatabaseBusy() { return false; }
  virtual bool HasDatabaseMethod(int16_t method) { return false; }
  // Starts a process running the database method: its table index (0: none) and unique id.
  virtual int32_t StartDatabaseMethodProcess(const mosa::VString& name, int16_t method, int32_t* uniqueId) {
    return 0;
  }
  // Closing: the application is told, then the database reference is released.
  virtual void NotifyDatabaseClosing() {}
  virtual void ReleaseDatabase() {}
  // A milestone of the run (standard error and the database's log).
  virtual void LogMilestone(const std::string& line);
};

// Installs the host (null: the default one); the caller keeps ownership.
void SetRunCycleHost(IRunCycleHost* host);
IRunCycleHost& GetRunCycleHost();
// The installed host, null when none is.
IRunCycleHost* GetInstalledRunCycleHost();

// The cycles of VZkApplication::DoRun.
void RunCycles();
// The entry of each cycle's first process.
void StartupProcessMain(taskuser* record, void* parameters);
// The name of the first process: string 2 of list 170, "Main process" without it.
mosa::VString GetStartupProcessName();
// Cycles started since the program began (each starts a start-up process).
int32_t CountRunCycles();
