// Framework tasks over the task layer: fibers for language processes, queues for messages.
#include "platform/mosa/ipc/VTask.h"

#include "platform/mosa/ipc/IFiberScheduler.h"
#include "platform/mosa/ipc/VMessage.h"
#include "platform/task/Fiber.h"
#include "platform/task/TickClock.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <climits>

namespace mosa {

using zk::task::Fiber;
using zk::task::FiberState;
using zk::task::QueuedItem;
using zk::task::TickClock;

namespace {

bool OnInitialThread() {
  thread_local const bool initial = gettid() == getpid();  // two system calls, once per thread
  return initial;
}

std::atomic<IFiberScheduler*> gScheduler{nullptr};

// A queued message; the queue's reference to it.
struct MessageItem : QueuedItem {
  explicit MessageItem(VMessage* m) : message(m) {}
  void Discard() override {
    message->_Cancel();
    message->Release();
    delete this;
  }
  VMessage* message;
};

// The task of a thread other than the initial one, made on first use, ended at thread exit.
struct ThreadTaskHolder {
  VTask* task = nullptr;
  ~ThreadTaskHolder();
};
thread_local ThreadTaskHolder tThreadTask;

int32_t ClampMs(int64_t ms) { return ms > INT32_MAX ? INT32_MAX : int32_t(ms); }

}  // namespace

// Lets this file's helpers reach the task's private state.
struct VTask::Access {
  static VTask* MakeThreadTask() { return new VTask(); }
  static int32_t* WakeCell(VTask* t) { return &t->fWakeCount; }
  static zk::task::MessageQueue& Queue(VTask* t) { return t->fQueue; }
  static void SetState(VTask* t, int32_t s) { t->fState = s; }
  static void Bind(VTask* t) {
    t->fErrorContext = VErrorTaskContext::GetCurrent();
    t->fState = eTaskStateRunning;
    Fiber::Root()->SetContext(t);
  }
};

ThreadTaskHolder::~ThreadTaskHolder() {
  if (task == nullptr) return;
  Fiber::Root()->SetContext(nullptr);
  VTask::Access::SetState(task, eTaskStateDead);
  VTask::Access::Queue(task).Close();  // waiting senders see their messages cancelled
  task->Release();
}

// ---------------------------------------------------------------------------------------------
// VTask

VTask::VTask() = default;

VTask::VTask(VObject* owner, size_t stackSize, int32_t style, TaskRunProcPtr proc)
    : fOwner(owner),
      fStackSize(stackSize != 0 ? stackSize : VTaskMgr::GetDefaultStackSize()),
      fStyle(style),
      fProc(proc),
      fOwnErrorContext(std::make_unique<VErrorTaskContext>()) {
  fErrorContext = fOwnErrorContext.get();
}

VTask::~VTask() = default;

bool VTask::IsMainTask() const { return this == GetMain(); }

void VTask::SetName(const VString& name) {
  fName = name;
  if (fErrorContext != nullptr) fErrorContext->SetTaskName(name);
}

VString& VTask::GetName(VString& out) const {
  out = fName;
  return out;
}

VTask* VTask::GetMain() {
  static VTask* main = new VTask();  // lives to the end of the process
  return main;
}

VTask* VTask::GetCurrent() {
  Fiber* running = Fiber::Current();
  if (void* t = running->GetContext()) return static_cast<VTask*>(t);
  if (!running->IsRoot()) return nullptr;  // a bare fiber that no task made
  VTask* task;
  if (OnInitialThread()) {
    task = GetMain();
  } else {
    task = Access::MakeThreadTask();
    tThreadTask.task = task;
  }
  Access::Bind(task);
  return task;
}

bool VTask::Run() {
  if (!IsFiber() || fProc == nullptr || fState != eTaskStateNone || !OnInitialThread()) return false;
  fFiber = Fiber::Create(&VTask::FiberEntry, this, fStackSize);
  if (!fFiber) return false;
  fFiber->SetContext(this);
  Retain();  // released when it dies
  VTask* current = GetCurrent();
  if (current != nullptr && current->IsMainTask()) {
    fState = eTaskStateRunning;
    VTaskMgr::Get()->YieldToFiber(this);
  } else {
    fState = eTaskStateStarting;
  }
  return true;
}

void VTask::FiberEntry(void* arg) {
  auto* task = static_cast<VTask*>(arg);
  if (task->fState == eTaskStateStarting) task->fState = eTaskStateRunning;
  task->fExitCode = task->fProc(task);
}

void VTask::Died() {
  fState = eTaskStateDead;
  fQueue.Close();
  fFiber.reset();
  Release();  // the reference taken by Run; may delete this
}

bool VTask::_PostMessage(VMessage* message) {
  if (message == nullptr || fState == eTaskStateDead) return false;
  auto* item = new MessageItem(message);
  message->Retain();
  if (!fQueue.Post(item)) {
    message->Release();
    delete item;
    return false;
  }
  Wake();
  return true;
}

bool VTask::IsAnyMessagePending() const { return fQueue.IsAnyPending(); }

int32_t VTask::ExecuteMessages(bool wait) {
  if (this != GetCurrent()) return 0;
  if (wait && !fQueue.IsAnyPending()) {
    WaitUntil([this] { return fQueue.IsAnyPending() || fQueue.IsClosed(); }, false, -1);
  }
  // Only what is queued now: a message that posts another does not keep this loop going.
  size_t count = fQueue.Count();
  int32_t ran = 0;
  while (count-- > 0) {
    QueuedItem* item = fQueue.Take();
    if (item == nullptr) break;
    VMessage* message = static_cast<MessageItem*>(item)->message;
    delete item;
    // Unwinding out of the message (the task is killed) still ends the sender's wait.
    struct Done {
      VMessage* m;
      ~Done() {
        if (!m->IsDone()) m->_Cancel();
        m->Release();
      }
    } done{message};
    message->_Execute();
    ++ran;
  }
  return ran;
}

int32_t VTask::ExecuteMessagesWithTimeout(int32_t milliseconds) {
  if (this != GetCurrent()) return 0;
  if (!fQueue.IsAnyPending() && milliseconds > 0) {
    WaitUntil([this] { return fQueue.IsAnyPending() || fQueue.IsClosed(); }, false, milliseconds);
  }
  return ExecuteMessages(false);
}

void VTask::Wake() {
  std::atomic_ref<int32_t>(fWakeCount).fetch_add(1, std::memory_order_acq_rel);
  fQueue.Wake();
  // A fiber's waits are watched by the main task's loop: get it out of its sleep.
  if (IsFiber()) Access::Queue(GetMain()).Wake();
}

void VTask::Kill() {
  if (!IsFiber() || fState == eTaskStateDead) return;
  if (this == GetCurrent()) {
    Exit(0);
    return;
  }
  fState = eTaskStateDying;
  if (fFiber) fFiber->RequestAbort();
  Wake();
}

void VTask::Exit(int32_t exitCode) {
  if (!IsFiber() || this != GetCurrent() || !fFiber) return;
  fExitCode = exitCode;
  fState = eTaskStateDying;
  fFiber->RequestAbort();  // unwinds this fiber to its entry
}

void VTask::PushRetainedError(VErrorBase* error) {
  if (fErrorContext != nullptr && error != nullptr) fErrorContext->PushRetainedError(error);
}

int64_t VTask::GetCurrentFreeStack() { return Fiber::GetCurrentFreeStack(); }

bool VTask::WaitUntil(const std::function<bool()>& done, bool executeMessages, int64_t timeoutMs,
                      VTask* runWhileWaiting) {
  VTask* me = GetCurrent();
  if (me == nullptr) return done();
  VRefPtr<IFiberScheduler> scheduler(VTaskMgr::Get()->RetainFiberScheduler());
  const bool cooperative = me->IsFiber() || (me->IsMainTask() && scheduler);
  // Cooperative waits follow the program's clock (virtual in tests); blocked threads real time.
  auto now = [cooperative] {
    return cooperative ? TickClock::NowMicroseconds() : TickClock::RealMicroseconds();
  };
  const int64_t start = now();
  for (;;) {
    const int32_t seen = std::atomic_ref<int32_t>(me->fWakeCount).load(std::memory_order_acquire);
    if (executeMessages) me->ExecuteMessages(false);
    if (done()) return true;
    int64_t leftMs = -1;
    if (timeoutMs >= 0) {
      const int64_t leftUs = timeoutMs * 1000 - (now() - start);
      if (leftUs <= 0) return false;
      leftMs = (leftUs + 999) / 1000;
    }
    if (cooperative) {
      if (scheduler) {
        if (leftMs < 0) {
          scheduler->WaitFlag(&me->fWakeCount, seen);
        } else {
          scheduler->WaitFlagWithTimeout(&me->fWakeCount, seen, ClampMs(leftMs));
        }
      } else {
        VTaskMgr::Get()->YieldToFiber(GetMain());
      }
    } else if (me->IsMainTask() && runWhileWaiting != nullptr && runWhileWaiting->IsFiber() &&
               runWhileWaiting->fFiber && runWhileWaiting->fState != eTaskStateDead) {
      VTaskMgr::Get()->YieldToFiber(runWhileWaiting);
    } else {
      me->fQueue.Wait(leftMs < 0 ? -1 : leftMs * 1000);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// VTaskMgr

VTaskMgr* VTaskMgr::Get() {
  static VTaskMgr* mgr = new VTaskMgr();  // lives to the end of the process
  return mgr;
}

bool VTaskMgr::YieldToFiber(VTask* task) {
  VTask* current = VTask::GetCurrent();
  if (task == nullptr || current == nullptr || !OnInitialThread()) return false;
  if (current->IsFiber()) {
    if (task != VTask::GetMain()) return false;  // a fiber yields only to the main task
    Fiber::YieldToRoot();  // throws FiberUnwind here when the task was killed meanwhile
    return true;
  }
  if (!current->IsMainTask() || !task->IsFiber() || !task->fFiber ||
      task->fState == eTaskStateDead) {
    return false;
  }
  if (task->fState == eTaskStateStarting) task->fState = eTaskStateRunning;
  // The error context follows the switch: the fiber's own while it runs.
  VErrorTaskContext* previous = VErrorTaskContext::SetCurrent(task->fErrorContext);
  const bool switched = task->fFiber->Resume();
  VErrorTaskContext::SetCurrent(previous);
  if (task->fFiber->GetState() == FiberState::kFinished) task->Died();
  return switched;
}

void VTaskMgr::Yield() {
  VRefPtr<IFiberScheduler> scheduler(RetainFiberScheduler());
  if (scheduler) {
    scheduler->Yield();
    return;
  }
  VTask* current = VTask::GetCurrent();
  if (current != nullptr && current->IsFiber()) {
    YieldToFiber(VTask::GetMain());
  } else {
    sched_yield();
  }
}

void VTaskMgr::SetFiberScheduler(IFiberScheduler* scheduler) {
  if (scheduler != nullptr) scheduler->Retain();
  IFiberScheduler* old = gScheduler.exchange(scheduler, std::memory_order_acq_rel);
  if (old != nullptr) old->Release();
}

IFiberScheduler* VTaskMgr::GetFiberScheduler() const { return gScheduler.load(std::memory_order_acquire); }

IFiberScheduler* VTaskMgr::RetainFiberScheduler() const {
  // Installed and removed on the main thread only; other threads never wait through it.
  IFiberScheduler* s = gScheduler.load(std::memory_order_acquire);
  if (s != nullptr) s->Retain();
  return s;
}

int64_t VTaskMgr::GetCurrentFreeStack() { return Fiber::GetCurrentFreeStack(); }

}  // namespace mosa
