// A stream over a memory handle of the Memory Manager.
#include "platform/mosa/core/VHandleStream.h"

#include <cstring>

#include "platform/mac/memory/MacMemory.h"

namespace mosa {

namespace {
constexpr int64_t kInitialHandleSize = 256;

// Room for end bytes and half as much again, in 16-byte steps.
int64_t GrownSize(int64_t end) {
  int64_t s = end + end / 2 + 15;
  return s & ~int64_t(15);
}
}  // namespace

VHandleStream::VHandleStream(Handle* ioHandle) : fHandleRef(ioHandle ? ioHandle : &fOwnHandle) {}

VHandleStream::~VHandleStream() {
  if (fOwnHandle != nullptr) DisposeHandle(fOwnHandle);
}

Handle VHandleStream::DetachHandle() {
  Handle h = *fHandleRef;
  *fHandleRef = nullptr;
  fSize = fAllocated = 0;
  return h;
}

bool VHandleStream::Reserve(int64_t needed) {
  if (needed <= fAllocated) return true;
  int64_t grown = GrownSize(needed);
  if (grown > kMacMaxBlockSize) grown = needed;
  if (grown > kMacMaxBlockSize) return false;
  SetHandleSize(*fHandleRef, Size(grown));
  if (MemError() != noErr) return false;
  fAllocated = grown;
  return true;
}

VError VHandleStream::DoOpenReading() {
  if (*fHandleRef == nullptr) return VE_MOSA_STREAM_NO_HANDLE;
  fSize = GetHandleSize(*fHandleRef);
  return VE_OK;
}

// Writing replaces the handle's data from its start.
VError VHandleStream::DoOpenWriting() {
  if (*fHandleRef == nullptr) {
    Handle h = NewHandle(kInitialHandleSize);
    if (h == nullptr) return VE_MOSA_MEMORY_FULL;
    *fHandleRef = h;
    fAllocated = kInitialHandleSize;
  } else {
    fAllocated = GetHandleSize(*fHandleRef);
  }
  fSize = 0;
  return VE_OK;
}

VError VHandleStream::DoCloseWriting(bool setSize) {
  if (!setSize || *fHandleRef == nullptr) return VE_OK;
  SetHandleSize(*fHandleRef, Size(fSize));
  if (MemError() != noErr) return VE_MOSA_MEMORY_FULL;
  fAllocated = fSize;
  return VE_OK;
}

VError VHandleStream::DoPutData(const void* data, int64_t count) {
  if (*fHandleRef == nullptr) return VE_MOSA_STREAM_NO_HANDLE;
  int64_t pos = GetPos();
  if (count > kMacMaxBlockSize - pos || !Reserve(pos + count)) return VE_MOSA_MEMORY_FULL;
  std::memcpy(**fHandleRef + pos, data, size_t(count));
  if (pos + count > fSize) fSize = pos + count;
  return VE_OK;
}

VError VHandleStream::DoGetData(void* data, int64_t* ioCount) {
  if (*fHandleRef == nullptr) {
    *ioCount = 0;
    return VE_MOSA_STREAM_NO_HANDLE;
  }
  int64_t pos = GetPos();
  int64_t avail = pos < fSize ? fSize - pos : 0;
  int64_t n = *ioCount < avail ? *ioCount : avail;
  if (n > 0) std::memcpy(data, **fHandleRef + pos, size_t(n));
  VError e = n < *ioCount ? VE_MOSA_STREAM_EOF : VE_OK;
  *ioCount = n;
  return e;
}

VError VHandleStream::DoSetSize(int64_t size) {
  if (*fHandleRef == nullptr) return VE_MOSA_STREAM_NO_HANDLE;
  if (size > kMacMaxBlockSize) return VE_MOSA_MEMORY_FULL;
  SetHandleSize(*fHandleRef, Size(size));
  if (MemError() != noErr) return VE_MOSA_MEMORY_FULL;
  if (size > fSize) std::memset(**fHandleRef + fSize, 0, size_t(size - fSize));
  fSize = fAllocated = size;
  return VE_OK;
}

VError VHandleStream::DoSetPos(int64_t pos) {
  return (pos < 0 || pos > fSize) ? VE_MOSA_STREAM_CANNOT_SET_POS : VE_OK;
}

}  // namespace mosa
