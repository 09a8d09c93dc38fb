// The quit sequence of a cycle: ask every process to end, run the exit method, wait a bounded
// time (780 ticks without user activity) for the processes, kill the stragglers, let the
// start-up process end, close the database. Also the single-process abort and the wait for
// the framework's tasks at the program's end. Times are ticks (1/60 s) of the tick clock.
//
// Not built yet (their subsystems come later; each step does nothing meanwhile): the tool bar
// and application menu steps, the client's notice listener, the form windows' close, the web
// sessions, the component bridge, the compiler, the picture cache, the object library and mover,
// the plug-ins, printing and the backup settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kQuitWaitTicks = 780;
constexpr int32_t kQuitAbortMainTicks = 600;
constexpr int32_t kAbortGraceTicks = 180;
constexpr int32_t kQuickAbortGraceTicks = 60;

// Process kinds the sequence knows.
enum : int32_t {
  kProcessKindMain = -1,
  kProcessKindWeb = -3,
  kProcessKindInternal15 = -15,
  kProcessKindExitMethod = -16,
  kProcessKindTimer = -25,
  kProcessKindInternal31 = -31,
};

// True when every process ended by itself; false when processes had to be killed.
bool RunQuitSequence();
// Runs database method 3 in the process "$xx" and waits for it (once at a time).
void RunExitMethod();
// Tells the process of table index `index` to end: false without a live record.
bool TerminateProcess(int32_t index);
// Terminates the process and kills it when it has not ended within the grace.
void AbortProcess(int32_t index, bool quick);
// Aborts the method that the process runs.
void AbortProcessExecution(int32_t index);
// Whether the process was told to stop.
bool IsProcessStopRequested(int32_t index);
// ok; when false the pending start-up parameters are dropped and the program quits for good.
bool ContinueQuitting(bool ok);
// Sets both grace timers (user activity).
void ResetQuitTimers(uint32_t ticks);

// Asks the language processes' tasks to end within 3000 ms, as often as needed; headless
// there is no one to ask, so after `rounds` waits the tasks still running are logged (through
// `log`) and the answer is the exit status 1. 0 when every task ended.
int32_t WaitForRunningTasks(int32_t rounds, void (*log)(const std::string& line));
