// Stream over a memory handle that grows while it is written.
#pragma once

#include "core/base/streams/VStream.h"

namespace oldmosa {

class VHandleStream : public VStream {
 public:
  // With no reference the stream makes (and owns) an empty handle; with a reference that
  // holds no handle it makes one and stores it in the reference (the caller owns it);
  // otherwise it streams over the referenced handle, which it never disposes of.
  explicit VHandleStream(Handle* handle = nullptr);
  ~VHandleStream() override;

  VError OpenReading() override;
  VError OpenWriting() override;
  VError CloseReading() override;
  // Trimming sets the handle's size to the end of the data (at least its former size).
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

  Handle GetHandle() const { return fHandle; }

 private:
  int32_t Find(const void* value, int width);
  void ClearFields();

  bool fOpen = false;
  bool fWriting = false;
  bool fOwnsHandle = false;
  Handle fHandle = nullptr;
  char* fData = nullptr;  // locked data; null while a handle opened for writing had no bytes
  int32_t fPos = 0;
  int32_t fEnd = 0;
  int32_t fCapacity = 0;
};

}  // namespace oldmosa
