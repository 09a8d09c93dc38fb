// Web processes and sessions on the fiber scheduler with the virtual clock: every request is
// made from the main task, which runs the web processes while it waits for them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/task/TickClock.h"
#include "server/web/VWebMessage.h"
#include "server/web/VWebServer.h"
#include "server/web/VZkURLHTTPRequestHandler.h"
#include "server/web/VZkWebSessionManager.h"
#include "server/web/tests/WebTestSupport.h"

namespace {

using mosa::VString;
using zk::task::TickClock;

// A request carrying at most a cookie.
class SessionTestRequest : public IHTTPRequest {
public:
  const VString& GetPath() const override { return fPath; }
  const VString& GetURLPath() const override { return fPath; }
  const VString& GetURLQuery() const override { return fEmpty; }
  const VString& GetRequestURL() const override { return fPath; }
  const VString& GetRequestLine() const override { return fEmpty; }
  int32_t GetRequestMethod() const override { return HTTP_GET; }
  void GetServerAddressString(VString& out) const override { out = "127.0.0.1"; }
  IHTTPHeader* GetHeaders() const override { return nullptr; }
  mosa::VPtrStream* GetBody() const override { return nullptr; }
  const IAuthenticationInfos* GetAuthenticationInfos() const override { return nullptr; }
  bool GetCookieValue(const VString& name, VString& out) const override {
    out.Clear();
    if (name.ToUTF8() != "ZkSID" || fCookie.empty()) return false;
    out = fCookie.c_str();
    return true;
  }
  const IHTTPForm* GetForm() const override { return nullptr; }

  VString fPath{"/zkaction/m"}, fEmpty;
  std::string fCookie;
};

// A response that keeps its status and the cookies set on it.
class SessionTestResponse : public IHTTPResponse {
public:
  explicit SessionTestResponse(uint32_t client = 0x7F000001) : fClient(client) {}
  IHTTPRequest* GetRequest() const override { return const_cast<SessionTestRequest*>(&fRequest); }
  IHTTPHeader* GetRequestHeader() const override { return nullptr; }
  const VString& GetURL() const override { return fRequest.fPath; }
  const VString& GetRawURL() const override { return fRequest.fPath; }
  int32_t GetRequestMethod() const override { return HTTP_GET; }
  int32_t GetStatusCode() const override { return fStatus; }
  void SetStatusCode(int32_t code) override { fStatus = code; }
  void ReplyWithStatusCode(int32_t code, const VString*) override { fStatus = code; }
  mosa::VPtrStream* GetBody() override { return nullptr; }
  mosa::VError SetBody(const void* data, int64_t size) override {
    fBody.assign(static_cast<const char*>(data), size_t(size));
    return 0;
  }
  mosa::VError SetFileToSend(const mosa::VFile&) override { return 0; }
  const mosa::VFile* GetFileToSend() const override { return nullptr; }
  mosa::VError SetHeader(int32_t, const VString&, bool) override { return 0; }
  bool HasHeader(int32_t) const override { return false; }
  mosa::VError SetHeaderByName(const VString&, const VString&, bool) override { return 0; }
  bool HasHeaderByName(const VString&) const override { return false; }
  bool GetHeaderByName(const VString&, VString&) const override { return false; }
  IHTTPHeader* GetHeaders() override { return nullptr; }
  void SetContentLength(int64_t) override {}
  mosa::VError SetContentType(const VString&, mosa::CharSet) override { return 0; }
  void GetContentType(VString&, mosa::CharSet&) const override {}
  void SetExpires(int32_t) override {}
  void SetCacheable(bool) override {}
  void AllowCompression(bool, int64_t, int64_t) override {}
  bool HasCookie(const VString& name) const override { return fCookies.count(name.ToUTF8()) != 0; }
  mosa::VError AddCookie(const VString& name, const VString& value, const VString&, const VString&, const VString&,
                         bool, bool, int32_t maxAge) override {
    fCookies[name.ToUTF8()] = {value.ToUTF8(), maxAge};
    return 0;
  }
  uint32_t GetClientIPAddress() const override { return fClient; }
  IHTTPVirtualHost* GetVirtualHost() const override { return nullptr; }
  void SetServerStoppedFlag(bool stopped) override { fStopped = stopped; }
  bool GetServerStoppedFlag() const override { return fStopped; }

  SessionTestRequest fRequest;
  uint32_t fClient;
  int32_t fStatus = 0;
  std::string fBody;
  std::map<std::string, std::pair<std::string, int32_t>> fCookies;
  bool fStopped = false;
};

bool MakeNoDatabaseContext(taskuser*) { return true; }

// An ordinary process that waits (yielding) until the flag is set.
int32_t gOrdinaryProcessRelease = 0;
void OrdinaryProcessBody(taskuser*, void*) {
  for (int i = 0; i < 100000 && gOrdinaryProcessRelease == 0; ++i) SchedulerYield();
}

class WebSessionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    LanguageProcessServices services;
    services.makeDatabaseContext = &MakeNoDatabaseContext;
    SetLanguageProcessServices(services);
    VWebSettings& s = GetWebServer().GetSettings();
    s.SetAutomaticSessionManagement(true);
    s.SetMaxSessions(100);
    s.SetMaxConcurrentProcesses(100);
    s.SetProcessTimeout(28800);
    s.SetSessionLifetime(28800);
    s.SetSessionCookieName(VString("ZkSID"));
    // No web passwords, as a database without the preference has.
    s.SetPasswordKind(0);
    s.SetUseDatabasePasswords(false);
    GetWebSessionManager().Start();
    fLanguage = std::make_unique<webtest::FakeWebLanguage>();
    fLanguage->fWebMethods["m"] = nullptr;
  }
  void TearDown() override {
    GetWebSessionManager().Stop();
    RunFor(60);
    RemoveProcessScheduler();
    SetLanguageProcessServices(LanguageProcessServices());
    VZkWebSessionManager::SetMessageTimeouts(15000, 600000);
    TickClock::UseReal();
  }
  // Runs the main loop for about the ticks of the virtual clock (bounded by steps).
  static void RunFor(uint32_t ticks) {
    const uint32_t start = TickClock::GetTicks();
    for (int i = 0; i < 100000 && TickClock::GetTicks() - start < ticks; ++i) RunMainLoopStep(true, true);
  }
  static int32_t CountWebProcesses() {
    int32_t count = 0;
    for (int32_t n = 1; n <= GetProcessTableSize(); ++n)
      if (GetProcessKind(n) == kWebProcessKind && GetProcessState(n) >= 0) ++count;
    return count;
  }
  // Runs one request in its session; the stand-in answers the status.
  static mosa::VError Serve(SessionTestResponse& response, int32_t status, VString* id = nullptr) {
    static_cast<webtest::FakeWebLanguage*>(GetWebLanguage())->fWebMethods["m"] =
        [status](VWebResponseRef* r, const std::vector<std::string>&) {
          r->With([status](IHTTPResponse* response) { response->SetStatusCode(status); });
          return true;
        };
    VZkWebSessionManager& manager = GetWebSessionManager();
    mosa::VError error = 0;
    VZkWebSession* session = manager.RetainSessionForRequest(&response, error);
    if (session == nullptr) return error;
    if (id != nullptr) *id = session->GetIdentifier();
    auto* message = new VWebMessage_CallZkMethod(&response, VString("m"), VString());
    error = ExecuteMessageInSession(message, session);
    message->Release();
    manager.ReleaseSession(session);
    return error;
  }
  std::unique_ptr<webtest::FakeWebLanguage> fLanguage;
};

TEST_F(WebSessionsTest, NewSessionSendsItsCookieAndIsFoundAgain) {
  SessionTestResponse first;
  VString id;
  ASSERT_EQ(Serve(first, 200, &id), 0);
  ASSERT_EQ(first.fCookies.count("ZkSID"), 1u);
  const auto& [value, maxAge] = first.fCookies["ZkSID"];
  EXPECT_EQ(value, id.ToUTF8());
  EXPECT_TRUE(mosa::VUUID(value.c_str()) != mosa::VUUID()) << value;
  EXPECT_EQ(value.size(), 32u);
  EXPECT_EQ(maxAge, 28800);
  // The identifier is found in any case of A to Z.
  std::string upper = value;
  for (char& c : upper) c = char(std::toupper(uint8_t(c)));
  EXPECT_NE(GetWebSessionManager().FindSession(VString(upper.c_str())), nullptr);

  SessionTestResponse again;
  again.fRequest.fCookie = value;
  VString sameId;
  ASSERT_EQ(Serve(again, 200, &sameId), 0);
  EXPECT_EQ(sameId, id);
  EXPECT_EQ(GetWebSessionManager().GetSessionCount(), 1);
  EXPECT_EQ(CountWebProcesses(), 1);

  // Another client address with the same cookie is refused, and makes no session.
  SessionTestResponse other(0x7F000002);
  other.fRequest.fCookie = value;
  EXPECT_EQ(Serve(other, 200), MakeHTTPError(503));
  EXPECT_EQ(GetWebSessionManager().GetSessionCount(), 1);
}

TEST_F(WebSessionsTest, OnlyAFailedFirstRequestEndsTheSession) {
  struct Case {
    int32_t firstStatus, secondStatus;
    bool kept;
  };
  const Case cases[] = {{404, 0, false}, {500, 0, false}, {200, 404, true}, {302, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstStatus);
    GetWebSessionManager().Start();
    SessionTestResponse first;
    Serve(first, c.firstStatus);
    if (c.secondStatus != 0) {
      SessionTestResponse second;
      second.fRequest.fCookie = first.fCookies["ZkSID"].first;
      Serve(second, c.secondStatus);
    }
    RunFor(40);  // two thirds of a second
    EXPECT_EQ(GetWebSessionManager().GetSessionCount(), c.kept ? 1 : 0);
    EXPECT_EQ(CountWebProcesses(), c.kept ? 1 : 0);
  }
}

TEST_F(WebSessionsTest, FullSessionsPurgeTheEarliestIdleOneOrRefuse) {
  GetWebServer().GetSettings().SetMaxSessions(5);
  VZkWebSessionManager& manager = GetWebSessionManager();
  std::vector<VString> ids;
  for (int i = 0; i < 5; ++i) {
    SessionTestResponse r;
    VString id;
    ASSERT_EQ(Serve(r, 200, &id), 0);
    ids.push_back(id);
  }
  // Idle: the earliest expiry goes, the count stays at the maximum.
  SessionTestResponse newcomer;
  ASSERT_EQ(Serve(newcomer, 200), 0);
  EXPECT_EQ(manager.GetSessionCount(), 5);
  EXPECT_EQ(manager.FindSession(ids[0]), nullptr);
  EXPECT_NE(manager.FindSession(ids[1]), nullptr);

  // Every session serving a request: a new browser is refused.
  std::vector<std::unique_ptr<SessionTestResponse>> responses;
  std::vector<VZkWebSession*> held;
  for (int i = 1; i < 5; ++i) {
    auto r = std::make_unique<SessionTestResponse>();
    r->fRequest.fCookie = ids[size_t(i)].ToUTF8();
    mosa::VError error = 0;
    held.push_back(manager.RetainSessionForRequest(r.get(), error));
    ASSERT_NE(held.back(), nullptr);
    responses.push_back(std::move(r));
  }
  auto last = std::make_unique<SessionTestResponse>();
  last->fRequest.fCookie = newcomer.fCookies["ZkSID"].first;
  mosa::VError error = 0;
  held.push_back(manager.RetainSessionForRequest(last.get(), error));
  ASSERT_NE(held.back(), nullptr);
  SessionTestResponse refused;
  EXPECT_EQ(Serve(refused, 200), MakeHTTPError(503));
  EXPECT_EQ(manager.GetSessionCount(), 5);
  for (VZkWebSession*& s : held) manager.ReleaseSession(s);
}

TEST_F(WebSessionsTest, StoppedManagerRefusesAndHasNoSessions) {
  SessionTestResponse first;
  ASSERT_EQ(Serve(first, 200), 0);
  EXPECT_TRUE(GetWebSessionManager().HasSessions());
  GetWebSessionManager().Stop();
  EXPECT_FALSE(GetWebSessionManager().HasSessions());
  SessionTestResponse after;
  EXPECT_EQ(Serve(after, 200), MakeHTTPError(503));
  RunFor(40);
  EXPECT_EQ(CountWebProcesses(), 0);
}

TEST_F(WebSessionsTest, SwitchingAutomaticSessionsOffExpiresThem) {
  SessionTestResponse first, second;
  ASSERT_EQ(Serve(first, 200), 0);
  ASSERT_EQ(Serve(second, 200), 0);
  GetWebServer().GetSettings().SetAutomaticSessionManagement(true);  // no change: nothing ends
  RunFor(40);
  EXPECT_EQ(GetWebSessionManager().GetSessionCount(), 2);
  GetWebServer().GetSettings().SetAutomaticSessionManagement(false);
  RunFor(40);
  EXPECT_EQ(GetWebSessionManager().GetSessionCount(), 0);
  EXPECT_EQ(CountWebProcesses(), 0);
}

TEST_F(WebSessionsTest, PoolReusesIdleProcessesUpToTheMaximum) {
  GetWebServer().GetSettings().SetMaxConcurrentProcesses(10);  // the smallest maximum
  VZkWebSessionManager& manager = GetWebSessionManager();
  std::vector<VZkWebProcess*> held;
  for (int i = 0; i < 10; ++i) {
    held.push_back(manager.RetainProcess(60, VString()));
    ASSERT_NE(held.back(), nullptr);
  }
  EXPECT_EQ(manager.RetainProcess(60, VString()), nullptr);
  VZkWebProcess* first = held.front();
  manager.ReleaseProcess(first);
  VZkWebProcess* again = manager.RetainProcess(60, VString());
  EXPECT_EQ(again, first);
  held.front() = again;
  for (VZkWebProcess* p : held) manager.ReleaseProcess(p);
  EXPECT_EQ(manager.GetProcessCount(), 10);
  EXPECT_EQ(CountWebProcesses(), 10);

  // Time-out 0 and given back unused: it ends instead of holding a slot.
  manager.Clear();
  RunFor(40);
  VZkWebProcess* unused = manager.RetainProcess(0, VString());
  ASSERT_NE(unused, nullptr);
  manager.ReleaseProcess(unused);
  RunFor(40);
  EXPECT_EQ(manager.GetProcessCount(), 0);
  EXPECT_EQ(CountWebProcesses(), 0);
}

TEST_F(WebSessionsTest, TimedOutMessageNeverTouchesTheResponse) {
  VZkWebSessionManager::SetMessageTimeouts(15000, 1000);
  VZkWebProcess* process = GetWebSessionManager().RetainProcess(60, VString());
  ASSERT_NE(process, nullptr);
  int32_t release = 0;
  bool reached = true;
  fLanguage->fWebMethods["m"] = [&](VWebResponseRef* r, const std::vector<std::string>&) {
    // Longer than the wait: the sender gives up meanwhile.
    for (int i = 0; i < 100000 && release == 0; ++i) {
      TickClock::AdvanceTicks(1);
      SchedulerYield();
    }
    reached = r->With([](IHTTPResponse* response) { response->SetStatusCode(299); });
    return true;
  };
  auto response = std::make_unique<SessionTestResponse>();
  auto* message = new VWebMessage_CallZkMethod(response.get(), VString("m"), VString());
  EXPECT_EQ(process->ExecuteMessage(message), MakeHTTPError(500));
  message->Release();
  response.reset();  // the component frees it once the request is answered
  release = 1;
  RunFor(10);
  EXPECT_FALSE(reached);
  GetWebSessionManager().ReleaseProcess(process);
}

TEST_F(WebSessionsTest, EndWebProcessResumesAPausedWebProcessOnly) {
  VZkWebProcess* process = GetWebSessionManager().RetainProcess(-1, VString());
  ASSERT_NE(process, nullptr);
  int32_t number = 0;
  for (int32_t n = 1; n <= GetProcessTableSize(); ++n)
    if (process->HasTask(GetProcessTask(n))) number = n;
  ASSERT_GT(number, 0);
  auto* message = new VWebMessage_CallZkMethod(nullptr, VString("m"), VString());
  process->ExecuteMessage(message);
  message->Release();
  GetWebSessionManager().ReleaseProcess(process);
  PauseProcess(number);
  EXPECT_EQ(GetProcessState(number), kProcessStatePaused);
  EXPECT_TRUE(GetWebSessionManager().EndWebProcess(number));
  EXPECT_NE(GetProcessState(number), kProcessStatePaused);
  RunFor(40);
  EXPECT_EQ(CountWebProcesses(), 0);
  EXPECT_EQ(GetWebSessionManager().GetProcessCount(), 0);
  // Another kind of process, the main task, and no process at all.
  gOrdinaryProcessRelease = 0;
  const int32_t index = StartLanguageProcess(&OrdinaryProcessBody, 64 * 1024, VString("other"), 2, nullptr, nullptr,
                                             nullptr, nullptr, nullptr);
  ASSERT_GT(index, 0);
  RunFor(2);
  int32_t ordinary = 0;
  for (int32_t n = 1; n <= GetProcessTableSize(); ++n)
    if (GetProcessKind(n) == 2 && GetProcessState(n) >= 0) ordinary = n;
  ASSERT_GT(ordinary, 0);
  EXPECT_FALSE(GetWebSessionManager().EndWebProcess(ordinary));
  gOrdinaryProcessRelease = 1;
  RunFor(2);
  EXPECT_FALSE(GetWebSessionManager().EndWebProcess(0));
  EXPECT_FALSE(GetWebSessionManager().EndWebProcess(9999));
}

}  // namespace
