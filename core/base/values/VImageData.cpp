// Picture data values and the picture container.
#include "core/base/values/VImageData.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/base/files/VFile.h"
#include "core/base/memory/VMemoryMgr.h"
#include "core/base/files/VFileStream.h"
#include "core/base/streams/VStream.h"
#include "core/graphics/QuickTimeComponents.h"
#include "core/graphics/VImageParser.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

VImageData::~VImageData() = default;
bool VImageData::IsConvertible() const { return false; }
int32_t VImageData::GetValueKind() const { return kValueKind_ImageData; }
int32_t VImageData::CompareTo(const VValue&) const { return kValuesNotComparable; }

bool VImageData::SetError(int32_t number, int32_t component) {
  if (number == 0 && component == 0) return false;
  if (fFirstError.number == 0 && fFirstError.component == 0) fFirstError = {number, component};
  fLastError = {number, component};
  return true;
}

namespace {

// The typed-value prefix, then the size and the bytes (0 without bytes).
VError WritePictureBytes(VStream* stream, uint32_t tag, int32_t dataKind, Handle bytes) {
  if (stream == nullptr) return kErrNothing;
  if (tag == kValueStreamTag) {
    stream->PutLong(kValueKind_ImageData);
    stream->PutLong(dataKind);
  }
  const Size size = bytes != nullptr && *bytes != nullptr ? GetHandleSize(bytes) : 0;
  if (size <= 0 || size > 0x7FFFFFFF) return stream->PutLong(0);
  stream->PutLong(int32_t(size));
  HLock(bytes);
  const VError err = stream->PutData(*bytes, int32_t(size));
  HUnlock(bytes);
  return err;
}

// The stored size, checked against what the stream still holds.
VError ReadStoredSize(VStream* stream, int32_t& size) {
  size = 0;
  if (stream == nullptr) return kErrNothing;
  if (VError err = stream->GetLong(size); err != 0) return err;
  if (size < 0) return kErrBadData;
  const int64_t left = int64_t(stream->GetSize()) - stream->GetPos();
  if (size > left) return kErrEndOfData;
  return 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

VPictData::VPictData(Handle pict, bool owns) : fPict(pict), fOwns(owns && pict != nullptr) {}

VPictData::VPictData(const void* bytes, int32_t size) { SetData(bytes, size); }

VPictData::VPictData(const VImageData& data) { SetFromImageData(data); }

VPictData::~VPictData() { ReleaseHandle(); }

void VPictData::ReleaseHandle() {
  if (fPict != nullptr && fOwns) GetMemoryMgr()->DisposeHandle(fPict);
  fPict = nullptr;
  fOwns = false;
}

VValue* VPictData::Clone() const { return new VPictData(NewPICTHandle(), true); }

void VPictData::Clear() {
  ReleaseHandle();
  SetNull(false, kCurrentElement);
}

int32_t VPictData::GetDataKind() const { return kPictKind_Handle; }

int32_t VPictData::GetDataSize() const { return fPict != nullptr ? int32_t(GetHandleSize(fPict)) : 0; }

int32_t VPictData::GetWidth() const {
  Rect frame;
  QDGetPictureBounds(reinterpret_cast<PicHandle>(fPict), &frame);
  return int32_t(frame.right) - frame.left;
}

int32_t VPictData::GetHeight() const {
  Rect frame;
  QDGetPictureBounds(reinterpret_cast<PicHandle>(fPict), &frame);
  return int32_t(frame.bottom) - frame.top;
}

Handle VPictData::DetachHandle() {
  Handle h = fPict;
  fPict = nullptr;
  fOwns = false;
  return h;
}

void VPictData::SetHandle(Handle handle, bool owns) {
  if (handle == fPict) {
    fOwns = owns && handle != nullptr;
    return;
  }
  ReleaseHandle();
  fPict = handle;
  fOwns = owns && handle != nullptr;
}

void VPictData::SetData(const void* bytes, int32_t size) {
  ReleaseHandle();
  if (bytes == nullptr || size <= 0) return;
  Handle h = GetMemoryMgr()->NewHandle(size, 0);
  if (h == nullptr) {
    SetError(kPictErr_Memory, 0);
    return;
  }
  std::memcpy(*h, bytes, size_t(size));
  SetHandle(h, true);
}

void VPictData::SetFromImageData(const VImageData& data) {
  if (&data == this) return;
  ReleaseHandle();
  if (data.GetDataKind() != kPictKind_Handle || data.GetHandle() == nullptr) return;
  Handle copy = GetMemoryMgr()->DuplicateHandle(data.GetHandle());
  if (copy == nullptr) SetError(kPictErr_Memory, 0);
  SetHandle(copy, true);
}

void VPictData::SetFromFile(VFile* file) {
  ReleaseHandle();
  if (file == nullptr) return;
  int32_t number = 0, component = 0;
  PicHandle pict = ImportPictureFromFile(file, &number, &component);
  SetError(number, component);
  if (pict != nullptr) {
    SetHandle(reinterpret_cast<Handle>(NativePictureHandle(pict)), true);
    return;
  }
  // The parsers by file type; none makes picture data, so nothing more comes of a file that
  // was not imported.
  const int32_t id = ParserIdForFileType(file->GetType());
  if (id == 0) return;
  VFileStream stream(file, false);
  std::unique_ptr<VImageParser> parser(NewImageParser(id, &stream, true));
  if (parser == nullptr) return;
  std::unique_ptr<VImageData> made(parser->MakePictureData());
  if (made != nullptr) SetHandle(made->DetachHandle(), true);
}

VError VPictData::WriteData(VStream* stream) {
  if (stream == nullptr) return kErrNothing;
  const int32_t size = GetDataSize();
  if (size <= 0) return stream->GetError();
  HLock(fPict);
  const VError err = stream->PutData(*fPict, size);
  HUnlock(fPict);
  return err;
}

VError VPictData::WriteToStream(VStream* stream, uint32_t tag) {
  return WritePictureBytes(stream, tag, GetDataKind(), fPict);
}

VError VPictData::ReadFromStream(VStream* stream, uint32_t) {
  int32_t size = 0;
  if (VError err = ReadStoredSize(stream, size); err != 0) return err;
  if (!fOwns) fPict = nullptr;
  fOwns = true;
  if (fPict != nullptr) {
    SetHandleSize(fPict, size);
    if (GetHandleSize(fPict) != size) return kErrMemory;
  } else {
    fPict = GetMemoryMgr()->NewHandle(size, 0);
    if (fPict == nullptr) {
      fOwns = false;
      return kErrMemory;
    }
  }
  if (size == 0) return stream->GetError();
  HLock(fPict);
  int32_t count = size;
  stream->GetData(*fPict, count);
  HUnlock(fPict);
  return stream->GetError();
}

VError VPictData::ReadHexData(VStream* stream, char terminator) {
  ReleaseHandle();
  if (stream == nullptr) return kErrNothing;
  std::vector<uint8_t> bytes;
  // The next character that is not a line break; false at the terminator or the stream's end.
  auto next = [&](char& c) {
    for (;;) {
      if (stream->GetPos() >= stream->GetSize() || stream->GetChar(c) != 0) return false;
      if (c != '\n' && c != '\r') return c != terminator;
    }
  };
  char high = 0, low = 0;
  while (next(high)) {
    if (!next(low)) break;  // a last half byte is dropped
    bytes.push_back(uint8_t(HexDigit(high) * 16 + HexDigit(low)));
  }
  Handle h = GetMemoryMgr()->NewHandle(int32_t(bytes.size()), 0);
  if (h == nullptr) return kErrMemory;
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  SetHandle(h, true);
  return 0;
}

Handle VPictData::NewPICTHandle() const {
  return fPict != nullptr ? GetMemoryMgr()->DuplicateHandle(fPict) : nullptr;
}

VImageData* NewImageDataOfKind(int32_t dataKind) {
  if (dataKind == kPictKind_Handle) return new VPictData;
  if (dataKind == kPictKind_Framework) return new MOSA_VPictureData(new mosa::VPicture);
  return nullptr;
}

namespace {
HostPictureAdopter gAdopter = nullptr;
}  // namespace

void SetHostPictureAdopter(HostPictureAdopter adopter) { gAdopter = adopter; }

mosa::VPicture* AdoptHostPicture(intptr_t hostPicture) {
  if (hostPicture == 0 || gAdopter == nullptr) return nullptr;
  return gAdopter(hostPicture);
}

MOSA_VPictureData::MOSA_VPictureData(mosa::VPicture* picture) : fPicture(picture) {}

MOSA_VPictureData::~MOSA_VPictureData() { delete fPicture; }

VValue* MOSA_VPictureData::Clone() const {
  return new MOSA_VPictureData(fPicture != nullptr ? new mosa::VPicture(*fPicture) : nullptr);
}

void MOSA_VPictureData::Clear() {
  delete fPicture;
  fPicture = nullptr;
  VPictData::Clear();
}

int32_t MOSA_VPictureData::GetDataKind() const { return kPictKind_Framework; }

int32_t MOSA_VPictureData::GetWidth() const { return fPicture != nullptr ? fPicture->GetWidth() : 0; }

int32_t MOSA_VPictureData::GetHeight() const { return fPicture != nullptr ? fPicture->GetHeight() : 0; }

Handle MOSA_VPictureData::NewPICTHandle() const {
  if (fPicture == nullptr) return nullptr;
  if (PicHandle own = fPicture->GetPicHandle(true)) return reinterpret_cast<Handle>(own);
  // Other codecs are drawn into a new native picture.
  mosa::VPictureData* data = fPicture->RetainPictDataForDisplay();
  if (data == nullptr) return nullptr;
  PicHandle pict = data->NewPicHandle(&fPicture->GetSettings(), nullptr);
  data->Release();
  return reinterpret_cast<Handle>(pict);
}

Handle MOSA_VPictureData::DetachHandle() {
  Handle reference = GetHandle();
  fPicture = new mosa::VPicture;
  return reference;
}

VError MOSA_VPictureData::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  Handle pict = NewPICTHandle();
  if (pict == nullptr && fPicture != nullptr && !fPicture->IsEmpty()) return kErrMemory;
  const VError err = WritePictureBytes(stream, tag, GetDataKind(), pict);
  if (pict != nullptr) DisposeHandle(pict);
  return err;
}

VError MOSA_VPictureData::ReadFromStream(VStream* stream, uint32_t) {
  int32_t size = 0;
  if (VError err = ReadStoredSize(stream, size); err != 0) return err;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return kErrMemory;
  }
  int32_t count = size;
  if (size > 0) stream->GetData(bytes.data(), count);
  if (VError err = stream->GetError(); err != 0) return err;
  if (fPicture == nullptr) fPicture = new mosa::VPicture;
  fPicture->FromBytes(bytes.data(), size);
  return 0;
}

VPictureContainer::~VPictureContainer() = default;
bool VPictureContainer::IsConvertible() const { return false; }
int32_t VPictureContainer::GetValueKind() const { return kValueKind_PictureContainer; }
int32_t VPictureContainer::CompareTo(const VValue&) const { return kValuesNotComparable; }

}  // namespace oldmosa
