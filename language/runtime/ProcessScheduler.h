// The process scheduler: language processes as fiber tasks of the main thread, one time slice
// at a time, their waits (flags, delays, events, input or output), their event queues and the
// deferred window updates, and the main task's step that fetches events and runs the processes.
// Process 0 is the main task; language processes have numbers from 1 (their table slot).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/ipc/IFiberScheduler.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/ipc/VTask.h"

class IProcessMenuBar;

namespace oldmosa {
struct VWindowInfo;
class VZkEvent;
class VZkEventQueue;
}  // namespace oldmosa

// Process states of GetProcessState.
enum : int32_t {
  kProcessStateNone = -100,
  kProcessStateAborted = -1,
  kProcessStateExecuting = 0,
  kProcessStateDelayed = 1,
  kProcessStateWaitingEvent = 2,
  kProcessStateWaitingIO = 3,
  kProcessStateWaitingFlag = 4,
  kProcessStatePaused = 5,
  kProcessStateHiddenWaitingEvent = 6,
};

// The program's own event kinds.
constexpr EventKind kProcessMessageEventKind = 40;
constexpr EventKind kHandledEventKind = 16;
// An I/O wait ended by AbortProcessIOWait.
constexpr int32_t kIOWaitAborted = -10052;

// Values that live in globals while a process runs, saved and restored around each slice.
struct ProcessContext {
  int16_t languageError = 0;
  int16_t memoryError = 0;
  uint8_t runtimeByte1 = 0;
  uint8_t runtimeByte2 = 0;
  int16_t runtimeWord = 0;
  int16_t resourceFile = -1;
  void* record = nullptr;  // the process record (Part of the language processes)
};

using ProcessEntryProc = void (*)(void* record);

// One entry of the process table.
struct processinfo {
  processinfo();
  ~processinfo();
  processinfo(const processinfo&) = delete;
  processinfo& operator=(const processinfo&) = delete;

  int32_t number = 0;
  bool paused = false;
  bool waitingEvent = false;
  bool hidden = false;
  bool finished = false;
  bool pauseRequested = false;
  int32_t freezeCount = 0;
  uint32_t sliceStart = 0;
  int32_t totalTicks = 0;
  int32_t delayTicks = 0;
  uint32_t delayStart = 0;
  int32_t tickCounter = 0;
  int16_t level = 0;
  int32_t* ioCell = nullptr;
  ProcessEntryProc entry = nullptr;
  void* entryRecord = nullptr;
  int32_t* waitFlag = nullptr;
  int32_t waitValue = 0;
  bool waitWhenDiffers = true;
  mosa::VTask* task = nullptr;  // retained
  int32_t sliceTicks = 1;
  uint32_t lastEventTick = 0;
  int32_t drawingHold = 0;
  int32_t lowestFreeStack = -1;
  bool directDrawPending = false;
  bool drawing = false;
  int32_t messageHandling = 0;
  oldmosa::VZkEventQueue* queue = nullptr;  // owned
  oldmosa::VZkEvent* currentEvent = nullptr;  // retained
  uint16_t waitMask = 0;
  bool lastReturnedUpdate = false;
  IProcessMenuBar* menuBar = nullptr;  // retained (ProcessMenuBars.h)
  ProcessContext saved;
};

// The framework's fiber scheduler of the program (installed by InstallProcessScheduler).
class VZkScheduler : public mosa::VObject, public mosa::IFiberScheduler {
 public:
  VZkScheduler();
  ~VZkScheduler() override;

  void YieldIfDue() override;
  void Yield() override;
  void WaitFlag(int32_t* flag, int32_t value) override;
  void WaitFlagWithTimeout(int32_t* flag, int32_t value, int32_t milliseconds) override;
  void EnableSwitching(bool enable) override;
  void DrawPendingUpdates() override;
  void EnableCurrentProcessDrawing(bool enable) override;
  void DeferWindowUpdate(WindowRef window) override;
  void SetRunLoopPolling(bool poll) override { fRunLoopPolling = poll; }
  bool IsOffMainTask() override;
  void EnableMessageHandling(bool enable) override;

  // The table: slot n holds process n (null = free).
  std::vector<processinfo*>& Table() { return fTable; }
  processinfo* Entry(int32_t n) const;
  int32_t GetSwitchingHold() const { return fSwitchingHold; }
  int32_t CountEventWaiters() const { return fEventWaiters; }
  void AddEventWaiter(int32_t delta) { fEventWaiters += delta; }

 private:
  std::vector<processinfo*> fTable;
  int32_t fSwitchingHold = 0;
  bool fRunLoopPolling = false;
  int32_t fEventWaiters = 0;
};

// ---- Installation
// Makes the scheduler with entry 0 for the main task and installs it as the fiber scheduler;
// also installs the toolbox host's process entries and the host call-back services of the
// scheduler. Nothing when already installed.
void InstallProcessScheduler();
// Aborts and removes every process, restores the previous fiber scheduler and host.
void RemoveProcessScheduler();
bool IsProcessSchedulerInstalled();
VZkScheduler* GetProcessScheduler();

// ---- Process numbers and table
int32_t GetCurrentProcessNumber();
int32_t GetTaskProcessNumber(mosa::VTask* task);
int32_t GetProcessTableSize();
mosa::VTask* GetProcessTask(int32_t n);
processinfo* GetProcessEntry(int32_t n);
// The running process's saved-context block (the main task's own when none runs).
ProcessContext& CurrentProcessContext();
int32_t GetProcessState(int32_t n);

// ---- Switching
void SchedulerYield();
void SchedulerYieldIfDue();
void SchedulerEnableSwitching(bool enable);

// ---- Control of a process
void DelayProcess(int32_t n, int32_t ticks);
void PauseProcess(int32_t n);
void RequestProcessPause(int32_t n);
void ResumeProcess(int32_t n);
void FreezeProcess(int32_t n, bool freeze);
void HideProcess(int32_t n);
void ShowProcess(int32_t n);
bool IsProcessHidden(int32_t n);
int32_t GetProcessTime(int32_t n, int32_t* counter);
int32_t SumProcessTimes();
int64_t GetCurrentFreeStack();
int32_t GetProcessLowestFreeStack(int32_t n);
int32_t GetProcessLevel(int32_t n);
void SetCurrentProcessIOWait(int32_t* cell);
void AbortProcessIOWait(int32_t n);
// Removes process n when it is not the current one; a suspended process is first resumed
// with an abort so that it unwinds (its clean-up runs), then its entry goes.
void AbortProcess(int32_t n);
void RemoveProcess(int32_t n);
void SetCaptureProcess(int32_t n);
int32_t GetCaptureProcess();
int32_t GetFrontmostProcessNumber(bool recompute);
// true when the process was paused (other processes ran).
bool CheckPauseRequest();
bool CanDrawProcessNow(int32_t n, bool requireEmptyQueue);

// Makes process n running entry(record) on a stack of stackSize bytes (plus half and 128 KiB)
// with a slice of sliceTicks: the number, or -1. From inside a process the main task makes it
// between slices and the caller gets the number then.
int32_t NewProcessTask(ProcessEntryProc entry, int32_t sliceTicks, int32_t stackSize, bool noResourceFile,
                       const mosa::VString& name, void* record);

// Runs process n for one slice when it is ready; whether it ran.
bool RunProcessIfReady(int32_t n, int32_t level, bool oddPass);
// Every ready process runs at most one slice, then the service tick.
void RunEachProcessOnce();
// One step of the main task: events and wake sources, task messages, then each ready process
// at most one slice.
void RunMainLoopStep(bool checkEvents, bool runMessages);

// ---- Events of processes
// Whether the mask selects the kind: bit n for kinds 0 to 15, 0x400 for kind 23, 0xFFFF all.
bool ProcessMaskSelects(uint16_t mask, EventKind kind);
// Queue rules: cancelling activates, no duplicate auto-keys, updates deferred, at most 200
// discardable events.
void EnqueueProcessEvent(int32_t n, oldmosa::VZkEvent* event);
void PostEventToProcess(oldmosa::VZkEvent* event, int32_t n);
void PostEventRecordToProcess(const EventRecord& record, int32_t n);
// A kind-40 event; n = -1 is the active process. False when no process took it.
bool PostProcessMessageEvent(int32_t n, uint32_t code, int16_t value, intptr_t target);
// The next event of n matching mask (retained), updates and input alternating.
oldmosa::VZkEvent* TakeProcessEvent(int32_t n, uint16_t mask, bool remove);
int32_t CountProcessEvents(int32_t n);
bool GetNextProcessEvent(uint16_t mask, EventRecord* record, int32_t timeoutTicks);
void WaitForProcessEvent(int32_t timeoutTicks);
// Routes an event of the operating system to a process: the owner of its window, the capture
// process or the active process; -1 for the main task, kEventConsumed when routing handled it
// (Command-Shift-Control-Backspace aborts the capture process).
constexpr int32_t kEventConsumed = -2;
int32_t RouteOSEvent(const EventRecord& record);

// ---- Deferred window updates
void InvalidateWindowRect(WindowRef window, const Rect& rect);
bool WindowHasPendingUpdate(WindowRef window);
void FlushPendingUpdate(WindowRef window);
oldmosa::VZkEvent* MakePendingUpdateEvent(int32_t n);
void PurgeWindowEvents(WindowRef window);
void BeginProcessWindowUpdate(WindowRef window);
void EndProcessWindowUpdate(WindowRef window);

// Around printing: deferred updates are dropped and updates queue as events; drawing is held.
void SuspendProcessScheduling();
void ResumeProcessScheduling();

// ---- Windows of processes, kept in the program's window table
// The window table as the scheduler and the toolbox host see it; the application shell installs
// its table when the scheduler starts. Without one, no window has an owner (the main task) and
// registrations are dropped.
class IProcessWindowTable {
 public:
  virtual ~IProcessWindowTable() = default;
  // Enters the window for the process (a registered window only changes owner).
  virtual void RegisterWindow(WindowRef window, int32_t process) = 0;
  // Clears the window's record.
  virtual void UnregisterWindow(WindowRef window) = 0;
  // The registered owner, 0 when unregistered.
  virtual int32_t GetOwner(WindowRef window) = 0;
  // The windows registered for the process, in table order.
  virtual std::vector<WindowRef> WindowsOf(int32_t process) = 0;
  // The toolbox host's window entries.
  virtual bool DescribeWindow(WindowRef window, oldmosa::VWindowInfo& info) = 0;
  virtual WindowRef FrontWindowExceptToolBar() = 0;
  virtual void GetWindowTitle(WindowRef window, mosa::VString& title) = 0;
  virtual void SetWindowTitle(WindowRef window, const mosa::VString& title) = 0;
  virtual void SetNextWindowLevel(int16_t level) = 0;
};
// Installs the table (null: none); the caller keeps ownership.
void SetProcessWindowTable(IProcessWindowTable* table);
IProcessWindowTable* GetProcessWindowTable();

void RegisterProcessWindow(WindowRef window, int32_t process);
void ForgetProcessWindow(WindowRef window);
// The registered owner of the window, 0 when unregistered (the main task).
int32_t GetProcessWindowOwner(WindowRef window);
// Closes (through the hook) and forgets every window of process n.
void CloseProcessWindows(int32_t n);
using ProcessWindowCloser = void (*)(WindowRef window);
void SetProcessWindowCloser(ProcessWindowCloser closer);

// ---- Main loop and wake sources
// Number of language processes alive.
int32_t CountProcesses();
// A readable descriptor wakes the main loop and runs its handler on the main thread.
using MainLoopWakeHandler = void (*)(void* data);
void AddMainLoopWakeSource(int descriptor, MainLoopWakeHandler handler, void* data);
void RemoveMainLoopWakeSource(int descriptor);
// Waits up to timeoutMs (negative: without end; the virtual clock never blocks) for a wake
// source or a task message, runs the handlers of the readable sources, then runs the
// processes once. Answers the number of handlers run.
int32_t MainLoopStep(int32_t timeoutMs);

// ---- Hooks of the layers above
// Run on the main task when an event reaches no process (default: nothing).
using MainTaskEventHandler = bool (*)(const EventRecord& record);
void SetMainTaskEventHandler(MainTaskEventHandler handler);
// Asked when the quit sequence wants every process to run whatever its pause.
void SetQuitRunsEveryProcess(bool on);
