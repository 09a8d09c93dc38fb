// A host for the window and task tests: serves the window selectors over the headless window
// server, starts host processes as fiber tasks (-158), waits for events by polling the input
// timeline and yielding to the main task (-361), and keeps Unicode string records (-612, -614)
// and tips (-305). The engine delegate yields like the host's scheduler: a process yields to
// the main task, the main task gives every live process a turn. Every request is noted.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base/values/EngineHostLink.h"
#include "core/views/VEngine.h"
#include "core/views/tests/RecordingEngineDelegate.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/wm/WindowServer.h"
#include "plugins/host/PluginCallbacks.h"

namespace oldmosa::test {

class TaskHost {
 public:
  struct Request {
    uint16_t selector;
    PluginCallBlock block;  // as it arrived (the older part of a newer block)
  };
  struct Tip {
    int16_t rect[4];  // top, left, bottom, right
    std::u16string text;
    intptr_t h, v;
    int32_t tag;
  };

  TaskHost() {
    sCurrent = this;
    for (uint16_t s : kOlder) SetPluginCallbackService(s, &ServeOlder);
    for (uint16_t s : kNewer) SetPluginCallbackServiceEx(s, &ServeNewer);
    SetHostEntries(&EngineCallZk, &EngineCallZkEx);
  }
  ~TaskHost() {
    // Processes still running are ended.
    for (auto& p : fProcesses) {
      if (!Dead(p.task)) p.task->Kill();
    }
    for (int pass = 0; pass < 100 && AnyAlive(); ++pass) RunProcessesOnce();
    SetHostEntries(nullptr, nullptr);
    for (uint16_t s : kOlder) SetPluginCallbackService(s, nullptr);
    for (uint16_t s : kNewer) SetPluginCallbackServiceEx(s, nullptr);
    for (auto& p : fProcesses) p.task->Release();
    sCurrent = nullptr;
  }
  TaskHost(const TaskHost&) = delete;
  TaskHost& operator=(const TaskHost&) = delete;

  // ---- Scheduling
  // The number of the running process; 1 for the main task.
  int32_t CurrentProcess() const {
    mosa::VTask* me = mosa::VTask::GetCurrent();
    for (const auto& p : fProcesses)
      if (p.task == me) return p.number;
    return 1;
  }
  // A process gives the main task its turn; the main task gives each live process one.
  void YieldOnce() {
    mosa::VTask* me = mosa::VTask::GetCurrent();
    if (me != nullptr && me->IsFiber()) {
      mosa::VTaskMgr::Get()->Yield();
    } else {
      RunProcessesOnce();
    }
  }
  void RunProcessesOnce() {
    for (size_t i = 0; i < fProcesses.size(); ++i) {
      if (!Dead(fProcesses[i].task)) mosa::VTaskMgr::Get()->YieldToFiber(fProcesses[i].task);
    }
  }
  // Turns until the script is used up, then `after` more (each turn: one event per process).
  void RunScript(int after = 3) {
    for (int guard = 0; guard < 10000 && !wm::WindowServer::shared().scriptExhausted(); ++guard) RunProcessesOnce();
    for (int i = 0; i < after; ++i) RunProcessesOnce();
  }
  bool AnyAlive() const {
    for (const auto& p : fProcesses)
      if (!Dead(p.task)) return true;
    return false;
  }
  static bool Dead(mosa::VTask* t) { return t == nullptr || t->GetState() == mosa::eTaskStateDead; }

  // ---- What the test sets
  bool failNextStart = false;            // -158 answers 0 and error -1
  std::set<WindowRef> unfocusable;       // -422 answers false for these
  int32_t growAnswer = 0;                // -682's long answer
  int32_t printProcess = 0;              // -558's p1

  // ---- What the host saw
  std::vector<Request> requests;
  std::vector<Tip> tips;
  std::vector<std::u16string> processNames;
  std::set<int32_t> freedStrings;  // tags of records freed with -614
  std::vector<uint16_t> Selectors() const {
    std::vector<uint16_t> out;
    for (const Request& r : requests) out.push_back(r.selector);
    return out;
  }
  int Count(uint16_t selector) const {
    int n = 0;
    for (const Request& r : requests) n += r.selector == selector;
    return n;
  }

 private:
  struct Process {
    int32_t number;
    mosa::VTask* task;
  };
  static inline const uint16_t kOlder[] = {86, 87, 88, 89, 91, 92, 357, 360, 361, 418, 422, 558, 681, 682, 683,
                                           685, 688, 689, 691, 692};
  static inline const uint16_t kNewer[] = {158, 305, 612, 614};

  static int32_t ProcessEntry(mosa::VTask* task) {
    auto proc = reinterpret_cast<void (*)()>(task->GetKindData());
    proc();
    return 0;
  }

  static void ServeOlder(PluginCallbackCall& call) {
    sCurrent->Older(call.selector, *static_cast<PluginCallBlock*>(call.block));
  }
  static void ServeNewer(PluginCallbackCall& call) {
    sCurrent->Newer(call.selector, *static_cast<PluginCallBlockEx*>(call.block));
  }

  void Older(uint16_t selector, PluginCallBlock& b) {
    requests.push_back({selector, b});
    auto window = [](intptr_t word) { return reinterpret_cast<WindowRef>(word); };
    switch (selector) {
      case 86: b.error = -1; break;
      case 91: b.param1 = CurrentProcess(); break;
      case 360: b.param2 = 0; break;
      case 361: {
        // Other processes run meanwhile; then one poll of the timeline.
        YieldOnce();
        auto* event = reinterpret_cast<EventRecord*>(b.handle);
        const bool got = WaitNextEvent(EventMask(b.param1), event, 0, nullptr);
        b.param4 = got ? 1 : 0;
        break;
      }
      case 422: b.flagA = unfocusable.count(window(b.handle)) != 0 ? 0 : 1; break;
      case 558: b.param1 = printProcess; break;
      case 681: DragWindow(window(b.handle), *reinterpret_cast<Point*>(b.param1), nullptr); break;
      case 682: b.longValue = growAnswer; break;
      case 683: b.flagA = TrackGoAway(window(b.param1), *reinterpret_cast<Point*>(b.param2)) ? 1 : 0; break;
      case 688: ShowWindow(window(b.param1)); break;
      case 689: HideWindow(window(b.param1)); break;
      case 691: MoveWindow(window(b.param1), int16_t(b.param2), int16_t(b.param3), b.flagA != 0); break;
      case 692: SizeWindow(window(b.param1), int16_t(b.param2), int16_t(b.param3), b.flagA != 0); break;
      default: break;
    }
  }

  void Newer(uint16_t selector, PluginCallBlockEx& b) {
    requests.push_back({selector, b.oldBlock});
    switch (selector) {
      case 158: {
        processNames.push_back(std::u16string(b.uString));
        if (failNextStart || b.oldBlock.handle == 0) {
          failNextStart = false;
          b.oldBlock.param1 = 0;
          b.oldBlock.error = -1;
          return;
        }
        auto* task = new mosa::VTask(nullptr, 256 * 1024, mosa::eTaskStyleFiber, &ProcessEntry);
        task->SetKindData(b.oldBlock.handle);
        const int32_t number = fNextProcess++;
        fProcesses.push_back({number, task});
        b.oldBlock.param1 = number;
        task->Run();  // runs until it first yields
        break;
      }
      case 305: {
        Tip tip{};
        std::memcpy(tip.rect, reinterpret_cast<const int16_t*>(b.oldBlock.param1), sizeof tip.rect);
        if (b.uniString.chars != nullptr) tip.text.assign(b.uniString.chars, size_t(b.uniString.length));
        tip.h = b.oldBlock.param3;
        tip.v = b.oldBlock.param4;
        tip.tag = b.uniString.tag;
        tips.push_back(tip);
        break;
      }
      case 612: {
        const auto* chars = reinterpret_cast<const char16_t*>(b.oldBlock.handle);
        const int32_t n = int32_t(b.oldBlock.param1);
        fStrings.push_back(std::u16string(chars, size_t(n)));
        b.uniString.length = n;
        b.uniString.chars = fStrings.back().data();
        b.uniString.tag = int32_t(fStrings.size());
        break;
      }
      case 614: freedStrings.insert(b.uniString.tag); break;
      default: break;
    }
  }

  std::vector<Process> fProcesses;
  int32_t fNextProcess = 5;
  std::deque<std::u16string> fStrings;
  static inline TaskHost* sCurrent = nullptr;
};

// The engine delegate of the task tests: yields through the host's scheduler.
class TaskDelegate : public RecordingEngineDelegate {
 public:
  explicit TaskDelegate(TaskHost& host) : fHost(host) {}
  void YieldIfDue() override {
    ++yieldIfDue;
    fHost.YieldOnce();
  }
  void Yield(int32_t count) override {
    yields.push_back(count);
    fHost.YieldOnce();
  }
  int32_t GetCurrentProcess() override { return fHost.CurrentProcess(); }
  int yieldIfDue = 0;
  std::vector<int32_t> yields;

 private:
  TaskHost& fHost;
};

// Makes the engine with the delegate for the test's life (the engine the services ask).
class EngineScope {
 public:
  explicit EngineScope(IEngineDelegate* delegate) {
    gEngine = new VEngine(nullptr, delegate);
  }
  ~EngineScope() {
    delete gEngine;
    gEngine = nullptr;
  }
};

}  // namespace oldmosa::test
