// Painter of the older views over a QuickDraw port.
#include "core/graphics/VPainter.h"

#include "core/base/system/LookRoutines.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/base/memory/ColorPacking.h"
#include "core/base/strings/VString.h"
#include "platform/gfx/Canvas.h"

namespace oldmosa {

namespace {

constexpr int32_t kCoordLimit = 32767;

// Port coordinates are 16-bit; painter coordinates and origins are 32-bit.
int32_t Clamp(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit)); }
int32_t ClampOrigin(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

RGBColor ToRGB(uint32_t packed) {
  RGBColor c{};
  UnpackRGBColor(packed, c);
  return c;
}

std::u16string UnitsOf(const VString& text) {
  int32_t length = text.GetLength();
  if (length <= 0) return {};
  std::u16string units(size_t(length) + 1, u'\0');
  text.ToUniCString(units.data(), length + 1);
  units.resize(std::char_traits<char16_t>::length(units.c_str()));
  return units;
}

}  // namespace

VPainter::VPainter(CGrafPtr port, VPainterLook* look) : fPort(port), fLook(look) {
  if (fPort == nullptr) return;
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
  if (gfx::Canvas* canvas = GetPortCanvas(fPort)) {
    canvas->fore = gfx::RGB16{fSavedFore.red, fSavedFore.green, fSavedFore.blue};
    canvas->text.family = fSavedFamily;
    canvas->text.size = fSavedSize;
    canvas->text.face = fSavedFace;
    canvas->text.mode = fSavedMode;
  }
  if (fSavedClip == nullptr) return;
  if (fPort != nullptr) SetPortClipRegion(fPort, fSavedClip);
  DisposeRgn(fSavedClip);
}

uint32_t VPainter::GetLookColor(int32_t index) const {
  return fLook != nullptr ? fLook->GetColor(index) : oldmosa::GetLookColor(index);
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
}

void VPainter::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  Box b;
  if (!ToPort(x, y, width, height, b)) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  RGBColor c = ToRGB(fFill);
  RGBForeColor(&c);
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
  Rect r;
  SetRect(&r, int16_t(Clamp(left)), int16_t(Clamp(top)), int16_t(Clamp(left + width)), int16_t(Clamp(top + height)));
  ::FrameRect(&r);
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
  fClips.push_back(fClip);
  int64_t left = int64_t(x) + fOriginX, top = int64_t(y) + fOriginY;
  fClip.left = Clamp(std::max<int64_t>(left, fClip.left));
  fClip.top = Clamp(std::max<int64_t>(top, fClip.top));
  fClip.right = Clamp(std::min<int64_t>(left + std::max(width, 0), fClip.right));
  fClip.bottom = Clamp(std::min<int64_t>(top + std::max(height, 0), fClip.bottom));
}

void VPainter::PopClip() {
  if (fClips.empty()) return;
  fClip = fClips.back();
  fClips.pop_back();
}

void VPainter::SetFontFromLook(int32_t index) {
  VLookFont font;
  if (fLook != nullptr && fLook->GetFont(index, font) && !font.name.empty()) {
    fFont = font;
    if (fFont.size <= 0) fFont.size = 12;
  } else {
    fFont = VLookFont{"Geneva", 9, 0};
  }
}

void VPainter::SetFont(const std::string& name, int16_t size, int16_t style) {
  fFont = VLookFont{name.empty() ? std::string("Geneva") : name, size <= 0 ? int16_t(12) : size, style};
}

void VPainter::ApplyFont() const {
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (canvas == nullptr) return;
  canvas->text.family = fFont.name;
  canvas->text.size = fFont.size;
  canvas->text.face = int16_t(fFont.style & 0x7F);
  canvas->text.mode = srcOr;
}

int32_t VPainter::GetFontAscent() const {
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (canvas == nullptr) return 0;
  ApplyFont();
  return canvas->fontMetrics().ascent;
}

int32_t VPainter::GetFontDescent() const {
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (canvas == nullptr) return 0;
  ApplyFont();
  return canvas->fontMetrics().descent;
}

int32_t VPainter::GetTextWidth(const VString& text) const {
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (canvas == nullptr) return 0;
  ApplyFont();
  return canvas->textWidth(UnitsOf(text));
}

void VPainter::DrawText(const VString& text, int32_t x, int32_t baseline) {
  gfx::Canvas* canvas = GetPortCanvas(fPort);
  if (canvas == nullptr || fClip.left >= fClip.right || fClip.top >= fClip.bottom) return;
  std::u16string units = UnitsOf(text);
  if (units.empty()) return;
  QDPortSaver saver(fPort);
  ApplyClip();
  ApplyFont();
  RGBColor c = ToRGB(fText);
  canvas->fore = gfx::RGB16{c.red, c.green, c.blue};
  canvas->moveTo(Clamp(int64_t(x) + fOriginX), Clamp(int64_t(baseline) + fOriginY));
  canvas->drawText(units);
}

void VPainter::DrawTextInBox(const VString& text, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  int32_t ascent = GetFontAscent(), descent = GetFontDescent();
  int32_t baseline = y + (height - ascent - descent) / 2 + ascent;
  PushClip(x, y, width, height);
  DrawText(text, x + 2, baseline);
  PopClip();
}

void VPainter::DrawLookBox(int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                           const VString* label, int32_t extra) {
  if (fLook != nullptr) {
    fLook->DrawPart(*this, part, state, x, y, width, height, label, extra);
    return;
  }
  SetFillColor(GetLookColor(0));
  FillRect(x, y, width, height);
  SetPenColor(GetLookColor(10));
  FrameRect(x, y, width, height);
  if (label != nullptr) {
    SetTextColor(GetLookColor(10));
    DrawTextInBox(*label, x, y, width, height);
  }
}

}  // namespace oldmosa
