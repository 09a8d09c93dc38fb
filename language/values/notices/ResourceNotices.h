// Per-process notices of resource changes: a process registers a function for a resource
// type; every change of a resource of that type queues a notice for each registered process,
// which runs its queued notices itself, in order, when it next fetches an event. Notices
// always run in the registering process, never in the one that made the change.
// The tables are fed from server threads too, so they are guarded by a lock; functions run
// outside it.
#pragma once

#include <cstdint>

// Change kinds given by the pseudo-resource containers.
enum : int16_t {
  kResourceWritten = 1,
  kResourceRenamed = 2,
  kResourceAdded = 3,
  kResourceRemoved = 4,
  kResourcesOfTypeRemoved = 5,  // the id is 0
};

using ResourceNoticeProc = void (*)(uint32_t type, int32_t id, int16_t kind);

// What the notices need of the language's processes: the running process's number (from 1),
// the number of process records and whether a process has ended. The runtime installs its
// own; without one there is a single process, number 1, that never ends.
class IResourceNoticeProcesses {
 public:
  virtual ~IResourceNoticeProcesses() = default;
  virtual int16_t GetCurrentProcessNumber() = 0;
  virtual int16_t CountProcessRecords() = 0;
  virtual bool IsProcessEnded(int16_t process) = 0;
};
void SetResourceNoticeProcesses(IResourceNoticeProcesses* processes);

// Registers the pair for the current process; a pair registered already (by any process)
// passes to the current process.
void RegisterResourceListener(uint32_t type, ResourceNoticeProc function);
// Queues a notice to every live process registered for the type.
void NotifyResourceChange(uint32_t type, int32_t id, int16_t kind);
// Runs the current process's queued notices, those queued meanwhile included.
void RunResourceNotices();
// The current process ends: drops its queue and its listener entries.
void ForgetProcessListeners();
// The same for a given process (its clean-up may run on another task).
void ForgetProcessListeners(int16_t process);
