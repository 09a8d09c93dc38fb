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
#include "server/web/tests/WebTestSupport.h"

namespace {

using namespace webtest;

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
