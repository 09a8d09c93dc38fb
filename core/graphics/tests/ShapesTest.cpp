// Shapes of the class library: rectangles and their QuickDraw form, polygons and their stream
// form, regions with origins and their memory block, colour icons from 'cicn' data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VPtrStream.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPoint.h"
#include "core/graphics/VPolygon.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "core/views/VFrame.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

TEST(Shapes, ConstructionSizesAndContainment) {
  VShape s(10, 20, -30, -40);
  EXPECT_EQ(s.GetWidth(), 30);
  EXPECT_EQ(s.GetHeight(), 40);
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_TRUE(s.Contains(VPoint(10, 20)));
  EXPECT_FALSE(s.Contains(VPoint(40, 20)));  // right edge
  EXPECT_FALSE(s.Contains(VPoint(10, 60)));  // bottom edge
  EXPECT_TRUE(s.ContainsLocalPoint(VPoint(0, 0)));
  EXPECT_FALSE(s.ContainsLocalPoint(VPoint(30, 0)));
  s.SetSizeTo(-5, 3);
  EXPECT_EQ(s.GetWidth(), -5);
  EXPECT_TRUE(s.IsEmpty());
  s.Inset(2, 3);
  EXPECT_EQ(s.GetLeft(), 12);
  EXPECT_EQ(s.GetWidth(), -9);
  EXPECT_EQ(s.GetHeight(), -3);
}

TEST(Shapes, EdgesThatTouchIntersectAndIntersectionClips) {
  VRect a(0, 0, 10, 10), b(10, 0, 10, 10), far(30, 30, 5, 5);
  EXPECT_TRUE(a.Intersects(b));
  EXPECT_TRUE(b.Intersects(a));
  EXPECT_FALSE(a.Contains(VPoint(10, 5)));
  EXPECT_FALSE(a.Intersects(far));
  VRect c(a);
  c.IntersectWith(b);  // touching only: empty result
  EXPECT_TRUE(c.IsEqual(VRect(0, 0, 0, 0)));
  VRect d(0, 0, 10, 10);
  d.IntersectWith(VRect(5, -5, 10, 10));
  EXPECT_TRUE(d.IsEqual(VRect(5, 0, 5, 5)));
}

TEST(Shapes, ToQDRectClipsToTheSixteenBitPlane) {
  struct Case {
    int32_t left, top, width, height;
    Rect want;  // top, left, bottom, right
  };
  const Case cases[] = {
      {100, 200, 50, 60, {200, 100, 260, 150}},
      {40000, 0, 10, 10, {0, 0, 0, 0}},
      {-40000, 5, 80000, 10, {5, -32768, 15, 32767}},
      {-32768, -32768, 65535, 65535, {-32768, -32768, 32767, 32767}},
      {0, 0, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    Rect r{1, 1, 1, 1};
    VRect(c.left, c.top, c.width, c.height).ToQDRect(r);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.bottom, c.want.bottom);
    EXPECT_EQ(r.right, c.want.right);
  }
  VRect packed = VRect::FromQDPoints(uint32_t(20) << 16 | 10, uint32_t(70) << 16 | 40);
  EXPECT_TRUE(packed.IsEqual(VRect(20, 10, 50, 30)));
}

TEST(Shapes, FromAFramesPositionAndSize) {
  VFrame frame(nullptr);
  frame.SetPosition(5, -6);
  frame.SetSize(70, 80, false);
  VRegion region(VRect(0, 0, 10, 10));
  region.SetFromFrame(frame);  // through the region's own setters: moved, then mapped
  EXPECT_TRUE(region.IsEqual(VRect(5, -6, 70, 80)));
  EXPECT_EQ(region.GetOriginX(), 5);
}

TEST(Shapes, PointSettersGoThroughSetPosTo) {
  VPoint p(3, 4);
  p.Offset(-5, 6);
  int32_t x = 0, y = 0;
  p.GetPos(x, y);
  EXPECT_EQ(x, -2);
  EXPECT_EQ(y, 10);
}

std::vector<int32_t> Longs(Handle h, int32_t skipBytes) {
  std::vector<int32_t> out;
  const int32_t size = int32_t(GetHandleSize(h));
  for (int32_t at = skipBytes; at + 4 <= size; at += 4) {
    int32_t v;
    std::memcpy(&v, *h + at, 4);
    out.push_back(v);
  }
  return out;
}

TEST(Polygons, PointsRectangleCloseAndStreamForm) {
  VPolygon poly;
  poly.AddPoint(100, 100);
  poly.AddPoint(200, 100);
  poly.AddPoint(150, 180);
  EXPECT_TRUE(poly.IsEqual(VRect(100, 100, 100, 80)));
  poly.Close();
  ASSERT_EQ(poly.GetCount(), 4);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(poly.GetPoint(3, x, y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  EXPECT_EQ((*poly.GetPoly())->polySize, 10 + 4 * 4);

  Handle h = nullptr;
  {
    VHandleStream out(&h);
    out.OpenWriting();
    EXPECT_EQ(poly.WriteToStream(&out, 0), 0);
    out.CloseWriting(true);
  }
  ASSERT_EQ(GetHandleSize(h), 4 + 2 + 4 * 8);
  uint32_t tag;
  int16_t count;
  std::memcpy(&tag, *h, 4);
  std::memcpy(&count, *h + 4, 2);
  EXPECT_EQ(tag, kPolygonStreamTag);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Longs(h, 6), (std::vector<int32_t>{100, 100, 200, 100, 150, 180, 100, 100}));

  VPolygon back;
  {
    VHandleStream in(&h);
    in.OpenReading();
    EXPECT_EQ(back.ReadFromStream(&in, 0), 0);
    in.CloseReading();
  }
  EXPECT_EQ(back.GetCount(), 4);
  EXPECT_TRUE(back.IsEqual(poly));
  DisposeHandle(h);

  // Moving and resizing keep the points in step.
  poly.SetPosTo(0, 0);
  ASSERT_TRUE(poly.GetPoint(2, x, y));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 80);
  poly.SetSizeTo(50, 40);
  ASSERT_TRUE(poly.GetPoint(1, x, y));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 0);
}

TEST(Polygons, StreamWithoutTagOrCutShort) {
  VPolygon poly;
  poly.AddPoint(1, 2);
  poly.AddPoint(5, 9);
  const char notPoly[12] = {'R', 'E', 'C', 'T', 1, 0, 0, 0, 0, 0, 0, 0};
  VPtrStream in(notPoly, sizeof(notPoly));
  in.OpenReading();
  EXPECT_EQ(poly.ReadFromStream(&in, 0), 0);
  EXPECT_EQ(poly.GetCount(), 2);
  EXPECT_TRUE(poly.IsEqual(VRect(1, 2, 4, 7)));

  // A count larger than the points that follow: the points read are kept, the error answered.
  uint8_t cut[4 + 2 + 8 + 4];
  const uint32_t tag = kPolygonStreamTag;
  const int16_t count = 3000;
  const int32_t pts[3] = {7, 8, 9};
  std::memcpy(cut, &tag, 4);
  std::memcpy(cut + 4, &count, 2);
  std::memcpy(cut + 6, pts, 12);
  VPtrStream short_(cut, sizeof(cut));
  short_.OpenReading();
  EXPECT_NE(poly.ReadFromStream(&short_, 0), 0);
  EXPECT_EQ(poly.GetCount(), 1);

  VPolygon full;
  for (int32_t i = 0; i < kMaxPolygonPoints + 5; ++i) full.AddPoint(i % 100, i / 100);
  EXPECT_EQ(full.GetCount(), kMaxPolygonPoints);
  full.SetEmpty();
  EXPECT_EQ(full.GetCount(), 0);
  EXPECT_EQ((*full.GetPoly())->polySize, 10);
}

TEST(Regions, OriginsCombineAndBoundsFollow) {
  VRegion a, b;
  a.SetFromRect(0, 0, 100, 50);
  b.SetFromRect(500, 0, 100, 50);
  EXPECT_EQ(b.GetOriginX(), 500);
  a.UnionWith(b);
  EXPECT_EQ(a.GetOriginX(), 500);
  EXPECT_EQ(a.GetOriginY(), 0);
  EXPECT_TRUE(a.IsEqual(VRect(0, 0, 600, 50)));
  EXPECT_TRUE(a.Contains(VPoint(50, 10)));
  EXPECT_TRUE(a.Contains(VPoint(550, 10)));
  EXPECT_FALSE(a.Contains(VPoint(300, 10)));
  EXPECT_TRUE(a.Intersects(VRect(590, 40, 50, 50)));
  EXPECT_FALSE(a.Intersects(VRect(200, 0, 50, 50)));

  a.SetPosTo(10, 20);  // moves the origin, not the handle
  EXPECT_TRUE(a.Contains(VPoint(60, 30)));
  EXPECT_EQ(a.GetOriginX(), 510);

  a.DiffRect(10, 20, 100, 50);
  EXPECT_TRUE(a.IsEqual(VRect(510, 20, 100, 50)));

  VRegion c;
  c.SetFromRect(0, 0, 10, 10);
  c.SetSizeTo(20, 40);
  EXPECT_TRUE(c.IsEqual(VRect(0, 0, 20, 40)));
  EXPECT_TRUE(c.Contains(VPoint(19, 39)));

  RgnHandle detached = a.DetachRgn(true);
  Rect bounds;
  GetRegionBounds(detached, &bounds);
  EXPECT_EQ(bounds.left, 510);
  EXPECT_EQ(bounds.top, 20);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetOriginX(), 0);
  DisposeRgn(detached);

  VPolygon tri;
  tri.AddPoint(100, 100);
  tri.AddPoint(200, 100);
  tri.AddPoint(150, 180);
  tri.Close();
  VRegion fromPoly(tri);
  EXPECT_TRUE(fromPoly.Contains(VPoint(150, 110)));
  EXPECT_FALSE(fromPoly.Contains(VPoint(101, 170)));
  VRegion fromOval(VOval(10, 10, 20, 20));
  EXPECT_TRUE(fromOval.Contains(VPoint(20, 20)));
  EXPECT_FALSE(fromOval.Contains(VPoint(10, 10)));
}

TEST(Regions, MemoryBlockRoundTripsAndDamageLeavesTheRegion) {
  VRegion a;
  a.SetFromRect(300, 40, 60, 30);
  a.UnionWithRect(320, 60, 80, 80);
  Handle block = a.NewMemoryHandle();
  ASSERT_NE(block, nullptr);
  uint32_t head[3];
  std::memcpy(head, *block, 12);
  EXPECT_EQ(head[0], kRegionBlockTag);
  EXPECT_EQ(int32_t(head[1]), a.GetOriginX());

  VRegion back;
  back.ReadFromMemoryHandle(block);
  EXPECT_EQ(back.GetOriginX(), 0);
  EXPECT_TRUE(back.IsEqual(a));
  EXPECT_TRUE(back.Contains(VPoint(390, 130)));
  EXPECT_FALSE(back.Contains(VPoint(301, 130)));

  // Damaged region bytes, a wrong tag, or a short block: the region stays as it was.
  VRegion kept;
  kept.SetFromRect(1, 2, 3, 4);
  const int32_t size = GetMemoryMgr()->GetHandleSize(block);
  for (int32_t cut : {size - 2, 16, 11}) {
    SCOPED_TRACE(cut);
    Handle damaged = GetMemoryMgr()->NewHandleFromData(*block, cut);
    kept.ReadFromMemoryHandle(damaged);
    EXPECT_TRUE(kept.IsEqual(VRect(1, 2, 3, 4)));
    GetMemoryMgr()->DisposeHandle(damaged);
  }
  reinterpret_cast<uint32_t*>(*block)[0] = 0x52454354;
  kept.ReadFromMemoryHandle(block);
  EXPECT_TRUE(kept.IsEqual(VRect(1, 2, 3, 4)));
  GetMemoryMgr()->DisposeHandle(block);
}

// A 'cicn' of the given depth, w x h, with a colour table of `entries` entries.
std::vector<uint8_t> MakeCicn(int16_t w, int16_t h, int16_t depth, int16_t entries) {
  std::vector<uint8_t> b;
  auto u16 = [&](int32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  };
  auto u32 = [&](uint32_t v) {
    u16(int32_t(v >> 16));
    u16(int32_t(v & 0xFFFF));
  };
  const int16_t pixRow = int16_t(((w * depth + 15) / 16) * 2);
  const int16_t bitRow = int16_t(((w + 15) / 16) * 2);
  u32(0);                                  // base address
  u16(0x8000 | pixRow);                    // row bytes
  u16(0), u16(0), u16(h), u16(w);          // bounds
  u16(0), u16(0), u32(0), u32(0x480000), u32(0x480000);
  u16(0), u16(depth), u16(1), u16(depth);  // pixel type, size, components
  u32(0), u32(0), u32(0);                  // plane bytes, colour table, reserved
  for (int i = 0; i < 2; ++i) {            // mask, icon bit maps
    u32(0);
    u16(bitRow);
    u16(0), u16(0), u16(h), u16(w);
  }
  u32(0);  // pixel data handle
  for (int i = 0; i < bitRow * h; ++i) b.push_back(0xFF);  // mask
  for (int i = 0; i < bitRow * h; ++i) b.push_back(0xAA);  // icon
  u32(0), u16(0), u16(entries - 1);
  for (int i = 0; i < entries; ++i) u16(i), u16(i * 1000), u16(0), u16(65535);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < pixRow; ++x) b.push_back(y == 0 ? 0x80 : 0x01);
  return b;
}

TEST(Icons, OneBitIconWidensToBytes) {
  const std::vector<uint8_t> data = MakeCicn(16, 16, 1, 2);
  VIcon icon(nullptr, 1);
  ASSERT_TRUE(icon.LoadFromResourceData(data.data(), data.size()));
  EXPECT_TRUE(icon.IsEqual(VRect(0, 0, 16, 16)));
  const auto* pm = reinterpret_cast<const PixMap*>(*icon.GetPixels());
  EXPECT_EQ(uint16_t(pm->rowBytes), 0x8010);
  EXPECT_EQ(pm->pixelSize, 8);
  EXPECT_EQ(pm->baseAddr, nullptr);
  EXPECT_EQ(GetHandleSize(icon.GetPixels()), Size(sizeof(PixMap) + 16 * 16));
  const uint8_t* px = reinterpret_cast<const uint8_t*>(*icon.GetPixels()) + sizeof(PixMap);
  EXPECT_EQ(px[0], 1);   // 0x80: first bit set
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[16 + 7], 1);  // 0x01 on the next rows: bit 7 of each byte
  ASSERT_NE(pm->pmTable, nullptr);
  EXPECT_EQ((*pm->pmTable)->ctSize, 1);
  EXPECT_EQ((*pm->pmTable)->ctTable[1].rgb.red, 1000);
  const auto* mask = reinterpret_cast<const BitMap*>(*icon.GetMaskBits());
  EXPECT_EQ(mask->rowBytes, 2);
  EXPECT_EQ(GetHandleSize(icon.GetMaskBits()), Size(sizeof(BitMap) + 32));
  EXPECT_EQ(uint8_t((*icon.GetIconBits())[sizeof(BitMap)]), 0xAA);
}

TEST(Icons, DamagedDataLeavesTheIconEmpty) {
  const std::vector<uint8_t> good = MakeCicn(16, 16, 4, 16);
  struct Case {
    const char* what;
    size_t offset;  // 0: cut the data to `value` bytes instead
    int value;
  };
  const Case cases[] = {
      {"cut in the pixels", 0, int(good.size()) - 1},
      {"cut in the header", 0, 60},
      {"height past the data", 10, 0x7F},
      {"mask rows past the data", 54, 0x7F},
      {"colour count past the data", 82 + 32 + 32 + 6, 0x7F},
      {"row bytes too short", 5, 2},
      {"pixel size 3", 33, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    if (c.offset == 0) bad.resize(size_t(c.value));
    else bad[c.offset] = uint8_t(c.value);
    VIcon icon(nullptr, 1);
    EXPECT_FALSE(icon.LoadFromResourceData(bad.data(), bad.size()));
    EXPECT_EQ(icon.GetPixels(), nullptr);
    EXPECT_EQ(icon.GetMaskBits(), nullptr);
    EXPECT_TRUE(icon.IsEqual(VRect(0, 0, 0, 0)));
  }
  VIcon icon(nullptr, 1);
  EXPECT_TRUE(icon.LoadFromResourceData(good.data(), good.size()));
  EXPECT_EQ(reinterpret_cast<const PixMap*>(*icon.GetPixels())->rowBytes & 0x3FFF, 8);
}

}  // namespace
}  // namespace oldmosa
