// Sorting arrays with command 229 against GNU sort, and searching and replacing in 10 MB of
// text with commands 15 and 233 against grep -F; each peer runs in the same program over the
// same data (written once to a temporary file), both under the C.UTF-8 collation.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "language/commands/data/conversions/DataCommands.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"

namespace {

constexpr int32_t kLongCount = 1000000;
constexpr int32_t kTextCount = 200000;
constexpr size_t kTextBytes = 10u << 20;

void BenchSetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  static oldmosa::test::IntlEnvironmentScope scope;
  oldmosa::IntlInit(1033);
  InstallValueCellServices();
  InstallLanguageRuntimeServices();
  InstallDataCommands();
}

std::string BenchTempFile(const std::string& contents) {
  char path[] = "/tmp/zk_data_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const ssize_t written = write(fd, contents.data(), contents.size());
  close(fd);
  return written == ssize_t(contents.size()) ? std::string(path) : std::string();
}

std::vector<int32_t> BenchLongs() {
  std::mt19937 random(7);
  std::vector<int32_t> values(kLongCount);
  for (int32_t& v : values) v = int32_t(random() & 0x7FFFFFFF);
  return values;
}

std::vector<std::string> BenchWords() {
  std::mt19937 random(11);
  std::vector<std::string> words(kTextCount);
  for (std::string& w : words) {
    const int length = 4 + int(random() % 12);
    for (int i = 0; i < length; ++i) w.push_back(char('a' + random() % 26));
  }
  return words;
}

// A lent parameter: the command works on the cell itself.
void BenchLend(ValueCell& cell) { SetAccessMark(cell, kParameterLent); }

int32_t BenchRun(int32_t number, std::vector<ValueCell*> parameters, ValueCell* result) {
  CommandCallBlock call;
  call.parameters = parameters.data();
  call.count = int32_t(parameters.size());
  call.number = number;
  call.result = result;
  return ExecuteCommand(call);
}

void BM_SortLongs_Command229(benchmark::State& state) {
  BenchSetUp();
  const std::vector<int32_t> values = BenchLongs();
  for (auto _ : state) {
    state.PauseTiming();
    ValueCell array;
    NewLongArrayValue(array, kLongCount);
    std::memcpy(ArrayElementAddress(array, 1), values.data(), values.size() * 4);
    BenchLend(array);
    state.ResumeTiming();
    BenchRun(229, {&array}, nullptr);
    state.PauseTiming();
    ClearValueCell(array);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortLongs_Command229)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortLongs_GnuSort(benchmark::State& state) {
  std::string text;
  for (int32_t v : BenchLongs()) text += std::to_string(v) + "\n";
  const std::string path = BenchTempFile(text);
  const std::string command = "LC_ALL=C.UTF-8 sort -n " + path + " > /dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  std::remove(path.c_str());
}
BENCHMARK(BM_SortLongs_GnuSort)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortTexts_Command229(benchmark::State& state) {
  BenchSetUp();
  const std::vector<std::string> words = BenchWords();
  for (auto _ : state) {
    state.PauseTiming();
    ValueCell array;
    NewUnicodeTextArrayValue(array, 0);
    for (const std::string& w : words) AppendVStringToUnicodeArray(array, mosa::VString(w.c_str()));
    BenchLend(array);
    state.ResumeTiming();
    BenchRun(229, {&array}, nullptr);
    state.PauseTiming();
    ClearValueCell(array);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortTexts_Command229)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortTexts_GnuSort(benchmark::State& state) {
  std::string text;
  for (const std::string& w : BenchWords()) text += w + "\n";
  const std::string path = BenchTempFile(text);
  const std::string command = "LC_ALL=C.UTF-8 sort " + path + " > /dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  std::remove(path.c_str());
}
BENCHMARK(BM_SortTexts_GnuSort)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10 MB of lines with the needle only in the last one.
std::string BenchHaystack() {
  std::string text;
  text.reserve(kTextBytes + 64);
  std::mt19937 random(3);
  while (text.size() < kTextBytes) {
    for (int i = 0; i < 79; ++i) text.push_back(char('a' + random() % 20));
    text.push_back('\n');
  }
  text += "zyxwvutsrq\n";
  return text;
}

void BM_Search10MB_Command15(benchmark::State& state) {
  BenchSetUp();
  const std::string haystack = BenchHaystack();
  ValueCell pattern, text, result, star;
  mosa::VString needle("zyxwvutsrq"), body(haystack.c_str());
  CommandCallBlock maker;
  maker.result = &pattern;
  maker.SetTextResult(needle);
  maker.result = &text;
  maker.SetTextResult(body);
  star.raw[0] = 0;
  star.raw[1] = 1;
  star.raw[2] = 3;
  for (auto _ : state) {
    BenchRun(15, {&pattern, &text, &star}, &result);
    benchmark::DoNotOptimize(result.longint.value);
  }
  ClearValueCell(pattern);
  ClearValueCell(text);
}
BENCHMARK(BM_Search10MB_Command15)->Unit(benchmark::kMillisecond);

void BM_Replace10MB_Command233(benchmark::State& state) {
  BenchSetUp();
  const std::string haystack = BenchHaystack();
  ValueCell text, old, replacement, star, result;
  CommandCallBlock maker;
  maker.result = &text;
  maker.SetTextResult(mosa::VString(haystack.c_str()));
  maker.result = &old;
  maker.SetTextResult(mosa::VString("zyxwvutsrq"));
  maker.result = &replacement;
  maker.SetTextResult(mosa::VString("found"));
  star.raw[0] = 0;
  star.raw[1] = 1;
  star.raw[2] = 3;
  for (auto _ : state) {
    BenchRun(233, {&text, &old, &replacement, &star}, &result);
    ClearValueCell(result);
  }
  ClearValueCell(text);
  ClearValueCell(old);
  ClearValueCell(replacement);
}
BENCHMARK(BM_Replace10MB_Command233)->Unit(benchmark::kMillisecond);

void BM_Search10MB_GrepF(benchmark::State& state) {
  const std::string path = BenchTempFile(BenchHaystack());
  const std::string command = "LC_ALL=C.UTF-8 grep -F -c zyxwvutsrq " + path + " > /dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  std::remove(path.c_str());
}
BENCHMARK(BM_Search10MB_GrepF)->Unit(benchmark::kMillisecond);

}  // namespace
