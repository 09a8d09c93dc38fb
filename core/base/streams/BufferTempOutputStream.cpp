// Output stream into a handle buffer.
#include "core/base/streams/BufferTempOutputStream.h"

#include <climits>

namespace oldmosa {

BufferTempOutputStream::BufferTempOutputStream(CHandleBuffer* buffer) : fBuffer(buffer) { MarkAsWriting(); }

mosa::VError BufferTempOutputStream::DoPutData(const void* data, int64_t count) {
  if (fBuffer == nullptr) return mosa::VE_OK;
  if (count > INT32_MAX || fBuffer->PutData(data, int32_t(count)) != 0) return kBufferStreamWriteError;
  return mosa::VE_OK;
}

mosa::VError BufferTempOutputStream::DoGetData(void*, int64_t* ioCount) {
  if (ioCount != nullptr) *ioCount = 0;
  return mosa::VE_OK;
}

mosa::VError BufferTempOutputStream::DoUngetData(const void*, int64_t) { return mosa::VE_OK; }

int64_t BufferTempOutputStream::DoGetSize() { return INT64_MAX; }

mosa::VError BufferTempOutputStream::DoSetSize(int64_t) { return mosa::VE_OK; }

mosa::VError BufferTempOutputStream::DoFlush() { return mosa::VE_OK; }

}  // namespace oldmosa
