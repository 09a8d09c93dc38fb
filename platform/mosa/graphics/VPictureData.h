// Picture data of the framework: one encoded picture (a QuickDraw PICT or 32-bit pixels) with its
// codec id, counted by reference. Drawing into QuickDraw ports goes through the bridge and the
// handle allocator that the program installs with VPicture::Init.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/graphics/VPictureDrawSettings.h"

namespace mosa {

class VPictureQDBridgeBase;
class VMacPictureAllocatorBase;

// Codec ids.
extern const char* const sCodec_pict;    // QuickDraw version 2 picture bytes
extern const char* const sCodec_bitmap;  // width, height (32-bit little-endian), 0xAARRGGBB pixels
extern const char* const sCodec_undecoded;  // bytes no codec reads, kept as they are

class VPictureData : public VObject, public IRefCountable {
 public:
  enum class Kind { kPict, kBitmap, kUndecoded };
  // Largest side of a picture made here.
  static constexpr int32_t kMaxSide = 32767;

  // A PICT of those bytes (copied); null unless they hold a version 2 picture with a frame that
  // is not empty.
  static VPictureData* NewFromPICT(const void* bytes, size_t size);
  // Pixels 0xAARRGGBB, row after row (copied); null for a side that is not 1..kMaxSide.
  // Bytes that no codec reads (older writers' pictures), kept as they are and given back as the
  // native picture; never drawn. Null for no bytes or more than a block holds.
  static VPictureData* NewUndecoded(const void* bytes, size_t size);
  static VPictureData* NewBitmap(int32_t width, int32_t height, const uint32_t* argb);
  // From the codec id and the bytes of the picture blob; null for an unknown codec or bytes
  // that do not fit it.
  static VPictureData* NewFromCodecBytes(const std::string& codec, const uint8_t* bytes, size_t size);

  const char* GetCodecID() const;
  Kind GetKind() const { return fKind; }
  int32_t GetWidth() const { return fWidth; }
  int32_t GetHeight() const { return fHeight; }
  // The data's own native picture (PICT and undecoded data), kept by the data.
  PicHandle GetPicHandle() const { return fPict; }
  bool HasMacPicture() const { return fPict != nullptr; }
  int64_t GetDataSize() const;
  // The bytes the blob stores for this codec.
  std::vector<uint8_t> GetCodecBytes() const;
  // An image of the natural size (premultiplied ARGB32), owned by the caller; null on failure.
  cairo_surface_t* NewImageSurface() const;

  // Draws into the port through the installed bridge (nothing without one).
  void DrawInPortRef(CGrafPtr port, const VRect& r, const VPictureDrawSettings* settings) const;
  // A new native picture handle drawn under the settings, through the bridge; null without one.
  PicHandle NewPicHandle(const VPictureDrawSettings* settings, bool* outFlag) const;

  static VPictureQDBridgeBase* sQDBridge;
  static VMacPictureAllocatorBase* sMacAllocator;

 protected:
  ~VPictureData() override;

 private:
  VPictureData() = default;

  Kind fKind = Kind::kBitmap;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  PicHandle fPict = nullptr;
  std::vector<uint32_t> fPixels;
};

}  // namespace mosa
