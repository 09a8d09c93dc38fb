// Main-loop step and process messages (no processes yet).
#include "language/runtime/ProcessScheduler.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace {

struct WakeSource {
  int descriptor;
  MainLoopWakeHandler handler;
  void* data;
};

// Main thread only.
std::vector<WakeSource>& Sources() {
  static std::vector<WakeSource> sources;
  return sources;
}

}  // namespace

bool PostProcessMessageEvent(int32_t, uint32_t, int16_t, intptr_t) { return false; }

int32_t CountProcesses() { return 0; }

void AddMainLoopWakeSource(int descriptor, MainLoopWakeHandler handler, void* data) {
  if (descriptor < 0 || handler == nullptr) return;
  RemoveMainLoopWakeSource(descriptor);
  Sources().push_back({descriptor, handler, data});
}

void RemoveMainLoopWakeSource(int descriptor) {
  auto& sources = Sources();
  sources.erase(std::remove_if(sources.begin(), sources.end(),
                               [descriptor](const WakeSource& s) { return s.descriptor == descriptor; }),
                sources.end());
}

int32_t MainLoopStep(int32_t timeoutMs) {
  const std::vector<WakeSource> sources = Sources();
  std::vector<pollfd> fds;
  fds.reserve(sources.size());
  for (const WakeSource& s : sources) fds.push_back({s.descriptor, POLLIN, 0});
  const int ready = poll(fds.empty() ? nullptr : fds.data(), nfds_t(fds.size()), timeoutMs < 0 ? -1 : timeoutMs);
  int32_t ran = 0;
  // The signal's handler wrote to its pipe before the wait was interrupted: look once more.
  if (ready < 0) {
    for (pollfd& f : fds) f.revents = 0;
    if (poll(fds.empty() ? nullptr : fds.data(), nfds_t(fds.size()), 0) <= 0) return 0;
  }
  for (size_t i = 0; i < fds.size(); ++i) {
    if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
    sources[i].handler(sources[i].data);
    ++ran;
  }
  return ran;
}
