// Picture data: PICT and pixel codecs, images for drawing, the bridge hooks.
#include "platform/mosa/graphics/VPictureData.h"

#include <cstring>

#include "platform/gfx/Canvas.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPictureQDBridgeBase.h"

namespace mosa {

const char* const sCodec_pict = "com.apple.pict";
const char* const sCodec_bitmap = "com.zk.argb32";
const char* const sCodec_undecoded = "com.zk.undecoded";

VPictureQDBridgeBase* VPictureData::sQDBridge = nullptr;
VMacPictureAllocatorBase* VPictureData::sMacAllocator = nullptr;

namespace {

uint32_t ReadLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void WriteLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

VPictureData::~VPictureData() {
  if (fPict != nullptr) ::DisposeHandle(reinterpret_cast<Handle>(fPict));
}

VPictureData* VPictureData::NewFromPICT(const void* bytes, size_t size) {
  // Size word, frame, then the version 2 opcode and its word.
  if (bytes == nullptr || size < 14 || size > size_t(kMacMaxBlockSize)) return nullptr;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  if (b[10] != 0x00 || b[11] != 0x11 || b[12] != 0x02 || b[13] != 0xFF) return nullptr;
  Handle h = ::NewHandle(Size(size));
  if (h == nullptr) return nullptr;
  std::memcpy(*h, bytes, size);
  Rect frame;
  QDGetPictureBounds(reinterpret_cast<PicHandle>(h), &frame);
  const int32_t w = int32_t(frame.right) - frame.left, ht = int32_t(frame.bottom) - frame.top;
  if (w <= 0 || ht <= 0) {
    ::DisposeHandle(h);
    return nullptr;
  }
  auto* data = new VPictureData;
  data->fKind = Kind::kPict;
  data->fPict = reinterpret_cast<PicHandle>(h);
  data->fWidth = w;
  data->fHeight = ht;
  return data;
}

VPictureData* VPictureData::NewUndecoded(const void* bytes, size_t size) {
  if (bytes == nullptr || size == 0 || size > size_t(kMacMaxBlockSize)) return nullptr;
  Handle h = ::NewHandle(Size(size));
  if (h == nullptr) return nullptr;
  std::memcpy(*h, bytes, size);
  auto* data = new VPictureData;
  data->fKind = Kind::kUndecoded;
  data->fPict = reinterpret_cast<PicHandle>(h);
  return data;
}

VPictureData* VPictureData::NewBitmap(int32_t width, int32_t height, const uint32_t* argb) {
  if (argb == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto* data = new VPictureData;
  data->fKind = Kind::kBitmap;
  data->fWidth = width;
  data->fHeight = height;
  data->fPixels.assign(argb, argb + size_t(width) * size_t(height));
  return data;
}

VPictureData* VPictureData::NewFromCodecBytes(const std::string& codec, const uint8_t* bytes, size_t size) {
  if (codec == sCodec_pict) return NewFromPICT(bytes, size);
  if (codec == sCodec_undecoded) return NewUndecoded(bytes, size);
  if (codec != sCodec_bitmap || bytes == nullptr || size < 8) return nullptr;
  const uint32_t w = ReadLE32(bytes), h = ReadLE32(bytes + 4);
  if (w < 1 || h < 1 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) return nullptr;
  if ((size - 8) / 4 != uint64_t(w) * h || (size - 8) % 4 != 0) return nullptr;
  std::vector<uint32_t> pixels(size_t(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = ReadLE32(bytes + 8 + 4 * i);
  return NewBitmap(int32_t(w), int32_t(h), pixels.data());
}

const char* VPictureData::GetCodecID() const {
  switch (fKind) {
    case Kind::kPict: return sCodec_pict;
    case Kind::kUndecoded: return sCodec_undecoded;
    default: return sCodec_bitmap;
  }
}

int64_t VPictureData::GetDataSize() const {
  if (fKind != Kind::kBitmap) return ::GetHandleSize(reinterpret_cast<Handle>(fPict));
  return 8 + int64_t(fPixels.size()) * 4;
}

std::vector<uint8_t> VPictureData::GetCodecBytes() const {
  std::vector<uint8_t> out;
  if (fKind != Kind::kBitmap) {
    const Size n = ::GetHandleSize(reinterpret_cast<Handle>(fPict));
    out.assign(reinterpret_cast<const uint8_t*>(*fPict), reinterpret_cast<const uint8_t*>(*fPict) + n);
    return out;
  }
  out.reserve(8 + fPixels.size() * 4);
  WriteLE32(out, uint32_t(fWidth));
  WriteLE32(out, uint32_t(fHeight));
  for (uint32_t p : fPixels) WriteLE32(out, p);
  return out;
}

cairo_surface_t* VPictureData::NewImageSurface() const {
  if (fKind == Kind::kUndecoded) return nullptr;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, fWidth, fHeight);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  cairo_surface_flush(image);
  uint8_t* base = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto put = [&](int32_t y, const uint32_t* row) {
    auto* out = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < fWidth; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      auto pre = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
      out[x] = a == 255 ? p : (a << 24 | pre(16) | pre(8) | pre(0));
    }
  };
  if (fKind == Kind::kBitmap) {
    for (int32_t y = 0; y < fHeight; ++y) put(y, fPixels.data() + size_t(y) * size_t(fWidth));
  } else {
    // Played at its natural size into a white off-screen port.
    GWorldPtr world = nullptr;
    Rect frame{0, 0, int16_t(fHeight), int16_t(fWidth)};
    if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr) {
      cairo_surface_destroy(image);
      return nullptr;
    }
    {
      QDPortSaver saver(world);
      DrawPicture(fPict, &frame);
    }
    gfx::Canvas* canvas = GetPortCanvas(world);
    canvas->surface().flushCairo();
    for (int32_t y = 0; y < fHeight; ++y) {
      std::vector<uint32_t> row(canvas->surface().row(y), canvas->surface().row(y) + fWidth);
      for (uint32_t& p : row) p |= 0xFF000000u;
      put(y, row.data());
    }
    DisposeGWorld(world);
  }
  cairo_surface_mark_dirty(image);
  return image;
}

void VPictureData::DrawInPortRef(CGrafPtr port, const VRect& r, const VPictureDrawSettings* settings) const {
  if (sQDBridge == nullptr || port == nullptr || fKind == Kind::kUndecoded) return;
  if (fKind == Kind::kPict) {
    sQDBridge->DrawInPortRef(*this, fPict, port, r, settings);
    return;
  }
  cairo_surface_t* image = NewImageSurface();
  if (image == nullptr) return;
  sQDBridge->DrawInPortRef(*this, image, port, r, settings);
  cairo_surface_destroy(image);
}

PicHandle VPictureData::NewPicHandle(const VPictureDrawSettings* settings, bool* outFlag) const {
  if (outFlag != nullptr) *outFlag = false;
  return sQDBridge != nullptr ? sQDBridge->NewPicHandle(*this, settings) : nullptr;
}

}  // namespace mosa
