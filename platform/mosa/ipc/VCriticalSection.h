// Critical sections owned by a task (a fiber keeps it across yields), recursive for that task.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/mosa/core/VObject.h"

namespace mosa {

class VTask;

// The owner is a task, not a thread: a fiber that holds the section while it yields
// keeps it, and other fibers of the same thread wait (cooperatively) for it.
class VCriticalSection : public VObject {
public:
  VCriticalSection() = default;
  ~VCriticalSection() override;
  VCriticalSection(const VCriticalSection&) = delete;
  VCriticalSection& operator=(const VCriticalSection&) = delete;

  // Takes the section, waiting while another task holds it. Always true.
  bool Lock();
  // Takes it only when free or already the current task's.
  bool TryToLock();
  // Gives back one level; false when the current task does not hold it.
  bool Unlock();

  VTask* GetOwner() const;
  int32_t GetLockCount() const;

private:
  bool TryTake(VTask* me);

  mutable std::mutex fMutex;
  VTask* fOwner = nullptr;
  int32_t fCount = 0;
  std::vector<VTask*> fWaiters;
};

// Holds a critical section for a scope.
class StLocker {
public:
  explicit StLocker(VCriticalSection& section) : fSection(section) { fSection.Lock(); }
  ~StLocker() { fSection.Unlock(); }
  StLocker(const StLocker&) = delete;
  StLocker& operator=(const StLocker&) = delete;

private:
  VCriticalSection& fSection;
};

}  // namespace mosa
