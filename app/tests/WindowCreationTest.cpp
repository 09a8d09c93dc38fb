// Windows by type code (levels, classes, attributes, close boxes, sheets, constraints), the
// process window stack, form windows and their remembered positions, and the window helpers,
// over the headless window server.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "app/services/VZkToolbar.h"
#include "app/windows/WindowCreation.h"
#include "app/windows/WindowHelpers.h"
#include "app/windows/WindowKinds.h"
#include "app/windows/WindowTable.h"
#include "platform/wm/InputScript.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/task/TickClock.h"
#include "platform/wm/WindowServer.h"

namespace {

class TestToolbar : public VZkToolbar {
 public:
  TestToolbar(int16_t height, WindowRef window) : fHeight(height), fWindow(window) {}
  bool IsVisible() const override { return true; }
  int16_t GetHeight() const override { return fHeight; }
  WindowRef GetWindow() const override { return fWindow; }

 private:
  int16_t fHeight;
  WindowRef fWindow;
};

struct ProcessBody {
  std::function<void()> run;
  bool done = false;
};

void ProcessEntry(taskuser*, void* data) {
  auto* body = static_cast<ProcessBody*>(data);
  body->run();
  body->done = true;
}

class WindowCreationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    zk::task::TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    InstallWindowTable();
    RegisterCoreWindowKinds();
    SetWindowSystemVersionCode(9);
    ResetCreatedWindowCount();
  }
  void TearDown() override {
    VZkToolbar::Set(nullptr);
    SetFormWindowLoader(nullptr);
    SetFormPositionStore({});
    SetWindowPositionUserSource(nullptr);
    UnregisterWindowKinds();
    RemoveProcessScheduler();
    ReleaseProcessTable();
    RemoveWindowTable();
    zk::task::TickClock::UseReal();
    wm::WindowServer::shared().reset();
  }

  static WindowRef Create(int32_t type, int32_t level, uint32_t options, WindowRef sheetParent = nullptr,
                          Rect bounds = {100, 100, 300, 400}) {
    return CreateWindowOfType(bounds, mosa::VString("Title"), type, level, sheetParent, WindowInFront(), options, 8);
  }
  static WindowAttributes AttributesOf(WindowRef w) {
    WindowAttributes a = 0;
    GetWindowAttributes(w, &a);
    return a;
  }
  static WindowClass ClassOf(WindowRef w) {
    WindowClass c = 0;
    GetWindowClass(w, &c);
    return c;
  }
  static Rect Content(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
  }
  static Rect Structure(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowStructureRgn, &r);
    return r;
  }
  // Runs the body inside a language process until it ends.
  static bool RunInProcess(std::function<void()> run) {
    ProcessBody body{std::move(run)};
    auto* options = new VTaskStartupOptions(0, nullptr);
    const int32_t index = StartLanguageProcess(ProcessEntry, 256 * 1024, mosa::VString("windows"), 1, options,
                                               nullptr, nullptr, &body, nullptr);
    options->Release();
    if (index <= 0) return false;
    for (int i = 0; i < 3000 && !body.done; ++i) RunMainLoopStep(true, true);
    return body.done;
  }
};

TEST_F(WindowCreationTest, TheLevelOfATypeCodeComesFromItsRangeUnlessALevelIsGiven) {
  struct Case {
    int32_t type, level, expected;
  } cases[] = {{1, 0, 4},    {5, 0, 4},    {255, 0, 8},  {720, 0, 3},  {735, 0, 3}, {736, 0, 1},
               {1984, 0, 3}, {1999, 0, 3}, {1983, 0, 1}, {2000, 0, 1}, {0, 0, 1},   {8, 0, 1},
               {255, 2, 2},  {1, 9, 9}};
  for (const Case& c : cases)
    EXPECT_EQ(LevelForWindowType(c.type, c.level), c.expected) << c.type << " at " << c.level;
}

TEST_F(WindowCreationTest, EachTypeGetsItsClassAttributesAndRegisteredLevel) {
  struct Case {
    int32_t type, level;
    uint32_t options;
    WindowClass cls;
    WindowAttributes present, absent;
    int32_t registered;
  } cases[] = {
      // Type 255: exclusive, help class, never activates, no close box even when asked.
      {255, 0, 0x4, kHelpWindowClass, kWindowNoActivatesAttribute, kWindowCloseBoxAttribute, 8},
      // 1990 (bits 0x2 and 0x4): resizable with a zoom box; 1984 plain; 724 (bit 0x4) resizable.
      {1990, 0, 0, kFloatingWindowClass, kWindowResizableAttribute | kWindowHorizontalZoomAttribute,
       kWindowSideTitlebarAttribute, 3},
      {1984, 0, 0, kFloatingWindowClass, 0, kWindowResizableAttribute | kWindowFullZoomAttribute, 3},
      {724, 0, 0, kFloatingWindowClass, kWindowResizableAttribute, kWindowFullZoomAttribute, 3},
      {1992, 0, 0, kFloatingWindowClass, kWindowSideTitlebarAttribute, kWindowResizableAttribute, 3},
      // Type 1 with a close box asked: a modal window without one.
      {1, 0, 0x4, kModalWindowClass, 0, kWindowCloseBoxAttribute, 4},
      {5, 0, 0x4, kMovableModalWindowClass, 0, kWindowCloseBoxAttribute, 4},
      {7, 4, 0x4, kAlertWindowClass, 0, kWindowCloseBoxAttribute, 4},
      {9, 4, 0, kMovableAlertWindowClass, 0, kWindowCloseBoxAttribute, 4},
      {8, 4, 0x4, kMovableModalWindowClass,
       kWindowResizableAttribute | kWindowHorizontalZoomAttribute | kWindowCloseBoxAttribute, 0, 4},
      {0, 0, 0x4, kDocumentWindowClass,
       kWindowCollapseBoxAttribute | kWindowResizableAttribute | kWindowCloseBoxAttribute, kWindowFullZoomAttribute,
       1},
      {12, 0, 0, kDocumentWindowClass, kWindowCollapseBoxAttribute | kWindowHorizontalZoomAttribute,
       kWindowResizableAttribute | kWindowCloseBoxAttribute, 1},
      {0, 2, 0, kToolbarWindowClass, 0, kWindowNoActivatesAttribute, 2},
      {0, 2, 0x20, kFloatingWindowClass, kWindowNoTitleBarAttribute | kWindowNoActivatesAttribute, 0, 2},
      {3, 7, 0x4, kHelpWindowClass, kWindowCloseBoxAttribute, 0, 7},
      {0, 10, 0, kDocumentWindowClass, 0, kWindowCollapseBoxAttribute, 10},
      // No Cocoa window host: a Cocoa request still gives the Carbon-style window.
      {8, 0, 0x200, kDocumentWindowClass, kWindowResizableAttribute, 0, 1},
      // Options: compositing, textured, unified; live resize always.
      {0, 0, 0x8 | 0x10 | 0x100, kDocumentWindowClass,
       kWindowCompositingAttribute | kWindowMetalAttribute | kWindowNoTexturedContentSeparatorAttribute |
           kWindowToolbarButtonAttribute | kWindowUnifiedTitleAndToolbarAttribute | kWindowLiveResizeAttribute,
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " level " << c.level << " options " << c.options);
    WindowRef w = Create(c.type, c.level, c.options);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ClassOf(w), c.cls);
    EXPECT_EQ(AttributesOf(w) & c.present, c.present);
    EXPECT_EQ(AttributesOf(w) & c.absent, 0u);
    EXPECT_EQ(GetRegisteredWindowLevel(w), c.registered);
    EXPECT_EQ(HasCloseBox(w), (AttributesOf(w) & kWindowCloseBoxAttribute) != 0);
    EXPECT_EQ(GetWRefCon(w), 8);
    mosa::VString title;
    GetWindowTitleString(w, title);
    EXPECT_EQ(title.ToUTF8(), "Title");
  }
}

TEST_F(WindowCreationTest, AnExclusiveWindowShownInFrontIsNeverActivated) {
  WindowRef document = Create(8, 0, 0x2);
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(IsWindowActivated(document));
  WindowRef exclusive = Create(255, 0, 0x2 | 0x4);
  ASSERT_NE(exclusive, nullptr);
  EXPECT_TRUE(IsWindowVisible(exclusive));
  EXPECT_FALSE(IsWindowActivated(exclusive));
  EXPECT_FALSE(ActivateWindowIfAllowed(exclusive, true));
  EXPECT_TRUE(IsWindowActivated(document));
  EXPECT_FALSE(HasCloseBox(exclusive));
}

TEST_F(WindowCreationTest, ASheetTakesItsParentsLevelAndNeverHasACloseBox) {
  WindowRef parent = Create(1990, 0, 0);  // floating: level 3
  ASSERT_EQ(GetRegisteredWindowLevel(parent), 3);
  struct Case {
    int32_t type;
    WindowClass cls;
    bool resizable;
  } cases[] = {{0, kSheetWindowClass, true}, {8, kSheetWindowClass, true}, {5, kSheetAlertWindowClass, false},
               {1, kSheetAlertWindowClass, false}};
  for (const Case& c : cases) {
    WindowRef sheet = Create(c.type, 4, 0x4, parent);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(ClassOf(sheet), c.cls) << c.type;
    EXPECT_FALSE(HasCloseBox(sheet)) << c.type;
    EXPECT_EQ((AttributesOf(sheet) & kWindowResizableAttribute) != 0, c.resizable) << c.type;
    EXPECT_EQ(GetRegisteredWindowLevel(sheet), 3) << c.type;
    WindowInfo info;
    ASSERT_TRUE(CopyWindowInfo(sheet, info));
    EXPECT_EQ(info.sheetParent, parent);
  }
}

TEST_F(WindowCreationTest, TheCloseBoxRuleOfMovableModalWindowsFollowsTheSystemVersion) {
  struct Case {
    int32_t version;
    uint32_t options;
    bool byClass, classCloseBox;
  } cases[] = {
      {9, 0x4, true, true},   {10, 0x4, true, true},   {8, 0x4, false, false}, {8, 0x4 | 0x8, true, true},
      {7, 0x4, false, false}, {7, 0x4 | 0x8, true, false}, {7, 0, true, false},
  };
  for (int32_t type : {0, 8})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "type " << type << " version " << c.version << " options " << c.options);
      const WindowTypePlan plan = PlanWindowOfType(type, 4, false, c.options, c.version);
      EXPECT_EQ(plan.byClass, c.byClass);
      const bool hasClose = std::find(plan.attributes.begin(), plan.attributes.end(), 1) != plan.attributes.end();
      EXPECT_EQ(hasClose, c.classCloseBox);
      EXPECT_EQ(plan.attributes.back(), 0);
      if (!plan.byClass) {
        EXPECT_EQ(plan.definition, type);
        EXPECT_TRUE(plan.definitionCloseBox);
      }
    }
  // A fallback window gets its close box through the definition's creation call.
  SetWindowSystemVersionCode(8);
  WindowRef w = Create(8, 4, 0x4);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(HasCloseBox(w));
  EXPECT_EQ(GetRegisteredWindowLevel(w), 4);
}

TEST_F(WindowCreationTest, OtherTypesFallBackToTheirDefinitionNumber) {
  struct Case {
    int32_t type, level;
    int16_t definition;
    WindowClass groupClass;
  } cases[] = {{16, 1, 16, kDocumentWindowClass},   {3, 1, 3, kDocumentWindowClass},
               {1985, 1, 1057, kDocumentWindowClass}, {3, 3, 3, kFloatingWindowClass},
               {726, 1, 1062, kDocumentWindowClass}, {2, 4, 2, kAlertWindowClass},
               {4, 5, 4, kHelpWindowClass},           {5, 6, 5, kMovableModalWindowClass},
               {0, 9, 0, kUtilityWindowClass}};
  for (const Case& c : cases) {
    const WindowTypePlan plan = PlanWindowOfType(c.type, c.level, false, 0x4, 9);
    EXPECT_FALSE(plan.byClass) << c.type << " at " << c.level;
    EXPECT_EQ(plan.definition, c.definition) << c.type << " at " << c.level;
    EXPECT_EQ(plan.windowClass, c.groupClass) << c.type << " at " << c.level;
  }
  // The window joins the group of the table's class and keeps its title and reference constant.
  WindowRef help = Create(4, 5, 0);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(GetWindowGroup(help), GetWindowGroupOfClass(kHelpWindowClass));
  EXPECT_EQ(GetRegisteredWindowLevel(help), 5);
  Str255 title;
  GetWTitle(help, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Title");
  EXPECT_EQ(GetWRefCon(help), 8);
  // Level 6: in front of the alerts, registered as level 6.
  WindowRef grouped = Create(5, 6, 0);
  ASSERT_NE(grouped, nullptr);
  EXPECT_EQ(GetWindowGroup(grouped), GetWindowGroupOfClass(kAlertWindowClass));
  EXPECT_EQ(GetRegisteredWindowLevel(grouped), 6);
}

TEST_F(WindowCreationTest, AFailedCreationRegistersNothing) {
  const int32_t before = GetWindowTableCount();
  // A fallback whose bounds are missing cannot be made: NewCWindow answers null.
  EXPECT_EQ(NewCWindow(nullptr, nullptr, nullptr, false, 0, nullptr, false, 0), nullptr);
  EXPECT_EQ(GetWindowTableCount(), before);
}

TEST_F(WindowCreationTest, TheConstrainOptionKeepsWindowsOnTheScreenAndBelowTheToolBar) {
  // Off the bottom right: moved back inside the visible area.
  WindowRef off = Create(4, 0, 0x1, nullptr, {700, 900, 760, 1100});
  const Rect s = Structure(off);
  EXPECT_LE(s.right, 1024);
  EXPECT_LE(s.bottom, 768);
  EXPECT_EQ(s.right - s.left, 200);
  // Resizable without zoom and taller than the screen: its height cut to the visible area.
  WindowRef tall = Create(0, 0, 0x1, nullptr, {40, 10, 2000, 300});
  const Rect t = Structure(tall);
  EXPECT_EQ(t.top, 22);
  EXPECT_EQ(t.bottom - t.top, 768 - 22);
  // With zoom: constrained by the screen only (the same here), never below it.
  // A visible tool bar: a window whose top lies above its bottom moves 30 pixels down, and the
  // area of a resizable window loses the tool bar's height.
  Rect barBounds{22, 0, 72, 1024};
  WindowRef barWindow = nullptr;
  CreateNewWindow(kToolbarWindowClass, 0, &barBounds, &barWindow);
  VZkToolbar::Set(new TestToolbar(50, barWindow));
  WindowRef under = Create(4, 0, 0x1, nullptr, {60, 100, 200, 400});
  EXPECT_EQ(Content(under).top, 60 + 30);
  EXPECT_EQ(Content(under).left, 100);
  WindowRef below = Create(4, 0, 0x1, nullptr, {300, 100, 400, 400});
  EXPECT_EQ(Content(below).top, 300);
  WindowRef tallUnder = Create(0, 0, 0x1, nullptr, {100, 10, 2000, 300});
  EXPECT_EQ(Structure(tallUnder).bottom - Structure(tallUnder).top, 768 - 22 - 50);
}

TEST_F(WindowCreationTest, TheShowOptionShowsAndSelectsTheWindow) {
  WindowRef hidden = Create(8, 0, 0);
  EXPECT_FALSE(IsWindowVisible(hidden));
  WindowRef shown = Create(8, 0, 0x2);
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_EQ(FrontWindow(), shown);
  EXPECT_EQ(FrontNonFloatingWindowOf(), shown);
  // A dialog window: the next level, constrained, shown, with the close box asked.
  SetNextWindowLevel(4);
  WindowRef dialog = CreateDialogWindow({100, 100, 200, 300}, mosa::VString("D"), true, 8, true, 5);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ClassOf(dialog), kMovableModalWindowClass);
  EXPECT_TRUE(HasCloseBox(dialog));
  EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(WindowCreationTest, ResizeWindowToTheCurrentSizeAndOriginDoesNothing) {
  WindowRef w = Create(8, 0, 0x2, nullptr, {100, 100, 300, 400});
  const Rect all{0, 0, 200, 300};
  ValidWindowRect(w, &all);
  wm::Window* server = wm::WindowServer::shared().window(WindowRefToID(w));
  ASSERT_NE(server, nullptr);
  const Rect limits{50, 80, 32000, 32000};
  EXPECT_FALSE(ResizeWindowTo(w, limits, 300, 200, 100, 100));
  EXPECT_TRUE(server->update.empty());
  EXPECT_FALSE(server->updatePending);
  // Another size: resized, at least the minimum, and invalidated.
  EXPECT_TRUE(ResizeWindowTo(w, limits, 40, 30, 120, 110));
  const Rect c = Content(w);
  EXPECT_EQ(c.left, 120);
  EXPECT_EQ(c.top, 110);
  EXPECT_EQ(c.right - c.left, 80);
  EXPECT_EQ(c.bottom - c.top, 50);
  EXPECT_FALSE(server->update.empty());
}

TEST_F(WindowCreationTest, ResizingTheMainWindowTellsTheProcessLoop) {
  static int calls = 0;
  calls = 0;
  SetMainWindowGeometryChangedHook([] { ++calls; });
  WindowRef main = Create(8, 0, 0x2);
  WindowRef other = Create(8, 0, 0x2);
  SetApplicationMainWindow(main);
  EXPECT_TRUE(ResizeWindowTo(other, {0, 0, 0, 0}, 100, 100, 10, 40));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ResizeWindowTo(main, {0, 0, 0, 0}, 100, 100, 10, 40));
  EXPECT_EQ(calls, 1);
  ZoomProcessWindow(main, inZoomOut, 0, 0);
  EXPECT_EQ(calls, 2);
  SetApplicationMainWindow(nullptr);
  SetMainWindowGeometryChangedHook(nullptr);
}

TEST_F(WindowCreationTest, GrowingAndZoomingStayWithinTheLimitsAndTheScreen) {
  WindowRef w = Create(8, 0, 0x2, nullptr, {100, 100, 300, 400});
  // Grown from the grow box by the script, never below the minimum size.
  wm::WindowServer::shared().runScript(wm::InputScript().press(395, 295).moveTo(200, 150).release());
  EventRecord event{};
  for (int i = 0; i < 10 && !GetNextEvent(mDownMask, &event); ++i) {
  }
  ASSERT_EQ(event.what, mouseDown);
  EXPECT_TRUE(GrowWindowFromEvent(w, Rect{120, 150, 0, 0}, event));
  EXPECT_EQ(Content(w).right - Content(w).left, 150);
  EXPECT_EQ(Content(w).bottom - Content(w).top, 120);
  // Zoomed out to the ideal size, limited by the width given; zoomed in to the user state.
  const Rect before = Content(w);
  ZoomProcessWindow(w, inZoomOut, 500, 0);
  const Rect zoomed = Content(w);
  EXPECT_EQ(zoomed.right - zoomed.left, 500);
  EXPECT_EQ(zoomed.bottom - zoomed.top, 768 - 22 - (Structure(w).bottom - Structure(w).top - (zoomed.bottom - zoomed.top)));
  ZoomProcessWindow(w, inZoomIn, 0, 0);
  EXPECT_EQ(Content(w).left, before.left);
  EXPECT_EQ(Content(w).right, before.right);
}

TEST_F(WindowCreationTest, NewWindowRectStaggersNewWindowsAndCentresOnRequest) {
  Rect first{0, 0, 0, 0};
  NewWindowRect(first, 200, 100, false);
  EXPECT_EQ(first.left, 10);
  EXPECT_EQ(first.top, 22 + 10);
  Create(8, 0, 0, nullptr, first);
  Rect second{0, 0, 0, 0};
  NewWindowRect(second, 200, 100, false);
  Create(8, 0, 0, nullptr, second);
  Rect third{0, 0, 0, 0};
  NewWindowRect(third, 200, 100, false);
  EXPECT_EQ(third.left - first.left, 20);
  EXPECT_EQ(third.top - first.top, 36);
  EXPECT_EQ(third.right - third.left, 200);
  EXPECT_EQ(third.bottom - third.top, 100);
  // A rectangle on the screen is kept; a centred one sits in the middle of the area.
  Rect kept{200, 300, 400, 600};
  NewWindowRect(kept, 10, 10, true);
  EXPECT_EQ(kept.left, 300);
  EXPECT_EQ(kept.bottom, 400);
  Rect centred{0, 0, 0, 0};
  NewWindowRect(centred, 201, 101, true);
  EXPECT_EQ(centred.left, (1024 - 201) / 2);
  EXPECT_EQ(centred.top, 22 + (746 - 101) / 2);
  // Staggered past the screen: moved back so that its right and bottom stay inside.
  for (int i = 0; i < 60; ++i) Create(8, 0, 0);
  Rect late{0, 0, 0, 0};
  NewWindowRect(late, 200, 100, false);
  EXPECT_EQ(late.left, 10 + 10 * 62);
  EXPECT_EQ(late.bottom, 768);
  Rect wide{0, 0, 0, 0};
  NewWindowRect(wide, 900, 100, false);
  EXPECT_EQ(wide.right, 1024);
  EXPECT_EQ(wide.right - wide.left, 900);
}

TEST_F(WindowCreationTest, PlaceWindowRectCentresOrInsetsARectangleOffTheScreen) {
  Rect on{100, 100, 200, 200};
  PlaceWindowRect(on);
  EXPECT_EQ(on.left, 100);
  Rect off{-500, -500, -400, -300};
  PlaceWindowRect(off);
  EXPECT_EQ(off.left, (1024 - 200) / 2);
  EXPECT_EQ(off.top, 22 + (746 - 100) / 2);
  Rect huge{-10, -10, 2000, 3000};
  PlaceWindowRect(huge);
  EXPECT_EQ(huge.left, 10);
  EXPECT_EQ(huge.top, 32);
  Rect inverted{900, 900, 800, 800};  // negative sides count as 20
  PlaceWindowRect(inverted);
  EXPECT_EQ(inverted.right - inverted.left, 20);
  EXPECT_EQ(inverted.bottom - inverted.top, 20);
}

TEST_F(WindowCreationTest, AProcessStacksItsWindowsAndClosesThemDownToACount) {
  std::vector<WindowRef> made;
  bool ok = RunInProcess([&] {
    WindowCallContext block;
    taskuser* record = GetCurrentProcessRecord();
    ASSERT_NE(record, nullptr);
    record->windowStack.pendingTitle = mosa::VString("pending");
    record->windowStack.pendingPosition[0] = 5;
    WindowRef a = OpenProcessWindow(block, {100, 100, 200, 300}, 8, 0, false, mosa::VString("A"),
                                    mosa::VString("CloseA"), false, nullptr, 0);
    WindowRef b = OpenProcessWindow(block, {120, 120, 220, 320}, 32, 0, false, mosa::VString("B"), mosa::VString(),
                                    false, nullptr, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    made = {a, b};
    ProcessWindowStack& stack = record->windowStack;
    ASSERT_EQ(stack.entries.size(), 2u);
    EXPECT_EQ(stack.current, b);
    EXPECT_EQ(stack.entries[0].closeMethod.ToUTF8(), "CloseA");
    EXPECT_TRUE(stack.pendingTitle.IsEmpty());
    EXPECT_EQ(stack.pendingPosition[0], -1);
    // A close method gives the close box; no sheet parent shows the window; type 32 -1111.
    EXPECT_TRUE(HasCloseBox(a));
    EXPECT_FALSE(HasCloseBox(b));
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_EQ(GetWRefCon(a), 8);
    EXPECT_EQ(GetWRefCon(b), -1111);
    EXPECT_EQ(GetWindowOwnerProcess(a), GetCurrentProcessNumber());
    // Popping gives the current window back and makes the one below current.
    EXPECT_EQ(PopProcessWindow(), b);
    EXPECT_EQ(stack.current, a);
    CloseProcessWindow(b);
    // A current window that holds a form stops the closing.
    WindowRef c = OpenProcessWindow(block, {140, 140, 240, 340}, 8, 0, false, mosa::VString("C"), mosa::VString(),
                                    false, nullptr, 0);
    static int formContext = 0;
    SetWindowFormContext(&formContext, c);
    CloseProcessWindowsDownTo(1);
    EXPECT_EQ(stack.entries.size(), 2u);
    EXPECT_EQ(PopProcessWindow(), nullptr);
    SetWindowFormContext(nullptr, c);
    CloseProcessWindowsDownTo(1);
    EXPECT_TRUE(stack.entries.empty());
    EXPECT_EQ(stack.current, nullptr);
    EXPECT_EQ(PopProcessWindow(), nullptr);
  });
  ASSERT_TRUE(ok);
  // Every window of the stack was closed and forgotten.
  for (WindowRef w : made) {
    WindowInfo info;
    EXPECT_FALSE(CopyWindowInfo(w, info));
    EXPECT_EQ(wm::WindowServer::shared().window(WindowRefToID(w)), nullptr);
  }
}

TEST_F(WindowCreationTest, AProcessRunningItsDialogInItsOwnContextGetsTheWindowWithoutAStackEntry) {
  bool ok = RunInProcess([] {
    WindowCallContext block;
    block.dialogInOwnContext = true;
    WindowRef w = OpenProcessWindow(block, {100, 100, 200, 300}, 8, 0, true, mosa::VString("D"), mosa::VString(),
                                    false, nullptr, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(block.dialogWindow, w);
    EXPECT_TRUE(GetCurrentProcessRecord()->windowStack.entries.empty());
    EXPECT_FALSE(GetWindowModalTypeFlag());
    EXPECT_TRUE(IsWindowVisible(w));
  });
  ASSERT_TRUE(ok);
}

TEST_F(WindowCreationTest, FormWindowTypesMapToTheirFinalTypeAndLevel) {
  struct Case {
    int32_t formType;
    bool resizable;
    int32_t type, level;
    bool closeBox, modal, sheet;
  } cases[] = {
      {1, false, 1, 0, true, false, false},       {5, true, 8, 4, true, false, false},
      {5, false, 5, 4, true, false, false},       {32, true, 32, 8, false, false, false},
      {33, true, 8, 4, true, false, true},        {34, false, 1, 4, true, false, true},
      {720, true, 1990, 0, true, true, false},    {1984, false, 1984, 0, true, true, false},
      {8, true, 8, 0, true, false, false},        {4, false, 4, 0, true, false, false},
  };
  for (const Case& c : cases) {
    const FormWindowKind k = FormWindowKindOf(c.formType, c.resizable);
    EXPECT_EQ(k.type, c.type) << c.formType;
    EXPECT_EQ(k.level, c.level) << c.formType;
    EXPECT_EQ(k.closeBox, c.closeBox) << c.formType;
    EXPECT_EQ(k.modalTypeFlag, c.modal) << c.formType;
    EXPECT_EQ(k.sheetOfFormWindow, c.sheet) << c.formType;
  }
}

TEST_F(WindowCreationTest, FormWindowPositionsUseTheAreaAndTheMarginsOfTheFinalType) {
  const Rect area{72, 0, 768, 1024};
  struct Case {
    int32_t h, v, type;
    bool toolbar;
    int16_t left, top;
  } cases[] = {
      {kFormWindowLeft, kFormWindowTop, 1, true, 2, 74},
      {kFormWindowLeft, kFormWindowTop, 1, false, 2, 72},
      {kFormWindowRight, kFormWindowBottom, 8, true, 1024 - 301 - 4, 768 - 201 + 6},
      {kFormWindowRight, kFormWindowBottom, 4, false, 1024 - 301 - 4, 768 - 201 - 3},
      {kFormWindowLeft, kFormWindowBottom, 5, false, 2, 768 - 201 - 1},
      {kFormWindowLeft, kFormWindowBottom, 1990, true, 0, 768 - 201 + 7},
      {kFormWindowLeft, kFormWindowTop, 32, true, 0, 72},
      // Centred: halves truncated, no margin; explicit: h offset by the area, v not.
      {kFormWindowCentredH, kFormWindowCentredV, 8, true, 512 - 150, 72 + 348 - 100},
      {25, 40, 8, true, 25, 40},
  };
  for (const Case& c : cases) {
    const Rect r = ComputeFormWindowRect(area, 301, 201, c.h, c.v, c.type, c.toolbar);
    EXPECT_EQ(r.left, c.left) << c.h << "/" << c.v << " type " << c.type;
    EXPECT_EQ(r.top, c.top) << c.h << "/" << c.v << " type " << c.type;
    EXPECT_EQ(r.right - r.left, 301);
    EXPECT_EQ(r.bottom - r.top, 201);
  }
}

TEST_F(WindowCreationTest, RememberedPositionsAreFoundByUserInWholeEntriesOnly) {
  // Host order (little-endian) entries for users 2 and -3.
  std::vector<uint8_t> bytes = {2, 0, 10, 0, 20, 0, 110, 0, 220, 0, 0xFD, 0, 0xF6, 0xFF, 5, 0, 50, 0, 60, 0};
  Rect r{};
  ASSERT_TRUE(FindRememberedWindowRect(bytes, false, 2, r));
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.bottom, 110);
  EXPECT_EQ(r.right, 220);
  ASSERT_TRUE(FindRememberedWindowRect(bytes, false, -3, r));
  EXPECT_EQ(r.top, -10);
  EXPECT_FALSE(FindRememberedWindowRect(bytes, false, 4, r));
  // Swapped: big-endian fields.
  std::vector<uint8_t> swapped = {7, 0, 0, 10, 0, 20, 0, 110, 0, 220};
  ASSERT_TRUE(FindRememberedWindowRect(swapped, true, 7, r));
  EXPECT_EQ(r.right, 220);
  // A cut last entry is never read.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 19);
  EXPECT_FALSE(FindRememberedWindowRect(cut, false, -3, r));
  EXPECT_FALSE(FindRememberedWindowRect({}, false, 0, r));
}

TEST_F(WindowCreationTest, AFormWindowOpensSizedPlacedAndRememberedForItsForm) {
  static FormWindowFacts facts;
  facts = FormWindowFacts();
  facts.width = 300;
  facts.height = 200;
  facts.resizable = true;
  facts.title = mosa::VString("Form");
  facts.formId = 77;
  SetFormWindowLoader([](void* form, FormWindowFacts& out) {
    if (form == nullptr) return false;
    out = facts;
    return true;
  });
  static std::vector<int32_t> added;
  static std::vector<uint8_t> stored;
  static bool haveResource = false;
  added.clear();
  haveResource = false;
  SetFormPositionStore({[](int32_t, std::vector<uint8_t>& bytes, bool& swap) {
                          if (!haveResource) return false;
                          bytes = stored;
                          swap = false;
                          return true;
                        },
                        [](int32_t id) { added.push_back(id); }});
  SetWindowPositionUserSource([] { return 3; });
  int formToken = 0;
  bool ok = RunInProcess([&] {
    WindowCallContext block;
    EXPECT_EQ(OpenFormWindow(block, nullptr, 5, kFormWindowLeft, kFormWindowTop, true), nullptr);
    // Type 5 of a resizable form: type 8 at level 4. Placed at the top: its title bar, not its
    // content, starts at the area's top plus the margin.
    WindowRef w = OpenFormWindow(block, &formToken, 5, kFormWindowLeft, kFormWindowTop, true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ClassOf(w), kMovableModalWindowClass);
    EXPECT_EQ(GetRegisteredWindowLevel(w), 4);
    EXPECT_TRUE(AttributesOf(w) & kWindowFullZoomAttribute);
    EXPECT_EQ(Structure(w).top, 22 - 2);  // no tool bar: margin top -2
    EXPECT_EQ(Structure(w).left, 3);
    EXPECT_EQ(Content(w).right - Content(w).left, 300);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], 77);
    // A remembered rectangle of the current user wins.
    stored = {3, 0, 0x90, 1, 0x2C, 1, 0x58, 2, 0xF4, 1};  // 400, 300, 600, 500
    haveResource = true;
    WindowRef again = OpenFormWindow(block, &formToken, 5, kFormWindowLeft, kFormWindowTop, true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Content(again).top, 400);
    EXPECT_EQ(Content(again).left, 300);
    EXPECT_EQ(added.size(), 1u);
    // Bits of the type: 0x2000 unified, 0x4000 compositing, 0x1000 compositing.
    WindowRef flagged = OpenFormWindow(block, &formToken, 0x2000 | 0x4000 | 8, 25, 40, false);
    ASSERT_NE(flagged, nullptr);
    EXPECT_TRUE(AttributesOf(flagged) & kWindowUnifiedTitleAndToolbarAttribute);
    EXPECT_TRUE(HasAttribute80000(flagged));
    EXPECT_EQ(Content(flagged).left, 25);
    EXPECT_EQ(Content(flagged).top, 40);
  });
  ASSERT_TRUE(ok);
}

TEST_F(WindowCreationTest, GreatestCommonDivisorFollowsEuclid) {
  struct Case {
    int32_t a, b, gcd;
  } cases[] = {{12, 18, 6}, {18, 12, 6}, {7, 0, 7}, {0, 7, 7}, {17, 5, 1}, {INT32_MIN, -1, -1}};
  for (const Case& c : cases) EXPECT_EQ(GreatestCommonDivisor(c.a, c.b), c.gcd) << c.a << ", " << c.b;
}

TEST_F(WindowCreationTest, ControlsInACompositingWindowReportTheSimulatedPartWithoutAnEvent) {
  WindowRef w = Create(8, 0, 0x2 | 0x8);
  ASSERT_TRUE(HasAttribute80000(w));
  Rect r{0, 200, 200, 216};
  ControlRef bar = nullptr;
  CreateScrollBarControl(w, &r, 50, 0, 100, 0, false, nullptr, &bar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(TrackControlInWindow(bar, Point{10, 205}, nullptr), 10);
  // Hiliting for an inactive window: inactive (255); for an active one without the flag: 0.
  HiliteControlForWindow(bar, true);
  EXPECT_EQ(GetControlHilite(bar), 255);
  HiliteControlForWindow(bar, false);
  EXPECT_EQ(GetControlHilite(bar), 0);
  DrawControlIfVisible(nullptr);
}

}  // namespace
