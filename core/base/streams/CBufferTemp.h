// Framework objects holding one handle buffer, for writing and for reading.
#pragma once

#include "core/base/streams/CHandleBuffer.h"
#include "platform/mosa/core/VObject.h"

namespace oldmosa {

// Owns a write buffer and its 4,096-byte handle until the handle is detached.
class CBufferTemp : public mosa::VObject {
 public:
  CBufferTemp(bool swap, bool allocatorFlag);
  ~CBufferTemp() override;
  CBufferTemp(const CBufferTemp&) = delete;
  CBufferTemp& operator=(const CBufferTemp&) = delete;

  CHandleBuffer& GetBuffer() { return fBuffer; }
  // Trims the handle and gives it away.
  Handle DetachHandle() { return fBuffer.DetachHandle(); }

 private:
  CHandleBuffer fBuffer;
};

// Reads a handle its owner keeps.
class CReadBufferHandle : public mosa::VObject {
 public:
  CReadBufferHandle(Handle handle, bool swap);
  ~CReadBufferHandle() override;

  CHandleBuffer& GetBuffer() { return fBuffer; }
  void SetSwap(bool swap) { fBuffer.SetSwap(swap); }
  bool IsAtEnd() const { return fBuffer.position >= fBuffer.length; }
  // n when the bytes were read, else 0.
  int32_t Read(void* out, int32_t n);
  int32_t ReadLong();
  int16_t ReadWord();

 private:
  CHandleBuffer fBuffer;
};

}  // namespace oldmosa
