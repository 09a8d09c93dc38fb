// Pictures with numbers, pictures and texts.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "language/values/ExecutionBlock.h"
#include "language/values/LanguageErrors.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/Operators.h"
#include "platform/mosa/graphics/VPicture.h"
#include "platform/mosa/graphics/VPictureData.h"

namespace {

// A rendering of a picture: opaque 0xFFRRGGBB pixels over white.
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const {
    return x < width && y < height ? pixels[size_t(y) * size_t(width) + size_t(x)] : 0xFFFFFFFFu;
  }
};

void SizeOf(const mosa::VPicture* p, int32_t& width, int32_t& height) {
  width = height = 0;
  if (p == nullptr) return;
  mosa::VPictureData* d = p->RetainPictDataForDisplay();
  if (d == nullptr) return;
  width = d->GetWidth();
  height = d->GetHeight();
  d->Release();
}

bool Render(const mosa::VPicture* p, Image& out) {
  if (p == nullptr) return true;
  mosa::VPictureData* d = p->RetainPictDataForDisplay();
  if (d == nullptr) return true;
  cairo_surface_t* surface = d->NewImageSurface();
  d->Release();
  if (surface == nullptr) return true;  // what cannot be drawn stays white
  cairo_surface_flush(surface);
  int32_t w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  int32_t stride = cairo_image_surface_get_stride(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  out.width = w;
  out.height = h;
  out.pixels.assign(size_t(w) * size_t(h), 0xFFFFFFFFu);
  for (int32_t y = 0; data != nullptr && y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < w; ++x) {
      uint32_t px = row[x], a = px >> 24;
      uint32_t rgb = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = ((px >> shift) & 0xff) + (255 - a);  // premultiplied over white
        rgb |= std::min<uint32_t>(c, 255) << shift;
      }
      out.pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | rgb;
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

mosa::VPicture* PictureOfPixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
  mosa::VPictureData* d = mosa::VPictureData::NewBitmap(width, height, pixels.data());
  auto* picture = new mosa::VPicture();
  if (d != nullptr) {
    picture->FromVPictureData(d);
    d->Release();
  }
  return picture;
}

void SetPicture(ValueCell& c, mosa::VPicture* picture) {
  c = ValueCell();
  c.SetKind(kValuePicture);
  c.picture.picture = picture;
}

bool IsEmptyPicture(const ValueCell& c) { return c.picture.picture == nullptr || c.picture.picture->IsEmpty(); }

mosa::VPicture* CopyOf(const mosa::VPicture* p) {
  auto* copy = new mosa::VPicture();
  if (p != nullptr) copy->FromVPicture_Retain(*p);
  return copy;
}

}  // namespace

int16_t PictureWithNumber(ValueCell& picture, double n, uint8_t code, ValueCell& result) {
  SetPicture(result, nullptr);
  if (picture.picture.picture == nullptr) return 0;
  switch (code) {
    case kOpAdd: case kOpSubtract: case kOpDivide: case kOpHorizontalScale: case kOpVerticalScale:
      SetPicture(result, CopyOf(picture.picture.picture));
      return 0;
    case kOpMultiply:
      SetPicture(result, n == 0 ? new mosa::VPicture() : CopyOf(picture.picture.picture));
      return 0;
    default:
      SetPicture(result, new mosa::VPicture());
      return 0;
  }
}

int16_t PictureWithPicture(ValueCell& left, ValueCell& right, uint8_t code, ValueCell& result) {
  SetPicture(result, nullptr);
  switch (code) {
    case kOpAdd: case kOpDivide: {
      // Side by side (0) or one above the other (2); an absent side takes no room.
      if (left.picture.picture == nullptr && right.picture.picture == nullptr) return 0;
      Image a, b;
      Render(left.picture.picture, a);
      Render(right.picture.picture, b);
      bool across = code == kOpAdd;
      int64_t w = across ? int64_t(a.width) + b.width : std::max(a.width, b.width);
      int64_t h = across ? std::max(a.height, b.height) : int64_t(a.height) + b.height;
      if (w <= 0 || h <= 0 || w > mosa::VPictureData::kMaxSide || h > mosa::VPictureData::kMaxSide) {
        SetPicture(result, new mosa::VPicture());
        return 0;
      }
      std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFFFFFFFFu);
      for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = a.At(x, y);
      int32_t ox = across ? a.width : 0, oy = across ? 0 : a.height;
      for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) pixels[size_t(y + oy) * size_t(w) + size_t(x + ox)] = b.At(x, y);
      SetPicture(result, PictureOfPixels(int32_t(w), int32_t(h), pixels));
      return 0;
    }
    case kOpAnd: case kOpOr: {
      int32_t lw, lh, rw, rh;
      SizeOf(left.picture.picture, lw, lh);
      SizeOf(right.picture.picture, rw, rh);
      int32_t w = std::max(lw, rw), h = std::max(lh, rh);
      if (w <= 0 || h <= 0) {
        SetPicture(result, new mosa::VPicture());
      } else if (lw == 0 || lh == 0) {
        SetPicture(result, CopyOf(right.picture.picture));
      } else if (rw == 0 || rh == 0) {
        SetPicture(result, CopyOf(left.picture.picture));
      } else {
        // Both drawn over white; black source pixels invert (8) or cover (9) the other drawing.
        Image a, b;
        Render(left.picture.picture, a);
        Render(right.picture.picture, b);
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            uint32_t s = a.At(x, y) & 0xFFFFFFu, d = b.At(x, y) & 0xFFFFFFu;
            uint32_t px = code == kOpAnd ? d ^ (~s & 0xFFFFFFu) : d & s;
            pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | px;
          }
        }
        SetPicture(result, PictureOfPixels(w, h, pixels));
      }
      return 0;
    }
    default:
      return kErrPictureOperator;
  }
}

int16_t PictureWithText(ValueCell&, ValueCell&, uint8_t code, ValueCell& result) {
  if (code != kOpModulo) return kErrNumberOperator;
  // Pictures carry no keywords here: no word is ever found.
  result = ValueCell();
  result.SetKind(kValueBoolean);
  result.boolean.value = 0;
  return 0;
}
