// Autorelease pools: per-fiber stacks, nesting, and objects released when their pool goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/foundation/AutoreleasePool.h"
#include "platform/task/Fiber.h"

namespace {

using zk::task::Fiber;

struct Tracked {
  std::vector<std::string>* log;
  std::string name;
};

void ReleaseTracked(void* p) {
  auto* t = static_cast<Tracked*>(p);
  t->log->push_back(t->name);
  delete t;
}

void Autorelease(std::vector<std::string>& log, const char* name) {
  NSAutoreleaseObject(new Tracked{&log, name}, &ReleaseTracked);
}

TEST(AutoreleasePool, ScopedPoolsReleaseInnermostFirst) {
  std::vector<std::string> log;
  {
    CocoaNSAutoReleasePool outer;
    Autorelease(log, "outer 1");
    NSAutoreleasePoolRef inner = NSAutoreleasePoolCreate();
    Autorelease(log, "inner");
    EXPECT_EQ(NSAutoreleasePoolDepth(), 2);
    {
      CocoaNSAutoReleasePool scoped;
      Autorelease(log, "scoped");
    }
    EXPECT_EQ(log, std::vector<std::string>{"scoped"});
    (void)inner;  // left open: the outer pool's release drains it first
    Autorelease(log, "inner 2");
  }
  EXPECT_EQ(log, (std::vector<std::string>{"scoped", "inner", "inner 2", "outer 1"}));
  EXPECT_EQ(NSAutoreleasePoolDepth(), 0);
}

TEST(AutoreleasePool, CoreFoundationObjectsAreReleasedWithTheirPool) {
  const CFIndex before = CFLiveObjectCount();
  {
    CocoaNSAutoReleasePool pool;
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "x", kCFStringEncodingUTF8);
    EXPECT_EQ(CFAutorelease(s), s);
    EXPECT_EQ(CFLiveObjectCount(), before + 1);
  }
  EXPECT_EQ(CFLiveObjectCount(), before);
}

// Two processes interleave: the second opens and closes a pool while the first's is open; the
// first's object lives until the first's body ends.
TEST(AutoreleasePool, EachFiberHasItsOwnStack) {
  struct Shared {
    std::vector<std::string> log;
    int32_t depthSeenByB = -1;
    NSAutoreleasePoolRef poolOfA = nullptr;
  } shared;
  auto bodyA = [](void* arg) {
    auto* s = static_cast<Shared*>(arg);
    CocoaNSAutoReleasePool pool;
    Autorelease(s->log, "A");
    Fiber::YieldToRoot();
    s->log.push_back("A ends");
  };
  auto bodyB = [](void* arg) {
    auto* s = static_cast<Shared*>(arg);
    s->depthSeenByB = NSAutoreleasePoolDepth();
    NSAutoreleasePoolRelease(s->poolOfA);  // not its own: ignored
    {
      CocoaNSAutoReleasePool pool;
      Autorelease(s->log, "B");
    }
    s->log.push_back("B ends");
  };
  auto a = Fiber::Create(bodyA, &shared, 64 * 1024);
  auto b = Fiber::Create(bodyB, &shared, 64 * 1024);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->Resume());
  ASSERT_TRUE(b->Resume());
  EXPECT_EQ(shared.depthSeenByB, 0);
  EXPECT_EQ(shared.log, (std::vector<std::string>{"B", "B ends"}));
  EXPECT_EQ(NSAutoreleasePoolDepth(), 0);  // the thread's own stack holds nothing either
  ASSERT_TRUE(a->Resume());
  EXPECT_EQ(shared.log, (std::vector<std::string>{"B", "B ends", "A ends", "A"}));
}

// A body aborted while suspended still releases its pool as it unwinds.
TEST(AutoreleasePool, AnAbortedBodyReleasesItsPool) {
  std::vector<std::string> log;
  auto body = [](void* arg) {
    auto* l = static_cast<std::vector<std::string>*>(arg);
    CocoaNSAutoReleasePool pool;
    Autorelease(*l, "object");
    Fiber::YieldToRoot();
    l->push_back("not reached");
  };
  auto f = Fiber::Create(body, &log, 64 * 1024);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Resume());
  f->RequestAbort();
  f->Resume();
  EXPECT_EQ(log, std::vector<std::string>{"object"});
}

}  // namespace
