// Throughput of the archive filter chain: compression on redundancy on interlacing, in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/base/streams/VCompressStream.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VInterlacingStream.h"
#include "core/base/streams/VRedundancyStream.h"
#include "language/commands/data/codecs/BlockCodecService.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

std::vector<uint8_t> Text(size_t n) {
  static const std::string kWords[] = {"record ", "field ", "table ", "the ", "of ", "query ", "\n", "42 "};
  std::vector<uint8_t> b;
  uint32_t x = 1;
  while (b.size() < n) {
    x = x * 1103515245u + 12345u;
    const std::string& w = kWords[(x >> 16) % 8];
    b.insert(b.end(), w.begin(), w.end());
  }
  b.resize(n);
  return b;
}

// Arguments: compression method, redundancy N (0: none), interlacing step (0: none).
void BM_WriteAndReadChain(benchmark::State& state) {
  InstallBlockCodecService();
  const std::vector<uint8_t> data = Text(1 << 20);
  std::vector<uint8_t> back(data.size());
  for (auto _ : state) {
    Handle h = ::NewHandle(0);
    for (int pass = 0; pass < 2; ++pass) {
      oldmosa::VHandleStream media(&h);
      oldmosa::VInterlacingStream interlacing(&media, int32_t(state.range(2)));
      oldmosa::VStream* inner = state.range(2) != 0 ? static_cast<oldmosa::VStream*>(&interlacing) : &media;
      oldmosa::VRedundancyStream redundancy(inner, int32_t(state.range(1)));
      if (state.range(1) != 0) inner = &redundancy;
      oldmosa::VCompressStream top(inner, int32_t(state.range(0)), true);
      if (pass == 0) {
        top.OpenWriting();
        top.PutData(data.data(), int32_t(data.size()));
        top.CloseWriting(true);
      } else {
        top.OpenReading();
        int32_t count = int32_t(back.size());
        top.GetData(back.data(), count);
        top.CloseReading();
      }
    }
    state.counters["archive bytes"] = double(::GetHandleSize(h));
    ::DisposeHandle(h);
  }
  if (back != data) state.SkipWithError("round trip differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(BM_WriteAndReadChain)
    ->Args({1, 0, 0})
    ->Args({1, 3, 2})
    ->Args({0, 0, 0})
    ->Args({0, 3, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
