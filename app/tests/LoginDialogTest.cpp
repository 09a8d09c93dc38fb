// Logging in to a database with a password system: default user, remembered login, dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/database/LoginDialog.h"
#include "app/startup/VDatabaseStartupParameters.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/security/VSecurityToken.h"
#include "design/toolbox/tests/SecurityTestSupport.h"
#include "platform/mosa/core/VFile.h"

namespace {

namespace fs = std::filesystem;

// Answers scripted passes: user, password, remember; an empty script cancels.
class ScriptedLoginForm : public ILoginForm {
public:
  struct Pass {
    std::string user, password;
    bool remember;
  };
  void Open(const Setup& setup) override {
    ++opens;
    lastSetup = setup;
  }
  bool RunPass(std::string& user, std::string& password, bool& remember) override {
    if (next >= passes.size()) return false;
    user = passes[next].user;
    password = passes[next].password;
    remember = passes[next].remember;
    ++next;
    return true;
  }
  void SetStatus(int16_t status) override { statuses.push_back(status); }
  void Close() override {}
  std::vector<Pass> passes;
  size_t next = 0;
  int opens = 0;
  Setup lastSetup;
  std::vector<int16_t> statuses;
};

class LoginDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/zk-login-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
    VRememberedLogins::SetFolder((fRoot / "config").string());
    fs::create_directories(fRoot / "config");
    fManager.SetPasswordIterations(1000);
    fManager.InitNew();
    const mosa::VString designer("open sesame");
    ASSERT_TRUE(fManager.SetUserProperties(kDesignerID, mosa::VString("Designer"), mosa::VString(), &designer, 0, 1,
                                           1, 2000, nullptr, nullptr));
    fClerk = fManager.CreateUser(1, mosa::VString("Clerk"));
    const mosa::VString clerk("counter");
    ASSERT_TRUE(fManager.SetUserProperties(fClerk, mosa::VString("Clerk"), mosa::VString(), &clerk, 0, 1, 1, 2000,
                                           nullptr, nullptr));
    fGuest = fManager.CreateUser(1, mosa::VString("default_user"));
    SetLoginForm(&fForm);
  }
  void TearDown() override {
    SetLoginForm(nullptr);
    VRememberedLogins::SetFolder("");
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }
  VDatabaseStartupParameters* NewParameters() {
    VDatabaseStartupParameters* p = new VDatabaseStartupParameters();
    mosa::VFile* structure = new mosa::VFile(mosa::VFilePath((fRoot / "Demo.ZkB").string()));
    p->SetStructureFile(structure);
    structure->Release();
    return p;
  }
  int32_t Login(VDatabaseStartupParameters* p, LoginDialogSettings settings = {}, int16_t* result = nullptr) {
    VSecurityToken_Zk* token = LoginDialog(&fManager, settings, p, false, result);
    const int32_t user = token != nullptr ? token->GetUserID() : 0;
    if (token != nullptr) token->Release();
    return user;
  }
  fs::path fRoot;
  securitytest::FakeHost fHost;
  securitytest::MemoryContainer fContainer;
  VSecurityManager fManager{&fContainer};
  int32_t fClerk = 0, fGuest = 0;
  ScriptedLoginForm fForm;
};

TEST_F(LoginDialogTest, DefaultUserWithEmptyPasswordNeedsNoDialog) {
  mosa::VRefPtr<VDatabaseStartupParameters> p(NewParameters());
  LoginDialogSettings settings;
  settings.defaultUser = fGuest;
  EXPECT_EQ(Login(p.Get(), settings), fGuest);
  EXPECT_EQ(fForm.opens, 0);
  // A default user with a password: the dialog, with the name fixed.
  settings.defaultUser = fClerk;
  fForm.passes = {{"Clerk", "counter", false}};
  mosa::VRefPtr<VDatabaseStartupParameters> fresh(NewParameters());
  EXPECT_EQ(Login(fresh.Get(), settings), fClerk);
  EXPECT_EQ(fForm.opens, 1);
  EXPECT_FALSE(fForm.lastSetup.userEditable);
}

TEST_F(LoginDialogTest, RememberedLoginGoesOnlyToTheLoginFile) {
  mosa::VRefPtr<VDatabaseStartupParameters> p(NewParameters());
  fForm.passes = {{"Clerk", "wrong", true}, {"Clerk", "counter", true}};
  EXPECT_EQ(Login(p.Get()), fClerk);
  EXPECT_EQ(fForm.statuses, (std::vector<int16_t>{1, 2, 0}));
  // The parameters keep the name only; the file holds the login, mode 0600.
  mosa::VString user, password, digest;
  p->GetCredentials(user, password, digest);
  EXPECT_EQ(user.ToUTF8(), "Clerk");
  EXPECT_TRUE(password.IsEmpty());
  EXPECT_TRUE(digest.IsEmpty());
  const fs::path file = VRememberedLogins::GetFilePath();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // The next opening logs in from it, without a pass of the dialog.
  mosa::VRefPtr<VDatabaseStartupParameters> next(NewParameters());
  fForm.passes.clear();
  fForm.next = 0;
  EXPECT_EQ(Login(next.Get()), fClerk);
  EXPECT_EQ(fForm.opens, 1);

  // The mask stands for the remembered password; unticking forgets the login.
  mosa::VRefPtr<VDatabaseStartupParameters> forced(NewParameters());
  forced->fOpenLoginDialog = true;
  const mosa::VString changed("changed");
  ASSERT_TRUE(fManager.SetUserProperties(fClerk, mosa::VString("Clerk"), mosa::VString(), &changed, 0, 1, 1, 2000,
                                         nullptr, nullptr));
  fManager.ReleaseTokens();
  fForm.passes = {{"Clerk", kLoginPasswordMask, false}, {"Clerk", "changed", false}};
  EXPECT_EQ(Login(forced.Get()), fClerk);
  EXPECT_EQ(fForm.next, 2u);  // the remembered password no longer opens
  mosa::VString kept, keptPassword;
  EXPECT_FALSE(VRememberedLogins::Find(forced->GetLoginKey(), kept, keptPassword));
}

TEST_F(LoginDialogTest, DigestAloneLogsNoOneIn) {
  mosa::VRefPtr<VDatabaseStartupParameters> p(NewParameters());
  p->SetCredentials(mosa::VString("Designer"), mosa::VString(), mosa::VString("5ebe2294ecd0e0f08eab7690d2a6ee69"));
  int16_t result = 0;
  EXPECT_EQ(Login(p.Get(), {}, &result), 0);  // the dialog is cancelled
  EXPECT_EQ(result, kLoginCancelled);
  // Without a form the dialog counts as cancelled too.
  SetLoginForm(nullptr);
  EXPECT_EQ(Login(p.Get(), {}, &result), 0);
  EXPECT_EQ(result, kLoginCancelled);
}

}  // namespace
