// The delay after repeated refused passwords.
#include "design/toolbox/security/PasswordThrottle.h"

#include "design/toolbox/security/ISecurityHost.h"

namespace {
uint32_t NowTicks() {
  ISecurityHost* host = GetSecurityHost();
  return host != nullptr ? host->GetTicks() : 0;
}
}  // namespace

bool VPasswordThrottle::NoteFailure(const std::string& source) {
  const uint32_t now = NowTicks();
  if (fSeries.size() >= kMaxSources && fSeries.count(source) == 0) Prune(now);
  Series& series = fSeries[source];
  if (series.count == 0) series.first = now;
  if (++series.count < 3) return false;
  const uint32_t first = series.first;
  fSeries.erase(source);
  if (now - first > kWindowTicks) return false;
  if (ISecurityHost* host = GetSecurityHost()) host->DelayProcess(kDelayTicks);
  return true;
}

void VPasswordThrottle::Prune(uint32_t now) {
  for (auto it = fSeries.begin(); it != fSeries.end();)
    it = now - it->second.first > kWindowTicks ? fSeries.erase(it) : std::next(it);
  while (fSeries.size() >= kMaxSources) fSeries.erase(fSeries.begin());
}

VPasswordThrottle& GetPasswordThrottle() {
  static VPasswordThrottle throttle;
  return throttle;
}
