// The application's TLS key pair: the administrator's "key.pem" and "cert.pem" at the top of the
// package, else the database's own credentials made at first start (key file mode 0600); HTTPS
// through them, checked by a client that trusts only that certificate.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/database/ServerCredentials.h"
#include "app/startup/VZkApplication.h"
#include "app/tests/AppTestSupport.h"
#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/app/VComponentManager.h"
#include "server/web/Security.h"
#include "tools/testsupport/CommandLine.h"

namespace zkapp::test {
namespace {

using testsupport::ReadWholeFile;
using testsupport::RunCommandLine;

class ServerTLSTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    fApplication = std::make_unique<VZkApplication>();
    ASSERT_TRUE(fApplication->Init(5));
    fFolder = fRoot / "database";
    fs::create_directories(fFolder / "web");
    std::ofstream(fFolder / "web" / "index.html") << "<p>secure</p>";
    SetServerCredentialsFolder(fFolder.string());
  }
  void TearDown() override {
    SetServerCredentialsFolder("");
    fApplication.reset();
    PackageTest::TearDown();
  }
  // An HTTPS request to a component project over the application's key pair.
  int Fetch(const fs::path& trusted, std::string& out) {
    RegisterHTTPServerComponent();
    auto* server = dynamic_cast<IHTTPServer*>(
        mosa::VComponentManager::RetainComponent(kHTTPServerComponentType, kHTTPServerComponentGroup));
    if (server == nullptr) return -1;
    IHTTPServerProject* project = server->NewProject(mosa::VFilePath(fFolder.string() + "/", true));
    IHTTPServerProjectSettings* settings = project->GetSettings();
    settings->SetListeningAddress(0x7F000001);
    settings->SetListeningPort(0);
    settings->SetAllowSSL(true);
    settings->SetSSLListeningPort(0);
    settings->SetWebFolder(mosa::VFilePath((fFolder / "web").string() + "/", true));
    project->SetSSLConnectionHook(GetSecurity()->MakeServerRelay());
    int status = -1;
    if (project->StartProcessing() == mosa::VE_OK && project->GetSSLBoundPort() > 0)
      status = RunCommandLine("curl -sS --max-time 20 --cacert " + trusted.string() + " https://127.0.0.1:" +
                            std::to_string(project->GetSSLBoundPort()) + "/index.html",
                        &out);
    project->StopProcessing();
    project->Release();
    server->Release();
    return status;
  }

  std::unique_ptr<VZkApplication> fApplication;
  fs::path fFolder;
};

TEST_F(ServerTLSTest, MadeKeyIsPrivateAndItsCertificateIsCheckedByClients) {
  std::string out;
  ASSERT_EQ(Fetch(fFolder / kServerCertificateFileName, out), 0) << out;
  EXPECT_EQ(out, "<p>secure</p>");
  struct stat st {};
  ASSERT_EQ(::stat((fFolder / kServerKeyFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No private key in what the program wrote to its alerts.
  for (const std::string& line : fAlerts) EXPECT_EQ(line.find("PRIVATE KEY"), std::string::npos) << line;
}

TEST_F(ServerTLSTest, AdministratorFilesAtThePackageTopComeFirst) {
  const fs::path top = fRoot / "zkapp.app";
  std::string out;
  ASSERT_EQ(RunCommandLine("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=own -addext "
                     "subjectAltName=IP:127.0.0.1 -keyout " + (top / "key.pem").string() + " -out " +
                     (top / "cert.pem").string(), &out),
            0)
      << out;
  // A key file others may read is refused: the database's own pair serves.
  ::chmod((top / "key.pem").c_str(), 0644);
  std::string key, certificate;
  ASSERT_TRUE(GetSecurity()->GetServerKeyPair(26, key, certificate));
  EXPECT_EQ(certificate, ReadWholeFile(fFolder / kServerCertificateFileName));
  ::chmod((top / "key.pem").c_str(), 0600);
  ASSERT_TRUE(GetSecurity()->GetServerKeyPair(26, key, certificate));
  EXPECT_EQ(certificate, ReadWholeFile(top / "cert.pem"));
  ASSERT_EQ(Fetch(top / "cert.pem", out), 0) << out;
  EXPECT_EQ(out, "<p>secure</p>");
}

}  // namespace
}  // namespace zkapp::test
