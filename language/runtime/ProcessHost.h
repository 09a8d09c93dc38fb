// The process layer's answers to the layers below it: the toolbox host's process entries and
// the host call-backs of the library's engine (current process -91, sleep -89, free stack -255,
// run in the main process -663). Installed with the scheduler.
#pragma once

#include "core/base/system/ToolboxHost.h"

class VProcessToolboxHost : public oldmosa::IToolboxHost {
 public:
  bool HasCurrentProcess() override;
  bool IsCurrentProcessAborting() override;
  const oldmosa::VZkUser* GetCurrentProcessUser() override;
  int32_t GetCurrentProcessNumber() override;
  int32_t CountProcesses() override;
  const oldmosa::VZkUser* GetFirstProcessUser() override;
  void ReleaseProcessTable() override;
  void ShutDownScheduler() override;
  void RunOnMainTask(const std::function<void()>& call) override;
  void SetLanguageLastError(int16_t error) override;
  int16_t GetLanguageLastError() override;
  int32_t GetActiveProcess() override;
  // The window table's answers (none without a table).
  bool FindWindowInfo(WindowRef window, oldmosa::VWindowInfo& info) override;
  WindowRef FrontWindowExceptToolBar() override;
  void GetWindowTitleString(WindowRef window, mosa::VString& title) override;
  void SetWindowTitleString(WindowRef window, const mosa::VString& title) override;
  void SetNextWindowLevel(int16_t level) override;
  // The room the shown application tool bar takes (the shell installs its source).
  int16_t GetToolBarHeight() override;
  // The application shell's menu services (ProcessMenuBars.h).
  void InsertDefaultMenuBar() override;
  void InstallMenuBarFromTable(int32_t number) override;
  Handle GetMenuBarToInstall() override;
};

void InstallProcessHostServices();
void RemoveProcessHostServices();
