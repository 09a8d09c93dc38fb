// The framework's binary values.
#include "platform/mosa/core/VBlob.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/mosa/core/VStream.h"

namespace mosa {

VError VBlob::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  int64_t size = GetSize();
  if (size > std::numeric_limits<int32_t>::max()) return stream->SetError(VE_MOSA_INVALID_PARAMETER);
  stream->PutLong(int32_t(size));
  std::vector<uint8_t> chunk;
  for (int64_t at = 0; at < size && stream->GetLastError() == VE_OK;) {
    int64_t n = std::min<int64_t>(size - at, 65536);
    chunk.resize(size_t(n));
    VError e = GetData(chunk.data(), n, at);
    if (e != VE_OK) return stream->SetError(e);
    stream->PutData(chunk.data(), n);
    at += n;
  }
  return stream->GetLastError();
}

// Reads in bounded chunks: a damaged count on short data fails without a huge allocation.
VError VBlob::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  int32_t size = 0;
  VError e = stream->GetLong(size);
  if (e != VE_OK) return e;
  if (size < 0) return stream->SetError(VE_MOSA_STREAM_BAD_DATA);
  std::vector<uint8_t> chunk;
  VBlobWithPtr tmp;
  for (int64_t at = 0; at < size;) {
    int64_t n = std::min<int64_t>(size - at, 65536);
    chunk.resize(size_t(n));
    e = stream->GetExactly(chunk.data(), n);
    if (e != VE_OK) return e;
    e = tmp.PutData(chunk.data(), n, at);
    if (e != VE_OK) return stream->SetError(e);
    at += n;
  }
  FromValue(tmp);
  return VE_OK;
}

void* VBlob::WriteToPtr(void* data, bool) const {
  auto* p = static_cast<uint8_t*>(data);
  int64_t size = GetSize();
  std::memcpy(p, &size, 8);
  if (size > 0) GetData(p + 8, size, 0);
  return p + 8 + size;
}

const void* VBlob::LoadFromPtr(const void* data, const void* dataEnd, bool) {
  const auto* p = static_cast<const uint8_t*>(data);
  const auto* end = static_cast<const uint8_t*>(dataEnd);
  if (p == nullptr || end < p || end - p < 8) return nullptr;
  int64_t size;
  std::memcpy(&size, p, 8);
  if (size < 0 || size > end - p - 8) return nullptr;
  if (SetSize(0) != VE_OK || (size > 0 && PutData(p + 8, size, 0) != VE_OK)) return nullptr;
  SetNull(false);
  return p + 8 + size;
}

void VBlob::FromValue(const VValueSingle& other) {
  const auto* o = dynamic_cast<const VBlob*>(&other);
  if (other.IsNull() || o == nullptr) {
    SetNull(other.IsNull());
    if (!other.IsNull()) SetSize(0);
    return;
  }
  if (o == this) return;
  int64_t size = o->GetSize();
  if (SetSize(size) != VE_OK) return;
  std::vector<uint8_t> chunk;
  for (int64_t at = 0; at < size;) {
    int64_t n = std::min<int64_t>(size - at, 65536);
    chunk.resize(size_t(n));
    if (o->GetData(chunk.data(), n, at) != VE_OK || PutData(chunk.data(), n, at) != VE_OK) return;
    at += n;
  }
  SetNull(false);
}

CompareResult VBlob::CompareToSameKind(const VValue* other, bool) const {
  const auto* o = dynamic_cast<const VBlob*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  int64_t a = GetSize(), b = o->GetSize();
  std::vector<uint8_t> x, y;
  for (int64_t at = 0; at < std::min(a, b);) {
    int64_t n = std::min<int64_t>(std::min(a, b) - at, 65536);
    x.resize(size_t(n));
    y.resize(size_t(n));
    GetData(x.data(), n, at);
    o->GetData(y.data(), n, at);
    int c = std::memcmp(x.data(), y.data(), size_t(n));
    if (c != 0) return c < 0 ? CR_SMALLER : CR_BIGGER;
    at += n;
  }
  return a < b ? CR_SMALLER : a > b ? CR_BIGGER : CR_EQUAL;
}

// ---------------------------------------------------------------------------------------------

const VValueInfo* VBlobWithPtr::GetValueInfo() const {
  static const VValueInfo_default<VBlobWithPtr, VK_BLOB> sInfo;
  return &sInfo;
}

namespace {
const bool sBlobKindRegistered = (VValueInfo::Register(VBlobWithPtr().GetValueInfo()), true);
}

VBlobWithPtr::VBlobWithPtr(const void* data, int64_t size, bool copy) {
  if (data == nullptr || size <= 0) return;
  if (copy) {
    PutData(data, size, 0);
  } else {
    fData = static_cast<const uint8_t*>(data);
    fSize = size;
  }
}

VBlobWithPtr::VBlobWithPtr(const VBlobWithPtr& other) : VBlob(other) {
  if (other.fSize > 0) {
    fOwned.assign(other.fData, other.fData + other.fSize);
    fData = fOwned.data();
    fSize = other.fSize;
  }
}

VBlobWithPtr& VBlobWithPtr::operator=(const VBlobWithPtr& other) {
  if (this != &other) {
    VBlob::operator=(other);
    std::vector<uint8_t> copy;
    if (other.fSize > 0) copy.assign(other.fData, other.fData + other.fSize);
    fOwned.swap(copy);
    fData = fOwned.empty() ? nullptr : fOwned.data();
    fSize = int64_t(fOwned.size());
  }
  return *this;
}

void VBlobWithPtr::Clear() {
  fOwned.clear();
  fData = nullptr;
  fSize = 0;
  fIsNull = false;
}

void VBlobWithPtr::SetNull(bool isNull) {
  if (isNull) {
    fOwned.clear();
    fData = nullptr;
    fSize = 0;
  }
  fIsNull = isNull;
}

// Turns a view over the caller's bytes into an own block of size bytes.
bool VBlobWithPtr::MakeOwn(int64_t size) {
  if (size < 0 || uint64_t(size) > fOwned.max_size()) return false;
  try {
    if (fData != nullptr && fData != fOwned.data()) {
      std::vector<uint8_t> copy(fData, fData + std::min(fSize, size));
      fOwned.swap(copy);
    }
    fOwned.resize(size_t(size), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fData = fOwned.empty() ? nullptr : fOwned.data();
  fSize = size;
  return true;
}

VError VBlobWithPtr::SetSize(int64_t size) {
  if (size < 0) return VE_MOSA_INVALID_PARAMETER;
  if (!MakeOwn(size)) return VE_MOSA_MEMORY_FULL;
  fIsNull = false;
  return VE_OK;
}

VError VBlobWithPtr::GetData(void* buffer, int64_t size, int64_t offset, int64_t* outRead) const {
  if (outRead) *outRead = 0;
  if (size < 0 || offset < 0 || (size > 0 && buffer == nullptr)) return VE_MOSA_INVALID_PARAMETER;
  int64_t n = offset >= fSize ? 0 : std::min(size, fSize - offset);
  if (n > 0) std::memcpy(buffer, fData + offset, size_t(n));
  if (outRead) *outRead = n;
  return n < size ? VE_MOSA_STREAM_EOF : VE_OK;
}

VError VBlobWithPtr::PutData(const void* buffer, int64_t size, int64_t offset) {
  if (size < 0 || offset < 0 || (size > 0 && buffer == nullptr)) return VE_MOSA_INVALID_PARAMETER;
  if (offset > std::numeric_limits<int64_t>::max() - size) return VE_MOSA_INVALID_PARAMETER;
  int64_t end = std::max(fSize, offset + size);
  if (!MakeOwn(end)) return VE_MOSA_MEMORY_FULL;
  if (size > 0) std::memmove(fOwned.data() + offset, buffer, size_t(size));
  fIsNull = false;
  return VE_OK;
}

}  // namespace mosa
