// The URL handler under load with wrk -t2 -c32 on loopback: "/zkblank" against nginx answering
// the same text with "return 200", and new sessions per second ("/zkaction/" without a cookie,
// so every request starts a session and its web process, purging the oldest past the maximum).
// Counters: requests per second, nginx's, their ratio, 50th and 99th latency percentiles (ms).
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/httpd/HTTPInterfaces.h"
#include "platform/httpd/bench/HTTPBenchSupport.h"
#include "platform/mosa/app/VComponentManager.h"
#include "platform/mosa/ipc/VTask.h"
#include "server/web/VWebMessage.h"
#include "server/web/VWebServer.h"
#include "server/web/VZkURLHTTPRequestHandler.h"
#include "server/web/VZkWebSessionManager.h"

namespace {

using namespace httpbench;

bool MakeBenchDatabaseContext(taskuser*) { return true; }

// A component project on an ephemeral loopback port with the URL handler.
struct WebProject {
  std::string root;
  IHTTPServer* server = nullptr;
  IHTTPServerProject* project = nullptr;
  VZkURLHTTPRequestHandler* handler = nullptr;
  int port = 0;
  WebProject() {
    char tmpl[] = "/tmp/zk_web_bench_XXXXXX";
    root = ::mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/web");
    RegisterHTTPServerComponent();
    mosa::IRefCountable* c = mosa::VComponentManager::RetainComponent(kHTTPServerComponentType, kHTTPServerComponentGroup);
    server = dynamic_cast<IHTTPServer*>(c);
    project = server->NewProject(mosa::VFilePath(root + "/", true));
    IHTTPServerProjectSettings* settings = project->GetSettings();
    settings->SetListeningAddress(0x7F000001);
    settings->SetListeningPort(0);
    settings->SetWebFolder(mosa::VFilePath(root + "/web/", true));
    settings->SetKeepAliveMaxRequests(1 << 30);
    settings->SetCompressionEnabled(false);
    handler = new VZkURLHTTPRequestHandler(server);
    project->AddHTTPRequestHandler(handler);
    project->StartProcessing();
    port = settings->GetListeningPort();
  }
  ~WebProject() {
    project->StopProcessing();
    project->Release();
    handler->Release();
    server->Release();
    Capture({"rm", "-rf", root});
  }
};

// Every method answers "ok" through the process's current response.
class BenchWebLanguage : public IWebLanguage {
public:
  bool HasLanguageContext() override { return true; }
  bool HasDatabaseMethod(int16_t) override { return false; }
  bool IsWebMethod(const mosa::VString&) override { return true; }
  bool RunProjectMethod(const mosa::VString&, const mosa::VString&) override {
    std::lock_guard<std::mutex> lock(fMutex);
    if (VWebResponseRef* r = fResponses[mosa::VTask::GetCurrent()])
      r->With([](IHTTPResponse* response) {
        response->SetBody("ok", 2);
        response->SetStatusCode(200);
      });
    return true;
  }
  bool RunDatabaseMethod(int16_t, const mosa::VString (&)[6], bool*) override { return true; }
  void SetWebResponse(VWebResponseRef* response) override {
    std::lock_guard<std::mutex> lock(fMutex);
    fResponses[mosa::VTask::GetCurrent()] = response;
  }

private:
  std::mutex fMutex;
  std::map<mosa::VTask*, VWebResponseRef*> fResponses;
};

void BlankPage(benchmark::State& state) {
  WebProject web;
  Nginx nginx(web.root, web.root + "/web/",
              std::string("location = /zkblank { default_type text/html; return 200 '") + kWebBlankPage + "'; }");
  for (auto _ : state) {
    const WrkResult a = RunWrk(web.port, "/zkblank", {});
    const WrkResult b = nginx.pid > 0 ? RunWrk(nginx.port, "/zkblank", {}) : WrkResult();
    ReportWrk(state, a, b);
  }
}

void NewSessions(benchmark::State& state) {
  WebProject web;
  InstallProcessScheduler();
  LanguageProcessServices services;
  services.makeDatabaseContext = &MakeBenchDatabaseContext;
  SetLanguageProcessServices(services);
  VWebSettings& settings = GetWebServer().GetSettings();
  settings.SetAutomaticSessionManagement(true);
  settings.SetSessionCookieName(mosa::VString("ZkSID"));
  GetWebSessionManager().Start();
  BenchWebLanguage language;
  SetWebLanguage(&language);
  for (auto _ : state) {
    std::atomic<bool> done{false};
    WrkResult a;
    std::thread client([&] {
      a = RunWrk(web.port, "/zkaction/m", {});
      done = true;
    });
    // The main task starts the web processes and runs them.
    while (!done) RunMainLoopStep(true, true);
    client.join();
    ReportWrk(state, a, WrkResult());
    state.counters["sessions"] = GetWebSessionManager().GetSessionCount();
  }
  SetWebLanguage(nullptr);
  GetWebSessionManager().Stop();
  for (int i = 0; i < 1000 && GetWebSessionManager().HasSessions(); ++i) RunMainLoopStep(true, true);
  RemoveProcessScheduler();
}

}  // namespace

BENCHMARK(BlankPage)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(NewSessions)->Iterations(1)->Unit(benchmark::kSecond);
