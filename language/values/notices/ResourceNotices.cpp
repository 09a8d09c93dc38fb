// The listener table and the per-process notice queues.
#include "language/values/notices/ResourceNotices.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Listener {
  uint32_t type;
  ResourceNoticeProc function;
  int16_t process;
};

struct Notice {
  ResourceNoticeProc function;
  uint32_t type;
  int32_t id;
  int16_t kind;
};

std::mutex gLock;
std::vector<Listener> gListeners;
std::map<int16_t, std::deque<Notice>> gQueues;  // by process number
IResourceNoticeProcesses* gProcesses = nullptr;

int16_t CurrentProcess() { return gProcesses != nullptr ? gProcesses->GetCurrentProcessNumber() : 1; }

}  // namespace

void SetResourceNoticeProcesses(IResourceNoticeProcesses* processes) {
  std::lock_guard<std::mutex> lock(gLock);
  gProcesses = processes;
}

void RegisterResourceListener(uint32_t type, ResourceNoticeProc function) {
  const int16_t process = CurrentProcess();
  std::lock_guard<std::mutex> lock(gLock);
  for (auto it = gListeners.rbegin(); it != gListeners.rend(); ++it) {
    if (it->type == type && it->function == function) {
      it->process = process;
      return;
    }
  }
  gListeners.push_back({type, function, process});
}

void NotifyResourceChange(uint32_t type, int32_t id, int16_t kind) {
  std::lock_guard<std::mutex> lock(gLock);
  const int16_t count = gProcesses != nullptr ? gProcesses->CountProcessRecords() : 1;
  for (auto it = gListeners.rbegin(); it != gListeners.rend(); ++it) {
    if (it->type != type || it->process < 1 || it->process > count) continue;
    if (gProcesses != nullptr && gProcesses->IsProcessEnded(it->process)) continue;
    gQueues[it->process].push_back({it->function, type, id, kind});
  }
}

void RunResourceNotices() {
  const int16_t process = CurrentProcess();
  for (;;) {
    Notice n;
    {
      std::lock_guard<std::mutex> lock(gLock);
      auto q = gQueues.find(process);
      if (q == gQueues.end() || q->second.empty()) return;
      n = q->second.front();
      q->second.pop_front();
    }
    if (n.function != nullptr) n.function(n.type, n.id, n.kind);
  }
}

void ForgetProcessListeners() { ForgetProcessListeners(CurrentProcess()); }

void ForgetProcessListeners(int16_t process) {
  std::lock_guard<std::mutex> lock(gLock);
  gQueues.erase(process);
  std::erase_if(gListeners, [&](const Listener& l) { return l.process == process; });
}
