// The sum and the variance of 1,000,000 reals of a language array (through the statistics a
// method asks for) against a plain loop over a std::vector<double>.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "language/values/ArraySearch.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VValue.h"

namespace {

constexpr int32_t kCount = 1000000;

std::vector<double> Values() {
  std::vector<double> v(kCount);
  for (int32_t i = 0; i < kCount; ++i) v[size_t(i)] = double(i % 1000) * 0.25 + 1.0 / double(i + 1);
  return v;
}

struct RealArray {
  ValueCell cell;
  RealArray() {
    std::vector<double> v = Values();
    NewRealArrayValue(cell, kCount);
    std::memcpy(ArrayElementAddress(cell, 1), v.data(), v.size() * sizeof(double));
  }
  ~RealArray() { ClearValueCell(cell); }
};

double PlainVariance(const std::vector<double>& v) {
  double sum = 0, squares = 0;
  for (double d : v) {
    sum += d;
    squares += d * d;
  }
  const double n = double(v.size());
  return (n * squares - sum * sum) / ((n - 1) * n);
}

}  // namespace

static void BM_ArraySum(benchmark::State& state) {
  RealArray array;
  for (auto _ : state) {
    mosa::VValueSingle* out = nullptr;
    ComputeArrayStatistic(array.cell, kStatisticSum, &out);
    benchmark::DoNotOptimize(out->GetReal());
    delete out;
  }
}
BENCHMARK(BM_ArraySum)->Unit(benchmark::kMicrosecond);

static void BM_VectorSum(benchmark::State& state) {
  std::vector<double> v = Values();
  for (auto _ : state) {
    double sum = 0;
    for (double d : v) sum += d;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_VectorSum)->Unit(benchmark::kMicrosecond);

static void BM_ArrayVariance(benchmark::State& state) {
  RealArray array;
  for (auto _ : state) {
    mosa::VValueSingle* out = nullptr;
    ComputeArrayStatistic(array.cell, kStatisticVariance, &out);
    benchmark::DoNotOptimize(out->GetReal());
    delete out;
  }
}
BENCHMARK(BM_ArrayVariance)->Unit(benchmark::kMicrosecond);

static void BM_VectorVariance(benchmark::State& state) {
  std::vector<double> v = Values();
  for (auto _ : state) benchmark::DoNotOptimize(PlainVariance(v));
}
BENCHMARK(BM_VectorVariance)->Unit(benchmark::kMicrosecond);
