// Autorelease pools: one stack per fiber, drained innermost first.
#include "platform/mac/foundation/AutoreleasePool.h"

#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/task/Fiber.h"

struct NSAutoreleasePoolImpl {
  const zk::task::Fiber* fiber = nullptr;
  std::vector<std::pair<void*, void (*)(void*)>> objects;
};

namespace {

using PoolStack = std::vector<NSAutoreleasePoolImpl*>;

// Stacks by fiber, on the thread that runs them (fibers never leave their thread).
std::unordered_map<const zk::task::Fiber*, PoolStack>& Stacks() {
  thread_local std::unordered_map<const zk::task::Fiber*, PoolStack> stacks;
  return stacks;
}

void ReleaseCF(void* object) { CFRelease(static_cast<CFTypeRef>(object)); }

// Releases the pool's objects; objects autoreleased meanwhile land in the same pool and are
// released too.
void Drain(NSAutoreleasePoolImpl* pool) {
  while (!pool->objects.empty()) {
    std::vector<std::pair<void*, void (*)(void*)>> objects;
    objects.swap(pool->objects);
    for (auto& [object, release] : objects) release(object);
  }
}

}  // namespace

NSAutoreleasePoolRef NSAutoreleasePoolCreate() {
  auto* pool = new NSAutoreleasePoolImpl;
  pool->fiber = zk::task::Fiber::Current();
  Stacks()[pool->fiber].push_back(pool);
  return pool;
}

void NSAutoreleasePoolRelease(NSAutoreleasePoolRef pool) {
  if (pool == nullptr) return;
  auto& stacks = Stacks();
  auto it = stacks.find(zk::task::Fiber::Current());
  if (it == stacks.end()) return;
  PoolStack& stack = it->second;
  size_t at = stack.size();
  while (at > 0 && stack[at - 1] != pool) --at;
  if (at == 0) return;  // not a pool of this fiber
  // Pools made inside it first, then the pool itself; each stays on the stack while it drains
  // so that what its objects autorelease goes to it.
  while (stack.size() >= at) {
    NSAutoreleasePoolImpl* top = stack.back();
    Drain(top);
    stack.pop_back();
    delete top;
  }
  if (stack.empty()) stacks.erase(it);
}

void NSAutoreleaseObject(void* object, void (*release)(void* object)) {
  if (object == nullptr || release == nullptr) return;
  auto& stacks = Stacks();
  auto it = stacks.find(zk::task::Fiber::Current());
  if (it == stacks.end() || it->second.empty()) {
    std::fprintf(stderr, "object %p autoreleased with no pool in place - just leaking\n", object);
    return;
  }
  it->second.back()->objects.emplace_back(object, release);
}

CFTypeRef CFAutorelease(CFTypeRef object) {
  NSAutoreleaseObject(const_cast<void*>(object), &ReleaseCF);
  return object;
}

int32_t NSAutoreleasePoolDepth() {
  auto& stacks = Stacks();
  auto it = stacks.find(zk::task::Fiber::Current());
  return it == stacks.end() ? 0 : int32_t(it->second.size());
}

CocoaNSAutoReleasePool::CocoaNSAutoReleasePool() : fPool(NSAutoreleasePoolCreate()) {}

CocoaNSAutoReleasePool::~CocoaNSAutoReleasePool() { NSAutoreleasePoolRelease(fPool); }
