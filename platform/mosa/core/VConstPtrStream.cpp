// A read-only stream over the caller's bytes.
#include "platform/mosa/core/VConstPtrStream.h"

#include <cstring>

namespace mosa {

void VConstPtrStream::SetDataPtr(const void* data, int64_t size) {
  if (IsReading() || IsWriting()) return;
  fData = static_cast<const uint8_t*>(data);
  fSize = (data != nullptr && size > 0) ? size : 0;
}

VError VConstPtrStream::DoGetData(void* data, int64_t* ioCount) {
  int64_t pos = GetPos();
  int64_t avail = pos < fSize ? fSize - pos : 0;
  int64_t n = *ioCount < avail ? *ioCount : avail;
  if (n > 0) std::memcpy(data, fData + pos, size_t(n));
  VError e = n < *ioCount ? VE_MOSA_STREAM_EOF : VE_OK;
  *ioCount = n;
  return e;
}

}  // namespace mosa
