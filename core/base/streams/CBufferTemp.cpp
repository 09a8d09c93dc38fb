// Holders of one handle buffer.
#include "core/base/streams/CBufferTemp.h"

namespace oldmosa {

CBufferTemp::CBufferTemp(bool swap, bool allocatorFlag) { fBuffer.InitWrite(swap, allocatorFlag); }

CBufferTemp::~CBufferTemp() { fBuffer.Dispose(); }

CReadBufferHandle::CReadBufferHandle(Handle handle, bool swap) { fBuffer.InitRead(swap, handle); }

CReadBufferHandle::~CReadBufferHandle() = default;

int32_t CReadBufferHandle::Read(void* out, int32_t n) { return fBuffer.BufferReadData(out, n) == 0 ? n : 0; }

int32_t CReadBufferHandle::ReadLong() {
  int32_t v;
  fBuffer.BufferReadLong(v);
  return v;
}

int16_t CReadBufferHandle::ReadWord() {
  int16_t v;
  fBuffer.BufferReadWord(v);
  return v;
}

}  // namespace oldmosa
