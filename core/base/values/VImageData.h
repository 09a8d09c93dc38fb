// Picture data values (kind 10) and the picture container (kind 110). The pictures themselves
// belong to the graphics layer: the library holds PICT bytes or a framework picture that the
// graphics layer makes, and never looks inside either.
#pragma once

#include <cstdint>

#include "core/base/values/VValue.h"
#include "core/graphics/VFrameworkPicture.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

// Kinds that VPictData::GetPictKind answers.
constexpr int32_t kPictKind_Handle = 1;
constexpr int32_t kPictKind_Framework = 109;

// The picture-data value: not convertible, not comparable.
class VImageData : public VValueSingle {
 public:
  VImageData() = default;
  ~VImageData() override;

  bool IsConvertible() const override;
  int32_t GetValueKind() const override;
  int32_t CompareTo(const VValue& other) const override;
};

// Picture data held as PICT bytes in a memory-manager handle (owned).
class VPictData : public VImageData {
 public:
  VPictData() = default;
  // Takes the handle (may be null).
  explicit VPictData(Handle pict);
  VPictData(const VPictData&) = delete;
  VPictData& operator=(const VPictData&) = delete;
  ~VPictData() override;

  VValue* Clone() const override;
  // Frees the picture; the value stays not null.
  void Clear() override;

  // 1: held as a PICT handle; 109: wraps a framework picture.
  virtual int32_t GetPictKind() const;
  // A copy of the picture in PICT form owned by the caller; null when there is none.
  virtual Handle NewPICTHandle() const;

  // The held handle (not a copy); null when none.
  Handle GetPICTHandle() const { return fPict; }
  // Takes the handle, freeing the previous one.
  void SetPICTHandle(Handle pict);

 protected:
  Handle fPict = nullptr;
};

// Picture data that wraps a framework picture (owned).
class MOSA_VPictureData : public VPictData {
 public:
  // Takes the picture (may be null).
  explicit MOSA_VPictureData(VFrameworkPicture* picture);
  ~MOSA_VPictureData() override;

  VValue* Clone() const override;
  void Clear() override;
  int32_t GetPictKind() const override;
  Handle NewPICTHandle() const override;

  const VFrameworkPicture* GetPicture() const { return fPicture; }

 private:
  VFrameworkPicture* fPicture = nullptr;
};

// The picture container value: holds one picture-data value or none (owned).
class VPictureContainer : public VValueSingle {
 public:
  VPictureContainer() = default;
  VPictureContainer(const VPictureContainer&) = delete;
  VPictureContainer& operator=(const VPictureContainer&) = delete;
  ~VPictureContainer() override;

  VValue* Clone() const override;
  bool IsConvertible() const override;
  int32_t GetValueKind() const override;
  int32_t CompareTo(const VValue& other) const override;
  void Clear() override;
  // Takes a copy of a picture-data value; anything else empties the container.
  void AssignValue(const VValue& source, int32_t index) override;

  const VImageData* GetImage() const { return fImage; }
  // Takes the picture, freeing the previous one.
  void SetImage(VImageData* image);

 private:
  VImageData* fImage = nullptr;
};

}  // namespace oldmosa
