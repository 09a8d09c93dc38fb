// The server's login check over the database's users and groups, and the client's request 20
// without a server connection.
#include <gtest/gtest.h>

#include "app/database/SecurityLogin.h"
#include "design/toolbox/security/PasswordThrottle.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/tests/SecurityTestSupport.h"

namespace {

VSecurityManager* gLoginManager = nullptr;
VSecurityManager* LoginManager() { return gLoginManager; }

TEST(SecurityLoginChecker, OpensTokensOnlyForTheRightPasswordAndCountsRefusals) {
  securitytest::FakeHost host;
  securitytest::MemoryContainer container;
  VSecurityManager manager(&container);
  manager.SetPasswordIterations(1000);
  manager.InitNew();
  const mosa::VString password("open sesame");
  ASSERT_TRUE(manager.SetUserProperties(kDesignerID, mosa::VString("Designer"), mosa::VString(), &password, 0, 1, 1,
                                        2000, nullptr, nullptr));
  SecurityLoginChecker checker(&LoginManager);
  EXPECT_EQ(checker.OpenToken("Designer", "open sesame"), nullptr) << "no database served";

  gLoginManager = &manager;
  GetPasswordThrottle().Reset();
  mosa::IRefCountable* token = checker.OpenToken("designer", "open sesame");
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(dynamic_cast<VSecurityToken*>(token)->GetUserID(), kDesignerID);
  token->Release();
  // Only the password itself opens (an older digest of another text is no password).
  for (const char* wrong : {"", "open", "IZ6eR0J5MUw9HuY5VGynBA=="})
    EXPECT_EQ(checker.OpenToken("Designer", wrong), nullptr) << wrong;
  EXPECT_EQ(host.fDelays.size(), 1u) << "the third refusal waits";
  EXPECT_EQ(checker.OpenToken("Nobody", "open sesame"), nullptr);
  gLoginManager = nullptr;
  GetPasswordThrottle().Reset();

  EXPECT_EQ(SendLoginRequest(nullptr, mosa::VString("Designer"), password), -1);
}

}  // namespace
