// Process menu bars: installation and the Quit and Preferences commands, the choices of Quit
// and Preferences in a process's custom menus, the edit-command state, and the menus of a modal
// dialog under the root-menu and the custom-menu rules.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/ApplicationCommands.h"
#include "app/menubars/MenuCommands.h"
#include "app/menubars/TreeMenus.h"
#include "app/tests/FakeTreeMenus.h"
#include "app/menubars/VZkMenuBar.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VZkApplication.h"
#include "core/views/VZkEvent.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessMenuBars.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/task/TickClock.h"
#include "platform/wm/WindowServer.h"

namespace {

using zkapp::test::FakeTreeMenuManager;

std::shared_ptr<VTreeMenu> TreeMenu(int16_t id, std::vector<std::pair<int16_t, bool>> items) {
  auto menu = std::make_shared<VTreeMenu>();
  menu->id = id;
  for (auto [action, enabled] : items) menu->items.push_back(VTreeMenuItem{action, enabled, nullptr});
  return menu;
}

using Body = std::function<void()>;
void RunBody(taskuser*, void* parameters) { (*static_cast<Body*>(parameters))(); }

class MenuBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    zk::task::TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    InstallProcessMenuBarServices();
    SetTreeMenuManager(&fManager);
    gDesignProcessNumber = -1;
    gApplicationModeFlag = 0;
    ResetKeptMenuChoices();
  }
  void TearDown() override {
    SetTreeMenuManager(nullptr);
    RemoveProcessScheduler();
    ReleaseProcessTable();
    RemoveProcessMenuBarServices();
    ClearMenuBarTable();
    gDesignProcessNumber = -1;
    gApplicationModeFlag = 0;
    zk::task::TickClock::UseReal();
    wm::WindowServer::shared().reset();
  }

  // Runs body in language process `number` (processes 1 to number-1 do nothing).
  void RunInProcess(int32_t number, Body body) {
    bool done = false;
    Body idle = [&] {
      for (int i = 0; i < 100000 && !done; ++i) SchedulerYield();
    };
    Body wrapped = [&] {
      body();
      done = true;
    };
    for (int32_t n = 1; n <= number; ++n) {
      auto* options = new VTaskStartupOptions(0, nullptr);
      StartLanguageProcess(&RunBody, 64 * 1024, mosa::VString("p"), 1, options, nullptr, nullptr,
                           n == number ? &wrapped : &idle, nullptr);
      options->Release();
    }
    for (int i = 0; i < 2000 && !done; ++i) RunMainLoopStep(true, true);
    ASSERT_TRUE(done);
  }

  // A fresh scheduler between runs of processes (the numbers start at 1 again).
  static void ResetScheduler() {
    RemoveProcessScheduler();
    ReleaseProcessTable();
    InstallProcessScheduler();
  }
  // A platform menu with `count` items.
  static MenuRef Menu(MenuID id, int count) {
    MenuRef menu = nullptr;
    CreateNewMenu(id, 0, &menu);
    for (int i = 0; i < count; ++i) AppendMenu(menu, reinterpret_cast<const unsigned char*>("\x04item"));
    return menu;
  }
  // A bar holding the menus (in order) and made the current process's bar.
  static VZkMenuBar* BarWith(const std::vector<MenuRef>& menus) {
    auto* bar = new VZkMenuBar();
    for (MenuRef m : menus) bar->InsertMenu(m, 0);
    bar->MakeCurrent();
    bar->Release();
    return bar;
  }

  FakeTreeMenuManager fManager;
  VZkApplication fApplication;
};

// ---------------------------------------------------------------------------------------------

TEST_F(MenuBarsTest, InstallingABarMakesItsMenusTheMenuBarAndAppliesQuitAndPreferences) {
  MenuRef file = Menu(1400, 22);
  MenuRef app = Menu(1500, 18);
  SetMenuItemCommandID(file, 22, kQuitMenuCommand);
  SetMenuItemCommandID(app, 18, kPrefsMenuCommand);
  VZkMenuBar* bar = BarWith({app, file});
  EXPECT_EQ(VZkMenuBar::OfProcess(0), bar);
  EXPECT_FALSE(bar->IsInstalled());

  // Not installed: the flags are stored and read back.
  EXPECT_TRUE(EnableQuitCommand(false));
  EXPECT_FALSE(IsQuitCommandEnabled());
  EXPECT_TRUE(IsMenuItemEnabled(file, 22));
  EXPECT_EQ(GetMenuBarToInstall(), bar);

  bar->Install();
  EXPECT_TRUE(bar->IsInstalled());
  EXPECT_TRUE(UsesSystemMenuBar());
  EXPECT_EQ(GetMenuBarToInstall(), nullptr);
  EXPECT_EQ(wm::WindowServer::shared().menuBar().size(), 2u);
  EXPECT_EQ(GetMenuHandle(1400), file);
  EXPECT_FALSE(IsMenuItemEnabled(file, 22));
  EXPECT_FALSE(IsQuitCommandEnabled());

  // Installed: enabling sets the platform command and its key equivalent.
  EXPECT_FALSE(EnableQuitCommand(true));
  EXPECT_TRUE(IsMenuItemEnabled(file, 22));
  CharParameter key = 0;
  GetItemCmd(file, 22, &key);
  EXPECT_EQ(key, 'Q');
  EXPECT_TRUE(EnablePreferencesCommand(false));
  EXPECT_FALSE(IsPreferencesCommandEnabled());
  EXPECT_FALSE(EnablePreferencesCommand(true));
  GetItemCmd(app, 18, &key);
  EXPECT_EQ(key, ',');
  EXPECT_TRUE(IsPreferencesChoice((1500u << 16) | 18));
  EXPECT_TRUE(IsQuitChoice((1400u << 16) | 22));
  EXPECT_FALSE(IsQuitChoice((1500u << 16) | 18));

  // A process without a bar has no Quit to enable.
  EXPECT_FALSE(EnableQuitCommand(true, 5));
}

TEST_F(MenuBarsTest, BarsAreCountedAndAProcessEntryHoldsItsBar) {
  auto* bar = new VZkMenuBar();
  MenuRef root = bar->GetRootMenu();
  bar->Retain();
  EXPECT_EQ(bar->GetRefCount(), 2);
  SetProcessMenuBar(0, bar);  // the entry retains it
  EXPECT_EQ(bar->GetRefCount(), 3);
  bar->Release();
  bar->Release();
  EXPECT_EQ(bar->GetRefCount(), 1);
  EXPECT_NE(wm::WindowServer::shared().menu(MenuRefToID(root)), nullptr);
  // Replacing the entry's bar releases the last count: the bar and its own root menu go.
  SetProcessMenuBar(0, nullptr);
  EXPECT_EQ(wm::WindowServer::shared().menu(MenuRefToID(root)), nullptr);
  ASSERT_NE(VZkMenuBar::OfProcess(0), nullptr);  // a new empty bar from the factory
  EXPECT_NE(VZkMenuBar::OfProcess(0)->GetRootMenu(), root);
}

TEST_F(MenuBarsTest, ReplacingTheInstalledBarOfAProcessInstallsTheNewOne) {
  VZkMenuBar* first = BarWith({Menu(200, 1)});
  first->Install();
  auto* second = new VZkMenuBar();
  second->InsertMenu(Menu(300, 1), 0);
  SetProcessMenuBar(0, second);
  second->Release();
  EXPECT_TRUE(second->IsInstalled());
  ASSERT_EQ(wm::WindowServer::shared().menuBar().size(), 1u);
  EXPECT_NE(GetMenuHandle(300), nullptr);
  EXPECT_EQ(GetMenuHandle(200), nullptr);
}

TEST_F(MenuBarsTest, MenusAreFoundInsertedAndRemovedThroughTheBar) {
  MenuRef a = Menu(200, 2), b = Menu(300, 1), sub = Menu(400, 1), c = Menu(250, 1);
  VZkMenuBar* bar = BarWith({a, b});
  SetMenuItemHierarchicalMenu(a, 2, sub);
  EXPECT_EQ(bar->FindMenu(400), sub);
  EXPECT_EQ(GetMenuOfCurrentProcess(300), b);
  EXPECT_EQ(GetMenuOfCurrentProcess(999), nullptr);
  bar->InsertMenu(c, 300);
  MenuRef second = nullptr;
  GetMenuItemHierarchicalMenu(bar->GetRootMenu(), 2, &second);
  EXPECT_EQ(second, c);
  bar->InsertMenu(Menu(260, 1), 777);  // no menu 777: nothing
  EXPECT_EQ(CountMenuItems(bar->GetRootMenu()), 3);
  // A sub-menu loses its link; a first-level menu loses its item.
  bar->RemoveMenu(400);
  EXPECT_EQ(bar->FindMenu(400), nullptr);
  EXPECT_EQ(CountMenuItems(a), 2);
  bar->RemoveMenu(250);
  EXPECT_EQ(CountMenuItems(bar->GetRootMenu()), 2);
}

TEST_F(MenuBarsTest, TheQuitChoiceOfCustomMenusIsTheLaterMenusItem) {
  VTreeMenuBar bar;
  bar.name = "Main";
  bar.menus = {TreeMenu(1, {{0, true}}), TreeMenu(2, {{0, true}, {27, true}}), TreeMenu(3, {{27, true}}),
               TreeMenu(4, {{5, true}})};
  fManager.bars.push_back(bar);
  fManager.own[2] = VTaskTreeMenuBar{1, mosa::VString("Main")};
  uint32_t choice = 1;
  RunInProcess(2, [&] { choice = QuitMenuChoice(false); });
  EXPECT_EQ(choice, MakeMenuCode(3, 1));
}

TEST_F(MenuBarsTest, WithoutAQuitItemOnlyTheDesignProcessGetsTheDefaultChoice) {
  VTreeMenuBar bar;
  bar.name = "Main";
  bar.menus = {TreeMenu(2, {{0, true}, {32, true}})};
  fManager.bars.push_back(bar);
  for (int32_t n : {2, 3}) fManager.own[n] = VTaskTreeMenuBar{1, mosa::VString("Main")};
  gDesignProcessNumber = 3;
  uint32_t designChoice = 0, otherChoice = 1, prefsChoice = 0;
  bool quitEnabled = true, prefsEnabled = false;
  RunInProcess(3, [&] { designChoice = QuitMenuChoice(false); });
  ResetScheduler();
  RunInProcess(2, [&] {
    SetProcessMenuBar(GetCurrentProcessNumber(), nullptr);
    otherChoice = QuitMenuChoice(false);
    prefsChoice = PreferencesMenuChoice(false);
    InstallProcessMenuBar(false, false);
    quitEnabled = IsQuitCommandEnabled();
    prefsEnabled = IsPreferencesCommandEnabled();
  });
  EXPECT_EQ(designChoice, kDefaultQuitChoice);
  EXPECT_EQ(otherChoice, 0u);
  EXPECT_EQ(prefsChoice, MakeMenuCode(2, 2));
  EXPECT_FALSE(quitEnabled);
  EXPECT_TRUE(prefsEnabled);
}

TEST_F(MenuBarsTest, UnderTheRootRuleMenus1500And151StayAndMenu1LosesOnlyItsFirstItem) {
  MenuRef app = Menu(1500, 3), m151 = Menu(151, 2), one = Menu(1, 3), edit = Menu(200, 2), other = Menu(300, 2);
  VZkMenuBar* bar = BarWith({app, m151, one, edit, other});
  ModalMenusState* state = BeginModalMenus();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(IsMenuItemEnabled(app, 0));
  EXPECT_TRUE(IsMenuItemEnabled(m151, 0));
  EXPECT_TRUE(IsMenuItemEnabled(one, 0));
  EXPECT_FALSE(IsMenuItemEnabled(one, 1));
  EXPECT_TRUE(IsMenuItemEnabled(one, 2));
  EXPECT_FALSE(IsMenuItemEnabled(edit, 0));
  EXPECT_FALSE(IsMenuItemEnabled(other, 0));
  EndModalMenus(state);
  for (MenuRef m : {app, m151, one, edit, other}) EXPECT_TRUE(IsMenuItemEnabled(m, 0));
  EXPECT_TRUE(IsMenuItemEnabled(one, 1));
  EXPECT_TRUE(bar->IsInstalled());  // installed again after the dialog
}

TEST_F(MenuBarsTest, UnderTheCustomRuleExactlyTheRecordedItemsAreEnabledAgain) {
  VTreeMenuBar custom;
  custom.name = "Main";
  custom.menus = {TreeMenu(1, {{0, true}, {0, true}}),
                  TreeMenu(2, {{18, true}, {0, true}, {0, false}, {27, true}, {31, true}}),
                  TreeMenu(3, {{19, true}, {5, true}})};
  fManager.bars.push_back(custom);
  fManager.own[1] = VTaskTreeMenuBar{1, mosa::VString("Main")};
  std::vector<bool> during, after;
  auto states = [&](std::vector<bool>& out) {
    out.clear();
    for (auto& menu : fManager.bars[0].menus)
      for (auto& item : menu->items) out.push_back(item.enabled);
  };
  RunInProcess(1, [&] {
    SetProcessMenuBar(1, nullptr);
    ModalMenusState* state = BeginModalMenus();
    states(during);
    EndModalMenus(state);
    states(after);
  });
  // menu 1: first item only; menu 2: cut and redo stay, the rest goes; menu 3: copy stays.
  EXPECT_EQ(during, (std::vector<bool>{false, true, true, false, false, false, true, true, false}));
  EXPECT_EQ(after, (std::vector<bool>{true, true, true, true, false, true, true, true, true}));
  EXPECT_EQ(fManager.updates, 1);
}

TEST_F(MenuBarsTest, EndingAModalDialogWithoutMenu1500OrCustomBarEnablesEveryRootMenu) {
  RunInProcess(1, [&] {
    MenuRef a = Menu(200, 1), b = Menu(300, 1), one = Menu(1, 2);
    BarWith({a, b, one});
    DisableMenuItem(b, 0);  // disabled before the dialog
    ModalMenusState* state = BeginModalMenus();
    EXPECT_FALSE(IsMenuItemEnabled(a, 0));
    EXPECT_FALSE(IsMenuItemEnabled(one, 1));
    EndModalMenus(state);
    EXPECT_TRUE(IsMenuItemEnabled(a, 0));
    EXPECT_TRUE(IsMenuItemEnabled(b, 0));
    EXPECT_TRUE(IsMenuItemEnabled(one, 1));
  });
}

TEST_F(MenuBarsTest, TheRuntimesModalMenuServicesReachTheBar) {
  MenuRef app = Menu(1500, 1), edit = Menu(200, 1);
  BarWith({app, edit});
  void* saved = GetProcessMenuServices().BeginModalMenus();
  EXPECT_FALSE(IsMenuItemEnabled(edit, 0));
  GetProcessMenuServices().EndModalMenus(saved);
  EXPECT_TRUE(IsMenuItemEnabled(edit, 0));
}

TEST_F(MenuBarsTest, EditStateIsReadFromMenuCodesQuitAndCustomItems) {
  VTreeMenuBar custom;
  custom.name = "Main";
  auto sub = TreeMenu(9, {{24, false}, {25, false}});
  custom.menus = {TreeMenu(2, {{24, true}, {0, true}})};
  custom.menus[0]->items[1].subMenu = sub;
  custom.menus[0]->items[1].standardAction = 25;  // an item with a sub-menu is entered, not read
  fManager.bars.push_back(custom);
  fManager.own[2] = VTaskTreeMenuBar{1, mosa::VString("Main")};
  EditCommandState state = NewEditCommandState();
  RunInProcess(2, [&] {
    MenuRef edit = Menu(1704, 10);
    BarWith({edit});
    DisableMenuItem(edit, 5);  // COPY
    EditCommandState requested{};
    for (int a : {19, 20, 24, 25, 26, 27, 34}) requested[size_t(a)] = 1;
    ReadEditStateFromMenus(requested, state);
  });
  EXPECT_EQ(state[19], 0);    // menu 1704 item 5
  EXPECT_EQ(state[20], 1);    // menu 1704 item 6
  EXPECT_EQ(state[24], 1);    // the first item carrying the action wins
  EXPECT_EQ(state[25], 0);    // from the sub-menu's item, not from the item that holds it
  EXPECT_EQ(state[26], 255);  // no menu code, not Quit or Preferences, no item
  EXPECT_EQ(state[27], 1);    // Quit of the process's bar
  EXPECT_EQ(state[34], 255);  // 'DUPL' has no item in menu 1704
  EXPECT_EQ(state[21], 255);  // not requested
}

TEST_F(MenuBarsTest, UpdateEditCommandsEnablesApplicationItemsAndCustomItems) {
  VTreeMenuBar custom;
  custom.name = "Main";
  custom.menus = {TreeMenu(2, {{18, true}, {19, false}, {0, true}})};
  fManager.bars.push_back(custom);
  fManager.own[2] = VTaskTreeMenuBar{1, mosa::VString("Main")};
  bool cutEnabled = true;
  RunInProcess(2, [&] {
    MenuRef edit = Menu(1704, 10);
    BarWith({edit});
    EditCommandState state = NewEditCommandState();
    state[0] = 0;
    state[18] = 0;
    state[19] = 1;
    UpdateEditCommands(state);
    cutEnabled = IsMenuItemEnabled(edit, 4);
  });
  EXPECT_FALSE(cutEnabled);
  const auto& items = fManager.bars[0].menus[0]->items;
  EXPECT_FALSE(items[0].enabled);
  EXPECT_TRUE(items[1].enabled);
  EXPECT_FALSE(items[2].enabled);  // no standard action: entry 0
}

TEST_F(MenuBarsTest, TheMainWindowInFrontDisablesTextEditing) {
  VTreeMenuBar custom;
  custom.name = "Main";
  custom.menus = {TreeMenu(2, {{18, true}, {23, false}, {25, true}, {36, true}, {40, false}})};
  fManager.bars.push_back(custom);
  fManager.own[2] = VTaskTreeMenuBar{1, mosa::VString("Main")};
  std::vector<bool> items;
  RunInProcess(2, [&] {
    MenuRef edit = Menu(3, 10);
    MainWindowEditContext context;
    context.mainWindowInFront = true;
    context.editMenu = edit;
    context.remoteDatabaseOpen = true;
    UpdateEditCommandsForMainWindow(context);
    for (MenuItemIndex i = 1; i <= 10; ++i) items.push_back(IsMenuItemEnabled(edit, i));
  });
  EXPECT_EQ(items, (std::vector<bool>{false, true, false, false, false, false, false, true, true, true}));
  std::vector<bool> custom_;
  for (auto& item : fManager.bars[0].menus[0]->items) custom_.push_back(item.enabled);
  // cut off, clipboard on, return to design off, 36 off with a remote database, 40 unchanged.
  EXPECT_EQ(custom_, (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(MenuBarsTest, AtQuitAHiddenMenuBarIsShownBetweenTheToolBarsHooks) {
  static std::vector<std::string> calls;
  calls.clear();
  SetMenuBarForQuitHooks({[] { calls.push_back(IsMenuBarVisible() ? "before shown" : "before hidden"); },
                          [] { calls.push_back(IsMenuBarVisible() ? "after shown" : "after hidden"); }});
  ShowMenuBarForQuit();  // already shown: nothing
  EXPECT_TRUE(calls.empty());
  HideMenuBar();
  ShowMenuBarForQuit();
  EXPECT_TRUE(IsMenuBarVisible());
  EXPECT_EQ(calls, (std::vector<std::string>{"before hidden", "after shown"}));
  SetMenuBarForQuitHooks({});
}

TEST_F(MenuBarsTest, ApplicationItemsAreReachedByMenuCode) {
  MenuRef app = Menu(1500, 18), edit = Menu(1704, 10);
  BarWith({app, edit});
  EXPECT_TRUE(EnableApplicationMenuItem(MakeMenuCode(1704, 4), false));
  EXPECT_FALSE(IsApplicationMenuCommandEnabled(MakeMenuCode(1704, 4)));
  EXPECT_FALSE(EnableApplicationMenuItem(MakeMenuCode(1704, 11), true));  // no item 11
  SetApplicationItemKey(MakeMenuCode(1704, 3), true, false, true, true, mosa::VString("K"));
  CharParameter key = 0;
  GetItemCmd(edit, 3, &key);
  EXPECT_EQ(key, 'K');
  UInt8 modifiers = 0;
  GetMenuItemModifiers(edit, 3, &modifiers);
  EXPECT_EQ(modifiers, kMenuShiftModifier | kMenuControlModifier);
  MenuItemAttributes attributes = 0;
  GetMenuItemAttributes(edit, 3, &attributes);
  EXPECT_TRUE(attributes & 512);
  // A key name is shown as its glyph; without command the no-command modifier is set.
  SetItemKey(edit, 2, false, false, false, false, mosa::VString("F5"));
  SInt16 glyph = 0;
  GetMenuItemKeyGlyph(edit, 2, &glyph);
  EXPECT_EQ(glyph, 0x73);
  GetMenuItemModifiers(edit, 2, &modifiers);
  EXPECT_EQ(modifiers, kMenuNoCommandModifier);
  EXPECT_EQ(ApplicationCommandCode(23), 0x434C4950u);  // 'CLIP'
  EXPECT_EQ(ApplicationCommandCode(24), 0u);
}

// ---------------------------------------------------------------------------------------------
// The application command dispatcher.

using mosa::FourCC;

class CommandDispatcherTest : public MenuBarsTest {
 protected:
  void TearDown() override {
    GetApplicationCommandHooks() = ApplicationCommandHooks();
    gLeaveFlag = 0;
    MenuBarsTest::TearDown();
  }
  // The message events waiting for process n: (code, value, target).
  static std::vector<std::tuple<uint32_t, int16_t, intptr_t>> Messages(int32_t n) {
    std::vector<std::tuple<uint32_t, int16_t, intptr_t>> out;
    while (oldmosa::VZkEvent* e = TakeProcessEvent(n, 0xFFFF, true)) {
      const EventRecord& r = e->GetRecord();
      if (r.what == kProcessMessageEventKind)
        out.emplace_back(r.message, int16_t(r.modifiers),
                         intptr_t((uint32_t(uint16_t(r.where.v)) << 16) | uint16_t(r.where.h)));
      oldmosa::VZkEvent::Release(e);
    }
    return out;
  }
};

TEST_F(CommandDispatcherTest, MainProcessCommandsRunOnlyThroughProcess1) {
  bool executing = false;
  GetApplicationCommandHooks().isExecutingMethod = [&] { return executing; };
  bool answer = true;
  size_t posted = 99;
  RunInProcess(2, [&] {
    answer = fApplication.DoApplicationCommand(FourCC("QURY"), 0, 0);
    posted = Messages(1).size() + Messages(2).size();
  });
  EXPECT_FALSE(answer);
  EXPECT_EQ(posted, 0u);
  EXPECT_EQ(gLeaveFlag, 0);

  std::vector<std::tuple<uint32_t, int16_t, intptr_t>> messages;
  bool whileExecuting = false, applicationMode = true;
  ResetScheduler();
  RunInProcess(1, [&] {
    executing = true;
    whileExecuting = fApplication.DoApplicationCommand(FourCC("QURY"), 0, 0);
    EXPECT_TRUE(Messages(1).empty());
    EXPECT_EQ(gLeaveFlag, 0);
    executing = false;
    answer = fApplication.DoApplicationCommand(FourCC("QURY"), 3, 0);
    messages = Messages(1);
    gApplicationModeFlag = 1;
    applicationMode = fApplication.DoApplicationCommand(FourCC("QURY"), 0, 0);
  });
  EXPECT_TRUE(whileExecuting);
  EXPECT_TRUE(answer);
  EXPECT_EQ(gLeaveFlag, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(std::get<0>(messages[0]), FourCC("QURY"));
  EXPECT_EQ(std::get<1>(messages[0]), 3);
  EXPECT_FALSE(applicationMode);
}

TEST_F(CommandDispatcherTest, TsapAlwaysAnswersFalseAndWaifCascadesAndAnswersFalse) {
  int tableForms = 0, cascades = 0;
  GetApplicationCommandHooks().chooseDefaultTableForms = [&] { ++tableForms; };
  GetApplicationCommandHooks().cascadeDesignWindows = [&] { ++cascades; };
  gDesignProcessNumber = 3;
  std::vector<bool> answers;
  for (int32_t process : {1, 2, 3}) {
    RunInProcess(process, [&] {
      answers.push_back(fApplication.DoApplicationCommand(FourCC("TSAP"), 0, 0));
      answers.push_back(fApplication.DoApplicationCommand(FourCC("WAIF"), 0, 0));
    });
    ResetScheduler();
  }
  EXPECT_EQ(answers, std::vector<bool>(6, false));
  EXPECT_EQ(tableForms, 1);  // only in the design process
  EXPECT_EQ(cascades, 3);
}

TEST_F(CommandDispatcherTest, EditCommandsMapToMenu1500OrTheEditMenu1704) {
  struct Case {
    std::vector<MenuID> menus;
    uint32_t command;
    uint32_t menuCode;
  };
  const Case cases[] = {
      {{1704}, FourCC("DUPL"), 0},
      {{1704}, FourCC("CLIP"), MakeMenuCode(1704, 10)},
      {{1704}, FourCC("CUT "), MakeMenuCode(1704, 4)},
      {{1500, 1704}, FourCC("CLIP"), MakeMenuCode(1500, 16)},
      {{1500}, FourCC("DUPL"), MakeMenuCode(1500, 9)},
      {{}, FourCC("COPY"), 0},
      {{1500}, FourCC("QUIT"), 0},  // not in the design process nor in application mode
      {{1500}, FourCC("TSAP"), 0},
  };
  for (const Case& c : cases) {
    std::vector<MenuRef> menus;
    for (MenuID id : c.menus) menus.push_back(Menu(id, 20));
    BarWith(menus);
    EXPECT_EQ(fApplication.GetMenuCodeForCommand(c.command), c.menuCode)
        << std::hex << c.command << " with " << c.menus.size() << " menus";
  }
  gDesignProcessNumber = 0;  // the main task stands for the design process
  BarWith({});
  EXPECT_EQ(fApplication.GetMenuCodeForCommand(FourCC("QUIT")), kDefaultQuitChoice);
  EXPECT_EQ(fApplication.GetMenuCodeForCommand(FourCC("DUPL")), MakeMenuCode(1500, 9));
}

TEST_F(CommandDispatcherTest, AMenuSelectionWithoutCommandPostsOtbrWithTheMenuCode) {
  std::vector<std::tuple<uint32_t, int16_t, intptr_t>> messages;
  RunInProcess(2, [&] {
    fApplication.DoCommandTriggered(mosa::VString("CMD_MENU_SELECT"), int32_t(MakeMenuCode(2000, 3)));
    fApplication.DoCommandTriggered(mosa::VString("CMD_MENU_SELECT"), int32_t(MakeMenuCode(1502, 6)));
    messages = Messages(1);  // the process of the front window: the first one without windows
  });
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], std::make_tuple(FourCC("oTBR"), int16_t(0), intptr_t(MakeMenuCode(2000, 3))));
  EXPECT_EQ(messages[1], std::make_tuple(FourCC("WEBS"), int16_t(0), intptr_t(0)));
  // A process with custom menus runs every menu item itself.
  fManager.own[1] = VTaskTreeMenuBar{1, mosa::VString("Main")};
  ResetScheduler();
  RunInProcess(2, [&] {
    fApplication.DoCommandTriggered(mosa::VString("CMD_MENU_SELECT"), int32_t(MakeMenuCode(1502, 6)));
    messages = Messages(1);
  });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::make_tuple(FourCC("oTBR"), int16_t(0), intptr_t(MakeMenuCode(1502, 6))));
}

TEST_F(CommandDispatcherTest, CommandsOfTheFrontWindowAndTheDesignProcessGoToTheirProcess) {
  int32_t owner = 1;
  GetApplicationCommandHooks().activatedWindowOwner = [&] { return owner; };
  std::vector<bool> answers;
  std::vector<std::tuple<uint32_t, int16_t, intptr_t>> toOne, toTwo;
  int ran = 0;
  GetApplicationCommandHooks().runCommand = [&](uint32_t, int16_t) { ++ran; };
  RunInProcess(2, [&] {
    answers.push_back(fApplication.DoApplicationCommand(FourCC("COPY"), 0, 0));  // posted to 1
    owner = -1;
    answers.push_back(fApplication.DoApplicationCommand(FourCC("COPY"), 0, 0));  // nothing
    owner = 2;
    answers.push_back(fApplication.DoApplicationCommand(FourCC("COPY"), 0, 0));  // the core runs it
    gDesignProcessNumber = 1;
    answers.push_back(fApplication.DoApplicationCommand(FourCC("NWFM"), 0, 0));  // posted to 1
    answers.push_back(fApplication.DoApplicationCommand(FourCC("QUIT"), -2, 0));  // posted to 1
    gDesignProcessNumber = 2;
    answers.push_back(fApplication.DoApplicationCommand(FourCC("NWFM"), 0, 0));  // its own handler
    toOne = Messages(1);
    toTwo = Messages(2);
  });
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, true, false}));
  EXPECT_EQ(ran, 1);
  ASSERT_EQ(toOne.size(), 3u);
  EXPECT_EQ(std::get<0>(toOne[0]), FourCC("COPY"));
  EXPECT_EQ(std::get<0>(toOne[1]), FourCC("NWFM"));
  EXPECT_EQ(toOne[2], std::make_tuple(FourCC("QUIT"), int16_t(-2), intptr_t(0)));
  EXPECT_TRUE(toTwo.empty());
  EXPECT_FALSE(fApplication.IsQuitting());
}

TEST_F(CommandDispatcherTest, EnableCommandGoesToQuitPreferencesOrTheCommandsItem) {
  MenuRef edit = Menu(1704, 10);
  BarWith({edit});
  bool changed = false;
  EXPECT_TRUE(fApplication.EnableCommand(FourCC("COPY"), false, &changed));
  EXPECT_FALSE(IsMenuItemEnabled(edit, 5));
  EXPECT_FALSE(fApplication.EnableCommand(FourCC("DUPL"), true, &changed));  // no item
  EXPECT_FALSE(changed);
  EXPECT_TRUE(fApplication.EnableCommand(FourCC("QUIT"), false, &changed));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(IsQuitCommandEnabled());
}

}  // namespace
