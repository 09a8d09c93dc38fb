// A read-only stream over the caller's bytes.
#pragma once

#include "platform/mosa/core/VStream.h"

namespace mosa {

// Reads a block the caller keeps alive; opening for writing fails with VE_MOSA_ACCESS_DENIED.
class VConstPtrStream : public VStream {
public:
  VConstPtrStream() = default;
  VConstPtrStream(const void* data, int64_t size) { SetDataPtr(data, size); }

  // Replaces the data (the stream must be closed).
  void SetDataPtr(const void* data, int64_t size);
  const void* GetDataPtr() const { return fData; }

protected:
  VError DoOpenWriting() override { return VE_MOSA_ACCESS_DENIED; }
  VError DoPutData(const void*, int64_t) override { return VE_MOSA_ACCESS_DENIED; }
  VError DoGetData(void* data, int64_t* ioCount) override;
  int64_t DoGetSize() override { return fSize; }
  VError DoSetSize(int64_t) override { return VE_MOSA_ACCESS_DENIED; }

private:
  const uint8_t* fData = nullptr;
  int64_t fSize = 0;
};

}  // namespace mosa
