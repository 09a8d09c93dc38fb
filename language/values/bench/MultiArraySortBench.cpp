// Sorting one language array (SortArrayValue) against std::stable_sort over the same data:
// 1,000,000 reals, and 100,000 Unicode texts compared by the same collator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/MultiArraySort.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VCollator.h"

namespace {

constexpr int32_t kReals = 1000000;
constexpr int32_t kTexts = 100000;

std::vector<double> RandomReals() {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  std::vector<double> v(kReals);
  for (double& x : v) x = d(random);
  return v;
}

std::vector<std::u16string> RandomTexts() {
  std::mt19937 random(7);
  static const char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyzéèàçABCDEFGHIJKLMNOPQRSTUVWXYZ ";
  const size_t letters = sizeof kLetters / sizeof kLetters[0] - 1;
  std::vector<std::u16string> v(kTexts);
  for (std::u16string& s : v) {
    size_t n = 4 + random() % 16;
    for (size_t i = 0; i < n; ++i) s.push_back(kLetters[random() % letters]);
  }
  return v;
}

// The same French collator for both sides; the benchmark is skipped without one.
mosa::VICUCollator* Collator(benchmark::State& state) {
  static mosa::VICUCollator* collator = mosa::VICUCollator::Create(1036);
  if (collator == nullptr) state.SkipWithError("no collator");
  return collator;
}

}  // namespace

static void BM_SortArrayValue_Reals(benchmark::State& state) {
  const std::vector<double> data = RandomReals();
  for (auto _ : state) {
    state.PauseTiming();
    ValueCell array;
    NewRealArrayValue(array, kReals);
    std::memcpy(ArrayElementAddress(array, 1), data.data(), sizeof(double) * data.size());
    state.ResumeTiming();
    SortArrayValue(array, true, nullptr);
    state.PauseTiming();
    ClearValueCell(array);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortArrayValue_Reals)->Unit(benchmark::kMillisecond);

static void BM_StdStableSort_Reals(benchmark::State& state) {
  const std::vector<double> data = RandomReals();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> v = data;
    state.ResumeTiming();
    std::stable_sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_StdStableSort_Reals)->Unit(benchmark::kMillisecond);

static void BM_SortArrayValue_UnicodeTexts(benchmark::State& state) {
  const std::vector<std::u16string> data = RandomTexts();
  mosa::VICUCollator* collator = Collator(state);
  if (collator == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    ValueCell array;
    NewUnicodeTextArrayValue(array, 0);
    for (const std::u16string& s : data) AppendVStringToUnicodeArray(array, mosa::VString(std::u16string_view(s)));
    state.ResumeTiming();
    SortArrayValue(array, true, collator);
    state.PauseTiming();
    ClearValueCell(array);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortArrayValue_UnicodeTexts)->Unit(benchmark::kMillisecond);

static void BM_StdStableSort_UnicodeTexts(benchmark::State& state) {
  const std::vector<std::u16string> data = RandomTexts();
  mosa::VICUCollator* collator = Collator(state);
  if (collator == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::u16string> v = data;
    state.ResumeTiming();
    std::stable_sort(v.begin(), v.end(), [collator](const std::u16string& a, const std::u16string& b) {
      return collator->CompareString(a.data(), int32_t(a.size()), b.data(), int32_t(b.size())) < 0;
    });
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_StdStableSort_UnicodeTexts)->Unit(benchmark::kMillisecond);
