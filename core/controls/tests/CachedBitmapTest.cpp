// Cached bitmaps: rendering a picture at its size or a given one, wide images copied row by
// row, greying by channel, drawing transparently, and the cache's registration.
#include "core/controls/VCachedBitmap.h"

#include <gtest/gtest.h>

#include "platform/gfx/Canvas.h"

namespace oldmosa {
namespace {

// A picture of the frame: white, with a red rectangle in (1, 1, 4, 3) and a blue one at the far
// right column.
PicHandle MakeBitmapPicture(int16_t width, int16_t height) {
  GWorldPtr world = nullptr;
  Rect frame{0, 0, height, width};
  if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr) return nullptr;
  QDPortSaver saver(world);
  PicHandle picture = OpenPicture(&frame);
  RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  RGBForeColor(&red);
  Rect r{1, 1, 3, 4};
  PaintRect(&r);
  RGBForeColor(&blue);
  Rect edge{0, int16_t(width - 1), height, width};
  PaintRect(&edge);
  ClosePicture();
  DisposeGWorld(world);
  return picture;
}

uint32_t ImagePixel(const VCachedBitmap& bitmap, int32_t x, int32_t y) {
  auto* base = reinterpret_cast<uint8_t*>((*bitmap.GetImage())->baseAddr);
  return reinterpret_cast<uint32_t*>(base + int64_t(y) * VCachedBitmap::RowBytesOf(bitmap.GetImage()))[x] & 0xFFFFFF;
}

TEST(CachedBitmap, RendersAtThePictureSizeOrTheOneGiven) {
  PicHandle picture = MakeBitmapPicture(40, 20);
  ASSERT_NE(picture, nullptr);
  VCachedBitmap natural(picture, nullptr, 0, 0);
  EXPECT_EQ(natural.GetWidth(), 40);
  EXPECT_EQ(natural.GetHeight(), 20);
  EXPECT_EQ(ImagePixel(natural, 2, 1), 0xFF0000u);
  EXPECT_EQ(ImagePixel(natural, 10, 10), 0xFFFFFFu);
  VCachedBitmap narrow(picture, nullptr, 10, 0);
  EXPECT_EQ(narrow.GetWidth(), 10);
  EXPECT_EQ(narrow.GetHeight(), 20);
  VCachedBitmap none(nullptr, nullptr, 0, 0);
  EXPECT_EQ(none.GetImage(), nullptr);
  VCachedBitmap::Draw(&none, Rect{0, 0, 1, 1}, RGBColor{});  // draws nothing
  KillPicture(picture);
}

TEST(CachedBitmap, WideImagesCopyEveryRow) {
  PicHandle picture = MakeBitmapPicture(5000, 6);
  ASSERT_NE(picture, nullptr);
  VCachedBitmap wide(picture, nullptr, 0, 0);
  ASSERT_NE(wide.GetImage(), nullptr);
  EXPECT_EQ(wide.GetWidth(), 5000);
  EXPECT_EQ(VCachedBitmap::RowBytesOf(wide.GetImage()), 20000);
  for (int32_t y = 0; y < 6; ++y) {
    EXPECT_EQ(ImagePixel(wide, 4999, y), 0x0000FFu) << y;  // the right column, every row
    EXPECT_EQ(ImagePixel(wide, 4998, y), 0xFFFFFFu) << y;
  }
  EXPECT_EQ(ImagePixel(wide, 2, 2), 0xFF0000u);
  // Drawn back into a port, every row arrives too.
  GWorldPtr world = nullptr;
  Rect frame{0, 0, 6, 5000};
  ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
  {
    QDPortSaver saver(world);
    VCachedBitmap::Draw(&wide, frame, RGBColor{0, 0xFFFF, 0});
  }
  for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(GetPortCanvas(world)->pixelAt(4999, y) & 0xFFFFFF, 0x0000FFu) << y;
  EXPECT_EQ(GetPortCanvas(world)->pixelAt(2, 2) & 0xFFFFFF, 0xFF0000u);
  DisposeGWorld(world);
  KillPicture(picture);
}

TEST(CachedBitmap, GreyingReadsTheChannelsByName) {
  PicHandle picture = MakeBitmapPicture(8, 4);
  VCachedBitmap bitmap(picture, nullptr, 0, 0);
  auto* row = reinterpret_cast<uint32_t*>((*bitmap.GetImage())->baseAddr);
  row[0] = 0xFF000000;  // black
  row[3] = 0xFF00FF00;  // pure green
  VCachedBitmap::MakeGrey(&bitmap);
  EXPECT_EQ(ImagePixel(bitmap, 0, 0), 0x000000u);
  EXPECT_EQ(ImagePixel(bitmap, 5, 3), 0xFFFFFFu);    // white stays
  EXPECT_EQ(ImagePixel(bitmap, 2, 1), 0x4C4C4Cu);    // pure red: grey 76
  EXPECT_EQ(ImagePixel(bitmap, 3, 0), 0x959595u);    // pure green: grey 149
  EXPECT_EQ(ImagePixel(bitmap, 7, 2), 0x1D1D1Du);    // pure blue: grey 29
  EXPECT_EQ(row[1] >> 24, 0xFFu);                    // alpha untouched
  // With a mask nothing is greyed.
  VCachedBitmap masked(picture, picture, 0, 0);
  ASSERT_NE(masked.GetMask(), nullptr);
  VCachedBitmap::MakeGrey(&masked);
  EXPECT_EQ(ImagePixel(masked, 2, 1), 0xFF0000u);
  KillPicture(picture);
}

TEST(CachedBitmap, DrawsTransparentlyOverTheBackColour) {
  PicHandle picture = MakeBitmapPicture(8, 4);
  VCachedBitmap bitmap(picture, nullptr, 0, 0);
  GWorldPtr world = nullptr;
  Rect frame{0, 0, 10, 10};
  ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
  {
    QDPortSaver saver(world);
    RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    PaintRect(&frame);
    VCachedBitmap::Draw(&bitmap, Rect{0, 0, 4, 8}, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  }
  gfx::Canvas* canvas = GetPortCanvas(world);
  EXPECT_EQ(canvas->pixelAt(2, 1) & 0xFFFFFF, 0xFF0000u);  // drawn
  EXPECT_EQ(canvas->pixelAt(5, 2) & 0xFFFFFF, 0x00FF00u);  // white pixels left out
  DisposeGWorld(world);
  KillPicture(picture);
}

TEST(CachedBitmap, CacheListsAndForgetsBitmaps) {
  CreateResBitmapCache();
  VResBitmapCache* cache = gResBitmapCache;
  CreateResBitmapCache();
  EXPECT_EQ(gResBitmapCache, cache);
  auto* first = new VCachedBitmap(nullptr, nullptr, 0, 0);
  VCachedBitmap second(nullptr, nullptr, 0, 0);
  first->Register(3);
  second.Register(4);
  EXPECT_EQ(cache->fBitmaps.size(), 2u);
  delete first;  // unlists itself
  EXPECT_EQ(cache->fBitmaps.count(3), 0u);
  ReleaseResBitmapCache();
  EXPECT_EQ(gResBitmapCache, nullptr);
  EXPECT_FALSE(second.IsRegistered());  // lives on, unlisted
}

}  // namespace
}  // namespace oldmosa
