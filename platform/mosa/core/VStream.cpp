// The framework's byte stream: state, sticky error, positions and the value stream form.
#include "platform/mosa/core/VStream.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VValue.h"

namespace mosa {

VStream::VStream() = default;

VStream::~VStream() = default;

VError VStream::SetError(VError err) {
  if (fLastError == VE_OK && err != VE_OK) {
    fLastError = err;
    _ThrowError(err);
  }
  return fLastError;
}

VError VStream::OpenReading() {
  if (fIsReading || fIsWriting) return SetError(VE_MOSA_STREAM_ALREADY_OPENED);
  fLastError = VE_OK;
  fPos = 0;
  VError e = DoOpenReading();
  if (e != VE_OK) return SetError(e);
  fIsReading = true;
  return VE_OK;
}

VError VStream::OpenWriting() {
  if (fIsReading || fIsWriting) return SetError(VE_MOSA_STREAM_ALREADY_OPENED);
  fLastError = VE_OK;
  fPos = 0;
  VError e = DoOpenWriting();
  if (e != VE_OK) return SetError(e);
  fIsWriting = true;
  return VE_OK;
}

VError VStream::CloseReading() {
  if (!fIsReading) return SetError(VE_MOSA_STREAM_NOT_OPENED);
  SetError(DoCloseReading());
  fIsReading = false;
  VError e = fLastError;
  fLastError = VE_OK;
  return e;
}

VError VStream::CloseWriting(bool setSize) {
  if (!fIsWriting) return SetError(VE_MOSA_STREAM_NOT_OPENED);
  if (fLastError == VE_OK) SetError(DoFlush());
  SetError(DoCloseWriting(setSize));
  fIsWriting = false;
  VError e = fLastError;
  fLastError = VE_OK;
  return e;
}

VError VStream::PutData(const void* data, int64_t count) {
  if (fLastError != VE_OK) return fLastError;
  if (!fIsWriting) return SetError(VE_MOSA_STREAM_NOT_OPENED);
  if (count <= 0) return VE_OK;
  if (data == nullptr) return SetError(VE_MOSA_INVALID_PARAMETER);
  VError e = DoPutData(data, count);
  if (e != VE_OK) return SetError(e);
  fPos += count;
  return VE_OK;
}

VError VStream::GetData(void* data, int64_t* ioCount) {
  if (ioCount == nullptr) return SetError(VE_MOSA_INVALID_PARAMETER);
  if (fLastError != VE_OK) {
    *ioCount = 0;
    return fLastError;
  }
  if (!fIsReading) {
    *ioCount = 0;
    return SetError(VE_MOSA_STREAM_NOT_OPENED);
  }
  if (*ioCount <= 0) {
    *ioCount = 0;
    return VE_OK;
  }
  if (data == nullptr) {
    *ioCount = 0;
    return SetError(VE_MOSA_INVALID_PARAMETER);
  }
  int64_t asked = *ioCount;
  VError e = DoGetData(data, ioCount);
  if (*ioCount < 0 || *ioCount > asked) *ioCount = 0;  // a subclass never reports more than asked
  fPos += *ioCount;
  // A short read is an error only when the subclass says so (some streams deliver nothing
  // past their end without failing).
  return e == VE_OK ? VE_OK : SetError(e);
}

VError VStream::GetData(void* data, int64_t count, int64_t* outRead) {
  int64_t n = count;
  VError e = GetData(data, &n);
  if (outRead) *outRead = n;
  return e;
}

VError VStream::GetExactly(void* data, int64_t count) {
  int64_t n = count;
  VError e = GetData(data, &n);
  if (e == VE_OK && n < count) e = SetError(VE_MOSA_STREAM_EOF);
  return e;
}

VError VStream::UngetData(const void* data, int64_t count) {
  if (fLastError != VE_OK) return fLastError;
  if (!fIsReading) return SetError(VE_MOSA_STREAM_NOT_OPENED);
  if (count <= 0) return VE_OK;
  return SetError(DoUngetData(data, count));
}

VError VStream::DoUngetData(const void*, int64_t count) {
  if (count > fPos) return VE_MOSA_INVALID_PARAMETER;
  fPos -= count;
  return VE_OK;
}

VError VStream::Flush() {
  if (fLastError != VE_OK) return fLastError;
  if (!fIsWriting) return VE_OK;
  return SetError(DoFlush());
}

int64_t VStream::GetSize() { return DoGetSize(); }

VError VStream::SetSize(int64_t size) {
  if (fLastError != VE_OK) return fLastError;
  if (size < 0) return SetError(VE_MOSA_INVALID_PARAMETER);
  VError e = DoSetSize(size);
  if (e != VE_OK) return SetError(e);
  if (fPos > size) fPos = size;
  return VE_OK;
}

VError VStream::SetPos(int64_t pos) {
  if (fLastError != VE_OK) return fLastError;
  int64_t old = fPos;
  fPos = pos;
  VError e = DoSetPos(pos);
  if (e != VE_OK) {
    fPos = old;
    return SetError(e);
  }
  return VE_OK;
}

VError VStream::DoSetPos(int64_t pos) {
  if (pos < 0) return VE_MOSA_STREAM_CANNOT_SET_POS;
  if (fIsReading && pos > DoGetSize()) return VE_MOSA_STREAM_CANNOT_SET_POS;
  return VE_OK;
}

VError VStream::PutWords(const uint16_t* words, int64_t count) {
  if (count <= 0) return fLastError;
  if (words == nullptr || count > INT64_MAX / 2) return SetError(VE_MOSA_INVALID_PARAMETER);
  if (!fNeedSwap) return PutData(words, count * 2);
  uint16_t chunk[1024];
  while (count > 0 && fLastError == VE_OK) {
    int64_t n = count < 1024 ? count : 1024;
    for (int64_t i = 0; i < n; ++i) chunk[i] = Swapped(words[i]);
    PutData(chunk, n * 2);
    words += n;
    count -= n;
  }
  return fLastError;
}

VError VStream::GetWords(uint16_t* words, int64_t count) {
  if (count <= 0) return fLastError;
  if (words == nullptr || count > INT64_MAX / 2) return SetError(VE_MOSA_INVALID_PARAMETER);
  VError e = GetExactly(words, count * 2);
  if (e == VE_OK && fNeedSwap)
    for (int64_t i = 0; i < count; ++i) words[i] = Swapped(words[i]);
  return e;
}

VError VStream::PutValue(const VValue& value, bool withKind) {
  if (withKind) PutWord(int16_t(value.GetValueKind()));
  if (fLastError != VE_OK) return fLastError;
  VError e = value.WriteToStream(this);
  return e == VE_OK ? fLastError : SetError(e);
}

VValue* VStream::GetValue() {
  int16_t kind = 0;
  if (GetWord(kind) != VE_OK) return nullptr;
  std::unique_ptr<VValue> v(VValueInfo::NewValue(ValueKind(kind)));
  if (!v) {
    SetError(VE_MOSA_STREAM_BAD_DATA);
    return nullptr;
  }
  VError e = v->ReadFromStream(this);
  if (e != VE_OK || fLastError != VE_OK) {
    SetError(e);
    return nullptr;
  }
  return v.release();
}

// ---------------------------------------------------------------------------------------------
// The string's stream form: 32-bit length in UTF-16 units, then the units.

VError VString::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  stream->PutLong(fLength);
  return stream->PutWords(reinterpret_cast<const uint16_t*>(GetCPointer()), fLength);
}

// Reads in bounded chunks, so a damaged length on short data fails without a huge allocation.
VError VString::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  int32_t n = 0;
  VError e = stream->GetLong(n);
  if (e != VE_OK) return e;
  if (n < 0) return stream->SetError(VE_MOSA_STREAM_BAD_DATA);
  std::vector<uint16_t> units;
  while (int64_t(units.size()) < n) {
    size_t chunk = std::min<size_t>(size_t(n) - units.size(), 65536);
    size_t at = units.size();
    units.resize(at + chunk);
    e = stream->GetWords(units.data() + at, int64_t(chunk));
    if (e != VE_OK) return e;
  }
  FromUniChars(reinterpret_cast<const UniChar*>(units.data()), n);
  return VE_OK;
}

}  // namespace mosa
