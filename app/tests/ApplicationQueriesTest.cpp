// The application's queries: the current user without a database, under a password system with
// and without processes and their tokens, the design access group, databases by name, the drag
// context and the toolbox host's entries that answer through them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <functional>

#include "app/tests/LanguageTestServices.h"
#include "app/database/DatabaseOpen.h"
#include "app/tests/TestDatabase.h"
#include "app/database/VZkDatabase_application.h"
#include "app/queries/ApplicationQueries.h"
#include "app/services/ClientServerHost.h"
#include "app/database/SecurityLogin.h"
#include "design/toolbox/security/PasswordThrottle.h"
#include "app/startup/VZkApplication.h"
#include "design/toolbox/security/ISecurityHost.h"
#include "design/toolbox/security/VSecurityItem.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/security/VSecurityToken.h"
#include "app/windows/WindowCreation.h"
#include "app/windows/WindowTable.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/system/ToolboxServices.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "database/VMethodList.h"
#include "database/VZkDatabase.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/task/TickClock.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

namespace fs = std::filesystem;
template <class T>
using Ref = mosa::VRefPtr<T>;
using zk::task::TickClock;

using zkapp::test::QuietErrors;

using Body = std::function<void()>;
void RunBody(taskuser*, void* parameters) { (*static_cast<Body*>(parameters))(); }

// A process running the body with the token as its inherited context.
int32_t StartWithToken(Body* body, VSecurityToken* token) {
  auto* options = new VTaskStartupOptions(0, nullptr);
  const int32_t index =
      StartLanguageProcess(&RunBody, 64 * 1024, mosa::VString("P"), 4, options, token, nullptr, body, nullptr);
  options->Release();
  return index;
}

void WaitTick() {
  DelayProcess(GetCurrentProcessNumber(), 1);
  SchedulerYield();
}

class ApplicationQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(zkapp::test::InstallLanguageTestServices(&fQuiet));
    char pattern[] = "/tmp/zk-queries-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
    fApp = std::make_unique<VZkApplication>();
    fDialogs = new oldmosa::VZkDatabase_dialzk(nullptr, nullptr, false);
    oldmosa::SetDialogDatabase(fDialogs);
  }
  void TearDown() override {
    if (fDatabase != nullptr) fDatabase->Release();
    fDatabase = nullptr;
    UninstallApplicationDatabaseServices();
    RemoveProcessScheduler();
    ReleaseProcessTable();
    TickClock::UseReal();
    oldmosa::SetDialogDatabase(nullptr);
    fDialogs->Release();
    fApp.reset();
    SetLanguageErrorHost(nullptr);
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }

  // A structure with one table and the users of a new structure (the Designer, no password),
  // opened with a new data file.
  VZkDatabase_application_impl* OpenDatabase() {
    fDatabase = zkapp::test::OpenTestDatabase(fRoot, {});
    return fDatabase;
  }

  // Users 1 (Designer, with a password), 3 "Clerk" and 5 "Manager"; groups kBuilders (user 5)
  // and kSales (user 3); the design access group kBuilders.
  static constexpr int32_t kBuilders = 15001, kSales = 15002;
  void TurnPasswordsOn() {
    auto security = std::make_unique<VSecurityManager>(static_cast<CPseudoResContainer*>(nullptr));
    security->InitNew();
    const mosa::VString password("secret");
    ASSERT_TRUE(security->SetUserProperties(kDesignerID, mosa::VString("Designer"), mosa::VString(), &password, 0, 1,
                                            1, 2000, nullptr, nullptr));
    ASSERT_EQ(security->CreateUser(kDesignerSide, mosa::VString("Clerk")), 3);
    ASSERT_EQ(security->CreateUser(kDesignerSide, mosa::VString("Spare")), 4);
    ASSERT_EQ(security->CreateUser(kDesignerSide, mosa::VString("Manager")), 5);
    security->DeleteItem(4);
    ASSERT_EQ(security->CreateGroup(kDesignerSide, mosa::VString("Builders")), kBuilders);
    ASSERT_EQ(security->CreateGroup(kDesignerSide, mosa::VString("Sales")), kSales);
    const std::vector<int32_t> builders{5}, sales{3};
    security->SetGroupProperties(kBuilders, mosa::VString("Builders"), 0, &builders);
    security->SetGroupProperties(kSales, mosa::VString("Sales"), 0, &sales);
    security->SetDesignAccessGroup(kBuilders);
    fSecurity = security.get();
    fDatabase->SetSecurityManager(std::move(security));
  }

  oldmosa::test::IntlEnvironmentScope fScope;
  QuietErrors fQuiet;
  fs::path fRoot;
  std::unique_ptr<VZkApplication> fApp;
  oldmosa::VZkDatabase_dialzk* fDialogs = nullptr;
  VZkDatabase_application_impl* fDatabase = nullptr;
  VSecurityManager* fSecurity = nullptr;
};

TEST_F(ApplicationQueriesTest, WithoutADatabaseTheUserIsTheDesignerOutsideTheDesignGroup) {
  VZkApplication& app = *fApp;
  EXPECT_EQ(app.GetCurrentUserNumber(), 1);
  EXPECT_FALSE(app.IsUserInDesignGroup(0));
  EXPECT_FALSE(app.IsUserInDesignGroup(1));
  EXPECT_TRUE(app.IsCurrentUserDesigner());
  EXPECT_TRUE(app.IsCurrentUserDesignerOrAdministrator());
  EXPECT_TRUE(app.IsUserInGroup(0));
  EXPECT_EQ(app.GetCurrentUser(), nullptr);
  mosa::VString name("x");
  app.GetCurrentUserName(name);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_FALSE(app.MayReturnToDesignEnvironment());
  // "/dialZk" names the dialog database for the application and for the core; nothing else
  // names a database without one open.
  EXPECT_EQ(app.GetDatabaseByName(mosa::VString(kDialogDatabaseName)), fDialogs);
  EXPECT_EQ(app.VZkCoreApplication::GetDatabaseByName(mosa::VString("/dialZk")), fDialogs);
  EXPECT_EQ(app.GetDatabaseByName(mosa::VString()), nullptr);
  EXPECT_EQ(app.GetDatabaseByName(mosa::VString("Lib")), nullptr);
  EXPECT_EQ(app.VZkCoreApplication::GetCurrentUserNumber(), 1);
}

TEST_F(ApplicationQueriesTest, UnderPasswordsTheUserComesFromTheProcessTokensAndFailsClosedWithout) {
  ASSERT_NE(OpenDatabase(), nullptr);
  VZkApplication& app = *fApp;
  // The structure's users were loaded at the open; the Designer has no password.
  ASSERT_NE(fDatabase->GetSecurityManager(), nullptr);
  EXPECT_TRUE(fDatabase->GetSecurityManager()->IsPasswordSystemOff());
  EXPECT_EQ(app.GetCurrentUserNumber(), 1);
  EXPECT_EQ(app.GetDatabaseByName(mosa::VString()), fDatabase);
  EXPECT_FALSE(app.IsUserInDesignGroup(0)) << "no design access group";

  // Passwords on, the process table empty: nobody is logged in.
  ASSERT_NO_FATAL_FAILURE(TurnPasswordsOn());
  EXPECT_EQ(app.GetCurrentUserNumber(), 0);
  EXPECT_EQ(GetWindowPositionUser(), 0) << "window positions follow the queries' user";
  EXPECT_FALSE(app.IsCurrentUserDesignerOrAdministrator());
  EXPECT_FALSE(app.IsCurrentUserDesigner());
  EXPECT_TRUE(app.IsUserInGroup(0));
  EXPECT_FALSE(app.IsUserInGroup(kBuilders)) << "no token under passwords";
  EXPECT_FALSE(app.IsUserInDesignGroup(0));
  EXPECT_FALSE(oldmosa::IsCurrentUserInDesignGroup());

  // Process 1 runs as user 5 of the builders, process 2 as user 3 of sales.
  TickClock::UseVirtual(1000000);
  InstallProcessScheduler();
  Ref<VSecurityToken> manager(new VSecurityToken_Zk(5, fSecurity));
  Ref<VSecurityToken> clerk(new VSecurityToken_Zk(3, fSecurity));
  bool done = false;
  struct Seen {
    int32_t user = -1, positionUser = -1;
    bool designGroup = true, toolboxDesignGroup = true, inNine = false, designer = true;
    mosa::VString name;
  } seen;
  Body mainBody = [&] {
    while (!done) WaitTick();
  };
  Body clerkBody = [&] {
    seen.user = app.GetCurrentUserNumber();
    seen.positionUser = GetWindowPositionUser();
    seen.designGroup = app.IsUserInDesignGroup(0);
    seen.toolboxDesignGroup = oldmosa::IsCurrentUserInDesignGroup();
    seen.inNine = app.IsUserInGroup(kSales);
    seen.designer = app.IsCurrentUserDesignerOrAdministrator() || app.IsCurrentUserDesigner();
    app.GetCurrentUserName(seen.name);
  };
  ASSERT_EQ(StartWithToken(&mainBody, manager.Get()), 1);
  ASSERT_EQ(StartWithToken(&clerkBody, clerk.Get()), 2);
  for (int i = 0; i < 20 && seen.user < 0; ++i) MainLoopStep(0);
  EXPECT_EQ(seen.user, 3);
  EXPECT_EQ(seen.positionUser, 3);
  EXPECT_FALSE(seen.designGroup);
  EXPECT_FALSE(seen.toolboxDesignGroup);
  EXPECT_TRUE(seen.inNine);
  EXPECT_FALSE(seen.designer);
  EXPECT_EQ(seen.name.ToUTF8(), "Clerk");
  // Outside processes the main process's token answers.
  EXPECT_EQ(app.GetCurrentUserNumber(), 5);
  EXPECT_TRUE(app.IsUserInDesignGroup(0));
  EXPECT_TRUE(oldmosa::IsCurrentUserInDesignGroup());
  EXPECT_TRUE(app.IsUserInDesignGroup(1));
  EXPECT_FALSE(app.IsUserInDesignGroup(2)) << "process 2 has ended";
  EXPECT_FALSE(app.IsUserInDesignGroup(40)) << "no such process";
  EXPECT_TRUE(oldmosa::GetToolboxHost().UserBelongsToGroup(manager->AsUser(), kBuilders));
  EXPECT_FALSE(oldmosa::GetToolboxHost().UserBelongsToGroup(clerk->AsUser(), kBuilders));
  // A design access group that no longer exists admits the Designer only, and stays so.
  fSecurity->DeleteItem(kBuilders);
  EXPECT_FALSE(app.IsUserInDesignGroup(0));
  ASSERT_EQ(fSecurity->CreateGroup(kDesignerSide, mosa::VString("Builders")), kBuilders);
  EXPECT_FALSE(app.IsUserInDesignGroup(0));
  EXPECT_EQ(fSecurity->GetDesignAccessGroup(), 1);
  done = true;
  for (int i = 0; i < 20 && CountLiveProcesses() > 0; ++i) MainLoopStep(0);
  EXPECT_EQ(CountLiveProcesses(), 0);
}

TEST_F(ApplicationQueriesTest, HashingLetsOtherProcessesRunAndALoginReachesTheRelatedOnes) {
  ASSERT_NE(OpenDatabase(), nullptr);
  VSecurityManager* security = fDatabase->GetSecurityManager();
  ASSERT_NE(security, nullptr);
  TickClock::UseVirtual(1000000);
  InstallProcessScheduler();
  std::atomic<bool> otherRan{false};
  bool sawOther = false, done = false, loggedIn = false;
  const mosa::IRefCountable* otherToken = nullptr;
  VSecurityToken_Zk* token = nullptr;
  Body hashing = [&] {
    // The work waits (bounded) for the other process: it runs only if this one yields.
    GetSecurityHost()->RunWhileYielding([&] {
      for (int i = 0; i < 10000 && !otherRan; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sawOther = otherRan;
    });
    token = security->RetainToken(kAdministratorID, mosa::VString(), false);
    loggedIn = security->LoginToken(token, 1, false);
    done = true;
  };
  Body other = [&] {
    otherRan = true;
    while (!done) WaitTick();
    otherToken = GetCurrentProcessRecord()->inherited;
  };
  ASSERT_EQ(StartWithToken(&hashing, nullptr), 1);
  ASSERT_EQ(StartWithToken(&other, nullptr), 2);
  for (int i = 0; i < 100000 && CountLiveProcesses() > 0; ++i) MainLoopStep(0);
  EXPECT_TRUE(sawOther);
  EXPECT_TRUE(loggedIn);
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(otherToken, token) << "a process of kind 4 shares the login of scope 1";
  token->Release();
}

TEST_F(ApplicationQueriesTest, TheDragContextIsTheCurrentProcessesElseTheApplicationsAndIsWhatTheToolboxTracks) {
  ASSERT_NE(OpenDatabase(), nullptr);
  VZkApplication& app = *fApp;
  EXPECT_FALSE(oldmosa::GetToolboxHost().IsTrackingDrag());
  Ref<VSecurityToken> outside(new VSecurityToken_Zk(1, nullptr));
  app.SetDragContext(outside.Get());
  EXPECT_EQ(app.GetDragContext(), outside.Get());
  EXPECT_TRUE(oldmosa::GetToolboxHost().IsTrackingDrag());

  TickClock::UseVirtual(1000000);
  InstallProcessScheduler();
  Ref<VSecurityToken> inside(new VSecurityToken_Zk(1, nullptr));
  mosa::IRefCountable* before = outside.Get();
  mosa::IRefCountable* after = nullptr;
  Body body = [&] {
    before = app.GetDragContext();
    app.SetDragContext(inside.Get());
    after = app.GetDragContext();
  };
  ASSERT_GT(StartWithToken(&body, nullptr), 0);
  for (int i = 0; i < 20 && CountLiveProcesses() > 0; ++i) MainLoopStep(0);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(after, inside.Get());
  EXPECT_EQ(app.GetDragContext(), outside.Get());
  app.SetDragContext(nullptr);
  EXPECT_FALSE(oldmosa::GetToolboxHost().IsTrackingDrag());
}

TEST_F(ApplicationQueriesTest, NotificationsReachTheirListenersInOrder) {
  std::vector<std::string> seen;
  ConnectDatabaseOpenedSignal([&](VZkDatabase_application*) { seen.push_back("opened"); });
  ConnectDatabaseClosingSignal([&](VZkDatabase_application*) { seen.push_back("closing"); });
  NotifyDatabaseOpened(nullptr);
  NotifyDatabaseClosing(nullptr);
  DisconnectDatabaseSignals();
  NotifyDatabaseOpened(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"opened", "closing"}));
}

}  // namespace

// Client logins check the users' stored passwords: the token is the user's; with passwords on, a
// user without password takes only the empty one; an older digest given as the password is refused.
TEST_F(ApplicationQueriesTest, ClientLoginsCheckTheStoredPasswords) {
  ASSERT_NE(OpenDatabase(), nullptr);
  VZkDatabase_application* database = fDatabase;
  SecurityLoginChecker login([database] { return database->GetSecurityManager(); });
  auto userOf = [](mosa::IRefCountable* token) {
    auto* t = dynamic_cast<VSecurityToken*>(token);
    const int32_t user = t != nullptr ? t->GetUserID() : 0;
    if (token != nullptr) token->Release();
    return user;
  };
  // Each check starts a new series of refusals, so no refusal waits.
  auto open = [&](const std::string& user, const std::string& password) {
    GetPasswordThrottle().Reset();
    return userOf(login.OpenToken(user, password));
  };
  mosa::VString designer;
  ASSERT_TRUE(fDatabase->GetSecurityManager()->GetUserName(kDesignerID, designer));
  // The password system is off while the Designer has no password: every password passes.
  EXPECT_EQ(open(designer.ToUTF8(), ""), kDesignerID);
  EXPECT_EQ(open(designer.ToUTF8(), "anything"), kDesignerID);

  ASSERT_NO_FATAL_FAILURE(TurnPasswordsOn());
  struct Case {
    const char* user;
    const char* password;
    int32_t expected;
  } cases[] = {{"Designer", "secret", kDesignerID}, {"Designer", "Secret", 0}, {"Designer", "", 0},
               {"Clerk", "", 3},                    {"Clerk", "secret", 0},   {"Nobody", "", 0},
               {"", "", 0}};
  for (const Case& c : cases) EXPECT_EQ(open(c.user, c.password), c.expected) << c.user << " / " << c.password;
  // The digest itself is no password.
  VUser* clerk = fSecurity->RetainUser(3);
  ASSERT_NE(clerk, nullptr);
  clerk->GetBag()->SetString("password", mosa::VString("5ebe2294ecd0e0f08eab7690d2a6ee69"));
  clerk->Release();
  EXPECT_EQ(open("Clerk", "5ebe2294ecd0e0f08eab7690d2a6ee69"), 0);
  EXPECT_EQ(open("Clerk", ""), 0);
  GetPasswordThrottle().Reset();
}
