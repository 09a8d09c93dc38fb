// Throughput of 1 MiB messages through the connection layer over loopback, plain and TLS, against
// iperf3 (plain TCP) and openssl s_server/s_client (TLS) measured in the same run.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/clientserver/ConnectionLayer.h"
#include "server/clientserver/tests/TestCredentials.h"
#include "server/web/Security.h"

extern char** environ;

namespace {

constexpr int32_t kMessage = 1 << 20;
constexpr size_t kPeerBytes = size_t(256) << 20;

struct Credentials {
  std::string key, cert, folder, keyFile, certFile, trustFile;
  Credentials() {
    TestCredentials made = MakeTestCredentials();
    key = made.key;
    cert = made.cert;
    char dir[] = "/tmp/zk-bench-XXXXXX";
    folder = mkdtemp(dir);
    keyFile = folder + "/key.pem";
    certFile = folder + "/cert.pem";
    trustFile = folder + "/trusted_servers.pem";
    std::ofstream(keyFile) << key;
    std::ofstream(certFile) << cert;
    std::ofstream(trustFile) << cert;
    chmod(keyFile.c_str(), 0600);
    chmod(trustFile.c_str(), 0600);
  }
  ~Credentials() {
    for (const auto& f : {keyFile, certFile, trustFile}) unlink(f.c_str());
    rmdir(folder.c_str());
  }
};

Credentials& Creds() {
  static Credentials c;
  return c;
}

CommPB Call(ConnectionLayer& layer, int32_t selector, intptr_t value = 0, uint32_t option = 0) {
  CommPB pb;
  pb.selector = selector;
  pb.value = value;
  pb.option = option;
  layer.Process(&pb);
  return pb;
}

void LayerThroughput(benchmark::State& state, bool secure) {
  Security serverSecurity, clientSecurity;
  serverSecurity.SetCredentialsProvider([](std::string& k, std::string& c) {
    k = Creds().key;
    c = Creds().cert;
    return true;
  });
  clientSecurity.SetUseSystemStore(false);
  clientSecurity.SetTrustedServersFile(Creds().trustFile);
  ConnectionLayer server, client;
  CommPB init;
  init.selector = 0;
  init.security = &serverSecurity;
  server.Process(&init);
  init.security = &clientSecurity;
  client.Process(&init);
  Call(server, 11, 0, FourCC("port"));
  Call(server, 11, 0, FourCC("brst"));
  const uint8_t name[] = {5, 'b', 'e', 'n', 'c', 'h'};
  CommPB start;
  start.selector = 3;
  start.name = name;
  start.secure = secure ? 1 : 0;
  server.Process(&start);
  NetAddress address = NetAddress::Make(0x7F000001, server.ListeningPort());
  CommPB open;
  open.selector = 7;
  open.address = &address;
  open.secure = secure ? 1 : 0;
  client.Process(&open);
  CZkProc* serverProc = nullptr;
  auto round = [&] {
    CommPB a = Call(server, 5);
    if (a.result == 0 && a.process != nullptr) serverProc = static_cast<CZkProc*>(a.process);
    Call(server, 1);
    Call(client, 1);
  };
  for (int i = 0; i < 100000 && (open.result == 1 || serverProc == nullptr); ++i) round();
  if (open.result != 0 || serverProc == nullptr) {
    state.SkipWithError("no connection");
    return;
  }
  std::vector<uint8_t> out(kMessage, 0x5A), in(kMessage);
  for (auto _ : state) {
    CommPB send, recv;
    send.selector = 10;
    send.process = open.process;
    send.buffer = out.data();
    send.length = kMessage;
    client.Process(&send);
    recv.selector = 9;
    recv.process = serverProc;
    recv.buffer = in.data();
    recv.length = kMessage;
    server.Process(&recv);
    while (send.result == 1 || recv.result == 1) round();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kMessage);
}

// Runs a program with the given standard input and output descriptors (-1: /dev/null).
pid_t Spawn(const std::vector<std::string>& args, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool OnPath(const char* program) {
  pid_t pid = Spawn({program, "--version"}, -1, -1);
  if (pid < 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

uint16_t FreePort() { return uint16_t(20000 + (getpid() % 20000)); }

// Waits until something listens on the loopback port (at most 10 s).
bool WaitForListener(const std::string& port) {
  for (int i = 0; i < 500; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(std::stoi(port)));
    sa.sin_addr.s_addr = htonl(0x7F000001);
    bool up = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// iperf3 over loopback with 1 MiB writes; its own measure of received bytes per second.
void Iperf3(benchmark::State& state) {
  if (!OnPath("iperf3")) {
    state.SkipWithError("iperf3 is not installed (tools/install-deps.sh --bench)");
    return;
  }
  std::string port = std::to_string(FreePort());
  double seconds = 0;
  for (auto _ : state) {
    pid_t server = Spawn({"iperf3", "-s", "-p", port}, -1, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto t0 = std::chrono::steady_clock::now();
    pid_t client = Spawn({"iperf3", "-c", "127.0.0.1", "-p", port, "-n", std::to_string(kPeerBytes), "-l", "1M"}, -1, -1);
    int status = 0;
    waitpid(client, &status, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    kill(server, SIGTERM);
    waitpid(server, &status, 0);
  }
  state.counters["MB/s"] = double(kPeerBytes) * double(state.iterations()) / seconds / 1e6;
}

// openssl s_client sending through s_server, which writes what it receives to its output.
void OpenSslPair(benchmark::State& state) {
  std::string port = std::to_string(FreePort() + 1);
  double seconds = 0;
  std::vector<char> chunk(kMessage, 'z');
  for (auto _ : state) {
    int toClient[2], fromServer[2], toServer[2];
    if (pipe(toClient) != 0 || pipe(fromServer) != 0 || pipe(toServer) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    // s_server stops at the end of its own input: it gets a pipe kept open until the end.
    pid_t server = Spawn({"openssl", "s_server", "-accept", port, "-cert", Creds().certFile, "-key", Creds().keyFile, "-quiet"},
                         toServer[0], fromServer[1]);
    close(fromServer[1]);
    close(toServer[0]);
    WaitForListener(port);
    pid_t client = Spawn({"openssl", "s_client", "-connect", "127.0.0.1:" + port, "-quiet"}, toClient[0], -1);
    close(toClient[0]);
    fcntl(toClient[1], F_SETFL, O_NONBLOCK);
    auto t0 = std::chrono::steady_clock::now();
    size_t written = 0, read = 0, chunkPos = 0;
    std::vector<char> sink(1 << 16);
    auto deadline = t0 + std::chrono::seconds(60);
    while (read < kPeerBytes && std::chrono::steady_clock::now() < deadline) {
      pollfd p[2] = {{fromServer[0], POLLIN, 0}, {written < kPeerBytes ? toClient[1] : -1, POLLOUT, 0}};
      poll(p, 2, 100);
      if (p[1].revents & POLLOUT) {
        ssize_t n = write(toClient[1], chunk.data() + chunkPos, std::min(chunk.size() - chunkPos, kPeerBytes - written));
        if (n > 0) {
          written += size_t(n);
          chunkPos = (chunkPos + size_t(n)) % chunk.size();
        }
      }
      if (p[0].revents & (POLLIN | POLLHUP)) {
        ssize_t n = ::read(fromServer[0], sink.data(), sink.size());
        if (n <= 0) break;
        read += size_t(n);
      }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    close(toClient[1]);
    close(fromServer[0]);
    close(toServer[1]);
    kill(client, SIGTERM);
    kill(server, SIGTERM);
    int status = 0;
    waitpid(client, &status, 0);
    waitpid(server, &status, 0);
    if (read < kPeerBytes) {
      state.SkipWithError("openssl pair did not carry the data");
      return;
    }
  }
  state.counters["MB/s"] = double(kPeerBytes) * double(state.iterations()) / seconds / 1e6;
}

}  // namespace

BENCHMARK_CAPTURE(LayerThroughput, plain, false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayerThroughput, tls, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Iperf3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSslPair)->Iterations(3)->Unit(benchmark::kMillisecond);
