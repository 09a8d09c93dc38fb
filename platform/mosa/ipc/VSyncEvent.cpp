// Synchronisation events over the task waits.
#include "platform/mosa/ipc/VSyncEvent.h"

#include "platform/mosa/ipc/VTask.h"

#include <algorithm>

namespace mosa {

VSyncEvent::~VSyncEvent() = default;

bool VSyncEvent::Lock() { return Wait(-1); }

bool VSyncEvent::Lock(int32_t milliseconds) { return Wait(milliseconds < 0 ? 0 : milliseconds); }

bool VSyncEvent::IsSignaled() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fSignaled;
}

bool VSyncEvent::Wait(int64_t timeoutMs) {
  VTask* me = VTask::GetCurrent();
  uint32_t generation;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fSignaled) return true;
    if (timeoutMs == 0 || me == nullptr) return false;
    generation = fGeneration;
    me->Retain();
    fWaiters.push_back(me);
  }
  struct Unregister {
    VSyncEvent* e;
    VTask* me;
    ~Unregister() {
      {
        std::lock_guard<std::mutex> lock(e->fMutex);
        auto it = std::find(e->fWaiters.begin(), e->fWaiters.end(), me);
        if (it != e->fWaiters.end()) e->fWaiters.erase(it);
      }
      me->Release();
    }
  } unregister{this, me};
  return VTask::WaitUntil(
      [this, generation] {
        std::lock_guard<std::mutex> lock(fMutex);
        return fSignaled || fGeneration != generation;
      },
      false, timeoutMs);
}

bool VSyncEvent::Unlock() {
  std::vector<VTask*> waiters;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fSignaled = true;
    ++fGeneration;
    waiters = fWaiters;
    for (VTask* t : waiters) t->Retain();
  }
  for (VTask* t : waiters) {
    t->Wake();
    t->Release();
  }
  return true;
}

bool VSyncEvent::Reset() {
  std::lock_guard<std::mutex> lock(fMutex);
  fSignaled = false;
  return true;
}

}  // namespace mosa
