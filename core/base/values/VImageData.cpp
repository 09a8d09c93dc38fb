// Picture data values and the picture container.
#include "core/base/values/VImageData.h"

#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

VImageData::~VImageData() = default;
bool VImageData::IsConvertible() const { return false; }
int32_t VImageData::GetValueKind() const { return kValueKind_ImageData; }
int32_t VImageData::CompareTo(const VValue&) const { return kValuesNotComparable; }

VPictData::VPictData(Handle pict) : fPict(pict) {}

VPictData::~VPictData() { SetPICTHandle(nullptr); }

VValue* VPictData::Clone() const { return new VPictData(NewPICTHandle()); }

void VPictData::Clear() {
  SetPICTHandle(nullptr);
  SetNull(false, kCurrentElement);
}

int32_t VPictData::GetPictKind() const { return kPictKind_Handle; }

Handle VPictData::NewPICTHandle() const {
  return fPict != nullptr ? GetMemoryMgr()->DuplicateHandle(fPict) : nullptr;
}

void VPictData::SetPICTHandle(Handle pict) {
  if (fPict != nullptr && fPict != pict) GetMemoryMgr()->DisposeHandle(fPict);
  fPict = pict;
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

int32_t MOSA_VPictureData::GetPictKind() const { return kPictKind_Framework; }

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

VPictureContainer::~VPictureContainer() = default;
bool VPictureContainer::IsConvertible() const { return false; }
int32_t VPictureContainer::GetValueKind() const { return kValueKind_PictureContainer; }
int32_t VPictureContainer::CompareTo(const VValue&) const { return kValuesNotComparable; }

}  // namespace oldmosa
