// The application tool bar's mode, height, window and refresh rules.
#include <gtest/gtest.h>

#include "app/prefs/ZkPreferenceKeys.h"
#include "app/services/ToolBarZk.h"
#include "core/controls/ScreenPlacement.h"

namespace {

class FakeToolBarEnvironment : public IToolBarEnvironment {
public:
  int32_t GetCurrentProcess() override { return current; }
  int32_t GetFrontProcess() override { return front; }
  bool IsDatabaseOpen() override { return open; }
  bool IsApplicationMode() override { return application; }
  int32_t GetDesignProcess() override { return 2; }
  int32_t GetTimerProcess() override { return 3; }
  uint32_t GetTicks() override { return ticks; }
  void PostToMainProcess(uint32_t code, int16_t kind) override { posted.push_back({code, kind}); }
  int16_t GetMenuBarHeight() override { return 22; }
  Rect GetMainScreenBounds() override { return Rect{0, 0, 768, 1024}; }
  WindowRef CreateToolBarWindow(const Rect& bounds) override {
    created = bounds;
    ++windowsMade;
    return reinterpret_cast<WindowRef>(&windowStorage);
  }
  void ShowToolBarWindow(WindowRef) override { visible = true; }
  void HideToolBarWindow(WindowRef) override { visible = false; }
  void CloseToolBarWindow(WindowRef) override { visible = false; }
  bool IsToolBarWindowVisible(WindowRef) override { return visible; }
  bool GetWindowKind(WindowRef window, uint32_t& kind) override {
    kind = *reinterpret_cast<uint32_t*>(window);
    return true;
  }

  int32_t current = 1, front = 5;
  bool open = true, application = true, visible = false;
  uint32_t ticks = 1000;
  int windowsMade = 0;
  int windowStorage = 0;
  Rect created{};
  std::vector<std::pair<uint32_t, int16_t>> posted;
};

TEST(ToolBarZkTest, HeightFollowsPreferenceAndMode) {
  FakeToolBarEnvironment environment;
  ToolBarZk toolbar(&environment);
  // Preference off: 0 for every process and mode.
  toolbar.LoadDisplayPreference(nullptr);
  for (int32_t process : {0, 1, 2, 3, 5}) {
    environment.current = process;
    EXPECT_EQ(toolbar.GetHeight(), 0) << process;
  }
  environment.current = 1;
  toolbar.UpdateForFrontProcess();
  EXPECT_EQ(toolbar.GetMode(), 1);
  EXPECT_FALSE(toolbar.IsVisible());
  EXPECT_EQ(toolbar.GetHeight(), 0);

  // On, in mode 1: 30, and the window spans the main screen below the menu bar.
  toolbar.SetDisplayPreference(true, false);
  toolbar.UpdateForFrontProcess();
  EXPECT_EQ(toolbar.GetHeight(), kApplicationToolBarHeight);
  EXPECT_TRUE(toolbar.IsVisible());
  EXPECT_EQ(environment.created.top, 22);
  EXPECT_EQ(environment.created.bottom, 22 + 30);
  EXPECT_EQ(environment.created.left, 0);
  EXPECT_EQ(environment.created.right, 1024);
  // The design process and the timer process have no application tool bar.
  environment.current = 2;
  EXPECT_EQ(toolbar.GetHeight(), 0);
  environment.current = 3;
  EXPECT_EQ(toolbar.GetHeight(), 0);
  environment.open = false;
  environment.current = 5;
  EXPECT_EQ(toolbar.GetHeight(), 0);
}

TEST(ToolBarZkTest, OtherProcessesPostToTheMainProcess) {
  FakeToolBarEnvironment environment;
  ToolBarZk toolbar(&environment);
  environment.current = 4;
  toolbar.UpdateForFrontProcess();
  ASSERT_EQ(environment.posted.size(), 1u);
  EXPECT_EQ(environment.posted[0].first, kToolBarMessage);
  EXPECT_EQ(environment.posted[0].second, 0);
  EXPECT_EQ(toolbar.GetMode(), -1);  // nothing changed here
  // The main process runs the message.
  environment.current = 1;
  toolbar.HandleMessage(kToolBarMessage, 0);
  EXPECT_EQ(toolbar.GetMode(), 1);
}

TEST(ToolBarZkTest, RefreshWorksOncePerThirtyTicks) {
  FakeToolBarEnvironment environment;
  ToolBarZk toolbar(&environment);
  toolbar.SetDisplayPreference(true, false);
  toolbar.UpdateForFrontProcess();
  const int32_t updates = toolbar.CountItemUpdates();
  environment.ticks += 100;
  toolbar.Refresh(false);
  EXPECT_EQ(toolbar.CountItemUpdates(), updates + 1);
  environment.ticks += 10;
  toolbar.Refresh(false);
  EXPECT_EQ(toolbar.CountItemUpdates(), updates + 1);
  toolbar.Refresh(true);
  EXPECT_EQ(toolbar.CountItemUpdates(), updates + 2);
}

TEST(ToolBarZkTest, ContextSignalOnKindChanges) {
  FakeToolBarEnvironment environment;
  environment.application = false;
  environment.front = 1;
  ToolBarZk toolbar(&environment);
  std::vector<int32_t> contexts;
  toolbar.GetContextSignal().Connect([&contexts](int32_t context) { contexts.push_back(context); });
  toolbar.UpdateForFrontProcess();
  ASSERT_EQ(toolbar.GetMode(), 0);
  uint32_t form = 0x464F524D, proc = 0x50524F43, proc2 = 0x50524F43;
  toolbar.UpdateContextForWindow(reinterpret_cast<WindowRef>(&form));
  toolbar.UpdateContextForWindow(reinterpret_cast<WindowRef>(&proc));
  toolbar.UpdateContextForWindow(reinterpret_cast<WindowRef>(&proc2));
  EXPECT_EQ(contexts, (std::vector<int32_t>{4, 3}));
}

TEST(ToolBarZkTest, InstalledToolBarGivesTheRoomItTakes) {
  FakeToolBarEnvironment environment;
  auto* toolbar = new ToolBarZk(&environment);
  VZkToolbar::Set(toolbar);
  EXPECT_EQ(VZkToolbar::Get()->GetToolBarZk(), toolbar);
  EXPECT_EQ(oldmosa::GetDesignToolbarHeight(), 0);
  toolbar->SetDisplayPreference(true, true);
  toolbar->UpdateForFrontProcess();
  EXPECT_EQ(oldmosa::GetDesignToolbarHeight(), kApplicationToolBarHeight);
  toolbar->HideForQuit();
  EXPECT_EQ(oldmosa::GetDesignToolbarHeight(), 0);
  VZkToolbar::Set(nullptr);
}

}  // namespace
