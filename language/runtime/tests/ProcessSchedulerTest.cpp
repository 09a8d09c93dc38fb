// The scheduler, language processes, semaphores and process events on the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/system/ToolboxHost.h"
#include "core/base/values/EngineHostLink.h"
#include "core/views/VZkEvent.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/tests/FakeWindowTable.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/RuntimeHost.h"
#include "language/runtime/Semaphores.h"
#include "language/values/notices/ResourceNotices.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/ipc/VMessage.h"
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/foundation/AutoreleasePool.h"
#include "platform/task/Fiber.h"
#include "platform/task/TickClock.h"
#include "plugins/host/PluginCallbacks.h"

using zk::task::TickClock;

namespace {

// A process body given as a C++ function: StartLanguageProcess passes it as parameters.
using Body = std::function<void(taskuser*)>;

void RunBody(taskuser* record, void* parameters) { (*static_cast<Body*>(parameters))(record); }

int32_t Start(Body* body, int32_t options = 0, int32_t kind = 1, const char* name = "p", int32_t* unique = nullptr,
              int32_t stack = 64 * 1024) {
  auto* o = new VTaskStartupOptions(options, nullptr);
  const int32_t index =
      StartLanguageProcess(&RunBody, stack, mosa::VString(name), kind, o, nullptr, nullptr, body, unique);
  o->Release();
  return index;
}

int32_t NumberOf(int32_t index) {
  TaskUserBasic* r = GetProcessTableRecord(index);
  return r != nullptr ? r->processNumber : -1;
}

// Steps the main loop until done() or a bound of steps (never hangs).
bool StepUntil(const std::function<bool()>& done, int limit = 2000) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    RunMainLoopStep(true, true);
  }
  return done();
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    SetProcessWindowTable(&fWindowTable);
  }
  void TearDown() override {
    RemoveProcessScheduler();
    ReleaseProcessTable();
    SetLanguageProcessServices(LanguageProcessServices());
    SetProcessWindowCloser(nullptr);
    SetProcessWindowTable(nullptr);
    MacMemorySetFailAfter(-1);
    TickClock::UseReal();
    EXPECT_EQ(zk::task::Fiber::CountMappedStacks(), 0);
  }
  FakeWindowTable fWindowTable;
};

// ---------------------------------------------------------------------------------------------
// Scheduling

TEST_F(ProcessTest, SharedCounterInterleavesOnlyAtYields) {
  int32_t counter = 0;
  std::string log;
  auto worker = [&](char name) {
    return Body([&, name](taskuser*) {
      for (int i = 0; i < 3; ++i) {
        const int32_t seen = counter;  // read, then write: no other process runs in between
        log += name;
        counter = seen + 1;
        SchedulerYield();
      }
    });
  };
  Body a = worker('a'), b = worker('b');
  ASSERT_GT(Start(&a), 0);
  ASSERT_GT(Start(&b), 0);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_EQ(counter, 6);
  EXPECT_EQ(log, "ababab");
}

// Every body runs inside a pool of its own process: what it autoreleases lives until the body
// ends, whatever pools other processes open and close meanwhile.
TEST_F(ProcessTest, WhatABodyAutoreleasesGoesWhenTheBodyEnds) {
  const CFIndex before = CFLiveObjectCount();
  CFIndex liveWhileAWaits = -1;
  bool aEnded = false;
  Body a([&](taskuser*) {
    CFAutorelease(CFStringCreateWithCString(kCFAllocatorDefault, "a", kCFStringEncodingUTF8));
    SchedulerYield();
    SchedulerYield();
    aEnded = true;
  });
  Body b([&](taskuser*) {
    {
      CocoaNSAutoReleasePool pool;
      CFAutorelease(CFStringCreateWithCString(kCFAllocatorDefault, "b", kCFStringEncodingUTF8));
    }
    liveWhileAWaits = CFLiveObjectCount();
  });
  ASSERT_GT(Start(&a), 0);
  ASSERT_GT(Start(&b), 0);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_TRUE(aEnded);
  EXPECT_EQ(liveWhileAWaits, before + 1);  // b's string gone, a's still there
  EXPECT_EQ(CFLiveObjectCount(), before);
}

TEST_F(ProcessTest, BusyProcessesGetOneSliceEachWhileTheMainStepServesEvents) {
  bool stop = false;
  int32_t counts[2] = {0, 0};
  int32_t slices[2] = {0, 0};
  auto busy = [&](int i) {
    return Body([&, i](taskuser*) {
      while (!stop) {
        ++counts[i];
        uint32_t before = TickClock::GetTicks();
        TickClock::AdvanceMicroseconds(4000);  // work takes time
        SchedulerYieldIfDue();
        if (TickClock::GetTicks() != before || counts[i] % 5 == 0) ++slices[i];
      }
    });
  };
  Body a = busy(0), b = busy(1);
  ASSERT_GT(Start(&a), 0);
  ASSERT_GT(Start(&b), 0);
  // One pass gives each ready process one slice, then returns.
  const int32_t before0 = counts[0], before1 = counts[1];
  RunEachProcessOnce();
  EXPECT_GT(counts[0], before0);
  EXPECT_GT(counts[1], before1);
  EXPECT_LE(counts[0] - before0, 6);  // a slice of 1 tick: about 5 rounds of 4 ms
  // The main step still reads its wake sources.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int32_t served = 0;
  std::pair<int, int32_t*> source(fds[0], &served);
  AddMainLoopWakeSource(
      fds[0],
      [](void* data) {
        auto* d = static_cast<std::pair<int, int32_t*>*>(data);
        char c;
        (void)!read(d->first, &c, 1);
        ++*d->second;
      },
      &source);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    const int32_t c0 = counts[0], c1 = counts[1];
    MainLoopStep(0);
    EXPECT_GT(counts[0], c0);
    EXPECT_GT(counts[1], c1);
  }
  EXPECT_EQ(served, 3);
  RemoveMainLoopWakeSource(fds[0]);
  close(fds[0]);
  close(fds[1]);
  stop = true;
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
}

// Before its slice's deadline, YieldIfDue reads the clock once and switches nothing; past the
// deadline it gives the other process its slice.
TEST_F(ProcessTest, YieldIfDueBeforeTheDeadlineReadsTheClockOnceAndSwitchesNothing) {
  int32_t otherRuns = 0;
  int64_t reads = -1;
  int32_t otherRunsSeen = -1;
  bool sameFiber = false;
  int32_t otherRunsAfterDeadline = -1;
  Body first([&](taskuser*) {
    zk::task::Fiber* fiber = zk::task::Fiber::Current();
    const int32_t runs = otherRuns;
    const int64_t before = TickClock::CountReads();
    for (int i = 0; i < 100; ++i) SchedulerYieldIfDue();
    reads = TickClock::CountReads() - before;
    otherRunsSeen = otherRuns - runs;
    sameFiber = zk::task::Fiber::Current() == fiber;
    TickClock::AdvanceTicks(1);
    SchedulerYieldIfDue();
    otherRunsAfterDeadline = otherRuns - runs;
  });
  Body second([&](taskuser*) {
    for (int i = 0; i < 3; ++i) {
      ++otherRuns;
      SchedulerYield();
    }
  });
  ASSERT_GT(Start(&first), 0);
  ASSERT_GT(Start(&second), 0);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_EQ(reads, 100);
  EXPECT_EQ(otherRunsSeen, 0);
  EXPECT_TRUE(sameFiber);
  EXPECT_GE(otherRunsAfterDeadline, 1);
}

// The hook run before each line: past the slice's deadline the process gives way within eight
// lines; a pause request is taken at the very next line. Whenever another process ran, the hook
// says so (the interpreter then looks at the abort again); lines between clock reads say not.
TEST_F(ProcessTest, LineHookYieldsWithinEightLinesAndPausesAtTheNextLine) {
  int32_t otherRuns = 0;
  int32_t linesBeforeYield = -1;
  bool pausedAtOnce = false;
  bool unreported = false;
  int32_t quietLines = 0;
  bool pauseReported = false;
  Body first([&](taskuser*) {
    ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
    auto line = [&] {
      const int32_t before = otherRuns;
      const bool said = host.YieldBeforeStatement();
      if (otherRuns != before && !said) unreported = true;
      if (!said) ++quietLines;
      return said;
    };
    for (int i = 0; i < 8; ++i) line();  // the countdown in a known state
    EXPECT_EQ(quietLines, 7);
    TickClock::AdvanceTicks(1);
    const int32_t runs = otherRuns;
    for (int32_t n = 1; n <= 8 && linesBeforeYield < 0; ++n) {
      line();
      if (otherRuns != runs) linesBeforeYield = n;
    }
    RequestProcessPause(GetCurrentProcessNumber());
    pauseReported = host.YieldBeforeStatement();
    pausedAtOnce = true;
  });
  Body second([&](taskuser*) {
    for (int i = 0; i < 4; ++i) {
      ++otherRuns;
      SchedulerYield();
    }
  });
  const int32_t index = Start(&first);
  ASSERT_GT(index, 0);
  ASSERT_GT(Start(&second), 0);
  const int32_t n = NumberOf(index);
  EXPECT_TRUE(StepUntil([&] { return GetProcessState(n) == kProcessStatePaused; }));
  EXPECT_GE(linesBeforeYield, 1);
  EXPECT_LE(linesBeforeYield, 8);
  EXPECT_FALSE(pausedAtOnce);
  ResumeProcess(n);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_TRUE(pausedAtOnce);
  EXPECT_TRUE(pauseReported);
  EXPECT_FALSE(unreported);
}

TEST_F(ProcessTest, ProcessStatesOfNumbers) {
  Body idle([](taskuser*) { SchedulerYield(); });
  const int32_t index = Start(&idle);
  const int32_t n = NumberOf(index);
  ASSERT_EQ(n, 1);
  struct Case {
    int32_t number;
    int32_t state;
  } cases[] = {{-1, kProcessStateNone}, {-100, kProcessStateNone}, {2, kProcessStateNone},
               {0, kProcessStateExecuting}, {1, kProcessStateExecuting}};
  for (const Case& c : cases) EXPECT_EQ(GetProcessState(c.number), c.state) << c.number;
  DelayProcess(1, 10);
  EXPECT_EQ(GetProcessState(1), kProcessStateDelayed);
  PauseProcess(1);
  EXPECT_EQ(GetProcessState(1), kProcessStatePaused);
  ResumeProcess(1);
  // A second process makes slot 2; when the first ends its slot is free: -1.
  Body wait([](taskuser*) { WaitForProcessEvent(0); });
  ASSERT_GT(Start(&wait), 0);
  EXPECT_TRUE(StepUntil([] { return GetProcessEntry(1) == nullptr; }));
  EXPECT_EQ(GetProcessState(1), kProcessStateAborted);
  EXPECT_EQ(GetProcessState(2), kProcessStateWaitingEvent);
  EXPECT_EQ(GetProcessState(3), kProcessStateNone);
  AbortProcess(2);
  EXPECT_EQ(CountProcesses(), 0);
}

TEST_F(ProcessTest, ResumeOfANegativeNumberKeepsTheDelay) {
  Body idle([](taskuser*) { SchedulerYield(); });
  ASSERT_GT(Start(&idle), 0);
  for (int32_t sign : {-1, 1}) {
    DelayProcess(1, 50);
    PauseProcess(1);
    RequestProcessPause(1);
    ResumeProcess(sign * 1);
    processinfo* e = GetProcessEntry(1);
    EXPECT_FALSE(e->paused);
    EXPECT_FALSE(e->pauseRequested);
    EXPECT_EQ(e->delayTicks, sign < 0 ? 50 : 0);
  }
}

TEST_F(ProcessTest, WaitFlagReturnsAtOnceWhenTheFlagDiffers) {
  int32_t flag = 1;
  // On the main task: no step runs.
  GetProcessScheduler()->WaitFlag(&flag, 0);
  // Inside a process: no yield.
  int32_t yields = -1;
  Body body([&](taskuser*) {
    const int32_t before = GetProcessEntry(GetCurrentProcessNumber())->totalTicks;
    const uint32_t tick = TickClock::GetTicks();
    GetProcessScheduler()->WaitFlag(&flag, 0);
    GetProcessScheduler()->WaitFlagWithTimeout(&flag, 7, 1000);
    yields = TickClock::GetTicks() == tick && GetProcessEntry(GetCurrentProcessNumber())->totalTicks == before ? 0 : 1;
  });
  ASSERT_GT(Start(&body), 0);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_EQ(yields, 0);
  // A process waiting on the flag runs again only when it changes.
  int32_t phase = 0;
  Body waiter([&](taskuser*) {
    phase = 1;
    GetProcessScheduler()->WaitFlag(&flag, 1);
    phase = 2;
  });
  ASSERT_GT(Start(&waiter), 0);
  for (int i = 0; i < 5; ++i) RunMainLoopStep(true, true);
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(GetProcessState(1), kProcessStateWaitingFlag);
  flag = 2;
  EXPECT_TRUE(StepUntil([&] { return phase == 2; }));
}

TEST_F(ProcessTest, LongTimeoutsAreComputedIn64Bits) {
  int32_t flag = 0;
  int32_t delay = 0;
  Body body([&](taskuser*) {
    // Eleven hours: milliseconds x 60 passes 32 bits.
    GetProcessScheduler()->WaitFlagWithTimeout(&flag, 0, 11 * 3600 * 1000);
  });
  ASSERT_GT(Start(&body), 0);
  RunEachProcessOnce();
  delay = GetProcessEntry(1)->delayTicks;
  EXPECT_EQ(delay, 11 * 3600 * 60);
  EXPECT_EQ(GetProcessState(1), kProcessStateWaitingFlag);
  flag = 1;
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
}

TEST_F(ProcessTest, DelayedProcessRunsOnceItsDelayElapsed) {
  int32_t runs = 0;
  Body body([&](taskuser*) {
    DelayProcess(GetCurrentProcessNumber(), 10);
    SchedulerYield();
    ++runs;
  });
  ASSERT_GT(Start(&body), 0);
  // The odd pass keeps a delayed process waiting...
  RunEachProcessOnce();
  EXPECT_EQ(runs, 0);
  TickClock::AdvanceTicks(11);
  // ...the main step's pass runs it once the delay elapsed, and clears the delay.
  RunMainLoopStep(false, false);
  EXPECT_EQ(runs, 1);
}

TEST_F(ProcessTest, ProcessMadeFromAProcessGetsItsNumberAfterTheMainTaskMadeIt) {
  int32_t childNumber = 0;
  int32_t tableSizeDuringCall = -1;
  Body child([&](taskuser*) { tableSizeDuringCall = GetProcessTableSize(); });
  Body parent([&](taskuser*) {
    childNumber = NewProcessTask(
        [](void* arg) { (*static_cast<Body*>(arg))(nullptr); }, 1, 64 * 1024, true, mosa::VString("child"), &child);
  });
  ASSERT_GT(Start(&parent), 0);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_EQ(childNumber, 2);
  EXPECT_EQ(tableSizeDuringCall, 2);
}

TEST_F(ProcessTest, RunawayRecursionEndsAtTheStackCheck) {
  // The runtime's check: below 40960 free bytes a call is refused with -9996.
  int16_t result = 0;
  std::function<int16_t(int)> recurse = [&](int depth) -> int16_t {
    volatile char frame[512];
    frame[0] = char(depth);
    if (GetCurrentFreeStack() <= 40959) return -9996;
    return frame[0] == 0 && depth > 1000000 ? 0 : recurse(depth + 1);
  };
  Body body([&](taskuser*) { result = recurse(0); });
  ASSERT_GT(Start(&body), 0);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_EQ(result, -9996);
  EXPECT_EQ(CountProcesses(), 0);
}

// ---------------------------------------------------------------------------------------------
// Language processes

TEST_F(ProcessTest, SlotStillBeingCleanedUpIsNotReused) {
  static int32_t inCleanup = 0;
  static Body* later = nullptr;
  Body short1([](taskuser*) {});
  Body other([](taskuser*) { SchedulerYield(); });
  later = &other;
  LanguageProcessServices services;
  services.pluginEvent = [](int32_t event, int32_t index) {
    if (event != -4 || index != 1 || inCleanup != 0) return;
    // Process 1's record has ended but is still being cleaned up.
    inCleanup = Start(later);
  };
  SetLanguageProcessServices(services);
  ASSERT_EQ(Start(&short1), 1);
  EXPECT_TRUE(StepUntil([] { return inCleanup != 0; }));
  EXPECT_EQ(inCleanup, 2);
  // Once cleaned, slot 1 is free again.
  Body third([](taskuser*) {});
  EXPECT_EQ(Start(&third), 1);
  StepUntil([] { return CountProcesses() == 0; });
  inCleanup = 0;
}

TEST_F(ProcessTest, WaitingCreatorGetsZeroWhenTheDatabaseContextFails) {
  bool ran = false;
  Body body([&](taskuser*) { ran = true; });
  LanguageProcessServices services;
  services.makeDatabaseContext = [](taskuser*) { return false; };
  SetLanguageProcessServices(services);
  EXPECT_EQ(Start(&body, kStartWaitUntilStarted | kStartDatabaseContext), 0);
  EXPECT_FALSE(ran);
  StepUntil([] { return CountProcesses() == 0; });
  EXPECT_FALSE(ran);
  // With a database context the creator gets the index.
  services.makeDatabaseContext = [](taskuser*) { return true; };
  SetLanguageProcessServices(services);
  EXPECT_EQ(Start(&body, kStartWaitUntilStarted | kStartDatabaseContext), 1);
  StepUntil([] { return CountProcesses() == 0; });
  EXPECT_TRUE(ran);
}

TEST_F(ProcessTest, TableThatCannotGrowAnswersZero) {
  Body body([](taskuser*) {});
  MacMemorySetFailAfter(0);
  EXPECT_EQ(Start(&body), 0);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(oldmosa::GetToolboxHost().GetLanguageLastError(), memFullErr);
  EXPECT_EQ(CountProcesses(), 0);
  EXPECT_EQ(Start(&body), 1);
  StepUntil([] { return CountProcesses() == 0; });
}

TEST_F(ProcessTest, StackSizeOfAKindAndOfTheCreator) {
  // Without the resource: 0x80000; the task's stack adds half and 128 KiB.
  EXPECT_EQ(DefaultProcessStackSize(-7), 0x80000);
  EXPECT_EQ(DefaultProcessStackSize(12345), 0x80000);
  Body body([](taskuser*) { SchedulerYield(); });
  ASSERT_EQ(Start(&body, 0, -7, "ae", nullptr, 0), 1);
  EXPECT_EQ(GetProcessTask(1)->GetStackSize(), size_t(0x80000 + 0x40000 + 0x20000));
  ASSERT_EQ(Start(&body, 0, -7, "given", nullptr, 0x10000), 2);
  EXPECT_EQ(GetProcessTask(2)->GetStackSize(), size_t(0x10000 + 0x8000 + 0x20000));
  StepUntil([] { return CountProcesses() == 0; });
}

TEST_F(ProcessTest, StackSizeZeroOfKindMinus7TakesZSTK10) {
  char dir[] = "/tmp/zkstackXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  FSRef dirRef;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir), &dirRef, nullptr), noErr);
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&dirRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
  FSSpec spec{};
  FSMakeFSSpec(0, SInt32(info.nodeID), reinterpret_cast<const UInt8*>("\x04zstk"), &spec);
  FSpCreateResFile(&spec, 'ZK  ', 'rsrc', 0);
  ASSERT_EQ(ResError(), noErr);
  const ResFileRefNum file = FSpOpenResFile(&spec, fsRdWrPerm);
  ASSERT_GT(file, 0);
  for (auto [id, size] : {std::pair<int16_t, int32_t>{10, 0x30000}, {3, 0x50000}}) {
    Handle h = NewHandle(4);
    std::memcpy(*h, &size, 4);
    AddResource(h, 'ZSTK', id, reinterpret_cast<const UInt8*>("\x00"));
  }
  EXPECT_EQ(DefaultProcessStackSize(-7), 0x30000);
  EXPECT_EQ(DefaultProcessStackSize(-17), 0x50000);
  EXPECT_EQ(DefaultProcessStackSize(2), 0x80000);  // 'ZSTK' 4 is missing
  Body body([](taskuser*) { SchedulerYield(); });
  ASSERT_EQ(Start(&body, 0, -7, "ae", nullptr, 0), 1);
  EXPECT_EQ(GetProcessTask(1)->GetStackSize(), size_t(0x30000 + 0x18000 + 0x20000));
  StepUntil([] { return CountProcesses() == 0; });
  CloseResFile(file);
  std::filesystem::remove_all(dir);
}

TEST_F(ProcessTest, FindProcessByNameSkipsEndedRecords) {
  Body quick([](taskuser*) {});
  Body stay([](taskuser*) { WaitForProcessEvent(0); });
  ASSERT_EQ(Start(&quick, 0, 1, "Worker"), 1);
  StepUntil([] { return CountProcesses() == 0; });
  ASSERT_EQ(Start(&stay, 0, 1, "Other"), 1);
  ASSERT_EQ(Start(&stay, 0, 1, "Worker"), 2);
  EXPECT_EQ(FindProcessByName(mosa::VString("Worker")), 2);
  EXPECT_EQ(FindProcessByName(mosa::VString("W@")), 2);
  EXPECT_EQ(FindProcessByName(mosa::VString("none")), 0);
  mosa::VString name;
  GetProcessName(1, name);
  EXPECT_EQ(name.ToUTF8(), "Other");
}

// Resource notices reach the registering process at its event fetch; a process that ended
// leaves no listener behind for the next process in its slot.
int32_t gNoticeCalls = 0;
int32_t gNoticeProcess = 0;
void CountNotice(uint32_t, int32_t, int16_t) {
  ++gNoticeCalls;
  taskuser* r = GetCurrentProcessRecord();
  gNoticeProcess = r != nullptr ? r->index : -1;
}

TEST_F(ProcessTest, ResourceNoticesRunInTheRegisteringProcessAndEndWithIt) {
  gNoticeCalls = 0;
  gNoticeProcess = 0;
  bool registered = false, stop = false;
  auto fetchUntilStopped = [&] {
    while (!stop) {
      EventRecord record;
      GetNextProcessEvent(0xFFFF, &record, 1);  // waits one tick at most
      SchedulerYield();
    }
  };
  Body listener([&](taskuser*) {
    RegisterResourceListener('TEST', &CountNotice);
    registered = true;
    fetchUntilStopped();
  });
  ASSERT_EQ(Start(&listener), 1);
  ASSERT_TRUE(StepUntil([&] { return registered; }));
  NotifyResourceChange('TEST', 5, 1);
  NotifyResourceChange('OTHR', 5, 1);
  ASSERT_TRUE(StepUntil([&] { return gNoticeCalls > 0; }, 50));
  EXPECT_EQ(gNoticeCalls, 1);
  EXPECT_EQ(gNoticeProcess, 1);
  stop = true;
  ASSERT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  stop = false;
  Body other([&](taskuser*) { fetchUntilStopped(); });
  ASSERT_EQ(Start(&other), 1);  // the same slot
  NotifyResourceChange('TEST', 6, 1);
  for (int i = 0; i < 20; ++i) RunMainLoopStep(true, true);
  EXPECT_EQ(gNoticeCalls, 1);
  stop = true;
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
}

// ---------------------------------------------------------------------------------------------
// Semaphores

TEST(SemaphoreList, NamesOwnersAndClears) {
  auto* list = new VZkSemaphoreList();
  // "$x" and "x" are different semaphores.
  EXPECT_TRUE(list->TryTake(mosa::VString("$x"), 1));
  EXPECT_TRUE(list->TryTake(mosa::VString("x"), 2));
  mosa::VString bare;
  EXPECT_EQ(ParseSemaphoreName(mosa::VString("$x"), bare), 1);
  EXPECT_EQ(bare.ToUTF8(), "x");
  EXPECT_EQ(ParseSemaphoreName(mosa::VString("x"), bare), 2);
  // The same process takes twice; one clear frees it.
  EXPECT_TRUE(list->TryTake(mosa::VString("$x"), 1));
  EXPECT_FALSE(list->TryTake(mosa::VString("$x"), 3));
  EXPECT_FALSE(list->Clear(mosa::VString("$x"), 3));  // not the holder
  EXPECT_TRUE(list->Clear(mosa::VString("$x"), 1));
  int32_t owner = -5;
  EXPECT_FALSE(list->Test(mosa::VString("$x"), &owner));
  EXPECT_EQ(owner, 0);
  EXPECT_TRUE(list->Test(mosa::VString("x"), &owner));
  EXPECT_EQ(owner, 2);
  // A take with timeout 0 fails at once when another holds it.
  EXPECT_FALSE(list->TakeWithTimeout(mosa::VString("x"), 1, 0));
  EXPECT_TRUE(list->TakeWithTimeout(mosa::VString("$x"), 1, 0));
  // Server replies of request 88.
  EXPECT_EQ(HandleSemaphoreRequest(list, 4, mosa::VString("x"), 2, 0), 2);
  EXPECT_EQ(HandleSemaphoreRequest(list, 4, mosa::VString("x"), 0, 0), 0);
  EXPECT_EQ(HandleSemaphoreRequest(list, 4, mosa::VString("y"), 0, 0), 4);
  EXPECT_EQ(HandleSemaphoreRequest(list, 4, mosa::VString("y"), 3, 0), 1);
  std::vector<std::string> names;
  list->ForEachSemaphoreName([&](const mosa::VString& n) { names.push_back(n.ToUTF8()); });
  EXPECT_EQ(names, (std::vector<std::string>{"$x", "x"}));
  list->Release();
}

TEST_F(ProcessTest, EndingProcessFreesItsSemaphoresAndAWaiterTakesOne) {
  bool holderHas = false, waiterGot = false;
  int32_t waiterIndex = 0;
  Body holder([&](taskuser* r) {
    holderHas = Semaphore(nullptr, mosa::VString("lock"), r->index);
    DelayProcess(GetCurrentProcessNumber(), 30);
    SchedulerYield();
  });
  Body waiter([&](taskuser* r) {
    waiterIndex = r->index;
    waiterGot = SemaphoreWithTimeout(nullptr, mosa::VString("lock"), r->index, 10 * 60 * 1000);
  });
  ASSERT_EQ(Start(&holder), 1);
  ASSERT_EQ(Start(&waiter), 2);
  RunEachProcessOnce();
  EXPECT_TRUE(holderHas);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_TRUE(waiterGot);
  int32_t owner = 0;
  // The waiter took it and freed it at its own end.
  EXPECT_FALSE(TestSemaphore(nullptr, mosa::VString("lock"), &owner));
  EXPECT_EQ(waiterIndex, 2);
}

TEST_F(ProcessTest, AbortingASuspendedProcessRunsItsCleanUp) {
  bool unwound = false;
  int32_t ended = 0;
  Body body([&](taskuser* r) {
    struct Mark {
      bool* b;
      ~Mark() { *b = true; }
    } mark{&unwound};
    ASSERT_TRUE(Semaphore(nullptr, mosa::VString("held"), r->index));
    WaitForProcessEvent(0);  // suspended for good
    FAIL() << "never resumed normally";
  });
  static int32_t* endedIndex = nullptr;
  endedIndex = &ended;
  LanguageProcessServices services;
  services.pluginEvent = [](int32_t event, int32_t index) {
    if (event == -4) *endedIndex = index;
  };
  SetLanguageProcessServices(services);
  ASSERT_EQ(Start(&body), 1);
  RunEachProcessOnce();
  EXPECT_EQ(GetProcessState(1), kProcessStateWaitingEvent);
  int32_t owner = 0;
  ASSERT_TRUE(TestSemaphore(nullptr, mosa::VString("held"), &owner));
  EXPECT_EQ(owner, 1);
  AbortProcess(1);
  EXPECT_TRUE(unwound);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(TestSemaphore(nullptr, mosa::VString("held"), &owner));
  EXPECT_EQ(CountProcesses(), 0);
  TaskUserBasic* r = GetProcessTableRecord(1);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->ended);
  EXPECT_FALSE(r->inUse);
}

TEST_F(ProcessTest, AbortFromAnotherProcessHappensAfterItsSlice) {
  bool unwound = false;
  Body victim([&](taskuser*) {
    struct Mark {
      bool* b;
      ~Mark() { *b = true; }
    } mark{&unwound};
    WaitForProcessEvent(0);
  });
  Body killer([&](taskuser*) {
    AbortProcess(1);
    EXPECT_FALSE(unwound);  // only the main task resumes a fiber
  });
  ASSERT_EQ(Start(&victim), 1);
  ASSERT_EQ(Start(&killer), 2);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_TRUE(unwound);
}

// ---------------------------------------------------------------------------------------------
// Events

class ProcessEventTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    Rect r{40, 40, 140, 240};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &fWindow), noErr);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &fOther), noErr);
    ShowWindow(fWindow);
    ShowWindow(fOther);
  }
  void TearDown() override {
    ProcessTest::TearDown();
    DisposeWindow(fWindow);
    DisposeWindow(fOther);
  }
  static EventRecord Record(EventKind kind, uint32_t message = 0, uint16_t modifiers = 0) {
    EventRecord r{};
    r.what = kind;
    r.message = message;
    r.modifiers = modifiers;
    return r;
  }
  WindowRef fWindow = nullptr;
  WindowRef fOther = nullptr;
};

TEST_F(ProcessEventTest, ActivatesWithOppositeBitsCancel) {
  Body stay([](taskuser*) { WaitForProcessEvent(0); });
  ASSERT_EQ(Start(&stay), 1);
  const uint32_t id = WindowRefToID(fWindow);
  PostEventRecordToProcess(Record(activateEvt, id, 1), 1);
  PostEventRecordToProcess(Record(activateEvt, WindowRefToID(fOther), 0), 1);
  PostEventRecordToProcess(Record(activateEvt, id, 0), 1);
  EXPECT_EQ(CountProcessEvents(1), 1);  // the pair of fWindow cancelled
  PostEventRecordToProcess(Record(activateEvt, id, 1), 1);
  PostEventRecordToProcess(Record(activateEvt, id, 1), 1);  // same bit: kept
  EXPECT_EQ(CountProcessEvents(1), 3);
  // An auto-key is not queued behind a mouse-up (mask 5: kinds 0 and 2).
  PostEventRecordToProcess(Record(mouseUp), 1);
  PostEventRecordToProcess(Record(autoKey, 'a'), 1);
  EXPECT_EQ(CountProcessEvents(1), 4);
  AbortProcess(1);
}

TEST_F(ProcessEventTest, OverflowDropsTheOldestInputButNoUpdate) {
  Body stay([](taskuser*) { WaitForProcessEvent(0); });
  ASSERT_EQ(Start(&stay), 1);
  // Updates are kept whatever their number (while printing they queue as events).
  SuspendProcessScheduling();
  for (int i = 0; i < 201; ++i) PostEventRecordToProcess(Record(updateEvt, WindowRefToID(fWindow)), 1);
  EXPECT_EQ(CountProcessEvents(1), 201);
  ResumeProcessScheduling();
  AbortProcess(1);
  ASSERT_EQ(Start(&stay), 1);
  PostEventRecordToProcess(Record(keyDown, 'k'), 1);
  for (int i = 0; i < 200; ++i) PostEventRecordToProcess(Record(kProcessMessageEventKind, uint32_t(i)), 1);
  EXPECT_EQ(CountProcessEvents(1), 200);  // the key went
  oldmosa::VZkEvent* first = TakeProcessEvent(1, 0xFFFF, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetKind(), kProcessMessageEventKind);
  oldmosa::VZkEvent::Release(first);
  AbortProcess(1);
}

TEST_F(ProcessEventTest, UpdatesAndKeysAlternateForAWaitingProcess) {
  std::vector<std::pair<int, uint32_t>> got;
  Body body([&](taskuser*) {
    for (int i = 0; i < 3; ++i) {
      EventRecord r{};
      if (!GetNextProcessEvent(0x48 /* updates and keys */, &r, 0)) continue;
      got.emplace_back(r.what, r.message);
      if (r.what == updateEvt) {
        BeginProcessWindowUpdate(WindowRefFromID(r.message));
        EndProcessWindowUpdate(WindowRefFromID(r.message));
      }
    }
  });
  ASSERT_EQ(Start(&body), 1);
  RegisterProcessWindow(fWindow, 1);
  RegisterProcessWindow(fOther, 1);
  RunEachProcessOnce();
  EXPECT_EQ(GetProcessState(1), kProcessStateWaitingEvent);
  // A key is queued, two windows need drawing.
  InvalidateWindowRect(fOther, Rect{0, 0, 10, 10});
  InvalidateWindowRect(fWindow, Rect{0, 0, 10, 10});
  PostEventRecordToProcess(Record(keyDown, 'k'), 1);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, updateEvt);
  EXPECT_EQ(got[0].second, WindowRefToID(fWindow));  // the newest deferred update first
  EXPECT_EQ(got[1].first, keyDown);
  EXPECT_EQ(got[2].first, updateEvt);
  EXPECT_EQ(got[2].second, WindowRefToID(fOther));
  EXPECT_FALSE(WindowHasPendingUpdate(fWindow));
  EXPECT_FALSE(WindowHasPendingUpdate(fOther));
}

TEST_F(ProcessEventTest, MessageEventsGoToTheActiveProcess) {
  EXPECT_FALSE(PostProcessMessageEvent(-1, 'QUIT', -1, 0));  // no process
  EventRecord seen{};
  Body body([&](taskuser*) { GetNextProcessEvent(0xFFFF, &seen, 0); });
  ASSERT_EQ(Start(&body), 1);
  EXPECT_TRUE(PostProcessMessageEvent(-1, 'QUIT', -1, 0x00010002));
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  EXPECT_EQ(seen.what, kProcessMessageEventKind);
  EXPECT_EQ(seen.message, uint32_t('QUIT'));
  EXPECT_EQ(int16_t(seen.modifiers), -1);
  EXPECT_EQ(seen.where.v, 1);
  EXPECT_EQ(seen.where.h, 2);
}

TEST_F(ProcessEventTest, KeyChordDropsTheCaptureProcessAndRunsItsCleanUp) {
  Body body([](taskuser* r) {
    ASSERT_TRUE(Semaphore(nullptr, mosa::VString("cap"), r->index));
    WaitForProcessEvent(0);
  });
  ASSERT_EQ(Start(&body), 1);
  RunEachProcessOnce();
  SetCaptureProcess(1);
  // Without the whole chord the key goes to the capture process.
  EXPECT_EQ(RouteOSEvent(Record(keyDown, 8, cmdKey | shiftKey)), 1);
  EXPECT_EQ(RouteOSEvent(Record(keyDown, 8, cmdKey | shiftKey | controlKey)), kEventConsumed);
  EXPECT_EQ(GetCaptureProcess(), -1);
  EXPECT_EQ(CountProcesses(), 0);
  int32_t owner = 0;
  EXPECT_FALSE(TestSemaphore(nullptr, mosa::VString("cap"), &owner));
}

// ---------------------------------------------------------------------------------------------
// Host answers

TEST_F(ProcessTest, EngineRequestsAreAnsweredByTheScheduler) {
  oldmosa::SetHostEntries(&EngineCallZk, &EngineCallZkEx);
  EXPECT_EQ(oldmosa::EngineGetCurrentProcess(), 0);
  int32_t inside = -1, freeStack = 0;
  bool ranOnMain = false;
  int32_t delayed = 0;
  Body body([&](taskuser*) {
    inside = oldmosa::EngineGetCurrentProcess();
    freeStack = oldmosa::EngineCheckFreeStack(0);
    oldmosa::EngineRunInMainProcess(
        [](void* data) { *static_cast<bool*>(data) = GetCurrentProcessNumber() == 0; }, &ranOnMain);
    oldmosa::EnginePutProcessToSleep(20, 0);
    delayed = 1;
  });
  ASSERT_EQ(Start(&body), 1);
  EXPECT_TRUE(StepUntil([] { return CountProcesses() == 0; }));
  oldmosa::SetHostEntries(nullptr, nullptr);
  EXPECT_EQ(inside, 1);
  EXPECT_GT(freeStack, 0);
  EXPECT_LT(freeStack, 64 * 1024 + 32 * 1024 + 0x20000);
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(delayed, 1);
  // The toolbox host's process entries.
  EXPECT_FALSE(oldmosa::GetToolboxHost().HasCurrentProcess());
  EXPECT_EQ(oldmosa::GetToolboxHost().CountProcesses(), 1);
}

}  // namespace
