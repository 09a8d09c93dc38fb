// Default server credentials: made once at first request with a private key file of mode 0600,
// read back afterwards, refused when the key file is readable by others.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/database/ServerCredentials.h"

namespace {

namespace fs = std::filesystem;

TEST(ServerCredentialsTest, FirstStartMakesAPrivateKeyFile) {
  char pattern[] = "/tmp/zk-cred-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  ServerCredentials none;
  SetServerCredentialsFolder("");
  EXPECT_FALSE(GetDefaultServerCredentials(none));
  EXPECT_TRUE(none.keyPEM.empty());

  SetServerCredentialsFolder(root.string());
  ServerCredentials first;
  ASSERT_TRUE(GetDefaultServerCredentials(first));
  struct stat st {};
  ASSERT_EQ(stat((root / kServerKeyFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(first.keyPEM.find("PRIVATE KEY"), std::string::npos);
  EXPECT_NE(first.certificatePEM.find("CERTIFICATE"), std::string::npos);

  // Read back, not made again.
  ServerCredentials again;
  ASSERT_TRUE(EnsureServerCredentials(root.string(), again));
  EXPECT_EQ(again.keyPEM, first.keyPEM);

  // A key others can read is refused.
  chmod((root / kServerKeyFileName).c_str(), 0644);
  ServerCredentials exposed;
  EXPECT_FALSE(EnsureServerCredentials(root.string(), exposed));
  EXPECT_TRUE(exposed.keyPEM.empty());

  // Another folder makes another key.
  fs::create_directory(root / "other");
  ServerCredentials other;
  ASSERT_TRUE(EnsureServerCredentials((root / "other").string(), other));
  EXPECT_NE(other.keyPEM, first.keyPEM);
  SetServerCredentialsFolder("");
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
