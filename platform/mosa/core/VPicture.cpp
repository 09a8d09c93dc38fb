// The minimal framework picture: opaque shared bytes, their stream form and PICT handles.
#include "platform/mosa/core/VPicture.h"

#include <cstring>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBlob.h"

namespace mosa {

namespace {
constexpr uint8_t kSignature[4] = {'Z', 'K', 'P', 'I'};
const std::vector<uint8_t> kNoBytes;
}  // namespace

const VValueInfo* VPicture::GetValueInfo() const {
  static const VValueInfo_default<VPicture, VK_IMAGE> sInfo;
  return &sInfo;
}

namespace {
const bool sPictureKindRegistered = (VValueInfo::Register(VPicture().GetValueInfo()), true);
}

void VPicture::Clear() {
  fData.reset();
  fIsNull = false;
}

void VPicture::SetNull(bool isNull) {
  if (isNull) fData.reset();
  fIsNull = isNull;
}

CompareResult VPicture::CompareToSameKind(const VValue* other, bool) const {
  auto* o = dynamic_cast<const VPicture*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  return GetData() == o->GetData() ? CR_EQUAL : CR_UNRELEVANT;
}

const std::vector<uint8_t>& VPicture::GetData() const { return fData ? *fData : kNoBytes; }

void VPicture::FromVPicture_Retain(const VPicture* other, bool copyData) {
  if (other == nullptr || other == this) {
    if (other == nullptr) Clear();
    return;
  }
  if (copyData && other->fData)
    fData = std::make_shared<const std::vector<uint8_t>>(*other->fData);
  else
    fData = other->fData;
  fIsNull = other->fIsNull;
}

VError VPicture::SaveToBlob(VBlob* blob) const {
  if (blob == nullptr) return VE_MOSA_INVALID_PARAMETER;
  if (IsEmpty()) return blob->SetSize(0);
  VError err = blob->PutData(kSignature, 4, 0);
  if (err == VE_OK) err = blob->PutData(fData->data(), int64_t(fData->size()), 4);
  if (err == VE_OK) err = blob->SetSize(4 + int64_t(fData->size()));
  return err;
}

bool VPicture::IsVPictureData(const void* bytes, int64_t size) {
  return bytes != nullptr && size >= 4 && std::memcmp(bytes, kSignature, 4) == 0;
}

VError VPicture::LoadFromBytes(const void* bytes, int64_t size) {
  if (!IsVPictureData(bytes, size)) return VE_MOSA_STREAM_BAD_DATA;
  FromBytes(static_cast<const uint8_t*>(bytes) + 4, size - 4);
  return VE_OK;
}

void VPicture::FromBytes(const void* bytes, int64_t size) {
  fIsNull = false;
  if (bytes == nullptr || size <= 0) {
    fData.reset();
    return;
  }
  auto* p = static_cast<const uint8_t*>(bytes);
  fData = std::make_shared<const std::vector<uint8_t>>(p, p + size);
}

bool VPicture::FromMacHandle(Handle pict) {
  if (pict == nullptr || *pict == nullptr) return false;
  Size n = GetHandleSize(pict);
  if (n <= 0) return false;
  FromBytes(*pict, n);
  return true;
}

Handle VPicture::GetPicHandle() const {
  if (IsEmpty()) return nullptr;
  Handle h = NewHandle(Size(fData->size()));
  if (h == nullptr) return nullptr;
  std::memcpy(*h, fData->data(), fData->size());
  return h;
}

}  // namespace mosa
