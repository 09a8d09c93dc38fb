// Picture data values (kind 10) and the abstract picture container (kind 110, made concrete by
// VZkPictureContainer in the graphics folder). Picture data holds PICT bytes or a framework
// picture (mosa::VPicture).
#pragma once

#include <cstdint>

#include "core/base/values/VValue.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/graphics/VPicture.h"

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

// Picture data that wraps a framework picture (owned). On the engine's clipboard services the
// picture travels as its address (the host object).
class MOSA_VPictureData : public VPictData {
 public:
  // Takes the picture (may be null).
  explicit MOSA_VPictureData(mosa::VPicture* picture);
  ~MOSA_VPictureData() override;

  VValue* Clone() const override;
  void Clear() override;
  int32_t GetPictKind() const override;
  Handle NewPICTHandle() const override;

  const mosa::VPicture* GetPicture() const { return fPicture; }
  // The host object handed to the engine's clipboard services (0 without a picture).
  intptr_t GetHostPicture() const { return reinterpret_cast<intptr_t>(fPicture); }

 private:
  mosa::VPicture* fPicture = nullptr;
};

// Makes a framework picture (owned by the caller) of a host picture the engine handed out. The
// host side installs it; until then host pictures are not taken (null).
using HostPictureAdopter = mosa::VPicture* (*)(intptr_t hostPicture);
void SetHostPictureAdopter(HostPictureAdopter adopter);
mosa::VPicture* AdoptHostPicture(intptr_t hostPicture);

class VShape;

// The picture container: a value of kind 110, not convertible, not comparable, that draws a
// framework picture. VZkPictureContainer implements the picture operations.
class VPictureContainer : public VValueSingle {
 public:
  VPictureContainer() = default;
  VPictureContainer(const VPictureContainer& other) = default;
  ~VPictureContainer() override;

  bool IsConvertible() const override;
  int32_t GetValueKind() const override;
  int32_t GetTypeCode() const { return GetValueKind(); }
  // kValuesNotComparable.
  int32_t CompareTo(const VValue& other) const override;

  virtual int32_t GetDrawnWidth() const = 0;
  virtual int32_t GetDrawnHeight() const = 0;
  // Packed RGBA (red in the low byte, alpha in the high one).
  virtual void SetTransparentColor(uint32_t rgba) = 0;
  virtual void SetDisplayMode(int32_t mode) = 0;
  virtual void SetBlend(uint8_t alpha) = 0;
  virtual void SetNormalMode() = 0;
  virtual int16_t GetDrawingMode() const = 0;
  virtual uint8_t GetAlpha() const = 0;
  virtual uint32_t GetTransparentColor() const = 0;
  virtual void SetOption1(int32_t value) = 0;
  virtual int32_t GetOption1() const = 0;
  virtual int32_t GetDisplayMode() const = 0;
  virtual void SetOrigin(int32_t x, int32_t y) = 0;
  virtual void GetOrigin(int32_t& x, int32_t& y) const = 0;
  virtual void DrawInCurrentPort(const VShape& shape) = 0;
  virtual int32_t GetOption2() const = 0;
  virtual void SetOption2(int32_t value) = 0;
  virtual void SetPrintingFlag(uint8_t flag) = 0;
  // `printing` (the painter's state) is not used by the container.
  virtual void DrawInPort(CGrafPtr port, const VShape& shape, bool printing = false) = 0;
  // The picture's own native picture, not a copy (null without one).
  virtual PicHandle GetPicHandle() const = 0;
  // A native picture for a recording painter, owned by the caller; null without suitable data.
  virtual PicHandle NewPicHandleForRecording() const = 0;
};

}  // namespace oldmosa
