// Cost of one yield round trip: root -> fiber -> root, beside the same round trip on
// ucontext's swapcontext (which saves and restores the signal mask with system calls).
#include "platform/task/Fiber.h"
#include "platform/task/TickClock.h"

#include <benchmark/benchmark.h>
#include <ucontext.h>

#include <vector>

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

ucontext_t gMainContext, gLoopContext;

void SwapForever() {
  for (;;) swapcontext(&gLoopContext, &gMainContext);
}

void BM_SwapcontextRoundTrip(benchmark::State& state) {
  std::vector<char> stack(64 * 1024);
  getcontext(&gLoopContext);
  gLoopContext.uc_stack.ss_sp = stack.data();
  gLoopContext.uc_stack.ss_size = stack.size();
  gLoopContext.uc_link = nullptr;
  makecontext(&gLoopContext, SwapForever, 0);
  for (auto _ : state) swapcontext(&gMainContext, &gLoopContext);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwapcontextRoundTrip);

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
