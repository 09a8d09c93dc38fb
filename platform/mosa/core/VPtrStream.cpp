// A stream over a block of memory, its own (growing) or the caller's (fixed).
#include "platform/mosa/core/VPtrStream.h"

#include <cstdlib>
#include <cstring>

namespace mosa {

VPtrStream::VPtrStream(void* data, int64_t size) { SetDataPtr(data, size); }

VPtrStream::~VPtrStream() {
  if (fOwned) std::free(fData);
}

void VPtrStream::SetDataPtr(void* data, int64_t size) {
  if (IsReading() || IsWriting()) return;
  if (fOwned) std::free(fData);
  fData = static_cast<uint8_t*>(data);
  fSize = fCapacity = (data != nullptr && size > 0) ? size : 0;
  fOwned = false;
}

void* VPtrStream::StealData() {
  if (!fOwned) return nullptr;
  void* d = fData;
  fData = nullptr;
  fSize = fCapacity = 0;
  return d;
}

bool VPtrStream::Reserve(int64_t needed) {
  if (needed <= fCapacity) return true;
  if (!fOwned) return false;
  int64_t cap = fCapacity + fCapacity / 2;
  if (cap < needed) cap = needed;
  if (cap < 256) cap = 256;
  if (cap > (int64_t(1) << 40)) return false;
  void* p = std::realloc(fData, size_t(cap));
  if (p == nullptr) return false;
  fData = static_cast<uint8_t*>(p);
  fCapacity = cap;
  return true;
}

VError VPtrStream::DoOpenWriting() {
  fSize = 0;  // writing replaces the data
  return VE_OK;
}

VError VPtrStream::DoPutData(const void* data, int64_t count) {
  int64_t pos = GetPos();
  if (count > INT64_MAX - pos || !Reserve(pos + count)) return VE_MOSA_MEMORY_FULL;
  std::memcpy(fData + pos, data, size_t(count));
  if (pos + count > fSize) fSize = pos + count;
  return VE_OK;
}

VError VPtrStream::DoGetData(void* data, int64_t* ioCount) {
  int64_t pos = GetPos();
  int64_t avail = pos < fSize ? fSize - pos : 0;
  int64_t n = *ioCount < avail ? *ioCount : avail;
  if (n > 0) std::memcpy(data, fData + pos, size_t(n));
  VError e = n < *ioCount ? VE_MOSA_STREAM_EOF : VE_OK;
  *ioCount = n;
  return e;
}

VError VPtrStream::DoSetSize(int64_t size) {
  if (!Reserve(size)) return VE_MOSA_MEMORY_FULL;
  if (size > fSize) std::memset(fData + fSize, 0, size_t(size - fSize));
  fSize = size;
  return VE_OK;
}

VError VPtrStream::DoSetPos(int64_t pos) {
  return (pos < 0 || pos > fSize) ? VE_MOSA_STREAM_CANNOT_SET_POS : VE_OK;
}

}  // namespace mosa
