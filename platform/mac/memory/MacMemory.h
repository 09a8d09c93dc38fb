// Memory Manager stand-in: relocatable handles and pointer blocks.
//
// A Handle is the address of a master pointer, as callers expect; a 0-byte handle
// still has a non-null master pointer. Handles never purge. Growing a locked handle
// beyond its block fails with memFullErr (the block would have to move). Every call
// leaves its result in MemError(), kept per thread.
// Not emulated: heap zones, purging, compaction, the resource and purge bits' effect.
#pragma once

#include "platform/mac/MacTypes.h"

// Largest block the stand-in hands out: sizes are 32-bit byte counts to our callers.
constexpr Size kMacMaxBlockSize = 0x7FFFFFFF;

// Result of the last Memory Manager call of this thread (noErr, memFullErr, nilHandleErr...).
OSErr MemError();

// New handle of size bytes (contents undefined); null and memFullErr when size is
// negative, above kMacMaxBlockSize or cannot be allocated.
Handle NewHandle(Size size);
// NewHandle with the bytes set to 0.
Handle NewHandleClear(Size size);
// Frees the handle and its master pointer. A null handle sets nilHandleErr.
void DisposeHandle(Handle h);

// Byte count of the handle's block; 0 and nilHandleErr for a null handle.
Size GetHandleSize(Handle h);
// Resizes the block, keeping its bytes (added bytes are undefined). A locked handle
// may shrink or grow within its block; beyond it: memFullErr and no change.
void SetHandleSize(Handle h, Size newSize);

// Lock and unlock (bit 7 of the state). Locking never moves anything here.
void HLock(Handle h);
void HUnlock(Handle h);
// State byte: bit 7 locked, bit 6 purgeable, bit 5 resource. Only the lock bit has an effect.
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 state);

// The handle whose data starts at p (the master pointer's value); null and memWZErr for any
// other block. Not emulated: p must point into a live block of this layer (a handle's data
// or a NewPtr block); any other address is not checked before its header is read.
Handle RecoverHandle(Ptr p);

// Replaces *h by a new handle holding a copy of its bytes; returns the error.
// On failure *h is left as it was.
OSErr HandToHand(Handle* h);

// Non-relocatable blocks.
Ptr NewPtr(Size size);
Ptr NewPtrClear(Size size);
// Frees a block from NewPtr; a null pointer only sets nilHandleErr.
void DisposePtr(Ptr p);
// Byte count of a NewPtr block.
Size GetPtrSize(Ptr p);

// Bytes of memory still free (the host's available physical memory).
Size FreeMem();

// Writes the length-prefixed message to standard error on a line of its own.
// Not emulated: no debugger break.
void DebugStr(ConstStr255Param message);

// Test hook: after `count` more successful allocations or growths, each further one
// fails with memFullErr until reset with -1 (the default). Lets tests reach the
// out-of-memory paths of their callers.
void MacMemorySetFailAfter(int32_t count);
// Test hook: handles made and not yet disposed of, in the whole process. Lets tests show
// that a caller freed what it owned.
int64_t MacMemoryLiveHandles();
// Test hook: allocations and growths of handles and pointer blocks asked for so far, in the
// whole process.
int64_t MacMemoryAllocations();
