// Colour icon shape: a 'cicn' resource copied into a mask bit map, a one-bit icon bit map and a
// pixel map with its colour table, each a native record followed by its bits. The records' base
// addresses are left null; the painter points them at the bits that follow before drawing.
#pragma once

#include "core/graphics/VShape.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

class VResourceFile_base;
class VString;

constexpr uint32_t kColorIconResourceType = 0x6369636E;  // 'cicn'

class VIcon : public VShape {
 public:
  // Looks in the file (may be null), then in the open resource chain (the application's file).
  VIcon(VResourceFile_base* file, int16_t id);
  VIcon(VResourceFile_base* file, const VString& name);
  VIcon(const VIcon&) = delete;
  VIcon& operator=(const VIcon&) = delete;
  ~VIcon() override;

  // BitMap + mask bits; BitMap + icon bits; PixMap + pixel bits (one-bit pixels widened to one
  // byte each). Null while the icon is empty.
  Handle GetMaskBits() const { return fMaskBits; }
  Handle GetIconBits() const { return fIconBits; }
  Handle GetPixels() const { return fPixels; }
  int16_t GetResourceID() const { return fResourceID; }
  bool IsLoaded() const { return fPixels != nullptr; }

  // Fills the icon from the bytes of a 'cicn' resource (big-endian, as stored). Damaged data
  // (sizes, row bytes or colour-table counts that do not fit the bytes) leaves it empty.
  bool LoadFromResourceData(const uint8_t* data, size_t size);

 private:
  void Load(VResourceFile_base* file, int16_t id);
  void Dispose();

  Handle fIconBits = nullptr;
  Handle fMaskBits = nullptr;
  Handle fPixels = nullptr;
  int16_t fResourceID = -1;
};

}  // namespace oldmosa
