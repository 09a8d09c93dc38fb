// Handle routines that leave the toolbox's result in the program-wide LastToolboxError.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"

namespace oldmosa {

// Result of the last old-style toolbox call made through these routines (0 success).
// One value for the main thread and its cooperative processes; server threads that use
// handle buffers get their own, as the Memory Manager's MemError is per thread too.
extern thread_local int16_t LastToolboxError;

// New handle of `size` bytes or null. A negative size allocates nothing and records the
// Memory Manager's current error.
Handle NewHandleKeepError(int32_t size);
Handle NewHandleKeepError2(int32_t size);
// As above, every byte set to `fill` when a handle was made.
Handle NewHandleFilled(int32_t size, uint8_t fill);
Handle NewHandleFilled2(int32_t size, uint8_t fill);

// Frees the handle; a null handle records 0.
void DisposeHandleKeepError(Handle handle);
// Takes the handle out of the variable (set to null), then frees it.
void DisposeHandleAndClear(Handle* variable);
// Frees and clears only when the variable holds a handle; otherwise touches nothing.
void DisposeHandleAndClearIfSet(Handle* variable);

int16_t SetHandleSizeKeepError(Handle handle, int32_t size);
// Records 0 and does nothing when the size is already `size`.
void ResizeHandleKeepError(Handle handle, int32_t size);
// As ResizeHandleKeepError; bytes added by growth are set to `fill`. Answers the error.
int16_t ResizeHandleFilled(Handle handle, int32_t size, uint8_t fill);
void ResizeHandleFilled2(Handle handle, int32_t size, uint8_t fill);

// *result = a copy of source (null on failure; a null source gives null and records 0).
int16_t HandToHandKeepError(Handle source, Handle* result);
// *result = a copy of source made with NewHandleKeepError2; false (and null) on failure.
bool CopyHandleKeepError(Handle source, Handle* result);

// Empty brackets around direct use of a handle's bytes: handles do not move under them.
inline void LockHandle(Handle) {}
inline void LockHandleHigh(Handle) {}
inline void UnlockHandle(Handle) {}
inline void RestoreHandleState(Handle) {}

// The style record of text-entry objects: 38 bytes with their defaults.
constexpr int32_t kStyleRecordSize = 38;
Handle NewStyleRecordHandle();
// Frees the record (and clears the variable) when its tested fields still hold the
// defaults; answers the error then, else 0.
int16_t DisposeStyleRecordIfDefault(Handle* variable);

// Resource (type, id) over the current resource chain, or null; records the resource error.
Handle GetResourceKeepError(ResType type, int16_t id);

// Close a file (FSClose) or a fork (PBCloseForkSync) and record the result.
int16_t FSCloseKeepError(int16_t refNum);
void CloseForkKeepError(int16_t forkRefNum);

// Bytes of memory that cannot be paged out (the host's locked memory); 0 when unknown.
int64_t GetWiredMemorySize();

}  // namespace oldmosa
