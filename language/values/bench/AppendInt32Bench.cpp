// Appending 1,000,000 long integers to a language array against std::vector<int32_t>::push_back,
// with the number of times each one's storage was resized.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"

namespace {
constexpr int32_t kAppends = 1000000;
}  // namespace

static void BM_AppendInt32ToArrayValue(benchmark::State& state) {
  int64_t resizes = 0;
  for (auto _ : state) {
    ValueCell array;
    if (NewLongArrayValue(array, 0) != 0) {
      state.SkipWithError("no array");
      return;
    }
    Size size = GetHandleSize(array.array.block);
    for (int32_t i = 0; i < kAppends; ++i) {
      AppendInt32ToArrayValue(array, i);
      Size now = GetHandleSize(array.array.block);
      if (now != size) {
        ++resizes;
        size = now;
      }
    }
    benchmark::DoNotOptimize(*array.array.block);
    ClearValueCell(array);
  }
  state.counters["resizes"] = double(resizes) / double(state.iterations());
}
BENCHMARK(BM_AppendInt32ToArrayValue)->Unit(benchmark::kMillisecond);

static void BM_VectorPushBack(benchmark::State& state) {
  int64_t resizes = 0;
  for (auto _ : state) {
    std::vector<int32_t> v;
    size_t capacity = v.capacity();
    for (int32_t i = 0; i < kAppends; ++i) {
      v.push_back(i);
      if (v.capacity() != capacity) {
        ++resizes;
        capacity = v.capacity();
      }
    }
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["resizes"] = double(resizes) / double(state.iterations());
}
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMillisecond);
