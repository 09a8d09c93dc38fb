// Memory Manager stand-in: handles are a master-pointer record plus a malloc'd block.
#include "platform/mac/memory/MacMemory.h"

#include "platform/mac/MacTrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr uint32_t kHandleMagic = 0x484E444C;  // "HNDL"
constexpr uint32_t kPtrMagic = 0x50545242;     // "PTRB"
constexpr SInt8 kLockedBit = SInt8(0x80);

// The master pointer comes first: a Handle is the address of this record.
struct MasterRecord {
  char* master;     // never null, even for 0 bytes
  Size size;        // bytes in use
  Size capacity;    // bytes of the block (at least size)
  uint32_t magic;
  SInt8 state;
};

// Header in front of every handle's data block: the way back from the data to its handle
// (RecoverHandle). 16 bytes keep the data aligned.
struct alignas(16) BlockHeader {
  MasterRecord* owner;
  uint32_t magic;
};
constexpr uint32_t kBlockMagic = 0x424C4B48;  // "BLKH"

char* AllocBlock(Size size, bool clear, MasterRecord* owner) {
  size_t total = sizeof(BlockHeader) + size_t(size > 0 ? size : 1);
  BlockHeader* hd = static_cast<BlockHeader*>(clear ? std::calloc(total, 1) : std::malloc(total));
  if (hd == nullptr) return nullptr;
  hd->owner = owner;
  hd->magic = kBlockMagic;
  return reinterpret_cast<char*>(hd + 1);
}

BlockHeader* BlockHeaderOf(char* data) { return reinterpret_cast<BlockHeader*>(data) - 1; }

void FreeBlock(char* data) {
  BlockHeader* hd = BlockHeaderOf(data);
  hd->magic = 0;
  std::free(hd);
}

// Null on failure (the old block stays).
char* GrowBlock(char* data, Size newSize) {
  BlockHeader* hd = static_cast<BlockHeader*>(std::realloc(BlockHeaderOf(data), sizeof(BlockHeader) + size_t(newSize)));
  return hd == nullptr ? nullptr : reinterpret_cast<char*>(hd + 1);
}

// Header in front of every NewPtr block (16 bytes keep the data aligned).
struct alignas(16) PtrHeader {
  Size size;
  uint32_t magic;
};

thread_local OSErr tMemError = noErr;
std::atomic<int32_t> gFailAfter{-1};
std::atomic<int64_t> gLiveHandles{0};
std::atomic<int64_t> gAllocations{0};

// Consumes one allocation of the test budget; false when it must fail.
bool AllocationAllowed() {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  int32_t n = gFailAfter.load(std::memory_order_relaxed);
  while (n >= 0) {
    if (n == 0) return false;
    if (gFailAfter.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return true;
  }
  return true;
}

MasterRecord* RecordOf(Handle h) {
  MasterRecord* r = reinterpret_cast<MasterRecord*>(h);
  if (r->magic != kHandleMagic) {
    std::fprintf(stderr, "MacMemory: %p is not a live handle\n", static_cast<void*>(h));
    std::abort();
  }
  return r;
}

PtrHeader* HeaderOf(Ptr p) {
  PtrHeader* hd = reinterpret_cast<PtrHeader*>(p) - 1;
  if (hd->magic != kPtrMagic) {
    std::fprintf(stderr, "MacMemory: %p is not a live pointer block\n", static_cast<void*>(p));
    std::abort();
  }
  return hd;
}

bool SizeAcceptable(Size size) { return size >= 0 && size <= kMacMaxBlockSize; }

Handle MakeHandle(Size size, bool clear) {
  if (!SizeAcceptable(size) || !AllocationAllowed()) {
    tMemError = memFullErr;
    return nullptr;
  }
  MasterRecord* r = static_cast<MasterRecord*>(std::malloc(sizeof(MasterRecord)));
  char* block = r != nullptr ? AllocBlock(size, clear, r) : nullptr;
  if (r == nullptr || block == nullptr) {
    std::free(r);
    tMemError = memFullErr;
    return nullptr;
  }
  r->master = block;
  r->size = size;
  r->capacity = size;
  r->magic = kHandleMagic;
  r->state = 0;
  gLiveHandles.fetch_add(1, std::memory_order_relaxed);
  tMemError = noErr;
  return &r->master;
}

Ptr MakePtr(Size size, bool clear) {
  if (!SizeAcceptable(size) || !AllocationAllowed()) {
    tMemError = memFullErr;
    return nullptr;
  }
  size_t total = sizeof(PtrHeader) + size_t(size);
  PtrHeader* hd = static_cast<PtrHeader*>(clear ? std::calloc(total, 1) : std::malloc(total));
  if (hd == nullptr) {
    tMemError = memFullErr;
    return nullptr;
  }
  hd->size = size;
  hd->magic = kPtrMagic;
  tMemError = noErr;
  return reinterpret_cast<Ptr>(hd + 1);
}

}  // namespace

OSErr MemError() { return tMemError; }

Handle NewHandle(Size size) {
  Handle h = MakeHandle(size, false);
  MacTrace("NewHandle(%ld) -> %p err %d", long(size), static_cast<void*>(h), tMemError);
  return h;
}

Handle NewHandleClear(Size size) {
  Handle h = MakeHandle(size, true);
  MacTrace("NewHandleClear(%ld) -> %p err %d", long(size), static_cast<void*>(h), tMemError);
  return h;
}

void DisposeHandle(Handle h) {
  MacTrace("DisposeHandle(%p)", static_cast<void*>(h));
  if (h == nullptr) {
    tMemError = nilHandleErr;
    return;
  }
  MasterRecord* r = RecordOf(h);
  FreeBlock(r->master);
  r->magic = 0;
  std::free(r);
  gLiveHandles.fetch_sub(1, std::memory_order_relaxed);
  tMemError = noErr;
}

Size GetHandleSize(Handle h) {
  if (h == nullptr) {
    tMemError = nilHandleErr;
    return 0;
  }
  tMemError = noErr;
  return RecordOf(h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
  MacTrace("SetHandleSize(%p, %ld)", static_cast<void*>(h), long(newSize));
  if (h == nullptr) {
    tMemError = nilHandleErr;
    return;
  }
  MasterRecord* r = RecordOf(h);
  if (!SizeAcceptable(newSize)) {
    tMemError = memFullErr;
    return;
  }
  if (newSize <= r->capacity) {
    r->size = newSize;
    tMemError = noErr;
    return;
  }
  // Growing beyond the block moves it, which a locked handle forbids.
  if ((r->state & kLockedBit) != 0 || !AllocationAllowed()) {
    tMemError = memFullErr;
    return;
  }
  char* grown = GrowBlock(r->master, newSize);
  if (grown == nullptr) {
    tMemError = memFullErr;
    return;
  }
  r->master = grown;
  r->size = newSize;
  r->capacity = newSize;
  tMemError = noErr;
}

void HLock(Handle h) {
  MacTrace("HLock(%p)", static_cast<void*>(h));
  if (h == nullptr) {
    tMemError = nilHandleErr;
    return;
  }
  RecordOf(h)->state |= kLockedBit;
  tMemError = noErr;
}

void HUnlock(Handle h) {
  MacTrace("HUnlock(%p)", static_cast<void*>(h));
  if (h == nullptr) {
    tMemError = nilHandleErr;
    return;
  }
  RecordOf(h)->state &= SInt8(~kLockedBit);
  tMemError = noErr;
}

SInt8 HGetState(Handle h) {
  if (h == nullptr) {
    tMemError = nilHandleErr;
    return 0;
  }
  tMemError = noErr;
  return RecordOf(h)->state;
}

void HSetState(Handle h, SInt8 state) {
  if (h == nullptr) {
    tMemError = nilHandleErr;
    return;
  }
  RecordOf(h)->state = state;
  tMemError = noErr;
}

Handle RecoverHandle(Ptr p) {
  if (p == nullptr) {
    tMemError = nilHandleErr;
    return nullptr;
  }
  BlockHeader* hd = BlockHeaderOf(p);
  if (hd->magic != kBlockMagic || hd->owner == nullptr || hd->owner->magic != kHandleMagic ||
      hd->owner->master != p) {
    tMemError = memWZErr;
    return nullptr;
  }
  tMemError = noErr;
  return &hd->owner->master;
}

OSErr HandToHand(Handle* h) {
  MacTrace("HandToHand(%p)", static_cast<void*>(h != nullptr ? *h : nullptr));
  if (h == nullptr || *h == nullptr) {
    tMemError = nilHandleErr;
    return nilHandleErr;
  }
  MasterRecord* src = RecordOf(*h);
  Handle copy = MakeHandle(src->size, false);
  if (copy == nullptr) return tMemError;
  if (src->size > 0) std::memcpy(*copy, src->master, size_t(src->size));
  *h = copy;
  tMemError = noErr;
  return noErr;
}

Ptr NewPtr(Size size) {
  Ptr p = MakePtr(size, false);
  MacTrace("NewPtr(%ld) -> %p err %d", long(size), static_cast<void*>(p), tMemError);
  return p;
}

Ptr NewPtrClear(Size size) {
  Ptr p = MakePtr(size, true);
  MacTrace("NewPtrClear(%ld) -> %p err %d", long(size), static_cast<void*>(p), tMemError);
  return p;
}

void DisposePtr(Ptr p) {
  MacTrace("DisposePtr(%p)", static_cast<void*>(p));
  if (p == nullptr) {
    tMemError = nilHandleErr;
    return;
  }
  PtrHeader* hd = HeaderOf(p);
  hd->magic = 0;
  std::free(hd);
  tMemError = noErr;
}

Size GetPtrSize(Ptr p) {
  if (p == nullptr) {
    tMemError = nilHandleErr;
    return 0;
  }
  tMemError = noErr;
  return HeaderOf(p)->size;
}

Size FreeMem() {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  tMemError = noErr;
  if (pages <= 0 || pageSize <= 0) return 0;
  return Size(pages) * Size(pageSize);
}

void DebugStr(ConstStr255Param message) {
  if (message == nullptr) return;
  // Mac line breaks (CR) become line feeds.
  for (int i = 1; i <= message[0]; ++i) std::fputc(message[i] == '\r' ? '\n' : message[i], stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int64_t MacMemoryAllocations() { return gAllocations.load(std::memory_order_relaxed); }

void MacMemorySetFailAfter(int32_t count) { gFailAfter.store(count < 0 ? -1 : count); }

int64_t MacMemoryLiveHandles() { return gLiveHandles.load(std::memory_order_relaxed); }
