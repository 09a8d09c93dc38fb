// Synchronisation events: a manual-reset signal that wakes every waiter, cooperative on fibers.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/mosa/core/VObject.h"

namespace mosa {

class VTask;

// Starts reset. Unlock signals it and wakes every waiter; it stays signalled until
// Reset. Lock waits for the signal: a fiber yields through the fiber scheduler while it
// waits, a thread blocks.
class VSyncEvent : public VObject {
public:
  VSyncEvent() = default;
  ~VSyncEvent() override;
  VSyncEvent(const VSyncEvent&) = delete;
  VSyncEvent& operator=(const VSyncEvent&) = delete;

  // Waits without limit; true once signalled.
  bool Lock();
  // Waits at most milliseconds (0: only looks); true when it was signalled meanwhile.
  bool Lock(int32_t milliseconds);
  // Signals and wakes every waiter.
  bool Unlock();
  // Clears the signal.
  bool Reset();
  bool IsSignaled() const;

private:
  bool Wait(int64_t timeoutMs);

  mutable std::mutex fMutex;
  bool fSignaled = false;
  uint32_t fGeneration = 0;  // raised by every Unlock, so that a Reset right after it is not missed
  std::vector<VTask*> fWaiters;
};

}  // namespace mosa
