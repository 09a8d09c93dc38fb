// Tasks and their event loop on the virtual clock: the host runs each task's process as a fiber
// and feeds it the scripted user's events.
#include "core/views/VTask.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/graphics/VPainter.h"
#include "core/views/CurrentToolboxEvent.h"
#include "core/graphics/VRect.h"
#include "core/views/VKeySwitch.h"
#include "core/views/VTip.h"
#include "core/views/VWindow.h"
#include "core/views/tests/TaskHost.h"
#include "platform/gfx/Canvas.h"
#include "platform/wm/KeyCodes.h"
#include "platform/wm/ScreenRenderer.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {
namespace {

using test::EngineScope;
using test::TaskDelegate;
using test::TaskHost;

// A task that notes its hooks; its idle hook runs what the test sets.
class NotingTask : public VTask {
 public:
  NotingTask(const char* name, bool local) : VTask(nullptr, Name(name), 0, local) {}
  void OnStart() override { notes.push_back("start"); }
  void OnEnd() override { notes.push_back("end"); }
  void Idle() override {
    ++idles;
    if (onIdle) onIdle();
  }
  std::vector<std::string> notes;
  int idles = 0;
  std::function<void()> onIdle;

 private:
  static const VString* Name(const char* name) {
    static VStr<255> text;
    text.FromCString(name, kCharSet_Mac);
    return &text;
  }
};

// A window that notes the pointer, keys and its drawing.
class NotingWindow : public VWindow {
 public:
  using VWindow::VWindow;
  void MouseMoved(const VPoint& point, bool entered) override { moves.push_back(entered); }
  int32_t HandleKey(const VKeySwitch& key) override {
    keys.push_back(key.GetKeyCode());
    const CurrentToolboxEvent* current = GetCurrentToolboxEvent();
    eventKinds.push_back(current != nullptr ? int(current->kind) : -1);
    return 0;
  }
  std::vector<int> eventKinds;
  std::vector<bool> moves;
  std::vector<int16_t> keys;
};

// The owner of a window: notes the messages the window passes on.
struct Owner : VFrame {
  Owner() : VFrame(nullptr) {}
  bool HandleMessage(VFrame* sender, int32_t code, intptr_t) override {
    codes.push_back(code);
    return true;
  }
  std::vector<int32_t> codes;
};

// A frame filled with one colour.
class Swatch : public VFrame {
 public:
  Swatch(VView* parent, const VRect& r, uint32_t color) : VFrame(parent, &r), fColor(color) {}
  void DrawSelf(VPainter& painter) override {
    painter.SetFillColor(fColor);
    painter.FillRect(0, 0, GetWidth(), GetHeight());
  }

 private:
  uint32_t fColor;
};

class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    gTip = new VTip;
  }
  void TearDown() override {
    delete gTip;
    gTip = nullptr;
    wm::WindowServer::shared().reset();
  }
  // A shown window of the task at the content rectangle.
  static void Place(VWindow& window, VTask& task, int32_t x, int32_t y, int32_t w, int32_t h) {
    window.SetPosition(x, y, 0);
    window.SetSize(w, h, 0);
    window.SetController(&task);
    window.SetVisible(true);
  }
  static void Run(const wm::InputScript& script) { wm::WindowServer::shared().runScript(script); }
  TaskHost host;
  TaskDelegate delegate{host};
};

TEST_F(TaskTest, SleepAsksTheHostForTicksOfItsProcess) {
  NotingTask task("sleeper", false);
  task.Sleep(1000);
  task.Sleep(10);
  task.Sleep(17);
  std::vector<intptr_t> ticks;
  for (const auto& r : host.requests) {
    if (r.selector != 89) continue;
    ticks.push_back(r.block.param2);
    EXPECT_EQ(r.block.param1, 1);  // not started: the current process
  }
  EXPECT_EQ(ticks, (std::vector<intptr_t>{60, 0, 1}));
}

TEST_F(TaskTest, StartRunsTheProcessUntilItHasStartedAndStopWaitsForItsEnd) {
  EngineScope engine(&delegate);
  NotingTask task("palette", true);
  EXPECT_EQ(task.GetParentProcess(), 1);
  EXPECT_EQ(task.GetStackSize(), 16000);
  task.Start();
  EXPECT_EQ(task.GetProcess(), 5);
  EXPECT_EQ(task.notes, std::vector<std::string>{"start"});
  EXPECT_EQ(VEngineTaskRunner::GetCurrent(), nullptr);
  ASSERT_EQ(host.processNames.size(), 1u);
  EXPECT_EQ(host.processNames[0], u"$palette");
  for (const auto& r : host.requests) {
    if (r.selector != 158) continue;
    EXPECT_EQ(r.block.param1, kNativeProcedureCode);
    EXPECT_EQ(r.block.param3, -16000);
  }
  host.RunScript(3);
  EXPECT_GE(task.idles, 2);  // null events (the first turn only enters the wait)
  EXPECT_GE(host.Count(361), 3);
  EXPECT_EQ(task.GetState(), 0);

  EXPECT_EQ(task.Stop(), &task);
  EXPECT_EQ(task.GetState(), 5);
  EXPECT_EQ(task.GetProcess(), 0);
  EXPECT_EQ(task.notes, (std::vector<std::string>{"start", "end"}));
  EXPECT_EQ(host.Count(88), 1);  // woken
  EXPECT_EQ(host.Count(86), 1);  // the host's end of process
  EXPECT_FALSE(host.AnyAlive());
}

TEST_F(TaskTest, AFailingProcessStartEndsStartAtOnce) {
  EngineScope engine(&delegate);
  NotingTask task("nowhere", false);
  host.failNextStart = true;
  task.Start();  // returns: the start flag can never come
  EXPECT_LT(task.GetProcess(), 1);
  EXPECT_TRUE(task.notes.empty());
  EXPECT_EQ(VEngineTaskRunner::GetCurrent(), nullptr);
  EXPECT_EQ(task.Stop(), &task);  // nothing to wait for
  // Without the host's entries no process is asked for at all.
  NotingTask orphan("orphan", false);
  SetHostEntries(nullptr, nullptr);
  orphan.Start();
  EXPECT_EQ(orphan.GetProcess(), 0);
  SetHostEntries(&EngineCallZk, &EngineCallZkEx);
}

TEST_F(TaskTest, StopFromTheTasksOwnProcessReturnsAtOnce) {
  EngineScope engine(&delegate);
  NotingTask task("self", false);
  bool returned = false;
  int waitsAfterStop = -1;
  task.onIdle = [&] {
    const int before = host.Count(361);
    task.Stop();
    returned = true;
    waitsAfterStop = host.Count(361) - before;
  };
  task.Start();
  host.RunScript(4);
  EXPECT_TRUE(returned);
  EXPECT_EQ(waitsAfterStop, 0);  // no yielding inside Stop
  EXPECT_EQ(task.idles, 1);       // the loop ended after that event
  EXPECT_EQ(task.GetProcess(), 0);
  EXPECT_EQ(host.Count(88), 0);
  EXPECT_FALSE(host.AnyAlive());
}

TEST_F(TaskTest, TheFirstIdleEventAfterTheStartCountsAsAMove) {
  EngineScope engine(&delegate);
  NotingTask task("pointer", false);
  NotingWindow window(nullptr, kWindowKindDocument, false, false, false);
  Place(window, task, 100, 100, 200, 100);
  Run(wm::InputScript().moveTo(150, 150));
  wm::WindowServer::shared().poll();  // the pointer rests on the window before the start
  task.Start();
  host.RunScript(6);
  ASSERT_EQ(window.moves.size(), 1u);
  EXPECT_TRUE(window.moves[0]);
  // A real move is tracked again.
  Run(wm::InputScript().moveTo(160, 150));
  host.RunScript(3);
  EXPECT_EQ(window.moves.size(), 2u);
  task.Stop();
}

TEST_F(TaskTest, ACloseBoxReleasedOutsideSendsNoMessage) {
  EngineScope engine(&delegate);
  NotingTask task("closer", false);
  Owner owner;
  VWindow window(&owner, kWindowKindDocument, false, false, true);
  Place(window, task, 100, 100, 200, 100);
  task.Start();
  const wm::Rect box = wm::WindowServer::shared().window(WindowRefToID(window.GetWindowRef()))->partRect(inGoAway);
  const int32_t bx = (box.left + box.right) / 2, by = (box.top + box.bottom) / 2;
  Run(wm::InputScript().press(bx, by).moveTo(bx + 60, by + 80).release());
  host.RunScript(3);
  EXPECT_EQ(host.Count(683), 1);
  EXPECT_TRUE(owner.codes.empty());
  EXPECT_EQ(gTip->GetState(), 1);  // the press

  Run(wm::InputScript().press(bx, by).release());
  host.RunScript(3);
  EXPECT_EQ(host.Count(683), 2);
  EXPECT_EQ(owner.codes, std::vector<int32_t>{kMsgCloseRequest});
  task.Stop();
}

TEST_F(TaskTest, AKeyGoesToTheFirstWindowThatMayTakeTheFocusEvenBehind) {
  EngineScope engine(&delegate);
  NotingTask task("keys", false);
  NotingWindow back(nullptr, kWindowKindDocument, false, false, false);
  NotingWindow front(nullptr, kWindowKindDocument, false, false, false);
  Place(front, task, 50, 50, 100, 100);  // first in the task's list
  Place(back, task, 300, 50, 100, 100);
  SelectWindow(front.GetWindowRef());
  host.unfocusable.insert(front.GetWindowRef());
  task.Start();
  Run(wm::InputScript().key('a', wm::kVK_ANSI_A));
  host.RunScript(3);
  EXPECT_TRUE(front.keys.empty());
  EXPECT_EQ(back.keys, std::vector<int16_t>{'A'});
  EXPECT_EQ(back.eventKinds, std::vector<int>{keyDown});  // the event being handled
  EXPECT_EQ(GetCurrentToolboxEvent(), nullptr);
  EXPECT_EQ(gTip->GetState(), 1);

  host.unfocusable.clear();
  Run(wm::InputScript().key('b', wm::kVK_ANSI_B));
  host.RunScript(3);
  EXPECT_EQ(front.keys, std::vector<int16_t>{'B'});

  // With one window that may not take the focus the key is dropped.
  task.RemoveWindow(&back);
  host.unfocusable.insert(front.GetWindowRef());
  Run(wm::InputScript().key('c', wm::kVK_ANSI_C));
  host.RunScript(3);
  EXPECT_EQ(front.keys.size(), 1u);
  EXPECT_EQ(back.keys.size(), 1u);
  task.Stop();
}

TEST_F(TaskTest, ATasksWindowIsDrawnThroughItsUpdateEvent) {
  EngineScope engine(&delegate);
  NotingTask task("drawing", false);
  VWindow window(nullptr, kWindowKindDocument, false, false, true);
  VStr<255> title;
  title.FromCString("Task window", kCharSet_Mac);
  window.SetHelpText(title);
  VRect left(10, 10, 120, 80), right(150, 30, 120, 100);
  new Swatch(&window, left, 0x0000CC);   // red
  new Swatch(&window, right, 0xCC6600);  // blue
  Place(window, task, 120, 140, 300, 160);
  task.Start();
  host.RunScript(3);
  const wm::Window* system = wm::WindowServer::shared().window(WindowRefToID(window.GetWindowRef()));
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->canvas, nullptr);
  EXPECT_EQ(system->canvas->pixelAt(50, 50) & 0xFFFFFF, 0xCC0000u);
  EXPECT_EQ(system->canvas->pixelAt(200, 80) & 0xFFFFFF, 0x0066CCu);
  EXPECT_FALSE(system->updatePending);
  EXPECT_TRUE(wm::SaveScreenPNG(wm::WindowServer::shared(), "task-window.png"));
  std::FILE* f = std::fopen("task-window.png", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  task.Stop();
}

}  // namespace
}  // namespace oldmosa
