// The run loop's cycles and the start-up process of each cycle.
#include "app/startup/RunLoop.h"

#include <cstdio>
#include <cstdlib>

#include "app/mainloop/MainProcessLoop.h"
#include "app/quit/QuitSequence.h"
#include "app/startup/VZkApplication.h"
#include "app/startup/VZkCoreApplication.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/core/VErrorCode.h"
#include "resources/localisation/VResourceChain.h"

uint8_t gStartupFinishedFlag = 0;
uint8_t gStartupMethodRanFlag = 0;
uint8_t gMayEndFlag = 0;
uint8_t gExitMethodRunningFlag = 0;
uint8_t gNoDatabasePendingFlag = 0;
uint8_t gApplicationModeFlag = 0;
uint8_t gSignalQuitFlag = 0;
int16_t gDesignProcessNumber = -1;
int32_t gOpenFormsCount = 0;

namespace {

IRunCycleHost gDefaultHost;
IRunCycleHost* gHost = nullptr;
int32_t gCycles = 0;

// Ticks a waiting start-up process sleeps between looks at the flags.
constexpr int32_t kStartupWaitTicks = 10;
// Longest sleep of one pump step.
constexpr int32_t kPumpMilliseconds = 1000;

void WaitTicks(int32_t ticks) {
  DelayProcess(GetCurrentProcessNumber(), ticks);
  SchedulerYield();
}

}  // namespace

void IRunCycleHost::LogMilestone(const std::string& line) { std::fprintf(stderr, "zkapp: %s\n", line.c_str()); }

void SetRunCycleHost(IRunCycleHost* host) { gHost = host; }
IRunCycleHost& GetRunCycleHost() { return gHost != nullptr ? *gHost : gDefaultHost; }
IRunCycleHost* GetInstalledRunCycleHost() { return gHost; }
int32_t CountRunCycles() { return gCycles; }

mosa::VString GetStartupProcessName() {
  if (VZkCoreApplication* app = VZkCoreApplication::Get())
    if (VResourceChain* chain = app->GetResourceChain()) {
      uint8_t buffer[256] = {0};
      chain->GetIndString(buffer, 170, 2);
      if (buffer[0] != 0) return mosa::VString(reinterpret_cast<const char*>(buffer + 1), buffer[0], mosa::VTC_MacOSAnsi);
    }
  return mosa::VString("Main process");
}

void StartupProcessMain(taskuser* record, void*) {
  IRunCycleHost& host = GetRunCycleHost();
  if (gQuitFlag == 0) {
    gQuitFlag = 0;
    gStartupDoneFlag = 0;
    host.RunStartup(record);
    host.LogMilestone("start-up process ready");
    // A database with custom menu bars runs the main process loop in application mode.
    if (gQuitFlag == 0 && host.IsDatabaseOpen() && DatabaseHasMenuBars()) {
      gApplicationModeFlag = 1;
      RunMainProcessLoop(false);
    }
    // Without menu bars there is no event loop of the main process: the process stays until a
    // quit is asked for or another database is pending, and passes its command messages (the
    // quit of a signal comes as 'QUIT' -1) to the application.
    while (gQuitFlag == 0 && !host.HasPendingStartupParameters()) {
      EventRecord event{};
      if (!GetNextProcessEvent(0xFFFF, &event, kStartupWaitTicks)) continue;
      if (event.what != kProcessMessageEventKind) continue;
      const intptr_t target = intptr_t((uint32_t(uint16_t(event.where.v)) << 16) | uint16_t(event.where.h));
      if (VZkApplication* app = VZkApplication::Get())
        app->DoApplicationCommand(event.message, int16_t(event.modifiers), target);
      else if (event.message == mosa::FourCC("QUIT"))
        gQuitFlag = gStartupDoneFlag = 1;
    }
  }
  gStartupDoneFlag = 1;
  gStartupFinishedFlag = 1;
  while (gMayEndFlag == 0) WaitTicks(1);
}

void RunCycles() {
  IRunCycleHost& host = GetRunCycleHost();
  gSignalQuitFlag = 0;
  if (!host.PrepareRun()) return;
  do {
    gQuitFlag = 0;
    gDesignProcessNumber = -1;
    gStartupDoneFlag = 0;
    gStartupFinishedFlag = 0;
    gStartupMethodRanFlag = 0;
    gMayEndFlag = 0;
    gExitMethodRunningFlag = 0;
    ++gCycles;
    NewLanguageProcess(&StartupProcessMain, 0, GetStartupProcessName(), kProcessKindMain, 0, nullptr, nullptr,
                       nullptr);
    // Each step sleeps until a wake source (a quit signal), a task message or a due process.
    do {
      MainLoopStep(kPumpMilliseconds);
    } while (!(gStartupDoneFlag != 0 && gStartupFinishedFlag != 0) && gQuitFlag == 0 && CountLiveProcesses() > 0);
    host.InvalidateApplicationMenus();
    // A signal's quit ends the program: a database queued meanwhile is not opened.
    if (gSignalQuitFlag != 0 && host.HasPendingStartupParameters()) host.DropPendingStartupParameters();
    gNoDatabasePendingFlag = host.HasPendingStartupParameters() ? 0 : 1;
    const bool clean = RunQuitSequence();
    host.LogMilestone(clean ? "quit: every process ended" : "quit: processes had to be killed");
    if (host.HasPendingStartupParameters()) {
      host.InvalidateApplicationMenus();
      PurgeEndedProcessTail();
    }
  } while (host.HasPendingStartupParameters() && gSignalQuitFlag == 0);
}
