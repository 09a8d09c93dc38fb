// Cached bitmaps and the bitmap cache.
#include "core/controls/VCachedBitmap.h"

#include <cstring>

#include "core/graphics/PortSavers.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

VResBitmapCache* gResBitmapCache = nullptr;

VCachedBitmap::VCachedBitmap(PicHandle picture, PicHandle mask, int32_t width, int32_t height) {
  Build(picture, mask, width, height);
}

VCachedBitmap::~VCachedBitmap() {
  DisposeImage(fImage);
  DisposeImage(fMask);
  if (fRegistered && gResBitmapCache != nullptr) {
    auto it = gResBitmapCache->fBitmaps.find(fKey);
    if (it != gResBitmapCache->fBitmaps.end() && it->second == this) gResBitmapCache->fBitmaps.erase(it);
  }
  fRegistered = false;
}

void VCachedBitmap::Register(int16_t key) {
  if (gResBitmapCache == nullptr) return;
  fKey = key;
  fRegistered = true;
  gResBitmapCache->fBitmaps[key] = this;
}

int32_t VCachedBitmap::RowBytesOf(PixMapHandle image) {
  // Only the top bit is a flag: 32-bit rows can be wider than 0x3FFF bytes.
  return image != nullptr && *image != nullptr ? (*image)->rowBytes & 0x7FFF : 0;
}

void VCachedBitmap::DisposeImage(PixMapHandle& image) {
  if (image == nullptr) return;
  if (*image != nullptr && (*image)->baseAddr != nullptr) DisposePtr((*image)->baseAddr);
  DisposeHandle(reinterpret_cast<Handle>(image));
  image = nullptr;
}

void VCachedBitmap::Build(PicHandle picture, PicHandle mask, int32_t width, int32_t height) {
  DisposeImage(fImage);
  DisposeImage(fMask);
  fWidth = fHeight = 0;
  fImage = Render(picture, width, height);
  if (fImage == nullptr) return;
  fWidth = (*fImage)->bounds.right - (*fImage)->bounds.left;
  fHeight = (*fImage)->bounds.bottom - (*fImage)->bounds.top;
  if (mask != nullptr) fMask = Render(mask, width, height);
}

PixMapHandle VCachedBitmap::Render(PicHandle picture, int32_t width, int32_t height) {
  if (picture == nullptr) return nullptr;
  Rect bounds{};
  QDGetPictureBounds(picture, &bounds);
  if (width != 0) bounds.right = int16_t(bounds.left + width);
  if (height != 0) bounds.bottom = int16_t(bounds.top + height);
  const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (w <= 0 || h <= 0) return nullptr;
  CGrafPtr savedWorld = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedWorld, &savedDevice);
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || world == nullptr) return nullptr;
  SetGWorld(world, nullptr);
  DrawPicture(picture, &bounds);
  SetGWorld(savedWorld, savedDevice);

  PixMapHandle source = GetGWorldPixMap(world);
  PixMapHandle copy = nullptr;
  const int32_t sourceRowBytes = GetPixRowBytes(source);
  const int32_t rowBytes = w * 4;
  if (LockPixels(source) && sourceRowBytes >= rowBytes && rowBytes <= 0x7FFF) {
    Handle record = NewHandleClear(Size(sizeof(PixMap)));
    Ptr pixels = record != nullptr ? NewPtr(Size(int64_t(rowBytes) * h)) : nullptr;
    if (pixels != nullptr) {
      copy = reinterpret_cast<PixMapHandle>(record);
      **copy = **source;
      (*copy)->baseAddr = pixels;
      (*copy)->rowBytes = int16_t(0x8000 | rowBytes);
      (*copy)->bounds = Rect{0, 0, int16_t(h), int16_t(w)};
      (*copy)->pmTable = nullptr;
      const auto* from = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(source));
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(pixels + int64_t(y) * rowBytes, from + int64_t(y) * sourceRowBytes, size_t(rowBytes));
    } else if (record != nullptr) {
      DisposeHandle(record);
    }
    UnlockPixels(source);
  }
  DisposeGWorld(world);
  return copy;
}

void VCachedBitmap::Draw(VCachedBitmap* bitmap, const Rect& destination, const RGBColor& backColor) {
  if (bitmap == nullptr || bitmap->fImage == nullptr) return;
  CGrafPtr port = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&port, &device);
  if (port == nullptr) return;
  const Rect source{0, 0, int16_t(bitmap->fHeight), int16_t(bitmap->fWidth)};
  const auto* image = reinterpret_cast<const BitMap*>(*bitmap->fImage);
  RGBSaver saver;
  if (bitmap->fMask != nullptr) {
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    CopyDeepMask(image, reinterpret_cast<const BitMap*>(*bitmap->fMask), GetPortBitMapForCopyBits(port), &source,
                 &source, &destination, srcCopy, nullptr);
  } else {
    RGBBackColor(&backColor);
    CopyBits(image, GetPortBitMapForCopyBits(port), &source, &destination, transparent, nullptr);
  }
}

void VCachedBitmap::MakeGrey(VCachedBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->fMask != nullptr || bitmap->fImage == nullptr) return;
  const int32_t rowBytes = RowBytesOf(bitmap->fImage);
  auto* base = reinterpret_cast<uint8_t*>((*bitmap->fImage)->baseAddr);
  for (int32_t y = 0; y < bitmap->fHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + int64_t(y) * rowBytes);
    for (int32_t x = 0; x < bitmap->fWidth; ++x) {
      // Native words, alpha red green blue from the top byte down: read by channel.
      const uint32_t p = row[x];
      const uint32_t red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
      const uint32_t grey = (299 * red + 587 * green + 114 * blue) / 1000;
      if (grey != 0) row[x] = (p & 0xFF000000u) | grey << 16 | grey << 8 | grey;
    }
  }
}

VResBitmapCache::~VResBitmapCache() {
  for (auto& entry : fBitmaps)
    if (entry.second != nullptr) entry.second->ForgetRegistration();
  fBitmaps.clear();
  fOthers.clear();
}

void CreateResBitmapCache() {
  if (gResBitmapCache == nullptr) gResBitmapCache = new VResBitmapCache;
}

void ReleaseResBitmapCache() {
  delete gResBitmapCache;
  gResBitmapCache = nullptr;
}

}  // namespace oldmosa
