// Framework pictures: shared data, draw settings, the blob form, drawing through the bridge.
#include "platform/mosa/graphics/VPicture.h"

#include <cstring>

#include "platform/mac/memory/MacMemory.h"

namespace mosa {

namespace {

constexpr uint8_t kBlobMagic[4] = {'Z', 'K', 'P', 'B'};
constexpr uint16_t kBlobVersion = 1;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A cursor over the blob's bytes; a read past the end fails and stays failed.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  const uint8_t* Take(size_t n) {
    if (!ok || n > left) {
      ok = false;
      return nullptr;
    }
    const uint8_t* at = p;
    p += n;
    left -= n;
    return at;
  }
  uint32_t U(int width) {
    const uint8_t* b = Take(size_t(width));
    uint32_t v = 0;
    for (int i = width - 1; b != nullptr && i >= 0; --i) v = v << 8 | b[i];
    return v;
  }
};

}  // namespace

VPicture::VPicture(const VPicture& other) : VValueSingle(other) { FromVPicture_Retain(other); }

VPicture& VPicture::operator=(const VPicture& other) {
  if (this != &other) {
    FromVPicture_Retain(other);
    fIsNull = other.fIsNull;
  }
  return *this;
}

const VValueInfo* VPicture::GetValueInfo() const {
  static const VValueInfo_default<VPicture, VK_IMAGE> sInfo;
  return &sInfo;
}

namespace {
const bool sPictureKindRegistered = (VValueInfo::Register(VPicture().GetValueInfo()), true);
}

void VPicture::SetNull(bool isNull) {
  if (isNull) Clear();
  fIsNull = isNull;
}

CompareResult VPicture::CompareToSameKind(const VValue* other, bool) const {
  auto* o = dynamic_cast<const VPicture*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  return SharesData(*o) ? CR_EQUAL : CR_UNRELEVANT;
}

void VPicture::FromVPicture_Retain(const VPicture* other, bool) {
  if (other == this) return;
  if (other == nullptr) {
    Clear();
    return;
  }
  FromVPicture_Retain(*other);
  fIsNull = other->fIsNull;
}

std::vector<uint8_t> VPicture::GetData() const {
  return fData.empty() ? std::vector<uint8_t>() : fData.front()->GetCodecBytes();
}

bool VPicture::IsVPictureData(const void* bytes, int64_t size) {
  return bytes != nullptr && size >= 4 && std::memcmp(bytes, kBlobMagic, 4) == 0;
}

void VPicture::FromBytes(const void* bytes, int64_t size) {
  fIsNull = false;
  if (bytes == nullptr || size <= 0) {
    Clear();
    return;
  }
  if (IsVPictureData(bytes, size) && LoadFromBytes(bytes, size) == VE_OK) return;
  VPictureData* data = VPictureData::NewFromPICT(bytes, size_t(size));
  if (data == nullptr) data = VPictureData::NewUndecoded(bytes, size_t(size));
  FromVPictureData(data);
  if (data != nullptr) data->Release();
}

bool VPicture::FromMacHandle(Handle pict) {
  if (pict == nullptr || *pict == nullptr) return false;
  const Size n = GetHandleSize(pict);
  if (n <= 0) return false;
  FromBytes(*pict, n);
  return true;
}

VError VPicture::SaveToBlob(VBlob* blob) const {
  if (blob == nullptr) return VE_MOSA_INVALID_PARAMETER;
  if (IsEmpty()) return blob->SetSize(0);
  return SaveToBlob(*blob);
}

VPicture::VPicture(VPictureData* data) { FromVPictureData(data); }

VPicture::~VPicture() { Clear(); }

void VPicture::Init(VPictureQDBridgeBase* bridge, VMacPictureAllocatorBase* allocator) {
  VPictureData::sQDBridge = bridge;
  VPictureData::sMacAllocator = allocator;
}

void VPicture::FromVPicture_Retain(const VPicture& other) {
  if (&other == this) return;
  std::vector<VPictureData*> data = other.fData;
  for (VPictureData* d : data) d->Retain();
  Clear();
  fData = std::move(data);
  fSettings = other.fSettings;
  fSourceFileName = other.fSourceFileName;
}

void VPicture::FromVPictureData(VPictureData* data) {
  if (data != nullptr) data->Retain();
  Clear();
  if (data != nullptr) fData.push_back(data);
}

void VPicture::AppendPictData(VPictureData* data) {
  if (data == nullptr) return;
  data->Retain();
  fData.push_back(data);
}

void VPicture::Clear() {
  for (VPictureData* d : fData) d->Release();
  fData.clear();
  fIsNull = false;
}

VPictureData* VPicture::RetainPictDataForDisplay() const {
  if (fData.empty()) return nullptr;
  fData.front()->Retain();
  return fData.front();
}

VPictureData* VPicture::RetainPictDataForPrinting() const { return RetainPictDataForDisplay(); }

VPictureData* VPicture::RetainPictDataByIdentifier(const char* codec) const {
  for (VPictureData* d : fData) {
    if (codec != nullptr && std::strcmp(d->GetCodecID(), codec) == 0) {
      d->Retain();
      return d;
    }
  }
  return nullptr;
}

int32_t VPicture::GetWidth(bool) const { return fData.empty() ? 0 : fData.front()->GetWidth(); }
int32_t VPicture::GetHeight(bool) const { return fData.empty() ? 0 : fData.front()->GetHeight(); }

PicHandle VPicture::GetPicHandle(bool copy) const {
  for (VPictureData* d : fData) {
    if (!d->HasMacPicture()) continue;
    if (!copy) return d->GetPicHandle();
    Handle h = reinterpret_cast<Handle>(d->GetPicHandle());
    if (VPictureData::sMacAllocator != nullptr)
      return reinterpret_cast<PicHandle>(VPictureData::sMacAllocator->DuplicateHandle(h));
    return HandToHand(&h) == noErr ? reinterpret_cast<PicHandle>(h) : nullptr;
  }
  return nullptr;
}

int64_t VPicture::GetDataSize() const {
  int64_t size = 0;
  for (VPictureData* d : fData) size += d->GetDataSize();
  return size;
}

VError VPicture::SaveToBlob(VBlob& blob) const {
  std::vector<uint8_t> out(kBlobMagic, kBlobMagic + 4);
  Put16(out, kBlobVersion);
  Put16(out, uint32_t(fData.size()));
  for (VPictureData* d : fData) {
    const std::string codec = d->GetCodecID();
    const std::vector<uint8_t> bytes = d->GetCodecBytes();
    if (bytes.size() > 0x7FFFFFF0u) return VE_MOSA_MEMORY_FULL;
    Put16(out, uint32_t(codec.size()));
    out.insert(out.end(), codec.begin(), codec.end());
    Put32(out, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  if (blob.SetSize(int64_t(out.size())) != VE_OK) return VE_MOSA_MEMORY_FULL;
  return blob.PutData(out.data(), int64_t(out.size()), 0) == VE_OK ? VE_OK : VE_MOSA_MEMORY_FULL;
}

VError VPicture::ReadFromBlob(const VBlob& blob) {
  const int64_t size = blob.GetSize();
  if (size < 8 || size > 0x7FFFFFFF) return VE_MOSA_STREAM_BAD_DATA;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (blob.GetData(bytes.data(), size, 0, nullptr) != VE_OK) return VE_MOSA_STREAM_BAD_DATA;
  return LoadFromBytes(bytes.data(), size);
}

VError VPicture::LoadFromBytes(const void* source, int64_t size) {
  if (source == nullptr || size < 8 || size > 0x7FFFFFFF) return VE_MOSA_STREAM_BAD_DATA;
  Reader in{static_cast<const uint8_t*>(source), size_t(size)};
  const uint8_t* magic = in.Take(4);
  if (magic == nullptr || std::memcmp(magic, kBlobMagic, 4) != 0 || in.U(2) != kBlobVersion)
    return VE_MOSA_STREAM_BAD_DATA;
  const uint32_t count = in.U(2);
  std::vector<VPictureData*> data;
  bool ok = in.ok;
  for (uint32_t i = 0; ok && i < count; ++i) {
    const uint32_t codecLength = in.U(2);
    const uint8_t* codec = in.Take(codecLength);
    const uint32_t length = in.U(4);
    const uint8_t* payload = in.Take(length);
    VPictureData* d = in.ok ? VPictureData::NewFromCodecBytes(
                                  std::string(reinterpret_cast<const char*>(codec), codecLength), payload, length)
                            : nullptr;
    if (d == nullptr) ok = false;
    else data.push_back(d);
  }
  if (!ok || in.left != 0) {
    for (VPictureData* d : data) d->Release();
    return VE_MOSA_STREAM_BAD_DATA;
  }
  Clear();
  fData = std::move(data);
  return VE_OK;
}

void VPicture::Draw(CGrafPtr port, const VRect& r, const VPictureDrawSettings* settings) const {
  if (fData.empty()) return;
  fData.front()->DrawInPortRef(port, r, settings != nullptr ? settings : &fSettings);
}

void VPicture::Print(CGrafPtr port, const VRect& r, const VPictureDrawSettings* settings) const {
  VPictureData* data = RetainPictDataForPrinting();
  if (data == nullptr) return;
  data->DrawInPortRef(port, r, settings != nullptr ? settings : &fSettings);
  data->Release();
}

}  // namespace mosa
