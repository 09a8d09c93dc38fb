#include "platform/task/TickClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using zk::task::TickClock;

namespace {

class TickClockTest : public testing::Test {
protected:
  void TearDown() override { TickClock::UseReal(); }
};

TEST_F(TickClockTest, ConversionsBetweenMicrosecondsAndTicks) {
  struct Case {
    int64_t us, ticks;
  } cases[] = {{0, 0},        {16666, 0},        {16667, 1},          {33333, 1},
               {33334, 2},    {999999, 59},      {1000000, 60},       {-1, -1},
               {-16666, -1},  {-16667, -2},      {86400000000LL * 365 * 100, 60LL * 86400 * 365 * 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.us);
    EXPECT_EQ(TickClock::MicrosecondsToTicks(c.us), c.ticks);
  }
  // The start of each tick maps back to that tick, and one microsecond earlier to the one before.
  for (int64_t t = -130; t <= 130; ++t) {
    const int64_t us = TickClock::TicksToMicroseconds(t);
    ASSERT_EQ(TickClock::MicrosecondsToTicks(us), t) << t;
    ASSERT_EQ(TickClock::MicrosecondsToTicks(us - 1), t - 1) << t;
  }
}

TEST_F(TickClockTest, VirtualClockMovesOnlyWhenTold) {
  TickClock::UseVirtual(0);
  EXPECT_TRUE(TickClock::IsVirtual());
  EXPECT_EQ(TickClock::GetTicks(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(TickClock::NowMicroseconds(), 0);

  TickClock::AdvanceMicroseconds(16666);
  EXPECT_EQ(TickClock::GetTicks(), 0u);
  TickClock::AdvanceMicroseconds(1);
  EXPECT_EQ(TickClock::GetTicks(), 1u);
  TickClock::AdvanceTicks(59);
  EXPECT_EQ(TickClock::GetTicks(), 60u);
  EXPECT_EQ(TickClock::NowMicroseconds(), 1000000);
  TickClock::AdvanceMicroseconds(-5);  // never backwards
  EXPECT_EQ(TickClock::NowMicroseconds(), 1000000);

  // The tick count wraps at 32 bits like the system's.
  TickClock::UseVirtual(TickClock::TicksToMicroseconds(0xFFFFFFFFLL));
  EXPECT_EQ(TickClock::GetTicks(), 0xFFFFFFFFu);
  TickClock::AdvanceTicks(2);
  EXPECT_EQ(TickClock::GetTicks(), 1u);
}

TEST_F(TickClockTest, RealClockIsMonotonicAtSixtyTicksPerSecond) {
  TickClock::UseReal();
  TickClock::AdvanceTicks(1000);  // ignored in real mode
  const int64_t us0 = TickClock::NowMicroseconds();
  const uint32_t t0 = TickClock::GetTicks();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int64_t us1 = TickClock::NowMicroseconds();
  const uint32_t t1 = TickClock::GetTicks();
  EXPECT_GE(us1 - us0, 100000);
  EXPECT_GE(uint32_t(t1 - t0), 5u);
  EXPECT_LE(uint32_t(t1 - t0), uint32_t(TickClock::MicrosecondsToTicks(us1 - us0) + 2));
}

// Each read counts once on the reading thread, in both modes; conversions, advancing the
// virtual clock and other threads' reads count nothing.
TEST_F(TickClockTest, ReadsAreCountedPerThread) {
  for (bool virtualMode : {true, false}) {
    SCOPED_TRACE(virtualMode);
    if (virtualMode) {
      TickClock::UseVirtual(5000);
    } else {
      TickClock::UseReal();
    }
    const int64_t before = TickClock::CountReads();
    (void)TickClock::NowMicroseconds();
    EXPECT_EQ(TickClock::CountReads() - before, 1);
    (void)TickClock::GetTicks();
    EXPECT_EQ(TickClock::CountReads() - before, 2);
    (void)TickClock::RealMicroseconds();
    EXPECT_EQ(TickClock::CountReads() - before, 3);
    // The coarse reading is never ahead of the precise one, and behind it by less than 100 ms.
    const int64_t coarse = TickClock::CoarseMicroseconds();
    const int64_t precise = TickClock::NowMicroseconds();
    EXPECT_LE(coarse, precise);
    EXPECT_LT(precise - coarse, 100000);
    EXPECT_EQ(TickClock::CountReads() - before, 5);
    TickClock::AdvanceTicks(3);
    TickClock::AdvanceMicroseconds(10);
    (void)TickClock::MicrosecondsToTicks(123456);
    (void)TickClock::TicksToMicroseconds(7);
    (void)TickClock::IsVirtual();
    std::thread other([] {
      for (int i = 0; i < 10; ++i) (void)TickClock::NowMicroseconds();
    });
    other.join();
    EXPECT_EQ(TickClock::CountReads() - before, 5);
  }
}

}  // namespace
