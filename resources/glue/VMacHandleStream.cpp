// The handle stream's transfers and the Base64 codec writing straight into handles.
#include "resources/glue/VMacHandleStream.h"

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstring>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/xml/XMLInit.h"

using mosa::VError;
using mosa::VE_OK;

namespace {

constexpr Size kInitialHandleSize = 256;

int64_t GrownSize(int64_t end) { return (end + end / 2 + 15) & ~int64_t(15); }

}  // namespace

VMacHandleStream::VMacHandleStream(Handle handle) : fHandle(handle) {}

VMacHandleStream::~VMacHandleStream() {
  if (fHandle != nullptr) DisposeHandle(fHandle);
}

Handle VMacHandleStream::DetachHandle() {
  Handle h = fHandle;
  fHandle = nullptr;
  fLogicalSize = 0;
  fAllocatedSize = 0;
  return h;
}

VError VMacHandleStream::DoOpenReading() {
  if (fHandle == nullptr) return mosa::_ThrowError(mosa::VE_MOSA_STREAM_NO_HANDLE);
  fLogicalSize = GetHandleSize(fHandle);
  return VE_OK;
}

VError VMacHandleStream::DoOpenWriting() {
  if (fHandle == nullptr) {
    fHandle = NewHandle(kInitialHandleSize);
    if (fHandle == nullptr) return mosa::_ThrowError(mosa::VE_MOSA_STREAM_NO_HANDLE);
    fLogicalSize = 0;
    fAllocatedSize = kInitialHandleSize;
  } else {
    fLogicalSize = fAllocatedSize = GetHandleSize(fHandle);
  }
  return VE_OK;
}

VError VMacHandleStream::DoCloseWriting(bool setSize) {
  if (setSize && fHandle != nullptr && fAllocatedSize != fLogicalSize) {
    SetHandleSize(fHandle, Size(fLogicalSize));
    if (MemError() == noErr) fAllocatedSize = fLogicalSize;
  }
  return VE_OK;
}

bool VMacHandleStream::GrowFor(int64_t end) {
  if (end <= fAllocatedSize) return true;
  int64_t size = GrownSize(end);
  if (fHandle == nullptr || size > kMacMaxBlockSize) {
    mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
    return false;
  }
  SetHandleSize(fHandle, Size(size));
  if (MemError() != noErr) {
    mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
    return false;
  }
  fAllocatedSize = size;
  return true;
}

VError VMacHandleStream::DoPutData(const void* data, int64_t count) {
  int64_t pos = GetPos();
  if (count > INT64_MAX - pos) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  if (!GrowFor(pos + count)) return mosa::VE_MOSA_MEMORY_FULL;
  std::memcpy(*fHandle + pos, data, size_t(count));
  if (pos + count > fLogicalSize) fLogicalSize = pos + count;
  return VE_OK;
}

VError VMacHandleStream::DoGetData(void* data, int64_t* ioCount) {
  int64_t pos = GetPos();
  if (fHandle == nullptr || pos >= fLogicalSize) {
    *ioCount = 0;
    return VE_OK;
  }
  int64_t available = fLogicalSize - pos;
  int64_t n = *ioCount < available ? *ioCount : available;
  std::memcpy(data, *fHandle + pos, size_t(n));
  VError e = VE_OK;
  if (n < *ioCount) e = mosa::_ThrowError(mosa::VE_MOSA_STREAM_EOF);
  *ioCount = n;
  return e;
}

VError VMacHandleStream::DoSetSize(int64_t size) {
  if (fHandle == nullptr || size > kMacMaxBlockSize) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  SetHandleSize(fHandle, Size(size));
  if (MemError() != noErr) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  fLogicalSize = fAllocatedSize = size;
  return VE_OK;
}

VError VMacHandleStream::DoSetPos(int64_t pos) {
  if (pos < 0) return mosa::VE_MOSA_STREAM_CANNOT_SET_POS;
  if (IsWriting() && pos > fAllocatedSize && !GrowFor(pos)) return mosa::VE_MOSA_MEMORY_FULL;
  if (pos > fLogicalSize) AdjustPos(fLogicalSize);
  return VE_OK;
}

// --- Base64 of handles

namespace {

// The XML library's memory manager whose blocks are locked handles, so that the codec's
// output can be handed over as a handle.
class VBase64HandleMemoryManager : public xercesc::MemoryManager {
 public:
  xercesc::MemoryManager* getExceptionMemoryManager() override { return xercesc::XMLPlatformUtils::fgMemoryManager; }
  void* allocate(XMLSize_t size) override {
    if (size > XMLSize_t(kMacMaxBlockSize) || Size(size) > FreeMem()) {
      mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
      return nullptr;
    }
    Handle h = NewHandle(Size(size));
    if (h == nullptr) {
      mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
      return nullptr;
    }
    HLock(h);
    return *h;
  }
  void deallocate(void* p) override {
    if (p == nullptr) return;
    Handle h = RecoverHandle(static_cast<Ptr>(p));
    if (h == nullptr) return;
    HUnlock(h);
    DisposeHandle(h);
  }
};

VBase64HandleMemoryManager sBase64HandleMgrZk;

// The handle that holds a block given out by the manager, unlocked, now the caller's.
Handle HandleFromBase64Pointer(void* p) {
  Handle h = p != nullptr ? RecoverHandle(static_cast<Ptr>(p)) : nullptr;
  if (h != nullptr) HUnlock(h);
  return h;
}

}  // namespace

Handle EncodeHandleBase64(Handle data) {
  Size size = data != nullptr ? GetHandleSize(data) : 0;
  if (size == 0) return NewHandle(0);
  if (!mosa::XMLInitialize()) return nullptr;
  XMLSize_t length = 0;
  XMLByte* encoded = nullptr;
  try {
    encoded = xercesc::Base64::encode(reinterpret_cast<const XMLByte*>(*data), XMLSize_t(size), &length,
                                      &sBase64HandleMgrZk);
  } catch (...) {
    encoded = nullptr;
  }
  Handle h = HandleFromBase64Pointer(encoded);
  if (h == nullptr) return nullptr;
  if (length > 0 && encoded[length - 1] == '\n') --length;
  SetHandleSize(h, Size(length));
  return h;
}

Handle DecodeHandleBase64(Handle text) {
  Size size = text != nullptr ? GetHandleSize(text) : 0;
  if (size == 0) return NewHandle(0);
  if (!mosa::XMLInitialize()) return nullptr;
  // The codec reads a zero-terminated text: a zero byte is added for the call.
  SetHandleSize(text, size + 1);
  if (MemError() != noErr) return nullptr;
  (*text)[size] = 0;
  const XMLByte* start = reinterpret_cast<const XMLByte*>(*text);
  while (*start == '\t' || *start == '\n' || *start == '\r') ++start;
  XMLSize_t length = 0;
  XMLByte* decoded = nullptr;
  try {
    decoded = xercesc::Base64::decode(start, &length, &sBase64HandleMgrZk, xercesc::Base64::Conf_RFC2045);
  } catch (...) {
    decoded = nullptr;
  }
  SetHandleSize(text, size);
  Handle h = HandleFromBase64Pointer(decoded);
  if (h == nullptr) return nullptr;
  SetHandleSize(h, Size(length));
  return h;
}
