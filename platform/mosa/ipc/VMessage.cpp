// Framework messages: posting to a task's queue and waiting for the answer.
#include "platform/mosa/ipc/VMessage.h"

#include "platform/mosa/ipc/VTask.h"

namespace mosa {

VMessage::~VMessage() = default;

bool VMessage::PostTo(VTask* target) {
  if (target == nullptr) return false;
  fStatus.store(kPending, std::memory_order_release);
  return target->_PostMessage(this);
}

bool VMessage::SendTo(VTask* target) {
  if (target == nullptr) return false;
  if (target == VTask::GetCurrent()) {
    fStatus.store(kPending, std::memory_order_release);
    _Execute();
    return WasExecuted();
  }
  return PostAndWait(target, false);
}

bool VMessage::SendTo(VTask* target, int32_t timeoutMs) {
  if (timeoutMs < 0 || target == nullptr || target == VTask::GetCurrent()) return SendTo(target);
  return PostAndWait(target, false, timeoutMs);
}

bool VMessage::PostToAndWaitExecutingMessages(VTask* target) {
  if (target == nullptr) return false;
  if (target == VTask::GetCurrent()) {
    fStatus.store(kPending, std::memory_order_release);
    _Execute();
    return WasExecuted();
  }
  return PostAndWait(target, true);
}

bool VMessage::PostAndWait(VTask* target, bool executeMessages, int64_t timeoutMs) {
  VTask* me = VTask::GetCurrent();
  if (me == nullptr) return false;
  VRefPtr<VMessage> keep = VRefPtr<VMessage>::Retained(this);
  {
    std::lock_guard<std::mutex> lock(fWaiterMutex);
    me->Retain();
    fWaiter = me;
  }
  // Clears the waiter however the wait ends (a killed fiber unwinds through here).
  struct ClearWaiter {
    VMessage* m;
    ~ClearWaiter() {
      VTask* w;
      {
        std::lock_guard<std::mutex> lock(m->fWaiterMutex);
        w = m->fWaiter;
        m->fWaiter = nullptr;
      }
      if (w != nullptr) w->Release();
    }
  } clear{this};
  fStatus.store(kPending, std::memory_order_release);
  if (!target->_PostMessage(this)) return false;
  VTask::WaitUntil([this] { return IsDone(); }, executeMessages, timeoutMs, target);
  // Not answered in time: the cancel mark keeps a late execution from running it.
  if (!IsDone()) _Cancel();
  return WasExecuted();
}

void VMessage::AnswerIt() { Finish(kAnswered); }

void VMessage::_Cancel() { Finish(kCancelled); }

void VMessage::_Execute() {
  if (IsDone()) return;
  DoExecute();
  if (!IsDone()) AnswerIt();
}

void VMessage::Finish(int32_t status) {
  int32_t expected = kPending;
  if (!fStatus.compare_exchange_strong(expected, status, std::memory_order_acq_rel)) return;
  VTask* waiter;
  {
    std::lock_guard<std::mutex> lock(fWaiterMutex);
    waiter = fWaiter;
    if (waiter != nullptr) waiter->Retain();
  }
  if (waiter != nullptr) {
    waiter->Wake();
    waiter->Release();
  }
}

}  // namespace mosa
