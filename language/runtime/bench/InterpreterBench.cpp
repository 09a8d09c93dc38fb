// The method interpreter against Lua 5.4 and CPython on the same three programs (a loop with
// arithmetic, string building, an insertion sort): one benchmark per program and interpreter,
// each run checked against the program's checksum. Counter "ns/iter": nanoseconds per
// iteration of the program's inner loop in the fastest run of each (a shared machine slows some
// runs down, sometimes for seconds; the fastest is the least disturbed). Unless told otherwise,
// each benchmark is repeated five times, the repetitions of all of them in random order, so that
// each meets quiet moments. After the run, the table of the fastest times and the ratios
// interpreter/Lua and interpreter/CPython. The peers' times include starting them (a few ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "language/runtime/bench/InterpreterPrograms.h"

namespace {

using namespace interpreter_bench;

const Sizes kSizes;
const char* const kProgramNames[] = {"", "loop", "string", "sort"};
enum Peer { kOurs = 0, kLuaPeer = 1, kPythonPeer = 2 };
const char* const kPeerNames[] = {"interpreter", "Lua 5.4", "CPython"};

// Iterations of each program's inner loop.
double InnerIterations(int which) {
  switch (which) {
    case 1: return double(kSizes.loop) + kSizes.whileEnd * 2;
    case 2: return kSizes.pairs;
    default: return double(kSizes.sort) * double(kSizes.sort) / 4;  // insertion sort: n²/4 moves on average
  }
}

// The fastest run's wall time in nanoseconds, by (program, peer).
std::map<std::pair<int, int>, double> gTimes;
constexpr double kSecondsPerBenchmark = 1;

Harness& OurHarness() {
  static Harness harness;
  return harness;
}

void Record(benchmark::State& state, int which, int peer, double fastestNs) {
  if (state.iterations() == 0) return;
  const auto known = gTimes.find({which, peer});
  if (known == gTimes.end() || fastestNs < known->second) gTimes[{which, peer}] = fastestNs;
  state.counters["ns/iter"] = fastestNs / InnerIterations(which);
}

void BM_Interpreter(benchmark::State& state) {
  const int which = int(state.range(0));
  const int64_t expected = ExpectedChecksum(which, kSizes);
  double fastest = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int16_t error = 0;
    const int64_t checksum = RunOurs(OurHarness(), which, kSizes, error);
    fastest = std::min(fastest,
                       std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    if (checksum != expected) {
      state.SkipWithError(("checksum " + std::to_string(checksum) + ", error " + std::to_string(error)).c_str());
      return;
    }
  }
  Record(state, which, kOurs, fastest);
}

void RunPeerBenchmark(benchmark::State& state, int peer) {
  const int which = int(state.range(0));
  const std::string expected = std::to_string(ExpectedChecksum(which, kSizes));
  const std::string code = peer == kLuaPeer ? LuaProgram(which, kSizes) : PythonProgram(which, kSizes);
  const char* path = peer == kLuaPeer ? kLua : kPython;
  const char* flag = peer == kLuaPeer ? "-e" : "-c";
  double fastest = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string printed = RunPeer(path, flag, code);
    fastest = std::min(fastest,
                       std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    if (printed != expected) {
      state.SkipWithError((std::string(path) + " printed \"" + printed + "\" (installed? tools/install-deps.sh --bench)")
                              .c_str());
      return;
    }
  }
  Record(state, which, peer, fastest);
}

void BM_Lua(benchmark::State& state) { RunPeerBenchmark(state, kLuaPeer); }
void BM_Python(benchmark::State& state) { RunPeerBenchmark(state, kPythonPeer); }

BENCHMARK(BM_Interpreter)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSecondsPerBenchmark);
BENCHMARK(BM_Lua)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSecondsPerBenchmark);
BENCHMARK(BM_Python)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSecondsPerBenchmark);

void PrintTable() {
  std::printf("\nfastest runs, ns per inner iteration\n");
  std::printf("program   interpreter ns/iter   Lua ns/iter   CPython ns/iter   ours/Lua   ours/CPython\n");
  for (int which = 1; which <= 3; ++which) {
    auto at = [&](int peer) {
      const auto it = gTimes.find({which, peer});
      return it == gTimes.end() ? -1.0 : it->second / InnerIterations(which);
    };
    const double ours = at(kOurs), lua = at(kLuaPeer), python = at(kPythonPeer);
    std::printf("%-8s  %19.2f  %12.2f  %16.2f  %9.2f  %13.2f\n", kProgramNames[which], ours, lua, python,
                ours > 0 && lua > 0 ? ours / lua : -1.0, ours > 0 && python > 0 ? ours / python : -1.0);
  }
  (void)kPeerNames;
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults first: the command line's own flags come after them and win.
  std::vector<char*> args = {argv[0]};
  char repetitions[] = "--benchmark_repetitions=5";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_display_aggregates_only=true";
  args.insert(args.end(), {repetitions, interleaving, aggregates});
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = int(args.size());
  args.push_back(nullptr);
  argv = args.data();
  argc = count;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
