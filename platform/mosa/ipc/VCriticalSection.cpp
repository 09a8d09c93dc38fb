// Critical sections owned by tasks, over the task waits.
#include "platform/mosa/ipc/VCriticalSection.h"

#include "platform/mosa/ipc/VTask.h"

#include <algorithm>

namespace mosa {

VCriticalSection::~VCriticalSection() = default;

bool VCriticalSection::TryTake(VTask* me) {
  std::lock_guard<std::mutex> lock(fMutex);
  if (fOwner != nullptr && fOwner != me) return false;
  fOwner = me;
  ++fCount;
  return true;
}

bool VCriticalSection::TryToLock() {
  VTask* me = VTask::GetCurrent();
  return me != nullptr && TryTake(me);
}

bool VCriticalSection::Lock() {
  VTask* me = VTask::GetCurrent();
  if (me == nullptr) return false;
  if (TryTake(me)) return true;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    me->Retain();
    fWaiters.push_back(me);
  }
  struct Unregister {
    VCriticalSection* cs;
    VTask* me;
    ~Unregister() {
      {
        std::lock_guard<std::mutex> lock(cs->fMutex);
        auto it = std::find(cs->fWaiters.begin(), cs->fWaiters.end(), me);
        if (it != cs->fWaiters.end()) cs->fWaiters.erase(it);
      }
      me->Release();
    }
  } unregister{this, me};
  return VTask::WaitUntil([this, me] { return TryTake(me); }, false, -1);
}

bool VCriticalSection::Unlock() {
  VTask* me = VTask::GetCurrent();
  std::vector<VTask*> waiters;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    if (me == nullptr || fOwner != me || fCount == 0) return false;
    if (--fCount > 0) return true;
    fOwner = nullptr;
    waiters = fWaiters;
    for (VTask* t : waiters) t->Retain();
  }
  for (VTask* t : waiters) {
    t->Wake();
    t->Release();
  }
  return true;
}

VTask* VCriticalSection::GetOwner() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fOwner;
}

int32_t VCriticalSection::GetLockCount() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fCount;
}

}  // namespace mosa
