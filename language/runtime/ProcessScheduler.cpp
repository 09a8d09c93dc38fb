// The process scheduler, the events of processes and the main task's step.
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/ProcessMenuBars.h"

#include "language/runtime/LanguageProcesses.h"
#include "language/values/notices/ResourceNotices.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/views/VZkEvent.h"
#include "language/runtime/ProcessHost.h"
#include "language/values/eval/Evaluator.h"
#include "platform/task/TickClock.h"

using zk::task::TickClock;

namespace {

constexpr mosa::OsType kProcessTaskKindUT =
    mosa::OsType('z') << 24 | mosa::OsType('k') << 16 | mosa::OsType('u') << 8 | mosa::OsType('t');
constexpr size_t kQueueLimit = 200;
constexpr int32_t kStackExtra = 0x20000;

struct WakeSource {
  int descriptor;
  MainLoopWakeHandler handler;
  void* data;
};

// A window's update kept aside until its process draws it.
struct DeferredUpdate {
  WindowRef window = nullptr;
  int32_t owner = 0;
  Rect bounds{0, 0, 0, 0};
  bool whole = false;
};

struct PendingCreation {
  bool pending = false;
  ProcessEntryProc entry = nullptr;
  int32_t sliceTicks = 1;
  int32_t stackSize = 0;
  bool noResourceFile = false;
  mosa::VString name;
  void* record = nullptr;
  int32_t* result = nullptr;
};

// Program-wide scheduler state, main thread only.
VZkScheduler* gScheduler = nullptr;
mosa::IFiberScheduler* gPreviousScheduler = nullptr;
int32_t gCurrent = 0;
// Entries whose pauseRequested is set (at least): none lets CheckPauseRequest return at once.
int32_t gPauseRequests = 0;
int32_t gActive = -1;
int32_t gCapture = -1;
int64_t gSliceDeadline = 0;  // microseconds of the tick clock
bool gRouting = true;
bool gQuitRunsAll = false;
int32_t gToggle = 0;
int32_t gGlobalDrawingHold = 0;
int32_t gIdleAccumulator = 0;  // 1/256 tick
int16_t gSleepMaximum = 2048;
int16_t gSleepStep = 128;
int16_t gSleepReset = 0;
int16_t gCheckInterval = 0;
uint32_t gLastEventCheck = 0;
bool gInServiceTick = false;
PendingCreation gCreation;
std::vector<DeferredUpdate> gDeferred;  // newest first
IProcessWindowTable* gWindowTable = nullptr;
ProcessWindowCloser gWindowCloser = nullptr;
MainTaskEventHandler gMainHandler = nullptr;
ProcessContext gNoProcessContext;

std::vector<WakeSource>& Sources() {
  static std::vector<WakeSource> sources;
  return sources;
}

uint32_t Now() { return TickClock::GetTicks(); }

int64_t TicksToUs(int64_t ticks) { return ticks * 1000000 / 60; }

// The time of ms milliseconds in ticks, in 64 bits (long timeouts), clamped to 32 bits.
int32_t MsToTicks(int64_t ms) {
  const int64_t ticks = ms * 60 / 1000;
  return ticks > INT32_MAX ? INT32_MAX : int32_t(ticks);
}

bool Elapsed(const processinfo* e) {
  const int64_t diff = std::llabs(int64_t(int32_t(Now() - e->delayStart)));
  return diff > e->delayTicks;
}

bool FlagReady(const processinfo* e) {
  const int32_t v = std::atomic_ref<int32_t>(*e->waitFlag).load(std::memory_order_acquire);
  return e->waitWhenDiffers ? v != e->waitValue : v == e->waitValue;
}

bool IOReady(const processinfo* e) { return *e->ioCell <= 0; }

bool QueueHasMatch(const processinfo* e, uint16_t mask) {
  for (oldmosa::VZkEvent* ev = e->queue->GetHead(); ev != nullptr; ev = ev->GetNext())
    if (ProcessMaskSelects(mask, ev->GetKind())) return true;
  return false;
}

bool HasDeferredUpdate(int32_t n) {
  for (const DeferredUpdate& d : gDeferred)
    if (d.owner == n) return true;
  return false;
}

// Readiness steps 3 to 5; keeps the delay when the odd pass keeps it.
bool IsReady(processinfo* e, bool oddPass, bool* keepDelay) {
  *keepDelay = false;
  if (e->waitFlag != nullptr) {
    if (FlagReady(e)) return true;
    if (e->ioCell != nullptr && IOReady(e)) return true;
    return e->delayTicks != 0 && Elapsed(e);
  }
  if (e->ioCell != nullptr) return IOReady(e) || (e->delayTicks != 0 && Elapsed(e));
  if (e->delayTicks == 0) {
    if (!e->waitingEvent) return true;
  } else if (oddPass) {
    if (e->waitingEvent) return false;
    *keepDelay = true;
    return Elapsed(e);
  } else if (Elapsed(e)) {
    return true;
  }
  if (!e->waitingEvent) return false;
  if (e->waitMask == 0xFFFF && e->task != nullptr && e->task->IsAnyMessagePending()) return true;
  if (QueueHasMatch(e, e->waitMask)) return true;
  if ((e->waitMask & 0x40) != 0 && HasDeferredUpdate(e->number)) return true;
  return e->drawing;
}

void SaveGlobals(ProcessContext& c) { c.languageError = LanguageErrorNumber; }
void RestoreGlobals(const ProcessContext& c) { LanguageErrorNumber = c.languageError; }

void YieldToMainTask() {
  mosa::VTaskMgr::Get()->YieldToFiber(mosa::VTask::GetMain());  // throws FiberUnwind when aborted
}

void ServeCreation();
void RemoveAbortedEntries();

// Waits at most ms (real time) for the main task's wake descriptor and consumes the wake-up,
// so that the next wait sleeps again.
void WaitMainWake(int ms) {
  pollfd fd{mosa::VTask::GetMain()->GetWakeDescriptor(), POLLIN, 0};
  if (fd.fd < 0 || poll(&fd, 1, ms) <= 0 || (fd.revents & POLLIN) == 0) return;
  uint64_t count;
  (void)!read(fd.fd, &count, sizeof count);
}

// Switches to process n for one slice (the main task only).
void SwitchTo(processinfo* e) {
  processinfo* main = gScheduler->Entry(0);
  SaveGlobals(main->saved);
  e->sliceStart = Now();
  RestoreGlobals(e->saved);
  gCurrent = e->number;
  gSliceDeadline = TickClock::NowMicroseconds() + TicksToUs(std::max<int32_t>(e->sliceTicks, 1));
  mosa::VTask* task = e->task;
  task->Retain();
  mosa::VTaskMgr::Get()->YieldToFiber(task);
  task->Release();
  gCurrent = 0;
  // The entry may have gone meanwhile (the table is only changed by the main task, but a
  // removal of this very process is done after the switch).
  if (gScheduler->Entry(e->number) == e) {
    SaveGlobals(e->saved);
    const int32_t ticks = int32_t(Now() - e->sliceStart);
    e->totalTicks += ticks;
    e->tickCounter += ticks;
  }
  RestoreGlobals(main->saved);
}

int32_t ProcessFiberMain(mosa::VTask* task) {
  // Run returns at once; the first slice starts the entry.
  YieldToMainTask();
  const int32_t n = int32_t(task->GetKindData());
  processinfo* e = gScheduler != nullptr ? gScheduler->Entry(n) : nullptr;
  if (e == nullptr) return 0;
  e->entry(e->entryRecord);
  if (gActive == n) gActive = -1;
  e->finished = true;
  return 0;
}

int32_t StartProcessFiber(ProcessEntryProc entry, int32_t sliceTicks, size_t stackSize, const mosa::VString& name,
                          void* record) {
  auto& table = gScheduler->Table();
  size_t slot = 1;
  while (slot < table.size() && table[slot] != nullptr) ++slot;
  if (slot == table.size()) {
    try {
      table.push_back(nullptr);
    } catch (...) {
      return -1;
    }
  }
  auto* task = new mosa::VTask(nullptr, stackSize, mosa::eTaskStyleFiber, &ProcessFiberMain);
  task->SetName(name);
  task->SetKind(kProcessTaskKindUT);
  task->SetKindData(intptr_t(slot));
  auto* e = new processinfo();
  e->number = int32_t(slot);
  e->task = task;  // keeps the reference of new
  e->entry = entry;
  e->entryRecord = record;
  e->sliceTicks = sliceTicks;
  e->saved.record = record;
  table[slot] = e;
  if (!task->Run() || task->GetState() != mosa::eTaskStateRunning) {
    table[slot] = nullptr;
    delete e;
    return -1;
  }
  // The first slice: the process runs until it first yields.
  SwitchTo(e);
  if (gScheduler->Entry(int32_t(slot)) == e && task->GetState() == mosa::eTaskStateDead) RemoveProcess(int32_t(slot));
  return int32_t(slot);
}

int32_t CreateOnMainTask(ProcessEntryProc entry, int32_t sliceTicks, int32_t stackSize, const mosa::VString& name,
                         void* record) {
  const size_t requested = stackSize > 0 ? size_t(stackSize) : 0;
  const size_t size = requested + requested / 2 + kStackExtra;
  const int32_t n = StartProcessFiber(entry, sliceTicks, size, name, record);
  ServeCreation();
  return n;
}

void ServeCreation() {
  while (gCreation.pending) {
    PendingCreation c = gCreation;
    gCreation = PendingCreation();
    const int32_t n = CreateOnMainTask(c.entry, c.sliceTicks, c.stackSize, c.name, c.record);
    if (c.result != nullptr) *c.result = n;
  }
}

void RunSlice(int32_t n) {
  processinfo* e = gScheduler->Entry(n);
  SwitchTo(e);
  ServeCreation();
  RemoveAbortedEntries();
  e = gScheduler->Entry(n);
  if (e != nullptr && e->task->GetState() == mosa::eTaskStateDead) RemoveProcess(n);
}

std::vector<int32_t> gAbortRequests;

void RemoveAbortedEntries() {
  while (!gAbortRequests.empty()) {
    const int32_t n = gAbortRequests.back();
    gAbortRequests.pop_back();
    if (n != gCurrent) RemoveProcess(n);
  }
}

int32_t ServiceTick() {
  if (gInServiceTick) return 2;
  gInServiceTick = true;
  gInServiceTick = false;
  return 1;
}

bool AnyProcessReady(int32_t* smallestWake) {
  bool ready = false;
  *smallestWake = 100;
  auto& table = gScheduler->Table();
  for (size_t n = 1; n < table.size(); ++n) {
    processinfo* e = table[n];
    if (e == nullptr || e->freezeCount > 0 || e->paused) continue;
    bool keep;
    if (IsReady(e, false, &keep)) ready = true;
    if (e->delayTicks != 0) {
      const int32_t left = e->delayTicks - int32_t(Now() - e->delayStart) + 1;
      *smallestWake = std::min(*smallestWake, std::max(left, 0));
    }
  }
  return ready;
}

// Takes the operating system's pending events without waiting and routes each one.
bool FetchOSEvents() {
  bool handledOnMain = false;
  EventRecord record;
  for (int i = 0; i < 64 && GetNextEvent(everyEvent, &record); ++i) {
    const int32_t n = RouteOSEvent(record);
    if (n == kEventConsumed) continue;
    processinfo* e = n >= 0 ? gScheduler->Entry(n) : nullptr;
    if (e != nullptr) {
      e->lastEventTick = Now();
      PostEventRecordToProcess(record, n);
      e = gScheduler->Entry(n);
      if (n != 0 && e != nullptr && !e->drawing && e->waitingEvent && gCurrent == 0) RunProcessIfReady(n, 1, false);
    } else if (record.what == updateEvt) {
      // A window without an owner: its update is cleared on the main task.
      if (WindowRef w = WindowRefFromID(record.message)) {
        BeginUpdate(w);
        EndUpdate(w);
      }
      handledOnMain = true;
    } else {
      if (gMainHandler != nullptr) gMainHandler(record);
      handledOnMain = true;
    }
  }
  return handledOnMain;
}

DeferredUpdate* FindDeferred(WindowRef window) {
  for (DeferredUpdate& d : gDeferred)
    if (d.window == window) return &d;
  return nullptr;
}

DeferredUpdate& DeferredEntry(WindowRef window) {
  if (DeferredUpdate* d = FindDeferred(window)) return *d;
  DeferredUpdate d;
  d.window = window;
  d.owner = GetProcessWindowOwner(window);
  gDeferred.insert(gDeferred.begin(), d);
  return gDeferred.front();
}

void DisposeDeferred(WindowRef window) {
  gDeferred.erase(std::remove_if(gDeferred.begin(), gDeferred.end(),
                                 [window](const DeferredUpdate& d) { return d.window == window; }),
                  gDeferred.end());
}

// An update made from a deferred update: drawing it is the window's form's business; a window
// without one has nothing to draw and its update is cleared.
class VZkUpdateEvent : public oldmosa::VZkEvent {
 public:
  explicit VZkUpdateEvent(const EventRecord& r) : VZkEvent(r) {}
  bool Perform() override {
    if (GetKind() != updateEvt) return false;
    WindowRef w = WindowRefFromID(GetRecord().message);
    if (w == nullptr) return true;
    if (!IsWindowVisible(w)) {
      BeginProcessWindowUpdate(w);
      EndProcessWindowUpdate(w);
      return true;
    }
    return false;  // the process sees it and draws
  }
};

// Takes ev (after previous, null for the head) out of the queue; the queue's reference is the caller's.
void Unlink(oldmosa::VZkEventQueue* q, oldmosa::VZkEvent* ev, oldmosa::VZkEvent* previous) {
  if (previous == nullptr) {
    q->PopFront();
  } else {
    q->RemoveAfter(ev, previous);
  }
}

uint32_t WindowOf(const oldmosa::VZkEvent* ev) { return ev->GetRecord().message; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries and the scheduler object

processinfo::processinfo() : queue(new oldmosa::VZkEventQueue()) {}

processinfo::~processinfo() {
  oldmosa::VZkEvent::Release(currentEvent);
  delete queue;
  if (task != nullptr) task->Release();
  if (menuBar != nullptr) menuBar->Release();
}

VZkScheduler::VZkScheduler() {
  auto* main = new processinfo();
  main->number = 0;
  main->task = mosa::VTask::GetMain();
  main->task->Retain();
  main->sliceTicks = 1;
  fTable.push_back(main);
}

VZkScheduler::~VZkScheduler() {
  for (processinfo* e : fTable) delete e;
}

processinfo* VZkScheduler::Entry(int32_t n) const {
  if (n < 0 || size_t(n) >= fTable.size()) return nullptr;
  return fTable[size_t(n)];
}

void VZkScheduler::YieldIfDue() {
  // One coarse read: the slice, set from the precise clock, lasts at least its ticks.
  if (TickClock::CoarseMicroseconds() < gSliceDeadline) return;
  Yield();
  gSliceDeadline = TickClock::NowMicroseconds() + TicksToUs(1);
}

void VZkScheduler::Yield() {
  if (gCurrent != 0) {
    YieldToMainTask();
    return;
  }
  RunEachProcessOnce();
}

void VZkScheduler::WaitFlag(int32_t* flag, int32_t value) {
  if (flag == nullptr) return;
  if (std::atomic_ref<int32_t>(*flag).load(std::memory_order_acquire) != value) return;
  if (gCurrent != 0) {
    processinfo* e = Entry(gCurrent);
    e->waitFlag = flag;
    e->waitValue = value;
    e->waitWhenDiffers = true;
    struct Clear {
      processinfo* e;
      ~Clear() { e->waitFlag = nullptr; }
    } clear{e};
    YieldToMainTask();
    return;
  }
  while (std::atomic_ref<int32_t>(*flag).load(std::memory_order_acquire) == value) {
    RunMainLoopStep(false, false);
    if (std::atomic_ref<int32_t>(*flag).load(std::memory_order_acquire) != value) break;
    int32_t wake;
    if (!AnyProcessReady(&wake)) {
      if (TickClock::IsVirtual()) {
        TickClock::AdvanceTicks(1);
      } else {
        WaitMainWake(17);
      }
    }
  }
}

void VZkScheduler::WaitFlagWithTimeout(int32_t* flag, int32_t value, int32_t milliseconds) {
  if (flag == nullptr) return;
  if (std::atomic_ref<int32_t>(*flag).load(std::memory_order_acquire) != value) return;
  const int32_t ticks = MsToTicks(std::max<int32_t>(milliseconds, 0));
  if (gCurrent != 0) {
    processinfo* e = Entry(gCurrent);
    DelayProcess(gCurrent, std::max<int32_t>(ticks, 1));
    e->waitFlag = flag;
    e->waitValue = value;
    e->waitWhenDiffers = true;
    struct Clear {
      processinfo* e;
      ~Clear() {
        e->waitFlag = nullptr;
        e->delayTicks = 0;
      }
    } clear{e};
    YieldToMainTask();
    return;
  }
  const uint32_t start = Now();
  while (std::atomic_ref<int32_t>(*flag).load(std::memory_order_acquire) == value &&
         int64_t(uint32_t(Now() - start)) < ticks) {
    RunMainLoopStep(false, false);
    int32_t wake;
    if (std::atomic_ref<int32_t>(*flag).load(std::memory_order_acquire) == value && !AnyProcessReady(&wake)) {
      if (TickClock::IsVirtual()) {
        TickClock::AdvanceTicks(1);
      } else {
        WaitMainWake(17);
      }
    }
  }
}

void VZkScheduler::EnableSwitching(bool enable) { fSwitchingHold += enable ? -1 : 1; }

void VZkScheduler::DrawPendingUpdates() {
  oldmosa::VZkEvent* ev = MakePendingUpdateEvent(gCurrent);
  if (ev == nullptr) return;
  ev->Perform();
  oldmosa::VZkEvent::Release(ev);
}

void VZkScheduler::EnableCurrentProcessDrawing(bool enable) {
  processinfo* e = gCurrent != 0 ? Entry(gCurrent) : nullptr;
  int32_t& hold = e != nullptr ? e->drawingHold : gGlobalDrawingHold;
  hold += enable ? -1 : 1;
}

void VZkScheduler::DeferWindowUpdate(WindowRef window) {
  if (window == nullptr || WindowRefToID(window) == 0) return;
  DeferredEntry(window).whole = true;
  BeginUpdate(window);
  EndUpdate(window);
}

bool VZkScheduler::IsOffMainTask() {
  mosa::VTask* t = mosa::VTask::GetCurrent();
  return t != nullptr && !t->IsMainTask() && !t->IsFiber();
}

void VZkScheduler::EnableMessageHandling(bool enable) {
  if (processinfo* e = Entry(gCurrent)) e->messageHandling += enable ? 1 : -1;
}

// ---------------------------------------------------------------------------------------------
// Installation

void InstallProcessScheduler() {
  if (gScheduler != nullptr) return;
  gScheduler = new VZkScheduler();
  gCurrent = 0;
  gActive = -1;
  gCapture = -1;
  gRouting = true;
  gGlobalDrawingHold = 0;
  gIdleAccumulator = 0;
  gSleepMaximum = 2048;
  gSleepStep = 128;
  gSleepReset = 0;
  gCheckInterval = 0;
  gDeferred.clear();
  gSliceDeadline = 0;
  gPreviousScheduler = mosa::VTaskMgr::Get()->RetainFiberScheduler();
  mosa::VTaskMgr::Get()->SetFiberScheduler(gScheduler);
  InstallProcessHostServices();
  InstallResourceNoticeProcesses(true);
}

void RemoveProcessScheduler() {
  if (gScheduler == nullptr) return;
  auto& table = gScheduler->Table();
  for (size_t n = table.size(); n-- > 1;)
    if (table[n] != nullptr) RemoveProcess(int32_t(n));
  RemoveProcessHostServices();
  VZkScheduler* s = gScheduler;
  mosa::VTaskMgr::Get()->SetFiberScheduler(gPreviousScheduler);
  if (gPreviousScheduler != nullptr) gPreviousScheduler->Release();
  gPreviousScheduler = nullptr;
  gDeferred.clear();
  gActive = -1;
  gCapture = -1;
  gCreation = PendingCreation();
  gAbortRequests.clear();
  gScheduler = nullptr;
  s->mosa::IFiberScheduler::Release();
}

bool IsProcessSchedulerInstalled() { return gScheduler != nullptr; }
VZkScheduler* GetProcessScheduler() { return gScheduler; }

// ---------------------------------------------------------------------------------------------
// Numbers and states

int32_t GetTaskProcessNumber(mosa::VTask* task) {
  if (task == nullptr) return -1;
  if (task->IsMainTask()) return 0;
  if (task->GetKind() != kProcessTaskKindUT) return -1;
  return int32_t(task->GetKindData());
}

int32_t GetCurrentProcessNumber() {
  if (gScheduler == nullptr) return -1;
  return gCurrent != 0 ? gCurrent : GetTaskProcessNumber(mosa::VTask::GetCurrent());
}

int32_t GetProcessTableSize() { return gScheduler != nullptr ? int32_t(gScheduler->Table().size()) - 1 : 0; }

processinfo* GetProcessEntry(int32_t n) { return gScheduler != nullptr ? gScheduler->Entry(n) : nullptr; }

mosa::VTask* GetProcessTask(int32_t n) {
  processinfo* e = GetProcessEntry(n);
  return e != nullptr ? e->task : nullptr;
}

ProcessContext& CurrentProcessContext() {
  processinfo* e = GetProcessEntry(gCurrent);
  return e != nullptr ? e->saved : gNoProcessContext;
}

int32_t GetProcessState(int32_t n) {
  if (gScheduler == nullptr || n < 0 || size_t(n) >= gScheduler->Table().size()) return kProcessStateNone;
  processinfo* e = gScheduler->Entry(n);
  if (e == nullptr) return kProcessStateAborted;
  if (e->paused) return kProcessStatePaused;
  if (e->waitingEvent) return e->hidden ? kProcessStateHiddenWaitingEvent : kProcessStateWaitingEvent;
  if (e->ioCell != nullptr) return kProcessStateWaitingIO;
  if (e->waitFlag != nullptr) return kProcessStateWaitingFlag;
  if (e->delayTicks != 0) return kProcessStateDelayed;
  return kProcessStateExecuting;
}

void SchedulerYield() {
  if (gScheduler != nullptr) gScheduler->Yield();
}
void SchedulerYieldIfDue() {
  if (gScheduler != nullptr) gScheduler->YieldIfDue();
}
void SchedulerEnableSwitching(bool enable) {
  if (gScheduler != nullptr) gScheduler->EnableSwitching(enable);
}

void DelayProcess(int32_t n, int32_t ticks) {
  if (processinfo* e = GetProcessEntry(n)) {
    e->delayTicks = ticks;
    e->delayStart = Now();
  }
}

void PauseProcess(int32_t n) {
  if (processinfo* e = GetProcessEntry(n)) e->paused = true;
}

void RequestProcessPause(int32_t n) {
  if (processinfo* e = GetProcessEntry(n)) {
    if (!e->pauseRequested) ++gPauseRequests;
    e->pauseRequested = true;
  }
}

void ResumeProcess(int32_t n) {
  processinfo* e = GetProcessEntry(std::abs(n));
  if (e == nullptr) return;
  e->paused = false;
  if (e->pauseRequested) --gPauseRequests;
  e->pauseRequested = false;
  if (n >= 0 && e->waitFlag == nullptr) e->delayTicks = 0;
}

void FreezeProcess(int32_t n, bool freeze) {
  if (processinfo* e = GetProcessEntry(n)) e->freezeCount += freeze ? 1 : -1;
}

void HideProcess(int32_t n) {
  if (n < 2) return;
  if (processinfo* e = GetProcessEntry(n)) {
    if (gWindowTable != nullptr)
      for (WindowRef w : gWindowTable->WindowsOf(n)) HideWindow(w);
    e->hidden = true;
  }
}

void ShowProcess(int32_t n) {
  if (n == 0) return;
  if (processinfo* e = GetProcessEntry(n)) {
    e->hidden = false;
    if (gWindowTable != nullptr)
      for (WindowRef w : gWindowTable->WindowsOf(n)) ShowWindow(w);
  }
}

bool IsProcessHidden(int32_t n) {
  processinfo* e = GetProcessEntry(n);
  return e != nullptr && e->hidden;
}

int32_t GetProcessTime(int32_t n, int32_t* counter) {
  processinfo* e = GetProcessEntry(n);
  if (e == nullptr) return 0;
  if (counter != nullptr && *counter != -1) {
    const bool reset = *counter != -2;
    *counter = e->tickCounter;
    if (reset) e->tickCounter = 0;
  }
  return e->totalTicks;
}

int32_t SumProcessTimes() {
  int32_t sum = 0;
  if (gScheduler == nullptr) return 0;
  for (processinfo* e : gScheduler->Table()) {
    if (e == nullptr) continue;
    sum += e->totalTicks;
    e->tickCounter = 0;
  }
  return sum;
}

int64_t GetCurrentFreeStack() {
  const int64_t free = mosa::VTask::GetCurrentFreeStack();
  processinfo* e = GetProcessEntry(gCurrent);
  if (e != nullptr && free >= 0) {
    const int32_t clamped = int32_t(std::min<int64_t>(free, INT32_MAX));
    if (e->lowestFreeStack < 0 || clamped < e->lowestFreeStack) e->lowestFreeStack = clamped;
  }
  return free;
}

int32_t GetProcessLowestFreeStack(int32_t n) {
  processinfo* e = GetProcessEntry(n);
  if (e == nullptr) return int32_t(std::min<int64_t>(mosa::VTask::GetCurrentFreeStack(), INT32_MAX));
  return e->lowestFreeStack;
}

int32_t GetProcessLevel(int32_t n) {
  processinfo* e = GetProcessEntry(n);
  return e != nullptr ? e->level : 0;
}

void SetCurrentProcessIOWait(int32_t* cell) {
  if (processinfo* e = GetProcessEntry(gCurrent)) e->ioCell = cell;
}

void AbortProcessIOWait(int32_t n) {
  processinfo* e = GetProcessEntry(n);
  if (e != nullptr && e->ioCell != nullptr) *e->ioCell = kIOWaitAborted;
}

void AbortProcess(int32_t n) {
  if (n == 0 || GetProcessEntry(n) == nullptr) return;
  if (n == gCurrent) return;
  if (gCurrent != 0) {
    // Only the main task resumes a fiber: the removal follows the current slice.
    gAbortRequests.push_back(n);
    return;
  }
  RemoveProcess(n);
}

void RemoveProcess(int32_t n) {
  processinfo* e = GetProcessEntry(n);
  if (e == nullptr || n == 0) return;
  if (n == gCurrent) {
    gAbortRequests.push_back(n);
    return;
  }
  if (gCurrent != 0) {
    gAbortRequests.push_back(n);
    return;
  }
  if (gCapture == n) gCapture = -1;
  // A suspended process unwinds first: its clean-up runs on its own stack.
  if (e->task->GetState() != mosa::eTaskStateDead) {
    e->task->Kill();
    e->paused = false;
    e->freezeCount = 0;
    SwitchTo(e);
    e = GetProcessEntry(n);
    if (e == nullptr) return;
  }
  CloseProcessWindows(n);
  for (size_t i = 0; i < gDeferred.size();)
    if (gDeferred[i].owner == n) {
      gDeferred.erase(gDeferred.begin() + ptrdiff_t(i));
    } else {
      ++i;
    }
  if (gActive == n) gActive = -1;
  gScheduler->Table()[size_t(n)] = nullptr;
  delete e;
  ServeCreation();
}

void SetCaptureProcess(int32_t n) { gCapture = n; }
int32_t GetCaptureProcess() { return gCapture; }

int32_t GetFrontmostProcessNumber(bool recompute) {
  if (recompute || gActive < 0) {
    int32_t owner = -1;
    if (WindowRef front = FrontWindow()) owner = GetProcessWindowOwner(front);
    if (owner <= 0 || GetProcessEntry(owner) == nullptr) {
      owner = -1;
      if (gScheduler != nullptr)
        for (size_t n = 1; n < gScheduler->Table().size(); ++n)
          if (gScheduler->Table()[n] != nullptr) {
            owner = int32_t(n);
            break;
          }
    }
    gActive = owner;
  }
  return gActive;
}

bool CheckPauseRequest() {
  // Most lines: no request pending anywhere (a removed entry may leave the count high: the
  // lookup then simply runs).
  if (gPauseRequests <= 0) return false;
  processinfo* e = gCurrent != 0 ? GetProcessEntry(gCurrent) : nullptr;
  if (e == nullptr || !e->pauseRequested) return false;
  --gPauseRequests;
  e->pauseRequested = false;
  e->paused = true;
  YieldToMainTask();
  return true;
}

bool CanDrawProcessNow(int32_t n, bool requireEmptyQueue) {
  processinfo* e = GetProcessEntry(n);
  if (e == nullptr || e->ioCell != nullptr) return false;
  if (e->waitFlag != nullptr && e->messageHandling == 0) return false;
  if (e->drawing || (e->paused && !e->waitingEvent) || e->hidden) return false;
  if (gGlobalDrawingHold != 0 || e->drawingHold != 0) return false;
  return !requireEmptyQueue || e->queue->Count() == 0;
}

int32_t NewProcessTask(ProcessEntryProc entry, int32_t sliceTicks, int32_t stackSize, bool noResourceFile,
                       const mosa::VString& name, void* record) {
  if (gScheduler == nullptr || entry == nullptr) return -1;
  if (gCurrent != 0) {
    int32_t result = -1;
    gCreation.pending = true;
    gCreation.entry = entry;
    gCreation.sliceTicks = sliceTicks;
    gCreation.stackSize = stackSize;
    gCreation.noResourceFile = noResourceFile;
    gCreation.name = name;
    gCreation.record = record;
    gCreation.result = &result;
    YieldToMainTask();
    return result;
  }
  return CreateOnMainTask(entry, sliceTicks, stackSize, name, record);
}

bool RunProcessIfReady(int32_t n, int32_t level, bool oddPass) {
  processinfo* e = GetProcessEntry(n);
  if (e == nullptr || n == 0 || e->freezeCount > 0 || gCurrent != 0) return false;
  if ((e->paused || e->level > level) && !gQuitRunsAll) return false;
  bool keepDelay;
  if (!IsReady(e, oddPass, &keepDelay)) return false;
  if (!keepDelay) e->delayTicks = 0;
  RunSlice(n);
  return true;
}

void RunEachProcessOnce() {
  if (gScheduler == nullptr || gCurrent != 0) return;
  gScheduler->EnableSwitching(false);
  // One slice per ready process and pass: a busy process cannot starve the others.
  for (size_t n = 1; n < gScheduler->Table().size(); ++n) RunProcessIfReady(int32_t(n), 1, true);
  ServiceTick();
  gScheduler->EnableSwitching(true);
}

void RunMainLoopStep(bool checkEvents, bool runMessages) {
  if (gScheduler == nullptr || gCurrent != 0) return;
  bool handled = false;
  if (checkEvents) {
    const int32_t tick = ServiceTick();
    int32_t smallestWake = 100;
    const bool busy = tick == 2 || mosa::VTask::GetMain()->IsAnyMessagePending() || AnyProcessReady(&smallestWake);
    int32_t sleep;
    int32_t interval = gCheckInterval;
    if (busy) {
      gIdleAccumulator = gSleepReset;
      sleep = gIdleAccumulator / 256;
      interval = std::max<int32_t>(interval, 1);
    } else {
      gIdleAccumulator = std::min<int32_t>(gIdleAccumulator + gSleepStep, gSleepMaximum);
      sleep = int32_t(uint32_t(gIdleAccumulator) >> 8);
      if (smallestWake < sleep) {
        sleep = smallestWake;
        gIdleAccumulator = sleep;
      }
    }
    if (int32_t(Now() - gLastEventCheck) >= interval || interval == 0) {
      gLastEventCheck = Now();
      handled = FetchOSEvents();
      // Nothing to do: the idle time passes (no real sleep on the virtual clock).
      if (!handled && !busy && sleep > 0 && TickClock::IsVirtual()) TickClock::AdvanceTicks(uint32_t(sleep));
    }
  }
  if (runMessages) mosa::VTask::GetMain()->ExecuteMessages(false);
  gToggle ^= 1;
  for (size_t n = 1; n < gScheduler->Table().size(); ++n) RunProcessIfReady(int32_t(n), gToggle, false);
}

// ---------------------------------------------------------------------------------------------
// Events

bool ProcessMaskSelects(uint16_t mask, EventKind kind) {
  if (mask == 0xFFFF) return true;
  if (kind < 16) return (mask & (1u << kind)) != 0;
  if (kind == kHighLevelEvent) return (mask & 0x400) != 0;
  return false;
}

void EnqueueProcessEvent(int32_t n, oldmosa::VZkEvent* event) {
  processinfo* e = GetProcessEntry(n);
  if (e == nullptr || event == nullptr) return;
  oldmosa::VZkEventQueue* q = e->queue;
  const EventKind kind = event->GetKind();
  if (kind == autoKey && QueueHasMatch(e, 5)) return;
  if (kind == 39 && QueueHasMatch(e, 39)) return;
  if (kind == updateEvt && gRouting) {
    if (WindowRef w = WindowRefFromID(event->GetRecord().message)) {
      DeferredUpdate& d = DeferredEntry(w);
      d.whole = true;
      if (d.owner == 0) d.owner = n;
      BeginUpdate(w);
      EndUpdate(w);
    }
    return;
  }
  if (kind == activateEvt || kind == 38) {
    oldmosa::VZkEvent* previous = nullptr;
    for (oldmosa::VZkEvent* ev = q->GetHead(); ev != nullptr; previous = ev, ev = ev->GetNext()) {
      if (ev->GetKind() != kind || WindowOf(ev) != WindowOf(event)) continue;
      if (((ev->GetRecord().modifiers ^ event->GetRecord().modifiers) & 1) == 0) continue;
      Unlink(q, ev, previous);
      oldmosa::VZkEvent::Release(ev);
      return;  // the pair cancels out
    }
  }
  q->Append(event);  // the queue takes its reference
  if (size_t(q->Count()) > kQueueLimit) {
    oldmosa::VZkEvent* previous = nullptr;
    for (oldmosa::VZkEvent* ev = q->GetHead(); ev != nullptr; previous = ev, ev = ev->GetNext()) {
      const EventKind k = ev->GetKind();
      if (k == mouseDown || k == mouseUp || k == keyDown || k == autoKey || k == 38) {
        Unlink(q, ev, previous);
        oldmosa::VZkEvent::Release(ev);
        break;
      }
    }
  }
}

void PostEventToProcess(oldmosa::VZkEvent* event, int32_t n) {
  EnqueueProcessEvent(n, event);
  if (processinfo* e = GetProcessEntry(n)) e->task->Wake();
}

void PostEventRecordToProcess(const EventRecord& record, int32_t n) {
  if (GetProcessEntry(n) == nullptr) return;
  auto* ev = new oldmosa::VZkEvent(record);
  PostEventToProcess(ev, n);
  oldmosa::VZkEvent::Release(ev);
}

bool PostProcessMessageEvent(int32_t n, uint32_t code, int16_t value, intptr_t target) {
  if (gScheduler == nullptr) return false;
  if (n == -1) n = GetFrontmostProcessNumber(false);
  if (GetProcessEntry(n) == nullptr) return false;
  EventRecord r{};
  r.what = kProcessMessageEventKind;
  r.message = code;
  r.when = Now();
  const auto where = uint32_t(target);
  r.where.v = int16_t(where >> 16);
  r.where.h = int16_t(where & 0xFFFF);
  r.modifiers = EventModifiers(value);
  PostEventRecordToProcess(r, n);
  return true;
}

oldmosa::VZkEvent* MakePendingUpdateEvent(int32_t n) {
  for (const DeferredUpdate& d : gDeferred) {
    if (d.owner != n) continue;
    EventRecord r{};
    r.what = updateEvt;
    r.message = WindowRefToID(d.window);
    r.when = Now();
    return new VZkUpdateEvent(r);
  }
  return nullptr;
}

oldmosa::VZkEvent* TakeProcessEvent(int32_t n, uint16_t mask, bool remove) {
  processinfo* e = GetProcessEntry(n);
  if (e == nullptr) return nullptr;
  oldmosa::VZkEvent* result = nullptr;
  for (;;) {
    oldmosa::VZkEvent* previous = nullptr;
    oldmosa::VZkEvent* found = e->queue->GetHead();
    while (found != nullptr && !ProcessMaskSelects(mask, found->GetKind())) {
      previous = found;
      found = found->GetNext();
    }
    if (found != nullptr && found->GetKind() >= mouseDown && found->GetKind() <= autoKey && (mask & 0x40) != 0 &&
        !e->lastReturnedUpdate) {
      // Updates and input alternate.
      if ((result = MakePendingUpdateEvent(n)) != nullptr) break;
    }
    if (found == nullptr) {
      if ((mask & 0x40) != 0) result = MakePendingUpdateEvent(n);
      break;
    }
    if (!remove) {
      oldmosa::VZkEvent::Retain(found);
      result = found;
      break;
    }
    Unlink(e->queue, found, previous);
    const EventKind k = found->GetKind();
    if ((k == updateEvt || k == activateEvt || k == 38) && WindowRefFromID(WindowOf(found)) == nullptr) {
      oldmosa::VZkEvent::Release(found);
      continue;
    }
    result = found;
    break;
  }
  if (remove) e->lastReturnedUpdate = result != nullptr && result->GetKind() == updateEvt;
  return result;
}

int32_t CountProcessEvents(int32_t n) {
  processinfo* e = GetProcessEntry(n);
  return e != nullptr ? e->queue->Count() : 0;
}

void WaitForProcessEvent(int32_t timeoutTicks) {
  processinfo* e = GetProcessEntry(gCurrent);
  if (e == nullptr) return;
  gScheduler->AddEventWaiter(1);
  e->waitingEvent = true;
  e->delayTicks = timeoutTicks;
  e->delayStart = Now();
  struct Done {
    processinfo* e;
    ~Done() {
      e->delayTicks = 0;
      e->waitingEvent = false;
      gScheduler->AddEventWaiter(-1);
    }
  } done{e};
  if (gCurrent != 0) {
    YieldToMainTask();
  } else {
    RunMainLoopStep(true, true);
  }
}

bool GetNextProcessEvent(uint16_t mask, EventRecord* record, int32_t timeoutTicks) {
  CheckPauseRequest();
  const int32_t n = gCurrent;
  processinfo* e = GetProcessEntry(n);
  if (e == nullptr || record == nullptr) return false;
  if (mosa::VTask* t = mosa::VTask::GetCurrent()) t->ExecuteMessages(false);
  oldmosa::VZkEvent::Release(e->currentEvent);
  e->currentEvent = nullptr;
  e->waitMask = mask;
  // The process's resource notices run before it takes its event.
  RunResourceNotices();
  oldmosa::VZkEvent* ev = TakeProcessEvent(n, mask, true);
  if (ev != nullptr) {
    SchedulerYieldIfDue();
  } else {
    WaitForProcessEvent(timeoutTicks);
    ev = TakeProcessEvent(n, mask, true);
  }
  e = GetProcessEntry(n);
  e->currentEvent = ev;
  bool handled = false;
  if (ev != nullptr && n != gCapture && ev->Perform()) {
    handled = true;
    oldmosa::VZkEvent::Release(ev);
    e->currentEvent = nullptr;
  }
  if (e->currentEvent != nullptr) {
    *record = e->currentEvent->GetRecord();
    if (record->what != nullEvent) return true;
  } else {
    *record = EventRecord{};
    record->what = handled ? EventKind(kHandledEventKind) : EventKind(nullEvent);
  }
  e->drawing = false;
  return false;
}

int32_t RouteOSEvent(const EventRecord& record) {
  auto ownerOf = [](WindowRef w) -> int32_t {
    const int32_t owner = w != nullptr ? GetProcessWindowOwner(w) : -1;
    return owner > 0 && GetProcessEntry(owner) != nullptr ? owner : -1;
  };
  switch (record.what) {
    case mouseDown:
    case 39: {
      WindowRef w = nullptr;
      FindWindow(record.where, &w);
      const int32_t owner = ownerOf(w);
      if (owner >= 0) return owner;
      return gCapture >= 0 && record.what == mouseDown ? gCapture : -1;
    }
    case mouseUp:
    case updateEvt:
    case activateEvt:
    case 38:
    case 46: {
      WindowRef w = record.what == mouseUp ? nullptr : WindowRefFromID(record.message);
      if (record.what == mouseUp) FindWindow(record.where, &w);
      return ownerOf(w);
    }
    case keyDown:
    case autoKey:
    case keyUp: {
      constexpr uint16_t kChord = cmdKey | shiftKey | controlKey;
      if (record.what != keyUp && gCapture >= 0 && (record.modifiers & kChord) == kChord &&
          ((record.message & 0xFF) & 0xDF) == 8) {
        // The capture process is dropped: it unwinds and its clean-up runs.
        const int32_t captured = gCapture;
        gCapture = -1;
        AbortProcess(captured);
        return kEventConsumed;
      }
      const int32_t owner = ownerOf(FrontWindow());
      if (owner >= 0) return owner;
      if (gCapture >= 0 && GetProcessEntry(gCapture) != nullptr) return gCapture;
      return GetFrontmostProcessNumber(false);
    }
    default:
      return -1;
  }
}

// ---------------------------------------------------------------------------------------------
// Deferred updates and windows

void InvalidateWindowRect(WindowRef window, const Rect& rect) {
  if (window == nullptr || !IsWindowVisible(window) || gGlobalDrawingHold != 0) return;
  DeferredUpdate& d = DeferredEntry(window);
  if (d.bounds.right <= d.bounds.left || d.bounds.bottom <= d.bounds.top) {
    d.bounds = rect;
  } else {
    d.bounds.left = std::min(d.bounds.left, rect.left);
    d.bounds.top = std::min(d.bounds.top, rect.top);
    d.bounds.right = std::max(d.bounds.right, rect.right);
    d.bounds.bottom = std::max(d.bounds.bottom, rect.bottom);
  }
}

bool WindowHasPendingUpdate(WindowRef window) { return FindDeferred(window) != nullptr; }

void FlushPendingUpdate(WindowRef window) {
  DeferredUpdate* d = FindDeferred(window);
  if (d == nullptr) return;
  if (!d->whole) InvalWindowRect(window, &d->bounds);
  DisposeDeferred(window);
}

void PurgeWindowEvents(WindowRef window) {
  DisposeDeferred(window);
  if (gScheduler == nullptr) return;
  const uint32_t id = WindowRefToID(window);
  auto& table = gScheduler->Table();
  for (size_t n = table.size(); n-- > 0;) {
    processinfo* e = table[n];
    if (e == nullptr) continue;
    oldmosa::VZkEvent* previous = nullptr;
    for (oldmosa::VZkEvent* ev = e->queue->GetHead(); ev != nullptr;) {
      oldmosa::VZkEvent* next = ev->GetNext();
      if (ProcessMaskSelects(320, ev->GetKind()) && WindowOf(ev) == id) {
        Unlink(e->queue, ev, previous);
        oldmosa::VZkEvent::Release(ev);
      } else {
        previous = ev;
      }
      ev = next;
    }
  }
}

void BeginProcessWindowUpdate(WindowRef window) {
  SchedulerEnableSwitching(false);
  ++gGlobalDrawingHold;
  FlushPendingUpdate(window);
  BeginUpdate(window);
  --gGlobalDrawingHold;
}

void EndProcessWindowUpdate(WindowRef window) {
  EndUpdate(window);
  SchedulerEnableSwitching(true);
}

void SuspendProcessScheduling() {
  gDeferred.clear();
  gRouting = false;
  ++gGlobalDrawingHold;
}

void ResumeProcessScheduling() {
  gRouting = true;
  if (gGlobalDrawingHold > 0) --gGlobalDrawingHold;
}

void SetProcessWindowTable(IProcessWindowTable* table) { gWindowTable = table; }

IProcessWindowTable* GetProcessWindowTable() { return gWindowTable; }

void RegisterProcessWindow(WindowRef window, int32_t process) {
  if (window != nullptr && gWindowTable != nullptr) gWindowTable->RegisterWindow(window, process);
}

void ForgetProcessWindow(WindowRef window) {
  if (gWindowTable != nullptr) gWindowTable->UnregisterWindow(window);
  PurgeWindowEvents(window);
}

int32_t GetProcessWindowOwner(WindowRef window) {
  return window != nullptr && gWindowTable != nullptr ? gWindowTable->GetOwner(window) : 0;
}

void CloseProcessWindows(int32_t n) {
  if (gWindowTable == nullptr) return;
  for (WindowRef w : gWindowTable->WindowsOf(n)) {
    ForgetProcessWindow(w);
    if (gWindowCloser != nullptr) gWindowCloser(w);
  }
}

void SetProcessWindowCloser(ProcessWindowCloser closer) { gWindowCloser = closer; }

// ---------------------------------------------------------------------------------------------
// Main loop

int32_t CountProcesses() {
  if (gScheduler == nullptr) return 0;
  int32_t count = 0;
  for (size_t n = 1; n < gScheduler->Table().size(); ++n)
    if (gScheduler->Table()[n] != nullptr) ++count;
  return count;
}

void AddMainLoopWakeSource(int descriptor, MainLoopWakeHandler handler, void* data) {
  if (descriptor < 0 || handler == nullptr) return;
  RemoveMainLoopWakeSource(descriptor);
  Sources().push_back({descriptor, handler, data});
}

void RemoveMainLoopWakeSource(int descriptor) {
  auto& sources = Sources();
  sources.erase(std::remove_if(sources.begin(), sources.end(),
                               [descriptor](const WakeSource& s) { return s.descriptor == descriptor; }),
                sources.end());
}

int32_t MainLoopStep(int32_t timeoutMs) {
  const std::vector<WakeSource> sources = Sources();
  std::vector<pollfd> fds;
  fds.reserve(sources.size() + 1);
  for (const WakeSource& s : sources) fds.push_back({s.descriptor, POLLIN, 0});
  // With processes, the wait ends when one is due or a task message arrives.
  int32_t wait = timeoutMs;
  if (gScheduler != nullptr && gCurrent == 0) {
    fds.push_back({mosa::VTask::GetMain()->GetWakeDescriptor(), POLLIN, 0});
    int32_t smallestWake = 100;
    if (AnyProcessReady(&smallestWake) || mosa::VTask::GetMain()->IsAnyMessagePending()) {
      wait = 0;
    } else if (CountProcesses() > 0) {
      const int32_t ms = int32_t(std::max(smallestWake, 1) * 1000 / 60);
      wait = wait < 0 ? ms : std::min(wait, ms);
    }
  }
  if (TickClock::IsVirtual()) wait = 0;
  const int ready = poll(fds.empty() ? nullptr : fds.data(), nfds_t(fds.size()), wait);
  int32_t ran = 0;
  bool polled = ready >= 0;
  // The signal's handler wrote to its pipe before the wait was interrupted: look once more.
  if (ready < 0) {
    for (pollfd& f : fds) f.revents = 0;
    polled = poll(fds.empty() ? nullptr : fds.data(), nfds_t(fds.size()), 0) > 0;
  }
  if (polled && fds.size() > sources.size() && (fds.back().revents & POLLIN) != 0) WaitMainWake(0);
  if (polled) {
    for (size_t i = 0; i < sources.size(); ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      sources[i].handler(sources[i].data);
      ++ran;
    }
  }
  if (gScheduler != nullptr && gCurrent == 0) {
    mosa::VTask::GetMain()->ExecuteMessages(false);
    RunMainLoopStep(true, false);
  }
  return ran;
}

void SetMainTaskEventHandler(MainTaskEventHandler handler) { gMainHandler = handler; }
void SetQuitRunsEveryProcess(bool on) { gQuitRunsAll = on; }
