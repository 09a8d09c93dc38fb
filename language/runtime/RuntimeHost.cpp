// The runtime's host, and the services the runtime installs into the lower layers.
#include "language/runtime/RuntimeHost.h"

#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/EvaluatorCalls.h"

#include "core/base/tree/TreeHost.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/EvaluatorServices.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/TokenizedCode.h"

namespace {

ILanguageRuntimeHost gDefaultHost;
InterpretedCodeRunner gRunner = nullptr;

// What execution blocks ask of the runtime.
class RuntimeCalcblockHost : public ICalcblockHost {
 public:
  calcblock* GetCurrentCalcblock() override {
    VDBLanguageContext* context = GetLanguageRuntimeHost().GetCurrentProcessContext();
    return context != nullptr ? context->GetCurrentBlock() : nullptr;
  }
  oldmosa::VZkDatabase* GetDatabase(VDBLanguageContext* context) override {
    return context != nullptr ? context->GetRoot()->GetDatabase() : nullptr;
  }
  VDBBaseContext* GetBaseContext(VDBLanguageContext* context) override {
    VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
    if (base != nullptr) return base;
    ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
    return host.IsDatabaseOpen() ? host.GetCurrentProcessBaseContext() : nullptr;
  }
  ILanguageErrorContext* GetErrorContext(VDBLanguageContext* context) override {
    return context != nullptr ? &context->GetErrorView() : nullptr;
  }
  bool IsAborted(VDBLanguageContext* context) override { return context != nullptr && context->IsAborted(); }
  int16_t KeepLastErrors(VDBLanguageContext* context) override {
    return context != nullptr ? context->KeepLastErrors() : 0;
  }
};

RuntimeCalcblockHost gCalcblockHost;

TokenPeekRing* ProcessPeekRing() {
  VDBLanguageContext* context = GetLanguageRuntimeHost().GetCurrentProcessContext();
  return context != nullptr ? &context->GetPeekRing() : nullptr;
}

oldmosa::VTreeCommands* ProcessTreeCommands(oldmosa::VZkDatabase* database) {
  VDBLanguageContext* context = GetLanguageRuntimeHost().GetCurrentProcessContext();
  if (context == nullptr) return nullptr;
  VDBLanguageContext* forDatabase = database != nullptr ? context->FindContextForDatabase(database) : context;
  return forDatabase != nullptr ? forDatabase->GetTreeCommands() : nullptr;
}

}  // namespace

namespace runtime_host_detail {
ILanguageRuntimeHost* gInstalledHost = &gDefaultHost;
}
void SetLanguageRuntimeHost(ILanguageRuntimeHost* host) {
  runtime_host_detail::gInstalledHost = host != nullptr ? host : &gDefaultHost;
}

namespace {
// The slice's clock is asked once every kLinesPerClockRead lines: a process overruns its slice
// by at most that many lines. Main thread only, like the scheduler.
constexpr int32_t kLinesPerClockRead = 8;
int32_t gLinesBeforeClockRead = 0;
}  // namespace

bool ILanguageRuntimeHost::YieldBeforeStatement() {
  const bool paused = CheckPauseRequest();
  if (--gLinesBeforeClockRead > 0) return paused;
  gLinesBeforeClockRead = kLinesPerClockRead;
  SchedulerYieldIfDue();
  return true;
}

void SetInterpretedCodeRunner(InterpretedCodeRunner runner) { gRunner = runner; }
InterpretedCodeRunner GetInterpretedCodeRunner() { return gRunner; }

void InstallLanguageRuntimeServices() {
  SetCalcblockHost(&gCalcblockHost);
  SetTokenPeekRingProvider(&ProcessPeekRing);
  oldmosa::SetTreeCommandsProvider(&ProcessTreeCommands);
  InstallEvaluatorServices();
  InstallDataSourceServices();
  InstallMethodRunnerServices();
  SetEvaluatorCallHandler(&CallFromEvaluator);
  InstallFastMethodCalls();
}
