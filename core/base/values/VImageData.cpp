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

MOSA_VPictureData::MOSA_VPictureData(VFrameworkPicture* picture) : fPicture(picture) {}

MOSA_VPictureData::~MOSA_VPictureData() { delete fPicture; }

VValue* MOSA_VPictureData::Clone() const {
  return new MOSA_VPictureData(fPicture != nullptr ? fPicture->Clone() : nullptr);
}

void MOSA_VPictureData::Clear() {
  delete fPicture;
  fPicture = nullptr;
  VPictData::Clear();
}

int32_t MOSA_VPictureData::GetPictKind() const { return kPictKind_Framework; }

Handle MOSA_VPictureData::NewPICTHandle() const {
  return fPicture != nullptr ? fPicture->NewPICTHandle() : nullptr;
}

VPictureContainer::~VPictureContainer() { delete fImage; }

VValue* VPictureContainer::Clone() const {
  auto* copy = new VPictureContainer;
  if (fImage != nullptr) copy->SetImage(static_cast<VImageData*>(fImage->Clone()));
  return copy;
}

bool VPictureContainer::IsConvertible() const { return false; }
int32_t VPictureContainer::GetValueKind() const { return kValueKind_PictureContainer; }
int32_t VPictureContainer::CompareTo(const VValue&) const { return kValuesNotComparable; }

void VPictureContainer::Clear() {
  SetImage(nullptr);
  SetNull(false, kCurrentElement);
}

void VPictureContainer::AssignValue(const VValue& source, int32_t) {
  const auto* image = dynamic_cast<const VImageData*>(&source);
  SetImage(image != nullptr ? static_cast<VImageData*>(image->Clone()) : nullptr);
  SetNull(source.IsNull(kCurrentElement), kCurrentElement);
}

void VPictureContainer::SetImage(VImageData* image) {
  if (fImage != image) delete fImage;
  fImage = image;
}

}  // namespace oldmosa
