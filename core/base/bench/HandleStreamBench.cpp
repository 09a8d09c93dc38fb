// Appending small values to handle streams and handle buffers.
#include <benchmark/benchmark.h>

#include "core/base/streams/CBufferTemp.h"
#include "core/base/streams/VHandleStream.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

void BM_HandleStreamPutLong(benchmark::State& state) {
  const int64_t count = state.range(0);
  for (auto _ : state) {
    Handle h = nullptr;
    oldmosa::VHandleStream s(&h);
    s.SetByteOrders(2, 1);
    s.OpenWriting();
    for (int64_t i = 0; i < count; ++i) s.PutLong(int32_t(i));
    s.CloseWriting(true);
    benchmark::DoNotOptimize(*h);
    DisposeHandle(h);
  }
  state.SetBytesProcessed(state.iterations() * count * 4);
}
BENCHMARK(BM_HandleStreamPutLong)->Arg(1 << 10)->Arg(1 << 16);

void BM_HandleBufferWriteLong(benchmark::State& state) {
  const int64_t count = state.range(0);
  for (auto _ : state) {
    oldmosa::CBufferTemp temp(true, true);
    for (int64_t i = 0; i < count; ++i) temp.GetBuffer().BufferWriteLong(int32_t(i));
    benchmark::DoNotOptimize(temp.GetBuffer().length);
  }
  state.SetBytesProcessed(state.iterations() * count * 4);
}
BENCHMARK(BM_HandleBufferWriteLong)->Arg(1 << 10)->Arg(1 << 16);

void BM_PutRealExtended(benchmark::State& state) {
  for (auto _ : state) {
    Handle h = nullptr;
    oldmosa::VHandleStream s(&h);
    s.SetByteOrders(2, 0);
    s.OpenWriting();
    for (int i = 0; i < 1024; ++i) s.PutReal(i * 0.37);
    s.CloseWriting(true);
    DisposeHandle(h);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_PutRealExtended);

}  // namespace
