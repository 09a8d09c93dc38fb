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

class VFile;
class VStream;

// Kinds that GetDataKind answers.
constexpr int32_t kPictKind_Handle = 1;
constexpr int32_t kPictKind_Framework = 109;

// Error values of picture data: 100 memory, 202 parser already open, -2 format not supported,
// 600 picture file not imported, 601 picture not saved into a blob.
constexpr int32_t kPictErr_Memory = 100;
constexpr int32_t kPictErr_NotImported = 600;
constexpr int32_t kPictErr_NotSaved = 601;

// An error value of picture data: number and component.
struct VImageError {
  int32_t number = 0;
  int32_t component = 0;
};

// The picture-data value (kind 10): not convertible, not comparable. Its stored form: with the
// tag 'VVAL' the kind 10 and the data kind first, then the byte size and the bytes (0 and nothing
// without data), in the stream's byte order.
class VImageData : public VValueSingle {
 public:
  VImageData() = default;
  ~VImageData() override;

  bool IsConvertible() const override;
  int32_t GetValueKind() const override;
  int32_t CompareTo(const VValue& other) const override;

  // 1: a PICT handle; 109: a framework (host) picture.
  virtual int32_t GetDataKind() const = 0;
  virtual bool HasData() const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  void GetSize(int32_t& width, int32_t& height) const {
    width = GetWidth();
    height = GetHeight();
  }
  // The handle (host reference for kind 109), still owned by the data.
  virtual Handle GetHandle() const = 0;
  // Hands the handle over to the caller.
  virtual Handle DetachHandle() = 0;
  virtual void SetHandle(Handle handle, bool owns) = 0;
  // Takes a copy of the bytes.
  virtual void SetData(const void* bytes, int32_t size) = 0;
  virtual void SetFromImageData(const VImageData& data) = 0;
  // Imports a picture file; the import's error is recorded with SetError.
  virtual void SetFromFile(VFile* file) = 0;
  // The raw picture bytes, no size.
  virtual VError WriteData(VStream* stream) = 0;
  // The picture from hexadecimal text up to the terminator (or the stream's end).
  virtual VError ReadHexData(VStream* stream, char terminator) = 0;

  // The first error is set while it is 0; the last error whenever the new one is not 0.
  // Answers whether the new error is not 0.
  bool SetError(int32_t number, int32_t component);
  VImageError GetFirstError() const { return fFirstError; }
  VImageError GetLastError() const { return fLastError; }

 protected:
  VImageError fFirstError;
  VImageError fLastError;
};

// Picture data held as PICT bytes in a memory-manager handle, owned or not.
class VPictData : public VImageData {
 public:
  VPictData() = default;
  // Takes the handle (may be null); disposes of it at the end when `owns`.
  explicit VPictData(Handle pict, bool owns = true);
  VPictData(PicHandle pict, bool owns) : VPictData(reinterpret_cast<Handle>(pict), owns) {}
  // A copy of the bytes (owned).
  VPictData(const void* bytes, int32_t size);
  // Through SetFromImageData (owned).
  explicit VPictData(const VImageData& data);
  VPictData(const VPictData&) = delete;
  VPictData& operator=(const VPictData&) = delete;
  ~VPictData() override;

  VValue* Clone() const override;
  // Frees the picture; the value stays not null.
  void Clear() override;
  int32_t GetDataSize() const override;
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  // The byte size, then the bytes into an owned handle; 100 when the handle cannot be made,
  // 200 when the size runs past the stream's end.
  VError ReadFromStream(VStream* stream, uint32_t tag) override;

  int32_t GetDataKind() const override;
  bool HasData() const override { return fPict != nullptr; }
  // From the picture frame; 0 without handle.
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  Handle GetHandle() const override { return fPict; }
  Handle DetachHandle() override;
  void SetHandle(Handle handle, bool owns) override;
  void SetData(const void* bytes, int32_t size) override;
  void SetFromImageData(const VImageData& data) override;
  void SetFromFile(VFile* file) override;
  VError WriteData(VStream* stream) override;
  VError ReadHexData(VStream* stream, char terminator) override;

  bool OwnsHandle() const { return fOwns; }
  // A copy of the picture in PICT form owned by the caller; null when there is none.
  virtual Handle NewPICTHandle() const;

 protected:
  // Disposes of the handle when owned and forgets it.
  void ReleaseHandle();

  Handle fPict = nullptr;
  bool fOwns = false;
};

// Picture data that wraps a framework picture (owned); the program's host picture. On the
// engine's clipboard services the picture travels as its address (the host object). Its stored
// form holds the picture's PICT bytes with the data kind 109.
class MOSA_VPictureData : public VPictData {
 public:
  // Takes the picture (may be null).
  explicit MOSA_VPictureData(mosa::VPicture* picture);
  ~MOSA_VPictureData() override;

  VValue* Clone() const override;
  void Clear() override;
  int32_t GetDataSize() const override { return 0; }
  VError WriteToStream(VStream* stream, uint32_t tag) override;
  VError ReadFromStream(VStream* stream, uint32_t tag) override;

  int32_t GetDataKind() const override;
  bool HasData() const override { return fPicture != nullptr; }
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  // The host reference (the picture's address), not a memory handle.
  Handle GetHandle() const override { return reinterpret_cast<Handle>(GetHostPicture()); }
  // Hands the picture over (the caller owns it, see AdoptHostPicture) and keeps a new empty one.
  Handle DetachHandle() override;
  // Host pictures are not changed through these.
  void SetHandle(Handle, bool) override {}
  void SetData(const void*, int32_t) override {}
  void SetFromImageData(const VImageData&) override {}
  void SetFromFile(VFile*) override {}
  VError WriteData(VStream*) override { return 0; }
  VError ReadHexData(VStream*, char) override { return 0; }
  Handle NewPICTHandle() const override;

  const mosa::VPicture* GetPicture() const { return fPicture; }
  // The host object handed to the engine's clipboard services (0 without a picture).
  intptr_t GetHostPicture() const { return reinterpret_cast<intptr_t>(fPicture); }

 private:
  mosa::VPicture* fPicture = nullptr;
};

// A new empty picture data of that data kind (1 or 109), for a reader that has taken the kind
// code 10 and the data kind of a stored value; null for other kinds.
VImageData* NewImageDataOfKind(int32_t dataKind);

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
