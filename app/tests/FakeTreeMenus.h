// The tests' custom menu bars, by name and number, and the references of each process.
#pragma once

#include <map>
#include <vector>

#include "app/menubars/TreeMenus.h"

namespace zkapp::test {

class FakeTreeMenuManager : public ITreeMenuManager {
 public:
  VTaskTreeMenuBar* GetProcessMenuBarReference(int32_t process) override { return &own[process]; }
  VTaskTreeMenuBar* GetInstalledMenuBarReference(int32_t process) override { return &installed[process]; }
  VTreeMenuBar* FindMenuBarByName(const mosa::VString& name) override {
    for (auto& bar : bars)
      if (bar.name == name) return &bar;
    return nullptr;
  }
  VTreeMenuBar* GetMenuBar(int32_t number) override {
    return number >= 1 && size_t(number) <= bars.size() ? &bars[size_t(number - 1)] : nullptr;
  }
  int32_t CountMenuBars() override { return int32_t(bars.size()); }
  void InstallMenuBar(int32_t number, int32_t) override { installs.push_back(number); }
  void UpdateProcessMenuBar(int32_t) override { ++updates; }

  std::vector<VTreeMenuBar> bars;
  std::map<int32_t, VTaskTreeMenuBar> own, installed;
  std::vector<int32_t> installs;
  int updates = 0;
};

}  // namespace zkapp::test
