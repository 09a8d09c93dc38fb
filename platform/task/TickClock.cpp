// The tick clock over CLOCK_MONOTONIC, with the virtual mode of the tests.
#include "platform/task/TickClock.h"

#include <time.h>

#include <atomic>

namespace zk::task {

namespace {
std::atomic<bool> gVirtual{false};
std::atomic<int64_t> gVirtualMicros{0};
// Static TLS: the increment is one instruction, no lookup of the thread's block.
__attribute__((tls_model("initial-exec"))) thread_local int64_t tReads = 0;

int64_t ReadMonotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
}  // namespace

int64_t TickClock::RealMicroseconds() {
  ++tReads;
  return ReadMonotonic();
}

int64_t TickClock::NowMicroseconds() {
  ++tReads;
  if (gVirtual.load(std::memory_order_relaxed)) return gVirtualMicros.load(std::memory_order_relaxed);
  return ReadMonotonic();
}

int64_t TickClock::CoarseMicroseconds() {
  ++tReads;
  if (gVirtual.load(std::memory_order_relaxed)) return gVirtualMicros.load(std::memory_order_relaxed);
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t TickClock::CountReads() { return tReads; }

int64_t TickClock::MicrosecondsToTicks(int64_t us) {
  // Split so that the product cannot overflow; floor for negative spans too.
  int64_t sec = us / 1000000, rest = us % 1000000;
  if (rest < 0) {
    rest += 1000000;
    sec -= 1;
  }
  return sec * kTicksPerSecond + rest * kTicksPerSecond / 1000000;
}

int64_t TickClock::TicksToMicroseconds(int64_t ticks) {
  // Smallest microsecond count that lies in the tick: ceil(ticks * 1e6 / 60).
  int64_t sec = ticks / kTicksPerSecond, rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    sec -= 1;
  }
  return sec * 1000000 + (rest * 1000000 + kTicksPerSecond - 1) / kTicksPerSecond;
}

uint32_t TickClock::GetTicks() { return uint32_t(uint64_t(MicrosecondsToTicks(NowMicroseconds()))); }

void TickClock::UseVirtual(int64_t start) {
  gVirtualMicros.store(start, std::memory_order_relaxed);
  gVirtual.store(true, std::memory_order_relaxed);
}

void TickClock::UseReal() { gVirtual.store(false, std::memory_order_relaxed); }

bool TickClock::IsVirtual() { return gVirtual.load(std::memory_order_relaxed); }

void TickClock::AdvanceMicroseconds(int64_t us) {
  if (us <= 0 || !IsVirtual()) return;
  gVirtualMicros.fetch_add(us, std::memory_order_relaxed);
}

void TickClock::AdvanceTicks(uint32_t ticks) {
  if (ticks == 0 || !IsVirtual()) return;
  const int64_t now = gVirtualMicros.load(std::memory_order_relaxed);
  const int64_t target = TicksToMicroseconds(MicrosecondsToTicks(now) + ticks);
  gVirtualMicros.store(target > now ? target : now, std::memory_order_relaxed);
}

}  // namespace zk::task
