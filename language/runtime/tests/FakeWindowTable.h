// A window table for the scheduler's tests: owners only, in registration order.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "core/base/system/ToolboxHost.h"
#include "language/runtime/ProcessScheduler.h"

class FakeWindowTable : public IProcessWindowTable {
 public:
  void RegisterWindow(WindowRef window, int32_t process) override {
    for (auto& [w, owner] : fWindows)
      if (w == window) {
        owner = process;
        return;
      }
    fWindows.emplace_back(window, process);
  }
  void UnregisterWindow(WindowRef window) override {
    fWindows.erase(std::remove_if(fWindows.begin(), fWindows.end(), [&](auto& e) { return e.first == window; }),
                   fWindows.end());
  }
  int32_t GetOwner(WindowRef window) override {
    for (auto& [w, owner] : fWindows)
      if (w == window) return owner;
    return 0;
  }
  std::vector<WindowRef> WindowsOf(int32_t process) override {
    std::vector<WindowRef> out;
    for (auto& [w, owner] : fWindows)
      if (owner == process) out.push_back(w);
    return out;
  }
  bool DescribeWindow(WindowRef window, oldmosa::VWindowInfo& info) override {
    const int32_t owner = GetOwner(window);
    if (owner <= 0) return false;
    info = oldmosa::VWindowInfo();
    info.ownerProcess = owner;
    return true;
  }
  WindowRef FrontWindowExceptToolBar() override { return nullptr; }
  void GetWindowTitle(WindowRef, mosa::VString& title) override { title.Clear(); }
  void SetWindowTitle(WindowRef, const mosa::VString&) override {}
  void SetNextWindowLevel(int16_t) override {}

 private:
  std::vector<std::pair<WindowRef, int32_t>> fWindows;
};
