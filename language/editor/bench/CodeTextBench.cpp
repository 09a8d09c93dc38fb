// A generated 32,000-line method made into token lines and back into text, against ICU
// converting the same text to Mac Roman and back (a floor). Counter: lines per second.
#include <benchmark/benchmark.h>

#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "language/editor/CodeTextLines.h"

namespace {

constexpr int32_t kLines = 32000;

const std::u16string& MethodText() {
  static const std::u16string text = [] {
    const char16_t* lines[] = {u"vTotal:=vTotal+(vCount*2)-1  // running total",
                               u"If (vTotal>10000)", u"vTotal:=0", u"End if",
                               u"$name:=\"Customer \"+String(vCount)", u"vCount:=vCount+1"};
    std::u16string t;
    for (int32_t i = 0; i < kLines; ++i) {
      if (i > 0) t += u'\r';
      t += lines[i % 6];
    }
    return t;
  }();
  return text;
}

void BM_TokensFromTextAndBack(benchmark::State& state) {
  const std::u16string& source = MethodText();
  mosa::VString text;
  text.FromUniChars(source.data(), int32_t(source.size()));
  for (auto _ : state) {
    VZkTokens* tokens = NewTokensFromText(nullptr, text);
    if (tokens == nullptr) {
      state.SkipWithError("no tokens");
      return;
    }
    mosa::VString back;
    TokenLinesToText(tokens->GetLines(), tokens->GetLineCount(), nullptr, tokens->GetVersion(), back);
    benchmark::DoNotOptimize(back.GetLength());
    tokens->Release();
  }
  state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokensFromTextAndBack)->Unit(benchmark::kMillisecond);

void BM_IcuMacRomanRoundTrip(benchmark::State& state) {
  const std::u16string& source = MethodText();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("macintosh", &status);
  if (U_FAILURE(status)) {
    state.SkipWithError("no converter");
    return;
  }
  std::vector<char> bytes(source.size() * 2 + 16);
  std::vector<UChar> back(source.size() + 16);
  for (auto _ : state) {
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(conv, bytes.data(), int32_t(bytes.size()), source.data(),
                                      int32_t(source.size()), &status);
    const int32_t m = ucnv_toUChars(conv, back.data(), int32_t(back.size()), bytes.data(), n, &status);
    benchmark::DoNotOptimize(m);
  }
  ucnv_close(conv);
  state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IcuMacRomanRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
