// Cost of one yield round trip: root -> fiber -> root.
#include "platform/task/Fiber.h"
#include "platform/task/TickClock.h"

#include <benchmark/benchmark.h>

using zk::task::Fiber;

namespace {

void YieldForever(void*) {
  for (;;) Fiber::YieldToRoot();
}

void BM_YieldRoundTrip(benchmark::State& state) {
  auto f = Fiber::Create(YieldForever, nullptr, 64 * 1024);
  for (auto _ : state) f->Resume();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_YieldRoundTrip);

void BM_CreateRunFree(benchmark::State& state) {
  for (auto _ : state) {
    auto f = Fiber::Create([](void*) {}, nullptr, size_t(state.range(0)));
    f->Resume();
  }
}
BENCHMARK(BM_CreateRunFree)->Arg(64 * 1024)->Arg(1024 * 1024);

void BM_TickClockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zk::task::TickClock::NowMicroseconds());
}
BENCHMARK(BM_TickClockRead);

}  // namespace
