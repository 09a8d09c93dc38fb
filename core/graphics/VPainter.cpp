// Painter of the older views over a QuickDraw port.
#include "core/graphics/VPainter.h"

#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"
#include "core/graphics/FixPICTBeforeDrawing.h"
#include "core/graphics/VPictureShape.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "platform/mac/quickdraw/PortBuffering.h"
#include "core/graphics/VIcon.h"
#include "core/base/values/VImageData.h"
#include "platform/mac/memory/MacMemory.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>

#include "core/base/memory/ColorPacking.h"
#include "core/base/strings/VString.h"
#include "core/base/system/LibraryHelpers.h"
#include "core/text/intl/IntlConversions.h"
#include "platform/mac/controls/Appearance.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/gfx/Canvas.h"

namespace oldmosa {

namespace {

constexpr int32_t kCoordLimit = 32767;

// Port coordinates are 16-bit; painter coordinates and origins are 32-bit.
int32_t Clamp(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit)); }
int16_t C16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32767, 32767)); }
int32_t ClampOrigin(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

RGBColor ToRGB(uint32_t packed) {
  RGBColor c{};
  UnpackRGBColor(packed, c);
  return c;
}

std::u16string PainterUnitsOf(const VString& text) {
  int32_t length = text.GetLength();
  if (length <= 0) return {};
  std::u16string units(size_t(length) + 1, u'\0');
  text.ToUniCString(units.data(), length + 1);
  units.resize(std::char_traits<char16_t>::length(units.c_str()));
  return units;
}

}  // namespace

namespace {
std::atomic<uint32_t> gPainterSerial{0};
}  // namespace

VPainter::VPainter() : fPort(nullptr) {
  fSerial = ++gPainterSerial;
  fUseLookDefaults = true;
}

VPainter::VPainter(CGrafPtr port, bool useLookDefaults) : fPort(nullptr) {
  fSerial = ++gPainterSerial;
  fUseLookDefaults = useLookDefaults;
  AttachPort(port);
}

VPainter::VPainter(CGrafPtr port) : fPort(port) {
  fSerial = ++gPainterSerial;
  fAttachedPort = port;
  if (fPort == nullptr) return;
  fRestorePort = port;
  if (gfx::Canvas* canvas = GetPortCanvas(fPort)) {
    fSavedFore = RGBColor{canvas->fore.red, canvas->fore.green, canvas->fore.blue};
    fSavedFamily = canvas->text.family;
    fSavedSize = canvas->text.size;
    fSavedFace = canvas->text.face;
    fSavedMode = canvas->text.mode;
  }
  fSavedClip = NewRgn();
  if (fSavedClip == nullptr) return;
  GetPortClipRegion(fPort, fSavedClip);
  Rect bounds;
  GetRegionBounds(fSavedClip, &bounds);
  fClip = Box{bounds.left, bounds.top, bounds.right, bounds.bottom};
}

VPainter::~VPainter() {
  for (auto& saved : fSavedClips) {
    DisposeRgn(saved.port);
    if (saved.region != nullptr) DisposeRgn(saved.region);
  }
  fSavedClips.clear();
  for (auto& pushed : fClips)
    if (pushed.second != nullptr) DisposeRgn(pushed.second);
  fClips.clear();
  DropClipRgn();
  if (fRestorePort == nullptr) {
    // Attached through AttachPort: the port is released and forgotten.
    if (fPort != nullptr) {
      QDPortSaver saver(fPort);
      ReleasePort(true);
    }
    return;
  }
  if (fPenChanged) {
    QDPortSaver saver(fRestorePort);
    PenNormal();
  }
  if (gfx::Canvas* canvas = GetPortCanvas(fRestorePort)) {
    canvas->fore = gfx::RGB16{fSavedFore.red, fSavedFore.green, fSavedFore.blue};
    canvas->text.family = fSavedFamily;
    canvas->text.size = fSavedSize;
    canvas->text.face = fSavedFace;
    canvas->text.mode = fSavedMode;
  }
  if (fSavedClip == nullptr) return;
  SetPortClipRegion(fRestorePort, fSavedClip);
  DisposeRgn(fSavedClip);
}

VLookHandler* VPainter::GetLookHandler() const {
  // The table holds 1 to 7; look 0 (the empty entry) and any other id use look 6's handler, so a
  // painter always has one. Asked each time so that a painter never keeps a destroyed handler.
  return oldmosa::GetLookHandler(fLookId);
}

uint32_t VPainter::GetLookColor(int32_t index) const {
  if (VLookHandler* handler = GetLookHandler()) return handler->GetColor(index);
  return GetBuiltInLookColor(index);
}

bool VPainter::ToPort(int32_t x, int32_t y, int32_t width, int32_t height, Box& box) const {
  if (fPort == nullptr || width <= 0 || height <= 0) return false;
  int64_t left = int64_t(x) + fOriginX, top = int64_t(y) + fOriginY;
  box.left = Clamp(std::max<int64_t>(left, fClip.left));
  box.top = Clamp(std::max<int64_t>(top, fClip.top));
  box.right = Clamp(std::min<int64_t>(left + width, fClip.right));
  box.bottom = Clamp(std::min<int64_t>(top + height, fClip.bottom));
  return box.left < box.right && box.top < box.bottom;
}

void VPainter::ApplyClip() const {
  Rect r;
  SetRect(&r, int16_t(fClip.left), int16_t(fClip.top), int16_t(std::max(fClip.left, fClip.right)),
          int16_t(std::max(fClip.top, fClip.bottom)));
  ClipRect(&r);
  if (fClipRgn == nullptr) return;
  RgnHandle clip = NewRgn();
  if (clip == nullptr) return;
  GetClip(clip);
  SectRgn(clip, fClipRgn, clip);
  SetClip(clip);
  DisposeRgn(clip);
}

namespace {
int16_t PenModeOf(int16_t mode);
}  // namespace

void VPainter::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  Box b;
  if (!ToPort(x, y, width, height, b)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyFillState();
  Rect r;
  SetRect(&r, int16_t(b.left), int16_t(b.top), int16_t(b.right), int16_t(b.bottom));
  PaintRect(&r);
}

void VPainter::FrameRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (fPort == nullptr || width <= 0 || height <= 0) return;
  // Framed unclipped in port coordinates, then cut by the clip region.
  int64_t left = int64_t(x) + fOriginX, top = int64_t(y) + fOriginY;
  QDPortSaver saver(fPort);
  ApplyClip();
  RGBColor c = ToRGB(fPen);
  RGBForeColor(&c);
  PenNormal();
  // A one-pixel solid pen: the line and fill states must be carried again.
  fPortFore = fPen;
  fLineDirty = fFillDirty = true;
  Rect r;
  SetRect(&r, int16_t(Clamp(left)), int16_t(Clamp(top)), int16_t(Clamp(left + width)), int16_t(Clamp(top + height)));
  ::FrameRect(&r);
}

namespace {

// Pattern rows by number; numbers above 12 have none.
bool PatternOfNumber(int32_t number, Pattern& out) {
  static const uint8_t kRows[13][8] = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88},
      {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
      {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF},
      {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
      {0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88, 0xFF},
      {0x08, 0x04, 0x02, 0x01, 0x80, 0x40, 0x20, 0x10},
      {0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04, 0x08},
      {0x10, 0x28, 0x44, 0x82, 0x01, 0x82, 0x44, 0x28},
  };
  if (number < 0 || number > 12) return false;
  std::memcpy(out.pat, kRows[number], 8);
  return true;
}

// QuickDraw pen modes of the drawing modes: copy is pattern copy, or and transparent are
// source or, xor is source xor; others copy.
int16_t PenModeOf(int16_t mode) {
  switch (mode) {
    case 1: case 8: return srcOr;
    case 2: return srcXor;
    default: return patCopy;
  }
}

int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

int16_t VPainter::SetLook(int16_t id) {
  const int16_t previous = fLookId;
  if (id < -1 || id == fLookId) return previous;
  int16_t folded = id;
  if (id == -1 || id == 1 || id == 4 || id == 5) folded = 5;
  else if (id == 2 || id == 3) folded = 3;
  if (folded == fLookId) return previous;
  fLookId = folded;
  return previous;
}

void VPainter::SetLinePattern(int32_t number) {
  PatternOfNumber(number, fLinePattern);
  fLineDirty = true;
}

void VPainter::SetFillPattern(int32_t number) {
  PatternOfNumber(number, fFillPattern);
  fFillDirty = true;
}

void VPainter::SetLinePatternBits(const uint8_t bits[8]) {
  if (bits != nullptr) std::memcpy(fLinePattern.pat, bits, 8);
  fLineDirty = true;
}

void VPainter::SetFillPatternBits(const uint8_t bits[8]) {
  if (bits != nullptr) std::memcpy(fFillPattern.pat, bits, 8);
  fFillDirty = true;
}

int16_t VPainter::SetDrawingMode(int16_t mode) {
  const int16_t previous = fDrawingMode;
  fDrawingMode = mode;
  fLineDirty = fFillDirty = true;
  return previous;
}

namespace {

// Picture comment 182 (line width) with its two 16-bit values.
void LineWidthComment(int16_t first, int16_t second) {
  Handle data = NewHandle(4);
  if (data == nullptr) return;
  const uint8_t bytes[4] = {uint8_t(uint16_t(first) >> 8), uint8_t(first), uint8_t(uint16_t(second) >> 8),
                            uint8_t(second)};
  std::memcpy(*data, bytes, 4);
  PicComment(182, 4, data);
  DisposeHandle(data);
}

}  // namespace

void VPainter::ApplyLineState() {
  if (!fLineDirty && fPortFore == fPen) return;
  RGBColor c = ToRGB(fPen);
  RGBForeColor(&c);
  PenPat(&fLinePattern);
  PenMode(PenModeOf(fDrawingMode));
  int16_t size;
  if (IsPrinting()) {
    // The printer takes the width in hundredths, announced by a line width comment.
    LineWidthComment(1, 100);
    size = Clamp16(int64_t(fLineWidth * 100));
  } else {
    size = Clamp16(int64_t(fLineWidth + 0.99));
  }
  PenSize(size, size);
  fPenChanged = true;
  fPortFore = fPen;
  fFillDirty = true;
  fLineDirty = false;
}


void VPainter::Segment(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t e = int64_t(fLineWidth + 0.99);
  if (e > 1) {
    const int64_t half = e / 2, back = e - 1;
    if (x1 == x2) {
      x1 = x2 = x2 - half;
      if (y2 >= y1) y2 -= back;
      else y1 -= back;
    } else if (y1 == y2) {
      y1 = y2 = y2 - half;
      if (x2 >= x1) x2 -= back;
      else x1 -= back;
    } else {
      const int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
      if (dx >= dy / 2) {
        y1 -= half, y2 -= half;
        if (x2 >= x1) x2 -= back;
        else x1 -= back;
      }
      if (dy >= dx / 2) {
        x1 -= half, x2 -= half;
        if (y1 > y2) y1 -= back;
        else y2 -= back;
      }
    }
  }
  ::MoveTo(Clamp16(x1), Clamp16(y1));
  LineTo(Clamp16(x2), Clamp16(y2));
}

void VPainter::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (fPort == nullptr) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyLineState();
  Segment(int64_t(x1) + fOriginX, int64_t(y1) + fOriginY, int64_t(x2) + fOriginX, int64_t(y2) + fOriginY);
}

void VPainter::DrawLineBy(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  DrawLine(x, y, int32_t(std::clamp<int64_t>(int64_t(x) + dx, INT32_MIN, INT32_MAX)),
           int32_t(std::clamp<int64_t>(int64_t(y) + dy, INT32_MIN, INT32_MAX)));
}

void VPainter::DrawTwoLines(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  DrawLine(x1, y1, x2, y2);
  DrawLine(x2, y2, x3, y3);
}

void VPainter::DrawRelativeLines(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2) {
  const int64_t mx = int64_t(x) + dx1, my = int64_t(y) + dy1;
  DrawLineBy(x, y, dx1, dy1);
  DrawLineBy(int32_t(std::clamp<int64_t>(mx, INT32_MIN, INT32_MAX)), int32_t(std::clamp<int64_t>(my, INT32_MIN, INT32_MAX)),
             dx2, dy2);
}

void VPainter::DrawPolyline(int32_t x, int32_t y, int32_t dx, int32_t dy, const int32_t* pairs) {
  if (fPort == nullptr) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyLineState();
  int64_t fromX = int64_t(x) + fOriginX, fromY = int64_t(y) + fOriginY;
  int64_t toX = fromX + dx, toY = fromY + dy;
  Segment(fromX, fromY, toX, toY);
  // Each pair goes on from the previous end; (0, 0) ends the list.
  for (const int32_t* p = pairs; p != nullptr && (p[0] != 0 || p[1] != 0); p += 2) {
    fromX = toX, fromY = toY;
    toX = fromX + p[0], toY = fromY + p[1];
    Segment(fromX, fromY, toX, toY);
  }
}

// The fill state: colour, fill pattern and drawing mode; the pen size stays.
void VPainter::ApplyFillState() {
  if (!fFillDirty && fPortFore == fFill) return;
  RGBColor c = ToRGB(fFill);
  RGBForeColor(&c);
  PenPat(&fFillPattern);
  PenMode(PenModeOf(fDrawingMode));
  fPenChanged = true;
  fPortFore = fFill;
  fLineDirty = true;
  fFillDirty = false;
}

bool VPainter::PortRect(int32_t x, int32_t y, int32_t width, int32_t height, Rect& out) const {
  if (fPort == nullptr || width <= 0 || height <= 0) return false;
  const int64_t left = int64_t(x) + fOriginX, top = int64_t(y) + fOriginY;
  out.left = Clamp16(left), out.top = Clamp16(top);
  out.right = Clamp16(left + width), out.bottom = Clamp16(top + height);
  return out.left < out.right && out.top < out.bottom;
}

void VPainter::DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  Rect r;
  if (!PortRect(x, y, width, height, r)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyFillState();
  PaintRect(&r);
  ApplyLineState();
  ::FrameRect(&r);
}

void VPainter::InvertRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  Rect r;
  if (!PortRect(x, y, width, height, r)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ::InvertRect(&r);
}

void VPainter::FrameOval(int32_t x, int32_t y, int32_t width, int32_t height) {
  Rect r;
  if (!PortRect(x, y, width, height, r)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyLineState();
  ::FrameOval(&r);
}

void VPainter::FillOval(int32_t x, int32_t y, int32_t width, int32_t height) {
  Rect r;
  if (!PortRect(x, y, width, height, r)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyFillState();
  PaintOval(&r);
}

void VPainter::FillShapeRectDimmed(int32_t x, int32_t y, int32_t width, int32_t height) {
  Rect r;
  if (!PortRect(x, y, width, height, r)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  static const Pattern kDimmed{{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}};
  RGBColor back = ToRGB(GetLookColor(0)), fore = ToRGB(GetLookColor(2));
  RGBColor oldBack;
  ::GetBackColor(&oldBack);
  RGBBackColor(&back);
  RGBForeColor(&fore);
  PenPat(&kDimmed);
  PenMode(patCopy);
  fPenChanged = true;
  PaintRect(&r);
  RGBBackColor(&oldBack);
  // Every pen state must reach the port again.
  fPortFore = 0xFFFFFFFF;
  fLineDirty = fFillDirty = true;
}

void VPainter::DrawPicture(const VPicture& picture) {
  VImageData* data = picture.GetPictureData();
  if (fPort == nullptr || data == nullptr || !data->HasData()) return;
  // Framework data draws through its native picture (made once per drawing here).
  Handle own = nullptr;
  Handle pict = data->GetDataKind() == kPictKind_Handle ? data->GetHandle() : nullptr;
  if (pict == nullptr) {
    auto* pictData = dynamic_cast<VPictData*>(data);
    own = pictData != nullptr ? pictData->NewPICTHandle() : nullptr;
    pict = own;
  }
  if (pict == nullptr) return;
  Rect frame;
  QDGetPictureBounds(reinterpret_cast<PicHandle>(pict), &frame);
  const int64_t pw = int64_t(frame.right) - frame.left, ph = int64_t(frame.bottom) - frame.top;
  const int64_t bx = int64_t(picture.GetLeft()) + fOriginX, by = int64_t(picture.GetTop()) + fOriginY;
  const int64_t bw = picture.GetWidth(), bh = picture.GetHeight();
  if (pw > 0 && ph > 0 && bw > 0 && bh > 0) {
    const int16_t mode = picture.GetDisplayMode();
    int64_t x = bx, y = by, w = pw, h = ph;
    if (mode == 2) {
      x = bx + ((bw - pw) >> 1), y = by + ((bh - ph) >> 1);
    } else if (mode == 4 || mode == 6) {
      const double f = std::min(double(bh) / double(ph), double(bw) / double(pw));
      w = int64_t(double(pw) * f), h = int64_t(double(ph) * f);
      if (mode == 6) x = bx + ((bw - w) >> 1), y = by + ((bh - h) >> 1);
    } else if (mode == 5) {
      w = bw, h = bh;
    }
    FixPICTBeforeDrawing(pict);
    QDPortSaver saver(fPort);
    const bool printing = IsPrinting();
    if (printing) LineWidthComment(1, 1);
    // The clip: the painter's, cut to the picture's rectangle when the picture is tiled or
    // larger than its rectangle.
    Box clip = fClip;
    if (mode == 3 || ((mode == 1 || mode == 2) && (w > bw || h > bh))) {
      clip.left = int32_t(std::max<int64_t>(clip.left, bx)), clip.top = int32_t(std::max<int64_t>(clip.top, by));
      clip.right = int32_t(std::min<int64_t>(clip.right, bx + bw)), clip.bottom = int32_t(std::min<int64_t>(clip.bottom, by + bh));
    }
    Rect clipRect{Clamp16(clip.top), Clamp16(clip.left), Clamp16(std::max(clip.top, clip.bottom)),
                  Clamp16(std::max(clip.left, clip.right))};
    ClipRect(&clipRect);
    if (fClipRgn != nullptr) {
      if (RgnHandle cut = NewRgn()) {
        GetClip(cut);
        SectRgn(cut, fClipRgn, cut);
        SetClip(cut);
        DisposeRgn(cut);
      }
    }
    auto draw = [&](int64_t left, int64_t top) {
      Rect r{Clamp16(top), Clamp16(left), Clamp16(top + h), Clamp16(left + w)};
      ::DrawPicture(reinterpret_cast<PicHandle>(pict), &r);
    };
    if (mode == 3) {
      const int64_t columns = bw / pw + 1, rows = bh / ph + 1;
      for (int64_t row = 0; row < rows; ++row)
        for (int64_t column = 0; column < columns; ++column) draw(bx + column * pw, by + row * ph);
    } else if (w > 0 && h > 0) {
      draw(x, y);
    }
    ApplyClip();
    // The picture's own colours and pen may have reached the port.
    fPortFore = fPortBack = 0xFFFFFFFF;
    fLineDirty = fFillDirty = fEraseDirty = true;
    // Printing: the next line's width comment must follow the picture's.
    if (printing) ApplyLineState();
  }
  if (own != nullptr) DisposeHandle(own);
}

void VPainter::InvertRegion(VRegion& region) {
  RgnHandle rgn = region.GetRgn();
  if (fPort == nullptr || rgn == nullptr) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  const int16_t dx = Clamp16(int64_t(region.GetOriginX()) + fOriginX);
  const int16_t dy = Clamp16(int64_t(region.GetOriginY()) + fOriginY);
  OffsetRgn(rgn, dx, dy);
  InvertRgn(rgn);
  OffsetRgn(rgn, int16_t(-dx), int16_t(-dy));
}

void VPainter::PushOrigin(int32_t dx, int32_t dy) {
  fOrigins.push_back(fOriginX);
  fOrigins.push_back(fOriginY);
  fOriginX = ClampOrigin(int64_t(fOriginX) + dx);
  fOriginY = ClampOrigin(int64_t(fOriginY) + dy);
}

void VPainter::PopOrigin() {
  if (fOrigins.size() < 2) return;
  fOriginY = fOrigins.back();
  fOrigins.pop_back();
  fOriginX = fOrigins.back();
  fOrigins.pop_back();
}

void VPainter::PushClip(int32_t x, int32_t y, int32_t width, int32_t height) {
  RgnHandle region = nullptr;
  if (fClipRgn != nullptr && (region = NewRgn()) != nullptr) CopyRgn(fClipRgn, region);
  fClips.push_back({fClip, region});
  int64_t left = int64_t(x) + fOriginX, top = int64_t(y) + fOriginY;
  fClip.left = Clamp(std::max<int64_t>(left, fClip.left));
  fClip.top = Clamp(std::max<int64_t>(top, fClip.top));
  fClip.right = Clamp(std::min<int64_t>(left + std::max(width, 0), fClip.right));
  fClip.bottom = Clamp(std::min<int64_t>(top + std::max(height, 0), fClip.bottom));
}

void VPainter::PopClip() {
  if (fClips.empty()) return;
  DropClipRgn();
  fClip = fClips.back().first;
  fClipRgn = fClips.back().second;
  fClips.pop_back();
}

VFontBuffer::VFontBuffer(uint32_t serialNumber, int16_t id, int16_t pointSize, uint8_t face)
    : lastUse(uint32_t(TickCount())), fontId(id), size(pointSize), style(face), serial(serialNumber) {}

VFontBuffer::~VFontBuffer() {
  for (uint16_t* page : fPages) std::free(page);
}

uint16_t* VFontBuffer::Entry(char16_t character) {
  uint16_t*& page = fPages[character >> 8];
  if (page == nullptr) {
    page = static_cast<uint16_t*>(std::malloc(256 * sizeof(uint16_t)));
    if (page == nullptr) return nullptr;
    std::fill(page, page + 256, uint16_t(0xFFFF));
  }
  return &page[character & 0xFF];
}

void VPainter::SetFontName(const std::string& name) {
  if (name == fFontName) return;
  fFontName = name.substr(0, 80);
  fFontId = -1;
  fTextFlags = kTextAllFlags;
}

void VPainter::SetFontSize(double size) {
  if (size == fFontSize) return;
  fFontSize = size;
  fTextFlags = kTextAllFlags;
}

void VPainter::SetStyle(uint8_t style) {
  if (style == fStyle) return;
  fStyle = style;
  fTextFlags = kTextAllFlags;
}

void VPainter::SetFontFromLook(int32_t index) {
  std::string name = "Geneva";
  int16_t size = 9;
  uint8_t isBold = 0, isItalic = 0;
  if (VLookHandler* handler = GetLookHandler()) {
    QDPortSaver saver(fPort);
    uint8_t found[256] = {};
    int16_t foundSize = 0;
    uint8_t b = 0, i = 0;
    if (handler->GetFont(fPort, index, found, &foundSize, &b, &i) && found[0] != 0) {
      name.assign(reinterpret_cast<const char*>(found + 1), found[0]);
      size = foundSize > 0 ? foundSize : int16_t(12);
      isBold = b, isItalic = i;
    }
  }
  SetFontName(name);
  SetFontSize(size);
  SetPlainStyle();
  SetBold(isBold != 0);
  SetItalic(isItalic != 0);
}

void VPainter::SetFont(const std::string& name, int16_t size, int16_t style) {
  SetFontName(name.empty() ? std::string("Geneva") : name);
  SetFontSize(size <= 0 ? 12 : size);
  SetStyle(uint8_t(style & 0x7F));
}

void VPainter::PushFont() {
  fFontStack.push_back(LookUpFontId());
  fFontStack.push_back(fFontSize);
  fFontStack.push_back(fStyle);
}

void VPainter::PopFont() {
  if (fFontStack.size() < 3) return;
  fStyle = uint8_t(fFontStack.back());
  fFontStack.pop_back();
  fFontSize = fFontStack.back();
  fFontStack.pop_back();
  fFontId = int16_t(fFontStack.back());
  fFontStack.pop_back();
  Str255 name = {};
  ::GetFontName(fFontId, name);
  fFontName.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  fTextFlags = kTextAllFlags;
}

int16_t VPainter::LookUpFontId() {
  if (fFontId == -1) {
    Str255 name = {};
    CStringToPString(name, fFontName.c_str());
    GetFNum(name, &fFontId);
  }
  return fFontId;
}

void VPainter::ApplyTextState(uint16_t bits) {
  if (bits & kTextMeasureMetrics) bits |= kTextSetPortFont;
  if (bits & kTextSetPortFont) bits |= kTextRebuildBuffer;
  if (fTextFlags != 0) {
    if ((fTextFlags & bits & kTextRebuildBuffer) != 0) {
      LookUpFontId();
      fFontBuffer = std::make_unique<VFontBuffer>(fSerial, fFontId, int16_t(fFontSize), fStyle);
      ++fFontBufferBuilds;
      fTextFlags &= uint16_t(~kTextRebuildBuffer);
    }
    if ((fTextFlags & bits & kTextSetPortFont) != 0 && fPort != nullptr) {
      QDPortSaver saver(fPort);
      TextFont(LookUpFontId());
      TextSize(int16_t(fFontSize));
      TextFace(fStyle);
      fTextFlags &= uint16_t(~kTextSetPortFont);
    }
    if ((bits & kTextMeasureMetrics) != 0 && fFontBuffer != nullptr && fFontBuffer->ascent <= 0 && fPort != nullptr) {
      QDPortSaver saver(fPort);
      FontInfo info{};
      GetFontInfo(&info);
      fFontBuffer->ascent = info.ascent;
      fFontBuffer->descent = info.descent;
      fFontBuffer->leading = info.leading;
      fTextFlags &= uint16_t(~kTextMeasureMetrics);
    }
  }
  if (fFontBuffer != nullptr) fFontBuffer->lastUse = uint32_t(TickCount());
}

void VPainter::ApplyFont() {
  ApplyTextState(kTextSetPortFont);
  if (gfx::Canvas* canvas = GetPortCanvas(fPort)) canvas->text.mode = srcOr;
}

int16_t VPainter::GetFontAscent() {
  ApplyTextState(kTextAllFlags);
  return fFontBuffer != nullptr && fPort != nullptr ? fFontBuffer->ascent : int16_t(0);
}

int16_t VPainter::GetFontDescent() {
  ApplyTextState(kTextAllFlags);
  return fFontBuffer != nullptr && fPort != nullptr ? fFontBuffer->descent : int16_t(0);
}

int16_t VPainter::GetLineHeight() {
  ApplyTextState(kTextAllFlags);
  if (fFontBuffer == nullptr || fPort == nullptr) return 0;
  return int16_t(fFontBuffer->ascent + fFontBuffer->descent + fFontBuffer->leading);
}

bool VPainter::GetFontBufferFlag() {
  ApplyTextState(kTextAllFlags);
  return fFontBuffer != nullptr && fFontBuffer->flag != 0;
}

std::string VPainter::ToSystemBytes(const void* buffer, int32_t length, int16_t kind) {
  if (buffer == nullptr || length <= 0) return {};
  if (kind == kPainterMacText) return std::string(static_cast<const char*>(buffer), size_t(length));
  std::string out(size_t(length) * 2 + 8, '\0');
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
  const uint8_t* end = dst + out.size();
  if (kind == kPainterUniText) {
    const char16_t* src = static_cast<const char16_t*>(buffer);
    IntlUnicodeToBytes(nullptr, src, dst, end, length);
  } else {
    const uint8_t* src = static_cast<const uint8_t*>(buffer);
    IntlWinToMacBytes(src, dst, end, length);
  }
  out.resize(size_t(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

std::u16string VPainter::ToUnits(const void* buffer, int32_t length, int16_t kind) {
  if (buffer == nullptr || length <= 0) return {};
  if (kind == kPainterUniText) return std::u16string(static_cast<const char16_t*>(buffer), size_t(length));
  std::u16string out(size_t(length) * 2 + 2, u'\0');
  const uint8_t* src = static_cast<const uint8_t*>(buffer);
  char16_t* dst = out.data();
  if (kind == kPainterWinText)
    IntlWinBytesToUnicode(nullptr, src, dst, out.data() + out.size(), length);
  else
    IntlBytesToUnicode(nullptr, src, dst, out.data() + out.size(), length);
  out.resize(size_t(dst - out.data()));
  return out;
}

namespace {
// Font ids whose leading double quote is measured and drawn alone.
bool QuoteAloneFont(int16_t id) {
  return id == -31647 || id == -31551 || id == -29759 || id == -28767 || id == -28671;
}
}  // namespace

// The width of UTF-16 text laid out as one run, fractional origins.
double VPainter::UnitsWidth(std::u16string_view units) {
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (canvas == nullptr || units.empty()) return 0;
  ApplyTextState(kTextSetPortFont);
  double width = 0;
  if (units.front() == u'"' && QuoteAloneFont(GetPortTextFont(fPort))) {
    width = canvas->textWidth(units.substr(0, 1));
    units.remove_prefix(1);
  }
  return width + canvas->textWidth(units);
}

double VPainter::MeasureText(const void* buffer, int32_t length, int16_t kind) {
  if (buffer == nullptr || length <= 0 || fPort == nullptr) return 0;
  if (fUseATSUI) return UnitsWidth(ToUnits(buffer, length, kind));
  QDPortSaver saver(fPort);
  ApplyTextState(kTextSetPortFont);
  std::string bytes = ToSystemBytes(buffer, length, kind);
  return TextWidth(bytes.data(), 0, int16_t(std::min<size_t>(bytes.size(), 32767)));
}

double VPainter::GetTextWidth(const VString& text) {
  std::u16string units = PainterUnitsOf(text);
  return MeasureText(units.data(), int32_t(units.size()), kPainterUniText);
}

double VPainter::GetCharWidth(uint8_t character) { return MeasureText(&character, 1, kPainterMacText); }

double VPainter::GetUniCharWidth(char16_t character) {
  if (fUseATSUI) return MeasureText(&character, 1, kPainterUniText);
  ApplyTextState(kTextRebuildBuffer);
  uint16_t* entry = fFontBuffer != nullptr ? fFontBuffer->Entry(character) : nullptr;
  if (entry == nullptr) return 0;
  if (*entry == 0xFFFF) {
    if (fPort == nullptr) return 0;
    ApplyTextState(kTextSetPortFont);
    uint8_t bytes[8] = {};
    const char16_t* src = &character;
    uint8_t* dst = bytes;
    IntlUniCharToBytes(nullptr, src, dst);
    QDPortSaver saver(fPort);
    *entry = uint16_t(TextWidth(bytes, 0, int16_t(dst - bytes)));
  }
  return *entry;
}

void VPainter::PushTextPosition() {
  fTextPositions.push_back(int32_t(fTextX));
  fTextPositions.push_back(int32_t(fTextY));
  fTextPositions.push_back(0);
}

void VPainter::PopTextPosition() {
  if (fTextPositions.size() < 3) return;
  fTextPositions.pop_back();
  fTextY = fTextPositions.back();
  fTextPositions.pop_back();
  fTextX = fTextPositions.back();
  fTextPositions.pop_back();
}

void VPainter::DrawText(const VString& text) {
  std::u16string units = PainterUnitsOf(text);
  DrawTextBytes(units.data(), int32_t(units.size()), kPainterUniText);
}

void VPainter::DrawText(const VString& text, int32_t x, int32_t baseline) {
  MoveTo(x, baseline);
  DrawText(text);
}

void VPainter::DrawTextBytes(const void* buffer, int32_t length, int16_t kind) {
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (canvas == nullptr || buffer == nullptr || length <= 0) return;
  if (fClip.left >= fClip.right || fClip.top >= fClip.bottom) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyFont();
  RGBColor c = ToRGB(fText);
  canvas->fore = gfx::RGB16{c.red, c.green, c.blue};
  fPortFore = fText;
  const int16_t penX = C16(int64_t(fTextX) + fOriginX), penY = C16(int64_t(fTextY) + fOriginY);
  if (fUseATSUI && fTextAngle == 0) {
    std::u16string units = ToUnits(buffer, length, kind);
    std::u16string_view rest = units;
    ::MoveTo(penX, penY);
    if (!rest.empty() && rest.front() == u'"' && QuoteAloneFont(GetPortTextFont(fPort))) {
      canvas->drawText(rest.substr(0, 1));
      fTextX += canvas->textWidth(rest.substr(0, 1));
      rest.remove_prefix(1);
    }
    const int32_t width = canvas->textWidth(rest);
    canvas->drawText(rest);
    fTextX += width;
    return;
  }
  std::string bytes = ToSystemBytes(buffer, length, kind);
  if (fTextAngle != 0 && DrawRotated(bytes)) return;
  ::MoveTo(penX, penY);
  ::DrawText(bytes.data(), 0, int16_t(std::min<size_t>(bytes.size(), 32767)));
  Point pen{};
  GetPen(&pen);
  fTextX = double(pen.h) - fOriginX;
  fTextY = double(pen.v) - fOriginY;
}

namespace {
// The rotation image; kept in the look table while the library runs, so shutdown disposes it.
class VRotationWorld : public VObject {
 public:
  explicit VRotationWorld(GWorldPtr world) : fWorld(world) {}
  ~VRotationWorld() override { DisposeGWorld(fWorld); }
  GWorldPtr fWorld;
};
VObject* gRotationOutsideLibrary = nullptr;

VObject*& RotationSlot() {
  return gLookHandlers != nullptr ? gLookHandlers->offscreen : gRotationOutsideLibrary;
}
}  // namespace

void DisposeRotationWorld() {
  VObject*& slot = RotationSlot();
  delete slot;
  slot = nullptr;
}

bool VPainter::DrawRotated(const std::string& bytes) {
  gfx::Canvas* target = GetPortCanvas(fPort);
  if (target == nullptr || fFontBuffer == nullptr) return false;
  ApplyTextState(kTextAllFlags);
  ApplyFillState();
  const int16_t count = int16_t(std::min<size_t>(bytes.size(), 32767));
  const int32_t width = TextWidth(bytes.data(), 0, count);
  const int32_t ascent = fFontBuffer->ascent, height = fFontBuffer->ascent + fFontBuffer->descent;
  DisposeRotationWorld();
  Rect r{0, 0, int16_t(std::clamp(height, 0, 32767)), int16_t(std::clamp(width, 0, 32767))};
  if (width <= 0 || height <= 0) return false;
  GWorldPtr rotationWorld = nullptr;
  if (NewGWorld(&rotationWorld, 32, &r, nullptr, nullptr, 4) != noErr || rotationWorld == nullptr) return false;
  RotationSlot() = new VRotationWorld(rotationWorld);
  CGrafPtr oldPort = nullptr;
  GDHandle oldDevice = nullptr;
  GetGWorld(&oldPort, &oldDevice);
  GetPortCanvas(rotationWorld)->engine = target->engine;
  SetGWorld(rotationWorld, nullptr);
  TextFont(LookUpFontId());
  TextSize(int16_t(fFontSize));
  TextFace(fStyle);
  RGBColor back = ToRGB(fBack == 0xFFFFFFFF ? 0xFFFFFF : fBack), text = ToRGB(fText);
  RGBBackColor(&back);
  RGBForeColor(&text);
  ::EraseRect(&r);
  gfx::Surface& source = GetPortCanvas(rotationWorld)->surface();
  source.flushCairo();
  const uint32_t blank = source.row(0)[0];
  ::MoveTo(0, int16_t(ascent));
  ::DrawText(bytes.data(), 0, count);
  SetGWorld(oldPort, oldDevice);
  source.flushCairo();

  double angle = std::fmod(double(fTextAngle), 360.0);
  if (angle < 0) angle += 360.0;
  double rad = angle * 3.14159265358979323846 / 180.0, c = std::cos(rad), s = std::sin(rad);
  for (double right : {90.0, 180.0, 270.0, 0.0, 360.0}) {
    if (std::fabs(angle - right) < 0.01) {
      c = std::round(std::cos(right * 3.14159265358979323846 / 180.0));
      s = std::round(std::sin(right * 3.14159265358979323846 / 180.0));
    }
  }
  const double penX = double(Clamp(int64_t(fTextX) + fOriginX)), penY = double(Clamp(int64_t(fTextY) + fOriginY));
  // Bounding box of the turned image: (dx, dy) from the baseline start goes to (dx c + dy s, -dx s + dy c).
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (double dx : {0.0, double(width)}) {
    for (double dy : {double(-ascent), double(height - ascent)}) {
      const double x = dx * c + dy * s, y = -dx * s + dy * c;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  gfx::Surface& dest = target->surface();
  dest.flushCairo();
  const int64_t left = std::max<int64_t>({int64_t(std::floor(penX + minX)), fClip.left, 0});
  const int64_t top = std::max<int64_t>({int64_t(std::floor(penY + minY)), fClip.top, 0});
  const int64_t right = std::min<int64_t>({int64_t(std::ceil(penX + maxX)), fClip.right, dest.width()});
  const int64_t bottom = std::min<int64_t>({int64_t(std::ceil(penY + maxY)), fClip.bottom, dest.height()});
  for (int64_t y = top; y < bottom; ++y) {
    uint32_t* row = dest.row(int32_t(y));
    for (int64_t x = left; x < right; ++x) {
      const double ox = double(x) + 0.5 - penX, oy = double(y) + 0.5 - penY;
      const double dx = ox * c - oy * s, dy = ox * s + oy * c;
      const int64_t sx = int64_t(std::floor(dx)), sy = int64_t(std::floor(dy)) + ascent;
      if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
      const uint32_t pixel = source.row(int32_t(sy))[sx];
      if (pixel != blank) row[x] = pixel;
    }
  }
  dest.markDirty();
  return true;
}

void VPainter::TextBoxInRect(const std::string& bytes, const Rect& box, int16_t justification) {
  if (fFontBuffer == nullptr) return;
  const int32_t width = box.right - box.left;
  const int32_t lineHeight = fFontBuffer->ascent + fFontBuffer->descent + fFontBuffer->leading;
  const Box saved = fClip;
  fClip.left = std::max<int32_t>(fClip.left, box.left), fClip.top = std::max<int32_t>(fClip.top, box.top);
  fClip.right = std::min<int32_t>(fClip.right, box.right), fClip.bottom = std::min<int32_t>(fClip.bottom, box.bottom);
  ApplyClip();
  auto measure = [](const std::string& s, size_t from, size_t to) {
    return int32_t(TextWidth(s.data(), int16_t(from), int16_t(std::min<size_t>(to - from, 32767))));
  };
  size_t start = 0;
  int32_t baseline = box.top + fFontBuffer->ascent;
  while (start < bytes.size() && baseline - fFontBuffer->ascent < box.bottom && start < 32767) {
    // The longest run of whole words that fits, at least one character.
    size_t end = start, fit = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
      size_t next = end;
      while (next < bytes.size() && bytes[next] == ' ') ++next;
      while (next < bytes.size() && bytes[next] != ' ' && bytes[next] != '\r' && bytes[next] != '\n') ++next;
      if (measure(bytes, start, next) > width && fit > start) break;
      fit = end = next;
      if (measure(bytes, start, next) > width) break;
    }
    if (fit == start) fit = std::min(bytes.size(), start + 1);
    size_t shown = fit;
    while (shown > start && bytes[shown - 1] == ' ') --shown;
    const int32_t lineWidth = measure(bytes, start, shown);
    int32_t x = box.left;
    if (justification == 1) x += (width - lineWidth) / 2;
    if (justification == -1) x += width - lineWidth;
    ::MoveTo(int16_t(x), int16_t(std::min(baseline, 32767)));
    ::DrawText(bytes.data(), int16_t(start), int16_t(shown - start));
    start = fit;
    if (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
    while (start < bytes.size() && bytes[start] == ' ') ++start;
    baseline += lineHeight;
  }
  fClip = saved;
  ApplyClip();
}

void VPainter::PrepareTextBox() {
  ApplyClip();
  ApplyFont();
  ApplyTextState(kTextAllFlags);
  RGBColor c = ToRGB(fText);
  GetPortCanvas(fPort)->fore = gfx::RGB16{c.red, c.green, c.blue};
  fPortFore = fText;
}

void VPainter::DrawTextBoxInShape(const VString& text, int16_t horizontal, int16_t vertical, const VShape& shape,
                                  bool theme) {
  DrawTextBox(text, horizontal, vertical, shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight(), theme);
}

void VPainter::DrawTextInRect(const void* buffer, int32_t length, const Rect& rect, int16_t justification, bool rotate,
                              const Rect& clip) {
  if (fPort == nullptr || buffer == nullptr || length <= 0) return;
  std::string bytes(static_cast<const char*>(buffer), size_t(length));
  QDPortSaver saver(fPort);
  PrepareTextBox();
  if (rotate && fTextAngle != 0) {
    // The lines go into an image of the rectangle's size turned about its top-left corner.
    const Box saved = fClip;
    if (!EmptyRect(&clip)) {
      fClip.left = std::max<int32_t>(fClip.left, clip.left), fClip.top = std::max<int32_t>(fClip.top, clip.top);
      fClip.right = std::min<int32_t>(fClip.right, clip.right);
      fClip.bottom = std::min<int32_t>(fClip.bottom, clip.bottom);
    }
    const double x = fTextX, y = fTextY;
    fTextX = double(rect.left) - fOriginX;
    fTextY = double(rect.top) - fOriginY + fFontBuffer->ascent;
    size_t start = 0;
    const int32_t lineHeight = fFontBuffer->ascent + fFontBuffer->descent + fFontBuffer->leading;
    // One rotated line per paragraph; lines move down the turned rectangle.
    const double rad = double(fTextAngle) * 3.14159265358979323846 / 180.0;
    const double baseX = fTextX, baseY = fTextY;
    for (int line = 0; start <= bytes.size(); ++line) {
      size_t end = bytes.find_first_of("\r\n", start);
      if (end == std::string::npos) end = bytes.size();
      fTextX = baseX + std::round(line * lineHeight * std::sin(rad));
      fTextY = baseY + std::round(line * lineHeight * std::cos(rad));
      if (end > start) DrawRotated(bytes.substr(start, end - start));
      start = end + 1;
    }
    fTextX = x, fTextY = y;
    fClip = saved;
    ApplyClip();
    return;
  }
  Rect box{C16(rect.top), C16(rect.left), C16(rect.bottom), C16(rect.right)};
  TextBoxInRect(bytes, box, justification);
}

void VPainter::GetTextBlock(int16_t vertical, int32_t y, int32_t height, int32_t textWidth, int32_t width,
                            int32_t lineHeight, int32_t& top, int32_t& blockHeight) {
  // A text that fits takes one line; a wider one takes the box when two lines fill it.
  int32_t expected = textWidth > width ? height : lineHeight;
  if (2 * lineHeight < height && textWidth > width && width > 0) expected = lineHeight * (textWidth / width + 1);
  blockHeight = std::min(height, expected);
  top = y;
  if ((vertical == 1 || vertical == 3) && blockHeight < height) top += (height - blockHeight) / 2;
  if (vertical == 2) top += height - blockHeight;
}

void VPainter::DrawTextBox(const VString& text, int16_t horizontal, int16_t vertical, int32_t x, int32_t y,
                           int32_t width, int32_t height, bool theme) {
  if (width <= 0 || height <= 0 || fPort == nullptr) return;
  std::u16string units = PainterUnitsOf(text);
  if (units.empty()) return;
  std::string bytes = ToSystemBytes(units.data(), int32_t(units.size()), kPainterUniText);
  QDPortSaver saver(fPort);
  PrepareTextBox();
  const int32_t textWidth = TextWidth(bytes.data(), 0, int16_t(std::min<size_t>(bytes.size(), 32767)));
  const int32_t lineHeight = fFontBuffer->ascent + fFontBuffer->descent + fFontBuffer->leading;
  const bool centred = horizontal == 1 || horizontal == 3;
  const int16_t justification = centred ? int16_t(1) : horizontal == 2 ? int16_t(-1) : int16_t(0);
  if (theme) {
    // One line in the port's font, cut at the end to the box.
    std::u16string shown = units;
    int16_t shownWidth = 0, shownHeight = 0;
    GetThemeTextDimensions(shown.data(), int32_t(shown.size()), kThemeCurrentPortFont,
                                kThemeStateActive, &shownWidth, &shownHeight);
    if (shownWidth > width) {
      TruncateThemeText(shown, kThemeCurrentPortFont, kThemeStateActive,
                             int16_t(std::min(width, 32767)), nullptr);
      GetThemeTextDimensions(shown.data(), int32_t(shown.size()), kThemeCurrentPortFont,
                                  kThemeStateActive, &shownWidth, &shownHeight);
    }
    int64_t left = int64_t(x) + fOriginX, top = int64_t(y) + fOriginY;
    if (centred) left += (width - shownWidth) / 2;
    if (horizontal == 2) left += width - shownWidth;
    if (vertical == 1 || vertical == 3) top += (height - shownHeight) / 2;
    if (vertical == 2) top += height - shownHeight;
    Rect box{C16(top), C16(left), C16(top + height), C16(left + width)};
    DrawThemeTextBox(shown.data(), int32_t(shown.size()), kThemeCurrentPortFont, kThemeStateActive,
                          &box, 0);
    return;
  }
  int32_t top = 0, blockHeight = 0;
  GetTextBlock(vertical, y, height, textWidth, width, lineHeight, top, blockHeight);
  const int64_t left = int64_t(x) + fOriginX, portTop = int64_t(top) + fOriginY;
  Rect box{C16(portTop), C16(left), C16(portTop + blockHeight), C16(left + width)};
  if (IsPrinting()) ::EraseRect(&box);
  TextBoxInRect(bytes, box, justification);
}

void VPainter::DrawLookBox(int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                           const VString* label, intptr_t extra) {
  if (VLookHandler* handler = GetLookHandler()) {
    if (handler->DrawPart(*this, part, state, x, y, width, height, label, extra)) return;
  }
  SetFillColor(GetLookColor(0));
  FillRect(x, y, width, height);
  SetPenColor(GetLookColor(10));
  FrameRect(x, y, width, height);
  if (label != nullptr) {
    SetTextColor(GetLookColor(10));
    DrawTextBox(*label, 0, 1, x, y, width, height, false);
  }
}

}  // namespace oldmosa

namespace oldmosa {

namespace {

// A BitMap record followed by its bits in one handle, pointed at its bits (the handle is locked by
// the caller for the time of the copy).
BitMap BitsOf(Handle h) {
  BitMap map{};
  std::memcpy(&map, *h, sizeof(map));
  map.baseAddr = *h + sizeof(BitMap);
  return map;
}

// Colour table changes of the darkened and dimmed icons.
void DarkenEntry(RGBColor& c) {
  int32_t ch[3] = {c.red / 2, c.green / 2, c.blue / 2};
  const int32_t r = ch[0], g = ch[1], b = ch[2];
  if (!(std::abs(r - g) <= 511 && std::abs(r - b) <= 511)) {
    int kept = std::abs(r - g) <= 511 ? 1 : (r > g ? 0 : 1);
    if (b - ch[kept] > 511) kept = 2;
    for (int i = 0; i < 3; ++i)
      if (i != kept) ch[i] /= 2;
  }
  c = RGBColor{uint16_t(ch[0]), uint16_t(ch[1]), uint16_t(ch[2])};
}

void DimEntry(RGBColor& c) {
  c = RGBColor{uint16_t((uint32_t(c.red) + 0xFFFF) / 2), uint16_t((uint32_t(c.green) + 0xFFFF) / 2),
               uint16_t((uint32_t(c.blue) + 0xFFFF) / 2)};
}

int16_t CopyModeOf(int16_t mode) {
  if (mode >= 0 && mode <= 7) return mode;
  if (mode == 8) return transparent;
  if (mode == 10) return blend;
  return srcCopy;
}

// Saves the current port's colours and puts them back.
class PortColours {
 public:
  PortColours() {
    GetForeColor(&fore_);
    ::GetBackColor(&back_);
  }
  ~PortColours() {
    RGBForeColor(&fore_);
    RGBBackColor(&back_);
  }
  PortColours(const PortColours&) = delete;
  PortColours& operator=(const PortColours&) = delete;

 private:
  RGBColor fore_{}, back_{};
};

}  // namespace

void VPainter::DrawIcon(const VIcon& icon, int16_t mode) {
  Handle maskH = icon.GetMaskBits(), bitsH = icon.GetIconBits(), pixH = icon.GetPixels();
  if (fPort == nullptr || maskH == nullptr || bitsH == nullptr || pixH == nullptr) return;
  if (mode < 0 || mode > 3) return;
  Rect dst;
  if (!PortRect(icon.GetLeft(), icon.GetTop(), icon.GetWidth(), icon.GetHeight(), dst)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  PortColours colours;
  RGBColor fore = ToRGB(GetLookColor(10)), back = ToRGB(GetLookColor(0));
  RGBForeColor(&fore);
  RGBBackColor(&back);
  HLock(maskH), HLock(bitsH), HLock(pixH);
  const BitMap* portBits = GetPortBitMapForCopyBits(fPort);
  if (mode == 3) {
    BitMap bits = BitsOf(bitsH);
    CopyBits(&bits, portBits, &bits.bounds, &dst, srcBic, nullptr);
  } else {
    BitMap mask = BitsOf(maskH);
    CopyBits(&mask, portBits, &mask.bounds, &dst, srcOr, nullptr);
    CopyBits(&mask, portBits, &mask.bounds, &dst, srcXor, nullptr);
    auto* pm = reinterpret_cast<PixMap*>(*pixH);
    pm->baseAddr = *pixH + sizeof(PixMap);
    CTabHandle own = pm->pmTable;
    Handle copy = nullptr;
    if (mode != 0 && own != nullptr) {
      copy = reinterpret_cast<Handle>(own);
      if (HandToHand(&copy) != noErr) copy = nullptr;
      if (copy != nullptr) {
        auto* table = reinterpret_cast<ColorTable*>(*copy);
        for (int32_t i = 0; i <= table->ctSize; ++i) {
          if (mode == 2) DimEntry(table->ctTable[i].rgb);
          else DarkenEntry(table->ctTable[i].rgb);
        }
        pm->pmTable = reinterpret_cast<CTabHandle>(copy);
      }
    }
    CopyBits(reinterpret_cast<const BitMap*>(pm), portBits, &pm->bounds, &dst, transparent, nullptr);
    pm->pmTable = own;
    pm->baseAddr = nullptr;
    if (copy != nullptr) DisposeHandle(copy);
  }
  HUnlock(maskH), HUnlock(bitsH), HUnlock(pixH);
  // The port's foreground changed under the caches.
  fPortFore = 0xFFFFFFFF;
  fLineDirty = fFillDirty = true;
}

void VPainter::CopyBitsTo(const VShape& source, VPainter& destination, const VShape& destinationShape, int16_t mode) {
  if (fPort == nullptr || destination.fPort == nullptr) return;
  Rect src, dst;
  if (!PortRect(source.GetLeft(), source.GetTop(), source.GetWidth(), source.GetHeight(), src)) return;
  if (!destination.PortRect(destinationShape.GetLeft(), destinationShape.GetTop(), destinationShape.GetWidth(),
                            destinationShape.GetHeight(), dst))
    return;
  QDPortSaver saver(destination.fPort);
  destination.ApplyClip();
  PortColours colours;
  RGBColor back = ToRGB(fCopyBack), fore = ToRGB(fCopyFore);
  RGBBackColor(&back);
  RGBForeColor(&fore);
  gfx::Canvas* canvas = GetPortCanvas(destination.fPort);
  const gfx::RGB16 op = canvas != nullptr ? canvas->opColor : gfx::RGB16{};
  const int16_t qdMode = CopyModeOf(mode);
  if (qdMode == blend) {
    RGBColor grey{uint16_t(fBlendWeight * 257), uint16_t(fBlendWeight * 257), uint16_t(fBlendWeight * 257)};
    OpColor(&grey);
  }
  CopyBits(GetPortBitMapForCopyBits(fPort), GetPortBitMapForCopyBits(destination.fPort), &src, &dst, qdMode, nullptr);
  if (canvas != nullptr) canvas->opColor = op;
  destination.fPortFore = 0xFFFFFFFF;
  destination.fLineDirty = destination.fFillDirty = true;
}

void VPainter::FillSeed(int32_t x, int32_t y, uint32_t color, const uint8_t* pattern) {
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (canvas == nullptr) return;
  Rect bounds;
  GetPortBounds(fPort, &bounds);
  const int32_t width = int32_t(bounds.right) - bounds.left, height = int32_t(bounds.bottom) - bounds.top;
  if (width <= 0 || height <= 0) return;
  const int64_t sx = int64_t(x) + fOriginX - bounds.left, sy = int64_t(y) + fOriginY - bounds.top;
  if (sx < 0 || sy < 0 || sx >= width || sy >= height) return;
  const int32_t rowBytes = ((width + 15) / 16) * 2;
  std::vector<uint8_t> mask(size_t(rowBytes) * size_t(height), 0);
  std::vector<uint8_t> source;
  canvas->surface().flushCairo();
  auto at = [&](int32_t px, int32_t py) { return canvas->pixelAt(px + bounds.left, py + bounds.top) & 0xFFFFFF; };
  const uint32_t seed = at(int32_t(sx), int32_t(sy));
  auto isSet = [&](int32_t px, int32_t py) { return (mask[size_t(py) * rowBytes + px / 8] >> (7 - px % 8)) & 1; };
  std::vector<std::pair<int32_t, int32_t>> stack{{int32_t(sx), int32_t(sy)}};
  while (!stack.empty()) {
    auto [px, py] = stack.back();
    stack.pop_back();
    if (px < 0 || py < 0 || px >= width || py >= height || isSet(px, py) || at(px, py) != seed) continue;
    mask[size_t(py) * rowBytes + px / 8] |= uint8_t(0x80 >> (px % 8));
    stack.push_back({px + 1, py});
    stack.push_back({px - 1, py});
    stack.push_back({px, py + 1});
    stack.push_back({px, py - 1});
  }
  if (pattern != nullptr) {
    // The pattern laid over the port's bounds, aligned to the port's origin.
    source.assign(mask.size(), 0);
    for (int32_t py = 0; py < height; ++py)
      for (int32_t px = 0; px < width; ++px) {
        const int32_t gx = px + bounds.left, gy = py + bounds.top;
        if ((pattern[gy & 7] >> (7 - (gx & 7))) & 1) source[size_t(py) * rowBytes + px / 8] |= uint8_t(0x80 >> (px % 8));
      }
  }
  BitMap maskMap{reinterpret_cast<Ptr>(mask.data()), int16_t(rowBytes), bounds};
  BitMap sourceMap{reinterpret_cast<Ptr>(pattern != nullptr ? source.data() : mask.data()), int16_t(rowBytes), bounds};
  QDPortSaver saver(fPort);
  ApplyClip();
  PortColours colours;
  RGBColor back = ToRGB(fCopyBack), fore = ToRGB(color);
  RGBBackColor(&back);
  RGBForeColor(&fore);
  CopyMask(&sourceMap, &maskMap, GetPortBitMapForCopyBits(fPort), &bounds, &bounds, &bounds);
  fPortFore = 0xFFFFFFFF;
  fLineDirty = fFillDirty = true;
}

}  // namespace oldmosa

namespace oldmosa {

void VPainter::ForgetPortState() {
  fPortFore = fPortBack = 0xFFFFFFFF;
  fTextFlags = kTextAllFlags;
  fLineDirty = fFillDirty = fEraseDirty = true;
}

void VPainter::AttachPort(CGrafPtr port) {
  ReleasePort(true);
  fPort = fAttachedPort = port;
  if (fPort == nullptr) return;
  fLineDirty = fFillDirty = fEraseDirty = true;
  fOriginX = fOriginY = 0;
  fLineDash = 0;
  // A pattern not yet set.
  static const Pattern kUnset{{0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78}};
  fLinePattern = fFillPattern = kUnset;
  fDrawingMode = fTextMode = 0;
  fBack = fFill = fPen = fText = 0xFFFFFFFF;
  fCopyBack = 0xFFFFFF;
  fCopyFore = 0;
  fPortFore = fPortBack = 0xFFFFFFFF;
  fGrowIconPending = false;
  // The new port gets the font at the next text operation.
  fTextFlags = kTextAllFlags;
  if (fUseLookDefaults) ApplyLookDefaults();
}

namespace {

// Black on white, a normal pen and a white background pattern on the current port.
void PortToNormal(bool backPattern) {
  RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  PenNormal();
  if (backPattern) {
    static const Pattern kWhite{{0, 0, 0, 0, 0, 0, 0, 0}};
    BackPat(&kWhite);
  }
}

}  // namespace

CGrafPtr VPainter::ReleasePort(bool forget) {
  CGrafPtr previous = fPort;
  if (fPort != nullptr) {
    SetPort(fPort);
    if (fUseLookDefaults) {
      PortToNormal(true);
      fPortFore = fPortBack = 0xFFFFFFFF;
      fLineDirty = fFillDirty = fEraseDirty = true;
    }
  }
  if (forget) fPort = fAttachedPort = nullptr;
  return previous;
}

void VPainter::FlushPort() {
  if (fPort != nullptr && QDIsPortBuffered(fPort)) QDFlushPortBuffer(fPort, nullptr);
}

void VPainter::Reset() {
  fOffscreenSaves.clear();
  fOrigins.clear();
  for (auto& saved : fSavedClips) {
    DisposeRgn(saved.port);
    if (saved.region != nullptr) DisposeRgn(saved.region);
  }
  fSavedClips.clear();
  for (auto& pushed : fClips)
    if (pushed.second != nullptr) DisposeRgn(pushed.second);
  fClips.clear();
  if (fPort != nullptr) {
    SetPort(fPort);
    PortToNormal(false);
  }
  fOriginX = fOriginY = 0;
  ForgetPortState();
}

void VPainter::ApplyLookDefaults() {
  if (fPort == nullptr) return;
  SetBackColor(GetLookColor(0));
  const uint32_t fore = GetLookColor(10);
  SetFillColor(fore);
  SetLineColor(fore);
  SetTextColor(fore);
  SetFillPattern(6);
  SetLinePattern(6);
  SetLineWidth(1.0);
  SetDrawingMode(0);
  SetFontFromLook(5);
  SetTextMode(1);
}

void VPainter::BeginDraw(CGrafPtr port) {
  if (fBeginDrawCount == 0 && !IsDrawingOffscreen()) {
    fUseLookDefaults = true;
    PushOrigin(-fOriginX, -fOriginY);
    AttachPort(port != nullptr ? port : fAttachedPort);
  }
  ++fBeginDrawCount;
}

void VPainter::EndDraw() {
  if (fBeginDrawCount <= 0) return;
  if (--fBeginDrawCount > 0) return;
  if (IsDrawingOffscreen()) return;
  ReleasePort(false);
  PopOrigin();
  fUseLookDefaults = false;
}

void VPainter::ApplyEraseState() {
  if (!fEraseDirty && fPortFore == fBack && fPortBack == fBack) return;
  static const Pattern kSolid{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  BackPat(&kSolid);
  PenPat(&kSolid);
  PenMode(patCopy);
  const int16_t size = Clamp16(int64_t(fLineWidth + 0.99));
  PenSize(size, size);
  RGBColor c = ToRGB(fBack);
  RGBBackColor(&c);
  RGBForeColor(&c);
  fPenChanged = true;
  fPortFore = fPortBack = fBack;
  fLineDirty = fFillDirty = true;
  fEraseDirty = false;
}

void VPainter::EraseRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  Rect r;
  if (!PortRect(x, y, width, height, r)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyEraseState();
  ::EraseRect(&r);
  // After the erase: an empty background pattern, the line colour on the port.
  static const Pattern kEmpty{{0, 0, 0, 0, 0, 0, 0, 0}};
  BackPat(&kEmpty);
  RGBColor c = ToRGB(fPen);
  RGBForeColor(&c);
  fPortFore = fPen;
}

void VPainter::EraseRegion(VRegion& region) {
  RgnHandle rgn = region.GetRgn();
  if (fPort == nullptr || rgn == nullptr) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyEraseState();
  const int16_t dx = Clamp16(int64_t(region.GetOriginX()) + fOriginX);
  const int16_t dy = Clamp16(int64_t(region.GetOriginY()) + fOriginY);
  OffsetRgn(rgn, dx, dy);
  EraseRgn(rgn);
  OffsetRgn(rgn, int16_t(-dx), int16_t(-dy));
}

void VPainter::SaveClip(bool reset) {
  if (fPort == nullptr) return;
  RgnHandle saved = NewRgn();
  if (saved == nullptr) return;
  GetPortClipRegion(fPort, saved);
  RgnHandle region = nullptr;
  if (fClipRgn != nullptr && (region = NewRgn()) != nullptr) CopyRgn(fClipRgn, region);
  fSavedClips.push_back({saved, fClip, region});
  if (reset) {
    DropClipRgn();
    Rect bounds;
    GetPortBounds(fPort, &bounds);
    fClip = Box{bounds.left, bounds.top, bounds.right, bounds.bottom};
    QDPortSaver saver(fPort);
    ClipRect(&bounds);
  }
}

void VPainter::RestoreClip() {
  if (fSavedClips.empty()) return;
  const SavedClip saved = fSavedClips.back();
  fSavedClips.pop_back();
  if (fPort != nullptr) SetPortClipRegion(fPort, saved.port);
  DropClipRgn();
  fClip = saved.box;
  fClipRgn = saved.region;
  DisposeRgn(saved.port);
}

}  // namespace oldmosa

namespace oldmosa {

namespace {
VPainterViewServices gViewServices;
}  // namespace

void SetPainterViewServices(const VPainterViewServices& services) { gViewServices = services; }
const VPainterViewServices& GetPainterViewServices() { return gViewServices; }

namespace {

// Inverts in highlight mode: bit 7 of the highlight mode byte cleared, the port black on white,
// and both put back afterwards.
template <typename Invert>
void InvertHilited(Invert invert) {
  const uint8_t mode = LMGetHiliteMode();
  RGBColor fore, back;
  GetForeColor(&fore);
  ::GetBackColor(&back);
  LMSetHiliteMode(uint8_t(mode & 0x7F));
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
  RGBBackColor(&white);
  RGBForeColor(&black);
  invert();
  LMSetHiliteMode(mode);
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

}  // namespace

void VPainter::HiliteRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  Rect r;
  if (!PortRect(x, y, width, height, r)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  InvertHilited([&] { ::InvertRect(&r); });
}

void VPainter::HiliteShapeRect(const VShape& shape) {
  HiliteRect(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight());
}

void VPainter::HiliteRegion(VRegion& region) {
  RgnHandle rgn = region.GetRgn();
  if (fPort == nullptr || rgn == nullptr) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  const int16_t dx = Clamp16(int64_t(region.GetOriginX()) + fOriginX);
  const int16_t dy = Clamp16(int64_t(region.GetOriginY()) + fOriginY);
  OffsetRgn(rgn, dx, dy);
  InvertHilited([&] { InvertRgn(rgn); });
  OffsetRgn(rgn, int16_t(-dx), int16_t(-dy));
}

void VPainter::ScrollRect(const VShape& shape, int32_t dx, int32_t dy) {
  if (fPort == nullptr) return;
  const int16_t h = int16_t(dx), v = int16_t(dy);
  int64_t left = int64_t(shape.GetLeft()) + fOriginX, top = int64_t(shape.GetTop()) + fOriginY;
  int64_t right = left + shape.GetWidth(), bottom = top + shape.GetHeight();
  // Widened on the side the content moves to.
  if (h <= 0) left += h;
  else right += h;
  if (v <= 0) top += v;
  else bottom += v;
  Rect r{Clamp16(top), Clamp16(left), Clamp16(bottom), Clamp16(right)};
  QDPortSaver saver(fPort);
  ApplyClip();
  RgnHandle update = NewRgn();
  ::ScrollRect(&r, h, v, update);
  if (update != nullptr) DisposeRgn(update);
}

int32_t VPainter::GetPixel(int32_t x, int32_t y) {
  if (fPort == nullptr) return -1;
  PixMapHandle pixels = GetGWorldPixMap(fPort);
  if (!LockPixels(pixels)) return -1;
  QDPortSaver saver(fPort);
  RGBColor c{};
  GetCPixel(Clamp16(int64_t(x) + fOriginX), Clamp16(int64_t(y) + fOriginY), &c);
  int32_t packed;
  if (GetPixDepth(pixels) == 1) {
    const bool set = c.red != 0xFFFF || c.green != 0xFFFF || c.blue != 0xFFFF;
    packed = int32_t(GetLookColor(set ? 10 : 0) & 0xFFFFFF);
  } else {
    packed = int32_t(uint32_t(c.red >> 8) | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8) << 16);
  }
  UnlockPixels(pixels);
  return packed;
}

void VPainter::DrawGrowIcon() {
  if (fPort == nullptr) return;
  if (IsDrawingOffscreen()) {
    fGrowIconPending = true;
    return;
  }
  // The window frame draws the size box itself (as on Mac OS X); what the grow icon draws inside
  // the content stays off the 15-pixel strips at the right and bottom.
  QDPortSaver saver(fPort);
  RgnHandle saved = NewRgn();
  if (saved == nullptr) return;
  GetClip(saved);
  Rect bounds;
  GetPortBounds(fPort, &bounds);
  bounds.right = int16_t(std::max<int32_t>(bounds.left, bounds.right - 15));
  bounds.bottom = int16_t(std::max<int32_t>(bounds.top, bounds.bottom - 15));
  ClipRect(&bounds);
  SetClip(saved);
  DisposeRgn(saved);
}

void VPainter::CopyBitsToView(const VShape& source, const VView& view, const VShape& destinationShape, int16_t mode) {
  const VPainterViewServices& services = gViewServices;
  if (fPort == nullptr || services.visibleRegion == nullptr || services.windowPort == nullptr ||
      services.absolutePosition == nullptr)
    return;
  CGrafPtr window = services.windowPort(view);
  if (window == nullptr) return;
  VRegion visible;
  services.visibleRegion(view, visible);
  if (visible.IsEmpty() || visible.GetRgn() == nullptr) return;
  int32_t vx = 0, vy = 0;
  services.absolutePosition(view, vx, vy);
  int64_t dx = vx, dy = vy;
  int32_t sx = 0, sy = 0;
  if (services.scrollOffsets != nullptr && services.scrollOffsets(view, sx, sy)) dx -= sx, dy -= sy;
  Rect src;
  if (!PortRect(source.GetLeft(), source.GetTop(), source.GetWidth(), source.GetHeight(), src)) return;
  const int64_t left = int64_t(destinationShape.GetLeft()) + dx, top = int64_t(destinationShape.GetTop()) + dy;
  Rect dst{Clamp16(top), Clamp16(left), Clamp16(top + destinationShape.GetHeight()),
           Clamp16(left + destinationShape.GetWidth())};
  if (dst.left >= dst.right || dst.top >= dst.bottom) return;
  QDPortSaver saver(window);
  RgnHandle savedClip = NewRgn();
  RgnHandle clip = NewRgn();
  if (savedClip == nullptr || clip == nullptr) {
    if (savedClip != nullptr) DisposeRgn(savedClip);
    if (clip != nullptr) DisposeRgn(clip);
    return;
  }
  GetClip(savedClip);
  CopyRgn(visible.GetRgn(), clip);
  const int16_t ox = Clamp16(visible.GetOriginX()), oy = Clamp16(visible.GetOriginY());
  OffsetRgn(clip, ox, oy);
  SetClip(clip);
  {
    PortColours colours;
    RGBColor back = ToRGB(fCopyBack), fore = ToRGB(fCopyFore);
    RGBBackColor(&back);
    RGBForeColor(&fore);
    // Modes 0 to 8 as for CopyBitsTo; others go to QuickDraw as they are.
    const int16_t qdMode = mode >= 0 && mode <= 8 ? CopyModeOf(mode) : mode;
    CopyBits(GetPortBitMapForCopyBits(fPort), GetPortBitMapForCopyBits(window), &src, &dst, qdMode, nullptr);
  }
  SetClip(savedClip);
  DisposeRgn(savedClip);
  DisposeRgn(clip);
  if (window == fPort) {
    fPortFore = fPortBack = 0xFFFFFFFF;
    fLineDirty = fFillDirty = fEraseDirty = true;
  }
}

void VPainter::DrawPictureContainer(VPictureContainer& container, const VShape& shape, int32_t displayMode) {
  if (fPort == nullptr) return;
  if (IsPictureRecorder()) {
    PicHandle pict = container.NewPicHandleForRecording();
    if (pict == nullptr) return;
    VPicture picture(new VPictData(pict, true));
    picture.SetPosTo(shape.GetLeft(), shape.GetTop());
    picture.SetSizeTo(shape.GetWidth(), shape.GetHeight());
    DrawPicture(picture);
    return;
  }
  container.SetDisplayMode(displayMode);
  VRect port(int32_t(std::clamp<int64_t>(int64_t(shape.GetLeft()) + fOriginX, INT32_MIN, INT32_MAX)),
             int32_t(std::clamp<int64_t>(int64_t(shape.GetTop()) + fOriginY, INT32_MIN, INT32_MAX)), shape.GetWidth(),
             shape.GetHeight());
  {
    QDPortSaver saver(fPort);
    ApplyClip();
    container.DrawInPort(fPort, port, IsPrinting());
  }
  fPortFore = fPortBack = 0xFFFFFFFF;
  fLineDirty = fFillDirty = fEraseDirty = true;
}

}  // namespace oldmosa

namespace oldmosa {

void VPainter::FillShapeRect(const VShape& shape) {
  FillRect(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight());
}

void VPainter::FrameShapeRect(const VShape& shape) {
  FrameRect(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight());
}

void VPainter::DrawShapeRect(const VShape& shape) {
  DrawRect(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight());
}

void VPainter::EraseShapeRect(const VShape& shape) {
  EraseRect(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight());
}

void VPainter::InvertShapeRect(const VShape& shape) {
  InvertRect(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight());
}

void VPainter::FillShapeRectDimmed(const VShape& shape) {
  FillShapeRectDimmed(shape.GetLeft(), shape.GetTop(), shape.GetWidth(), shape.GetHeight());
}

void VPainter::DrawOval(const VOval& oval) {
  Rect r;
  if (!PortRect(oval.GetLeft(), oval.GetTop(), oval.GetWidth(), oval.GetHeight(), r)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyFillState();
  PaintOval(&r);
  ApplyLineState();
  ::FrameOval(&r);
}

void VPainter::DrawRoundRect(const VRoundRect& roundRect) {
  Rect r;
  if (!PortRect(roundRect.GetLeft(), roundRect.GetTop(), roundRect.GetWidth(), roundRect.GetHeight(), r)) return;
  const int16_t cw = Clamp16(roundRect.GetCornerWidth()), ch = Clamp16(roundRect.GetCornerHeight());
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyFillState();
  PaintRoundRect(&r, cw, ch);
  ApplyLineState();
  FrameRoundRect(&r, cw, ch);
}

void VPainter::FrameRegion(VRegion& region) {
  RgnHandle rgn = region.GetRgn();
  if (fPort == nullptr || rgn == nullptr) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyLineState();
  const int16_t dx = Clamp16(int64_t(region.GetOriginX()) + fOriginX);
  const int16_t dy = Clamp16(int64_t(region.GetOriginY()) + fOriginY);
  OffsetRgn(rgn, dx, dy);
  FrameRgn(rgn);
  OffsetRgn(rgn, int16_t(-dx), int16_t(-dy));
}

void VPainter::SetClipBox(int64_t left, int64_t top, int64_t right, int64_t bottom, bool intersect) {
  Box box{Clamp(left), Clamp(top), Clamp(right), Clamp(bottom)};
  if (intersect) {
    box.left = std::max(box.left, fClip.left), box.top = std::max(box.top, fClip.top);
    box.right = std::min(box.right, fClip.right), box.bottom = std::min(box.bottom, fClip.bottom);
  } else {
    DropClipRgn();
  }
  fClip = box;
}

void VPainter::DropClipRgn() {
  if (fClipRgn != nullptr) DisposeRgn(fClipRgn);
  fClipRgn = nullptr;
}

RgnHandle VPainter::NewClipRgn() const {
  RgnHandle clip = NewRgn();
  if (clip == nullptr) return nullptr;
  SetRectRgn(clip, int16_t(fClip.left), int16_t(fClip.top), int16_t(std::max(fClip.left, fClip.right)),
             int16_t(std::max(fClip.top, fClip.bottom)));
  if (fClipRgn != nullptr) SectRgn(clip, fClipRgn, clip);
  return clip;
}

void VPainter::SetClipRgn(RgnHandle region, int64_t dx, int64_t dy, bool intersect) {
  RgnHandle clip = NewRgn();
  if (clip == nullptr) return;
  if (region != nullptr) CopyRgn(region, clip);
  OffsetRgn(clip, Clamp16(dx), Clamp16(dy));
  if (intersect) {
    if (RgnHandle current = NewClipRgn()) {
      SectRgn(clip, current, clip);
      DisposeRgn(current);
    }
  }
  DropClipRgn();
  fClipRgn = clip;
  Rect bounds;
  GetRegionBounds(clip, &bounds);
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) bounds = Rect{0, 0, 0, 0};
  fClip = Box{bounds.left, bounds.top, bounds.right, bounds.bottom};
}

void VPainter::ClipToLocalRegion(const VRegion& region, bool intersect) {
  SetClipRgn(region.GetRgn(), int64_t(region.GetOriginX()) + fOriginX, int64_t(region.GetOriginY()) + fOriginY,
             intersect);
}

void VPainter::ClipToRegion(const VRegion& region, bool intersect) {
  SetClipRgn(region.GetRgn(), region.GetOriginX(), region.GetOriginY(), intersect);
}

void VPainter::GetClipRegion(VRegion& region) const {
  if (RgnHandle clip = NewClipRgn()) region.SetRgn(clip, true);
}

bool VPainter::BoxMeetsClip(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
  const int32_t l = std::max<int32_t>(Clamp(left), fClip.left), t = std::max<int32_t>(Clamp(top), fClip.top);
  const int32_t r = std::min<int32_t>(Clamp(right), fClip.right), b = std::min<int32_t>(Clamp(bottom), fClip.bottom);
  if (l >= r || t >= b) return false;
  if (fClipRgn == nullptr) return true;
  const Rect rect{int16_t(t), int16_t(l), int16_t(b), int16_t(r)};
  return RectInRgn(&rect, fClipRgn);
}

void VPainter::ClipToShapeRect(const VShape& shape, bool intersect) {
  const int64_t left = int64_t(shape.GetLeft()) + fOriginX, top = int64_t(shape.GetTop()) + fOriginY;
  SetClipBox(left, top, left + shape.GetWidth(), top + shape.GetHeight(), intersect);
}

void VPainter::ClipToPortRect(const VShape& shape, bool intersect) {
  const int64_t left = shape.GetLeft(), top = shape.GetTop();
  SetClipBox(left, top, left + shape.GetWidth(), top + shape.GetHeight(), intersect);
}

bool VPainter::ViewRect(const VView& view, const VShape* shape, bool scrolled, int64_t& left, int64_t& top,
                        int64_t& right, int64_t& bottom) const {
  const VPainterViewServices& services = gViewServices;
  if (services.absolutePosition == nullptr) return false;
  int32_t vx = 0, vy = 0;
  services.absolutePosition(view, vx, vy);
  // The view's origin in the current port.
  const int64_t ox = int64_t(vx) - fOffscreenX, oy = int64_t(vy) - fOffscreenY;
  if (shape != nullptr) {
    int32_t sx = 0, sy = 0;
    if (!scrolled || services.scrollOffsets == nullptr || !services.scrollOffsets(view, sx, sy)) sx = sy = 0;
    left = ox + shape->GetLeft() - sx, top = oy + shape->GetTop() - sy;
    right = left + shape->GetWidth(), bottom = top + shape->GetHeight();
  } else {
    int32_t width = 0, height = 0;
    if (services.size != nullptr) services.size(view, width, height);
    left = ox, top = oy, right = ox + width, bottom = oy + height;
  }
  return true;
}

void VPainter::ClipToViewShape(const VView& view, const VShape* shape, bool intersect) {
  int64_t left, top, right, bottom;
  if (!ViewRect(view, shape, true, left, top, right, bottom)) {
    // Without the views' services a view has no visible part.
    DropClipRgn();
    fClip = Box{0, 0, 0, 0};
    return;
  }
  SetClipBox(left, top, right, bottom, intersect);
}

bool VPainter::IsRectVisible(const VShape& shape) const {
  const int64_t left = int64_t(shape.GetLeft()) + fOriginX, top = int64_t(shape.GetTop()) + fOriginY;
  return BoxMeetsClip(left, top, left + shape.GetWidth(), top + shape.GetHeight());
}

bool VPainter::IsViewShapeVisible(const VView& view, const VShape* shape) const {
  int64_t left, top, right, bottom;
  if (!ViewRect(view, shape, false, left, top, right, bottom)) return false;
  return BoxMeetsClip(left, top, right, bottom);
}

void VPainter::LocalToPortRect(VRect& rect) const {
  rect.SetPosTo(int32_t(std::clamp<int64_t>(int64_t(rect.GetLeft()) + fOriginX, INT32_MIN, INT32_MAX)),
                int32_t(std::clamp<int64_t>(int64_t(rect.GetTop()) + fOriginY, INT32_MIN, INT32_MAX)));
}

}  // namespace oldmosa
