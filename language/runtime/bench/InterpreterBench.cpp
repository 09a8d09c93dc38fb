// The method interpreter against Lua 5.4 and CPython on the same five programs (a loop with
// arithmetic, string building, an insertion sort, a recursive fib(25) as a project method, a
// 50,000-character text built by a character index): one benchmark per program and interpreter,
// each run checked against the program's checksum. Lua and CPython run inside this process (their
// libraries linked in when the build found them): their code is compiled once and only the call
// of the program's function is timed, never their start-up. Counter "ns/iter": nanoseconds per
// iteration of the program's inner loop (per call for fib) in the fastest run of each (a shared
// machine slows some runs down, sometimes for seconds; the fastest is the least disturbed).
// Unless told otherwise, each benchmark is repeated five times, the repetitions of all of them in
// random order, so that each meets quiet moments. After the run, the table of the fastest times
// and the ratios interpreter/Lua and interpreter/CPython.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language/runtime/bench/InterpreterPrograms.h"

#ifdef ZK_BENCH_LUA
#include <lua.hpp>
#endif
#ifdef ZK_BENCH_PYTHON
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#endif

namespace {

using namespace interpreter_bench;

const Sizes kSizes;
const char* const kProgramNames[] = {"", "loop", "string", "sort", "fib", "build"};
enum Peer { kOurs = 0, kLuaPeer = 1, kPythonPeer = 2 };
const char* const kPeerNames[] = {"interpreter", "Lua 5.4", "CPython"};

// Iterations of each program's inner loop.
double InnerIterations(int which) {
  switch (which) {
    case 1: return double(kSizes.loop) + kSizes.whileEnd * 2;
    case 2: return kSizes.pairs;
    case 4: return double(FibCalls(kSizes.fib));
    case 5: return kSizes.build;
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

// A peer's function, compiled once; Call answers its checksum (-1 when it failed).
class PeerFunction {
 public:
  virtual ~PeerFunction() = default;
  virtual int64_t Call() = 0;
};

#ifdef ZK_BENCH_LUA
class LuaPeer : public PeerFunction {
 public:
  explicit LuaPeer(int which) : fState(luaL_newstate()) {
    luaL_openlibs(fState);
    const std::string chunk = interpreter_bench::LuaFunction(which, kSizes);
    if (luaL_loadstring(fState, chunk.c_str()) == LUA_OK && lua_pcall(fState, 0, 1, 0) == LUA_OK &&
        lua_isfunction(fState, -1))
      fFunction = luaL_ref(fState, LUA_REGISTRYINDEX);
  }
  ~LuaPeer() override { lua_close(fState); }
  int64_t Call() override {
    if (fFunction == LUA_NOREF) return -1;
    lua_rawgeti(fState, LUA_REGISTRYINDEX, fFunction);
    if (lua_pcall(fState, 0, 1, 0) != LUA_OK) return -1;
    int isInteger = 0;
    const lua_Integer v = lua_tointegerx(fState, -1, &isInteger);
    lua_pop(fState, 1);
    return isInteger != 0 ? int64_t(v) : -1;
  }

 private:
  lua_State* fState;
  int fFunction = LUA_NOREF;
};
#endif

#ifdef ZK_BENCH_PYTHON
class PythonPeer : public PeerFunction {
 public:
  explicit PythonPeer(int which) {
    if (!Py_IsInitialized()) Py_InitializeEx(0);
    fGlobals = PyDict_New();
    PyDict_SetItemString(fGlobals, "__builtins__", PyEval_GetBuiltins());
    const std::string code = interpreter_bench::PythonFunction(which, kSizes);
    PyObject* done = PyRun_String(code.c_str(), Py_file_input, fGlobals, fGlobals);
    Py_XDECREF(done);
    fMain = PyDict_GetItemString(fGlobals, "main");  // borrowed, the dictionary keeps it
    if (fMain == nullptr) PyErr_Clear();
  }
  ~PythonPeer() override { Py_XDECREF(fGlobals); }
  int64_t Call() override {
    if (fMain == nullptr) return -1;
    PyObject* r = PyObject_CallNoArgs(fMain);
    if (r == nullptr) {
      PyErr_Clear();
      return -1;
    }
    const long long v = PyLong_AsLongLong(r);
    Py_DECREF(r);
    if (PyErr_Occurred() != nullptr) {
      PyErr_Clear();
      return -1;
    }
    return int64_t(v);
  }

 private:
  PyObject* fGlobals = nullptr;
  PyObject* fMain = nullptr;
};
#endif

std::unique_ptr<PeerFunction> MakePeer(int peer, int which) {
#ifdef ZK_BENCH_LUA
  if (peer == kLuaPeer) return std::make_unique<LuaPeer>(which);
#endif
#ifdef ZK_BENCH_PYTHON
  if (peer == kPythonPeer) return std::make_unique<PythonPeer>(which);
#endif
  (void)peer;
  (void)which;
  return nullptr;
}

void RunPeerBenchmark(benchmark::State& state, int peer) {
  const int which = int(state.range(0));
  const int64_t expected = ExpectedChecksum(which, kSizes);
  std::unique_ptr<PeerFunction> function = MakePeer(peer, which);
  if (function == nullptr) {
    state.SkipWithError((std::string(kPeerNames[peer]) + " not linked in (tools/install-deps.sh --bench)").c_str());
    return;
  }
  double fastest = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int64_t checksum = function->Call();
    fastest = std::min(fastest,
                       std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    if (checksum != expected) {
      state.SkipWithError((std::string(kPeerNames[peer]) + " answered " + std::to_string(checksum)).c_str());
      return;
    }
  }
  Record(state, which, peer, fastest);
}

void BM_Lua(benchmark::State& state) { RunPeerBenchmark(state, kLuaPeer); }
void BM_Python(benchmark::State& state) { RunPeerBenchmark(state, kPythonPeer); }

BENCHMARK(BM_Interpreter)->DenseRange(1, kPrograms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSecondsPerBenchmark);
BENCHMARK(BM_Lua)->DenseRange(1, kPrograms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSecondsPerBenchmark);
BENCHMARK(BM_Python)->DenseRange(1, kPrograms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSecondsPerBenchmark);

void PrintTable() {
  std::printf("\nfastest runs, ns per inner iteration\n");
  std::printf("program   interpreter ns/iter   Lua ns/iter   CPython ns/iter   ours/Lua   ours/CPython\n");
  for (int which = 1; which <= kPrograms; ++which) {
    auto at = [&](int peer) {
      const auto it = gTimes.find({which, peer});
      return it == gTimes.end() ? -1.0 : it->second / InnerIterations(which);
    };
    const double ours = at(kOurs), lua = at(kLuaPeer), python = at(kPythonPeer);
    std::printf("%-8s  %19.2f  %12.2f  %16.2f  %9.2f  %13.2f\n", kProgramNames[which], ours, lua, python,
                ours > 0 && lua > 0 ? ours / lua : -1.0, ours > 0 && python > 0 ? ours / python : -1.0);
  }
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
