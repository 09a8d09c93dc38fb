// The run loop's cycles and the quit sequence on the virtual clock, with a scripted database
// host: restarts with pending start-up parameters, stuck processes, the exit method, a busy
// engine and the wait for running tasks.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/quit/QuitSequence.h"
#include "app/startup/RunLoop.h"
#include "app/startup/SignalRequests.h"
#include "app/startup/VZkCoreApplication.h"
#include "app/windows/WindowTable.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/task/Fiber.h"
#include "platform/task/TickClock.h"

using zk::task::TickClock;

namespace {

using Body = std::function<void(taskuser*)>;
void RunBody(taskuser* record, void* parameters) { (*static_cast<Body*>(parameters))(record); }

int32_t StartBody(Body* body, const char* name, int32_t kind, int32_t* uniqueId = nullptr) {
  auto* options = new VTaskStartupOptions(0, nullptr);
  const int32_t index =
      StartLanguageProcess(&RunBody, 64 * 1024, mosa::VString(name), kind, options, nullptr, nullptr, body, uniqueId);
  options->Release();
  return index;
}

// A quit asked for asynchronously (as the application object does).
void AskQuit() {
  gStartupDoneFlag = 1;
  gQuitFlag = 1;
}

struct ScriptedHost : IRunCycleHost {
  std::function<void(taskuser*, int)> startup;  // (record, cycle)
  int cycle = 0;
  bool pending = false;
  bool open = true;
  bool started = false;
  bool busy = false;
  int dropped = 0;
  int exitMethods = 0;
  Body exitBody;
  std::vector<uint8_t> noDatabasePendingAtClose;
  std::vector<int32_t> startupIndexes, startupNumbers;
  std::vector<std::string> lines;

  void RunStartup(taskuser* record) override {
    ++cycle;
    startupIndexes.push_back(record->index);
    startupNumbers.push_back(record->processNumber);
    if (startup) startup(record, cycle);
  }
  bool HasPendingStartupParameters() override { return pending; }
  void DropPendingStartupParameters() override {
    pending = false;
    ++dropped;
  }
  bool IsDatabaseOpen() override { return open; }
  bool IsDatabaseStarted() override { return started; }
  bool IsDatabaseBusy() override { return busy; }
  bool HasDatabaseMethod(int16_t method) override { return method == 3 && exitBody != nullptr; }
  int32_t StartDatabaseMethodProcess(const mosa::VString& name, int16_t, int32_t* uniqueId) override {
    ++exitMethods;
    return StartBody(&exitBody, name.ToUTF8().c_str(), 14, uniqueId);
  }
  void NotifyDatabaseClosing() override { noDatabasePendingAtClose.push_back(gNoDatabasePendingFlag); }
  void LogMilestone(const std::string& line) override { lines.push_back(line); }
};

struct Released {
  int32_t kind;
  uint32_t tick;
};
std::vector<Released> gReleased;

void NoteRelease(taskuser* record) { gReleased.push_back({record->kind, TickClock::GetTicks()}); }

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    InstallWindowTable();
    gReleased.clear();
    LanguageProcessServices services;
    services.releaseContexts = &NoteRelease;
    SetLanguageProcessServices(services);
    SetRunCycleHost(&fHost);
  }
  void TearDown() override {
    SetRunCycleHost(nullptr);
    RemoveProcessScheduler();
    RemoveWindowTable();
    ReleaseProcessTable();
    SetLanguageProcessServices(LanguageProcessServices());
    gQuitFlag = gStartupDoneFlag = 0;
    TickClock::UseReal();
    // Killed tasks woke the main task: the wake-up is consumed so later waits sleep again.
    pollfd fd{mosa::VTask::GetMain()->GetWakeDescriptor(), POLLIN, 0};
    if (fd.fd >= 0 && poll(&fd, 1, 0) > 0) {
      uint64_t count = 0;
      (void)!read(fd.fd, &count, sizeof count);
    }
    EXPECT_EQ(zk::task::Fiber::CountMappedStacks(), 0);
  }
  ScriptedHost fHost;
};

TEST_F(RunLoopTest, PendingParametersThenAQuitCloseWithADatabasePendingAndStartProcessOneAgain) {
  fHost.startup = [this](taskuser*, int cycle) {
    // Cycle 1: another database is asked for (its parameters pending), then the cycle quits.
    // Cycle 2 takes the parameters and quits for good.
    fHost.pending = cycle == 1;
    AskQuit();
  };
  RunCycles();
  EXPECT_EQ(fHost.cycle, 2);
  EXPECT_EQ(fHost.startupIndexes, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(fHost.startupNumbers, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(fHost.noDatabasePendingAtClose, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(fHost.dropped, 0);
  EXPECT_EQ(CountLiveProcesses(), 0);
  EXPECT_EQ(gMayEndFlag, 1);
  EXPECT_EQ(fHost.lines, (std::vector<std::string>{"start-up process ready", "quit: every process ended",
                                                   "start-up process ready", "quit: every process ended"}));
}

TEST_F(RunLoopTest, AProcessThatNeverEndsIsKilledAfter780TicksAndTheRestartIsDropped) {
  bool frozen = false;
  uint32_t quitTick = 0;
  Body stuck([&](taskuser*) {
    frozen = true;
    FreezeProcess(GetCurrentProcessNumber(), true);  // never runs again by itself
    for (;;) SchedulerYield();
  });
  fHost.startup = [&](taskuser*, int) {
    ASSERT_GT(StartBody(&stuck, "stuck", 1), 0);
    while (!frozen) SchedulerYield();
    fHost.pending = true;
    quitTick = TickClock::GetTicks();
    AskQuit();
  };
  RunCycles();
  EXPECT_EQ(fHost.cycle, 1);  // no restart
  EXPECT_EQ(fHost.dropped, 1);
  EXPECT_FALSE(fHost.pending);
  EXPECT_EQ(gNoDatabasePendingFlag, 1);
  // Its contexts were released when it was killed, 780 ticks (and one idle step) later.
  const Released* killed = nullptr;
  for (const Released& r : gReleased)
    if (r.kind == 1) killed = &r;
  ASSERT_NE(killed, nullptr);
  EXPECT_GE(killed->tick - quitTick, uint32_t(kQuitWaitTicks));
  EXPECT_LE(killed->tick - quitTick, uint32_t(kQuitWaitTicks + 20));
  EXPECT_EQ(CountLiveProcesses(), 0);
  EXPECT_EQ(fHost.lines.back(), "quit: processes had to be killed");
  // The database was told it closes but, quitting for good after a failure, not released.
  EXPECT_EQ(fHost.noDatabasePendingAtClose, (std::vector<uint8_t>{0}));
}

TEST_F(RunLoopTest, TimerAndInternalProcessesNeitherDelayNorAreKilled) {
  Body timer([](taskuser*) {
    for (;;) {
      DelayProcess(GetCurrentProcessNumber(), 5);
      SchedulerYield();
    }
  });
  fHost.startup = [&](taskuser*, int) {
    ASSERT_GT(StartBody(&timer, "timer", kProcessKindTimer), 0);
    AskQuit();
  };
  const uint32_t start = TickClock::GetTicks();
  RunCycles();
  EXPECT_LT(TickClock::GetTicks() - start, uint32_t(kQuitWaitTicks));
  EXPECT_EQ(fHost.dropped, 0);
  EXPECT_EQ(CountLiveProcesses(), 1);  // the timer process is still there
}

TEST_F(RunLoopTest, TheExitMethodRunsOnceInItsOwnProcessWithTheStartupFlagsCleared) {
  fHost.started = true;
  std::vector<std::string> seen;
  fHost.exitBody = [&](taskuser* record) {
    mosa::VString name;
    GetProcessName(record->index, name);
    seen.push_back(name.ToUTF8());
    EXPECT_EQ(gStartupDoneFlag, 0);
    EXPECT_EQ(gExitMethodRunningFlag, 1);
    AskQuit();  // a quit from inside the exit method starts no second one
    RunExitMethod();
  };
  fHost.startup = [](taskuser*, int) { AskQuit(); };
  RunCycles();
  EXPECT_EQ(fHost.exitMethods, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"$xx"}));
  EXPECT_EQ(gExitMethodRunningFlag, 0);
}

TEST_F(RunLoopTest, AnEngineThatStaysBusyHoldsTheQuitOnlyForABoundedTime) {
  fHost.busy = true;
  fHost.startup = [](taskuser*, int) { AskQuit(); };
  const uint32_t start = TickClock::GetTicks();
  RunCycles();
  const uint32_t spent = TickClock::GetTicks() - start;
  EXPECT_GE(spent, uint32_t(kQuitWaitTicks));
  EXPECT_LT(spent, uint32_t(2 * kQuitWaitTicks));
  EXPECT_EQ(fHost.noDatabasePendingAtClose.size(), 1u);
}

TEST_F(RunLoopTest, ACycleWithoutADatabaseClosesNothing) {
  fHost.open = false;
  fHost.startup = [](taskuser*, int) { AskQuit(); };
  RunCycles();
  EXPECT_EQ(fHost.cycle, 1);
  EXPECT_TRUE(fHost.noDatabasePendingAtClose.empty());
}

TEST_F(RunLoopTest, RunningTasksAreNamedAndTheExitFailsWhenTheyDoNotEnd) {
  static std::vector<std::string> logged;
  logged.clear();
  auto log = [](const std::string& line) { logged.push_back(line); };
  EXPECT_EQ(WaitForRunningTasks(2, log), 0);
  EXPECT_TRUE(logged.empty());
  bool frozen = false;
  Body stuck([&](taskuser*) {
    frozen = true;
    FreezeProcess(GetCurrentProcessNumber(), true);
    for (;;) SchedulerYield();
  });
  ASSERT_GT(StartBody(&stuck, "stuck", 1), 0);
  for (int i = 0; i < 20 && !frozen; ++i) RunMainLoopStep(true, true);
  ASSERT_TRUE(frozen);
  EXPECT_EQ(WaitForRunningTasks(2, log), 1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Tasks pending: Task \"stuck\" is still running.");
}

// A SIGTERM while every cycle queues another database (a reopen that fails again) ends the
// program after that cycle: the quit is not lost when the next cycle begins.
TEST_F(RunLoopTest, ASignalQuitIsKeptAcrossCyclesAndEndsTheRestarts) {
  ASSERT_TRUE(InstallSignalHandlers());
  fHost.open = false;
  fHost.startup = [this](taskuser*, int cycle) {
    // Bounded, so that a lost quit shows as extra cycles rather than a hang.
    fHost.pending = cycle < 5;
    if (cycle != 1) return;
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    for (int i = 0; i < 100; ++i) {
      bool seen = false;
      for (const std::string& line : fHost.lines) seen = seen || line == "quit requested (SIGTERM)";
      if (seen) break;
      DelayProcess(GetCurrentProcessNumber(), 1);
      SchedulerYield();
    }
  };
  RunCycles();
  RemoveSignalHandlers();
  EXPECT_EQ(fHost.cycle, 1);
  EXPECT_FALSE(fHost.pending);
  EXPECT_EQ(gNoDatabasePendingFlag, 1);
  EXPECT_EQ(CountLiveProcesses(), 0);
  gSignalQuitFlag = 0;
}

}  // namespace
