// HTTPS on the web server's SSL port against nginx with the same key and certificate, both on
// loopback: full TLS handshakes per second (one client, no session resumption) and a 100 KiB
// file with wrk -t2 -c32 over kept connections. Counters: ours, nginx's and their ratio.
// Needs wrk, nginx and openssl (tools/install-deps.sh --bench); a case is skipped without them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/httpd/bench/HTTPBenchSupport.h"
#include "platform/mosa/app/VComponentManager.h"
#include "server/web/Security.h"

namespace {

using namespace httpbench;

constexpr int kHandshakeSeconds = 5;

std::string ReadAll(const std::string& path) {
  std::stringstream s;
  s << std::ifstream(path).rdbuf();
  return s.str();
}

// A scratch folder: the 100 KiB file, a key (mode 0600) and its self-signed certificate.
struct TLSFolder {
  std::string root, web, key, cert;
  TLSFolder() {
    char tmpl[] = "/tmp/zk_webtls_bench_XXXXXX";
    root = ::mkdtemp(tmpl);
    web = root + "/web/";
    key = root + "/key.pem";
    cert = root + "/cert.pem";
    ::mkdir(web.c_str(), 0755);
    std::ofstream(web + "100k.html") << std::string(100 * 1024, 'b');
    Capture({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
             "-keyout", key, "-out", cert});
    ::chmod(key.c_str(), 0600);
  }
  ~TLSFolder() { Capture({"rm", "-rf", root}); }
};

// Full handshakes per second from one client thread.
double HandshakesPerSecond(int port) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (ctx == nullptr) return 0;
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
  int64_t count = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(kHandshakeSeconds);
  while (std::chrono::steady_clock::now() < end) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    SSL* ssl = ok ? SSL_new(ctx) : nullptr;
    ok = ssl != nullptr && SSL_set_fd(ssl, fd) == 1 && SSL_connect(ssl) == 1;
    if (ok) {
      SSL_shutdown(ssl);
      ++count;
    }
    SSL_free(ssl);
    ERR_clear_error();
    ::close(fd);
    if (!ok) break;
  }
  SSL_CTX_free(ctx);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return seconds > 0 ? double(count) / seconds : 0;
}

void HTTPS(benchmark::State& state, bool handshakes) {
  TLSFolder folder;
  const std::string keyPEM = ReadAll(folder.key), certPEM = ReadAll(folder.cert);
  GetSecurity()->SetCredentialsProvider([&](std::string& k, std::string& c) {
    k = keyPEM;
    c = certPEM;
    return true;
  });
  RegisterHTTPServerComponent();
  IHTTPServer* server = dynamic_cast<IHTTPServer*>(
      mosa::VComponentManager::RetainComponent(kHTTPServerComponentType, kHTTPServerComponentGroup));
  IHTTPServerProject* project = server->NewProject(mosa::VFilePath(folder.root + "/", true));
  IHTTPServerProjectSettings* settings = project->GetSettings();
  settings->SetListeningAddress(0x7F000001);
  settings->SetListeningPort(0);
  settings->SetAllowSSL(true);
  settings->SetSSLListeningPort(FreePort());
  settings->SetWebFolder(mosa::VFilePath(folder.web, true));
  settings->SetKeepAliveMaxRequests(1 << 30);
  settings->SetCompressionEnabled(false);
  server->GetCacheManager()->SetEnabled(true);
  server->GetCacheManager()->SetCacheMaxSize(1 << 20);
  server->GetCacheManager()->SetCachedObjectMaxSize(512 * 1024);
  project->SetSSLConnectionHook(GetSecurity()->MakeServerRelay());
  project->StartProcessing();
  const int ours = project->GetSSLBoundPort();
  const int nginxTLS = FreePort();
  Nginx nginx(folder.root, folder.web,
              "listen 127.0.0.1:" + std::to_string(nginxTLS) + " ssl; ssl_certificate " + folder.cert +
                  "; ssl_certificate_key " + folder.key + "; ssl_session_cache off; ssl_session_tickets off;");
  const bool peer = nginx.pid > 0 && WaitForPort(nginxTLS);
  for (auto _ : state) {
    if (handshakes) {
      const double a = ours > 0 ? HandshakesPerSecond(ours) : 0;
      const double b = peer ? HandshakesPerSecond(nginxTLS) : 0;
      state.counters["handshakes_per_s"] = a;
      state.counters["nginx_handshakes_per_s"] = b;
      state.counters["ratio"] = b > 0 ? a / b : 0;
      if (a == 0) state.SkipWithError("no handshake");
    } else {
      const WrkResult a = ours > 0 ? RunWrk(ours, "/100k.html", {}, "https") : WrkResult();
      const WrkResult b = peer ? RunWrk(nginxTLS, "/100k.html", {}, "https") : WrkResult();
      ReportWrk(state, a, b);
    }
  }
  project->StopProcessing();
  project->Release();
  server->Release();
  GetSecurity()->SetCredentialsProvider(nullptr);
}

}  // namespace

BENCHMARK_CAPTURE(HTTPS, handshakes, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(HTTPS, file_100k, false)->Iterations(1)->Unit(benchmark::kSecond);
