// Picture conversions and the picture file dialogs.
//
// 'cicn' resource (big-endian): pixel map (50 bytes: base address 4, row bytes 2, bounds 8,
// version 2, pack type 2, pack size 4, resolutions 8, pixel type 2, pixel size 2, component
// count 2, component size 2, plane bytes 4, colour table 4, reserved 4), mask bit map (14:
// base address 4, row bytes 2, bounds 8), icon bit map (14), pixel data handle (4), then the
// mask bits and the icon bits (h rows each), the colour table (seed 4, flags 2, count - 1 2,
// entries of value, red, green, blue, 2 bytes each) and the pixel data (h rows of the pixel
// map's row bytes & 0x3FFF), h being the pixel map's height.
#include "core/graphics/PictureConversions.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "core/base/files/VFile.h"
#include "core/base/files/VFileDialogFilter.h"
#include "core/base/files/VFolder.h"
#include "core/base/files/VNavDialogs.h"
#include "core/base/memory/VMemoryMgr.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "core/graphics/QuickTimeComponents.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/graphics/VPictureCodec.h"

namespace oldmosa {

namespace {

constexpr size_t kHeaderSize = 82;
constexpr int32_t kMaxIconSide = 4096;

bool HandleBytes(Handle h, const uint8_t*& bytes, size_t& size) {
  if (h == nullptr || *h == nullptr) return false;
  const Size n = GetHandleSize(h);
  if (n <= 0) return false;
  bytes = reinterpret_cast<const uint8_t*>(*h);
  size = size_t(n);
  return true;
}

bool PlayHandle(Handle h, mosa::VBitmapImage& out, int32_t width = 0, int32_t height = 0) {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!HandleBytes(h, bytes, size)) return false;
  const int64_t at = mosa::FindPICTStart(bytes, size);
  if (at < 0) return false;
  return mosa::BitmapFromPICT(bytes + at, size - size_t(at), out, width, height);
}

mosa::VPicture* NewBitmapPicture(const mosa::VBitmapImage& image) {
  mosa::VPictureData* data = mosa::VPictureData::NewBitmap(image.width, image.height, image.pixels.data());
  if (data == nullptr) return nullptr;
  auto* picture = new mosa::VPicture(data);
  data->Release();
  return picture;
}

}  // namespace

mosa::VPicture* NewPictureFromPICTAndMask(Handle pict, Handle mask) {
  if (pict == nullptr || mask == nullptr) return nullptr;
  try {
    mosa::VBitmapImage image, alpha;
    if (!PlayHandle(pict, image)) return nullptr;
    if (!PlayHandle(mask, alpha, image.width, image.height)) return nullptr;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      const uint32_t m = alpha.pixels[i];
      const uint32_t grey = (((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF)) / 3;
      image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | (255 - grey) << 24;
    }
    return NewBitmapPicture(image);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Handle ExpandColorIconResource(Handle resource) {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!HandleBytes(resource, bytes, size) || size < kHeaderSize) return nullptr;
  zk::BoundedReader rd(bytes, size);
  const uint16_t rawRowBytes = rd.BE16At(4);
  const int16_t top = int16_t(rd.BE16At(6)), left = int16_t(rd.BE16At(8));
  const int16_t bottom = int16_t(rd.BE16At(10)), right = int16_t(rd.BE16At(12));
  const int64_t h = int64_t(bottom) - top, w = int64_t(right) - left;
  const int16_t pixelType = int16_t(rd.BE16At(30)), pixelSize = int16_t(rd.BE16At(32));
  const int16_t maskRowBytes = int16_t(rd.BE16At(54)), iconRowBytes = int16_t(rd.BE16At(68));
  if (!rd.ok() || h <= 0 || w <= 0 || h > kMaxIconSide || w > kMaxIconSide || maskRowBytes < 0 || iconRowBytes < 0)
    return nullptr;
  const size_t pixRowBytes = rawRowBytes & 0x3FFF;
  // The sizes, checked against the resource before anything is copied.
  const size_t bitsSize = size_t(h) * (size_t(maskRowBytes) + size_t(iconRowBytes));
  const size_t tableAt = kHeaderSize + bitsSize;
  const int32_t countMinusOne = int16_t(rd.BE16At(tableAt + 6));
  if (!rd.ok() || countMinusOne < -1 || countMinusOne > 255) return nullptr;
  const size_t count = size_t(countMinusOne + 1);
  const size_t tableSize = count * 8 + 8;
  const size_t pixelsAt = tableAt + tableSize;
  const size_t pixelsSize = size_t(h) * pixRowBytes;
  if (pixelsAt > size || pixelsSize > size - pixelsAt) return nullptr;
  const size_t fixedSize = offsetof(CIcon, iconMaskData);
  Handle record = NewHandleClear(Size(fixedSize + bitsSize));
  Handle table = NewHandleClear(Size(offsetof(ColorTable, ctTable) + (count == 0 ? 1 : count) * sizeof(ColorSpec)));
  Handle pixels = NewHandle(Size(pixelsSize));
  if (record == nullptr || table == nullptr || pixels == nullptr) {
    if (record != nullptr) DisposeHandle(record);
    if (table != nullptr) DisposeHandle(table);
    if (pixels != nullptr) DisposeHandle(pixels);
    return nullptr;
  }
  // The colour table, field by field.
  auto* ct = reinterpret_cast<ColorTable*>(*table);
  ct->ctSeed = int32_t(rd.BE32At(tableAt));
  ct->ctFlags = int16_t(rd.BE16At(tableAt + 4));
  ct->ctSize = int16_t(countMinusOne);
  for (size_t i = 0; i < count; ++i) {
    const size_t e = tableAt + 8 + i * 8;
    ct->ctTable[i].value = int16_t(rd.BE16At(e));
    ct->ctTable[i].rgb.red = rd.BE16At(e + 2);
    ct->ctTable[i].rgb.green = rd.BE16At(e + 4);
    ct->ctTable[i].rgb.blue = rd.BE16At(e + 6);
  }
  if (pixelsSize != 0) std::memcpy(*pixels, bytes + pixelsAt, pixelsSize);
  HLock(record);
  auto* icon = reinterpret_cast<CIcon*>(*record);
  PixMap& pm = icon->iconPMap;
  pm.rowBytes = int16_t(rawRowBytes);
  pm.bounds = {top, left, bottom, right};
  pm.pmVersion = int16_t(rd.BE16At(14));
  pm.packType = int16_t(rd.BE16At(16));
  pm.packSize = int32_t(rd.BE32At(18));
  pm.hRes = int32_t(rd.BE32At(22));
  pm.vRes = int32_t(rd.BE32At(26));
  pm.pixelType = pixelType;
  pm.pixelSize = pixelSize;
  pm.cmpCount = int16_t(rd.BE16At(34));
  pm.cmpSize = int16_t(rd.BE16At(36));
  pm.pixelFormat = rd.BE32At(38);
  pm.pmTable = reinterpret_cast<CTabHandle>(table);
  auto bitMap = [&](BitMap& bm, size_t at) {
    bm.rowBytes = int16_t(rd.BE16At(at + 4));
    bm.bounds = {int16_t(rd.BE16At(at + 6)), int16_t(rd.BE16At(at + 8)), int16_t(rd.BE16At(at + 10)),
                 int16_t(rd.BE16At(at + 12))};
  };
  bitMap(icon->iconMask, 50);
  bitMap(icon->iconBMap, 64);
  icon->iconData = pixels;
  auto* bits = reinterpret_cast<uint8_t*>(icon->iconMaskData);
  if (bitsSize != 0) std::memcpy(bits, bytes + kHeaderSize, bitsSize);
  icon->iconMask.baseAddr = reinterpret_cast<Ptr>(bits);
  icon->iconBMap.baseAddr = reinterpret_cast<Ptr>(bits + size_t(maskRowBytes) * size_t(h));
  pm.baseAddr = *pixels;
  return record;
}

void DisposeColorIconRecord(Handle icon) {
  if (icon == nullptr) return;
  if (*icon != nullptr && size_t(GetHandleSize(icon)) >= offsetof(CIcon, iconMaskData)) {
    auto* record = reinterpret_cast<CIcon*>(*icon);
    if (record->iconPMap.pmTable != nullptr) DisposeHandle(reinterpret_cast<Handle>(record->iconPMap.pmTable));
    if (record->iconData != nullptr) DisposeHandle(record->iconData);
  }
  DisposeHandle(icon);
}

mosa::VPicture* NewPictureFromColorIcon(Handle iconHandle) {
  auto* picture = new mosa::VPicture;
  if (iconHandle == nullptr || *iconHandle == nullptr ||
      size_t(GetHandleSize(iconHandle)) < offsetof(CIcon, iconMaskData))
    return picture;
  const SInt8 state = HGetState(iconHandle);
  HLock(iconHandle);
  auto* icon = reinterpret_cast<CIcon*>(*iconHandle);
  const PixMap& pm = icon->iconPMap;
  const int32_t w = int32_t(pm.bounds.right) - pm.bounds.left, h = int32_t(pm.bounds.bottom) - pm.bounds.top;
  const size_t pixRowBytes = size_t(pm.rowBytes & 0x3FFF);
  const size_t maskRowBytes = icon->iconMask.rowBytes < 0 ? 0 : size_t(icon->iconMask.rowBytes);
  const size_t recordSize = size_t(GetHandleSize(iconHandle));
  const size_t maskAt = offsetof(CIcon, iconMaskData);
  // Everything read below lies inside its block.
  bool ok = w > 0 && h > 0 && w <= kMaxIconSide && h <= kMaxIconSide && maskRowBytes * 8 >= size_t(w) &&
            maskAt + maskRowBytes * size_t(h) <= recordSize;
  const bool indexed = pm.pixelType == 0 &&
                       (pm.pixelSize == 1 || pm.pixelSize == 2 || pm.pixelSize == 4 || pm.pixelSize == 8);
  const uint8_t* pixelBase = nullptr;
  std::map<int32_t, uint32_t> colours;
  if (ok && indexed) {
    Handle data = icon->iconData;
    ok = data != nullptr && *data != nullptr && pixRowBytes * 8 >= size_t(w) * size_t(pm.pixelSize) &&
         size_t(GetHandleSize(data)) >= pixRowBytes * size_t(h);
    if (ok) pixelBase = reinterpret_cast<const uint8_t*>(*data);
    Handle table = reinterpret_cast<Handle>(pm.pmTable);
    if (ok && table != nullptr && *table != nullptr) {
      const auto* ct = reinterpret_cast<const ColorTable*>(*table);
      const size_t tableSize = size_t(GetHandleSize(table));
      const int32_t count = tableSize >= offsetof(ColorTable, ctTable) ? int32_t(ct->ctSize) + 1 : 0;
      for (int32_t i = 0; i < count; ++i) {
        if (offsetof(ColorTable, ctTable) + size_t(i + 1) * sizeof(ColorSpec) > tableSize) break;
        const ColorSpec& c = ct->ctTable[i];
        colours[c.value] = 0xFF000000u | uint32_t(c.rgb.red >> 8) << 16 | uint32_t(c.rgb.green >> 8) << 8 |
                           uint32_t(c.rgb.blue >> 8);
      }
    }
  }
  if (ok) {
    try {
      mosa::VBitmapImage image;
      image.width = w, image.height = h;
      image.pixels.assign(size_t(w) * size_t(h), 0);
      const uint8_t* maskBase = reinterpret_cast<const uint8_t*>(icon->iconMaskData);
      if (indexed) {
        const int size = pm.pixelSize;
        for (int32_t y = 0; y < h; ++y) {
          const uint8_t* row = pixelBase + size_t(y) * pixRowBytes;
          const uint8_t* maskRow = maskBase + size_t(y) * maskRowBytes;
          for (int32_t x = 0; x < w; ++x) {
            const size_t bit = size_t(x) * size_t(size);
            const int32_t index = (row[bit / 8] >> (8 - size - bit % 8)) & ((1 << size) - 1);
            auto it = colours.find(index);
            uint32_t colour = it != colours.end() ? it->second : 0xFF000000u;
            if (((maskRow[x / 8] >> (7 - x % 8)) & 1) == 0) colour = 0;
            image.pixels[size_t(y) * size_t(w) + size_t(x)] = colour;
          }
        }
      }
      if (mosa::VPicture* made = NewBitmapPicture(image)) {
        delete picture;
        picture = made;
      }
    } catch (const std::bad_alloc&) {
    }
  }
  HSetState(iconHandle, state);
  return picture;
}

bool IsPICTPicture(const mosa::VPicture* picture) {
  if (picture == nullptr) return false;
  mosa::VPictureData* data = picture->RetainPictDataByIdentifier(mosa::sCodec_pict);
  if (data == nullptr) return false;
  data->Release();
  return true;
}

namespace {

bool BlobBytes(const mosa::VPicture* picture, std::vector<uint8_t>& out) {
  if (picture == nullptr) return false;
  mosa::VBlobWithPtr blob;
  if (picture->SaveToBlob(blob) != 0) return false;
  out.resize(size_t(blob.GetSize()));
  return out.empty() || blob.GetData(out.data(), int64_t(out.size())) == 0;
}

}  // namespace

Handle NewMemoryHandleFromPicture(const mosa::VPicture* picture) {
  std::vector<uint8_t> bytes;
  if (!BlobBytes(picture, bytes) || bytes.size() > 0x7FFFFFFF) return nullptr;
  return GetMemoryMgr()->NewHandleFromData(bytes.data(), int32_t(bytes.size()));
}

Handle NewMacHandleFromPicture(const mosa::VPicture* picture) {
  std::vector<uint8_t> bytes;
  if (!BlobBytes(picture, bytes) || bytes.size() > size_t(kMacMaxBlockSize)) return nullptr;
  Handle h = NewHandle(Size(bytes.size()));
  if (h != nullptr && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

namespace {

uint32_t ExtensionCode(const std::string& extension) {
  std::string e = extension;
  e.resize(4, ' ');
  return uint32_t(uint8_t(e[0])) << 24 | uint32_t(uint8_t(e[1])) << 16 | uint32_t(uint8_t(e[2])) << 8 | uint8_t(e[3]);
}

// One entry per kind, by extension code.
std::unique_ptr<VGetFileDialogFilter> NewKindsFilter(const std::vector<const mosa::VPictureCodec*>& kinds) {
  VArrayLong types(int32_t(kinds.size()));
  VArrayString names;
  names.SetCount(int32_t(kinds.size()), false);
  for (size_t i = 0; i < kinds.size(); ++i) {
    const mosa::VPictureCodec* c = kinds[i];
    types.FromLong(int32_t(c->GetExtensions().empty() ? 0 : ExtensionCode(c->GetExtensions().front())),
                   int32_t(i + 1));
    VText name;
    const std::u16string units(c->GetName().begin(), c->GetName().end());
    name.FromUniChars(units.data(), 0, int32_t(units.size()), nullptr);
    names.FromString(name, int32_t(i + 1));
  }
  auto filter = std::make_unique<VGetFileDialogFilter>(types, names, 1);
  // Files are recognised by every extension of their kind.
  for (size_t i = 0; i < kinds.size() && int32_t(i) < filter->CountFilters(); ++i) {
    VFileFilter* f = filter->GetFilter(int32_t(i + 1));
    for (const std::string& e : kinds[i]->GetExtensions()) {
      const uint32_t code = ExtensionCode(e);
      bool listed = false;
      for (int32_t t = 1; t <= f->CountTypes(); ++t) listed = listed || f->GetType(t) == code;
      if (!listed) f->AddType(code, 0);
      VText text;
      const std::u16string units(e.begin(), e.end());
      text.FromUniChars(units.data(), 0, int32_t(units.size()), nullptr);
      f->SetExtension(code, text);
    }
  }
  return filter;
}

// The first bytes of the file (enough for every codec's signature).
std::vector<uint8_t> FileStart(VFile* file) {
  std::vector<uint8_t> bytes;
  const std::string path = PosixPathOf(file);
  if (path.empty()) return bytes;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (f == nullptr) return bytes;
  bytes.resize(4096);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
  return bytes;
}

std::string ExtensionOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = last.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return std::string();
  return last.substr(dot + 1);
}

}  // namespace

VFile* ChoosePictureFileToOpen(VFolder* defaultFolder) {
  const auto& factory = mosa::VPictureCodecFactory::Get();
  std::unique_ptr<VGetFileDialogFilter> filter = NewKindsFilter(factory.BuildGetFileFilter());
  filter->fLocation = defaultFolder;
  VFile* file = VNavDialogs::GetFile(filter.get(), nullptr);
  if (file == nullptr) return nullptr;
  const std::vector<uint8_t> start = FileStart(file);
  if (!factory.CheckData(start.data(), start.size())) {
    delete file;
    return nullptr;
  }
  return file;
}

VFile* ChoosePictureFileToSave(VFolder* defaultFolder, const mosa::VPictureCodec** outKind,
                               const mosa::VPicture* picture) {
  if (outKind != nullptr) *outKind = nullptr;
  const auto& factory = mosa::VPictureCodecFactory::Get();
  std::vector<const mosa::VPictureCodec*> kinds;
  if (picture != nullptr && picture->CountPictData() == 1) {
    mosa::VPictureData* data = picture->RetainPictDataForDisplay();
    if (data->GetKind() != mosa::VPictureData::Kind::kUndecoded) {
      // Pixels and QuickDraw pictures are written in every kind.
      kinds = factory.BuildPutFileFilter();
    } else {
      // Bytes no codec reads: only the kind that decodes them, and none does.
      const std::vector<uint8_t> bytes = data->GetCodecBytes();
      if (const mosa::VPictureCodec* decoder = factory.FindByData(bytes.data(), bytes.size()))
        kinds = factory.BuildPutFileFilter(decoder);
    }
    data->Release();
  } else {
    kinds = factory.BuildPutFileFilter();
  }
  std::unique_ptr<VGetFileDialogFilter> filter = NewKindsFilter(kinds);
  filter->fLocation = defaultFolder;
  VText defaultName;
  if (picture != nullptr && !picture->GetSourceFileName().empty()) {
    const std::string& source = picture->GetSourceFileName();
    const std::string extension = ExtensionOf(source);
    if (!extension.empty()) {
      for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i]->HasExtension(extension)) {
          filter->fChosenIndex = int16_t(i + 1);
          filter->fCurrentIndex = int16_t(i + 1);
          break;
        }
      }
    }
    // The name itself (the last part of a path), as UTF-16.
    const size_t slash = source.find_last_of('/');
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    std::u16string units;
    for (size_t i = 0; i < name.size();) {
      uint32_t c = uint8_t(name[i]);
      int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
      if (more > 0) c &= 0x3F >> more;
      ++i;
      for (; more > 0 && i < name.size(); --more, ++i) c = c << 6 | (uint8_t(name[i]) & 0x3F);
      if (c >= 0x10000) {
        units += char16_t(0xD800 + ((c - 0x10000) >> 10));
        units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        units += char16_t(c);
      }
    }
    defaultName.FromUniChars(units.data(), 0, int32_t(units.size()), nullptr);
  }
  VFile* file = VNavDialogs::PutFile(defaultName, filter.get());
  if (file == nullptr) return nullptr;
  if (outKind != nullptr) {
    const int32_t chosen = filter->fChosenIndex;
    *outKind = chosen >= 1 && size_t(chosen) <= kinds.size() ? kinds[size_t(chosen - 1)] : nullptr;
  }
  return file;
}

}  // namespace oldmosa
