#include "platform/task/Fiber.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using zk::task::Fiber;
using zk::task::FiberState;
using zk::task::FiberUnwind;

namespace {

bool IsMapped(uintptr_t address) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  return msync(reinterpret_cast<void*>(address & ~(page - 1)), page, MS_ASYNC) == 0 || errno != ENOMEM;
}

// ---- star switching, one runner ----

struct Turn {
  std::string name;
  std::string* log;
  int* running;
  int steps;
  Fiber* self = nullptr;
  bool sawOnlyItself = true;
};

void TakeTurns(void* arg) {
  auto* t = static_cast<Turn*>(arg);
  for (int i = 0; i < t->steps; ++i) {
    ++*t->running;
    if (*t->running != 1 || Fiber::Current() != t->self) t->sawOnlyItself = false;
    *t->log += t->name + std::to_string(i) + " ";
    // A fiber cannot switch to a sibling, only back to the root.
    if (t->self->Resume()) t->sawOnlyItself = false;
    --*t->running;
    Fiber::YieldToRoot();
  }
}

TEST(Fiber, OneRunnerAtATimeAndOnlyTheRootResumes) {
  std::string log;
  int running = 0;
  Turn a{"a", &log, &running, 2}, b{"b", &log, &running, 3};
  auto fa = Fiber::Create(TakeTurns, &a, 32 * 1024);
  auto fb = Fiber::Create(TakeTurns, &b, 32 * 1024);
  ASSERT_TRUE(fa && fb);
  a.self = fa.get();
  b.self = fb.get();

  EXPECT_FALSE(Fiber::YieldToRoot());  // the root has no one to yield to
  EXPECT_EQ(fa->GetState(), FiberState::kCreated);
  for (int round = 0; round < 4; ++round) {
    fb->Resume();
    fa->Resume();
    EXPECT_EQ(Fiber::Current(), Fiber::Root());
  }
  EXPECT_EQ(log, "b0 a0 b1 a1 b2 ");
  EXPECT_EQ(fa->GetState(), FiberState::kFinished);
  EXPECT_EQ(fb->GetState(), FiberState::kFinished);
  EXPECT_FALSE(fa->Resume());  // finished fibers stay finished
  EXPECT_TRUE(a.sawOnlyItself);
  EXPECT_TRUE(b.sawOnlyItself);
}

// ---- switches only at yields, not in signal handlers ----

std::atomic<int> gAlarms{0};
Fiber* volatile gSeenInHandler = nullptr;
volatile bool gHandlerSawOther = false;

void OnAlarm(int) {
  ++gAlarms;
  Fiber* f = Fiber::Current();
  if (gSeenInHandler != nullptr && f != gSeenInHandler) gHandlerSawOther = true;
}

struct Busy {
  Fiber* self = nullptr;
  long* otherCounter = nullptr;
  long ownCounter = 0;
  bool otherMoved = false;
};

void SpinWithoutYielding(void* arg) {
  auto* b = static_cast<Busy*>(arg);
  gSeenInHandler = b->self;
  const long before = *b->otherCounter;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((std::chrono::steady_clock::now() < end || gAlarms < 3) &&
         std::chrono::steady_clock::now() < giveUp) {
    ++b->ownCounter;
    if (*b->otherCounter != before) b->otherMoved = true;
  }
  gSeenInHandler = nullptr;
}

void Count(void* arg) {
  auto* n = static_cast<long*>(arg);
  for (;;) {
    ++*n;
    Fiber::YieldToRoot();
  }
}

TEST(Fiber, TimerSignalsDoNotSwitch) {
  long other = 0;
  Busy busy;
  busy.otherCounter = &other;
  auto counter = Fiber::Create(Count, &other, 32 * 1024);
  auto spinner = Fiber::Create(SpinWithoutYielding, &busy, 64 * 1024);
  busy.self = spinner.get();
  counter->Resume();

  struct sigaction sa {}, old {};
  sa.sa_handler = OnAlarm;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
  itimerval every{{0, 2000}, {0, 2000}}, stop{};
  gAlarms = 0;
  setitimer(ITIMER_REAL, &every, nullptr);
  spinner->Resume();
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &old, nullptr);

  EXPECT_GE(gAlarms, 3);
  EXPECT_FALSE(gHandlerSawOther);
  EXPECT_FALSE(busy.otherMoved);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(spinner->GetState(), FiberState::kFinished);
}

// ---- stacks: freed by the root, exact free space, guard page ----

struct Bounds {
  uintptr_t low = 0, high = 0;
  bool yielded = false;
};

void NoteBoundsAndEnd(void* arg) {
  auto* b = static_cast<Bounds*>(arg);
  b->low = Fiber::Current()->GetStackLow();
  b->high = Fiber::Current()->GetStackHigh();
  b->yielded = Fiber::YieldToRoot();
}

TEST(Fiber, FinishedStackIsUnmappedByTheRoot) {
  const int64_t mappedBefore = Fiber::CountMappedStacks();
  Bounds b;
  auto f = Fiber::Create(NoteBoundsAndEnd, &b, 100 * 1000);
  ASSERT_TRUE(f);
  EXPECT_EQ(Fiber::CountMappedStacks(), mappedBefore + 1);
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  EXPECT_EQ((f->GetStackHigh() - f->GetStackLow()) % page, 0u);
  EXPECT_GE(f->GetStackHigh() - f->GetStackLow(), 100u * 1000u);
  EXPECT_EQ(f->GetGuardLow() + f->GetGuardSize(), f->GetStackLow());

  ASSERT_TRUE(f->Resume());
  EXPECT_EQ(f->GetState(), FiberState::kSuspended);
  EXPECT_TRUE(IsMapped(b.low));  // still in use while suspended
  ASSERT_TRUE(f->Resume());
  EXPECT_TRUE(b.yielded);
  EXPECT_EQ(f->GetState(), FiberState::kFinished);
  EXPECT_EQ(f->GetStackLow(), 0u);
  EXPECT_FALSE(IsMapped(b.low));
  EXPECT_FALSE(IsMapped(b.high - 1));
  EXPECT_EQ(Fiber::CountMappedStacks(), mappedBefore);
}

struct Depths {
  size_t reserve;
  int64_t atEntry = 0, beforeCall = 0, insideCall = 0;
};

__attribute__((noinline)) int64_t FreeStackBelow(size_t bytes) {
  auto* p = static_cast<volatile char*>(__builtin_alloca(bytes));
  p[0] = 1;
  p[bytes - 1] = 1;
  return Fiber::GetCurrentFreeStack();
}

void MeasureStack(void* arg) {
  auto* d = static_cast<Depths*>(arg);
  d->atEntry = Fiber::GetCurrentFreeStack();
  d->beforeCall = Fiber::GetCurrentFreeStack();
  d->insideCall = FreeStackBelow(d->reserve);
}

TEST(Fiber, CurrentFreeStackIsExact) {
  struct Case {
    size_t stack, reserve;
  } cases[] = {{64 * 1024, 16 * 1024}, {256 * 1024, 100 * 1000}, {1024 * 1024, 512 * 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack);
    Depths d{c.reserve};
    auto f = Fiber::Create(MeasureStack, &d, c.stack);
    ASSERT_TRUE(f);
    const int64_t size = int64_t(f->GetStackHigh() - f->GetStackLow());
    f->Resume();
    // Only the entry frames lie above the procedure's frame.
    EXPECT_LE(d.atEntry, size);
    EXPECT_GT(d.atEntry, size - 768);
    // A reservation of n bytes shows as n less free space, give or take the frame.
    EXPECT_NEAR(double(d.beforeCall - d.insideCall), double(c.reserve), 512.0);
  }
  // The thread's own stack is measured against its pthread bounds.
  const int64_t rootFree = Fiber::GetCurrentFreeStack();
  EXPECT_GT(rootFree, 64 * 1024);
  EXPECT_NEAR(double(rootFree - FreeStackBelow(32 * 1024)), 32.0 * 1024, 512.0);
}

// Recursion that cannot be turned into a loop: every frame keeps a live buffer.
volatile bool gKeepRecursing = true;
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = char(depth);
  frame[511] = char(depth);
  if (!gKeepRecursing) return 0;
  return Recurse(depth + 1) + frame[0] + frame[511];
}

void Overflow(void*) { Recurse(0); }

uintptr_t gGuardLow = 0, gGuardHigh = 0;

void OnGuardFault(int, siginfo_t* info, void*) {
  const auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
  if (addr >= gGuardLow && addr < gGuardHigh) {
    static const char msg[] = "fault in the guard page\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(3);
  }
  static const char other[] = "fault elsewhere\n";
  (void)!write(2, other, sizeof other - 1);
  _exit(4);
}

void OverflowInChild() {
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = OnGuardFault;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, nullptr);
  sigaction(SIGBUS, &sa, nullptr);

  auto f = Fiber::Create(Overflow, nullptr, 64 * 1024);
  gGuardLow = f->GetGuardLow();
  gGuardHigh = f->GetGuardLow() + f->GetGuardSize();
  f->Resume();
  _exit(0);  // not reached
}

TEST(FiberDeathTest, OverflowHitsTheGuardPage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OverflowInChild(), testing::ExitedWithCode(3), "fault in the guard page");
}

// ---- abort: unwinding a suspended fiber ----

struct Probe {
  int* destroyed;
  ~Probe() { ++*destroyed; }
};

struct AbortCase {
  int destroyed = 0;
  bool started = false;
  bool ranPastYield = false;
  bool stdHandlerCaughtIt = false;
};

void HoldAndYield(void* arg) {
  auto* c = static_cast<AbortCase*>(arg);
  c->started = true;
  Probe outer{&c->destroyed};
  try {
    Probe inner{&c->destroyed};
    Fiber::YieldToRoot();
    c->ranPastYield = true;
  } catch (const std::exception&) {
    c->stdHandlerCaughtIt = true;
  }
  c->ranPastYield = true;
}

TEST(Fiber, AbortUnwindsASuspendedFiberWhenItResumes) {
  const int64_t mappedBefore = Fiber::CountMappedStacks();
  // Aborted while suspended, then resumed by the root.
  AbortCase resumed;
  auto f = Fiber::Create(HoldAndYield, &resumed, 64 * 1024);
  f->Resume();
  f->RequestAbort();
  EXPECT_EQ(resumed.destroyed, 0);  // nothing happens until it runs
  EXPECT_TRUE(f->Resume());
  EXPECT_EQ(resumed.destroyed, 2);
  EXPECT_FALSE(resumed.ranPastYield);
  EXPECT_FALSE(resumed.stdHandlerCaughtIt);
  EXPECT_EQ(f->GetState(), FiberState::kFinished);

  // Destroyed while suspended: the destructor unwinds it.
  AbortCase destroyed;
  f = Fiber::Create(HoldAndYield, &destroyed, 64 * 1024);
  f->Resume();
  f.reset();
  EXPECT_EQ(destroyed.destroyed, 2);
  EXPECT_FALSE(destroyed.ranPastYield);

  // Aborted before it ever ran: the procedure is never called.
  AbortCase never;
  f = Fiber::Create(HoldAndYield, &never, 64 * 1024);
  f->RequestAbort();
  EXPECT_TRUE(f->Resume());
  EXPECT_FALSE(never.started);
  EXPECT_EQ(f->GetState(), FiberState::kFinished);
  f.reset();
  EXPECT_EQ(Fiber::CountMappedStacks(), mappedBefore);
}

void AbortSelf(void* arg) {
  auto* c = static_cast<AbortCase*>(arg);
  Probe p{&c->destroyed};
  Fiber::Current()->RequestAbort();
  c->ranPastYield = true;
}

TEST(Fiber, AbortOnTheRunningFiberUnwindsAtOnce) {
  AbortCase c;
  auto f = Fiber::Create(AbortSelf, &c, 64 * 1024);
  f->Resume();
  EXPECT_EQ(c.destroyed, 1);
  EXPECT_FALSE(c.ranPastYield);
  EXPECT_EQ(f->GetState(), FiberState::kFinished);
}

struct YieldingCleanup {
  int* yields;
  ~YieldingCleanup() {
    ++*yields;
    Fiber::YieldToRoot();  // while unwinding: returns normally when resumed
    ++*yields;
  }
};

void CleanUpWithAYield(void* arg) {
  YieldingCleanup c{static_cast<int*>(arg)};
  Fiber::YieldToRoot();
}

TEST(Fiber, ADestructorMayYieldWhileTheFiberUnwinds) {
  int yields = 0;
  auto f = Fiber::Create(CleanUpWithAYield, &yields, 64 * 1024);
  f->Resume();
  f->RequestAbort();
  f->Resume();
  EXPECT_EQ(yields, 1);
  EXPECT_EQ(f->GetState(), FiberState::kSuspended);
  f->Resume();
  EXPECT_EQ(yields, 2);
  EXPECT_EQ(f->GetState(), FiberState::kFinished);
}

// ---- exception state is per fiber ----

struct Rethrow {
  std::string own;
  std::string rethrown;
  bool uncaughtWhileOthersRan = false;
};

void YieldInsideCatchThenRethrow(void* arg) {
  auto* r = static_cast<Rethrow*>(arg);
  try {
    try {
      throw std::runtime_error(r->own);
    } catch (...) {
      Fiber::YieldToRoot();  // another fiber throws and catches meanwhile
      if (std::uncaught_exceptions() != 0) r->uncaughtWhileOthersRan = true;
      throw;
    }
  } catch (const std::runtime_error& e) {
    r->rethrown = e.what();
  }
}

TEST(Fiber, EachFiberKeepsItsOwnCaughtException) {
  Rethrow a, b;
  a.own = "a";
  b.own = "b";
  auto fa = Fiber::Create(YieldInsideCatchThenRethrow, &a, 64 * 1024);
  auto fb = Fiber::Create(YieldInsideCatchThenRethrow, &b, 64 * 1024);
  fa->Resume();
  fb->Resume();
  EXPECT_EQ(std::uncaught_exceptions(), 0);
  fa->Resume();  // a's handler ends first although b's exception was caught last
  fb->Resume();
  EXPECT_EQ(a.rethrown, "a");
  EXPECT_EQ(b.rethrown, "b");
  EXPECT_FALSE(a.uncaughtWhileOthersRan);
  EXPECT_FALSE(b.uncaughtWhileOthersRan);
}

// ---- the per-process context pointer ----

struct ContextCheck {
  int own;
  bool matched = true;
};

void CheckContext(void* arg) {
  auto* c = static_cast<ContextCheck*>(arg);
  for (int i = 0; i < 3; ++i) {
    if (Fiber::CurrentContext() != &c->own) c->matched = false;
    Fiber::YieldToRoot();
  }
}

TEST(Fiber, ContextPointerIsSwitchedWithTheFiber) {
  int mainContext = 0;
  void* saved = Fiber::Root()->GetContext();
  Fiber::Root()->SetContext(&mainContext);
  ContextCheck a{1}, b{2};
  auto fa = Fiber::Create(CheckContext, &a, 32 * 1024);
  auto fb = Fiber::Create(CheckContext, &b, 32 * 1024);
  fa->SetContext(&a.own);
  fb->SetContext(&b.own);
  for (int i = 0; i < 4; ++i) {
    fa->Resume();
    EXPECT_EQ(Fiber::CurrentContext(), &mainContext);
    fb->Resume();
    EXPECT_EQ(Fiber::CurrentContext(), &mainContext);
  }
  EXPECT_TRUE(a.matched);
  EXPECT_TRUE(b.matched);
  Fiber::Root()->SetContext(saved);
}

// ---- threads ----

TEST(Fiber, FibersStayOnTheirThread) {
  int runs = 0;
  std::unique_ptr<Fiber> made;
  Fiber* otherRoot = nullptr;
  std::thread t([&] {
    otherRoot = Fiber::Root();
    made = Fiber::Create([](void* n) { ++*static_cast<int*>(n); }, &runs, 32 * 1024);
  });
  t.join();
  EXPECT_NE(otherRoot, Fiber::Root());
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->Resume());
  EXPECT_EQ(runs, 0);
  made.reset();  // never ran: only the stack is freed
}

// ---- many fibers ----

void YieldOnceThenEnd(void* arg) {
  ++*static_cast<int*>(arg);
  Fiber::YieldToRoot();
  ++*static_cast<int*>(arg);
}

TEST(Fiber, TenThousandFibersRunAndAreFreed) {
  constexpr int kCount = 10000;
  const int64_t mappedBefore = Fiber::CountMappedStacks();
  std::vector<int> steps(kCount, 0);
  std::vector<std::unique_ptr<Fiber>> fibers;
  fibers.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    fibers.push_back(Fiber::Create(YieldOnceThenEnd, &steps[i], Fiber::kMinimumStackSize));
    ASSERT_TRUE(fibers.back()) << i;
  }
  EXPECT_EQ(Fiber::CountMappedStacks(), mappedBefore + kCount);
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& f : fibers) ASSERT_TRUE(f->Resume());
  }
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(steps[i], 2) << i;
    ASSERT_EQ(fibers[i]->GetState(), FiberState::kFinished) << i;
  }
  EXPECT_EQ(Fiber::CountMappedStacks(), mappedBefore);
  fibers.clear();
}

TEST(Fiber, CreateRefusesBadArguments) {
  EXPECT_EQ(Fiber::Create(nullptr, nullptr, 64 * 1024), nullptr);
  EXPECT_EQ(Fiber::Create(YieldOnceThenEnd, nullptr, ~size_t(0)), nullptr);
  auto small = Fiber::Create(YieldOnceThenEnd, nullptr, 1);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->GetStackHigh() - small->GetStackLow(), Fiber::kMinimumStackSize);
}

}  // namespace
