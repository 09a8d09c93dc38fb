// Colour icon loading from 'cicn' resources, every size checked against the bytes.
//
// 'cicn' as stored (big-endian): 0 pixel map record (50 bytes), 50 mask bit map record (14),
// 64 icon bit map record (14), 78 pixel data handle (4), 82 mask bits then icon bits, then the
// colour table (seed 4, flags 2, entry count - 1 as 2, entries of value, red, green, blue), then
// the pixel bits (height x row bytes).
#include "core/graphics/VIcon.h"

#include <cstring>

#include "core/base/resources/VResourceFile.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

namespace {

// Reads big-endian fields; every read past the end fails and leaves ok false.
struct Cursor {
  const uint8_t* data;
  size_t size;
  bool ok = true;
  uint32_t U(size_t offset, int width) {
    if (offset > size || size - offset < size_t(width)) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = v << 8 | data[offset + size_t(i)];
    return v;
  }
  int16_t S16(size_t offset) { return int16_t(uint16_t(U(offset, 2))); }
  Rect R(size_t offset) { return Rect{S16(offset), S16(offset + 2), S16(offset + 4), S16(offset + 6)}; }
};

struct BitsRecord {
  int16_t rowBytes;
  Rect bounds;
  int64_t Height() const { return int64_t(bounds.bottom) - bounds.top; }
  int64_t Bytes() const { return Height() * (rowBytes & 0x7FFF); }
};

Handle NewBitMapHandle(const BitsRecord& record, const uint8_t* bits) {
  const int64_t bytes = record.Bytes();
  Handle h = NewHandleClear(Size(sizeof(BitMap) + size_t(bytes)));
  if (h == nullptr) return nullptr;
  BitMap map{};
  map.baseAddr = nullptr;
  map.rowBytes = record.rowBytes;
  map.bounds = record.bounds;
  std::memcpy(*h, &map, sizeof(map));
  if (bytes > 0) std::memcpy(*h + sizeof(BitMap), bits, size_t(bytes));
  return h;
}

}  // namespace

VIcon::VIcon(VResourceFile_base* file, int16_t id) : fResourceID(id) { Load(file, id); }

VIcon::VIcon(VResourceFile_base* file, const VString& name) : fResourceID(-1) {
  if (file != nullptr) {
    const int16_t id = file->GetIDByName(kColorIconResourceType, name);
    if (file->HasResource(kColorIconResourceType, id)) {
      fResourceID = id;
      Load(file, id);
    }
  }
}

VIcon::~VIcon() { Dispose(); }

void VIcon::Dispose() {
  if (fPixels != nullptr) {
    CTabHandle table = reinterpret_cast<PixMap*>(*fPixels)->pmTable;
    if (table != nullptr) DisposeHandle(reinterpret_cast<Handle>(table));
    DisposeHandle(fPixels);
  }
  if (fIconBits != nullptr) DisposeHandle(fIconBits);
  if (fMaskBits != nullptr) DisposeHandle(fMaskBits);
  fPixels = fIconBits = fMaskBits = nullptr;
  SetRectFields(0, 0, 0, 0);
}

void VIcon::Load(VResourceFile_base* file, int16_t id) {
  Handle resource = nullptr;
  bool fromFile = false;
  if (file != nullptr) {
    resource = file->GetResource(kColorIconResourceType, id, nullptr);
    fromFile = resource != nullptr;
  }
  if (resource == nullptr) resource = ::GetResource(kColorIconResourceType, id);
  if (resource == nullptr) return;
  const Size size = GetHandleSize(resource);
  HLock(resource);
  LoadFromResourceData(reinterpret_cast<const uint8_t*>(*resource), size_t(size));
  HUnlock(resource);
  if (fromFile) file->ReleaseResource(resource);
  else ::ReleaseResource(resource);
}

bool VIcon::LoadFromResourceData(const uint8_t* data, size_t size) {
  Dispose();
  if (data == nullptr) return false;
  Cursor in{data, size};
  PixMap pm{};
  pm.rowBytes = in.S16(4);
  pm.bounds = in.R(6);
  pm.pmVersion = in.S16(14);
  pm.packType = in.S16(16);
  pm.packSize = int32_t(in.U(18, 4));
  pm.hRes = int32_t(in.U(22, 4));
  pm.vRes = int32_t(in.U(26, 4));
  pm.pixelType = in.S16(30);
  pm.pixelSize = in.S16(32);
  pm.cmpCount = in.S16(34);
  pm.cmpSize = in.S16(36);
  pm.pixelFormat = in.U(38, 4);
  const BitsRecord mask{in.S16(54), in.R(56)};
  const BitsRecord icon{in.S16(68), in.R(70)};
  if (!in.ok) return false;

  const int64_t width = int64_t(pm.bounds.right) - pm.bounds.left;
  const int64_t height = int64_t(pm.bounds.bottom) - pm.bounds.top;
  const int64_t pixRow = pm.rowBytes & 0x3FFF;
  const int16_t depth = pm.pixelSize;
  if (width <= 0 || height <= 0 || mask.Height() < 0 || icon.Height() < 0) return false;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 32) return false;
  if (pixRow * 8 < width * depth) return false;  // rows shorter than the pixels they hold

  // Mask bits, icon bits, colour table, pixel bits: each must lie within the bytes.
  const int64_t maskAt = 82, iconAt = maskAt + mask.Bytes(), tableAt = iconAt + icon.Bytes();
  const int64_t entries = int64_t(in.S16(size_t(tableAt) + 6)) + 1;
  if (!in.ok || entries < 1 || entries > 32768) return false;
  const int64_t pixelsAt = tableAt + 8 + entries * 8;
  if (pixelsAt + height * pixRow > int64_t(size)) return false;

  // Colour table: a native record of `entries` entries.
  const size_t tableBytes = sizeof(ColorTable) + size_t(entries - 1) * sizeof(ColorSpec);
  Handle table = NewHandleClear(Size(tableBytes));
  if (table == nullptr) return false;
  auto* ct = reinterpret_cast<ColorTable*>(*table);
  ct->ctSeed = int32_t(in.U(size_t(tableAt), 4));
  ct->ctFlags = in.S16(size_t(tableAt) + 4);
  ct->ctSize = int16_t(entries - 1);
  for (int64_t i = 0; i < entries; ++i) {
    const size_t at = size_t(tableAt + 8 + i * 8);
    ct->ctTable[i].value = in.S16(at);
    ct->ctTable[i].rgb = RGBColor{uint16_t(in.U(at + 2, 2)), uint16_t(in.U(at + 4, 2)), uint16_t(in.U(at + 6, 2))};
  }

  // Pixels: one-bit maps widen to a byte a pixel (0 or 1), rows rounded up to an even length.
  const uint8_t* source = data + pixelsAt;
  int64_t outRow = pixRow;
  if (depth == 1) outRow = (width + 1) & 0x7FFE;
  Handle pixels = NewHandleClear(Size(sizeof(PixMap) + size_t(outRow * height)));
  fMaskBits = NewBitMapHandle(mask, data + maskAt);
  fIconBits = NewBitMapHandle(icon, data + iconAt);
  if (pixels == nullptr || fMaskBits == nullptr || fIconBits == nullptr) {
    DisposeHandle(table);
    if (pixels != nullptr) DisposeHandle(pixels);
    Dispose();
    return false;
  }
  uint8_t* out = reinterpret_cast<uint8_t*>(*pixels) + sizeof(PixMap);
  if (depth == 1) {
    pm.pixelSize = 8;
    pm.rowBytes = int16_t(uint16_t(outRow | 0x8000));
    for (int64_t y = 0; y < height; ++y)
      for (int64_t x = 0; x < width; ++x)
        out[y * outRow + x] = (source[y * pixRow + x / 8] >> (7 - x % 8)) & 1;
  } else {
    std::memcpy(out, source, size_t(pixRow * height));
  }
  pm.baseAddr = nullptr;
  pm.pmTable = reinterpret_cast<CTabHandle>(table);
  pm.pmExt = nullptr;
  std::memcpy(*pixels, &pm, sizeof(pm));
  fPixels = pixels;
  SetRectFields(0, 0, int32_t(width), int32_t(height));
  return true;
}

}  // namespace oldmosa
