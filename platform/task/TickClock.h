// The tick clock: a monotonic 1/60 s count, and a virtual clock that tests move by hand.
#pragma once

#include <cstdint>

namespace zk::task {

// Time of the whole program. Real mode reads CLOCK_MONOTONIC (one vDSO call);
// virtual mode answers a value that only SetVirtual/Advance change, for tests.
class TickClock {
public:
  static constexpr int64_t kTicksPerSecond = 60;

  // Microseconds of the monotonic (or virtual) clock.
  static int64_t NowMicroseconds();
  // Ticks (1/60 s) of the same clock, wrapping at 32 bits like the system tick count.
  static uint32_t GetTicks();

  // Switches to the virtual clock, starting at startMicroseconds.
  static void UseVirtual(int64_t startMicroseconds = 0);
  // Back to the monotonic clock.
  static void UseReal();
  static bool IsVirtual();
  // Moves the virtual clock forward (nothing in real mode or for negative amounts).
  static void AdvanceMicroseconds(int64_t microseconds);
  // Moves the virtual clock to the start of the tick `ticks` later than the current one.
  static void AdvanceTicks(uint32_t ticks);

  // Whole ticks in a span of microseconds (floor) and the start of a tick in microseconds.
  static int64_t MicrosecondsToTicks(int64_t microseconds);
  static int64_t TicksToMicroseconds(int64_t ticks);

  // Microseconds of the monotonic clock whatever the mode (for blocking a thread).
  static int64_t RealMicroseconds();
  // A coarse reading of the same clock (or the virtual one): never ahead of NowMicroseconds,
  // behind it by less than the kernel's timer period (a few milliseconds), at a fraction of the
  // cost. For checks of deadlines a tick or more away that are made very often.
  static int64_t CoarseMicroseconds();

  // Reads of the clock (each of the four readers above) made by the calling thread so far, in
  // either mode: a thread-local count that costs one increment per read.
  static int64_t CountReads();
};

}  // namespace zk::task
