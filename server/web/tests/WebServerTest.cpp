// The web server object over the real HTTP server component, on loopback sockets only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/core/VErrorBase.h"
#include "server/web/VWebServer.h"

namespace {

namespace fs = std::filesystem;
using mosa::VString;

constexpr const char* kIndexPage = "<html><body>made</body></html>";

// A listening socket on 127.0.0.1 and an ephemeral port.
int ListenLoopback() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool CanConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// The whole answer to a GET (the server closes: no keep-alive asked); at most 10 s.
std::string Get(int port, const std::string& path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return {};
  }
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
    ::close(fd);
    return {};
  }
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, size_t(n));
  }
  ::close(fd);
  return answer;
}

class FakeHost : public IWebServerHost {
public:
  explicit FakeHost(const fs::path& structureFolder) : fFolder(structureFolder) {
    fPreferences = mosa::VPreferences::Create();
    fComponent = dynamic_cast<IHTTPServer*>(CreateHTTPServerComponent());
  }
  ~FakeHost() override {
    fPreferences->Release();
    if (fComponent != nullptr) fComponent->Release();
  }
  void SetPreferencesXML(const std::string& xml) {
    mosa::VValueBag* bag = mosa::VFilePreferencesDelegate::ReadXML("<preferences>" + xml + "</preferences>");
    ASSERT_NE(bag, nullptr);
    fPreferences->SetBag(*bag);
    bag->Release();
  }
  IHTTPServer* GetHTTPComponent() override { return fComponent; }
  bool HasDatabase() override { return true; }
  const mosa::VPreferences* GetPreferences() override { return fPreferences; }
  mosa::VFilePath GetStructureFolder() override { return mosa::VFilePath(fFolder.string() + "/", true); }
  VString GetDatabaseName() override { return VString("Test"); }
  bool IsHelperToolInstalled() override { return fHelperInstalled; }
  bool AskOKCancel(const VString& message) override {
    fAsked.push_back(message.ToUTF8());
    return false;
  }
  VString GetHelperToolMessage() override { return VString("Port [#port] needs the helper; [#port] stays."); }
  int BindPrivilegedSocket(uint32_t, uint16_t) override { return ListenLoopback(); }
  VString GetListString(int16_t listId, int16_t item) override {
    return VString(("list " + std::to_string(listId) + "/" + std::to_string(item)).c_str());
  }
  void Notify(const VString& text) override { fNotices.push_back(text.ToUTF8()); }
  bool GetIndexPageResource(std::string& bytes) override {
    bytes = kIndexPage;
    return true;
  }
  int32_t OpenURL(const VString& url) override {
    fOpened.push_back(url.ToUTF8());
    return 0;
  }

  fs::path fFolder;
  mosa::VPreferences* fPreferences = nullptr;
  IHTTPServer* fComponent = nullptr;
  bool fHelperInstalled = false;
  std::vector<std::string> fAsked, fNotices, fOpened;
};

std::string PortSettings(int port, int sslPort) {
  return "<com.zk><web><standalone_server><configuration port_number=\"" + std::to_string(port) +
         "\" https_port_number=\"" + std::to_string(sslPort) +
         "\" ip_address=\"2130706433\"/></standalone_server></web></com.zk>";
}

class WebServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    fFolder = fs::temp_directory_path() / ("zk-web-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(fFolder);
    fs::create_directories(fFolder);
    fHost = std::make_unique<FakeHost>(fFolder);
    GetWebServer().SetHost(fHost.get());
  }
  void TearDown() override {
    StopWebServer();
    GetWebServer().AttachComponent();
    GetWebServer().SetHost(nullptr);
    fHost.reset();
    fs::remove_all(fFolder);
  }
  fs::path fFolder;
  std::unique_ptr<FakeHost> fHost;
};

TEST_F(WebServerTest, ServesTheWebFolderAndStops) {
  fHost->SetPreferencesXML(PortSettings(80, 443));
  fHost->fHelperInstalled = true;
  InitWebServerForDatabase(0x0B32);
  ASSERT_TRUE(StartWebServer(false));
  EXPECT_TRUE(fHost->fAsked.empty());
  EXPECT_TRUE(IsWebServerRunning());
  // A second start while running is refused.
  EXPECT_FALSE(StartWebServer(false));
  // The missing web folder was made with the index page.
  std::ifstream in(fFolder / "WebFolder" / "index.html");
  std::stringstream page;
  page << in.rdbuf();
  EXPECT_EQ(page.str(), kIndexPage);
  const int port = GetWebServer().GetProject()->GetSettings()->GetListeningPort();
  const std::string answer = Get(port, "/index.html");
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_NE(answer.find(kIndexPage), std::string::npos);
  EXPECT_NE(answer.find("Server: Zk_vB/B.3"), std::string::npos) << answer;
  EXPECT_GE(GetWebServerHits(), 1);
  EXPECT_GT(GetWebServerStartStamp(), 0);
  EXPECT_GE(GetWebServerUptimeSeconds(), 0);
  StopWebServer();
  EXPECT_EQ(GetWebServerStartStamp(), 0);
  EXPECT_FALSE(IsWebServerRunning());
  EXPECT_FALSE(GetWebServer().IsStarted());
  EXPECT_FALSE(CanConnect(port));
  // It starts again.
  ASSERT_TRUE(StartWebServer(false));
  EXPECT_TRUE(IsWebServerRunning());
}

TEST_F(WebServerTest, PrivilegedPortsAskForTheHelper) {
  struct Case {
    int port, sslPort;
    const char* asked;
  };
  const Case cases[] = {
      {80, 443, "Port 80 needs the helper; [#port] stays."},
      {8080, 443, "Port 443 needs the helper; [#port] stays."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    fHost->fAsked.clear();
    fHost->fNotices.clear();
    fHost->SetPreferencesXML(PortSettings(c.port, c.sslPort));
    InitWebServerForDatabase(0x0B32);
    mosa::StErrorContextInstaller errors;
    EXPECT_FALSE(StartWebServer(false));
    ASSERT_EQ(fHost->fAsked.size(), 1u);
    EXPECT_EQ(fHost->fAsked[0], c.asked);
    EXPECT_EQ(errors.GetLastError(), MakeHTTPError(kHTTPErrorHelperToolRefused));
    EXPECT_EQ(fHost->fNotices, std::vector<std::string>{"list 90/67"});
    EXPECT_FALSE(IsWebServerRunning());
    EXPECT_FALSE(GetWebServer().IsStarted());
  }
}

TEST_F(WebServerTest, WebFolderPathsAndIndexPage) {
  VWebServer& server = GetWebServer();
  server.EnsureWebFolder(VString("./web/pages"), VString("index.html"));
  EXPECT_EQ(server.ResolveWebFolder(VString("./web/pages")).GetPosixPath(), (fFolder / "web/pages/").string());
  EXPECT_TRUE(fs::exists(fFolder / "web" / "pages" / "index.html"));
  // An existing page is kept; an existing folder without page stays as it is.
  {
    std::ofstream(fFolder / "web" / "pages" / "index.html") << "mine";
  }
  server.EnsureWebFolder(VString("./web/pages"), VString("index.html"));
  std::ifstream in(fFolder / "web" / "pages" / "index.html");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "mine");
  fs::create_directories(fFolder / "empty");
  server.EnsureWebFolder(VString("empty"), VString("index.html"));
  EXPECT_FALSE(fs::exists(fFolder / "empty" / "index.html"));
  // Full paths.
  EXPECT_EQ(server.ResolveWebFolder(VString("/srv/site")).GetPosixPath(), "/srv/site/");
  EXPECT_EQ(server.ResolveWebFolder(VString("Disk:srv:site")).GetPosixPath(), "/srv/site/");
  // Nothing without index name.
  server.EnsureWebFolder(VString("none"), VString());
  EXPECT_FALSE(fs::exists(fFolder / "none"));
}

TEST_F(WebServerTest, OpeningURLs) {
  fHost->SetPreferencesXML(PortSettings(80, 443));
  InitWebServerForDatabase(0x0B32);
  GetWebServer().GetProject()->GetSettings()->SetListeningPort(80);
  OpenWebServerHomeInBrowser();
  GetWebServer().GetProject()->GetSettings()->SetListeningPort(8080);
  OpenWebServerHomeInBrowser();
  EXPECT_EQ(OpenURLWithSystem(VString("www.example.org/a"), false), 0);
  EXPECT_EQ(OpenURLWithSystem(VString("MAILTO:a@b.c"), false), 0);
  EXPECT_EQ(OpenURLWithSystem(VString("ftp://h/x y"), true), 0);
  EXPECT_EQ(fHost->fOpened, (std::vector<std::string>{"http://127.0.0.1/", "http://127.0.0.1:8080/",
                                                      "http://www.example.org/a", "MAILTO:a@b.c",
                                                      "ftp://h/x%20y"}));
}

}  // namespace
