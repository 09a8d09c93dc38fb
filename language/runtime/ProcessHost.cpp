// Toolbox host entries and engine call-backs answered by the scheduler.
#include "language/runtime/ProcessHost.h"

#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessMenuBars.h"
#include "language/runtime/ProcessScheduler.h"
#include "core/controls/ScreenPlacement.h"
#include "platform/mosa/ipc/VMessage.h"
#include "plugins/host/PluginCallbacks.h"

namespace {

VProcessToolboxHost gHost;
oldmosa::IToolboxHost* gPreviousHost = nullptr;
bool gInstalled = false;
PluginCallbackService gPrevious[4] = {};

class CallMessage : public mosa::VMessage {
 public:
  explicit CallMessage(const std::function<void()>& call) : fCall(call) {}

 protected:
  void DoExecute() override {
    fCall();
    AnswerIt();
  }

 private:
  const std::function<void()>& fCall;
};

PluginCallBlock& Older(PluginCallbackCall& call) { return *static_cast<PluginCallBlock*>(call.block); }

void CurrentProcessService(PluginCallbackCall& call) { Older(call).param1 = GetCurrentProcessNumber(); }

void SleepService(PluginCallbackCall& call) {
  PluginCallBlock& b = Older(call);
  const auto process = int32_t(b.param1);
  const auto ticks = int32_t(b.param2);
  DelayProcess(process, ticks);
  if (process == GetCurrentProcessNumber() && process > 0) SchedulerYield();
}

void FreeStackService(PluginCallbackCall& call) {
  const int64_t free = GetCurrentFreeStack();
  Older(call).param2 = intptr_t(free > INT32_MAX ? INT32_MAX : free);
}

void RunInMainService(PluginCallbackCall& call) {
  auto& b = *static_cast<PluginCallBlockEx*>(call.block);
  auto procedure = reinterpret_cast<void (*)(void*)>(b.pointer1);
  void* data = reinterpret_cast<void*>(b.pointer2);
  if (procedure == nullptr) return;
  gHost.RunOnMainTask([procedure, data] { procedure(data); });
}

}  // namespace

int16_t VProcessToolboxHost::GetToolBarHeight() { return int16_t(oldmosa::GetDesignToolbarHeight()); }

bool VProcessToolboxHost::HasCurrentProcess() { return GetCurrentProcessRecord() != nullptr; }

int32_t VProcessToolboxHost::GetCurrentProcessNumber() {
  return GetCurrentProcessRecord() != nullptr ? ::GetCurrentProcessNumber() : 0;
}

bool VProcessToolboxHost::IsCurrentProcessAborting() {
  mosa::VTask* task = GetProcessTask(GetCurrentProcessNumber());
  taskuser* r = GetCurrentProcessRecord();
  return (task != nullptr && task->GetState() == mosa::eTaskStateDying) || (r != nullptr && r->ended);
}

const oldmosa::VZkUser* VProcessToolboxHost::GetCurrentProcessUser() {
  taskuser* r = GetCurrentProcessRecord();
  return r != nullptr ? reinterpret_cast<const oldmosa::VZkUser*>(r->inherited) : nullptr;
}

int32_t VProcessToolboxHost::CountProcesses() { return CountProcessRecords(); }

const oldmosa::VZkUser* VProcessToolboxHost::GetFirstProcessUser() {
  taskuser* r = GetLiveProcessRecord(1, GetProcessTableRecord(1) != nullptr ? GetProcessTableRecord(1)->uniqueId : 0);
  return r != nullptr ? reinterpret_cast<const oldmosa::VZkUser*>(r->inherited) : nullptr;
}

void VProcessToolboxHost::ReleaseProcessTable() { ::ReleaseProcessTable(); }

void VProcessToolboxHost::ShutDownScheduler() { RemoveProcessScheduler(); }

void VProcessToolboxHost::RunOnMainTask(const std::function<void()>& call) {
  if (GetCurrentProcessNumber() <= 0) {
    call();
    return;
  }
  // From a process: the main task runs it in its step; the process waits meanwhile.
  auto* message = new CallMessage(call);
  message->SendTo(mosa::VTask::GetMain());
  message->Release();
}

void VProcessToolboxHost::SetLanguageLastError(int16_t error) { CurrentProcessContext().memoryError = error; }

int16_t VProcessToolboxHost::GetLanguageLastError() { return CurrentProcessContext().memoryError; }

int32_t VProcessToolboxHost::GetActiveProcess() {
  const int32_t active = GetFrontmostProcessNumber(false);
  return active < 0 ? 0 : active;  // none: the main process
}

bool VProcessToolboxHost::FindWindowInfo(WindowRef window, oldmosa::VWindowInfo& info) {
  IProcessWindowTable* table = GetProcessWindowTable();
  return window != nullptr && table != nullptr && table->DescribeWindow(window, info);
}

WindowRef VProcessToolboxHost::FrontWindowExceptToolBar() {
  IProcessWindowTable* table = GetProcessWindowTable();
  return table != nullptr ? table->FrontWindowExceptToolBar() : nullptr;
}

void VProcessToolboxHost::GetWindowTitleString(WindowRef window, mosa::VString& title) {
  title.Clear();
  if (IProcessWindowTable* table = GetProcessWindowTable()) table->GetWindowTitle(window, title);
}

void VProcessToolboxHost::SetWindowTitleString(WindowRef window, const mosa::VString& title) {
  if (IProcessWindowTable* table = GetProcessWindowTable()) table->SetWindowTitle(window, title);
}

void VProcessToolboxHost::SetNextWindowLevel(int16_t level) {
  if (IProcessWindowTable* table = GetProcessWindowTable()) table->SetNextWindowLevel(level);
}

void VProcessToolboxHost::InsertDefaultMenuBar() { GetProcessMenuServices().InsertDefaultMenuBar(); }
void VProcessToolboxHost::InstallMenuBarFromTable(int32_t number) {
  GetProcessMenuServices().InstallMenuBarFromTable(number);
}
// The bar travels as an opaque handle; the caller only tests it and passes it back.
Handle VProcessToolboxHost::GetMenuBarToInstall() {
  return reinterpret_cast<Handle>(GetProcessMenuServices().GetMenuBarToInstall());
}

void InstallProcessHostServices() {
  if (gInstalled) return;
  gInstalled = true;
  gPreviousHost = &oldmosa::GetToolboxHost();
  oldmosa::SetToolboxHost(&gHost);
  gPrevious[0] = SetPluginCallbackService(91, &CurrentProcessService);
  gPrevious[1] = SetPluginCallbackService(89, &SleepService);
  gPrevious[2] = SetPluginCallbackService(255, &FreeStackService);
  gPrevious[3] = SetPluginCallbackServiceEx(663, &RunInMainService);
}

void RemoveProcessHostServices() {
  if (!gInstalled) return;
  gInstalled = false;
  oldmosa::SetToolboxHost(gPreviousHost);
  SetPluginCallbackService(91, gPrevious[0]);
  SetPluginCallbackService(89, gPrevious[1]);
  SetPluginCallbackService(255, gPrevious[2]);
  SetPluginCallbackServiceEx(663, gPrevious[3]);
}
