// Speed of the two block codecs on one 32 KiB block of text, noise and two-symbol noise.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "language/commands/data/codecs/LZ3aCodec.h"
#include "language/commands/data/codecs/LZSSCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kBlock = 32768;

Bytes Input(int kind) {
  std::mt19937 rng(7);
  Bytes b(kBlock);
  static const std::string kWords[] = {"record ", "field ", "table ", "the ", "of ", "query ", "\n", "42 "};
  if (kind == 0) {
    b.clear();
    while (b.size() < kBlock) {
      const std::string& w = kWords[rng() % 8];
      b.insert(b.end(), w.begin(), w.end());
    }
    b.resize(kBlock);
  } else {
    for (auto& x : b) x = uint8_t(kind == 1 ? rng() : rng() & 1);
  }
  return b;
}

const char* KindName(int kind) { return kind == 0 ? "text" : kind == 1 ? "noise" : "two-symbol noise"; }

void BM_CompressLZSS(benchmark::State& state) {
  Bytes in = Input(int(state.range(0))), out(2 * kBlock);
  for (auto _ : state)
    benchmark::DoNotOptimize(CompressLZSS(in.data(), out.data(), int32_t(kBlock), int32_t(out.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
  state.SetLabel(KindName(int(state.range(0))));
}

void BM_ExpandLZSS(benchmark::State& state) {
  Bytes in = Input(int(state.range(0))), packed(2 * kBlock), out(kBlock);
  int32_t n = CompressLZSS(in.data(), packed.data(), int32_t(kBlock), int32_t(packed.size()));
  for (auto _ : state) benchmark::DoNotOptimize(ExpandLZSS(packed.data(), out.data(), int32_t(kBlock), n));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
  state.SetLabel(KindName(int(state.range(0))));
}

void BM_CompressLZ3a(benchmark::State& state) {
  Bytes in = Input(int(state.range(0))), out(kBlock + 34);
  for (auto _ : state) benchmark::DoNotOptimize(CompressLZ3a(in.data(), out.data(), int32_t(kBlock)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
  state.SetLabel(KindName(int(state.range(0))));
}

void BM_ExpandLZ3a(benchmark::State& state) {
  Bytes in = Input(int(state.range(0))), packed(kBlock + 34), out(kBlock);
  int32_t n = CompressLZ3a(in.data(), packed.data(), int32_t(kBlock));
  for (auto _ : state) benchmark::DoNotOptimize(ExpandLZ3a(packed.data(), out.data(), int32_t(kBlock), n));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
  state.SetLabel(KindName(int(state.range(0))));
}

BENCHMARK(BM_CompressLZSS)->DenseRange(0, 2);
BENCHMARK(BM_ExpandLZSS)->DenseRange(0, 2);
BENCHMARK(BM_CompressLZ3a)->DenseRange(0, 2);
BENCHMARK(BM_ExpandLZ3a)->DenseRange(0, 2);

}  // namespace
