// The SSL library loaded by name: the native components folder before the extensions folder,
// every entry or none, and the program's calls through its entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "server/web/Security.h"
#include "server/web/tests/SecurityBundleSupport.h"

namespace {

namespace fs = std::filesystem;

class SecurityBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnloadSecurityBundle();
    root_ = fs::temp_directory_path() / ("zk-sli-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    oldmosa::VLibrary::SetAllowedFolders({root_.string()});
    SetSecurityBundleFolders({(root_ / "Components").string(), (root_ / "Zk Extensions").string()});
  }
  void TearDown() override {
    UnloadSecurityBundle();
    SetSecurityBundleFolders({});
    oldmosa::VLibrary::SetAllowedFolders({});
    fs::remove_all(root_);
  }
  // Puts a library into <folder>/ZkSLI.bundle.
  void Install(const std::string& folder, const std::string& library) {
    const fs::path to = root_ / folder / "ZkSLI.bundle/Contents/MacOS/ZkSLI";
    fs::create_directories(to.parent_path());
    fs::copy_file(library, to);
  }
  fs::path root_;
};

TEST_F(SecurityBundleTest, ComponentsFolderFirstAndEveryEntryOrNone) {
  const struct {
    const char* name;
    bool inComponents, inExtensions;  // the complete library (else the incomplete one)
    bool components, extensions;      // installed at all
    bool loads;
  } cases[] = {
      {"complete in both", true, true, true, true, true},
      {"incomplete in components, complete in extensions", false, true, true, true, false},
      {"complete in components, incomplete in extensions", true, false, true, true, true},
      {"complete in extensions only", false, true, false, true, true},
      {"incomplete only", false, false, true, false, false},
      {"none", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnloadSecurityBundle();
    fs::remove_all(root_);
    if (c.components) Install("Components", c.inComponents ? slitest::BuiltLibrary() : slitest::IncompleteLibrary());
    if (c.extensions) Install("Zk Extensions", c.inExtensions ? slitest::BuiltLibrary() : slitest::IncompleteLibrary());
    EXPECT_EQ(LoadSecurityBundle(), c.loads);
    EXPECT_EQ(IsSecurityLoaded(), c.loads);
    EXPECT_EQ(GetSecurityEntries() != nullptr, c.loads);
    if (c.loads) EXPECT_FALSE(LoadSecurityBundle());  // already loaded
  }
}

TEST_F(SecurityBundleTest, EntriesWithoutTheLibrary) {
  Security security;
  EXPECT_EQ(security.GetSSLCipherList(), "");
  security.SetSSLCipherList("ECDHE-RSA-AES128-GCM-SHA256");
  EXPECT_EQ(security.GetSSLCipherList(), "");
  uint8_t challenge[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[24];
  const uint8_t password[2] = {'u', 0};
  EXPECT_FALSE(security.ComputeNTLMResponse(password, 2, challenge, out));
  EXPECT_EQ(out[0], 0);
}

TEST_F(SecurityBundleTest, LibraryObjects) {
  Install("Components", slitest::BuiltLibrary());
  ASSERT_TRUE(LoadSecurityBundle());
  const zksli::Entries* e = GetSecurityEntries();
  zksli::RSAKey* key = e->SLCTRSAKey(512);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->Check());
  EXPECT_EQ(key->Size(), 64);
  char pem[2048];
  size_t length = sizeof pem;
  ASSERT_TRUE(key->WritePublicPEM(pem, &length));
  EXPECT_EQ(std::string(pem, 26), "-----BEGIN PUBLIC KEY-----");
  length = 10;  // too small: nothing written
  EXPECT_FALSE(key->WritePrivatePEM(pem, &length));
  EXPECT_EQ(length, 0u);
  e->SLDTRSAKey(key);
  zksli::RSAKey* empty = e->SLCTRSAKey(0);
  EXPECT_FALSE(empty->Check());
  e->SLDTRSAKey(empty);
  zksli::SSLSocket* socket = e->SLCTSSLSocketFromSock(7);
  EXPECT_EQ(socket->Descriptor(), 7);
  e->SLDTSSLSocket(socket);
  e->SLDTx509CSR(e->SLCTx509CSR());
  e->SLDTx509(e->SLCTx509(0));
  e->SLDTDigest(e->SLCTDigest());
  UnloadSecurityBundle();
  EXPECT_FALSE(IsSecurityLoaded());
  EXPECT_EQ(GetSecurityEntries(), nullptr);
}

}  // namespace
