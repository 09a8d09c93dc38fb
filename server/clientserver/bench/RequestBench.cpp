// Request 52 (no operation) served by session tasks over loopback, with 1, 10 and 100 client
// processes each keeping one request in flight (requests per second, 99th percentile latency),
// against PostgreSQL's pgbench running "SELECT 1" with as many clients on a loopback server
// started for the run. The peer is skipped when PostgreSQL is not installed.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "server/clientserver/ConnectionLayer.h"
#include "server/clientserver/request/CommCalls.h"
#include "server/clientserver/request/RequestLayer.h"
#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/session/SessionHost.h"
#include "server/clientserver/tests/NullServedDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRunSeconds = 3.0;

double Percentile99(std::vector<double>& samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, size_t(double(samples.size()) * 0.99))];
}

// One client process: its own layer (one connection each), a request in flight.
struct Client {
  ConnectionLayer layer;
  CommCalls calls{layer};
  CZkProc* process = nullptr;
  uint8_t out[6] = {};
  uint8_t in[6] = {};
  CommPB send, receive;
  Clock::time_point sent;
  int phase = 0;  // 0 idle, 1 sending, 2 waiting for the reply
};

struct Server {
  ConnectionLayer layer;
  CommCalls calls{layer};
  FiberSessionHost host;
  NullServedDatabase db;
  ClientRegistry registry{calls, host, &db, nullptr};
  bool started = false;
  Server() {
    calls.CommInitialize(nullptr);
    calls.CommSetBroadcast(false);
    calls.CommSetServerPort(0);
    calls.SetYield([this] { host.Yield(); });
    host.SetIdle([this] {
      calls.CommIdle(nullptr);
      registry.AcceptTurn();
    });
    started = registry.StartPublishing("Bench", false, nullptr) == 0;
  }
  ~Server() {
    host.StopAll();
    registry.StopPublishing();
    calls.CommShutdown();
  }
};

void Post(Client& c, CommPB& pb, int32_t selector, void* buffer) {
  pb = CommPB();
  pb.selector = selector;
  pb.process = c.process;
  pb.buffer = buffer;
  pb.length = 6;
  c.layer.Process(&pb);
}

void PollClient(Client& c) {
  CommPB pb;
  pb.selector = 1;
  c.layer.Process(&pb);
}

// Opens the clients' connections with request 13; false when one failed.
bool Connect(Server& server, std::vector<std::unique_ptr<Client>>& clients, size_t count) {
  const NetAddress address = NetAddress::Make(0x7F000001, server.layer.ListeningPort());
  for (size_t i = 0; i < count; ++i) {
    auto c = std::make_unique<Client>();
    c->calls.CommInitialize(nullptr);
    Client* raw = c.get();
    int rounds = 0;
    c->calls.SetYield([&server, raw, &rounds] {
      server.host.RunTurn();
      raw->calls.CommIdle(nullptr);
      if (++rounds > 200000) {
        CommPB down;
        down.selector = 2;
        raw->layer.Process(&down);  // give up: the wait ends
      }
    });
    CZkConn* conn = nullptr;
    if (c->calls.CommOpenProcess(address, c->process, conn, false, false) != 0) return false;
    VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &c->calls, c->process, kReqOpenConnection, false);
    mosa::VValueBag bag;
    bag.WriteToStream(r->GetRequestStream());
    const mosa::VError e = r->Send();
    r->Release();
    if (e != 0) return false;
    int16_t code = kReqNoOperation;
    int32_t length = 0;
    std::memcpy(c->out, &code, 2);
    std::memcpy(c->out + 2, &length, 4);
    clients.push_back(std::move(c));
  }
  return true;
}

void BM_Request52(benchmark::State& state) {
  const size_t count = size_t(state.range(0));
  Server server;
  std::vector<std::unique_ptr<Client>> clients;
  if (!server.started || !Connect(server, clients, count)) {
    state.SkipWithError("the session could not be opened");
    return;
  }
  std::vector<double> latencies;
  latencies.reserve(1 << 20);
  uint64_t done = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(kRunSeconds);
    bool failed = false;
    while (!failed) {
      bool any = false;
      for (auto& c : clients) {
        if (c->phase == 0 && Clock::now() < end) {
          Post(*c, c->send, 10, c->out);
          c->sent = Clock::now();
          c->phase = 1;
        }
        PollClient(*c);
        if (c->phase == 1) {
          if (c->send.result == 1) {
            any = true;
            continue;
          }
          if (c->send.result != 0) failed = true;
          Post(*c, c->receive, 9, c->in);  // a process receives once its send has left
          c->phase = 2;
        }
      }
      server.host.RunTurn();
      for (auto& c : clients) {
        if (c->phase != 2) continue;
        PollClient(*c);
        if (c->receive.result == 1) {
          any = true;
          continue;
        }
        if (c->receive.result != 0 || c->in[0] != 0 || c->in[1] != 0) failed = true;
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - c->sent).count());
        c->phase = 0;
        ++done;
      }
      if (Clock::now() >= end && !any) break;
      if (Clock::now() > end + std::chrono::seconds(10)) failed = true;  // a reply that never came
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (failed) {
      state.SkipWithError("a request failed");
      return;
    }
  }
  state.counters["requests_per_s"] = double(done) / seconds;
  state.counters["p99_us"] = Percentile99(latencies);
  for (auto& c : clients) c->calls.CommShutdown();
}

// ---- The peer: pgbench "SELECT 1" against a PostgreSQL server on loopback

std::string FindPostgresBin() {
  std::error_code ec;
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    if (std::filesystem::exists(e.path() / "bin" / "postgres")) found.push_back((e.path() / "bin").string());
  std::sort(found.begin(), found.end());
  return found.empty() ? std::string() : found.back();
}

// Runs the shell line, as the postgres account when we are root (the server refuses root).
int Run(const std::string& line, bool asPostgres) {
  std::string command = asPostgres ? "runuser -u postgres -- sh -c '" + line + "'" : line;
  return std::system((command + " >/dev/null 2>&1").c_str());
}

struct PostgresPeer {
  std::string bin, dir;
  int port = 0;
  bool root = ::geteuid() == 0;
  bool running = false;
  PostgresPeer() {
    bin = FindPostgresBin();
    if (bin.empty() || (root && getpwnam("postgres") == nullptr)) return;
    char temp[] = "/tmp/zk-pgbench-XXXXXX";
    if (mkdtemp(temp) == nullptr) return;
    dir = temp;
    if (root && Run("chown postgres " + dir, false) != 0) return;
    port = 20000 + int(::getpid() % 20000);
    if (Run(bin + "/initdb -A trust -U postgres -D " + dir + "/data", root) != 0) return;
    const std::string options = "-c listen_addresses=127.0.0.1 -c max_connections=150 -c fsync=off -k " + dir +
                                " -p " + std::to_string(port);
    if (Run(bin + "/pg_ctl -w -t 60 -D " + dir + "/data -o \"" + options + "\" -l " + dir + "/log start", root) != 0)
      return;
    std::ofstream(dir + "/select1.sql") << "SELECT 1;\n";
    if (root) Run("chown postgres " + dir + "/select1.sql", false);
    running = true;
  }
  ~PostgresPeer() {
    if (running) Run(bin + "/pg_ctl -w -t 60 -D " + dir + "/data -m fast stop", root);
    if (!dir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }
};

PostgresPeer& Peer() {
  static PostgresPeer peer;
  return peer;
}

void BM_PgbenchSelect1(benchmark::State& state) {
  PostgresPeer& peer = Peer();
  if (!peer.running) {
    state.SkipWithError("PostgreSQL is not installed (tools/install-deps.sh --bench)");
    return;
  }
  const int clients = int(state.range(0));
  const std::string logs = peer.dir + "/logs" + std::to_string(clients);
  Run("mkdir -p " + logs, peer.root);
  double tps = 0;
  std::vector<double> latencies;
  for (auto _ : state) {
    const std::string line = "cd " + logs + " && " + peer.bin + "/pgbench -n -h 127.0.0.1 -p " +
                             std::to_string(peer.port) + " -U postgres -f " + peer.dir + "/select1.sql -c " +
                             std::to_string(clients) + " -j " + std::to_string(std::min(clients, 8)) + " -T " +
                             std::to_string(int(kRunSeconds)) + " -l postgres > " + logs + "/out";
    if (Run(line, peer.root) != 0) {
      state.SkipWithError("pgbench failed");
      return;
    }
    std::ifstream out(logs + "/out");
    std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    const size_t at = text.find("tps = ");
    if (at != std::string::npos) tps = std::atof(text.c_str() + at + 6);
    // Per transaction: client, number, latency in microseconds, ...
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(logs, ec)) {
      if (e.path().filename().string().rfind("pgbench_log.", 0) != 0) continue;
      std::ifstream log(e.path());
      std::string row;
      while (std::getline(log, row)) {
        std::istringstream fields(row);
        long client = 0, number = 0;
        double micros = 0;
        if (fields >> client >> number >> micros) latencies.push_back(micros);
      }
    }
  }
  state.counters["requests_per_s"] = tps;
  state.counters["p99_us"] = Percentile99(latencies);
}

}  // namespace

BENCHMARK(BM_Request52)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PgbenchSelect1)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
