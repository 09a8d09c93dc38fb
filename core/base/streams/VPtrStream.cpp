// Pointer stream: reads a block it does not own; every writing operation answers 205.
#include "core/base/streams/VPtrStream.h"

#include <cstring>

namespace oldmosa {

VPtrStream::VPtrStream(const void* address, int32_t size)
    : fData(static_cast<const char*>(address)), fSize(address != nullptr && size > 0 ? size : 0) {}

VError VPtrStream::OpenReading() {
  if (fOpen) return kErrAlreadyOpen;
  fOpen = true;
  fPos = 0;
  fError = 0;
  return 0;
}

VError VPtrStream::OpenWriting() { return kErrReadOnly; }

VError VPtrStream::CloseReading() {
  if (fOpen && fData != nullptr && fError <= kErrEndOfData) {
    fOpen = false;
    fError = kErrNotOpen;
    return 0;
  }
  return fError;
}

VError VPtrStream::CloseWriting(bool) { return kErrReadOnly; }

VError VPtrStream::DoPutData(const void*, int32_t) { return kErrReadOnly; }

VError VPtrStream::DoGetData(void* address, int32_t& count) {
  if (fError > 0) {
    count = 0;
    return fError;
  }
  if (count < 0) count = 0;
  if (fPos < 0 || fSize < fPos) {
    count = 0;
    return kErrEndOfData;
  }
  VError result = 0;
  if (fSize - fPos < count) {
    count = fSize - fPos;
    result = kErrEndOfData;
  }
  if (count > 0 && address != nullptr) std::memcpy(address, fData + fPos, size_t(count));
  fPos += count;
  return result;
}

int32_t VPtrStream::GetSize() { return fSize; }

int32_t VPtrStream::GetPos() { return fOpen && fError <= kErrEndOfData ? fPos : -1; }

VError VPtrStream::SetSize(int32_t) { return kErrReadOnly; }

VError VPtrStream::SetPos(int32_t position) {
  if (fError <= kErrEndOfData) {
    fError = 0;
    fPos = position;
    if (position > fSize || position < 0) fError = kErrEndOfData;
  }
  return fError;
}

VError VPtrStream::SetPosByOffset(int32_t offset) { return SetPos(ClampedOffset(fPos, offset)); }

int32_t VPtrStream::Find(const void* value, int width) {
  if (fError != 0 || !fOpen) return 0;
  return FindInBlock(fData, fPos, fSize, value, width);
}

int32_t VPtrStream::FindByte(uint8_t value) { return Find(&value, 1); }
int32_t VPtrStream::FindWord(uint16_t value) { return Find(&value, 2); }
int32_t VPtrStream::FindLong(uint32_t value) { return Find(&value, 4); }

}  // namespace oldmosa
