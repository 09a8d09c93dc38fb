// A stream over a block of memory.
#pragma once

#include "platform/mosa/core/VStream.h"

namespace mosa {

// A stream over a block of memory. Made without data it writes into a block of its own
// that grows as needed (GetDataPtr, GetDataSize, StealData). Made over the caller's block
// it reads it, and writes within it only: writing beyond its size fails with error 100.
class VPtrStream : public VStream {
public:
  VPtrStream() = default;
  VPtrStream(void* data, int64_t size);
  ~VPtrStream() override;

  // Replaces the data by the caller's block (not owned); the stream must be closed.
  void SetDataPtr(void* data, int64_t size);
  const void* GetDataPtr() const { return fData; }
  int64_t GetDataSize() const { return fSize; }
  // Gives the stream's own block to the caller (free it with std::free); the stream becomes
  // empty. Null for a caller's block.
  void* StealData();

protected:
  VError DoOpenWriting() override;
  VError DoPutData(const void* data, int64_t count) override;
  VError DoGetData(void* data, int64_t* ioCount) override;
  int64_t DoGetSize() override { return fSize; }
  VError DoSetSize(int64_t size) override;
  VError DoSetPos(int64_t pos) override;

private:
  bool Reserve(int64_t needed);

  uint8_t* fData = nullptr;
  int64_t fSize = 0;       // bytes of data
  int64_t fCapacity = 0;   // bytes of the block
  bool fOwned = true;
};

}  // namespace mosa
