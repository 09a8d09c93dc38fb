// Framework messages: work handed to another task, run there in order, optionally waited for.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/mosa/core/VObject.h"

namespace mosa {

class VTask;

// A message is executed on the task it is sent to: DoExecute runs there and calls
// AnswerIt, which ends the sender's wait. A message that DoExecute leaves unanswered
// is answered when DoExecute returns. A message still queued when its task dies is
// cancelled: IsDone is true, WasExecuted false.
class VMessage : public VObject, public IRefCountable {
public:
  VMessage() = default;
  ~VMessage() override;

  // Runs the message on target and returns once it ran. On the target task itself it
  // runs at once. False when the target is null, dead, or the message was cancelled.
  bool SendTo(VTask* target);
  // The same, waiting at most timeoutMs (negative: no limit). A message not answered in time
  // is cancelled: still queued, it never runs; already running, it finds IsCancelled true.
  bool SendTo(VTask* target, int32_t timeoutMs);
  // Queues the message for target (retained by the queue). False when it takes none.
  bool PostTo(VTask* target);
  // Queues the message and waits for its answer, executing meanwhile the messages
  // addressed to the waiting task (so that target can send work back to it).
  bool PostToAndWaitExecutingMessages(VTask* target);

  // Called by DoExecute on the receiving task: the message is done, the sender wakes.
  void AnswerIt();
  bool IsDone() const { return fStatus.load(std::memory_order_acquire) != kPending; }
  bool WasExecuted() const { return fStatus.load(std::memory_order_acquire) == kAnswered; }
  bool IsCancelled() const { return fStatus.load(std::memory_order_acquire) == kCancelled; }

  // Internal: run on the receiving task by VTask::ExecuteMessages.
  void _Execute();
  // Internal: the target died before running it.
  void _Cancel();

protected:
  virtual void DoExecute() = 0;

private:
  enum : int32_t { kPending = 0, kAnswered = 1, kCancelled = 2 };
  bool PostAndWait(VTask* target, bool executeMessages, int64_t timeoutMs = -1);
  void Finish(int32_t status);

  std::atomic<int32_t> fStatus{kPending};
  std::mutex fWaiterMutex;
  VTask* fWaiter = nullptr;  // retained while it waits
};

}  // namespace mosa
