// What a built-in command call and a scheduler check cost, each beside its floor measured in
// the same run: a command call through the dispatcher (log off) against a direct call of the
// same implementation; parameter reads and a result store; YieldIfDue before the deadline
// against one precise read of the tick clock.
#include <benchmark/benchmark.h>

#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/values/ValueStorage.h"
#include "platform/task/TickClock.h"

namespace {

int64_t gSink = 0;

void Implementation(CommandCallBlock& call, int32_t selector) {
  gSink += call.GetLongParameter(1) + selector;
  call.SetLongResult(int32_t(gSink));
}

struct Call {
  ValueCell parameter, result;
  ValueCell* parameters[1] = {&parameter};
  CommandCallBlock block;
  explicit Call(int32_t number) {
    InitValueCell(kValueLong, 0, parameter);
    parameter.longint.value = 3;
    InitValueCell(kValueUndefined, 0, result);
    block.parameters = parameters;
    block.count = 1;
    block.result = &result;
    block.number = number;
  }
};

void BM_CommandCallThroughTheDispatcher(benchmark::State& state) {
  InstallCommandImplementation(28, &Implementation);  // a shared line with a selector
  Call call(28);
  for (auto _ : state) benchmark::DoNotOptimize(ExecuteCommand(call.block));
  ClearCommandImplementations();
}
BENCHMARK(BM_CommandCallThroughTheDispatcher);

void BM_CommandCallDirect(benchmark::State& state) {
  Call call(28);
  CommandRoutine routine = &Implementation;
  benchmark::DoNotOptimize(routine);
  for (auto _ : state) {
    routine(call.block, 5);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CommandCallDirect);

void BM_YieldIfDueBeforeTheDeadline(benchmark::State& state) {
  InstallProcessScheduler();
  for (auto _ : state) SchedulerYieldIfDue();
  RemoveProcessScheduler();
}
BENCHMARK(BM_YieldIfDueBeforeTheDeadline);

void BM_TickClockReadForYieldIfDue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zk::task::TickClock::NowMicroseconds());
}
BENCHMARK(BM_TickClockReadForYieldIfDue);

}  // namespace
