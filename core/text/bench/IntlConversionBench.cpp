// Throughput of the code-page conversions and of comparison.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/IntlResources.h"
#include "core/text/intl/VIntlMgr.h"

namespace {

using namespace oldmosa;

struct Setup {
  IntlResourceFile folder{std::string(ZK_APP_RESOURCES_DIR) + "/ClassLibrary.rsrc"};
  Setup() {
    GetIntlEnvironment().applicationFile = std::string(ZK_APP_RESOURCES_DIR) + "/../MacOS/zkapp";
    GetIntlEnvironment().resources = &folder;
    IntlInit(1033);
  }
};

Setup& Env() {
  static Setup s;
  return s;
}

void BM_MacBytesToUnicode(benchmark::State& state) {
  Env();
  VIntlMgr* mgr = GetIntlMgr(int32_t(state.range(0)));
  std::vector<uint8_t> text(4096);
  for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t(0x20 + i % 0x5F);
  std::vector<char16_t> out(text.size());
  for (auto _ : state) {
    const uint8_t* src = text.data();
    char16_t* dst = out.data();
    benchmark::DoNotOptimize(IntlBytesToUnicode(mgr, src, dst, out.data() + out.size(), int32_t(text.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  mgr->Release();
}
BENCHMARK(BM_MacBytesToUnicode)->Arg(1033)->Arg(1041);

void BM_UnicodeToMacBytes(benchmark::State& state) {
  Env();
  VIntlMgr* mgr = GetIntlMgr(int32_t(state.range(0)));
  std::u16string text;
  for (int i = 0; i < 4096; ++i) text.push_back(char16_t(state.range(0) == 1041 ? 0x3041 + i % 80 : 0x41 + i % 0x3E));
  std::vector<uint8_t> out(text.size() * 2);
  for (auto _ : state) {
    const char16_t* src = text.data();
    uint8_t* dst = out.data();
    benchmark::DoNotOptimize(IntlUnicodeToBytes(mgr, src, dst, out.data() + out.size(), int32_t(text.size())));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  mgr->Release();
}
BENCHMARK(BM_UnicodeToMacBytes)->Arg(1033)->Arg(1041);

void BM_CompareLoose(benchmark::State& state) {
  Env();
  VIntlMgr* mgr = GetCurrentIntlMgr();
  std::u16string a(256, u'a'), b(256, u'A');
  b.back() = state.range(0) ? u'\u00E9' : u'B';
  for (auto _ : state)
    benchmark::DoNotOptimize(mgr->CompareUniStrings(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), false));
}
BENCHMARK(BM_CompareLoose)->Arg(0)->Arg(1);

}  // namespace
