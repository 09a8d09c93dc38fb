// Costs of the string comparisons and of typed stream writes.
#include <benchmark/benchmark.h>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <string>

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

// EqualToString and CompareToString beside ICU called directly and a plain UTF-16 equality, on
// an ASCII pair and an accented pair; arg 0: the ASCII pair, 1: the accented pair.
const char* const kPairs[2][2] = {{"FieldNameOfATable", "fieldnameofatable"}, {"Résumé du café", "resume du cafe"}};

UCollator* OpenRoot(bool strict) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = ucol_open("", &status);
  ucol_setStrength(c, strict ? UCOL_TERTIARY : UCOL_PRIMARY);
  return c;
}

void BM_EqualToStringPair(benchmark::State& state) {
  mosa::VString a(kPairs[state.range(0)][0]), b(kPairs[state.range(0)][1]);
  for (auto _ : state) benchmark::DoNotOptimize(a.EqualToString(b, false));
}
BENCHMARK(BM_EqualToStringPair)->Arg(0)->Arg(1);

void BM_CompareToStringPair(benchmark::State& state) {
  mosa::VString a(kPairs[state.range(0)][0]), b(kPairs[state.range(0)][1]);
  for (auto _ : state) benchmark::DoNotOptimize(a.CompareToString(b, false));
}
BENCHMARK(BM_CompareToStringPair)->Arg(0)->Arg(1);

void BM_PeerIcuStrcasecmp(benchmark::State& state) {
  mosa::VString a(kPairs[state.range(0)][0]), b(kPairs[state.range(0)][1]);
  const UChar* x = reinterpret_cast<const UChar*>(a.GetCPointer());
  const UChar* y = reinterpret_cast<const UChar*>(b.GetCPointer());
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    benchmark::DoNotOptimize(u_strCaseCompare(x, a.GetLength(), y, b.GetLength(), U_FOLD_CASE_DEFAULT, &status));
  }
}
BENCHMARK(BM_PeerIcuStrcasecmp)->Arg(0)->Arg(1);

void BM_PeerIcuStrcoll(benchmark::State& state) {
  mosa::VString a(kPairs[state.range(0)][0]), b(kPairs[state.range(0)][1]);
  UCollator* c = OpenRoot(false);
  const UChar* x = reinterpret_cast<const UChar*>(a.GetCPointer());
  const UChar* y = reinterpret_cast<const UChar*>(b.GetCPointer());
  for (auto _ : state) benchmark::DoNotOptimize(ucol_strcoll(c, x, a.GetLength(), y, b.GetLength()));
  ucol_close(c);
}
BENCHMARK(BM_PeerIcuStrcoll)->Arg(0)->Arg(1);

void BM_PeerU16StringEquality(benchmark::State& state) {
  mosa::VString a(kPairs[state.range(0)][0]), b(kPairs[state.range(0)][1]);
  const std::u16string x(reinterpret_cast<const char16_t*>(a.GetCPointer()), size_t(a.GetLength()));
  const std::u16string y(reinterpret_cast<const char16_t*>(b.GetCPointer()), size_t(b.GetLength()));
  for (auto _ : state) benchmark::DoNotOptimize(x == y);
}
BENCHMARK(BM_PeerU16StringEquality)->Arg(0)->Arg(1);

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
