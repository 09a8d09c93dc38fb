// The main process loop of process 1 with the tests' own custom menu bar: closing the main
// window asks "SureToQuit" and quits only when accepted, menu items start "ML_n" processes,
// run no method for a user outside their access group, quit when they do nothing, and in test
// mode only refresh the menu bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/LanguageTestServices.h"
#include "app/commands/ApplicationCommands.h"
#include "app/database/VZkDatabase_application.h"
#include "app/mainloop/MainProcessLoop.h"
#include "app/mainloop/MainWindow.h"
#include "app/menubars/MenuCommands.h"
#include "app/menubars/TreeMenus.h"
#include "app/tests/FakeTreeMenus.h"
#include "app/menubars/VZkMenuBar.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VZkApplication.h"
#include "app/tests/TestDatabase.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "app/windows/WindowTable.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/ui/VAlert.h"
#include "platform/task/TickClock.h"
#include "platform/wm/KeyCodes.h"
#include "platform/wm/WindowServer.h"

namespace {

namespace fs = std::filesystem;
using mosa::FourCC;

using zkapp::test::QuietErrors;

using zkapp::test::FakeTreeMenuManager;

VTreeMenuItem Item(int16_t action, const char* method = "", bool newProcess = false, int16_t group = 0) {
  VTreeMenuItem item;
  item.standardAction = action;
  item.method = mosa::VString(method);
  item.startsNewProcess = newProcess;
  item.accessGroup = group;
  return item;
}

// Names of the processes that asked for a database context (their start then fails).
std::vector<std::string> gStartedNames;
bool NoteStart(taskuser* record) {
  mosa::VString name;
  GetProcessName(record->index, name);
  gStartedNames.push_back(name.ToUTF8());
  return false;
}

using Body = std::function<void()>;
void RunBody(taskuser*, void* parameters) { (*static_cast<Body*>(parameters))(); }

constexpr int16_t kMenu = 200;
uint32_t Choice(int16_t item) { return (uint32_t(kMenu) << 16) | uint16_t(item); }

class MainProcessLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(zkapp::test::InstallLanguageTestServices(&fQuiet));
    wm::WindowServer::shared().reset();
    zk::task::TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    InstallWindowTable();
    InstallProcessMenuBarServices();
    SetTreeMenuManager(&fManager);
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetLogSink([this](const std::string& line) { fAlerts.push_back(line); });
    gQuitFlag = gLeaveFlag = 0;
    // Bar 1: a menu whose items do nothing, run "Go" in a new process, run "Go" for group
    // 15001 only, and quit (shown in the application menu, so not counted).
    auto menu = std::make_shared<VTreeMenu>();
    menu->id = kMenu;
    menu->items = {Item(27), Item(0), Item(0, "Go", true), Item(0, "Go", false, 15001)};
    fManager.bars.push_back(VTreeMenuBar{mosa::VString("Main"), {menu}});
    char pattern[] = "/tmp/zk-mainloop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
  }
  void TearDown() override {
    gQuitFlag = 1;
    for (int i = 0; i < 200 && CountLiveProcesses() > 0; ++i) RunMainLoopStep(true, true);
    RemoveProcessScheduler();
    ReleaseProcessTable();
    DisposeMainWindow();
    if (fDatabase != nullptr) fDatabase->Release();
    fDatabase = nullptr;
    UninstallApplicationDatabaseServices();
    SetTreeMenuManager(nullptr);
    SetLanguageProcessServices(LanguageProcessServices());
    RemoveProcessMenuBarServices();
    ClearMenuBarTable();
    RemoveWindowTable();
    mosa::VAlert::SetLogSink(nullptr);
    mosa::VAlert::SetEchoToStandardError(true);
    gQuitFlag = gLeaveFlag = 0;
    gApplicationModeFlag = 0;
    zk::task::TickClock::UseReal();
    wm::WindowServer::shared().reset();
    SetLanguageErrorHost(nullptr);
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }

  // Process 1 runs the loop; the main task pumps until the condition holds (or a bound).
  void StartLoop(bool testMode) {
    fBody = [this, testMode] {
      RunMainProcessLoop(testMode);
      fEnded = true;
    };
    auto* options = new VTaskStartupOptions(0, nullptr);
    ASSERT_EQ(StartLanguageProcess(&RunBody, 256 * 1024, mosa::VString("Main process"), 1, options, nullptr, nullptr,
                                   &fBody, nullptr),
              1);
    options->Release();
    PumpUntil([] { return GetMainWindow() != nullptr && IsWindowVisible(GetMainWindow()); });
  }
  bool PumpUntil(const std::function<bool()>& done, int steps = 400) {
    for (int i = 0; i < steps; ++i) {
      if (done()) return true;
      RunMainLoopStep(true, true);
    }
    return done();
  }
  void Pump(int steps) {
    PumpUntil([] { return false; }, steps);
  }
  int CountAlerts(const std::string& text) const {
    int n = 0;
    for (const std::string& line : fAlerts) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // A click in the close box of the main window, then the given keys.
  static void CloseMainWindow(const wm::InputScript& then) {
    wm::Window* w = wm::WindowServer::shared().window(WindowRefToID(GetMainWindow()));
    ASSERT_NE(w, nullptr);
    const wm::Rect box = w->partRect(inGoAway);
    wm::InputScript script;
    script.click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    wm::WindowServer::shared().runScript(script);
    wm::WindowServer::shared().runScript(then);
  }

  oldmosa::test::IntlEnvironmentScope fScope;
  QuietErrors fQuiet;
  FakeTreeMenuManager fManager;
  VZkApplication fApplication;
  std::vector<std::string> fAlerts;
  Body fBody;
  bool fEnded = false;
  fs::path fRoot;
  VZkDatabase_application_impl* fDatabase = nullptr;
};

TEST_F(MainProcessLoopTest, ClosingTheMainWindowAsksSureToQuitAndQuitsOnlyWhenAccepted) {
  StartLoop(false);
  ASSERT_NE(GetMainWindow(), nullptr);
  EXPECT_EQ(gMainLoopRunningFlag, 1);
  EXPECT_EQ(fManager.own[1].number, 1) << "process 1 shows bar 1";
  // No answer: the question is cancelled and the loop goes on.
  CloseMainWindow(wm::InputScript());
  EXPECT_TRUE(PumpUntil([this] { return CountAlerts("SureToQuit") == 1; }));
  Pump(20);
  EXPECT_EQ(gQuitFlag, 0);
  EXPECT_FALSE(fEnded);
  // Quit chosen by its key (the platform's Quit command enabled): the menu's Quit item asks the
  // same question.
  MenuRef file = nullptr;
  ASSERT_EQ(CreateNewMenu(1400, 0, &file), noErr);
  AppendMenu(file, reinterpret_cast<const unsigned char*>("\x04Quit"));
  SetMenuItemCommandID(file, 1, kQuitMenuCommand);
  InsertMenu(file, 0);
  ASSERT_TRUE(IsMenuCommandEnabled(nullptr, kQuitMenuCommand));
  ASSERT_TRUE(PostProcessMessageEvent(1, FourCC("QUIT"), -2, 0));
  EXPECT_TRUE(PumpUntil([this] { return CountAlerts("SureToQuit") == 2; }));
  Pump(20);
  EXPECT_EQ(gQuitFlag, 0);
  // Accepted: 'QUIT' reaches the front process, which ends the loop.
  CloseMainWindow(wm::InputScript().key(0x0D, wm::kVK_Return));
  EXPECT_TRUE(PumpUntil([this] { return fEnded; }));
  EXPECT_EQ(CountAlerts("SureToQuit"), 3);
  EXPECT_EQ(gQuitFlag, 1);
  EXPECT_EQ(gMainLoopRunningFlag, 0);
  EXPECT_FALSE(IsWindowVisible(GetMainWindow())) << "a quit hides the form window";
  EXPECT_EQ(fManager.own[1].number, 0);
}

TEST_F(MainProcessLoopTest, ProcessesStartedFromMenuItemsAreNamedML1ThenML2) {
  fDatabase = zkapp::test::OpenTestDatabase(fRoot, {{"Go", 7001}});
  ASSERT_NE(fDatabase, nullptr);
  LanguageProcessServices services;
  services.makeDatabaseContext = &NoteStart;
  SetLanguageProcessServices(services);
  gStartedNames.clear();
  StartLoop(false);
  const int32_t before = CountMenuProcesses();
  // Item 2 of the menu as the user counts it (the Quit item is not shown there).
  ASSERT_TRUE(PostProcessMessageEvent(1, FourCC("oTBR"), 0, intptr_t(Choice(2))));
  EXPECT_TRUE(PumpUntil([] { return gStartedNames.size() == 1; }));
  ASSERT_TRUE(PostProcessMessageEvent(1, FourCC("oTBR"), 0, intptr_t(Choice(2))));
  EXPECT_TRUE(PumpUntil([] { return gStartedNames.size() == 2; }));
  const std::vector<std::string> expected = {"ML_" + std::to_string(before + 1), "ML_" + std::to_string(before + 2)};
  EXPECT_EQ(gStartedNames, expected);
  EXPECT_FALSE(fEnded);
  // A method that does not exist starts no process.
  fManager.bars[0].menus[0]->items[2].method = mosa::VString("Missing");
  ASSERT_TRUE(PostProcessMessageEvent(1, FourCC("oTBR"), 0, intptr_t(Choice(2))));
  Pump(20);
  EXPECT_EQ(CountMenuProcesses(), before + 2);
  EXPECT_EQ(gStartedNames.size(), 2u);
}

TEST_F(MainProcessLoopTest, AnItemOutsideTheUsersGroupRunsNothingAndAnItemThatDoesNothingQuits) {
  fDatabase = zkapp::test::OpenTestDatabase(fRoot, {{"Go", 7001}});
  ASSERT_NE(fDatabase, nullptr);
  auto security = std::make_unique<VSecurityManager>(static_cast<CPseudoResContainer*>(nullptr));
  security->InitNew();
  const mosa::VString password("secret");
  ASSERT_TRUE(security->SetUserProperties(kDesignerID, mosa::VString("Designer"), mosa::VString(), &password, 0, 1, 1,
                                          2000, nullptr, nullptr));
  ASSERT_EQ(security->CreateGroup(kDesignerSide, mosa::VString("Sales")), 15001);
  fDatabase->SetSecurityManager(std::move(security));
  StartLoop(false);
  const int32_t before = CountMenuProcesses();
  ASSERT_TRUE(PostProcessMessageEvent(1, FourCC("oTBR"), 0, intptr_t(Choice(3))));
  EXPECT_TRUE(PumpUntil([this] { return CountAlerts("") > 0; }));
  EXPECT_EQ(CountMenuProcesses(), before);
  EXPECT_FALSE(fEnded);
  // Item 1 has neither method nor action: a user who may not return to the design
  // environment quits.
  ASSERT_TRUE(PostProcessMessageEvent(1, FourCC("oTBR"), 0, intptr_t(Choice(1))));
  EXPECT_TRUE(PumpUntil([this] { return fEnded; }));
  EXPECT_EQ(gQuitFlag, 1);
}

TEST_F(MainProcessLoopTest, InTestModeAChoiceOnlyRefreshesTheMenuBar) {
  StartLoop(true);
  const int updates = fManager.updates;
  // A click in the menu bar and a Quit chosen by its key run nothing in test mode.
  ASSERT_TRUE(PostProcessMessageEvent(1, FourCC("QUIT"), -2, 0));
  Pump(20);
  EXPECT_FALSE(fEnded);
  EXPECT_EQ(gQuitFlag, 0);
  EXPECT_GT(fManager.updates, updates);
  // A plain 'QUIT' ends the loop.
  ASSERT_TRUE(PostProcessMessageEvent(1, FourCC("QUIT"), -1, 0));
  EXPECT_TRUE(PumpUntil([this] { return fEnded; }));
}

}  // namespace

namespace {

// A cycle whose start-up asks for a quit at once: the 'QUIT' reaches whatever loop process 1
// runs after its start-up.
struct QuittingHost : IRunCycleHost {
  void RunStartup(taskuser*) override { PostProcessMessageEvent(1, FourCC("QUIT"), -1, 0); }
  bool IsDatabaseOpen() override { return true; }
  void LogMilestone(const std::string&) override {}
};

TEST_F(MainProcessLoopTest, TheStartUpProcessRunsTheLoopOnlyForADatabaseWithMenuBars) {
  QuittingHost host;
  SetRunCycleHost(&host);
  struct Case {
    const char* what;
    bool withBars;
    bool loopRan;
  };
  for (const Case& c : {Case{"menu bars", true, true}, Case{"none: the start-up wait", false, false}}) {
    if (!c.withBars) fManager.bars.clear();
    fManager.updates = 0;
    gQuitFlag = 0;
    RunCycles();
    EXPECT_EQ(fManager.updates > 0, c.loopRan) << c.what;
    EXPECT_EQ(gQuitFlag, 1) << c.what;
    EXPECT_EQ(CountLiveProcesses(), 0) << c.what;
    DisposeMainWindow();
    RemoveProcessScheduler();
    ReleaseProcessTable();
    InstallProcessScheduler();
  }
  SetRunCycleHost(nullptr);
}

}  // namespace
