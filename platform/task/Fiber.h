// Cooperative fibers: own mmap'd stack with a guard page, star switching without system calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace zk::task {

enum class FiberState : uint8_t {
  kCreated,    // made, never run
  kSuspended,  // yielded to the root, will go on when resumed
  kRunning,    // the running fiber of its thread
  kFinished    // its procedure returned or it was unwound; the stack is gone
};

// Thrown inside a fiber that is resumed after an abort request; caught at the
// fiber's entry. Not derived from std::exception so ordinary handlers let it pass.
struct FiberUnwind {};

// A fiber runs a procedure on its own stack and gives the processor back only by
// yielding. Switching is a star: only the thread's root (its own stack) resumes a
// fiber, and a fiber yields only to the root. Fibers never leave their thread.
class Fiber {
public:
  using Procedure = void (*)(void* arg);

  static constexpr size_t kMinimumStackSize = 16 * 1024;

  // Makes a fiber that will run proc(arg) on a stack of stackSize bytes, rounded up
  // to whole pages (at least kMinimumStackSize), with one inaccessible guard page
  // below it. Null when the stack cannot be mapped.
  static std::unique_ptr<Fiber> Create(Procedure proc, void* arg, size_t stackSize);

  // On the root of the fiber's thread. A suspended fiber is first unwound (its
  // destructors run), then its stack is unmapped.
  ~Fiber();

  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // The running fiber of this thread; the root fiber when no fiber runs.
  static Fiber* Current();
  // This thread's root fiber (the thread's own stack; never finishes).
  static Fiber* Root();
  bool IsRoot() const { return fIsRoot; }

  // From the root only: runs this fiber until it yields or ends. When it ended, its
  // stack is unmapped before returning. False (nothing done) when called off the root,
  // on another thread than the fiber's, or when the fiber has finished.
  bool Resume();

  // From a fiber only: gives the processor back to the root. Returns when the fiber is
  // resumed; throws FiberUnwind then when an abort was requested meanwhile (unless the
  // fiber is already unwinding: a destructor may yield). False at once on the root.
  static bool YieldToRoot();

  // Marks the fiber for unwinding: it unwinds when next resumed; a fiber that never
  // ran finishes at its first resume without calling its procedure. On the running
  // fiber itself this throws FiberUnwind at once.
  void RequestAbort();
  bool IsAbortRequested() const { return fAbortRequested.load(std::memory_order_relaxed); }

  FiberState GetState() const { return fState; }

  // Usable stack [low, high) and the guard page below it; 0 when the stack is freed
  // (and for the root, whose bounds are the thread's).
  uintptr_t GetStackLow() const { return fStackLow; }
  uintptr_t GetStackHigh() const { return fStackHigh; }
  uintptr_t GetGuardLow() const { return fMapping; }
  size_t GetGuardSize() const;

  // The per-process context pointer; the running fiber's one is Fiber::CurrentContext().
  void* GetContext() const { return fContext; }
  void SetContext(void* context) { fContext = context; }
  static void* CurrentContext() { return Current()->fContext; }

  // Bytes between the stack pointer and the lowest usable address of the running
  // fiber's stack (the thread's stack on the root).
  static int64_t GetCurrentFreeStack();

  // Number of fiber stacks currently mapped on every thread (for leak checks).
  static int64_t CountMappedStacks();

  struct Impl;

private:
  Fiber() = default;
  friend struct Impl;

  void ReleaseStack();
  // Throws FiberUnwind on this (running) fiber.
  [[noreturn]] void ThrowUnwind();

  Procedure fProc = nullptr;
  void* fArg = nullptr;
  void* fContext = nullptr;
  void* fSwitchContext = nullptr;  // where the fiber (or the root) goes on when switched to
  Fiber* fOwnerRoot = nullptr;  // root fiber of the thread that made it
  uintptr_t fMapping = 0;      // start of the mapping (the guard page)
  size_t fMappingSize = 0;
  uintptr_t fStackLow = 0;
  uintptr_t fStackHigh = 0;
  void* fAsanFakeStack = nullptr;
  unsigned fValgrindId = 0;
  FiberState fState = FiberState::kCreated;
  bool fIsRoot = false;
  std::atomic<bool> fAbortRequested{false};  // may be set from another thread
  // The C++ runtime's per-thread exception state, kept per fiber while it is switched out.
  void* fEhCaught = nullptr;
  unsigned int fEhUncaught = 0;
};

}  // namespace zk::task
