// Byte stream over a file, through one buffer of up to 64 KB.
#pragma once

#include <cstdint>

#include "core/base/streams/VStream.h"

namespace oldmosa {

class VFile;

class VFileStream : public VStream {
 public:
  VFileStream(VFile* file, bool resourceFork);
  ~VFileStream() override;

  VError OpenReading() override;
  VError OpenWriting() override;
  VError CloseReading() override;
  VError CloseWriting(bool trim) override;
  VError DoPutData(const void* address, int32_t count) override;
  VError DoGetData(void* address, int32_t& count) override;
  int32_t GetSize() override { return int32_t(fSize); }
  int32_t GetPos() override;
  VError SetSize(int32_t size) override;
  VError SetPos(int32_t position) override;
  VError SetPosByOffset(int32_t offset) override;
  int32_t FindByte(uint8_t value) override { return Find(&value, 1); }
  int32_t FindWord(uint16_t value) override { return Find(&value, 2); }
  int32_t FindLong(uint32_t value) override { return Find(&value, 4); }

  // Writes the buffered bytes to the file.
  void Flush();
  // The file is being destroyed: the stream no longer refers to it.
  void ForgetFile(VFile* file);
  uint32_t BufferCapacity() const { return fBufCap; }

 private:
  void AllocateBuffer(bool reading);
  void FreeBuffer();
  void SetError(VError err) { fError = int16_t(err); }
  void PushLastFileError();
  VError ReadDirect(void* address, int32_t& count);
  int32_t Find(const void* value, int width);

  bool fOwnOpen = false;
  bool fOpen = false;
  bool fWriting = false;
  bool fResourceFork;
  VFile* fFile;
  uint32_t fPos = 0;
  uint32_t fSize = 0;
  uint32_t fBufStart = 0;
  uint32_t fBufLen = 0;
  uint32_t fBufCap = 0;
  char* fBuffer = nullptr;
};

}  // namespace oldmosa
