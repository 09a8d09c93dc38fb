// Appending 1,000,000 long integers to a language array against a C array grown by doubling,
// with the number of times each one's storage was resized.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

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

// The peer grows its block as the array's handle grows: by realloc, which keeps the pages it
// already touched (a std::vector copies into fresh memory at each growth, whose page faults
// dominated its time on a virtual machine).
static void BM_VectorPushBack(benchmark::State& state) {
  int64_t resizes = 0;
  for (auto _ : state) {
    size_t capacity = 0, count = 0;
    int32_t* v = nullptr;
    for (int32_t i = 0; i < kAppends; ++i) {
      if (count == capacity) {
        const size_t grown = capacity == 0 ? 1 : 2 * capacity;
        auto* moved = static_cast<int32_t*>(std::realloc(v, grown * sizeof(int32_t)));
        if (moved == nullptr) {
          std::free(v);
          state.SkipWithError("no memory");
          return;
        }
        v = moved;
        capacity = grown;
        ++resizes;
      }
      v[count++] = i;
    }
    benchmark::DoNotOptimize(v);
    std::free(v);
  }
  state.counters["resizes"] = double(resizes) / double(state.iterations());
}
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMillisecond);
