// HTTPS on the web server's SSL port: a real client handshake on loopback.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/httpd/HTTPInterfaces.h"
#include "server/web/Security.h"
#include "server/web/VWebServer.h"
#include "server/web/tests/WebTestSupport.h"
#include "tools/testsupport/CommandLine.h"

namespace {

using namespace webtest;
using testsupport::ReadWholeFile;
using testsupport::RunCommandLine;

class WebTLSTest : public ::testing::Test {
protected:
  void SetUp() override {
    fFolder = fs::temp_directory_path() / ("zk-webtls-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(fFolder);
    fs::create_directories(fFolder);
    fKey = fFolder / "key.pem";
    fCert = fFolder / "cert.pem";
    std::string out;
    ASSERT_EQ(RunCommandLine("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                         "-addext subjectAltName=IP:127.0.0.1 -keyout " + fKey.string() + " -out " + fCert.string(),
                         &out),
              0)
        << out;
    ::chmod(fKey.c_str(), 0600);
    const std::string key = ReadWholeFile(fKey), cert = ReadWholeFile(fCert);
    GetSecurity()->SetCredentialsProvider([key, cert](std::string& k, std::string& c) {
      k = key;
      c = cert;
      return true;
    });
    fHost = std::make_unique<FakeHost>(fFolder);
    fHost->fHelperInstalled = true;  // ports 80 and 443 come as loopback sockets
    GetWebServer().SetHost(fHost.get());
  }
  void TearDown() override {
    StopWebServer();
    GetWebServer().AttachComponent();
    GetWebServer().SetHost(nullptr);
    GetSecurity()->SetCredentialsProvider(nullptr);
    fHost.reset();
    fs::remove_all(fFolder);
  }
  std::string Settings(bool allowSSL) {
    return "<com.zk><web><standalone_server><configuration port_number=\"80\" https_port_number=\"443\" "
           "ip_address=\"2130706433\" allow_ssl=\"" +
           std::string(allowSSL ? "true" : "false") + "\"/></standalone_server></web></com.zk>";
  }
  int SSLPort() { return GetWebServer().GetProject()->GetSSLBoundPort(); }

  fs::path fFolder, fKey, fCert;
  std::unique_ptr<FakeHost> fHost;
};

TEST_F(WebTLSTest, AnswersHTTPSWithTheServerCertificate) {
  fHost->SetPreferencesXML(Settings(true));
  InitWebServerForDatabase(0x0B32);
  ASSERT_TRUE(StartWebServer(false));
  const int port = SSLPort();
  ASSERT_GT(port, 0);
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/";
  std::string out;
  ASSERT_EQ(RunCommandLine("curl -sS --max-time 20 --cacert " + fCert.string() + " " + url, &out), 0) << out;
  EXPECT_NE(out.find(kIndexPage), std::string::npos) << out;
  // A large body crosses many TLS records both ways.
  EXPECT_EQ(RunCommandLine("curl -sS --max-time 20 -o /dev/null -w '%{http_code}' --cacert " + fCert.string() +
                           " -H 'X-Pad: " + std::string(6000, 'p') + "' " + url + "index.html",
                       &out),
            0)
      << out;
  EXPECT_EQ(out, "200");
  // The certificate is checked by the client: without it the handshake is refused.
  EXPECT_NE(RunCommandLine("curl -sS --max-time 20 " + url, &out), 0) << out;
  // TLS 1.1 is refused.
  EXPECT_NE(RunCommandLine("timeout 20 openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                           " -tls1_1 -cipher DEFAULT@SECLEVEL=0 </dev/null",
                       &out),
            0)
      << out;
  // The HTTP port still answers in clear.
  const int plain = GetWebServer().GetProject()->GetSettings()->GetListeningPort();
  EXPECT_EQ(Get(plain, "/index.html").rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(WebTLSTest, NoSSLPortWhenNotAllowedOrWithoutKeys) {
  fHost->SetPreferencesXML(Settings(false));
  InitWebServerForDatabase(0x0B32);
  ASSERT_TRUE(StartWebServer(false));
  EXPECT_EQ(SSLPort(), 0);
  StopWebServer();
  // Allowed, but no key pair: the HTTP port serves, the SSL port stays closed.
  GetSecurity()->SetCredentialsProvider(nullptr);
  fHost->SetPreferencesXML(Settings(true));
  ASSERT_TRUE(StartWebServer(false));
  EXPECT_EQ(SSLPort(), 0);
  EXPECT_TRUE(IsWebServerRunning());
}

}  // namespace
