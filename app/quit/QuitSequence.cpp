// The quit sequence, the exit method, the single-process abort and the wait for running tasks.
#include "app/quit/QuitSequence.h"

#include <unistd.h>

#include <cstdlib>
#include <set>

#include "app/menubars/VZkMenuBar.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VZkCoreApplication.h"
#include "language/runtime/LanguageContexts.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/task/TickClock.h"
#include "server/web/VWebServer.h"
#include "server/web/VZkWebSessionManager.h"
#include "server/xml/XMLMgr.h"

using zk::task::TickClock;

namespace {

constexpr int32_t kStepMilliseconds = 17;

uint32_t gWaitTimer = 0;   // start of the current wait
uint32_t gAbortTimer = 0;  // start of the abort grace
std::set<int32_t> gStopRequested;

uint32_t Now() { return TickClock::GetTicks(); }

// Absolute difference of two tick counts.
uint32_t Since(uint32_t start) {
  const auto d = int32_t(Now() - start);
  return d < 0 ? uint32_t(-int64_t(d)) : uint32_t(d);
}

// Handles the main task's messages and lets the processes run once; on the main task the
// step sleeps until a process is due (at most about a tick), so waits do not spin.
void HandleMessagesAndYield() {
  if (GetCurrentProcessNumber() > 0) {
    if (mosa::VTask* t = mosa::VTask::GetCurrent()) t->ExecuteMessages(false);
    SchedulerYield();
  } else {
    MainLoopStep(kStepMilliseconds);
  }
}

// The live record at the index, null when free.
taskuser* LiveRecord(int32_t index) {
  TaskUserBasic* r = GetProcessTableRecord(index);
  return r != nullptr && !r->ended ? static_cast<taskuser*>(r) : nullptr;
}

bool IsRunningRecord(const taskuser* r) { return r != nullptr && r == GetCurrentProcessRecord(); }

// Pauses the process, kills its task (it unwinds and its clean-up runs) and ends its record:
// its engine and language contexts are released either way.
void KillProcess(int32_t index) {
  taskuser* r = LiveRecord(index);
  if (r == nullptr) return;
  const int32_t number = r->processNumber;
  PauseProcess(number);
  ::AbortProcess(number);
  EndLanguageProcess(index);
  gStopRequested.erase(index);
}

void SleepHundredMilliseconds() {
  if (TickClock::IsVirtual())
    TickClock::AdvanceMicroseconds(100000);
  else
    usleep(100000);
}

}  // namespace

void ResetQuitTimers(uint32_t ticks) {
  gWaitTimer = ticks;
  gAbortTimer = ticks;
}

bool IsProcessStopRequested(int32_t index) { return gStopRequested.count(index) != 0; }

void AbortProcessExecution(int32_t index) {
  taskuser* r = LiveRecord(index);
  if (r != nullptr && r->languageContext != nullptr) r->languageContext->Abort(false);
}

bool TerminateProcess(int32_t index) {
  if (index < 1 || index > CountProcessRecords()) return false;
  taskuser* r = LiveRecord(index);
  if (r == nullptr) return false;
  if (gDesignProcessNumber == r->processNumber) gDesignProcessNumber = -1;
  if (mosa::VTask* task = GetProcessTask(r->processNumber)) task->Kill();
  gStopRequested.insert(index);
  AbortProcessExecution(index);
  ResumeProcess(r->processNumber);
  if (r->kind == kProcessKindWeb) AbortProcessIOWait(r->processNumber);
  return true;
}

void AbortProcess(int32_t index, bool quick) {
  taskuser* r = LiveRecord(index);
  if (r == nullptr) return;
  const bool ordinary = r->kind != -25 && r->kind != -24 && r->kind != -13 && r->kind != -9 && r->kind != -5 &&
                        r->kind != -4 && r->kind != -2 && r->kind != -1;
  if (!ordinary && !quick) return;
  const uint32_t grace = ordinary && !quick ? kAbortGraceTicks : kQuickAbortGraceTicks;
  const int32_t uniqueId = r->uniqueId;
  if (!TerminateProcess(index)) return;
  gWaitTimer = Now();
  for (;;) {
    HandleMessagesAndYield();
    taskuser* still = LiveRecord(index);
    if (still == nullptr || still->uniqueId != uniqueId) return;
    if (Since(gWaitTimer) > grace) {
      KillProcess(index);
      return;
    }
  }
}

bool ContinueQuitting(bool ok) {
  if (!ok) {
    GetRunCycleHost().DropPendingStartupParameters();
    gNoDatabasePendingFlag = 1;
  }
  return ok;
}

void RunExitMethod() {
  if (gExitMethodRunningFlag != 0) return;
  IRunCycleHost& host = GetRunCycleHost();
  const bool open = host.IsDatabaseOpen();
  if (!((open && host.IsDatabaseStarted()) || gApplicationModeFlag != 0)) return;
  gExitMethodRunningFlag = 1;
  if (open && host.HasDatabaseMethod(3)) {
    const uint8_t done = gStartupDoneFlag, finished = gStartupFinishedFlag;
    gStartupDoneFlag = gStartupFinishedFlag = 0;
    int32_t uniqueId = 0;
    if (const int32_t index = host.StartDatabaseMethodProcess(mosa::VString("$xx"), 3, &uniqueId); index > 0)
      WaitForProcessEnd(index, uniqueId);
    gStartupDoneFlag = done;
    gStartupFinishedFlag = finished;
  }
  gExitMethodRunningFlag = 0;
}

bool RunQuitSequence() {
  IRunCycleHost& host = GetRunCycleHost();
  bool result = true;
  // 1-3: quit; every other process is asked to close its windows and end.
  gQuitFlag = 1;
  const int32_t running = GetCurrentProcessNumber();
  for (int32_t n = GetProcessTableSize(); n >= 1; --n)
    if (n != running && GetProcessState(n) >= 0) PostProcessMessageEvent(n, mosa::FourCC("cZUV"), 0, 0);
  // 4: the exit method, once.
  if (gExitMethodRunningFlag != 0) {
    while (gExitMethodRunningFlag != 0) HandleMessagesAndYield();
  } else {
    RunExitMethod();
  }
  // 5: the menu bar is shown; the engine's running work ends first, bounded, so a busy count
  // that nothing lowers any more cannot hold the program.
  ShowMenuBarForQuit();
  if (host.IsDatabaseOpen()) {
    const uint32_t start = Now();
    while (host.IsDatabaseBusy() && Since(start) <= uint32_t(kQuitWaitTicks)) SleepHundredMilliseconds();
  }
  // 6: the web sessions and the web server stop; their processes end (bounded wait).
  if (IsWebServerRunning()) {
    GetWebSessionManager().Stop();
    StopWebServer();
    const uint32_t start = Now();
    while ((IsWebServerRunning() || GetWebSessionManager().HasSessions()) && Since(start) <= uint32_t(kQuitWaitTicks))
      HandleMessagesAndYield();
  }
  // 8: processes that see start-up done leave their loops.
  gStartupDoneFlag = 1;
  gOpenFormsCount = 0;
  ResetQuitTimers(Now());
  // 9: wait for the processes.
  bool stillRunning = false;
  SetQuitRunsEveryProcess(true);
  for (;;) {
    stillRunning = false;
    for (int32_t i = 1; i <= CountProcessRecords(); ++i) {
      taskuser* r = LiveRecord(i);
      if (r == nullptr || IsRunningRecord(r)) continue;
      if (r->kind == kProcessKindTimer || r->kind == kProcessKindInternal15 || r->kind == kProcessKindInternal31)
        continue;
      const int32_t kind = r->kind;
      const int32_t number = r->processNumber;
      if (TerminateProcess(i)) {
        if (kind != kProcessKindMain) stillRunning = true;
      } else if (GetProcessState(number) >= 0) {
        stillRunning = true;
      }
    }
    HandleMessagesAndYield();
    if (Since(gWaitTimer) > uint32_t(kQuitWaitTicks)) break;
    if (!stillRunning && gOpenFormsCount <= 0) break;
  }
  SetQuitRunsEveryProcess(false);
  // 10: the stragglers are killed.
  if (stillRunning) {
    gStartupDoneFlag = 0;
    for (int32_t i = 1; i <= CountProcessRecords(); ++i) {
      taskuser* r = LiveRecord(i);
      if (r == nullptr || IsRunningRecord(r)) continue;
      if (r->kind == kProcessKindMain || r->kind == kProcessKindInternal15 || r->kind == kProcessKindInternal31 ||
          r->kind == kProcessKindTimer)
        continue;
      host.LogMilestone("quit: process " + std::to_string(r->processNumber) + " killed");
      KillProcess(i);
    }
    result = false;
  }
  // 11: the start-up process may end now.
  gOpenFormsCount = 0;
  gMayEndFlag = 1;
  // 12: wait for process 1.
  if (CountProcessRecords() > 0 && !IsRunningRecord(LiveRecord(1))) {
    ResetQuitTimers(Now());
    while (LiveRecord(1) != nullptr) {
      if (Since(gWaitTimer) > uint32_t(kQuitWaitTicks)) {
        KillProcess(1);
        result = false;
        break;
      }
      if (Since(gAbortTimer) > uint32_t(kQuitAbortMainTicks)) AbortProcessExecution(1);
      HandleMessagesAndYield();
    }
  }
  // 13: the running process's record ends (none on the main task).
  if (taskuser* current = GetCurrentProcessRecord()) EndLanguageProcess(current->index);
  // 14: the database closes.
  const bool open = host.IsDatabaseOpen();
  if (open) host.NotifyDatabaseClosing();
  // 15-17: when quitting goes on, the reference goes and the engine's cache is flushed.
  const bool goOn = ContinueQuitting(result);
  if (goOn) {
    if (open) host.ReleaseDatabase();
    XMLMgr::DeleteInstance();
    if (VZkCoreApplication* app = VZkCoreApplication::Get())
      if (dbmg::CDBZkManager* engine = app->GetEngine()) engine->FlushCache(true);
  }
  gStopRequested.clear();
  return goOn;
}

int32_t WaitForRunningTasks(int32_t rounds, void (*log)(const std::string& line)) {
  for (int32_t round = 0;; ++round) {
    // The framework's tasks: the language processes' fibers (threads end with their owners).
    for (int32_t n = 1; n <= GetProcessTableSize(); ++n)
      if (mosa::VTask* task = GetProcessTask(n)) task->Kill();
    const int64_t start = TickClock::NowMicroseconds();
    auto remaining = [] {
      int32_t left = 0;
      for (int32_t n = 1; n <= GetProcessTableSize(); ++n) left += GetProcessEntry(n) != nullptr ? 1 : 0;
      return left;
    };
    while (remaining() > 0 && TickClock::NowMicroseconds() - start < 3000 * 1000) {
      SetQuitRunsEveryProcess(true);
      MainLoopStep(kStepMilliseconds);
      SetQuitRunsEveryProcess(false);
      if (TickClock::IsVirtual()) TickClock::AdvanceMicroseconds(1000);
    }
    int32_t left = 0;
    mosa::VString last;
    for (int32_t n = 1; n <= GetProcessTableSize(); ++n)
      if (mosa::VTask* task = GetProcessTask(n)) {
        ++left;
        task->GetName(last);
      }
    if (left == 0) return 0;
    if (round + 1 >= rounds) {
      // Nobody can answer "Tasks pending" here: the tasks are named and the exit is a failure.
      std::string line = "Tasks pending: Task \"" + last.ToUTF8() + "\"";
      line += left == 1 ? " is still running." : " and " + std::to_string(left - 1) + " others are still running.";
      if (log != nullptr) log(line);
      return 1;
    }
  }
}
