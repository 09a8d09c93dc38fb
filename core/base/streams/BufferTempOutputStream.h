// Framework stream that appends what it is given to a handle buffer.
#pragma once

#include "core/base/streams/CHandleBuffer.h"
#include "platform/mosa/core/VStream.h"

namespace oldmosa {

// Error of a buffer that refused data: ('mosa', 216).
constexpr mosa::VError kBufferStreamWriteError = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 216);

// Open for writing from construction; reads deliver nothing. The buffer is not owned.
class BufferTempOutputStream : public mosa::VStream {
 public:
  explicit BufferTempOutputStream(CHandleBuffer* buffer);

 protected:
  mosa::VError DoPutData(const void* data, int64_t count) override;
  mosa::VError DoGetData(void* data, int64_t* ioCount) override;
  mosa::VError DoUngetData(const void* data, int64_t count) override;
  int64_t DoGetSize() override;
  mosa::VError DoSetSize(int64_t size) override;
  mosa::VError DoFlush() override;

 private:
  CHandleBuffer* fBuffer;
};

}  // namespace oldmosa
