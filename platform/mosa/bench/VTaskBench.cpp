// Cost of a framework task switch round trip (main -> fiber task -> main), error context included.
#include "platform/mosa/ipc/VTask.h"

#include <benchmark/benchmark.h>

namespace {

int32_t YieldForever(mosa::VTask*) {
  for (;;) mosa::VTaskMgr::Get()->YieldToFiber(mosa::VTask::GetMain());
}

void BM_TaskYieldRoundTrip(benchmark::State& state) {
  mosa::VRefPtr<mosa::VTask> task(new mosa::VTask(nullptr, 64 * 1024, mosa::eTaskStyleFiber, YieldForever));
  task->Run();
  for (auto _ : state) mosa::VTaskMgr::Get()->YieldToFiber(task.Get());
  task->Kill();
  mosa::VTaskMgr::Get()->YieldToFiber(task.Get());
}
BENCHMARK(BM_TaskYieldRoundTrip);

}  // namespace
