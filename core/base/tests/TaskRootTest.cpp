// Task root and messages: the queue, the windows, and messages answered across fiber tasks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/views/VTask.h"
#include "core/base/system/VTask_Root.h"
#include "core/views/VWindow.h"
#include "core/base/values/EngineHostLink.h"
#include "platform/mosa/ipc/VTask.h"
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
  bool Run() override { return false; }
  void HostTaskCall() override {}
};

// A window that counts its visits.
class CountingWindow : public oldmosa::VWindow {
 public:
  explicit CountingWindow(WindowRef ref) : VWindow(ref) {}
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
  task.PostMessage(a.get());
  task.PostMessage(b.get());
  task.PostMessage(c.get());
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
  EXPECT_EQ(task.Abort(), &task);  // not running: answers at once
  EXPECT_EQ(task.GetState(), 5);

  oldmosa::VTask view(nullptr, mosa::VString("view"), 0, 1);
  EXPECT_EQ(view.GetStackSize(), 16000);
  EXPECT_EQ(view.Abort(), &view);
  EXPECT_EQ(view.GetState(), 5);

  oldmosa::VTip tip;
  tip.SetState(12);
  EXPECT_EQ(tip.GetState(), 12);
  EXPECT_EQ(oldmosa::GetTipDelay(), 30);
}

TEST_F(WindowTest, UpdateVisibleWindowsVisitsOnlyVisibleWindowsInOrder) {
  PlainTask task;
  CountingWindow shown1(NewSystemWindow(true)), hidden(NewSystemWindow(false)), shown2(NewSystemWindow(true));
  PlainTask notAWindow;
  task.AddWindow(&shown1);
  task.AddWindow(&hidden);
  task.AddWindow(&notAWindow);
  task.AddWindow(&shown2);
  task.UpdateVisibleWindows();
  EXPECT_EQ(shown1.visits, std::vector<bool>{false});
  EXPECT_TRUE(hidden.visits.empty());
  EXPECT_EQ(shown2.visits, std::vector<bool>{false});

  task.RemoveWindow(&shown1);  // kept alive, out of the list
  EXPECT_EQ(FindInList(&task.GetWindows(), &shown1), nullptr);
  task.UpdateVisibleWindows();
  EXPECT_EQ(shown1.visits.size(), 1u);
  EXPECT_EQ(shown2.visits.size(), 2u);
}

// ---- Messages between tasks

// A view task that records the codes it handles and answers twice the code.
class ReceiverTask : public oldmosa::VTask {
 public:
  ReceiverTask() : VTask(nullptr, mosa::VString("receiver"), 0, 1) {}
  ~ReceiverTask() override { Abort(); }
  std::vector<intptr_t> handled;

 protected:
  uint8_t HandleTaskMessage(VMessage* message) override {
    handled.push_back(message->GetParam1());
    return uint8_t(message->GetParam1() * 2);
  }
};

// A framework fiber task running a function.
struct Body {
  std::function<void()> run;
};
int32_t RunBody(mosa::VTask* task) {
  reinterpret_cast<Body*>(task->GetKindData())->run();
  return 0;
}
mosa::VRefPtr<mosa::VTask> StartFiber(Body* body) {
  mosa::VRefPtr<mosa::VTask> t(new mosa::VTask(nullptr, 256 * 1024, mosa::eTaskStyleFiber, RunBody));
  t->SetKindData(reinterpret_cast<intptr_t>(body));
  EXPECT_TRUE(t->Run());  // from the main task: runs until it first yields
  return t;
}
bool IsDead(mosa::VTask* t) { return t == nullptr || t->GetState() == mosa::eTaskStateDead; }

// The main task's loop: gives each live task a turn until those of `tasks` are dead (bounded).
bool DriveUntilDead(const std::vector<mosa::VTask*>& tasks, mosa::VTask* alsoRun = nullptr) {
  for (int pass = 0; pass < 1000; ++pass) {
    bool allDead = true;
    for (mosa::VTask* t : tasks) {
      if (IsDead(t)) continue;
      allDead = false;
      mosa::VTaskMgr::Get()->YieldToFiber(t);
    }
    if (allDead) return true;
    if (!IsDead(alsoRun)) mosa::VTaskMgr::Get()->YieldToFiber(alsoRun);
  }
  return false;
}

TEST(TaskMessages, MessagesPostedWhileAnotherTaskRunsAreAnsweredInOrder) {
  ReceiverTask receiver;
  ASSERT_TRUE(receiver.Run());
  ASSERT_TRUE(receiver.IsRunning());

  std::unique_ptr<VMessage> m1(new VMessage(nullptr, 1, 0, 0)), m2(new VMessage(nullptr, 2, 0, 0)),
      m3(new VMessage(nullptr, 3, 0, 0)), m4(new VMessage(nullptr, 4, 0, 0));
  bool answered2 = false, answered3 = false, firstAnsweredBeforeSecond = false;
  Body a{[&] {
    receiver.PostMessage(m1.get());  // not waited for
    answered2 = receiver.PostMessageAndWait(m2.get());
    firstAnsweredBeforeSecond = m1->IsAnswered();
  }};
  Body b{[&] { answered3 = receiver.PostMessageAndWait(m3.get()); }};
  auto ta = StartFiber(&a);  // posts 1 and 2, then waits
  auto tb = StartFiber(&b);  // posts 3, then waits
  EXPECT_TRUE(receiver.handled.empty());  // the receiver has not run yet
  ASSERT_TRUE(DriveUntilDead({ta.Get(), tb.Get()}, receiver.GetEngineTask()));
  EXPECT_TRUE(answered2);
  EXPECT_TRUE(answered3);
  EXPECT_TRUE(firstAnsweredBeforeSecond);
  EXPECT_EQ(m2->GetAnswer(), 4);
  EXPECT_EQ(m3->GetAnswer(), 6);

  // From the main task too: it runs the receiver until the answer comes.
  EXPECT_TRUE(receiver.PostMessageAndWait(m4.get()));
  EXPECT_EQ(m4->GetAnswer(), 8);
  EXPECT_EQ(receiver.handled, (std::vector<intptr_t>{1, 2, 3, 4}));

  receiver.Abort();
  EXPECT_TRUE(IsDead(receiver.GetEngineTask()));
  EXPECT_EQ(receiver.GetState(), 5);
}

TEST(TaskMessages, AbortWaitsForTheEndWhereQueuedMessagesAreHandledSaveCode994) {
  ReceiverTask receiver;
  ASSERT_TRUE(receiver.Run());
  std::unique_ptr<VMessage> normal(new VMessage(nullptr, 7, 0, 0));
  std::unique_ptr<VMessage> skipped(new VMessage(nullptr, oldmosa::kMessageNotHandledAtEnd, 0, 0));
  int results[2] = {-1, -1};
  Body s1{[&] { results[0] = receiver.PostMessageAndWait(normal.get()); }};
  Body s2{[&] { results[1] = receiver.PostMessageAndWait(skipped.get()); }};
  auto t1 = StartFiber(&s1);
  auto t2 = StartFiber(&s2);
  ASSERT_EQ(receiver.GetMessages().GetCount(), 2);

  EXPECT_EQ(receiver.Abort(), &receiver);  // returns once the engine task has ended
  EXPECT_TRUE(IsDead(receiver.GetEngineTask()));
  EXPECT_EQ(receiver.handled, (std::vector<intptr_t>{7}));
  EXPECT_EQ(receiver.GetMessages().GetCount(), 0);

  ASSERT_TRUE(DriveUntilDead({t1.Get(), t2.Get()}));
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(normal->GetAnswer(), 14);
  EXPECT_EQ(results[1], 0);  // the sender stops waiting when the task is gone
  EXPECT_FALSE(skipped->IsAnswered());

  // A task that is not running takes no message to wait for.
  std::unique_ptr<VMessage> late(new VMessage(nullptr, 9, 0, 0));
  EXPECT_FALSE(receiver.PostMessageAndWait(late.get()));
  EXPECT_EQ(receiver.GetMessages().GetCount(), 0);
  EXPECT_FALSE(receiver.Run());  // runs once only
}

// Host call-back selectors of the view task.
struct HostCall {
  int16_t selector;
  intptr_t handle;
};
std::vector<HostCall> gHostCalls;
int16_t RecordHost(int16_t selector, PluginCallBlock* block) {
  gHostCalls.push_back({selector, block->handle});
  return 0;
}

TEST_F(WindowTest, ViewTaskTellsTheHostOfItselfAndOfItsVisibleWindows) {
  gHostCalls.clear();
  oldmosa::SetHostEntries(RecordHost, nullptr);
  ReceiverTask task;
  ASSERT_TRUE(task.Run());
  task.HostTaskCall();
  CountingWindow shown(NewSystemWindow(true)), hidden(NewSystemWindow(false));
  task.AddWindow(&shown);
  task.AddWindow(&hidden);
  task.ShowHideWindows(false);
  task.ShowHideWindows(true);
  oldmosa::SetHostEntries(nullptr, nullptr);
  task.Abort();
  ASSERT_EQ(gHostCalls.size(), 3u);
  EXPECT_EQ(gHostCalls[0].selector, -87);
  EXPECT_EQ(gHostCalls[0].handle, reinterpret_cast<intptr_t>(task.GetEngineTask()));
  EXPECT_EQ(gHostCalls[1].selector, -689);
  EXPECT_EQ(gHostCalls[1].handle, reinterpret_cast<intptr_t>(shown.GetWindowRef()));
  EXPECT_EQ(gHostCalls[2].selector, -688);
}

}  // namespace
