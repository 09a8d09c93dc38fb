// The component over real loopback sockets: dispatch to handlers, static pages, limits,
// confinement of paths, compression, logs. Clients are raw sockets and curl.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/app/VComponentManager.h"

extern char** environ;

namespace {

using mosa::VError;
using mosa::VString;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// A socket connected to the loopback port; -1 when it cannot connect.
int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends the request and reads until the server closes (at most 10 s).
std::string Exchange(int port, const std::string& request) {
  int fd = ConnectLoopback(port);
  if (fd < 0) return "connect failed";
  struct timeval tv = {10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  size_t sent = 0;
  while (sent < request.size()) {
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  std::string reply;
  char buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reply.append(buf, size_t(n));
  }
  ::close(fd);
  return reply;
}

int StatusOf(const std::string& reply) {
  if (reply.compare(0, 9, "HTTP/1.1 ") != 0) return 0;
  return std::atoi(reply.c_str() + 9);
}

// Runs a program with an argument vector (no shell); its exit status.
int RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TestHandler : public IHTTPRequestHandler {
public:
  VError GetPatterns(std::vector<VString>* patterns) const override {
    if (patterns == nullptr) return VE_HTTP_NULL_ARGUMENT;
    patterns->clear();
    patterns->push_back("(?i)^/zk(webtest|blank|stats|htmlstats|cacheclear)$");
    patterns->push_back("(?i)^/zk(action|sync|sqlauth|cgi|script|langcmd|img(field|))/.*");
    patterns->push_back("(?i).*.shtm(|l)$");
    return 0;
  }

  VError HandleRequest(IHTTPResponse* r) override {
    std::string path = r->GetRequest()->GetPath().ToUTF8();
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fSeen.push_back(path);
    }
    std::string body = "handled " + path;
    if (path == "/zkaction/redirect") {
      r->SetHeader(HEADER_LOCATION, "/next", true);
      return MakeHTTPError(302);
    }
    if (path == "/zkaction/inject") {
      fInjectErrors[0] = r->SetHeader(HEADER_CACHE_CONTROL, "no-cache\r\nX-Injected: 1", true);
      fInjectErrors[1] = r->SetHeaderByName("X-Mine", VString("a\nb"), true);
      fInjectErrors[2] = r->AddCookie("n", "v\r\nX-Injected: 1", "", "", "", false, true, 10);
      fInjectErrors[3] = r->SetHeaderByName("X-Bad\r\nName", VString("v"), true);
    }
    if (path == "/zkaction/form") {
      body.clear();
      const IHTTPForm* form = r->GetRequest()->GetForm();
      if (form != nullptr) {
        for (const IHTTPFormPart* p : form->GetParts()) {
          VString name, file, type;
          p->GetName(name);
          p->GetFileName(file);
          p->GetContentType(type);
          body += name.ToUTF8() + "|" + file.ToUTF8() + "|" + type.ToUTF8() + "|" +
                  std::to_string(p->GetNumericValue()) + "|" +
                  std::string(static_cast<const char*>(p->GetData()), size_t(p->GetSize())) + "\n";
        }
      }
    }
    if (path == "/zkaction/cookie") {
      VString value;
      r->GetRequest()->GetCookieValue("ZkSID", value);
      body = "cookie " + value.ToUTF8();
      r->AddCookie("ZkSID", "new-id", "", "", "/", false, true, 600);
    }
    if (path == "/zkstats") {
      const IAuthenticationInfos* auth = r->GetRequest()->GetAuthenticationInfos();
      VString user, password;
      auth->GetUserName(user);
      auth->GetPassword(password);
      body = "kind " + std::to_string(auth->GetAuthenticationMethod()) + " user " + user.ToUTF8() + " password " +
             password.ToUTF8();
    }
    if (path == "/zkaction/echo") {
      mosa::VPtrStream* in = r->GetRequest()->GetBody();
      body = "received " + std::to_string(in->GetDataSize());
    }
    if (path == "/zkaction/file") {
      r->SetFileToSend(mosa::VFile(mosa::VFilePath(fWeb + "page.txt")));
      return r->GetFileToSend() != nullptr ? 0 : MakeHTTPError(500);
    }
    if (path == "/served.shtml") {  // a page served like a static one, then its body rewritten
      VError err = r->GetVirtualHost()->GetProject()->GetStaticPagesHandler()->ServeRequest(r);
      if (err != 0) return err;
      mosa::VPtrStream* page = r->GetBody();
      body = std::string(static_cast<const char*>(page->GetDataPtr()), size_t(page->GetDataSize())) + " (tagged)";
    }
    if (path == "/zkaction/wait") {
      fWaiting = true;
      for (int i = 0; i < 1000 && !fRelease; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r->SetBody(body.data(), int64_t(body.size()));
    r->SetContentType("text/plain", mosa::VTC_UTF_8);
    return 0;
  }

  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> lock(fMutex);
    return fSeen;
  }

  std::string fWeb;
  VError fInjectErrors[4] = {0, 0, 0, 0};
  std::atomic<bool> fWaiting{false};
  std::atomic<bool> fRelease{false};

private:
  std::mutex fMutex;
  std::vector<std::string> fSeen;
};

class TestErrorHandler : public IErrorProcessingHandler {
public:
  VError ProcessError(VError error, IHTTPRequest*, IHTTPResponse*) override {
    std::lock_guard<std::mutex> lock(fMutex);
    fErrors.push_back(mosa::NumberFromVError(error));
    return error;
  }
  std::vector<int32_t> Errors() {
    std::lock_guard<std::mutex> lock(fMutex);
    return fErrors;
  }

private:
  std::mutex fMutex;
  std::vector<int32_t> fErrors;
};

// Asks for credentials on "/zkstats" and accepts only u:p in Basic form.
class TestAuthManager : public IAuthenticationManager {
public:
  explicit TestAuthManager(IHTTPServer* server) : fServer(server) {}
  VError CheckAuthentication(IHTTPResponse* r) override {
    if (r->GetRequest()->GetPath().ToUTF8() != "/zkstats") return 0;
    const IAuthenticationInfos* auth = r->GetRequest()->GetAuthenticationInfos();
    VString user, password;
    auth->GetUserName(user);
    auth->GetPassword(password);
    bool ok = auth->GetAuthenticationMethod() == AUTH_BASIC && user.ToUTF8() == "u" && password.ToUTF8() == "p";
    return ok ? 0 : MakeHTTPError(401);
  }
  VError AddAuthenticationChallenge(IHTTPResponse* r) override {
    if (r->GetHeaders()->HasHeader(HEADER_WWW_AUTHENTICATE)) return 0;
    VString value;
    if (fServer->BuildAuthenticationChallenge(CHALLENGE_BASIC, "db", r->GetURL(), value))
      r->GetHeaders()->SetHeader(HEADER_WWW_AUTHENTICATE, value, true);
    return 0;
  }

private:
  IHTTPServer* fServer;
};

class HTTPServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk_httpd_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fRoot = tmpl;
    fWeb = fRoot + "/web/";
    ::mkdir(fWeb.c_str(), 0700);
    ::mkdir((fWeb + "a").c_str(), 0700);
    WriteFile(fWeb + "index.html", "<html>home</html>");
    WriteFile(fWeb + "page.txt", "static text");
    WriteFile(fRoot + "/secret.txt", "outside");
    RegisterHTTPServerComponent();  // once per process; later calls answer an error
    mosa::IRefCountable* c = mosa::VComponentManager::RetainComponent(kHTTPServerComponentType,
                                                                       kHTTPServerComponentGroup);
    fServer = dynamic_cast<IHTTPServer*>(c);
    ASSERT_NE(fServer, nullptr);
    fProject = fServer->NewProject(mosa::VFilePath(fRoot + "/", true));
    fSettings = fProject->GetSettings();
    fSettings->SetListeningAddress(0x7F000001);
    fSettings->SetListeningPort(0);
    fSettings->SetWebFolder(mosa::VFilePath(fWeb, true));
    fSettings->SetIndexPageName("index.html");
    fHandler = new TestHandler();
    fHandler->fWeb = fWeb;
    fErrors = new TestErrorHandler();
    fProject->AddHTTPRequestHandler(fHandler);
    fProject->SetErrorProcessingHandler(fErrors);
  }

  void Start() {
    ASSERT_EQ(fServer->RegisterProject(fProject), 0);
    ASSERT_EQ(fProject->StartProcessing(), 0);
    ASSERT_TRUE(fProject->IsProcessing());
    fPort = fSettings->GetListeningPort();
    ASSERT_GT(fPort, 0);
  }

  void TearDown() override {
    if (fProject) {
      fHandler->fRelease = true;
      fProject->StopProcessing();
      fServer->UnregisterProject(fProject);
      fProject->Release();
    }
    if (fHandler) fHandler->Release();
    if (fErrors) fErrors->Release();
    if (fServer) fServer->Release();
    RunProgram({"rm", "-rf", fRoot});
  }

  std::string Get(const std::string& target, const std::string& extra = "") {
    return Exchange(fPort, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n");
  }

  std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(fPort) + path; }

  std::string fRoot, fWeb;
  IHTTPServer* fServer = nullptr;
  IHTTPServerProject* fProject = nullptr;
  IHTTPServerProjectSettings* fSettings = nullptr;
  TestHandler* fHandler = nullptr;
  TestErrorHandler* fErrors = nullptr;
  int fPort = 0;
};

TEST_F(HTTPServerTest, HandlerPatternsStaticPagesRedirectsAndReportedErrors) {
  Start();
  for (const char* target : {"/ZKBLANK", "/zkaction/x", "/a/b.SHTML"}) {
    std::string reply = Get(target);
    EXPECT_EQ(StatusOf(reply), 200) << target;
    EXPECT_NE(reply.find(std::string("handled ") + target), std::string::npos) << reply;
  }
  EXPECT_EQ(fHandler->Seen(), (std::vector<std::string>{"/ZKBLANK", "/zkaction/x", "/a/b.SHTML"}));

  EXPECT_EQ(StatusOf(Get("/zkblankx")), 404);  // no handler: a missing static page
  std::string page = Get("/page.txt");
  EXPECT_EQ(StatusOf(page), 200);
  EXPECT_NE(page.find("\r\n\r\nstatic text"), std::string::npos);
  EXPECT_NE(Get("/").find("<html>home</html>"), std::string::npos);  // index page
  EXPECT_EQ(fHandler->Seen().size(), 3u);

  WriteFile(fWeb + "served.shtml", "<p>page</p>");
  EXPECT_NE(Get("/served.shtml").find("\r\n\r\n<p>page</p> (tagged)"), std::string::npos);
  std::string file = Get("/zkaction/file");
  EXPECT_NE(file.find("\r\nContent-Length: 11\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\n\r\nstatic text"), std::string::npos) << file;

  std::string redirect = Get("/zkaction/redirect");
  EXPECT_EQ(StatusOf(redirect), 302);
  EXPECT_NE(redirect.find("\r\nLocation: /next\r\n"), std::string::npos) << redirect;

  std::string post = Exchange(fPort, "POST /page.txt HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\nConnection: close\r\n\r\nab");
  EXPECT_EQ(StatusOf(post), 405);
  EXPECT_EQ(fErrors->Errors(), (std::vector<int32_t>{404, 405}));
}

TEST_F(HTTPServerTest, CurlMultipartFormGivesExactParts) {
  Start();
  std::string bin;
  for (int i = 0; i < 3000; ++i) bin.push_back(char(i * 37 % 256));
  WriteFile(fRoot + "/x.bin", bin);
  std::string out = fRoot + "/out.txt";
  ASSERT_EQ(RunProgram({"curl", "-s", "--max-time", "10", "-o", out, "-F", "n=42", "-F", "f=@" + fRoot + "/x.bin",
                 Url("/zkaction/form")}),
            0);
  std::string expected = "n|||42|42\nf|x.bin|application/octet-stream|0|" + bin + "\n";
  EXPECT_EQ(ReadFile(out), expected);
}

TEST_F(HTTPServerTest, SecurityTable) {
  fSettings->SetMaxRequestSize(1000);
  fSettings->SetHeaderTimeout(1000);
  fSettings->SetBodyIdleTimeout(500);
  Start();
  ASSERT_EQ(::symlink((fRoot + "/secret.txt").c_str(), (fWeb + "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink(fRoot.c_str(), (fWeb + "up").c_str()), 0);
  struct Case {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"dot-dot", "GET /../secret.txt HTTP/1.1\r\nConnection: close\r\n\r\n", 403},
      {"escaped dot-dot", "GET /%2e%2e/secret.txt HTTP/1.1\r\nConnection: close\r\n\r\n", 403},
      {"escaped backslash", "GET /a%5c..%5csecret.txt HTTP/1.1\r\nConnection: close\r\n\r\n", 403},
      {"escaped NUL", "GET /page.txt%00.html HTTP/1.1\r\nConnection: close\r\n\r\n", 403},
      {"link to a file out", "GET /link.txt HTTP/1.1\r\nConnection: close\r\n\r\n", 403},
      {"link to a folder out", "GET /up/secret.txt HTTP/1.1\r\nConnection: close\r\n\r\n", 403},
      {"9 KiB header line", "GET /page.txt HTTP/1.1\r\nX-Big: " + std::string(9 * 1024, 'x') + "\r\nConnection: close\r\n\r\n", 431},
      {"body one byte over the maximum", "POST /zkaction/echo HTTP/1.1\r\nContent-Length: 1001\r\nConnection: close\r\n\r\n", 413},
      {"negative length", "POST /zkaction/echo HTTP/1.1\r\nContent-Length: -5\r\nConnection: close\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    std::string reply = Exchange(fPort, c.request);
    EXPECT_EQ(StatusOf(reply), c.status) << c.what << "\n" << reply.substr(0, 200);
    EXPECT_EQ(reply.find("outside"), std::string::npos) << c.what;
  }
  EXPECT_TRUE(fHandler->Seen().empty());  // the refused body never reached the handler

  std::string atMax = Exchange(fPort, "POST /zkaction/echo HTTP/1.1\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" +
                                          std::string(1000, 'b'));
  EXPECT_NE(atMax.find("received 1000"), std::string::npos) << atMax;

  // header injection through the handler's setters
  std::string injected = Get("/zkaction/inject");
  EXPECT_EQ(StatusOf(injected), 200);
  EXPECT_EQ(injected.find("X-Injected"), std::string::npos) << injected;
  for (VError e : fHandler->fInjectErrors) EXPECT_EQ(e, VE_HTTP_BAD_HEADER_TEXT);

  // a client sending one header byte at a time is cut at the header deadline (1 s here)
  int fd = ConnectLoopback(fPort);
  ASSERT_GE(fd, 0);
  std::string slow = "GET /page.txt HTTP/1.1\r\nX-Slow: " + std::string(200, 's');
  bool closed = false;
  size_t sentBytes = 0;
  for (; sentBytes < slow.size() && !closed; ++sentBytes) {
    if (::send(fd, slow.data() + sentBytes, 1, MSG_NOSIGNAL) != 1) {
      closed = true;
      break;
    }
    struct pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buf[512];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      closed = n <= 0 || std::string(buf, size_t(n)).find(" 408 ") != std::string::npos;
    }
  }
  ::close(fd);
  EXPECT_TRUE(closed);
  EXPECT_LT(sentBytes, slow.size());

  // a body that stops coming is cut after the idle time
  std::string stalled = Exchange(fPort, "POST /zkaction/echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  EXPECT_EQ(StatusOf(stalled), 408);

  EXPECT_EQ(StatusOf(Get("/page.txt")), 200);  // still answering
}

TEST_F(HTTPServerTest, CompressionAboveTheThreshold) {
  fSettings->SetCompressionEnabled(true);
  fSettings->SetCompressionThreshold(1024);
  fSettings->SetCompressionLevel(1);
  Start();
  for (int size : {1025, 1023}) {
    std::string text;
    for (int i = 0; i < size; ++i) text.push_back(char('a' + i % 7));
    std::string name = "t" + std::to_string(size) + ".txt";
    WriteFile(fWeb + name, text);
    std::string headers = fRoot + "/h" + std::to_string(size), body = fRoot + "/b" + std::to_string(size);
    ASSERT_EQ(RunProgram({"curl", "-s", "--max-time", "10", "--compressed", "-D", headers, "-o", body, Url("/" + name)}), 0);
    std::string h = ReadFile(headers);
    EXPECT_EQ(h.find("Content-Encoding: gzip") != std::string::npos, size == 1025) << h;
    EXPECT_EQ(ReadFile(body), text);
  }
}

TEST_F(HTTPServerTest, LogFormat3MasksCookiesInAPrivateFile) {
  std::string logs = fRoot + "/logs/";
  ::mkdir(logs.c_str(), 0700);
  fSettings->SetLogFolder(mosa::VFilePath(logs, true));
  fSettings->SetLogFileName("log.txt");
  fSettings->SetLogFormat(3, {0, 1, 22});
  Start();
  EXPECT_EQ(StatusOf(Get("/page.txt", "Cookie: ZkSID=TOPSECRET1; other=TOPSECRET2\r\nAuthorization: Basic dXNlcjpwYXNzd29yZDE=\r\n")), 200);
  fProject->StopProcessing();  // the line is written before the reply ends; stopping closes the file
  std::string text = ReadFile(logs + "log.txt");
  EXPECT_EQ(text.find("#Fields: DATE TIME CS(COOKIE)\n"), text.find("#Fields"));
  EXPECT_NE(text.find("#Fields: DATE TIME CS(COOKIE)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"ZkSID=***; other=***\""), std::string::npos) << text;
  EXPECT_EQ(text.find("TOPSECRET"), std::string::npos);
  EXPECT_EQ(text.find("password1"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat((logs + "log.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(HTTPServerTest, LogBackupBySize) {
  std::string logs = fRoot + "/logs/";
  ::mkdir(logs.c_str(), 0700);
  fSettings->SetLogFolder(mosa::VFilePath(logs, true));
  fSettings->SetLogFileName("web.log");
  fSettings->SetLogFormat(1, {});
  fSettings->SetLogBackupFolderName("Archive");
  fSettings->SetLogBackupMode(1);
  fSettings->SetLogBackupSize(1);  // KiB
  Start();
  for (int i = 0; i < 30; ++i) Get("/page.txt?n=" + std::to_string(i));
  fProject->StopProcessing();
  std::string archived = ReadFile(logs + "web.log");  // the lines after the last backup
  int files = 0;
  if (DIR* d = ::opendir((logs + "Archive").c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.rfind("web_", 0) == 0 && n.size() > 8 && n.substr(n.size() - 4) == ".log") ++files;
    }
    ::closedir(d);
  }
  EXPECT_GE(files, 1);
  EXPECT_LT(archived.size(), 1024u);
  EXPECT_NE(archived.find("127.0.0.1 - - ["), std::string::npos) << archived;
}

TEST_F(HTTPServerTest, KeepAlivePipeliningAndNotModified) {
  Start();
  std::string reply = Exchange(fPort,
                               "GET /page.txt HTTP/1.1\r\nHost: h\r\n\r\n"
                               "GET /zkaction/one HTTP/1.1\r\nHost: h\r\n\r\n"
                               "GET /page.txt HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  size_t first = reply.find("HTTP/1.1 200");
  size_t second = reply.find("HTTP/1.1 200", first + 1);
  size_t third = reply.find("HTTP/1.1 200", second + 1);
  EXPECT_NE(third, std::string::npos) << reply;
  EXPECT_NE(reply.find("handled /zkaction/one"), std::string::npos);

  std::string page = Get("/page.txt");
  size_t lm = page.find("Last-Modified: ");
  ASSERT_NE(lm, std::string::npos);
  std::string date = page.substr(lm + 15, page.find("\r\n", lm) - lm - 15);
  EXPECT_EQ(StatusOf(Get("/page.txt", "If-Modified-Since: " + date + "\r\n")), 304);
  EXPECT_EQ(StatusOf(Get("/page.txt", "If-Modified-Since: Thu, 01 Jan 1970 00:00:01 GMT\r\n")), 200);
  EXPECT_EQ(fProject->GetHitsCount(), 6);
}

TEST_F(HTTPServerTest, ClientsLeavingDuringTheReplyDoNotStopTheServer) {
  WriteFile(fWeb + "big.bin", std::string(4 << 20, 'z'));
  WriteFile(fWeb + "mid.txt", std::string(40 << 10, 'y'));
  Start();
  for (const char* path : {"/big.bin", "/mid.txt", "/zkaction/x"}) {
    for (int i = 0; i < 5; ++i) {
      int fd = ConnectLoopback(fPort);
      ASSERT_GE(fd, 0);
      struct linger l = {1, 0};  // every other client resets at close
      if (i % 2 == 1) ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      std::string req = std::string("GET ") + path + " HTTP/1.1\r\n\r\n";
      ASSERT_EQ(::send(fd, req.data(), req.size(), MSG_NOSIGNAL), ssize_t(req.size()));
      char c;
      ::recv(fd, &c, 1, 0);  // the reply has begun
      ::close(fd);
    }
  }
  EXPECT_EQ(StatusOf(Get("/page.txt")), 200);
}

TEST_F(HTTPServerTest, FullPoolAnswers503) {
  fSettings->SetMaxConnectionThreads(1);
  Start();
  std::string held;
  std::thread first([&] { held = Get("/zkaction/wait"); });
  for (int i = 0; i < 1000 && !fHandler->fWaiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fHandler->fWaiting);
  EXPECT_EQ(StatusOf(Get("/page.txt")), 503);
  fHandler->fRelease = true;
  first.join();
  EXPECT_EQ(StatusOf(held), 200);
  // The slot is free once the first connection's thread has closed it, shortly after its reply.
  int status = 0;
  for (int i = 0; i < 200 && (status = StatusOf(Get("/page.txt"))) == 503; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(status, 200);
}

TEST_F(HTTPServerTest, CredentialsChallengesAndCookies) {
  auto* auth = new TestAuthManager(fServer);
  fProject->SetAuthenticationManager(auth);
  auth->Release();
  Start();
  std::string refused = Get("/zkstats");
  EXPECT_EQ(StatusOf(refused), 401);
  EXPECT_NE(refused.find("\r\nWWW-Authenticate: Basic realm=\"db\"\r\n"), std::string::npos) << refused;
  EXPECT_EQ(StatusOf(Get("/zkstats", "Authorization: Basic dTp3cm9uZw==\r\n")), 401);  // u:wrong
  std::string out = fRoot + "/auth.txt";
  ASSERT_EQ(RunProgram({"curl", "-s", "--max-time", "10", "-u", "u:p", "-o", out, Url("/zkstats")}), 0);
  EXPECT_EQ(ReadFile(out), "kind 1 user u password p");
  EXPECT_EQ(StatusOf(Get("/page.txt")), 200);  // unprotected

  std::string cookie = Get("/zkaction/cookie", "Cookie: other=1; ZkSID=abc-123\r\n");
  EXPECT_NE(cookie.find("cookie abc-123"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("\r\nSet-Cookie: ZkSID=new-id; Path=/; Max-Age=600; HttpOnly\r\n"), std::string::npos) << cookie;
}

TEST_F(HTTPServerTest, HandedSocketsAndSignals) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 16), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int handedPort = ntohs(a.sin_port);
  fProject->SetListeningSocket(fd);
  int started = 0, stopped = 0;
  fProject->GetStartedSignal().Connect(this, [&] { ++started; });
  fProject->GetStoppedSignal().Connect(this, [&] { ++stopped; });
  Start();
  EXPECT_EQ(fPort, handedPort);
  EXPECT_EQ(StatusOf(Get("/page.txt")), 200);
  EXPECT_EQ(started, 1);
  fProject->StopProcessing();
  EXPECT_FALSE(fProject->IsProcessing());
  EXPECT_EQ(stopped, 1);
  fProject->GetStartedSignal().Disconnect(this);
  fProject->GetStoppedSignal().Disconnect(this);
}

TEST_F(HTTPServerTest, CacheStatisticsAndChallenges) {
  Start();
  IWebCacheManager* cache = fServer->GetCacheManager();
  cache->Clear();
  cache->SetEnabled(true);
  cache->SetCachedObjectMaxSize(1024);
  cache->SetCacheMaxSize(1 << 20);
  Get("/page.txt");
  Get("/page.txt");
  std::vector<VString> names;
  std::vector<int64_t> hits;
  int64_t total = 0;
  cache->GetStatistics(names, hits, total);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].ToUTF8(), "/page.txt");
  EXPECT_EQ(hits[0], 1);
  EXPECT_EQ(total, 11);
  VString xml;
  cache->GetStatisticsXML(xml, "text/html", 0, 1);
  EXPECT_EQ(xml.ToUTF8().find("page.txt"), std::string::npos);
  cache->GetStatisticsXML(xml, "", 0, 1);
  EXPECT_NE(xml.ToUTF8().find("url=\"/page.txt\""), std::string::npos);
  WriteFile(fWeb + "page.txt", "changed text!");  // a changed file is read again
  EXPECT_NE(Get("/page.txt").find("changed text!"), std::string::npos);
  cache->Clear();

  VString value;
  EXPECT_TRUE(fServer->BuildAuthenticationChallenge(CHALLENGE_BASIC, "My \"db\"", "/zkstats", value));
  EXPECT_EQ(value.ToUTF8(), "Basic realm=\"My \\\"db\\\"\"");
  EXPECT_TRUE(fServer->BuildAuthenticationChallenge(CHALLENGE_DIGEST, "db", "/zkstats", value));
  EXPECT_EQ(value.ToUTF8().rfind("Digest realm=\"db\", qop=\"auth\"", 0), 0u);
  EXPECT_FALSE(fServer->BuildAuthenticationChallenge(CHALLENGE_BASIC, "a\r\nb", "/", value));
  EXPECT_FALSE(fServer->BuildAuthenticationChallenge(3, "db", "/", value));
}

}  // namespace
