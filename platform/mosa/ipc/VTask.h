// Framework tasks: the main task, fiber tasks on the main thread and the tasks of other threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/task/MessageQueue.h"

namespace zk::task {
class Fiber;
}

namespace mosa {

class IFiberScheduler;
class VMessage;
class VTask;

// Styles of task. Only fiber tasks are made here; the main task and the tasks of
// other threads exist on their own.
enum ETaskStyle : int32_t {
  eTaskStyleThread = 0,  // a thread's own task (the main thread, server threads)
  eTaskStyleFiber = 3,   // runs on the main thread, switched by the scheduler
};

enum ETaskState : int32_t {
  eTaskStateNone = 0,      // made, not run
  eTaskStateStarting = 1,  // Run was asked from another fiber: starts at its first switch
  eTaskStateRunning = 2,
  eTaskStateDying = 3,     // killed; unwinds when it next runs
  eTaskStateDead = 4,      // its procedure returned or it was unwound; its stack is freed
};

using TaskRunProcPtr = int32_t (*)(VTask* task);

// A task of the framework. Reference counted: the task manager holds a fiber task from
// Run until it ends, so a running task is never destroyed under itself.
class VTask : public VObject, public IRefCountable {
public:
  // A fiber task with a stack of stackSize bytes (0: the default) that runs proc(this).
  VTask(VObject* owner, size_t stackSize, int32_t style, TaskRunProcPtr proc);
  ~VTask() override;

  // Starts the task. From the main task the fiber runs at once until it first yields;
  // from another fiber it starts at its first switch. False when the task is not a
  // fiber task, was already run, or its stack cannot be made.
  bool Run();

  int32_t GetState() const { return fState.load(std::memory_order_acquire); }
  int32_t GetStyle() const { return fStyle; }
  bool IsFiber() const { return fStyle == eTaskStyleFiber; }
  bool IsMainTask() const;
  VObject* GetOwner() const { return fOwner; }
  size_t GetStackSize() const { return fStackSize; }
  // What the run procedure returned (0 while running, or when it was unwound).
  int32_t GetExitCode() const { return fExitCode; }

  // The name; errors raised in the task carry it.
  void SetName(const VString& name);
  VString& GetName(VString& out) const;
  // A kind code and a datum that the task's user keeps in it.
  void SetKind(OsType kind) { fKind = kind; }
  OsType GetKind() const { return fKind; }
  void SetKindData(intptr_t data) { fKindData = data; }
  intptr_t GetKindData() const { return fKindData; }

  // Messages addressed to the task. Only the task itself executes them; any thread may
  // post (VMessage::PostTo).
  bool IsAnyMessagePending() const;
  // Executes the messages queued when called, oldest first; with wait and none pending,
  // first waits for one (cooperatively on a fiber). Answers how many ran; 0 when this
  // is not the current task.
  int32_t ExecuteMessages(bool wait = false);
  // Waits at most milliseconds for a message, then executes the queued ones.
  int32_t ExecuteMessagesWithTimeout(int32_t milliseconds);

  // Ends the task: the current task's own fiber unwinds at once (its destructors run);
  // another fiber task unwinds when it next runs. Nothing for thread tasks.
  void Kill();
  // Called by a fiber task on itself: ends it, unwinding its stack.
  void Exit(int32_t exitCode = 0);

  // Wakes the task out of a framework wait so that it checks what it waits for.
  void Wake();
  // Readable once a message was posted to the task or it was woken (a fiber's wake also
  // wakes the main task): the main loop polls it beside the other event sources.
  int GetWakeDescriptor() const { return fQueue.GetWakeDescriptor(); }

  // The task's error contexts (the thread's own ones for the main and thread tasks).
  VErrorTaskContext* GetErrorContext() const { return fErrorContext; }
  // Pushes an error on the task's innermost error context (retains it).
  void PushRetainedError(VErrorBase* error);

  static VTask* GetCurrent();
  static VTask* GetMain();

  // Free stack bytes of the running task (see VTaskMgr::GetCurrentFreeStack).
  static int64_t GetCurrentFreeStack();

  // Waits on the current task until done() holds or timeoutMs passed (negative: no
  // limit), optionally executing the task's messages meanwhile. A fiber waits through
  // the fiber scheduler (or, without one, by yielding to the main task); the main task
  // with a scheduler waits through it too; other tasks block their thread. The main task
  // without a scheduler runs `runWhileWaiting` (a fiber task) when given. Answers done().
  static bool WaitUntil(const std::function<bool()>& done, bool executeMessages, int64_t timeoutMs,
                        VTask* runWhileWaiting = nullptr);

  // Internal: queues a retained message; false when the task takes no more messages.
  bool _PostMessage(VMessage* message);
  struct Access;  // internal: the task manager's implementation file

private:
  friend class VTaskMgr;
  VTask();  // the main task or a thread's task

  static void FiberEntry(void* task);
  void Died();

  VObject* fOwner = nullptr;
  size_t fStackSize = 0;
  int32_t fStyle = eTaskStyleThread;
  TaskRunProcPtr fProc = nullptr;
  std::atomic<int32_t> fState{eTaskStateNone};
  int32_t fExitCode = 0;
  VString fName;
  OsType fKind = 0;
  intptr_t fKindData = 0;
  std::unique_ptr<zk::task::Fiber> fFiber;
  zk::task::MessageQueue fQueue;
  int32_t fWakeCount = 0;  // raised by every wake; waits watch it (atomic_ref)
  VErrorTaskContext* fErrorContext = nullptr;
  std::unique_ptr<VErrorTaskContext> fOwnErrorContext;
};

// The task manager: current and main task, switching to fibers, the fiber scheduler.
class VTaskMgr : public VObject {
public:
  static VTaskMgr* Get();

  VTask* GetCurrentTask() { return VTask::GetCurrent(); }
  VTask* GetMainTask() { return VTask::GetMain(); }

  // Star switching. From the main task: runs the fiber task until it yields back
  // (starting it when it was run from another fiber); the task dies when its procedure
  // ends. From a fiber task: the only target is the main task. False when the switch is
  // not allowed (other targets, other threads, dead tasks).
  bool YieldToFiber(VTask* task);

  // Gives other tasks a turn: through the installed fiber scheduler; without one a
  // fiber yields to the main task and other tasks let other threads run.
  void Yield();
  void YieldNow() { Yield(); }

  // Installs the scheduler (retained; null removes it); the previous one is released.
  void SetFiberScheduler(IFiberScheduler* scheduler);
  // The installed scheduler, not retained; RetainFiberScheduler adds a reference.
  IFiberScheduler* GetFiberScheduler() const;
  IFiberScheduler* RetainFiberScheduler() const;

  // Stack size of a fiber task made with size 0 (1 MiB, twice the 32-bit default).
  static size_t GetDefaultStackSize() { return 1024 * 1024; }
  // Free stack bytes of the running task: exact for fibers (stack pointer to the guard
  // page), from the thread's stack bounds otherwise.
  static int64_t GetCurrentFreeStack();

private:
  VTaskMgr() = default;
};

}  // namespace mosa
