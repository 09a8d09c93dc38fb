// Stand-in of the view layer's task: a task root whose engine task is a framework fiber task.
// The view layer's task class replaces it (registering windows with its engine).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/base/system/VTask_Root.h"
#include "platform/mosa/core/VString.h"

namespace mosa {
class VTask;
}

namespace oldmosa {

// Code of the message that a task ending does not pass to its frames.
constexpr intptr_t kMessageNotHandledAtEnd = -994;

class VTask : public VTask_Root {
 public:
  // A stack size of 0 means 16,000 bytes (what GetStackSize answers); the engine task's
  // stack is never smaller than the framework's default.
  VTask(VObject* owner, const mosa::VString& name, int32_t stackSize, uint8_t flag = 1);
  // Aborts a running task (waiting for its end). Not to be called from the task itself.
  ~VTask() override;

  // Sleeps milliseconds * 6 / 100 ticks, or until woken or asked to end.
  void Sleep(int32_t milliseconds) override;
  void Wake() override;
  // Creates the engine task with the name and stack size and starts it: from the main task it
  // runs until it first yields. False when it was run before or cannot be made.
  bool Run() override;
  // Host call-back selector -87 with the engine task.
  void HostTaskCall() override;
  // State 5, wakes the task and waits (yielding) until its engine task has ended.
  VTask_Root* Abort() override;
  // Host call-back selector -688 (show) or -689 (hide) for each visible window.
  void ShowHideWindows(bool show) override;

  // The engine task, null before Run; not retained for the caller.
  mosa::VTask* GetEngineTask() const { return fEngineTask; }
  // Started and not yet ended.
  bool IsRunning() const;

  // Posts the message, wakes the task and yields to the engine until the message is answered
  // or the task has ended. The caller keeps the message. False when it was not answered
  // (the task is not running, or ended first).
  bool PostMessageAndWait(VMessage* message);
  // Answers the queued messages, oldest first, through HandleTaskMessage; answers how many.
  int32_t AnswerMessages();

 protected:
  // The task's body; by default answers messages and sleeps until asked to end.
  virtual void Main();
  // The target frame's own handling of a message; the answer is its result (0 here).
  virtual uint8_t HandleTaskMessage(VMessage* message) { return 0; }

 private:
  static int32_t EngineEntry(mosa::VTask* engineTask);
  // At the end: the messages still queued go to their frames, code -994 excepted.
  void Ended();

  mosa::VString fName;
  mosa::VTask* fEngineTask = nullptr;  // our reference
  std::atomic<int32_t> fWakeCount{0};
};

}  // namespace oldmosa
