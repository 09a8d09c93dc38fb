// "/hello.shtml" of the demo database served by zkapp (a project method run in a web process for
// every request) under wrk -t2 -c32 on loopback, against nginx serving a static file of the same
// size, in the same run. Counters: requests per second, nginx's, their ratio, 50th and 99th
// latency percentiles (ms). Needs wrk, nginx and curl (tools/install-deps.sh --bench).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/httpd/bench/HTTPBenchSupport.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

using namespace httpbench;

// Starts a program with its output to /dev/null; its process id or -1.
pid_t SpawnQuiet(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void HelloPage(benchmark::State& state) {
  char tmpl[] = "/tmp/zk_tag_bench_XXXXXX";
  const std::string root = ::mkdtemp(tmpl);
  // The runs keep their preferences in a home of their own.
  ::setenv("HOME", (root + "/home").c_str(), 1);
  std::filesystem::create_directories(root + "/home");
  std::filesystem::create_directories(root + "/static");
  const int port = FreePort();
  Capture({ZK_ZKDEMO, root + "/demo", "--web-port", std::to_string(port)});
  const std::string package = root + "/demo/Demo.zkbase";
  const pid_t zkapp = SpawnQuiet({ZK_APP_EXECUTABLE, package, "-d", package + "/Demo.ZkD"});
  bool ready = zkapp > 0;
  for (int i = 0; ready && i < 20 && !WaitForPort(port); ++i) {
  }
  // The page as served, copied as nginx's static file of the same size.
  const std::string page = Capture({"curl", "-s", "--max-time", "20", "http://127.0.0.1:" + std::to_string(port) + "/hello.shtml"});
  ready = ready && page.find("Hello 55") != std::string::npos;
  std::ofstream(root + "/static/hello.html", std::ios::binary) << page;
  {
    Nginx nginx(root, root + "/static/");
    for (auto _ : state) {
      if (!ready) {
        state.SkipWithError("zkapp did not serve hello.shtml");
        break;
      }
      const WrkResult a = RunWrk(port, "/hello.shtml", {});
      const WrkResult b = nginx.pid > 0 ? RunWrk(nginx.port, "/hello.html", {}) : WrkResult();
      ReportWrk(state, a, b);
      state.counters["bytes"] = double(page.size());
    }
  }
  if (zkapp > 0) {
    ::kill(zkapp, SIGINT);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(zkapp, &status, WNOHANG) == 0; ++i) ::usleep(100000);
    if (::waitpid(zkapp, &status, WNOHANG) == 0) {
      ::kill(zkapp, SIGKILL);
      ::waitpid(zkapp, &status, 0);
    }
  }
  Capture({"rm", "-rf", root});
}

}  // namespace

BENCHMARK(HelloPage)->Iterations(1)->Unit(benchmark::kSecond);
