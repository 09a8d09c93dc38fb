// The interface through which the framework's waits on fibers yield to the program's scheduler.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VObject.h"

struct OpaqueWindowPtr;
typedef struct OpaqueWindowPtr* WindowRef;

namespace mosa {

// Installed with VTaskMgr::SetFiberScheduler. Every wait of a fiber task (messages,
// VSyncEvent, VCriticalSection, VMessage answers) goes through WaitFlag or
// WaitFlagWithTimeout on a 32-bit cell that other threads may change: implementations
// read the cell with std::atomic_ref<int32_t>.
class IFiberScheduler : public IRefCountable {
public:
  // Yields when the current time slice is over.
  virtual void YieldIfDue() = 0;
  // Yields now.
  virtual void Yield() = 0;
  // Returns at once unless *flag holds value; else waits until it no longer does.
  virtual void WaitFlag(int32_t* flag, int32_t value) = 0;
  // The same, giving up after about milliseconds.
  virtual void WaitFlagWithTimeout(int32_t* flag, int32_t value, int32_t milliseconds) = 0;
  virtual void EnableSwitching(bool enable) = 0;
  virtual void DrawPendingUpdates() = 0;
  virtual void EnableCurrentProcessDrawing(bool enable) = 0;
  virtual void DeferWindowUpdate(WindowRef window) = 0;
  virtual void SetRunLoopPolling(bool poll) = 0;
  virtual bool IsOffMainTask() = 0;
  virtual void EnableMessageHandling(bool enable) = 0;
};

}  // namespace mosa
