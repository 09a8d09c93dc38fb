// Costs of the string comparisons and of typed stream writes.
#include <benchmark/benchmark.h>

#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VString.h"

namespace {

void BM_EqualToStringASCII(benchmark::State& state) {
  mosa::VString a("FieldNameOfATable"), b("fieldnameofatable");
  for (auto _ : state) benchmark::DoNotOptimize(a.EqualToString(b, false));
}
BENCHMARK(BM_EqualToStringASCII);

void BM_EqualToStringAccented(benchmark::State& state) {
  mosa::VString a("Résumé du café"), b("resume du cafe");
  for (auto _ : state) benchmark::DoNotOptimize(a.EqualToString(b, false));
}
BENCHMARK(BM_EqualToStringAccented);

void BM_CompareToString(benchmark::State& state) {
  mosa::VString a("Alpha centauri"), b("alpha Centaurus");
  for (auto _ : state) benchmark::DoNotOptimize(a.CompareToString(b, state.range(0) != 0));
}
BENCHMARK(BM_CompareToString)->Arg(0)->Arg(1);

void BM_FindInText(benchmark::State& state) {
  std::string text(size_t(state.range(0)), 'a');
  text += "needle";
  mosa::VString hay(text.c_str()), needle("NEEDLE");
  for (auto _ : state) benchmark::DoNotOptimize(hay.Find(needle, 1, false));
}
BENCHMARK(BM_FindInText)->Arg(100)->Arg(10000);

void BM_StreamPutLong(benchmark::State& state) {
  for (auto _ : state) {
    mosa::VPtrStream s;
    s.SetNeedSwap(state.range(0) != 0);
    s.OpenWriting();
    for (int i = 0; i < 1000; ++i) s.PutLong(i);
    s.CloseWriting();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StreamPutLong)->Arg(0)->Arg(1);

}  // namespace
