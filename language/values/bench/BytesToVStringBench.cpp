// BytesToVString on short Mac texts against ICU's ucnv_toUChars into a stack buffer, and the
// heap allocations of each (counted through operator new).
#include <benchmark/benchmark.h>

#include <unicode/ucnv.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "language/values/ValueText.h"

namespace {
std::atomic<int64_t> gAllocations{0};
const char kText[] = "Customer name: Fran\x8D" "ois M\x9Fller";  // Mac Roman, 26 bytes
}  // namespace

void* operator new(size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

static void BM_BytesToVString(benchmark::State& state) {
  oldmosa::test::IntlEnvironmentScope scope;
  oldmosa::IntlInit(1033);
  mosa::VString target;
  target.EnsureSize(64);
  int64_t before = gAllocations.load();
  for (auto _ : state) {
    BytesToVString(kText, int32_t(sizeof kText - 1), target);
    benchmark::DoNotOptimize(target.GetCPointer());
  }
  state.counters["allocs/op"] = double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_BytesToVString);

static void BM_IcuToUChars(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("macintosh", &status);
  if (U_FAILURE(status)) {
    state.SkipWithError("no Mac Roman converter");
    return;
  }
  UChar out[64];
  int64_t before = gAllocations.load();
  for (auto _ : state) {
    status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv, out, 64, kText, int32_t(sizeof kText - 1), &status);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out);
  }
  state.counters["allocs/op"] = double(gAllocations.load() - before) / double(state.iterations());
  ucnv_close(conv);
}
BENCHMARK(BM_IcuToUChars);
