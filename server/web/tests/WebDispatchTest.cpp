// Request dispatch and sessions over loopback sockets with the real HTTP server component; the
// test's main thread runs the main loop (live clock) while a client thread makes the requests.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/ipc/VTask.h"
#include "server/web/VWebMessage.h"
#include "server/web/VZkURLHTTPRequestHandler.h"
#include "server/web/VZkWebSessionManager.h"
#include "server/web/WebResponseHelpers.h"
#include "server/web/tests/WebTestSupport.h"

namespace {

using namespace webtest;

bool MakeNoDatabaseContextForDispatch(taskuser*) { return true; }

// The body of an answer, after its header block.
std::string BodyOf(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

// The session cookie's value ("" when none was set).
std::string SessionCookieOf(const std::string& answer) {
  std::smatch m;
  return std::regex_search(answer, m, std::regex("Set-Cookie: ZkSID=([^;\r]*)")) ? m[1].str() : std::string();
}

class WebDispatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    fFolder = fs::temp_directory_path() / ("zk-webdispatch-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(fFolder);
    fs::create_directories(fFolder / "WebFolder" / "docs");
    std::ofstream(fFolder / "WebFolder" / "docs" / "index.shtml") << "<p>tags</p>";
    InstallProcessScheduler();
    LanguageProcessServices services;
    services.makeDatabaseContext = &MakeNoDatabaseContextForDispatch;
    SetLanguageProcessServices(services);
    fHost = std::make_unique<FakeHost>(fFolder);
    fHost->SetPreferencesXML(PortSettings(80, 443));
    fHost->fHelperInstalled = true;
    GetWebServer().SetHost(fHost.get());
    InitWebServerForDatabase(0x0B32);
    GetWebServer().GetSettings().SetHomePage(VString("index.shtml"), true);
    ASSERT_TRUE(StartWebServer(false));
    GetWebServer().GetProject()->GetSettings()->SetIndexPageName(VString("index.shtml"));
    fPort = GetWebServer().GetProject()->GetSettings()->GetListeningPort();
    fLanguage = std::make_unique<FakeWebLanguage>();
    auto served = [](VWebResponseRef* r, const std::vector<std::string>&) { return FakeWebLanguage::Answer(r, "served"); };
    fLanguage->fWebMethods["Hello"] = served;
    fLanguage->fWebMethods["m"] = served;
    fLanguage->fDatabaseMethods[kDatabaseMethodOnWebConnection] = served;
  }
  void TearDown() override {
    GetWebSessionManager().Stop();
    StopWebServer();
    Run([] {});
    for (int i = 0; i < 200 && GetWebSessionManager().HasSessions(); ++i) RunMainLoopStep(true, true);
    RemoveProcessScheduler();
    SetLanguageProcessServices(LanguageProcessServices());
    VZkWebSessionManager::SetMessageTimeouts(15000, 600000);
    GetWebServer().AttachComponent();
    GetWebServer().SetHost(nullptr);
    fHost.reset();
    fs::remove_all(fFolder);
  }
  // Runs the client on a thread while this thread runs the main loop (at most 60 s).
  static void Run(const std::function<void()>& client) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      client();
      done = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < end) RunMainLoopStep(true, true);
    t.join();
  }
  std::vector<std::string> TakeSeen() { return fLanguage->TakeCalls(); }

  fs::path fFolder;
  std::unique_ptr<FakeHost> fHost;
  int fPort = 0;
  std::unique_ptr<FakeWebLanguage> fLanguage;
};

TEST_F(WebDispatchTest, SessionCookieAndClientAddress) {
  std::string first, fromOther, again;
  Run([&] {
    first = Get(fPort, "/zkaction/m");
    const std::string cookie = "Cookie: ZkSID=" + SessionCookieOf(first) + "\r\n";
    fromOther = Get(fPort, "/zkaction/m", cookie, 0x7F000002);
    again = Get(fPort, "/zkaction/m", cookie);
  });
  EXPECT_EQ(first.rfind("HTTP/1.1 200", 0), 0u) << first;
  EXPECT_TRUE(std::regex_search(first, std::regex("Set-Cookie: ZkSID=[0-9A-F]{32};.*Max-Age=28800"))) << first;
  EXPECT_EQ(fromOther.rfind("HTTP/1.1 503", 0), 0u) << fromOther;
  EXPECT_EQ(again.rfind("HTTP/1.1 200", 0), 0u) << again;
  EXPECT_EQ(SessionCookieOf(again), SessionCookieOf(first));
  EXPECT_EQ(GetWebSessionManager().GetSessionCount(), 1);
}

TEST_F(WebDispatchTest, URLsReachTheirBranch) {
  struct Case {
    const char* url;
    const char* status;
    const char* calls;  // the language calls made, joined by ";"
    bool session;       // a web session served it
  };
  fLanguage->fPictures["<>vPict"] = "\x89PNG-bytes";
  fLanguage->fPictures["2.3.15"] = "\x89PNG-field";
  const Case cases[] = {
      {"/ZKACTION/Hello/a/b?x=1", "200", "method Hello /a/b?x=1", true},
      {"/zkaction/Hello", "200", "method Hello ", true},
      {"/zkaction/", "404", "", false},
      {"/zkaction/a@b", "404", "", false},
      {"/zkaction/NotForTheWeb", "404", "", true},
      {"/docs/", "200", "", true},  // the tag page as the static handler made it
      {"/zkimgfield/2.3.15-877", "200", "picture field 2.3.15", true},
      {"/zkimgfield/2.3.16-877", "200", "picture field 2.3.16", true},  // refused: an empty reply
      {"/zkimgfield/2.x.15-877", "200", "", true},
      {"/zkimg/x", "500", "", true},
      {"/zkimg/.vPict", "500", "", true},
      {"/zkimg/-vPict/123", "200", "interprocess picture vPict", true},
      {"/zkimg/.vPict/1", "404", "picture vPict", true},
      {"/zksync/$catalog", "404", "", false},
      {"/zksqlauth/x", "503", "", false},
      {"/zkscript/x", "404", "", false},
      {"/zkstats", "500", "", false},
      {"/zkcgi/x", "404", "", false},  // the database has no web-connection method
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    GetWebSessionManager().Start();
    std::string answer;
    Run([&] { answer = Get(fPort, c.url); });
    EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << answer;
    std::string calls;
    for (const std::string& call : TakeSeen()) calls += (calls.empty() ? "" : ";") + call;
    EXPECT_EQ(calls, c.calls);
    if (!c.session) EXPECT_EQ(GetWebSessionManager().GetSessionCount(), 0);
    if (std::string(c.url) == "/zkimgfield/2.3.15-877") EXPECT_EQ(BodyOf(answer), "\x89PNG-field");
    if (std::string(c.url) == "/zkimgfield/2.3.16-877") EXPECT_EQ(BodyOf(answer), "");
    if (std::string(c.url) == "/zkimg/-vPict/123") {
      EXPECT_EQ(BodyOf(answer), "\x89PNG-bytes");
      EXPECT_NE(answer.find("Content-Type: image/png"), std::string::npos) << answer;
    }
  }
}

TEST_F(WebDispatchTest, WebConnectionMethodAnswersCGIAndErrors) {
  fHost->fMethods = {6};
  std::string cgi, missing, post;
  Run([&] {
    cgi = Get(fPort, "/zkcgi/x");
    missing = Get(fPort, "/nothing.html");
    post = Exchange(fPort, "POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  // Each ran the web-connection method, whose body makes a 200.
  ASSERT_EQ(TakeSeen().size(), 3u);
  for (const std::string& answer : {cgi, missing, post}) {
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_EQ(BodyOf(answer), "served");
  }
}

TEST_F(WebDispatchTest, SpecialPagesAnswerOnTheConnectionThread) {
  std::string blank, time, other, test;
  // No main loop runs: these pages need no web process.
  std::thread t([&] {
    blank = Get(fPort, "/zkblank");
    time = Get(fPort, "/zklangcmd/gettime");
    other = Get(fPort, "/zklangcmd/other");
    test = Get(fPort, "/zkwebtest", "User-Agent: tester\r\n");
  });
  t.join();
  EXPECT_EQ(BodyOf(blank), "<html><head><title></title></head><body></body></html>");
  EXPECT_NE(blank.find("Content-Type: text/html"), std::string::npos) << blank;
  EXPECT_EQ(time.rfind("HTTP/1.1 200", 0), 0u) << time;
  EXPECT_NE(time.find("application/json"), std::string::npos);
  EXPECT_NE(BodyOf(time).find("\"result\""), std::string::npos) << time;
  EXPECT_NE(BodyOf(time).find("\"gmt_offset\""), std::string::npos) << time;
  EXPECT_EQ(other.rfind("HTTP/1.1 404", 0), 0u) << other;
  EXPECT_EQ(BodyOf(test).rfind("Date: ", 0), 0u) << test;
  EXPECT_NE(BodyOf(test).find("User-Agent: tester @ 127.0.0.1"), std::string::npos) << test;
}

TEST_F(WebDispatchTest, HundredIdleSessionsPurgeTheEarliest) {
  std::string first, newcomer;
  Run([&] {
    first = Get(fPort, "/zkaction/m");
    for (int i = 1; i < 100; ++i) Get(fPort, "/zkaction/m");
    newcomer = Get(fPort, "/zkaction/m");
  });
  EXPECT_EQ(newcomer.rfind("HTTP/1.1 200", 0), 0u) << newcomer;
  EXPECT_EQ(GetWebSessionManager().GetSessionCount(), 100);
  EXPECT_EQ(GetWebSessionManager().FindSession(VString(SessionCookieOf(first).c_str())), nullptr);
  EXPECT_NE(GetWebSessionManager().FindSession(VString(SessionCookieOf(newcomer).c_str())), nullptr);
}

TEST_F(WebDispatchTest, UnansweredCreationTimesOutWhileOthersAreServed) {
  VZkWebSessionManager::SetMessageTimeouts(300, 600000);
  std::atomic<bool> creatorDone{false};
  mosa::VError creationError = 0;
  VZkWebProcess* created = reinterpret_cast<VZkWebProcess*>(1);
  // The main task runs no messages here: the creation is never answered.
  std::thread creator([&] {
    mosa::StErrorContextInstaller errors;
    created = GetWebSessionManager().RetainProcess(-1, VString());
    creationError = errors.GetLastError();
    creatorDone = true;
  });
  for (int i = 0; i < 5000 && !mosa::VTask::GetMain()->IsAnyMessagePending(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::string blank;
  bool waitingMeanwhile = false;
  std::thread other([&] {
    blank = Get(fPort, "/zkblank");
    GetWebSessionManager().GetProcessCount();  // the pool's lock is free
    waitingMeanwhile = !creatorDone;
  });
  other.join();
  creator.join();
  EXPECT_TRUE(waitingMeanwhile);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(creationError, VE_WEB_NOT_ANSWERED);
  EXPECT_EQ(blank.rfind("HTTP/1.1 200", 0), 0u) << blank;
  // The late creation message never runs.
  for (int i = 0; i < 20; ++i) RunMainLoopStep(true, true);
  EXPECT_EQ(GetWebSessionManager().GetProcessCount(), 0);
}

}  // namespace

namespace {

std::string WebSettings(int port, const std::string& misc, const std::string& passwords) {
  std::string s = PortSettings(port, 443);
  const std::string end = "</standalone_server>";
  s.insert(s.find(end), "<misc " + misc + "/><options><web_passwords " + passwords + "/></options>");
  return s;
}

std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += (text.empty() ? "" : ";") + call;
  return text;
}

}  // namespace

TEST_F(WebDispatchTest, ALanguageErrorPageIsTheAnswerOfAFailedMethod) {
  // One method fails after its error handler wrote the page; the other fails without a page.
  fLanguage->fWebMethods["Broken"] = [](VWebResponseRef* r, const std::vector<std::string>&) {
    r->With([](IHTTPResponse* response) { SendWebErrorPage(response, "<error><line>2</line></error>"); });
    return false;
  };
  fLanguage->fWebMethods["Silent"] = [](VWebResponseRef*, const std::vector<std::string>&) { return false; };
  std::string broken, silent;
  Run([&] {
    broken = Get(fPort, "/zkaction/Broken");
    silent = Get(fPort, "/zkaction/Silent");
  });
  EXPECT_EQ(broken.rfind("HTTP/1.1 500", 0), 0u) << broken;
  EXPECT_EQ(BodyOf(broken), "<error><line>2</line></error>");
  EXPECT_NE(broken.find("Content-Type: text/xml"), std::string::npos) << broken;
  EXPECT_EQ(silent.rfind("HTTP/1.1 500", 0), 0u) << silent;
  EXPECT_NE(BodyOf(silent).find("500 Internal Server Error"), std::string::npos) << silent;
  TakeSeen();
}

TEST_F(WebDispatchTest, ActionMethodsAndTheAuthenticationMethod) {
  fLanguage->fDatabaseMethods[kDatabaseMethodOnWebAuthentication] = [](VWebResponseRef*,
                                                                      const std::vector<std::string>& p) {
    return p[4] != "refused";
  };
  const std::string basic = "Authorization: Basic YWxpY2U6c2VjcmV0\r\n";  // alice:secret
  const std::string refused = "Authorization: Basic cmVmdXNlZDp4\r\n";     // refused:x
  // Password kind 0: the method never sees the credentials.
  std::string hidden, notWeb;
  Run([&] {
    hidden = Get(fPort, "/zkaction/Hello/x?y=1", basic);
    notWeb = Get(fPort, "/zkaction/Secret/x", basic);
  });
  EXPECT_EQ(hidden.rfind("HTTP/1.1 200", 0), 0u) << hidden;
  EXPECT_EQ(notWeb.rfind("HTTP/1.1 404", 0), 0u) << notWeb;
  const std::vector<std::string> calls = TakeSeen();
  ASSERT_EQ(calls.size(), 2u) << Joined(calls);  // nothing at all for the method without the web attribute
  EXPECT_EQ(calls[0].rfind("database 8|/zkaction/Hello/x?y=1|GET /zkaction/Hello/x?y=1 HTTP/1.1\r\n", 0), 0u)
      << calls[0];
  EXPECT_NE(calls[0].find("|127.0.0.1|"), std::string::npos) << calls[0];
  EXPECT_EQ(calls[0].substr(calls[0].size() - 2), "||") << calls[0];  // empty $5 and $6
  EXPECT_EQ(calls[1], "method Hello /x?y=1");

  // Kind 1 without database passwords: the method sees them and decides.
  fHost->SetPreferencesXML(WebSettings(fPort, "", "kind=\"1\""));
  GetWebServer().ReloadSettings();
  std::string seen, denied;
  Run([&] {
    seen = Get(fPort, "/zkaction/Hello", basic);
    denied = Get(fPort, "/zkaction/Hello", refused);
  });
  EXPECT_EQ(seen.rfind("HTTP/1.1 200", 0), 0u) << seen;
  EXPECT_EQ(denied.rfind("HTTP/1.1 401", 0), 0u) << denied;
  const std::string text = Joined(TakeSeen());
  EXPECT_NE(text.find("|alice|secret;method Hello "), std::string::npos) << text;
  EXPECT_EQ(text.find("method Hello ", text.find("|refused|")), std::string::npos) << text;
}

TEST_F(WebDispatchTest, FormFieldsBecomeVariables) {
  fHost->SetPreferencesXML(WebSettings(fPort, "automatic_variables_management=\"true\"", "kind=\"0\""));
  GetWebServer().ReloadSettings();
  fLanguage->fVariables["vCount"] = "";
  const std::string body =
      "--XX\r\nContent-Disposition: form-data; name=\"vCount\"\r\n\r\n42\r\n"
      "--XX\r\nContent-Disposition: form-data; name=\"ok\"\r\n\r\n1\r\n"
      "--XX\r\nContent-Disposition: form-data; name=\"vUnknown\"\r\n\r\nx\r\n--XX--\r\n";
  std::string answer;
  Run([&] {
    answer = Exchange(fPort, "POST /zkaction/Hello HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                             "boundary=XX\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  });
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_EQ(fLanguage->fVariables["vCount"], "42");
  EXPECT_EQ(fLanguage->fVariables.count("vUnknown"), 0u);
  const std::vector<std::string> calls = TakeSeen();
  EXPECT_EQ(Joined(calls), "OK 1;method Hello ");
}

namespace {

// Method tags answer the method's name and parameter.
class EchoTags : public ITagsLanguage {
public:
  bool EvaluateText(const std::string&, std::string&, std::string&) override { return false; }
  bool EvaluateBoolean(const std::string&, bool&) override { return false; }
  std::string CallURLMethod(const std::string& url) override { return "ran " + url; }
  std::string GetMessage(int16_t, int16_t) override { return "msg"; }
};

}  // namespace

TEST_F(WebDispatchTest, TagPagesAreExpandedInTheWebProcess) {
  std::ofstream(fFolder / "WebFolder" / "hello.shtml") << "<p><!--#ZkSCRIPT/Hello/x--></p>";
  EchoTags tags;
  fLanguage->fTags = &tags;
  std::string answer;
  Run([&] { answer = Get(fPort, "/hello.shtml"); });
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_EQ(BodyOf(answer), "<p>ran #ZkSCRIPT/Hello/x</p>");
  fLanguage->fTags = nullptr;
}

TEST_F(WebDispatchTest, ProtectedPagesAskForCredentials) {
  FakeDirectory directory;
  directory.fUsers["alice"] = "secret";
  fHost->fDirectory = &directory;
  fHost->SetPreferencesXML(WebSettings(fPort, "", "kind=\"1\" with_zk_passwords=\"true\""));
  GetWebServer().ReloadSettings();
  std::string anonymous, wrong, action;
  Run([&] {
    anonymous = Get(fPort, "/zkstats");
    wrong = Get(fPort, "/zkstats", "Authorization: Basic YWxpY2U6d3Jvbmc=\r\n");  // alice:wrong
    action = Get(fPort, "/zkaction/Hello", "Authorization: Basic YWxpY2U6d3Jvbmc=\r\n");
  });
  EXPECT_EQ(anonymous.rfind("HTTP/1.1 401", 0), std::string::npos) << anonymous;
  EXPECT_EQ(wrong.rfind("HTTP/1.1 401", 0), 0u) << wrong;
  EXPECT_NE(wrong.find("WWW-Authenticate: Basic realm=\"Test\""), std::string::npos) << wrong;
  // An action URL is not checked by the manager: the message's own decision refuses it.
  EXPECT_EQ(action.rfind("HTTP/1.1 401", 0), 0u) << action;
  EXPECT_EQ(directory.fChecks, 2);
  fHost->fDirectory = nullptr;
}
