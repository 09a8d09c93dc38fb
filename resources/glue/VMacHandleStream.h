// A framework stream over a Memory Manager handle (the stream owns the handle). Writing grows
// the handle to e + e/2 + 15 rounded down to 16 bytes, e the end needed; closing with the
// size flag cuts the slack. Failures are pushed on the task's error context: 'mosa' 100
// memory, 200 fewer bytes than asked, 205 no handle.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VStream.h"

class VMacHandleStream : public mosa::VStream {
 public:
  VMacHandleStream() = default;
  // Takes the handle over.
  explicit VMacHandleStream(Handle handle);
  ~VMacHandleStream() override;
  VMacHandleStream(const VMacHandleStream&) = delete;
  VMacHandleStream& operator=(const VMacHandleStream&) = delete;

  Handle GetHandle() const { return fHandle; }
  // Gives the handle to the caller; the stream has no handle and no data afterwards.
  Handle DetachHandle();

 protected:
  mosa::VError DoOpenReading() override;
  mosa::VError DoOpenWriting() override;
  mosa::VError DoCloseWriting(bool setSize) override;
  mosa::VError DoPutData(const void* data, int64_t count) override;
  mosa::VError DoGetData(void* data, int64_t* ioCount) override;
  int64_t DoGetSize() override { return fLogicalSize; }
  mosa::VError DoSetSize(int64_t size) override;
  mosa::VError DoSetPos(int64_t pos) override;

 private:
  // Grows the handle so that end bytes fit; false (error 100 pushed) when it cannot.
  bool GrowFor(int64_t end);

  Handle fHandle = nullptr;
  int64_t fLogicalSize = 0;
  int64_t fAllocatedSize = 0;
};

// Base64 of handles through the XML library's codec: a new handle, or null on failure.
// Encoding: an empty handle for empty input, the text without a final line feed. Decoding:
// an empty handle for null or empty input; leading tabs, line feeds and carriage returns are
// skipped; the input handle keeps its size.
Handle EncodeHandleBase64(Handle data);
Handle DecodeHandleBase64(Handle text);
