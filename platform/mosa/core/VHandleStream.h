// A stream over a memory handle of the Memory Manager.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VStream.h"

namespace mosa {

// A stream over a memory handle. Made with the address of a handle variable: opening for
// writing makes a handle there when it is null; otherwise the stream keeps a handle of its
// own (GetHandle, DetachHandle). Writing grows the handle by half again; CloseWriting with
// setSize cuts it to the data written.
class VHandleStream : public VStream {
public:
  explicit VHandleStream(Handle* ioHandle = nullptr);
  ~VHandleStream() override;

  Handle GetHandle() const { return *fHandleRef; }
  // Gives the stream's handle to the caller; the stream forgets it.
  Handle DetachHandle();

protected:
  VError DoOpenReading() override;
  VError DoOpenWriting() override;
  VError DoCloseWriting(bool setSize) override;
  VError DoPutData(const void* data, int64_t count) override;
  VError DoGetData(void* data, int64_t* ioCount) override;
  int64_t DoGetSize() override { return fSize; }
  VError DoSetSize(int64_t size) override;
  VError DoSetPos(int64_t pos) override;

private:
  bool Reserve(int64_t needed);

  Handle fOwnHandle = nullptr;
  Handle* fHandleRef;      // where the handle lives: the caller's variable or fOwnHandle
  int64_t fSize = 0;       // bytes of data (the end for reading, the high-water mark for writing)
  int64_t fAllocated = 0;  // size of the handle while writing
};

}  // namespace mosa
