// The handle BLOB and the string-or-handle holder.
#include "resources/glue/VBlobWithMacHandle.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VStream.h"
#include "resources/glue/VMacHandleStream.h"

using mosa::VE_OK;
using mosa::VError;

namespace {

Handle Duplicate(Handle h) {
  if (h == nullptr) return nullptr;
  Handle copy = h;
  return HandToHand(&copy) == noErr ? copy : nullptr;
}

constexpr int64_t kMaxHandleSize = 0x7FFFFFFF;

}  // namespace

VBlobWithMacHandle::VBlobWithMacHandle(Handle handle) : fHandle(handle) { fIsNull = handle == nullptr; }

VBlobWithMacHandle::VBlobWithMacHandle(const VBlobWithMacHandle& other)
    : mosa::VBlob(other), fHandle(Duplicate(other.fHandle)) {
  fIsNull = other.fIsNull;
}

VBlobWithMacHandle::~VBlobWithMacHandle() { DisposeData(); }

void VBlobWithMacHandle::DisposeData() {
  if (fHandle != nullptr) DisposeHandle(fHandle);
  fHandle = nullptr;
}

const mosa::VValueInfo* VBlobWithMacHandle::GetValueInfo() const {
  static const mosa::VValueInfo_default<VBlobWithMacHandle, mosa::VK_BLOB> sInfo;
  return &sInfo;
}

void VBlobWithMacHandle::Clear() {
  DisposeData();
  fIsNull = false;
}

bool VBlobWithMacHandle::Assign(const mosa::VValue& other) {
  const auto* blob = dynamic_cast<const VBlobWithMacHandle*>(&other);
  if (blob == nullptr) return false;
  if (blob == this) return true;
  Handle copy = nullptr;
  if (blob->fHandle != nullptr && (copy = Duplicate(blob->fHandle)) == nullptr) return false;
  DisposeData();
  fHandle = copy;
  fIsNull = blob->fIsNull;
  return true;
}

void* VBlobWithMacHandle::WriteToPtr(void* data, bool) const {
  auto* p = static_cast<uint8_t*>(data);
  int32_t size = int32_t(GetSize());
  std::memcpy(p, &size, 4);
  if (size > 0) std::memcpy(p + 4, *fHandle, size_t(size));
  return p + 4 + size;
}

const void* VBlobWithMacHandle::LoadFromPtr(const void* data, const void* dataEnd, bool) {
  DisposeData();
  const auto* p = static_cast<const uint8_t*>(data);
  const auto* end = static_cast<const uint8_t*>(dataEnd);
  if (p == nullptr || end < p || end - p < 4) return nullptr;
  int32_t size = 0;
  std::memcpy(&size, p, 4);
  p += 4;
  if (size > 0) {
    if (end - p < size) return nullptr;  // damaged: the bytes are not all there
    fHandle = NewHandle(Size(size));
    if (fHandle == nullptr) {
      mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
      return nullptr;
    }
    std::memcpy(*fHandle, p, size_t(size));
    p += size;
  }
  fIsNull = false;
  return p;
}

VError VBlobWithMacHandle::ReadFromStream(mosa::VStream* stream, int32_t) {
  if (stream == nullptr) return mosa::VE_MOSA_INVALID_PARAMETER;
  DisposeData();
  int32_t size = 0;
  VError e = stream->GetLong(size);
  if (e != VE_OK) return e;
  if (size <= 0) return VE_OK;
  // Read in steps, so that a damaged length cannot ask for more memory than the stream holds.
  Handle h = NewHandle(0);
  if (h == nullptr) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  for (int64_t at = 0; at < size;) {
    int64_t n = std::min<int64_t>(size - at, 65536);
    SetHandleSize(h, Size(at + n));
    if (MemError() != noErr) {
      DisposeHandle(h);
      return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
    }
    e = stream->GetExactly(*h + at, n);
    if (e != VE_OK) {
      DisposeHandle(h);
      return e;
    }
    at += n;
  }
  fHandle = h;
  fIsNull = false;
  return VE_OK;
}

VError VBlobWithMacHandle::WriteToStream(mosa::VStream* stream, int32_t) const {
  if (stream == nullptr) return mosa::VE_MOSA_INVALID_PARAMETER;
  int32_t size = int32_t(GetSize());
  VError e = stream->PutLong(size);
  if (e == VE_OK && size > 0) e = stream->PutData(*fHandle, size);
  return e;
}

int64_t VBlobWithMacHandle::GetSize() const { return fHandle == nullptr ? 0 : int64_t(GetHandleSize(fHandle)); }

VError VBlobWithMacHandle::SetSize(int64_t size) {
  if (size < 0 || size > kMaxHandleSize) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  if (fHandle == nullptr) {
    if (size == 0) return VE_OK;
    fHandle = NewHandle(Size(size));
    if (fHandle == nullptr) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
    return VE_OK;
  }
  SetHandleSize(fHandle, Size(size));
  if (MemError() != noErr) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  return VE_OK;
}

VError VBlobWithMacHandle::GetData(void* buffer, int64_t size, int64_t offset, int64_t* outRead) const {
  int64_t total = GetSize();
  int64_t n = 0;
  if (fHandle != nullptr && offset >= 0 && offset < total && size > 0) {
    n = std::min(size, total - offset);
    std::memcpy(buffer, *fHandle + offset, size_t(n));
  }
  if (outRead != nullptr) *outRead = n;
  return n < size ? mosa::VE_MOSA_STREAM_EOF : VE_OK;
}

VError VBlobWithMacHandle::PutData(const void* buffer, int64_t size, int64_t offset) {
  if (size < 0 || offset < 0 || offset + size > kMaxHandleSize) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  int64_t end = offset + size;
  if (fHandle == nullptr) {
    fHandle = NewHandle(Size(end));
    if (fHandle == nullptr) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  } else if (GetSize() < end) {
    SetHandleSize(fHandle, Size(end));
    if (MemError() != noErr) return mosa::_ThrowError(mosa::VE_MOSA_MEMORY_FULL);
  }
  if (size > 0) std::memcpy(*fHandle + offset, buffer, size_t(size));
  fIsNull = false;
  return VE_OK;
}

// ---- VStringOrBlob

VStringOrBlob::~VStringOrBlob() { Clear(); }

void VStringOrBlob::SetString(const mosa::VString& text) {
  fString = text;
  fString.Compose();
  fIsString = 1;
}

void VStringOrBlob::AppendString(const mosa::VString& text) {
  mosa::VString composed(text);
  composed.Compose();
  fString.AppendString(composed);
  fIsString = 1;
}

void VStringOrBlob::SetHandle(Handle handle) {
  if (handle == nullptr || GetHandleSize(handle) <= 0) return;
  Clear();
  fHandle = Duplicate(handle);
  fIsString = fHandle == nullptr ? fIsString : 0;
}

void VStringOrBlob::GetString(mosa::VString& out) const {
  if (fIsString != 0) out = fString;
}

void VStringOrBlob::GetHandle(Handle& out) const {
  if (fIsString == 0) out = fHandle;
}

void VStringOrBlob::DetachHandle(Handle& ioHandle) {
  if (ioHandle != nullptr) DisposeHandle(ioHandle);
  ioHandle = nullptr;
  if (fIsString == 0 && fHandle != nullptr) {
    ioHandle = Duplicate(fHandle);
    Clear();
  }
}

void VStringOrBlob::Clear() {
  fString.Clear();
  if (fHandle != nullptr) DisposeHandle(fHandle);
  fHandle = nullptr;
}

Handle VStringOrBlob::DecodeBase64() const {
  if (fIsString == 0) return NewHandle(0);
  std::string utf8 = fString.ToUTF8();
  Handle text = NewHandle(Size(utf8.size()));
  if (text == nullptr) return nullptr;
  if (!utf8.empty()) std::memcpy(*text, utf8.data(), utf8.size());
  Handle decoded = DecodeHandleBase64(text);
  DisposeHandle(text);
  return decoded;
}
