// Fibers: user-space context switching (Boost.Context's fcontext, no signal-mask system
// calls), stack mapping and the sanitizer annotations of each switch.
#include "platform/task/Fiber.h"

#include <boost/context/detail/fcontext.hpp>

#include <cxxabi.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define ZK_FIBER_ASAN 1
#endif

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define ZK_FIBER_VALGRIND 1
#endif

namespace zk::task {

namespace {

namespace fctx = boost::context::detail;

std::atomic<int64_t> gMappedStacks{0};

// A suspended fiber that swallows FiberUnwind is resumed at most this often by its
// destructor before its stack is dropped without unwinding.
constexpr int kMaxUnwindResumes = 16;

size_t PageSize() {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return page;
}

inline uintptr_t CurrentStackPointer() {
  uintptr_t sp;
#if defined(__x86_64__)
  asm volatile("mov %%rsp, %0" : "=r"(sp));
#elif defined(__aarch64__)
  asm volatile("mov %0, sp" : "=r"(sp));
#else
  sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
  return sp;
}

inline void AsanStartSwitch(void** fakeStackSave, uintptr_t bottom, size_t size) {
#if ZK_FIBER_ASAN
  __sanitizer_start_switch_fiber(fakeStackSave, reinterpret_cast<const void*>(bottom), size);
#else
  (void)fakeStackSave, (void)bottom, (void)size;
#endif
}

inline void AsanFinishSwitch(void* fakeStackSave, uintptr_t* oldBottom, size_t* oldSize) {
#if ZK_FIBER_ASAN
  const void* bottom = nullptr;
  size_t size = 0;
  __sanitizer_finish_switch_fiber(fakeStackSave, oldBottom ? &bottom : nullptr,
                                  oldSize ? &size : nullptr);
  if (oldBottom) *oldBottom = reinterpret_cast<uintptr_t>(bottom);
  if (oldSize) *oldSize = size;
#else
  (void)fakeStackSave, (void)oldBottom, (void)oldSize;
#endif
}

// The exception state that the C++ runtime keeps per thread (the Itanium C++ ABI's
// __cxa_eh_globals). Fibers share their thread's, so it is switched with them: a fiber
// that yields inside a catch block must find its own exception again.
struct EhGlobals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

inline EhGlobals* ThreadEhGlobals() { return reinterpret_cast<EhGlobals*>(abi::__cxa_get_globals()); }

}  // namespace

// Per-thread switching state: the root fiber and who runs.
struct Fiber::Impl {
  struct Thread {
    Fiber* root = nullptr;
    Fiber* current = nullptr;
    uintptr_t rootAsanBottom = 0;  // the thread stack as the sanitizer sees it
    size_t rootAsanSize = 0;
    uintptr_t rootLow = 0;        // lowest usable address of the thread stack
    bool rootBoundsKnown = false;

    Thread() {
      root = new Fiber();
      root->fIsRoot = true;
      root->fState = FiberState::kRunning;
      root->fOwnerRoot = root;
      current = root;
    }
    ~Thread() { delete root; }
  };

  static Thread& Get() {
    thread_local Thread t;
    return t;
  }

  static uintptr_t RootLow(Thread& t) {
    if (!t.rootBoundsKnown) {
      pthread_attr_t attr;
      if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
          t.rootLow = reinterpret_cast<uintptr_t>(addr);
        }
        pthread_attr_destroy(&attr);
      }
      t.rootBoundsKnown = true;
    }
    return t.rootLow;
  }

  // First code run on a fiber's stack; `from` is where the root goes on.
  static void Entry(fctx::transfer_t from) {
    Thread& t = Get();
    Fiber* self = static_cast<Fiber*>(from.data);
    t.root->fSwitchContext = from.fctx;
    AsanFinishSwitch(nullptr, &t.rootAsanBottom, &t.rootAsanSize);
    try {
      if (!self->fAbortRequested) self->fProc(self->fArg);
    } catch (const FiberUnwind&) {
      // Aborted: its frames are unwound; nothing crosses the fiber boundary.
    } catch (...) {
      std::fputs("zk::task: an exception reached the entry of a fiber\n", stderr);
      std::abort();
    }
    self->fState = FiberState::kFinished;
    self->fSwitchContext = nullptr;
    // Last switch away: the sanitizer may drop this stack's fake frames.
    AsanStartSwitch(nullptr, t.rootAsanBottom, t.rootAsanSize);
    fctx::jump_fcontext(t.root->fSwitchContext, nullptr);
    std::abort();  // a finished fiber is never switched to again
  }
};

std::unique_ptr<Fiber> Fiber::Create(Procedure proc, void* arg, size_t stackSize) {
  if (proc == nullptr) return nullptr;
  const size_t page = PageSize();
  if (stackSize > (size_t(1) << 40)) return nullptr;  // no sane stack is that big
  size_t size = stackSize < kMinimumStackSize ? kMinimumStackSize : stackSize;
  size = (size + page - 1) / page * page;
  const size_t total = size + page;

  void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  if (mprotect(base, page, PROT_NONE) != 0) {
    munmap(base, total);
    return nullptr;
  }

  std::unique_ptr<Fiber> f(new Fiber());
  f->fProc = proc;
  f->fArg = arg;
  f->fOwnerRoot = Impl::Get().root;
  f->fMapping = reinterpret_cast<uintptr_t>(base);
  f->fMappingSize = total;
  f->fStackLow = f->fMapping + page;
  f->fStackHigh = f->fMapping + total;
  gMappedStacks.fetch_add(1, std::memory_order_relaxed);
#if ZK_FIBER_VALGRIND
  f->fValgrindId = VALGRIND_STACK_REGISTER(f->fStackLow, f->fStackHigh);
#endif

  f->fSwitchContext = fctx::make_fcontext(reinterpret_cast<void*>(f->fStackHigh), size, &Impl::Entry);
  if (f->fSwitchContext == nullptr) return nullptr;  // the destructor unmaps
  return f;
}

Fiber::~Fiber() {
  if (fIsRoot) return;
  if (fState == FiberState::kRunning) {
    std::fputs("zk::task: a running fiber was destroyed\n", stderr);
    std::abort();
  }
  if (fState == FiberState::kSuspended) {
    fAbortRequested = true;
    for (int i = 0; i < kMaxUnwindResumes && fState == FiberState::kSuspended; ++i) {
      if (!Resume()) break;  // not on its root: the frames are dropped, not unwound
    }
  }
  ReleaseStack();
}

void Fiber::ReleaseStack() {
  if (fMapping == 0) return;
#if ZK_FIBER_ASAN
  // Frames left by unwinding keep poisoned red zones; the pages may be mapped again.
  __asan_unpoison_memory_region(reinterpret_cast<void*>(fStackLow), fStackHigh - fStackLow);
#endif
#if ZK_FIBER_VALGRIND
  VALGRIND_STACK_DEREGISTER(fValgrindId);
#endif
  munmap(reinterpret_cast<void*>(fMapping), fMappingSize);
  gMappedStacks.fetch_sub(1, std::memory_order_relaxed);
  fMapping = 0;
  fMappingSize = 0;
  fStackLow = 0;
  fStackHigh = 0;
}

size_t Fiber::GetGuardSize() const { return fMapping != 0 ? PageSize() : 0; }

Fiber* Fiber::Current() { return Impl::Get().current; }

Fiber* Fiber::Root() { return Impl::Get().root; }

bool Fiber::Resume() {
  Impl::Thread& t = Impl::Get();
  if (fIsRoot || t.current != t.root || fOwnerRoot != t.root) return false;
  if (fState == FiberState::kFinished) return false;
  if (fState == FiberState::kCreated && fAbortRequested) {
    fState = FiberState::kFinished;
    ReleaseStack();
    return true;
  }
  fState = FiberState::kRunning;
  t.current = this;

  EhGlobals* eh = ThreadEhGlobals();
  const EhGlobals rootEh = *eh;
  eh->caughtExceptions = fEhCaught;
  eh->uncaughtExceptions = fEhUncaught;

  void* fake = nullptr;
  AsanStartSwitch(&fake, fStackLow, fStackHigh - fStackLow);
  // The fiber answers with where it goes on (unused once it has finished).
  const fctx::transfer_t back = fctx::jump_fcontext(fSwitchContext, this);
  AsanFinishSwitch(fake, nullptr, nullptr);
  if (fState != FiberState::kFinished) fSwitchContext = back.fctx;

  fEhCaught = eh->caughtExceptions;
  fEhUncaught = eh->uncaughtExceptions;
  *eh = rootEh;
  t.current = t.root;
  if (fState == FiberState::kFinished) {
    ReleaseStack();
  } else {
    fState = FiberState::kSuspended;
  }
  return true;
}

bool Fiber::YieldToRoot() {
  Impl::Thread& t = Impl::Get();
  Fiber* self = t.current;
  if (self->fIsRoot) return false;
  self->fState = FiberState::kSuspended;
  t.current = t.root;

  void* fake = nullptr;
  AsanStartSwitch(&fake, t.rootAsanBottom, t.rootAsanSize);
  const fctx::transfer_t back = fctx::jump_fcontext(t.root->fSwitchContext, nullptr);
  t.root->fSwitchContext = back.fctx;
  AsanFinishSwitch(fake, nullptr, nullptr);

  // A destructor that yields while the fiber unwinds gets no second FiberUnwind.
  if (self->fAbortRequested && std::uncaught_exceptions() == 0) self->ThrowUnwind();
  return true;
}

void Fiber::RequestAbort() {
  if (fIsRoot || fState == FiberState::kFinished) return;
  fAbortRequested = true;
  if (this == Impl::Get().current && std::uncaught_exceptions() == 0) ThrowUnwind();
}

void Fiber::ThrowUnwind() {
#if ZK_FIBER_ASAN
  // As the sanitizer does for a thread's stack when an exception is thrown: the frames the
  // unwinding leaves keep their red zones, and the clean-ups that run next reuse that memory.
  __asan_unpoison_memory_region(reinterpret_cast<void*>(fStackLow), fStackHigh - fStackLow);
#endif
  throw FiberUnwind{};
}

int64_t Fiber::GetCurrentFreeStack() {
  Impl::Thread& t = Impl::Get();
  const uintptr_t sp = CurrentStackPointer();
  const uintptr_t low = t.current->fIsRoot ? Impl::RootLow(t) : t.current->fStackLow;
  if (low == 0 || sp < low) return 0;
  return int64_t(sp - low);
}

int64_t Fiber::CountMappedStacks() { return gMappedStacks.load(std::memory_order_relaxed); }

}  // namespace zk::task
