// Polygon shape: points, the QuickDraw record kept in step, the stream form.
#include "core/graphics/VPolygon.h"

#include <cstring>

#include "core/base/streams/VStream.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

namespace {

constexpr int16_t kEmptyPolySize = 10;

int16_t Low16(int64_t value) { return int16_t(uint16_t(uint64_t(value))); }
int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

PolyHandle NewEmptyPoly() {
  Handle h = NewHandleClear(kEmptyPolySize);
  if (h == nullptr) return nullptr;
  const int16_t size = kEmptyPolySize;
  std::memcpy(*h, &size, 2);
  return reinterpret_cast<PolyHandle>(h);
}

}  // namespace

VPolygon::VPolygon() : fPoly(NewEmptyPoly()) {}

VPolygon::~VPolygon() {
  if (fPoly != nullptr) DisposeHandle(reinterpret_cast<Handle>(fPoly));
}

void VPolygon::Reset() {
  if (fPoly != nullptr) DisposeHandle(reinterpret_cast<Handle>(fPoly));
  fPoly = NewEmptyPoly();
  fCount = fOriginX = fOriginY = fLastX = fLastY = 0;
}

void VPolygon::AddPoint(int32_t x, int32_t y) {
  if (fPoly == nullptr) return;
  const int16_t size = (*fPoly)->polySize;
  if (((int32_t(size) + 4) & 0x8000) != 0) return;
  Handle h = reinterpret_cast<Handle>(fPoly);
  const Size bytes = GetHandleSize(h);
  SetHandleSize(h, bytes + 4);
  if (MemError() != noErr) return;
  MacPolygon* poly = *fPoly;
  poly->polySize = int16_t(size + 4);
  Point* point = reinterpret_cast<Point*>(reinterpret_cast<char*>(poly) + bytes);
  if (fCount == 0) {
    fOriginX = x;
    fOriginY = y;
    *point = Point{0, 0};
    fLastX = fLastY = 0;
    poly->polyBBox = Rect{0, 0, 0, 0};
  } else {
    const int16_t ph = Low16(int64_t(x) - fOriginX), pv = Low16(int64_t(y) - fOriginY);
    *point = Point{pv, ph};
    fLastX = ph;
    fLastY = pv;
    Rect& box = poly->polyBBox;
    if (ph < box.left) box.left = ph;
    else if (ph > box.right) box.right = ph;
    if (pv < box.top) box.top = pv;
    else if (pv > box.bottom) box.bottom = pv;
  }
  const Rect& box = poly->polyBBox;
  SetRectFields(Wrap(int64_t(box.left) + fOriginX), Wrap(int64_t(box.top) + fOriginY), box.right - box.left,
                box.bottom - box.top);
  ++fCount;
}

void VPolygon::Close() {
  if (fCount <= 2 || fPoly == nullptr) return;
  const Point first = (*fPoly)->polyPoints[0];
  AddPoint(Wrap(int64_t(fOriginX) + first.h), Wrap(int64_t(fOriginY) + first.v));
}

bool VPolygon::GetPoint(int32_t n, int32_t& x, int32_t& y) const {
  if (fPoly == nullptr || n < 0 || n >= fCount) return false;
  const Point p = (*fPoly)->polyPoints[n];
  x = Wrap(int64_t(fOriginX) + p.h);
  y = Wrap(int64_t(fOriginY) + p.v);
  return true;
}

void VPolygon::SetPosTo(int32_t x, int32_t y) {
  if (x == fLeft && y == fTop) return;
  fOriginX = Wrap(int64_t(fOriginX) + (int64_t(x) - fLeft));
  fOriginY = Wrap(int64_t(fOriginY) + (int64_t(y) - fTop));
  fLeft = x;
  fTop = y;
}

void VPolygon::SetSizeTo(int32_t width, int32_t height) {
  if (width == fWidth && height == fHeight) return;
  if (fPoly != nullptr) {
    const Rect from = (*fPoly)->polyBBox;
    const Rect to{from.top, from.left, Low16(int64_t(from.top) + height), Low16(int64_t(from.left) + width)};
    MapPoly(fPoly, &from, &to);
  }
  fWidth = width;
  fHeight = height;
}

void VPolygon::SetEmpty() {
  if (fPoly != nullptr) {
    SetHandleSize(reinterpret_cast<Handle>(fPoly), kEmptyPolySize);
    (*fPoly)->polySize = kEmptyPolySize;
    (*fPoly)->polyBBox = Rect{0, 0, 0, 0};
  }
  fCount = fOriginX = fOriginY = fLastX = fLastY = 0;
}

VError VPolygon::WriteToStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  stream->PutLong(int32_t(kPolygonStreamTag));
  stream->PutWord(int16_t(fCount));
  for (int32_t n = 0; n < fCount; ++n) {
    int32_t x = 0, y = 0;
    GetPoint(n, x, y);
    stream->PutLong(x);
    stream->PutLong(y);
  }
  return stream->GetError();
}

VError VPolygon::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  uint32_t tag = 0;
  if (stream->GetLong(tag) != 0 || tag != kPolygonStreamTag) return stream->GetError();
  Reset();
  int16_t count = 0;
  stream->GetWord(count);
  for (int32_t n = 0; n < count && stream->GetError() == 0; ++n) {
    int32_t x = 0, y = 0;
    stream->GetLong(x);
    stream->GetLong(y);
    if (stream->GetError() != 0) break;
    AddPoint(x, y);
  }
  return stream->GetError();
}

}  // namespace oldmosa
