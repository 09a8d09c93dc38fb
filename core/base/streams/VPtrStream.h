// Read-only stream over a fixed memory block.
#pragma once

#include "core/base/streams/VStream.h"

namespace oldmosa {

class VPtrStream : public VStream {
 public:
  // The block is not owned and never written.
  VPtrStream(const void* address, int32_t size);

  VError OpenReading() override;
  VError OpenWriting() override;
  VError CloseReading() override;
  VError CloseWriting(bool trim) override;
  VError DoPutData(const void* address, int32_t count) override;
  VError DoGetData(void* address, int32_t& count) override;
  int32_t GetSize() override;
  int32_t GetPos() override;
  VError SetSize(int32_t size) override;
  VError SetPos(int32_t position) override;
  VError SetPosByOffset(int32_t offset) override;
  int32_t FindByte(uint8_t value) override;
  int32_t FindWord(uint16_t value) override;
  int32_t FindLong(uint32_t value) override;

 private:
  int32_t Find(const void* value, int width);

  bool fOpen = false;
  const char* fData;
  int32_t fPos = 0;
  int32_t fSize;
};

}  // namespace oldmosa
