// Helpers of the HTTP benchmarks: wrk runs on loopback and an nginx peer in a child process.
// Needs wrk and nginx (tools/install-deps.sh --bench).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace httpbench {

inline constexpr int kSeconds = 10;

struct WrkResult {
  double rps = 0;
  double p50 = 0;
  double p99 = 0;
  bool ok = false;
};

inline double ToMs(const std::string& text) {
  double v = std::atof(text.c_str());
  if (text.find("us") != std::string::npos) return v / 1000;
  if (text.find("ms") != std::string::npos) return v;
  if (text.find('s') != std::string::npos) return v * 1000;
  return v;
}

// Runs a program with an argument vector; its standard output.
inline std::string Capture(std::vector<std::string> args) {
  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    int status;
    ::waitpid(pid, &status, 0);
  }
  ::close(out[0]);
  return text;
}

inline WrkResult RunWrk(int port, const std::string& path, const std::string& header,
                        const std::string& scheme = "http") {
  std::vector<std::string> args = {"wrk", "-t2", "-c32", "-d" + std::to_string(kSeconds) + "s", "--latency"};
  if (!header.empty()) {
    args.push_back("-H");
    args.push_back(header);
  }
  args.push_back(scheme + "://127.0.0.1:" + std::to_string(port) + path);
  std::string text = Capture(args);
  WrkResult r;
  size_t p = text.find("Requests/sec:");
  if (p == std::string::npos) return r;
  r.rps = std::atof(text.c_str() + p + 13);
  auto percentile = [&](const char* label) {
    size_t q = text.find(label);
    if (q == std::string::npos) return 0.0;
    q += std::strlen(label);
    while (q < text.size() && text[q] == ' ') ++q;
    return ToMs(text.substr(q, text.find('\n', q) - q));
  };
  r.p50 = percentile(" 50%");
  r.p99 = percentile(" 99%");
  r.ok = text.find("Non-2xx or 3xx") == std::string::npos;
  return r;
}

inline int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool WaitForPort(int port) {
  for (int i = 0; i < 100; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// nginx on its own port, in the foreground of a child process.
struct Nginx {
  pid_t pid = -1;
  int port = 0;
  // root: a scratch folder for its files; web: the folder served; extra: lines of the server block.
  Nginx(const std::string& root, const std::string& web, const std::string& extra = {}) {
    port = FreePort();
    struct Folder {
      std::string root, web;
    } folder{root, web};
    std::string conf = folder.root + "/nginx.conf";
    std::ofstream(conf) << "worker_processes auto;\ndaemon off;\nerror_log " << folder.root
                        << "/nginx-error.log;\npid " << folder.root << "/nginx.pid;\n"
                        << "events { worker_connections 1024; }\n"
                        << "http { access_log off; sendfile on; tcp_nopush on; keepalive_requests 100000;\n"
                        << "  client_body_temp_path " << folder.root << "/t1; proxy_temp_path " << folder.root
                        << "/t2; fastcgi_temp_path " << folder.root << "/t3;\n"
                        << "  server { listen 127.0.0.1:" << port << "; root " << folder.web << "; " << extra << " } }\n";
    std::vector<std::string> args = {"nginx", "-p", folder.root, "-c", conf};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid, "nginx", nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
    if (pid > 0 && !WaitForPort(port)) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  ~Nginx() {
    if (pid > 0) {
      ::kill(pid, SIGQUIT);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// The counters of a run of ours (a) and of the peer (b, empty without peer); a run without
// result or with error replies is reported as an error.
inline void ReportWrk(benchmark::State& state, const WrkResult& a, const WrkResult& b) {
  state.counters["rps"] = a.rps;
  state.counters["p50_ms"] = a.p50;
  state.counters["p99_ms"] = a.p99;
  state.counters["nginx_rps"] = b.rps;
  state.counters["nginx_p50_ms"] = b.p50;
  state.counters["nginx_p99_ms"] = b.p99;
  state.counters["ratio"] = b.rps > 0 ? a.rps / b.rps : 0;
  if (a.rps == 0) state.SkipWithError("no result from wrk (is it installed?)");
  else if (!a.ok) state.SkipWithError("non-2xx/3xx replies");
}

}  // namespace httpbench
