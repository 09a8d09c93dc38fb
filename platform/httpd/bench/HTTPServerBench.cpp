// Static pages under load: wrk -t2 -c32 on loopback against this component and against
// nginx serving the same folder, for a 1 KiB file, a 100 KiB file and a 304. Counters: the
// requests per second of both, their ratio, and the 50th and 99th latency percentiles (ms).
// Needs wrk and nginx (tools/install-deps.sh --bench); a case is skipped without them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/httpd/bench/HTTPBenchSupport.h"
#include "platform/mosa/app/VComponentManager.h"

namespace {

using namespace httpbench;

// The shared folder: a 1 KiB and a 100 KiB file.
struct Folder {
  std::string root, web;
  Folder() {
    char tmpl[] = "/tmp/zk_httpd_bench_XXXXXX";
    root = ::mkdtemp(tmpl);
    web = root + "/web/";
    ::mkdir(web.c_str(), 0755);
    std::ofstream(web + "1k.html") << std::string(1024, 'a');
    std::ofstream(web + "100k.html") << std::string(100 * 1024, 'b');
  }
  ~Folder() { Capture({"rm", "-rf", root}); }
  std::string LastModified(const std::string& name) const {
    struct stat st;
    ::stat((web + name).c_str(), &st);
    char buf[64];
    struct tm tm;
    gmtime_r(&st.st_mtime, &tm);
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
  }
};

void StaticPages(benchmark::State& state, const char* file, bool notModified) {
  Folder folder;
  RegisterHTTPServerComponent();
  IHTTPServer* server = nullptr;
  {
    mosa::IRefCountable* c = mosa::VComponentManager::RetainComponent(kHTTPServerComponentType, kHTTPServerComponentGroup);
    server = dynamic_cast<IHTTPServer*>(c);
  }
  IHTTPServerProject* project = server->NewProject(mosa::VFilePath(folder.root + "/", true));
  IHTTPServerProjectSettings* settings = project->GetSettings();
  settings->SetListeningAddress(0x7F000001);
  settings->SetListeningPort(0);
  settings->SetWebFolder(mosa::VFilePath(folder.web, true));
  settings->SetKeepAliveMaxRequests(1 << 30);
  settings->SetCompressionEnabled(false);
  server->GetCacheManager()->SetEnabled(true);
  server->GetCacheManager()->SetCacheMaxSize(1 << 20);
  server->GetCacheManager()->SetCachedObjectMaxSize(512 * 1024);
  project->StartProcessing();
  int ours = settings->GetListeningPort();
  Nginx nginx(folder.root, folder.web);
  std::string header = notModified ? "If-Modified-Since: " + folder.LastModified(file) : std::string();
  std::string path = std::string("/") + file;
  for (auto _ : state) {
    WrkResult a = RunWrk(ours, path, header);
    WrkResult b = nginx.pid > 0 ? RunWrk(nginx.port, path, header) : WrkResult();
    ReportWrk(state, a, b);
  }
  project->StopProcessing();
  project->Release();
  server->Release();
}

}  // namespace

BENCHMARK_CAPTURE(StaticPages, file_1k, "1k.html", false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(StaticPages, file_100k, "100k.html", false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(StaticPages, not_modified, "1k.html", true)->Iterations(1)->Unit(benchmark::kSecond);
