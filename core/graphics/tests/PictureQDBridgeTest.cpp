// Framework pictures in QuickDraw ports: display modes, placement, tiling, native pictures, the
// handle allocator, the blob form and the port savers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/graphics/PictureQDBridge.h"
#include "core/graphics/PortSavers.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBlob.h"

namespace {

// A current 32-bit GWorld, white, disposed at the end; the bridge installed.
class PictureInPort : public testing::Test {
 protected:
  void SetUp() override {
    allocator = InitPictureBridge();
    Rect r{0, 0, 200, 300};
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
  }
  void TearDown() override {
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(world);
  }
  static uint32_t Pixel(int16_t h, int16_t v) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
  }
  GWorldPtr world = nullptr;
  VMacPictureAllocator* allocator = nullptr;
};

mosa::VPictureData* SolidBitmap(int32_t w, int32_t h, uint32_t argb) {
  std::vector<uint32_t> px(size_t(w) * size_t(h), argb);
  return mosa::VPictureData::NewBitmap(w, h, px.data());
}

// A PICT w x h holding one CopyBits of red pixels.
mosa::VPictureData* RecordedPict(int16_t w, int16_t h) {
  CGrafPtr saved = nullptr;
  GetPort(&saved);
  Rect frame{0, 0, h, w};
  GWorldPtr src = nullptr, rec = nullptr;
  NewGWorld(&src, 32, &frame, nullptr, nullptr, 0);
  NewGWorld(&rec, 32, &frame, nullptr, nullptr, 0);
  SetGWorld(src, nullptr);
  RGBColor red{65535, 0, 0};
  RGBForeColor(&red);
  PaintRect(&frame);
  SetGWorld(rec, nullptr);
  PicHandle pic = OpenPicture(&frame);
  CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(rec), &frame, &frame, srcCopy, nullptr);
  ClosePicture();
  SetGWorld(saved, nullptr);
  DisposeGWorld(src);
  DisposeGWorld(rec);
  mosa::VPictureData* data =
      mosa::VPictureData::NewFromPICT(*reinterpret_cast<Handle>(pic), size_t(GetHandleSize(reinterpret_cast<Handle>(pic))));
  KillPicture(pic);
  return data;
}

TEST(PictureFormats, DisplayModeTable) {
  const int32_t cases[][2] = {{0, 1}, {1, 2}, {2, 5}, {3, 1}, {4, 1}, {5, 7}, {6, 8},
                              {7, 3}, {8, 4}, {9, 6}, {10, 1}, {-1, 1}, {1000, 1}};
  for (const auto& c : cases) EXPECT_EQ(GetDisplayModeOfPictureFormat(c[0]), c[1]) << c[0];
}

TEST_F(PictureInPort, QDRectBecomesTheFrameworkRectangle) {
  mosa::VPictureData* red = SolidBitmap(2, 2, 0xFFFF0000);
  mosa::VPicture picture(red);
  red->Release();
  Rect r{10, 20, 110, 220};  // top, left, bottom, right
  DrawVPictureInQDRect(&picture, r, nullptr);
  EXPECT_EQ(Pixel(20, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(219, 109), 0xFF0000u);
  EXPECT_EQ(Pixel(120, 60), 0xFF0000u);
  EXPECT_EQ(Pixel(19, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(220, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(20, 9), 0xFFFFFFu);
  EXPECT_EQ(Pixel(20, 110), 0xFFFFFFu);

  // The port's clip holds, and comes back afterwards.
  Rect clip{0, 0, 50, 50};
  ClipRect(&clip);
  mosa::VPictureData* blue = SolidBitmap(1, 1, 0xFF0000FF);
  mosa::VPicture other(blue);
  blue->Release();
  DrawVPictureInQDRect(&other, Rect{0, 0, 100, 100}, nullptr);
  EXPECT_EQ(Pixel(49, 49), 0x0000FFu);
  EXPECT_EQ(Pixel(60, 60), 0xFF0000u);
  RgnHandle after = NewRgn();
  GetClip(after);
  Rect bounds;
  GetRegionBounds(after, &bounds);
  EXPECT_EQ(bounds.right, 50);
  DisposeRgn(after);

  // Nothing to draw: no picture, or an empty one.
  DrawVPictureInQDRect(nullptr, r, nullptr);
  mosa::VPicture empty;
  DrawVPictureInQDRect(&empty, Rect{0, 0, 5, 5}, nullptr);
  EXPECT_EQ(Pixel(1, 1), 0x0000FFu);
}

TEST_F(PictureInPort, DisplayModesPlaceThePicture) {
  mosa::VPictureData* red = SolidBitmap(10, 10, 0xFFFF0000);
  mosa::VPicture picture(red);
  red->Release();
  mosa::VPictureDrawSettings s;
  s.displayMode = 2;  // centred at natural size
  picture.Draw(world, mosa::VRect{0, 0, 100, 100}, &s);
  EXPECT_EQ(Pixel(45, 45), 0xFF0000u);
  EXPECT_EQ(Pixel(44, 45), 0xFFFFFFu);
  EXPECT_EQ(Pixel(55, 45), 0xFFFFFFu);
  s.displayMode = 3;  // tiled over the whole rectangle
  picture.Draw(world, mosa::VRect{100, 100, 35, 35}, &s);
  EXPECT_EQ(Pixel(134, 134), 0xFF0000u);
  EXPECT_EQ(Pixel(135, 134), 0xFFFFFFu);
  s.displayMode = 1;
  s.drawingMode = mosa::kDrawingModeTransparentColor;
  s.transparentColor = mosa::VColor{255, 0, 0, 255};
  picture.Draw(world, mosa::VRect{200, 0, 50, 50}, &s);
  EXPECT_EQ(Pixel(201, 1), 0xFFFFFFu);  // the red is the transparent colour
}

TEST_F(PictureInPort, TilingDrawsWholeTilesCutByTheClip) {
  mosa::VPictureData* pict = RecordedPict(30, 20);
  ASSERT_NE(pict, nullptr);
  EXPECT_EQ(pict->GetWidth(), 30);
  EXPECT_EQ(pict->GetHeight(), 20);
  static int tiles = 0;
  static std::vector<Rect> targets;
  tiles = 0;
  targets.clear();
  CQDProcs procs{};
  procs.bitsProc = [](const BitMap*, const Rect*, const Rect* dst, int16_t, RgnHandle) {
    ++tiles;
    targets.push_back(*dst);
  };
  SetPortGrafProcs(world, &procs);
  VPictureQDBridge bridge;
  bridge.DrawPicHandleInPort(world, *pict, Rect{0, 0, 50, 100}, false, true);
  EXPECT_EQ(tiles, 12);
  ASSERT_EQ(targets.size(), 12u);
  EXPECT_EQ(targets.back().left, 90);
  EXPECT_EQ(targets.back().top, 40);
  tiles = 0;
  bridge.DrawPicHandleInPort(world, *pict, Rect{0, 0, 50, 100}, true, false);
  EXPECT_EQ(tiles, 1);
  SetPortGrafProcs(world, nullptr);

  // Drawn for real, the last tiles are cut at the rectangle.
  bridge.DrawPicHandleInPort(world, *pict, Rect{0, 0, 50, 100}, false, true);
  EXPECT_EQ(Pixel(99, 49), 0xFF0000u);
  EXPECT_EQ(Pixel(100, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(10, 50), 0xFFFFFFu);
  pict->Release();

  // A frame 0 wide never becomes picture data, so it is never tiled.
  std::vector<uint8_t> flat = {0, 14, 0, 0, 0, 0, 0, 20, 0, 0, 0x00, 0x11, 0x02, 0xFF, 0, 0xFF};
  EXPECT_EQ(mosa::VPictureData::NewFromPICT(flat.data(), flat.size()), nullptr);
}

TEST_F(PictureInPort, NativePictureCopiesOrRenders) {
  mosa::VPictureData* pict = RecordedPict(30, 20);
  ASSERT_NE(pict, nullptr);
  VPictureQDBridge bridge;
  const int32_t before = allocator->GetLiveHandleCount();
  PicHandle copy = bridge.NewPicHandle(*pict, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, pict->GetPicHandle());
  const Size n = GetHandleSize(reinterpret_cast<Handle>(copy));
  ASSERT_EQ(n, GetHandleSize(reinterpret_cast<Handle>(pict->GetPicHandle())));
  EXPECT_EQ(std::memcmp(*copy, *pict->GetPicHandle(), size_t(n)), 0);
  EXPECT_EQ(allocator->GetLiveHandleCount(), before + 1);
  allocator->DisposeHandle(reinterpret_cast<Handle>(copy));

  mosa::VPictureDrawSettings scaled;
  scaled.transform.Scale(2, 2);
  PicHandle big = bridge.NewPicHandle(*pict, &scaled);
  ASSERT_NE(big, nullptr);
  Rect frame;
  QDGetPictureBounds(big, &frame);
  EXPECT_EQ(frame.right, 60);
  EXPECT_EQ(frame.bottom, 40);
  // It plays back as the scaled picture.
  DrawPicture(big, &frame);
  EXPECT_EQ(Pixel(59, 39), 0xFF0000u);
  KillPicture(big);
  pict->Release();
  SetGWorld(world, nullptr);
}

TEST(PictureAllocator, CountsHandlesAndChecksThem) {
  VMacPictureAllocator allocator;
  Handle h = allocator.NewHandleFromData("abcd", 4);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(allocator.GetLiveHandleCount(), 1);
  EXPECT_TRUE(allocator.IsValidHandle(h));
  Handle d = allocator.DuplicateHandle(h);
  EXPECT_EQ(allocator.GetLiveHandleCount(), 2);
  EXPECT_EQ(std::memcmp(*d, "abcd", 4), 0);
  allocator.DisposeHandle(nullptr);
  EXPECT_EQ(allocator.GetLiveHandleCount(), 2);
  EXPECT_FALSE(allocator.SetHandleSize(nullptr, 4));
  EXPECT_TRUE(allocator.SetHandleSize(h, 100));
  EXPECT_EQ(allocator.GetHandleSize(h), 100);
  EXPECT_EQ(allocator.GetHandleSize(nullptr), 0);
  EXPECT_FALSE(allocator.IsHandleLocked(h));
  allocator.LockHandle(h);
  EXPECT_TRUE(allocator.IsHandleLocked(h));
  allocator.UnlockHandle(h);
  EXPECT_FALSE(allocator.IsHandleLocked(nullptr));
  Ptr block = NewPtrClear(32);
  EXPECT_FALSE(allocator.IsValidHandle(reinterpret_cast<Handle>(block)));
  EXPECT_FALSE(allocator.IsValidHandle(nullptr));
  DisposePtr(block);
  Handle m = allocator.CopyToMemoryHandle(d);
  EXPECT_EQ(GetHandleSize(m), 4);
  DisposeHandle(m);
  allocator.DisposeHandle(h);
  allocator.DisposeHandle(d);
  EXPECT_EQ(allocator.GetLiveHandleCount(), 0);
}

TEST(PictureBlob, RoundTripAndDamagedBytes) {
  const uint32_t px[6] = {0xFF010203, 0x80FFFFFF, 0, 1, 2, 3};
  mosa::VPictureData* bitmap = mosa::VPictureData::NewBitmap(3, 2, px);
  mosa::VPicture picture(bitmap);
  bitmap->Release();
  mosa::VBlobWithPtr blob;
  ASSERT_EQ(picture.SaveToBlob(blob), mosa::VE_OK);
  mosa::VPicture back;
  ASSERT_EQ(back.ReadFromBlob(blob), mosa::VE_OK);
  EXPECT_EQ(back.GetWidth(), 3);
  EXPECT_EQ(back.GetHeight(), 2);
  mosa::VBlobWithPtr again;
  back.SaveToBlob(again);
  EXPECT_EQ(again.GetSize(), blob.GetSize());
  EXPECT_EQ(std::memcmp(again.GetDataPtr(), blob.GetDataPtr(), size_t(blob.GetSize())), 0);

  // Every cut, and a length past the end, leaves the picture as it was.
  const auto* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
  for (int64_t cut = 0; cut < blob.GetSize(); cut += 7) {
    mosa::VBlobWithPtr shorter(bytes, cut, true);
    EXPECT_NE(back.ReadFromBlob(shorter), mosa::VE_OK) << cut;
    EXPECT_EQ(back.GetWidth(), 3);
  }
  std::vector<uint8_t> damaged(bytes, bytes + blob.GetSize());
  damaged[8 + 2 + 13] = 0x7F;  // payload length high byte
  mosa::VBlobWithPtr bad(damaged.data(), int64_t(damaged.size()), true);
  EXPECT_EQ(back.ReadFromBlob(bad), mosa::VE_MOSA_STREAM_BAD_DATA);
  EXPECT_EQ(back.CountPictData(), 1);

  mosa::VPicture empty;
  mosa::VBlobWithPtr none;
  ASSERT_EQ(empty.SaveToBlob(none), mosa::VE_OK);
  EXPECT_EQ(back.ReadFromBlob(none), mosa::VE_OK);
  EXPECT_TRUE(back.IsEmpty());
}

// Any bytes read as a picture: a PICT becomes PICT data, the blob form its data, other bytes are
// kept undecoded (given back as they are, never drawn).
TEST(PictureBlob, BytesReadAsPictures) {
  mosa::VPictureData* pict = RecordedPict(4, 3);
  ASSERT_NE(pict, nullptr);
  const std::vector<uint8_t> pictBytes = pict->GetCodecBytes();
  pict->Release();
  mosa::VPicture fromPict;
  fromPict.FromBytes(pictBytes.data(), int64_t(pictBytes.size()));
  mosa::VPictureData* shown = fromPict.RetainPictDataForDisplay();
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown->GetCodecID(), mosa::sCodec_pict);
  shown->Release();
  EXPECT_EQ(fromPict.GetWidth(), 4);
  EXPECT_EQ(fromPict.GetData(), pictBytes);

  mosa::VPicture odd;
  odd.FromBytes("PICT", 4);
  EXPECT_EQ(odd.GetData(), (std::vector<uint8_t>{'P', 'I', 'C', 'T'}));
  EXPECT_EQ(odd.GetWidth(), 0);
  mosa::VPictureData* data = odd.RetainPictDataForDisplay();
  EXPECT_STREQ(data->GetCodecID(), mosa::sCodec_undecoded);
  EXPECT_EQ(data->NewImageSurface(), nullptr);
  data->Release();
  Handle h = reinterpret_cast<Handle>(odd.GetPicHandle(true));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), "PICT");
  DisposeHandle(h);

  // Through the blob form and back, undecoded bytes stay as they were.
  mosa::VBlobWithPtr blob;
  ASSERT_EQ(odd.SaveToBlob(&blob), mosa::VE_OK);
  ASSERT_TRUE(mosa::VPicture::IsVPictureData(blob.GetDataPtr(), blob.GetSize()));
  mosa::VPicture back;
  back.FromBytes(blob.GetDataPtr(), blob.GetSize());
  EXPECT_EQ(back.GetData(), odd.GetData());
  EXPECT_EQ(back.CompareToSameKind(&odd), mosa::CR_UNRELEVANT);  // equal bytes, other data
  mosa::VPicture shared(odd);
  EXPECT_EQ(shared.CompareToSameKind(&odd), mosa::CR_EQUAL);
  EXPECT_EQ(shared.GetValueKind(), mosa::VK_IMAGE);

  mosa::VPicture empty;
  ASSERT_EQ(empty.SaveToBlob(&blob), mosa::VE_OK);
  EXPECT_EQ(blob.GetSize(), 0);
  back.FromBytes(nullptr, 0);
  EXPECT_TRUE(back.IsEmpty());
}

TEST_F(PictureInPort, SaversPutThePortBack) {
  RGBColor red{65535, 0, 0}, blue{0, 0, 65535};
  RGBForeColor(&red);
  TextFont(kFontIDMonaco);
  TextSize(10);
  Rect clip{0, 0, 30, 30};
  ClipRect(&clip);
  {
    RGBSaver colours;
    FontSaver fonts(true);
    RegionSaver region;
    RGBForeColor(&blue);
    TextFont(kFontIDTimes);
    TextSize(18);
    region.ClipToRect(Rect{10, 10, 100, 100});
    RgnHandle now = NewRgn();
    GetClip(now);
    Rect b;
    GetRegionBounds(now, &b);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.right, 30);
    DisposeRgn(now);
  }
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.red, 65535);
  EXPECT_EQ(fore.blue, 0);
  EXPECT_EQ(GetPortTextFont(world), kFontIDMonaco);
  EXPECT_EQ(GetPortTextSize(world), 10);
  RgnHandle after = NewRgn();
  GetClip(after);
  Rect b;
  GetRegionBounds(after, &b);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 30);
  DisposeRgn(after);
}

}  // namespace
