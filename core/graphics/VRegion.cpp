// Region shape operations and the region memory block.
#include "core/graphics/VRegion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/graphics/VPoint.h"
#include "core/graphics/VPolygon.h"
#include "core/graphics/VRect.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

namespace {

int16_t Low16(int64_t value) { return int16_t(uint16_t(uint64_t(value))); }
int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

// A port of its own on which shapes are outlined while a region is recorded.
CGrafPtr ScratchPort() {
  static CGrafPtr port = CreateNewPort();
  return port;
}

}  // namespace

template <typename Draw>
void VRegion::RecordInto(Draw draw) {
  CGrafPtr port = ScratchPort();
  if (port == nullptr) return;
  QDPortSaver saver(port);
  OpenRgn();
  draw();
  CloseRgn(fRgn);
}

VRegion::VRegion() : fRgn(NewRgn()) {}

VRegion::VRegion(const VShape& shape) : fRgn(NewRgn()) { SetFromShapeRect(shape); }

VRegion::VRegion(const VRegion& other) : VShape(other), fRgn(NewRgn()) {
  CopyRgn(other.fRgn, fRgn);
  fOriginX = other.fOriginX;
  fOriginY = other.fOriginY;
}

VRegion::VRegion(const VPolygon& polygon) : fRgn(NewRgn()) {
  if (polygon.GetPoly() != nullptr && polygon.GetCount() > 0) RecordInto([&] { FramePoly(polygon.GetPoly()); });
  fOriginX = polygon.GetOriginX();
  fOriginY = polygon.GetOriginY();
  RecomputeBounds();
}

VRegion::VRegion(const VOval& oval) : fRgn(NewRgn()) {
  Rect r{0, 0, Low16(oval.GetHeight()), Low16(oval.GetWidth())};
  RecordInto([&] { FrameOval(&r); });
  fOriginX = oval.GetLeft();
  fOriginY = oval.GetTop();
  RecomputeBounds();
}

VRegion::VRegion(RgnHandle region, bool owns) : fRgn(region), fOwns(owns) {
  if (fRgn == nullptr) {
    fRgn = NewRgn();
    fOwns = true;
  }
  RecomputeBounds();
}

VRegion::~VRegion() {
  if (fOwns) DisposeRgn(fRgn);
}

void VRegion::RecomputeBounds() {
  Rect b{0, 0, 0, 0};
  GetRegionBounds(fRgn, &b);
  SetRectFields(Wrap(int64_t(b.left) + fOriginX), Wrap(int64_t(b.top) + fOriginY), b.right - b.left, b.bottom - b.top);
}

void VRegion::SetPosTo(int32_t x, int32_t y) {
  fOriginX = Wrap(int64_t(fOriginX) + (int64_t(x) - fLeft));
  fOriginY = Wrap(int64_t(fOriginY) + (int64_t(y) - fTop));
  fLeft = x;
  fTop = y;
}

void VRegion::SetSizeTo(int32_t width, int32_t height) {
  Rect from{0, 0, 0, 0};
  GetRegionBounds(fRgn, &from);
  Rect to{from.top, from.left, Low16(int64_t(from.top) + height), Low16(int64_t(from.left) + width)};
  MapRgn(fRgn, &from, &to);
  RecomputeBounds();
}

bool VRegion::Contains(const VPoint& point) const {
  Point p{Low16(int64_t(point.GetY()) - fOriginY), Low16(int64_t(point.GetX()) - fOriginX)};
  return PtInRgn(p, fRgn);
}

bool VRegion::ContainsLocalPoint(const VPoint& point) const {
  Point p{Low16(int64_t(point.GetY()) + fTop - fOriginY), Low16(int64_t(point.GetX()) + fLeft - fOriginX)};
  return PtInRgn(p, fRgn);
}

void VRegion::Inset(int32_t dx, int32_t dy) {
  Rect from{0, 0, 0, 0};
  GetRegionBounds(fRgn, &from);
  Rect to = from;
  InsetRect(&to, Low16(dx), Low16(dy));
  MapRgn(fRgn, &from, &to);
  RecomputeBounds();
}

bool VRegion::Intersects(const VShape& other) const {
  VRect moved(other);
  moved.SetPosTo(Wrap(int64_t(other.GetLeft()) - fOriginX), Wrap(int64_t(other.GetTop()) - fOriginY));
  Rect r;
  moved.ToQDRect(r);
  return RectInRgn(&r, fRgn);
}

void VRegion::SetEmpty() {
  SetEmptyRgn(fRgn);
  fOriginX = fOriginY = 0;
  SetRectFields(0, 0, 0, 0);
}

bool VRegion::IsEmpty() const { return fWidth == 0 && fHeight == 0; }

void VRegion::SetFromShapeRect(const VShape& shape) {
  SetRectFields(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight());
  fOriginX = shape.GetLeft();
  fOriginY = shape.GetTop();
  SetRectRgn(fRgn, 0, 0, Low16(shape.GetWidth()), Low16(shape.GetHeight()));
}

void VRegion::SetFromRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  SetFromShapeRect(VRect(left, top, width, height));
}

void VRegion::CopyFrom(const VRegion& other) {
  if (&other == this) return;
  fOriginX = other.fOriginX;
  fOriginY = other.fOriginY;
  CopyRgn(other.fRgn, fRgn);
  RecomputeBounds();
}

void VRegion::Combine(const VRegion& other, Op how) {
  auto apply = [&](RgnHandle a) {
    if (how == Op::kUnion) UnionRgn(fRgn, a, fRgn);
    else if (how == Op::kSect) SectRgn(fRgn, a, fRgn);
    else DiffRgn(fRgn, a, fRgn);
  };
  const int64_t m = std::max(std::llabs(fOriginX), std::llabs(fOriginY));
  if (m >= std::llabs(other.fOriginX) && m >= std::llabs(other.fOriginY)) {
    const int16_t dh = Low16(int64_t(other.fOriginX) - fOriginX), dv = Low16(int64_t(other.fOriginY) - fOriginY);
    if (&other == this) {
      apply(fRgn);
    } else {
      OffsetRgn(other.fRgn, dh, dv);
      apply(other.fRgn);
      OffsetRgn(other.fRgn, int16_t(-dh), int16_t(-dv));
    }
  } else {
    OffsetRgn(fRgn, Low16(int64_t(fOriginX) - other.fOriginX), Low16(int64_t(fOriginY) - other.fOriginY));
    fOriginX = other.fOriginX;
    fOriginY = other.fOriginY;
    apply(other.fRgn);
  }
  RecomputeBounds();
}

void VRegion::UnionWith(const VRegion& other) { Combine(other, Op::kUnion); }
void VRegion::IntersectWith(const VRegion& other) { Combine(other, Op::kSect); }
void VRegion::DiffWith(const VRegion& other) { Combine(other, Op::kDiff); }

void VRegion::CombineRect(int32_t left, int32_t top, int32_t width, int32_t height, Op how) {
  VRegion temp;
  temp.SetFromRect(left, top, width, height);
  Combine(temp, how);
}

void VRegion::UnionWithShape(const VShape& s) {
  CombineRect(s.GetLeft(), s.GetTop(), s.GetWidth(), s.GetHeight(), Op::kUnion);
}
void VRegion::IntersectShape(const VShape& s) {
  CombineRect(s.GetLeft(), s.GetTop(), s.GetWidth(), s.GetHeight(), Op::kSect);
}
void VRegion::DiffShape(const VShape& s) {
  CombineRect(s.GetLeft(), s.GetTop(), s.GetWidth(), s.GetHeight(), Op::kDiff);
}
void VRegion::UnionWithRect(int32_t l, int32_t t, int32_t w, int32_t h) { CombineRect(l, t, w, h, Op::kUnion); }
void VRegion::IntersectRect(int32_t l, int32_t t, int32_t w, int32_t h) { CombineRect(l, t, w, h, Op::kSect); }
void VRegion::DiffRect(int32_t l, int32_t t, int32_t w, int32_t h) { CombineRect(l, t, w, h, Op::kDiff); }

RgnHandle VRegion::DetachRgn(bool replace) {
  OffsetRgn(fRgn, Low16(fOriginX), Low16(fOriginY));
  fOriginX = fOriginY = 0;
  RgnHandle answer = fRgn;
  if (replace) {
    fRgn = NewRgn();
    fOwns = true;
  }
  RecomputeBounds();
  return answer;
}

void VRegion::SetRgn(RgnHandle region, bool adopt) {
  if (region == nullptr) return;
  if (adopt) {
    if (fOwns && region != fRgn) DisposeRgn(fRgn);
    fRgn = region;
    fOwns = true;
  } else {
    CopyRgn(region, fRgn);
  }
  fOriginX = fOriginY = 0;
  RecomputeBounds();
}

Handle VRegion::NewMemoryHandle() const {
  Handle flat = ::NewHandle(0);
  if (flat == nullptr) return nullptr;
  OffsetRgn(fRgn, Low16(fOriginX), Low16(fOriginY));
  RgnToHandle(fRgn, flat);
  OffsetRgn(fRgn, Low16(-int64_t(fOriginX)), Low16(-int64_t(fOriginY)));
  const int32_t flatSize = int32_t(::GetHandleSize(flat));
  Handle block = QDError() == noErr ? GetMemoryMgr()->NewHandle(12 + flatSize, 0) : nullptr;
  if (block != nullptr) {
    const uint32_t head[3] = {kRegionBlockTag, uint32_t(fOriginX), uint32_t(fOriginY)};
    std::memcpy(*block, head, sizeof(head));
    if (flatSize > 0) std::memcpy(*block + 12, *flat, size_t(flatSize));
  }
  ::DisposeHandle(flat);
  return block;
}

void VRegion::ReadFromMemoryHandle(Handle block) {
  if (block == nullptr) return;
  const int32_t size = GetMemoryMgr()->GetHandleSize(block);
  if (size < 12) return;
  char* bytes = GetMemoryMgr()->LockHandle(block);
  uint32_t tag = 0;
  std::memcpy(&tag, bytes, 4);
  if (tag == kRegionBlockTag) {
    Handle flat = ::NewHandle(size - 12);
    RgnHandle region = flat != nullptr ? NewRgn() : nullptr;
    if (region != nullptr) {
      std::memcpy(*flat, bytes + 12, size_t(size - 12));
      if (HandleToRgn(flat, region) == noErr) {
        SetRgn(region, true);
        region = nullptr;
      }
    }
    DisposeRgn(region);
    if (flat != nullptr) ::DisposeHandle(flat);
  }
  GetMemoryMgr()->UnlockHandle(block);
}

}  // namespace oldmosa
