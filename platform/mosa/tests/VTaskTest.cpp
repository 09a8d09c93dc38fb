#include "platform/mosa/ipc/IFiberScheduler.h"
#include "platform/mosa/ipc/VCriticalSection.h"
#include "platform/mosa/ipc/VMessage.h"
#include "platform/mosa/ipc/VSyncEvent.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/task/TickClock.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using mosa::IFiberScheduler;
using mosa::VCriticalSection;
using mosa::VMessage;
using mosa::VRefPtr;
using mosa::VSyncEvent;
using mosa::VTask;
using mosa::VTaskMgr;
using zk::task::TickClock;

namespace {

constexpr int64_t kGiveUpMicros = 10'000'000;

// A fiber task whose body is a std::function kept in the test.
struct Body {
  std::function<int32_t(VTask*)> run;
};

int32_t RunBody(VTask* task) { return reinterpret_cast<Body*>(task->GetKindData())->run(task); }

VRefPtr<VTask> MakeTask(Body* body, size_t stack = 128 * 1024) {
  VRefPtr<VTask> t(new VTask(nullptr, stack, mosa::eTaskStyleFiber, RunBody));
  t->SetKindData(reinterpret_cast<intptr_t>(body));
  return t;
}

// A round-robin stand-in for the program's scheduler: the main task runs every fiber
// once per pass; a fiber's wait yields to the main task until its cell changes.
class TestScheduler : public IFiberScheduler {
public:
  void Add(VTask* t) { fTasks.push_back(VRefPtr<VTask>::Retained(t)); }
  void RunEachOnce() {
    for (auto& t : fTasks) {
      if (t->GetState() != mosa::eTaskStateDead) VTaskMgr::Get()->YieldToFiber(t.Get());
    }
  }
  bool AllDead() const {
    for (auto& t : fTasks) {
      if (t->GetState() != mosa::eTaskStateDead) return false;
    }
    return true;
  }
  // Main loop of a test: passes, messages of the main task, and optionally a clock step.
  bool RunUntilAllDead(uint32_t ticksPerPass = 0) {
    const int64_t giveUp = TickClock::RealMicroseconds() + kGiveUpMicros;
    while (!AllDead() && TickClock::RealMicroseconds() < giveUp) {
      VTask::GetMain()->ExecuteMessages(false);
      RunEachOnce();
      TickClock::AdvanceTicks(ticksPerPass);
    }
    return AllDead();
  }

  void YieldIfDue() override { Yield(); }
  void Yield() override {
    if (VTask::GetCurrent()->IsFiber()) {
      VTaskMgr::Get()->YieldToFiber(VTask::GetMain());
    } else {
      RunEachOnce();
    }
  }
  void WaitFlag(int32_t* flag, int32_t value) override { WaitFlagWithTimeout(flag, value, -1); }
  void WaitFlagWithTimeout(int32_t* flag, int32_t value, int32_t ms) override {
    VTask* me = VTask::GetCurrent();
    if (me->IsFiber()) {
      ++fFiberWaits;
      VTaskMgr::Get()->YieldToFiber(VTask::GetMain());
      return;
    }
    ++fMainWaits;
    const int64_t giveUp = TickClock::RealMicroseconds() + kGiveUpMicros;
    while (std::atomic_ref<int32_t>(*flag).load() == value && TickClock::RealMicroseconds() < giveUp) {
      RunEachOnce();
      if (ms >= 0) return;  // the caller measures its own time-out
    }
  }
  void EnableSwitching(bool) override {}
  void DrawPendingUpdates() override {}
  void EnableCurrentProcessDrawing(bool) override {}
  void DeferWindowUpdate(WindowRef) override {}
  void SetRunLoopPolling(bool) override {}
  bool IsOffMainTask() override { return VTask::GetCurrent() != VTask::GetMain(); }
  void EnableMessageHandling(bool) override {}

  int fFiberWaits = 0;
  int fMainWaits = 0;

private:
  std::vector<VRefPtr<VTask>> fTasks;
};

// Installs a test scheduler for one test and removes it afterwards.
class WithScheduler : public testing::Test {
protected:
  void SetUp() override {
    fScheduler = new TestScheduler();
    VTaskMgr::Get()->SetFiberScheduler(fScheduler);
  }
  void TearDown() override {
    VTaskMgr::Get()->SetFiberScheduler(nullptr);
    fScheduler->Release();
    TickClock::UseReal();
  }
  TestScheduler* fScheduler = nullptr;
};

// A message that runs a function on the receiving task.
class Call : public VMessage {
public:
  explicit Call(std::function<void()> f) : fFunction(std::move(f)) {}
  VTask* fRanOn = nullptr;

protected:
  void DoExecute() override {
    fRanOn = VTask::GetCurrent();
    fFunction();
  }

private:
  std::function<void()> fFunction;
};

struct Probe {
  int* destroyed;
  ~Probe() { ++*destroyed; }
};

// ---- tasks ----

TEST(VTask, FiberTaskRunsAtOnceUntilItYieldsThenDies) {
  VTask* main = VTask::GetCurrent();
  EXPECT_EQ(main, VTask::GetMain());
  EXPECT_TRUE(main->IsMainTask());
  EXPECT_EQ(main->GetState(), mosa::eTaskStateRunning);

  std::string log;
  VTask* seen = nullptr;
  Body body{[&](VTask* self) {
    seen = VTask::GetCurrent();
    log += "start ";
    VTaskMgr::Get()->YieldToFiber(VTask::GetMain());
    EXPECT_FALSE(VTaskMgr::Get()->YieldToFiber(self));  // fibers yield only to the main task
    log += "end ";
    return 7;
  }};
  VRefPtr<VTask> t = MakeTask(&body);
  t->SetKind(mosa::FourCC("zkut"));
  EXPECT_EQ(t->GetState(), mosa::eTaskStateNone);
  ASSERT_TRUE(t->Run());
  EXPECT_EQ(log, "start ");
  EXPECT_EQ(seen, t.Get());
  EXPECT_EQ(t->GetState(), mosa::eTaskStateRunning);
  EXPECT_FALSE(t->Run());  // only once
  EXPECT_EQ(VTask::GetCurrent(), main);

  EXPECT_TRUE(VTaskMgr::Get()->YieldToFiber(t.Get()));
  EXPECT_EQ(log, "start end ");
  EXPECT_EQ(t->GetState(), mosa::eTaskStateDead);
  EXPECT_EQ(t->GetExitCode(), 7);
  EXPECT_FALSE(VTaskMgr::Get()->YieldToFiber(t.Get()));
  Call late([] {});
  EXPECT_FALSE(late.PostTo(t.Get()));  // a dead task takes no messages
  EXPECT_EQ(t->GetKind(), mosa::FourCC("zkut"));
}

TEST(VTask, ATaskRunFromAFiberStartsAtItsFirstSwitch) {
  std::string log;
  VRefPtr<VTask> child;
  Body childBody{[&](VTask*) {
    log += "child ";
    return 0;
  }};
  Body parentBody{[&](VTask*) {
    child = MakeTask(&childBody);
    EXPECT_TRUE(child->Run());  // a fiber cannot switch to a sibling: it waits for the main task
    log += "parent ";
    return 0;
  }};
  VRefPtr<VTask> parent = MakeTask(&parentBody);
  ASSERT_TRUE(parent->Run());
  EXPECT_EQ(log, "parent ");
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetState(), mosa::eTaskStateStarting);
  EXPECT_TRUE(VTaskMgr::Get()->YieldToFiber(child.Get()));
  EXPECT_EQ(log, "parent child ");
  EXPECT_EQ(child->GetState(), mosa::eTaskStateDead);
}

TEST(VTask, OnlyFiberTasksRunAndOnlyOnTheMainThread) {
  Body body{[](VTask*) { return 0; }};
  VRefPtr<VTask> thread(new VTask(nullptr, 0, mosa::eTaskStyleThread, RunBody));
  EXPECT_FALSE(thread->Run());
  VRefPtr<VTask> fiber = MakeTask(&body);
  EXPECT_EQ(fiber->GetStackSize(), 128u * 1024);
  bool ranElsewhere = true;
  std::thread other([&] {
    ranElsewhere = fiber->Run();
    EXPECT_FALSE(VTask::GetCurrent()->IsMainTask());
    EXPECT_FALSE(VTaskMgr::Get()->YieldToFiber(fiber.Get()));
  });
  other.join();
  EXPECT_FALSE(ranElsewhere);
  EXPECT_TRUE(fiber->Run());
  EXPECT_EQ(fiber->GetState(), mosa::eTaskStateDead);
}

TEST(VTask, ErrorContextFollowsTheFiberSwitch) {
  mosa::VErrorTaskContext* mainContext = mosa::VErrorTaskContext::GetCurrent();
  mainContext->Flush();
  VRefPtr<mosa::VErrorBase> mainError(new mosa::VErrorBase(mosa::MakeVError(mosa::FourCC("test"), 1)));
  mosa::_PushRetainedError(mainError.Get());

  mosa::VErrorTaskContext* fiberContext = nullptr;
  bool sawOwnError = false, sawMainError = false;
  Body body{[&](VTask* self) {
    fiberContext = mosa::VErrorTaskContext::GetCurrent();
    sawMainError = fiberContext->GetLast() != nullptr;
    mosa::_ThrowError(mosa::MakeVError(mosa::FourCC("test"), 2));
    VTaskMgr::Get()->YieldToFiber(VTask::GetMain());
    mosa::VErrorBase* last = mosa::VErrorTaskContext::GetCurrent()->GetLast();
    sawOwnError = last != nullptr && last->GetNumber() == 2;
    return 0;
  }};
  VRefPtr<VTask> t = MakeTask(&body);
  t->SetName("worker");
  ASSERT_TRUE(t->Run());
  EXPECT_EQ(fiberContext, t->GetErrorContext());
  EXPECT_NE(fiberContext, mainContext);
  EXPECT_FALSE(sawMainError);
  // Back on the main task: its own context, untouched by the fiber's error.
  EXPECT_EQ(mosa::VErrorTaskContext::GetCurrent(), mainContext);
  ASSERT_NE(mainContext->GetLast(), nullptr);
  EXPECT_EQ(mainContext->GetLast()->GetNumber(), 1);
  mosa::VString name;
  EXPECT_EQ(t->GetErrorContext()->GetLast()->GetTaskName(name).ToUTF8(), "worker");

  VTaskMgr::Get()->YieldToFiber(t.Get());
  EXPECT_TRUE(sawOwnError);
  EXPECT_EQ(mainContext->GetLast()->GetNumber(), 1);
  mainContext->Flush();
}

TEST(VTask, KillUnwindsASuspendedTaskAndExitUnwindsItself) {
  int destroyed = 0;
  bool ranOn = false;
  Body holder{[&](VTask*) {
    Probe p{&destroyed};
    VTaskMgr::Get()->YieldToFiber(VTask::GetMain());
    ranOn = true;
    return 1;
  }};
  VRefPtr<VTask> t = MakeTask(&holder);
  t->Run();
  t->Kill();
  EXPECT_EQ(t->GetState(), mosa::eTaskStateDying);
  EXPECT_EQ(destroyed, 0);
  VTaskMgr::Get()->YieldToFiber(t.Get());
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(t->GetState(), mosa::eTaskStateDead);

  Body exiter{[&](VTask* self) {
    Probe p{&destroyed};
    self->Exit(42);
    ranOn = true;
    return 1;
  }};
  t = MakeTask(&exiter);
  t->Run();
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(t->GetExitCode(), 42);
  EXPECT_EQ(t->GetState(), mosa::eTaskStateDead);
}

TEST(VTask, FreeStackOfAFiberTaskIsMeasuredAgainstItsOwnStack) {
  int64_t atStart = -1;
  Body body{[&](VTask*) {
    atStart = VTaskMgr::GetCurrentFreeStack();
    return 0;
  }};
  VRefPtr<VTask> t = MakeTask(&body, 200 * 1024);
  t->Run();
  EXPECT_LE(atStart, 200 * 1024 + 4096);
  EXPECT_GT(atStart, 200 * 1024 - 2048);
}

// ---- messages ----

TEST(VMessage, PostsFromOtherThreadsWakeTheMainTaskAndRunThereInOrder) {
  VTask* main = VTask::GetMain();
  main->ExecuteMessages(false);
  constexpr int kThreads = 3, kEach = 50;
  std::vector<int> next(kThreads, 0);
  std::atomic<int> ran{0};
  bool allOnMain = true, inOrder = true;
  std::vector<std::thread> posters;
  for (int p = 0; p < kThreads; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        VRefPtr<Call> m(new Call([&, p, i] {
          allOnMain = allOnMain && VTask::GetCurrent() == main;
          inOrder = inOrder && next[p] == i;
          next[p] = i + 1;
          ++ran;
        }));
        ASSERT_TRUE(m->PostTo(main));
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  // The main loop's descriptor turns readable on the first post.
  pollfd wake{main->GetWakeDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 5000), 1);
  const int64_t giveUp = TickClock::RealMicroseconds() + kGiveUpMicros;
  while (ran < kThreads * kEach && TickClock::RealMicroseconds() < giveUp) {
    main->ExecuteMessagesWithTimeout(1000);  // sleeps until a post wakes it
  }
  for (auto& t : posters) t.join();
  EXPECT_EQ(ran, kThreads * kEach);
  EXPECT_TRUE(allOnMain);
  EXPECT_TRUE(inOrder);
}

TEST(VMessage, SendFromAThreadReturnsOnceTheMainTaskRanIt) {
  VTask* main = VTask::GetMain();
  std::atomic<bool> executed{false}, senderReturned{false}, result{false};
  std::thread sender([&] {
    VRefPtr<Call> m(new Call([&] { executed = true; }));
    result = m->SendTo(main);
    senderReturned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(senderReturned);  // nobody ran it yet
  EXPECT_EQ(main->ExecuteMessages(true), 1);
  sender.join();
  EXPECT_TRUE(executed);
  EXPECT_TRUE(result);
}

TEST(VMessage, ASendThatTimesOutCancelsTheMessage) {
  VTask* main = VTask::GetMain();
  std::atomic<bool> executed{false};
  VRefPtr<Call> m(new Call([&] { executed = true; }));
  bool result = true;
  std::thread sender([&] { result = m->SendTo(main, 50); });
  sender.join();  // the main task ran nothing meanwhile
  EXPECT_FALSE(result);
  EXPECT_TRUE(m->IsCancelled());
  // Still queued, it no longer runs when the main task gets to it.
  main->ExecuteMessages(false);
  EXPECT_FALSE(executed);
  // Answered in time: as without a time-out.
  VRefPtr<Call> quick(new Call([&] { executed = true; }));
  std::thread second([&] { result = quick->SendTo(main, 60000); });
  for (int i = 0; i < 6000 && !executed; ++i) {
    main->ExecuteMessages(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  second.join();
  EXPECT_TRUE(result);
  EXPECT_FALSE(quick->IsCancelled());
}

TEST(VMessage, MainTaskSendsToAFiberTaskWithoutAScheduler) {
  int served = 0;
  Body body{[&](VTask* self) {
    while (served < 2) self->ExecuteMessages(true);
    return 0;
  }};
  VRefPtr<VTask> t = MakeTask(&body);
  ASSERT_TRUE(t->Run());
  for (int i = 0; i < 2; ++i) {
    VRefPtr<Call> m(new Call([&] { ++served; }));
    EXPECT_TRUE(m->SendTo(t.Get()));
    EXPECT_EQ(m->fRanOn, t.Get());
  }
  EXPECT_EQ(served, 2);
  EXPECT_EQ(t->GetState(), mosa::eTaskStateDead);
}

TEST_F(WithScheduler, PostAndWaitLetsTheTargetSendWorkBack) {
  std::string log;
  VRefPtr<VTask> t;
  Body body{[&](VTask* self) {
    VRefPtr<Call> ask(new Call([&] {
      log += "main ";
      // The main task sends work back to the waiting fiber, as tracking does.
      VRefPtr<Call> back(new Call([&] { log += "back-in-fiber "; }));
      EXPECT_TRUE(back->SendTo(self));
      EXPECT_EQ(back->fRanOn, self);
      log += "answered ";
    }));
    EXPECT_TRUE(ask->PostToAndWaitExecutingMessages(VTask::GetMain()));
    log += "done";
    return 0;
  }};
  t = MakeTask(&body);
  fScheduler->Add(t.Get());
  ASSERT_TRUE(t->Run());
  ASSERT_TRUE(fScheduler->RunUntilAllDead());
  EXPECT_EQ(log, "main back-in-fiber answered done");
  EXPECT_GT(fScheduler->fFiberWaits, 0);  // the fiber waited through the scheduler
}

TEST(VMessage, MessagesOfATaskThatDiesAreCancelled) {
  Body body{[&](VTask*) {
    VTaskMgr::Get()->YieldToFiber(VTask::GetMain());
    return 0;
  }};
  VRefPtr<VTask> t = MakeTask(&body);
  t->Run();
  VRefPtr<Call> queued(new Call([] {}));
  ASSERT_TRUE(queued->PostTo(t.Get()));
  std::atomic<bool> sendResult{true};
  std::thread sender([&] {
    VRefPtr<Call> m(new Call([] {}));
    sendResult = m->SendTo(t.Get());
  });
  // End the task without serving either message; the sender's is queued by then, or
  // refused because the task is dead: either way its send fails instead of hanging.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  t->Kill();
  VTaskMgr::Get()->YieldToFiber(t.Get());
  sender.join();
  EXPECT_EQ(t->GetState(), mosa::eTaskStateDead);
  EXPECT_TRUE(queued->IsDone());
  EXPECT_FALSE(queued->WasExecuted());
  EXPECT_FALSE(sendResult);
}

// ---- waits ----

TEST_F(WithScheduler, SyncEventWaitsCooperativelyOnFibersAndBlocksThreads) {
  VSyncEvent event;
  std::atomic<int> order{0};
  int fiberResult = -1, fiberRounds = 0;
  Body waiter{[&](VTask*) {
    fiberResult = event.Lock(5000) ? 1 : 0;
    return 0;
  }};
  Body other{[&](VTask*) {
    while (fiberResult < 0) {  // keeps running while the first fiber waits
      ++fiberRounds;
      VTaskMgr::Get()->Yield();
    }
    return 0;
  }};
  VRefPtr<VTask> a = MakeTask(&waiter), b = MakeTask(&other);
  fScheduler->Add(a.Get());
  fScheduler->Add(b.Get());
  a->Run();
  b->Run();
  bool threadResult = false;
  std::thread blocked([&] { threadResult = event.Lock(5000); });
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    event.Unlock();
  });
  ASSERT_TRUE(fScheduler->RunUntilAllDead());
  signaller.join();
  blocked.join();
  EXPECT_EQ(fiberResult, 1);
  EXPECT_TRUE(threadResult);
  EXPECT_GT(fiberRounds, 1);
  EXPECT_GT(fScheduler->fFiberWaits, 0);
  EXPECT_TRUE(event.IsSignaled());
  EXPECT_TRUE(event.Lock(0));
  event.Reset();
  EXPECT_FALSE(event.Lock(0));
}

TEST_F(WithScheduler, SyncEventTimeOutFollowsTheVirtualClockOnFibers) {
  TickClock::UseVirtual(0);
  VSyncEvent event;
  int result = -1;
  int64_t endedAt = 0;
  Body waiter{[&](VTask*) {
    result = event.Lock(100) ? 1 : 0;
    endedAt = TickClock::NowMicroseconds();
    return 0;
  }};
  VRefPtr<VTask> a = MakeTask(&waiter);
  fScheduler->Add(a.Get());
  a->Run();
  ASSERT_TRUE(fScheduler->RunUntilAllDead(1));
  EXPECT_EQ(result, 0);
  EXPECT_GE(endedAt, 100'000);
  EXPECT_LT(endedAt, 150'000);
}

TEST(VSyncEvent, ThreadWaitsTimeOutAndAResetRightAfterTheSignalIsNotMissed) {
  VSyncEvent event;
  const int64_t start = TickClock::RealMicroseconds();
  EXPECT_FALSE(event.Lock(30));
  EXPECT_GE(TickClock::RealMicroseconds() - start, 30'000);
  EXPECT_FALSE(event.Lock(-5));  // a negative time-out only looks

  std::atomic<bool> woke{false};
  std::atomic<bool> started{false};
  std::thread waiter([&] {
    started = true;
    woke = event.Lock(5000);
  });
  // The waiter must be inside Lock before the signal; give a loaded machine time.
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  event.Unlock();
  event.Reset();
  waiter.join();
  EXPECT_TRUE(woke);
  EXPECT_FALSE(event.IsSignaled());
}

TEST_F(WithScheduler, CriticalSectionBelongsToTheTaskAcrossYields) {
  VCriticalSection section;
  std::string log;
  Body holder{[&](VTask*) {
    EXPECT_TRUE(section.Lock());
    EXPECT_TRUE(section.Lock());  // recursive for the same task
    log += "A-holds ";
    for (int i = 0; i < 3; ++i) VTaskMgr::Get()->Yield();
    section.Unlock();
    log += "A-half ";
    VTaskMgr::Get()->Yield();
    log += "A-free ";
    section.Unlock();
    return 0;
  }};
  Body contender{[&](VTask*) {
    EXPECT_FALSE(section.TryToLock());
    EXPECT_FALSE(section.Unlock());  // not the owner
    section.Lock();
    log += "B-holds ";
    section.Unlock();
    return 0;
  }};
  VRefPtr<VTask> a = MakeTask(&holder), b = MakeTask(&contender);
  fScheduler->Add(a.Get());
  fScheduler->Add(b.Get());
  a->Run();
  EXPECT_EQ(section.GetOwner(), a.Get());
  EXPECT_FALSE(section.TryToLock());  // the main task is another task of the same thread
  b->Run();
  ASSERT_TRUE(fScheduler->RunUntilAllDead());
  EXPECT_EQ(log, "A-holds A-half A-free B-holds ");
  EXPECT_EQ(section.GetOwner(), nullptr);
  EXPECT_EQ(section.GetLockCount(), 0);
}

TEST(VCriticalSection, AThreadBlocksUntilTheHolderReleases) {
  VCriticalSection section;
  ASSERT_TRUE(section.Lock());
  std::atomic<bool> got{false};
  std::thread other([&] {
    section.Lock();
    got = true;
    section.Unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(got);
  EXPECT_TRUE(section.Unlock());
  other.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(section.GetOwner(), nullptr);
}

}  // namespace
