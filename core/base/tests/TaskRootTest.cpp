// Task root and messages: the queue, the windows, the state and the tip state.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/views/VTask.h"
#include "core/base/system/VTask_Root.h"
#include "core/views/VWindow.h"
#include "platform/wm/WindowServer.h"

using oldmosa::FindInList;
using oldmosa::PopMessage;
using oldmosa::VMessage;
using oldmosa::VObject;
using oldmosa::VTask_Root;

namespace {

// A task root whose engine operations do nothing.
class PlainTask : public VTask_Root {
 public:
  PlainTask() : VTask_Root(nullptr, 16000, 1) {}
  void Sleep(int32_t) override {}
  void Wake() override {}
  void Start() override {}
  void Freeze() override {}
};

// A window that counts its visits.
class CountingWindow : public oldmosa::VWindow {
 public:
  explicit CountingWindow(WindowRef ref) : VWindow(nullptr, ref) {}
  void Idle(bool flag) override { visits.push_back(flag); }
  std::vector<bool> visits;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { wm::WindowServer::shared().reset(); }
  void TearDown() override {
    for (WindowRef w : made_) DisposeWindow(w);
    wm::WindowServer::shared().reset();
  }
  WindowRef NewSystemWindow(bool shown) {
    Rect content = {50, 50, 150, 250};
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &content, &w), noErr);
    if (shown) ShowWindow(w);
    made_.push_back(w);
    return w;
  }
  std::vector<WindowRef> made_;
};

TEST(TaskRoot, MessagesLeaveTheQueueOldestFirst) {
  PlainTask task;
  EXPECT_EQ(PopMessage(&task), nullptr);
  EXPECT_EQ(task.GetMessages().GetCount(), 0);
  EXPECT_EQ(PopMessage(nullptr), nullptr);

  std::unique_ptr<VMessage> a(new VMessage(nullptr, 1, 0, 0)), b(new VMessage(nullptr, 2, 0, 0)),
      c(new VMessage(nullptr, 3, 0, 0));
  task.AddMessage(a.get());
  task.AddMessage(b.get());
  task.AddMessage(c.get());
  EXPECT_EQ(FindInList(&task.GetMessages(), b.get()), b.get());
  EXPECT_EQ(PopMessage(&task), a.get());
  EXPECT_EQ(FindInList(&task.GetMessages(), a.get()), nullptr);
  EXPECT_EQ(PopMessage(&task), b.get());
  EXPECT_EQ(PopMessage(&task), c.get());
  EXPECT_EQ(PopMessage(&task), nullptr);
  // Popped messages are the caller's: destroying them leaves nothing in the task.
}

TEST(TaskRoot, MessageCarriesPointerSizedParametersAndItsAnswer) {
  PlainTask target;
  const intptr_t pointer = reinterpret_cast<intptr_t>(&target);
  VMessage m(&target, -1996, pointer, 7);
  VObject* t = nullptr;
  intptr_t p1 = 0, p2 = 0;
  m.GetParams(t, p1, p2);
  EXPECT_EQ(t, &target);
  EXPECT_EQ(p1, -1996);
  EXPECT_EQ(p2, pointer);
  EXPECT_EQ(m.GetParam3(), 7);
  EXPECT_FALSE(m.IsAnswered());
  m.SetAnswer(0);
  EXPECT_TRUE(m.IsAnswered());
  EXPECT_EQ(m.GetAnswer(), 0);
}

TEST(TaskRoot, StateSettingsAndTips) {
  PlainTask task;
  EXPECT_EQ(task.GetState(), 0);
  EXPECT_EQ(task.GetStackSize(), 16000);
  EXPECT_EQ(task.GetFlag(), 1);
  EXPECT_FALSE(task.CallHook(0, 1, 2, 3));
  EXPECT_EQ(task.Stop(), &task);  // not running: answers at once
  EXPECT_EQ(task.GetState(), 5);

  oldmosa::VTask view(nullptr, nullptr, 0, false);
  EXPECT_EQ(view.GetStackSize(), 16000);
  EXPECT_EQ(view.Stop(), &view);
  EXPECT_EQ(view.GetState(), 5);

  oldmosa::VTip tip;
  tip.SetState(12);
  EXPECT_EQ(tip.GetState(), 12);
  EXPECT_EQ(oldmosa::GetTipDelay(), 30);
}

TEST_F(WindowTest, IdleWindowsVisitsOnlyVisibleWindowsInOrder) {
  PlainTask task;
  CountingWindow shown1(NewSystemWindow(true)), hidden(NewSystemWindow(false)), shown2(NewSystemWindow(true));
  PlainTask notAWindow;
  task.AddWindow(&shown1);
  task.AddWindow(&hidden);
  task.AddWindow(&notAWindow);
  task.AddWindow(&shown2);
  task.IdleWindows();
  EXPECT_EQ(shown1.visits, std::vector<bool>{false});
  EXPECT_TRUE(hidden.visits.empty());
  EXPECT_EQ(shown2.visits, std::vector<bool>{false});

  task.RemoveWindow(&shown1);  // kept alive, out of the list
  EXPECT_EQ(FindInList(&task.GetWindows(), &shown1), nullptr);
  task.IdleWindows();
  EXPECT_EQ(shown1.visits.size(), 1u);
  EXPECT_EQ(shown2.visits.size(), 2u);
}

}  // namespace
