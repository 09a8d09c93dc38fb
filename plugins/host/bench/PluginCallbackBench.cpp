// A plug-in's call-back through the older entry (block prepared, selector switch, service)
// for selectors 91 (process number) and 56 (mode word), against calling the same service
// function directly in C++, in the same run.
#include <benchmark/benchmark.h>

#include "plugins/api/PluginCallBlock.h"
#include "plugins/host/PluginCallbacks.h"
#include "plugins/host/PluginHostServices.h"

namespace {

int32_t BenchProcessNumber() { return 7; }

void InstallServices() {
  PluginHostServices services;
  services.processNumber = &BenchProcessNumber;
  SetPluginHostServices(services);
}

void BM_CallBack91(benchmark::State& state) {
  InstallServices();
  PluginCallBlock block;
  for (auto _ : state) {
    PluginCallZk(-91, &block);
    benchmark::DoNotOptimize(block.param1);
  }
}
BENCHMARK(BM_CallBack91);

// The service the host installed for a selector, called directly with a prepared record.
void DirectService(benchmark::State& state, uint16_t selector) {
  const PluginCallbackService service = SetPluginCallbackService(selector, nullptr);
  SetPluginCallbackService(selector, service);
  PluginCallBlock block;
  PluginCallbackCall call;
  call.block = &block;
  call.selector = selector;
  for (auto _ : state) {
    service(call);
    benchmark::DoNotOptimize(block.param1);
  }
}

void BM_Direct91(benchmark::State& state) {
  InstallServices();
  DirectService(state, 91);
}
BENCHMARK(BM_Direct91);

void BM_CallBack56(benchmark::State& state) {
  PluginCallBlock block;
  for (auto _ : state) {
    PluginCallZk(-56, &block);
    benchmark::DoNotOptimize(block.param1);
  }
}
BENCHMARK(BM_CallBack56);

void BM_Direct56(benchmark::State& state) { DirectService(state, 56); }
BENCHMARK(BM_Direct56);

}  // namespace
