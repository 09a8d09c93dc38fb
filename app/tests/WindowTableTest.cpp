// The window table: growth and slot reuse, levels, the activation rule, front-window queries,
// palettes and the windows of a process, over the headless window server.
#include <gtest/gtest.h>

#include <vector>

#include "app/windows/WindowKinds.h"
#include "app/windows/WindowTable.h"
#include "core/base/system/ToolboxHost.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/task/TickClock.h"
#include "platform/wm/WindowServer.h"

namespace {

class WindowTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    zk::task::TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    InstallWindowTable();
    RegisterCoreWindowKinds();
  }
  void TearDown() override {
    UnregisterWindowKinds();
    RemoveProcessScheduler();
    RemoveWindowTable();
    zk::task::TickClock::UseReal();
    wm::WindowServer::shared().reset();
  }
  WindowRef NewWindow(WindowClass cls, bool visible = true) {
    Rect content{100, 100, 300, 400};
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(cls, 0, &content, &w), noErr);
    if (visible) ShowWindow(w);
    return w;
  }
};

TEST_F(WindowTableTest, AnEleventhRegistrationGrowsTheTableTo20AndAFreedSlotIsReused) {
  std::vector<WindowRef> windows;
  for (int i = 0; i < 10; ++i) {
    windows.push_back(NewWindow(kDocumentWindowClass));
    RegisterWindowInfo(windows.back(), i, 0);
  }
  EXPECT_EQ(GetWindowTableCapacity(), 10);
  windows.push_back(NewWindow(kFloatingWindowClass));
  RegisterWindowInfo(windows.back(), 10, 0);
  EXPECT_EQ(GetWindowTableCapacity(), 20);
  EXPECT_EQ(GetWindowTableCount(), 11);
  // Every record kept its contents through the growth.
  for (int i = 0; i < 11; ++i) {
    WindowInfo copy;
    ASSERT_TRUE(CopyWindowInfo(windows[size_t(i)], copy));
    EXPECT_EQ(copy.owner, i);
    EXPECT_EQ(copy.level, i < 10 ? 1 : 3);
    EXPECT_EQ(copy.slotUses, 1);
  }
  // A twelfth after the first was unregistered takes slot 1 again, its use count kept.
  UnregisterWindow(windows[0]);
  WindowRef twelfth = NewWindow(kDocumentWindowClass);
  RegisterWindowInfo(twelfth, 3, 0);
  EXPECT_EQ(GetWindowTableCount(), 11);
  ASSERT_NE(GetWindowTableRecord(0), nullptr);
  EXPECT_EQ(GetWindowTableRecord(0)->window, twelfth);
  EXPECT_EQ(GetWindowTableRecord(0)->slotUses, 2);
}

TEST_F(WindowTableTest, ARegisteredWindowRegisteredAgainOnlyChangesOwnerAndLevel) {
  WindowRef w = NewWindow(kDocumentWindowClass);
  RegisterWindowInfo(w, 2, 0);
  SetWindowKind(w, mosa::FourCC("FORM"), mosa::FourCC("PROC"));
  SetWindowCounted(w, false);
  RegisterWindowInfo(w, 5, 4);
  WindowInfo copy;
  ASSERT_TRUE(CopyWindowInfo(w, copy));
  EXPECT_EQ(copy.owner, 5);
  EXPECT_EQ(copy.level, 4);
  EXPECT_EQ(copy.kindCode, mosa::FourCC("FORM"));
  EXPECT_EQ(copy.paletteKey, mosa::FourCC("PROC"));
  EXPECT_EQ(copy.designKind, 1);
  EXPECT_EQ(copy.counted, 0);
  EXPECT_NE(copy.updateHandler, nullptr);
  // An unregistered window copies as zeroes with level 1.
  WindowInfo none;
  EXPECT_FALSE(CopyWindowInfo(NewWindow(kDocumentWindowClass), none));
  EXPECT_EQ(none.level, 1);
}

TEST_F(WindowTableTest, LevelsComeFromTheClassAndTheNextLevelIsOneShot) {
  struct Case {
    WindowClass cls;
    int32_t level;
    uint8_t counted;
  };
  const Case cases[] = {{kDocumentWindowClass, 1, 1}, {kPlainWindowClass, 1, 1},   {kToolbarWindowClass, 2, 0},
                        {kFloatingWindowClass, 3, 1}, {kModalWindowClass, 4, 1},   {kMovableAlertWindowClass, 4, 1},
                        {kSheetWindowClass, 4, 1},    {kHelpWindowClass, 8, 0},    {kUtilityWindowClass, 9, 0},
                        {kOverlayWindowClass, 0, 0}};
  for (const Case& c : cases) {
    WindowRef w = NewWindow(c.cls);
    EXPECT_EQ(GetWindowLevel(w), c.level) << c.cls;
    RegisterWindowInfo(w, 0, 0);
    WindowInfo copy;
    ASSERT_TRUE(CopyWindowInfo(w, copy));
    EXPECT_EQ(copy.counted, c.counted) << c.cls;
  }
  SetNextWindowLevel(6);
  EXPECT_EQ(GetNextWindowLevel(), 4);
  WindowRef modal = NewWindow(kDocumentWindowClass);
  RegisterWindowInfo(modal, 0, 0);
  EXPECT_EQ(GetRegisteredWindowLevel(modal), 4);
  EXPECT_EQ(GetNextWindowLevel(), 0);
  WindowRef after = NewWindow(kDocumentWindowClass);
  RegisterWindowInfo(after, 0, 0);
  EXPECT_EQ(GetRegisteredWindowLevel(after), 1);
  // The toolbox host's next level reaches the table.
  oldmosa::GetToolboxHost().SetNextWindowLevel(6);
  EXPECT_EQ(GetNextWindowLevel(), 4);
}

TEST_F(WindowTableTest, AWindowBehindAVisibleCountedWindowOfALowerLevelIsRefusedActivation) {
  struct Case {
    const char* name;
    WindowClass front;
    WindowClass back;
    bool allowed;
  };
  const Case cases[] = {
      {"level 4 behind level 1", kDocumentWindowClass, kModalWindowClass, false},
      {"level 4 behind level 3", kFloatingWindowClass, kModalWindowClass, false},
      {"level 1 behind level 4", kModalWindowClass, kDocumentWindowClass, true},
      {"level 4 behind a tool bar (uncounted)", kToolbarWindowClass, kModalWindowClass, true},
      {"level 4 behind a utility (uncounted)", kUtilityWindowClass, kModalWindowClass, true},
  };
  for (const Case& c : cases) {
    wm::WindowServer::shared().reset();
    RemoveWindowTable();
    InstallWindowTable();
    WindowRef back = NewWindow(c.back);
    WindowRef front = NewWindow(c.front);
    RegisterWindowInfo(back, 0, 0);
    RegisterWindowInfo(front, 0, 0);
    // Window order follows the server's layers; put the "front" window first in the list.
    SetWindowGroup(front, GetWindowGroupOfClass(kHelpWindowClass));
    ASSERT_EQ(FrontWindow(), front) << c.name;
    EXPECT_EQ(ActivateWindowIfAllowed(back, false), c.allowed) << c.name;
    EXPECT_EQ(IsWindowActivated(back), c.allowed) << c.name;
  }
}

TEST_F(WindowTableTest, ActivationMovesTheFlagAndRefusesInvisibleAndAlreadyActiveWindows) {
  WindowRef a = NewWindow(kDocumentWindowClass);
  WindowRef b = NewWindow(kDocumentWindowClass);
  WindowRef hidden = NewWindow(kDocumentWindowClass, false);
  for (WindowRef w : {a, b, hidden}) RegisterWindowInfo(w, 0, 0);
  EXPECT_FALSE(ActivateWindowIfAllowed(nullptr, false));
  EXPECT_FALSE(ActivateWindowIfAllowed(hidden, false));
  EXPECT_TRUE(ActivateWindowIfAllowed(b, false));
  EXPECT_FALSE(ActivateWindowIfAllowed(b, false));  // already activated
  EXPECT_TRUE(ActivateWindowIfAllowed(a, false));
  EXPECT_TRUE(IsWindowActivated(a));
  EXPECT_FALSE(IsWindowActivated(b));
  EXPECT_EQ(FindActivatedWindow(), a);
  EXPECT_EQ(GetUserFocusWindow(), a);
  // An exclusive window is the only one allowed.
  WindowRef help = NewWindow(kHelpWindowClass);
  SetExclusiveWindow(help);
  EXPECT_FALSE(ActivateWindowIfAllowed(b, false));
  EXPECT_TRUE(ActivateWindowIfAllowed(help, false));
  EXPECT_TRUE(IsWindowActivated(help));
  EXPECT_FALSE(IsWindowActivated(a));
  SetExclusiveWindow(nullptr);
}

TEST_F(WindowTableTest, FrontQueriesSkipToolBarsAndModalWindowsBlockSelection) {
  WindowRef document = NewWindow(kDocumentWindowClass);
  WindowRef toolbar = NewWindow(kToolbarWindowClass);
  RegisterWindowInfo(document, 0, 0);
  RegisterWindowInfo(toolbar, 0, 0);
  SetWindowGroup(toolbar, GetWindowGroupOfClass(kHelpWindowClass));  // in front of everything
  ASSERT_EQ(FrontWindow(), toolbar);
  EXPECT_EQ(FrontWindowExceptToolBar(), document);
  EXPECT_EQ(oldmosa::GetToolboxHost().FrontWindowExceptToolBar(), document);
  EXPECT_EQ(FrontDocumentOrModalWindow(), document);
  WindowRef out = nullptr;
  EXPECT_EQ(GetFrontDocumentLevel(&out), 1);
  EXPECT_TRUE(CanSelectWindow(document));
  WindowRef modal = NewWindow(kModalWindowClass);
  RegisterWindowInfo(modal, 0, 0);
  EXPECT_FALSE(CanSelectWindow(document));
  EXPECT_FALSE(CanSelectWindow(nullptr));
  SetWindowKind(document, mosa::FourCC("DEBU"));
  EXPECT_TRUE(CanSelectWindow(document));
}

TEST_F(WindowTableTest, TheToolboxHostSeesOwnersLevelsAndTitles) {
  WindowRef w = NewWindow(kFloatingWindowClass);
  RegisterProcessWindow(w, 7);  // through the scheduler
  oldmosa::VWindowInfo info;
  ASSERT_TRUE(oldmosa::GetToolboxHost().FindWindowInfo(w, info));
  EXPECT_EQ(info.ownerProcess, 7);
  EXPECT_EQ(info.level, 3);
  EXPECT_EQ(GetWindowOwnerProcess(w), -1);  // 7 is no live process
  SetWindowTitleString(w, mosa::VString("Sales"));
  mosa::VString title;
  oldmosa::GetToolboxHost().GetWindowTitleString(w, title);
  EXPECT_EQ(title.ToUTF8(), "Sales");
  ForgetProcessWindow(w);
  EXPECT_FALSE(oldmosa::GetToolboxHost().FindWindowInfo(w, info));
}

TEST_F(WindowTableTest, PalettesFollowTheKindOfTheFrontWindow) {
  WindowRef form = NewWindow(kDocumentWindowClass);
  WindowRef formPalette = NewWindow(kFloatingWindowClass, false);
  WindowRef otherPalette = NewWindow(kFloatingWindowClass);
  RegisterWindowInfo(form, 0, 0);
  RegisterWindowInfo(formPalette, 0, 0);
  RegisterWindowInfo(otherPalette, 0, 0);
  SetWindowKind(form, mosa::FourCC("FORM"));
  SetWindowKind(formPalette, mosa::FourCC("USER"), mosa::FourCC("FORM"));
  SetWindowKind(otherPalette, mosa::FourCC("USER"), mosa::FourCC("PROC"));
  UpdatePaletteVisibility(true);
  EXPECT_TRUE(IsWindowVisible(formPalette));
  EXPECT_FALSE(IsWindowVisible(otherPalette));
  WindowInfo copy;
  CopyWindowInfo(otherPalette, copy);
  EXPECT_EQ(copy.hiddenAsPalette, 1);
  // In the background every palette hides.
  SetApplicationInBackground(true);
  UpdatePaletteVisibility(true);
  EXPECT_FALSE(IsWindowVisible(formPalette));
  SetApplicationInBackground(false);
}

TEST_F(WindowTableTest, WindowsOfAProcessAreHiddenShownAndClosed) {
  WindowRef a = NewWindow(kDocumentWindowClass);
  WindowRef b = NewWindow(kDocumentWindowClass);
  WindowRef main = NewWindow(kDocumentWindowClass);
  RegisterWindowInfo(a, 3, 0);
  RegisterWindowInfo(b, 3, 0);
  RegisterWindowInfo(main, 3, 0);
  EXPECT_EQ(HideWindowsOfProcess(1), 0);
  EXPECT_EQ(HideWindowsOfProcess(3), 0);
  EXPECT_FALSE(IsWindowVisible(a));
  ShowWindowsOfProcess(3);
  EXPECT_TRUE(IsWindowVisible(b));
  ::SetWindowKind(b, short(2));  // a dialog: nothing hidden
  EXPECT_EQ(HideWindowsOfProcess(3), -9948);
  EXPECT_TRUE(IsWindowVisible(a));
  // Closing: the main window leaves the table but stays open.
  SetApplicationMainWindow(main);
  CloseWindowsOfProcess(3);
  SetApplicationMainWindow(nullptr);
  EXPECT_EQ(GetRegisteredWindowLevel(a), 0);
  EXPECT_EQ(GetRegisteredWindowLevel(main), 0);
  EXPECT_TRUE(IsWindowVisible(main));
  bool listed = false;
  for (WindowRef w = FrontWindow(); w != nullptr; w = GetNextWindow(w)) listed = listed || w == a;
  EXPECT_FALSE(listed);
}

TEST_F(WindowTableTest, AnUnregisteredKindResolvesToTheDialogKind) {
  static int calls = 0;
  calls = 0;
  UnregisterWindowKinds();
  RegisterWindowKind(mosa::FourCC("DLZk"), [](WindowRef, intptr_t, int32_t, intptr_t, const void*) { ++calls; }, true);
  WindowRef w = NewWindow(kDocumentWindowClass);
  RegisterWindowInfo(w, 0, 0);
  SetWindowKind(w, mosa::FourCC("EXPL"));
  EXPECT_TRUE(SendWindowKindMessage(2, 0, w, nullptr));
  EXPECT_EQ(calls, 1);
  // Another process's window gets nothing.
  SetWindowOwnerProcess(w, 4);
  EXPECT_FALSE(SendWindowKindMessage(2, 0, w, nullptr));
  EXPECT_EQ(calls, 1);
}

}  // namespace
