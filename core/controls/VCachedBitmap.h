// Cached bitmaps: a picture rendered once into a private 32-bit pixel image (and a mask picture
// into a mask), drawn many times through the mask or transparently, and greyed for a disabled
// look; and the program-wide bitmap cache they may be listed in.
#pragma once

#include <cstdint>
#include <map>

#include "core/base/memory/VObject.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

class VCachedBitmap : public VObject, public IRefCountable {
 public:
  // Renders the picture (and the mask picture, only when the picture rendered); a non-zero width
  // or height replaces the picture's own.
  VCachedBitmap(PicHandle picture, PicHandle mask, int32_t width, int32_t height);
  ~VCachedBitmap() override;
  VCachedBitmap(const VCachedBitmap&) = delete;
  VCachedBitmap& operator=(const VCachedBitmap&) = delete;

  // Into the current port: through the mask, else transparently over the back colour's pixels.
  static void Draw(VCachedBitmap* bitmap, const Rect& destination, const RGBColor& backColor);
  // Sets each non-black pixel to its grey (0.299 red + 0.587 green + 0.114 blue); nothing for a
  // bitmap with a mask or without an image.
  static void MakeGrey(VCachedBitmap* bitmap);

  PixMapHandle GetImage() const { return fImage; }
  PixMapHandle GetMask() const { return fMask; }
  int32_t GetWidth() const { return fWidth; }
  int32_t GetHeight() const { return fHeight; }
  bool IsRegistered() const { return fRegistered; }
  int16_t GetKey() const { return fKey; }
  // Lists the bitmap in the cache under the key (nothing without a cache).
  void Register(int16_t key);
  // Called by the cache as it goes.
  void ForgetRegistration() { fRegistered = false; }

  // Bytes per row of an image, without the flag bit.
  static int32_t RowBytesOf(PixMapHandle image);

 private:
  void Build(PicHandle picture, PicHandle mask, int32_t width, int32_t height);
  // A private copy of the picture's pixels over its bounds; null when it cannot be made.
  static PixMapHandle Render(PicHandle picture, int32_t width, int32_t height);
  static void DisposeImage(PixMapHandle& image);

  PixMapHandle fImage = nullptr;
  PixMapHandle fMask = nullptr;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  bool fRegistered = false;
  int16_t fKey = 0;
};

class VResBitmapCache : public VObject {
 public:
  ~VResBitmapCache() override;
  std::map<int16_t, VCachedBitmap*> fBitmaps;  // not owned
  std::map<int16_t, int32_t> fOthers;           // never filled
};

// The program-wide cache (null outside start-up to quit).
extern VResBitmapCache* gResBitmapCache;
void CreateResBitmapCache();
void ReleaseResBitmapCache();

}  // namespace oldmosa
