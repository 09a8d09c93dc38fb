// The Cop and theme look handlers and the theme drawing context.
#include "core/controls/VThemeLookHandlers.h"

#include <cstring>
#include <string>

#include "core/base/strings/VUniString.h"
#include "core/controls/LookDrawing.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VRegion.h"
#include "core/graphics/VShape.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/quickdraw/GrafPort.h"

namespace oldmosa {

namespace {

constexpr uint32_t kCopNoColor = 0xFF0FFF;

// The accent colour table, read once by the first Cop handler made.
bool gAccentsRead = false;
bool gHasAccents = false;
uint32_t gAccents[8] = {};

uint32_t PackRGB(const RGBColor& c) {
  return uint32_t(c.red >> 8) | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8) << 16;
}

bool IsAppearancePresent() {
  SInt32 response = 0;
  return Gestalt('appr', &response) == noErr && (response & 1) != 0;
}

int32_t AppearanceVersion() {
  SInt32 version = 0;
  return Gestalt('apvr', &version) == noErr ? version : 0;
}

void ReadAccentColors() {
  if (gAccentsRead) return;
  gAccentsRead = true;
  if (!IsAppearancePresent() || AppearanceVersion() <= 0x0100) return;
  CTabHandle table = nullptr;
  if (GetThemeAccentColors(&table) != noErr || table == nullptr) return;
  if ((*table)->ctSize > 6) {
    for (int32_t i = 0; i < 8; ++i) gAccents[i] = PackRGB((*table)->ctTable[i].rgb);
    gHasAccents = true;
  }
  DisposeHandle(reinterpret_cast<Handle>(table));
}

uint32_t Accent(int32_t entry, uint32_t fallback) { return gHasAccents ? gAccents[entry] : fallback; }

int32_t ThemeMetricOr(ThemeMetric metric, int32_t fallback) {
  SInt32 value = 0;
  return GetThemeMetric(metric, &value) == noErr ? value : fallback;
}

bool ScrollStyleRule(bool appearance, bool thumb) {
  if (!appearance) return false;
  uint16_t style = 0;
  const OSStatus status = thumb ? GetThemeScrollBarThumbStyle(&style) : GetThemeScrollBarArrowStyle(&style);
  return status == noErr && style == 1;
}

// Copies the label rectangle into the caller's rectangle.
void CopyLabelRect(const Rect* bounds, ThemeButtonKind, const ThemeButtonDrawInfo*, uintptr_t userData, int16_t,
                   Boolean) {
  if (bounds != nullptr && userData != 0) *reinterpret_cast<Rect*>(userData) = *bounds;
}

void EraseNothing(const Rect*, uintptr_t, int16_t, Boolean) {}

bool StateIn(int16_t state, std::initializer_list<int16_t> set) {
  for (int16_t s : set)
    if (s == state) return true;
  return false;
}


}  // namespace

bool IsAppearanceAtLeast110() { return IsAppearancePresent() && AppearanceVersion() >= 0x0110; }

// --- Cop handler ------------------------------------------------------------------------------

VCopLookHandler::VCopLookHandler() : VClassicLookHandler(Style::kWindows), fAppearance(IsAppearanceAtLeast110()) {
  ReadAccentColors();
}

VCopLookHandler::~VCopLookHandler() {
  for (VIcon*& icon : fChecks) delete icon, icon = nullptr;
  for (VIcon*& icon : fRadios) delete icon, icon = nullptr;
  delete fArrowBottom;
}

void VCopLookHandler::ForgetAccentColors() {
  gAccentsRead = false;
  gHasAccents = false;
}

VIcon* VCopLookHandler::ArrowBitmap(int16_t part) {
  return part == 30 ? LookBitmap(fArrowBottom, "ArrowBottom") : nullptr;
}

VIcon* VCopLookHandler::ButtonBitmap(int16_t part, int16_t state) {
  const int32_t slot = LookStateIndex(state);
  const std::string name = std::string(part == 12 ? "CopRadio" : "CopCheck") + LookStateSuffix(state);
  return LookBitmap(part == 12 ? fRadios[slot] : fChecks[slot], name.c_str());
}

uint32_t VCopLookHandler::GetColor(int32_t index) {
  uint32_t c;
  if (CommonLookColor(index, c)) return c;
  static constexpr uint32_t kRamp[12] = {0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xBBBBBB, 0xAAAAAA, 0x999999,
                                         0x888888, 0x777777, 0x666666, 0xFFFFFFFF, 0x444444, 0x222222};
  static constexpr uint32_t kAccents[8] = {0xEEEEEE, 0xFFCCCC, 0xFF9999, 0xCC6666,
                                           0x993333, 0x880000, 0x550000, 0x000000};
  RGBColor hilite{};
  LMGetHiliteRGB(&hilite);
  const bool black = hilite.red == 0 && hilite.green == 0 && hilite.blue == 0;
  const bool white = hilite.red == 0xFFFF && hilite.green == 0xFFFF && hilite.blue == 0xFFFF;
  if (index >= 37 && index <= 48) return kRamp[index - 37];
  if (index >= 49 && index <= 56) return Accent(index - 49, kAccents[index - 49]);
  switch (index) {
    case 17:
    case 18:
    case 33: return 0xDDDDDD;
    case 19: return 0xEEEEEE;
    case 20:
    case 24:
    case 27:
    case 32:
    case 35: return 0xFFFFFF;
    case 21:
    case 29:
    case 59:
    case 65: return 0x888888;
    case 22: return 0x666666;
    case 23: return 0x999999;
    case 25:
    case 26:
    case 31: return 0x000000;
    case 28:
    case 61: return black || white ? 0xFFFFFF : 0x000000;
    case 30: return white ? 0x000000 : PackRGB(hilite);
    case 34: return Accent(4, 0x993333);
    case 36: return 0xAAFFFF;
    case 57: return Accent(3, 0xCC6666);
    case 58: return Accent(5, 0x880000);
    case 60:
    case 62: return 0xBBBBBB;
    default: return kCopNoColor;
  }
}

bool VCopLookHandler::GetFont(void*, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) {
  switch (index) {
    case 0:
    case 2: SetLookFont(0, 12, false, name, size, bold, italic); return true;
    case 1:
    case 3: SetLookFont(1, 9, true, name, size, bold, italic); return true;
    case 4:
    case 5:
    case 7: SetLookFont(1, 9, false, name, size, bold, italic); return true;
    case 6: SetLookFont(1, 10, false, name, size, bold, italic); return true;
    default: return false;
  }
}

int32_t VCopLookHandler::GetMetric(int32_t index) {
  switch (index) {
    case 0: return ScrollStyleRule(fAppearance, true) ? 1 : 0;
    case 1:
    case 2:
    case 3:
    case 5: return ThemeMetricOr(kThemeMetricScrollBarWidth, 13);
    case 4: return ScrollStyleRule(fAppearance, false) ? 1 : 0;
    case 7: return 24;
    case 8:
    case 9: return 22;
    case 10: return 18;
    default: return 0;
  }
}

bool VCopLookHandler::DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t w,
                               int32_t h, const VString* text, intptr_t extra) {
  LookPen pen(painter, *this);
  pen.Start();
  const LookRect r{x, y, w, h};
  const int32_t xr = r.Right(), yb = r.Bottom();
  switch (part) {
    case 0:
      if (!fAppearance) break;
      pen.Fill(38, r);
      // Then the etched lines of part 1.
      return VClassicLookHandler::DrawPart(painter, 1, state, x, y, w, h, nullptr, 0);
    case 3:
      pen.Fill(state == -100 ? 30 : 0, r);
      if (text != nullptr) pen.Text(state == -100 ? 28 : state == -96 ? 29 : 25, *text, 0, 1, r, true);
      break;
    case 7:
      pen.Fill(33, r);
      pen.Line(29, x, y, x + w, y + h);
      pen.Line(0, x, y + 1, x + w, y + h + 1);
      break;
    case 14: {
      static const uint8_t kA[8] = {0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0};
      static const uint8_t kB[8] = {0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55};
      const LookRect strip = h >= w ? LookRect{x, y, 6, h} : LookRect{x, y, w, 6};
      const bool odd = (y & 1) != 0;
      painter.SetBackColor(GetColor(40));
      painter.EraseRect(strip.x, strip.y, strip.w, strip.h);
      painter.SetFillPatternBits(odd ? kB : kA);
      pen.Fill(0, strip);
      painter.SetDrawingMode(1);
      painter.SetFillPatternBits(odd ? kA : kB);
      pen.Fill(46, strip);
      painter.SetFillPattern(5);
      painter.SetDrawingMode(0);
      break;
    }
    case 16:
      pen.OuterTopLeft(0, r);
      pen.OuterBottomRight(41, r);
      break;
    case 17:
      pen.OuterTopLeft(21, r);
      pen.OuterBottomRight(20, r);
      break;
    case 19:
      if (state == -96 || state == -93) {
        pen.Fill(37, r);
        break;
      }
      pen.Fill(41, r);
      pen.Line(44, x, y + 1, xr, y + 1);
      pen.Line(44, x, y + 1, x, y + h - 3);
      pen.Line(43, x + 1, y + 2, xr, y + 2);
      pen.Line(43, x + 1, y + 2, x + 1, y + h - 4);
      pen.Line(39, x + 1, y + h - 2, xr, y + h - 2);
      pen.Line(40, x + 2, y + h - 3, xr, y + h - 3);
      break;
    case 20:
      if (state == -96 || state == -93) {
        pen.Fill(37, r);
        break;
      }
      pen.Fill(41, r);
      pen.Line(44, x + 1, y, x + w - 3, y);
      pen.Line(44, x + 1, y, x + 1, yb);
      pen.Line(43, x + 2, y + 1, x + w - 4, y + 1);
      pen.Line(43, x + 2, y + 1, x + 2, yb);
      pen.Line(39, x + w - 2, y + 1, x + w - 2, yb);
      pen.Line(40, x + w - 3, y + 2, x + w - 3, yb);
      break;
    case 21:
    case 22: {
      const int32_t p = state == -100 ? 1 : 0;
      pen.Fill(51 + p, r);
      pen.Frame(56, r);
      pen.Line(50 + p, x + 1, y + 1, x + w - 3, y + 1);
      pen.Line(50 + p, x + 1, y + 1, x + 1, y + h - 3);
      pen.Line(52 + p, x + 2, y + h - 2, x + w - 2, y + h - 2);
      pen.Line(52 + p, x + w - 2, y + 2, x + w - 2, y + h - 2);
      if (w < 10) break;
      const int32_t gx = x + w / 2 - 4, gy = y + h / 2 - 4;
      for (int32_t k = 0; k < 4; ++k) {
        if (part == 22) {
          pen.Line(50 + p, gx + 1, gy + 2 * k, gx + 6, gy + 2 * k);
          pen.Line(53 + p, gx + 1, gy + 1 + 2 * k, gx + 7, gy + 1 + 2 * k);
          pen.Point(49 + p, gx, gy + 2 * k);
        } else {
          pen.Line(50 + p, gx + 2 * k, gy + 1, gx + 2 * k, gy + 6);
          pen.Line(53 + p, gx + 1 + 2 * k, gy + 1, gx + 1 + 2 * k, gy + 7);
          pen.Point(49 + p, gx + 2 * k, gy);
        }
      }
      break;
    }
    case 23: pen.Frame(state == -96 || state == -93 ? 46 : 10, r); break;
    case 24:
    case 25:
      if (state == -93) {
        pen.Fill(38, r);
        break;
      }
      pen.Fill(46, r);
      if (state != 0) break;
      if (part == 25) {
        pen.Line(10, x, y, x + w, y);
        pen.Line(10, x, y + h, x + w, y + h);
      } else {
        pen.Line(10, x, y, x, y + h);
        pen.Line(10, x + w, y, x + w, y + h);
      }
      break;
    case 26:
    case 27:
    case 28:
    case 29: {
      if (state == -93) break;
      const bool pushed = state == -100, disabled = state == -96;
      pen.Fill(pushed ? 44 : 38, r);
      if (!disabled) {
        const int32_t light = pushed ? 46 : 0, dark = pushed ? 42 : 41;
        pen.Line(light, x + 1, y + 1, x + w - 3, y + 1);
        pen.Line(light, x + 1, y + 1, x + 1, y + h - 3);
        pen.Line(dark, x + 2, y + h - 2, x + w - 2, y + h - 2);
        pen.Line(dark, x + w - 2, y + 2, x + w - 2, y + h - 2);
      }
      const int32_t ink = disabled ? 44 : 10;
      if (part <= 27) {
        pen.Line(ink, x, y, x, y + h);
        pen.Line(ink, xr, y, xr, y + h);
      } else {
        pen.Line(ink, x, y, x + w, y);
        pen.Line(ink, x, yb, x + w, yb);
      }
      const int32_t cx = x + w / 2, cy = y + h / 2, t = cy - 4;
      switch (part) {
        case 26:
          pen.Line(ink, cx + 1, t, cx + 1, t + 7);
          pen.Line(ink, cx, t + 1, cx, t + 6);
          pen.Line(ink, cx - 1, t + 2, cx - 1, t + 5);
          pen.Line(ink, cx - 2, cy - 1, cx - 2, cy);
          break;
        case 27:
          pen.Line(ink, cx - 2, t, cx - 2, t + 7);
          pen.Line(ink, cx - 1, t + 1, cx - 1, t + 6);
          pen.Line(ink, cx, t + 2, cx, t + 5);
          pen.Line(ink, cx + 1, cy - 1, cx + 1, cy);
          break;
        case 28:
          pen.Line(ink, cx - 4, t + 5, cx + 3, t + 5);
          pen.Line(ink, cx - 3, t + 4, cx + 2, t + 4);
          pen.Line(ink, cx - 2, t + 3, cx + 1, t + 3);
          pen.Line(ink, cx - 1, t + 2, cx, t + 2);
          break;
        default:
          pen.Line(ink, cx - 4, t + 2, cx + 3, t + 2);
          pen.Line(ink, cx - 3, t + 3, cx + 2, t + 3);
          pen.Line(ink, cx - 2, t + 4, cx + 1, t + 4);
          pen.Line(ink, cx - 1, t + 5, cx, t + 5);
          break;
      }
      break;
    }
    case 31: pen.Fill(47, r); break;
    case 33: DrawPart(painter, 6, state, x, y, w - 22, h, text, 0); break;
    case 35: DrawPart(painter, 3, state, x, y, w, h, text, 0); break;
    case 34:
      DrawPart(painter, 4, state, x, y, w - 24, h, text, 0);
      DrawPart(painter, 32, state, x + w - 22, y, 22, h, nullptr, 0);
      break;
    default:
      // Parts 1, 2, 11, 18 and those drawn like the Windows look, in the Cop colours and bitmaps
      // (part 2 reaches the Cop parts 0 and 17 through DrawPart).
      return VClassicLookHandler::DrawPart(painter, part, state, x, y, w, h, text, extra);
  }
  return true;
}

// --- Drawing context --------------------------------------------------------------------------

VThemeClipScope::VThemeClipScope(VPainter& painter) : fPort(painter.GetPort()) {
  if (fPort == nullptr) return;
  VRegion clip;
  painter.GetClipRegion(clip);
  if (clip.GetRgn() == nullptr || (fSaved = NewRgn()) == nullptr) return;
  GetPortClipRegion(fPort, fSaved);
  SetPortClipRegion(fPort, clip.GetRgn());
}

VThemeClipScope::~VThemeClipScope() {
  if (fSaved == nullptr) return;
  SetPortClipRegion(fPort, fSaved);
  DisposeRgn(fSaved);
}

VMacThemeDrawContext::~VMacThemeDrawContext() { End(); }

void VMacThemeDrawContext::Begin(VPainter& painter, const Rect& rect) {
  GrafPtr current = nullptr;
  GetPort(&current);
  fSavedPort = current;
  CGrafPtr port = painter.GetPort();
  if (port != nullptr) SetPort(port);
  // Theme drawing lands straight in the port: within the painter's clip.
  fSavedClip = nullptr;
  VRegion clip;
  painter.GetClipRegion(clip);
  if (port != nullptr && clip.GetRgn() != nullptr && (fSavedClip = NewRgn()) != nullptr) {
    GetPortClipRegion(port, fSavedClip);
    SetPortClipRegion(port, clip.GetRgn());
  }
  fSavedState = nullptr;
  GetThemeDrawingState(&fSavedState);
  GDHandle device = nullptr;
  GetGWorld(&fSavedWorld, &device);
  fDepth = fSavedWorld != nullptr ? fSavedWorld->depth : 32;
  fRect = rect;
  fOffscreen = nullptr;
  const bool recording = port != nullptr && (port->picture != nullptr || painter.IsPictureRecorder());
  if (port != nullptr && (recording || painter.IsPrinting())) {
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, fDepth, &rect, nullptr, nullptr, 0) == noErr && world != nullptr) {
      fOffscreen = world;
      // The pixels below the part first, so that theme drawing lands over them.
      if (port->canvas != nullptr && world->canvas != nullptr) {
        const gfx::IntRect r{rect.left, rect.top, rect.right, rect.bottom};
        world->canvas->copyBits(*port->canvas, r, r, srcCopy, nullptr, nullptr, {}, nullptr, false);
      }
      SetGWorld(world, nullptr);
    }
  }
  fActive = 1;
}

void VMacThemeDrawContext::End() {
  if (fActive == 0) return;
  if (fOffscreen != nullptr) {
    SetGWorld(fSavedWorld, nullptr);
    if (fSavedWorld != nullptr && fSavedWorld->canvas != nullptr && fOffscreen->canvas != nullptr) {
      RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
      RGBForeColor(&black);
      RGBBackColor(&white);
      // Copied with the port's picture recorder listening, so a picture gets the pixels.
      CopyBits(GetPortBitMapForCopyBits(fOffscreen), GetPortBitMapForCopyBits(fSavedWorld), &fRect, &fRect, srcCopy,
               nullptr);
    }
    DisposeGWorld(fOffscreen);
    fOffscreen = nullptr;
    SetGWorld(fSavedWorld, nullptr);
  }
  if (fSavedState != nullptr) SetThemeDrawingState(fSavedState, true);
  fSavedState = nullptr;
  if (fSavedClip != nullptr) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port != nullptr) SetPortClipRegion(port, fSavedClip);
    DisposeRgn(fSavedClip);
    fSavedClip = nullptr;
  }
  SetPort(fSavedPort);
  fActive = 0;
}

// --- Theme handler ----------------------------------------------------------------------------

VMacThemeLookHandler::VMacThemeLookHandler()
    : fAppearance(IsAppearanceAtLeast110()), fLabelProc(&CopyLabelRect), fEraseProc(&EraseNothing) {}

VMacThemeLookHandler::~VMacThemeLookHandler() { delete fArrowBottom; }

Rect VMacThemeLookHandler::MakePortRect(VPainter& painter, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int64_t top = int64_t(y) + painter.GetOriginY(), left = int64_t(x) + painter.GetOriginX();
  auto clamp = [](int64_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  return Rect{clamp(top), clamp(left), clamp(top + h), clamp(left + w)};
}

uint32_t VMacThemeLookHandler::GetColor(int32_t index) {
  RGBColor c{};
  switch (index) {
    case 60:
    case 67: GetThemeBrushAsColor(-4, 32, true, &c); return PackRGB(c);
    case 61:
    case 68: GetThemeBrushAsColor(-2, 32, true, &c); return PackRGB(c);
    case 62:
    case 66: GetThemeBrushAsColor(-5, 32, true, &c); return PackRGB(c);
    case 69:
    case 70:
    case 71: GetThemeBrushAsColor(-1, 32, true, &c); return PackRGB(c);
    case 63: GetThemeTextColor(1, 32, true, &c); return PackRGB(c);
    case 64: GetThemeTextColor(2, 32, true, &c); return PackRGB(c);
    default: return fCop.GetColor(index);
  }
}

bool VMacThemeLookHandler::GetFont(void*, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold,
                                   uint8_t* italic) {
  static constexpr ThemeFontID kFonts[8] = {100, 100, 105, 105, 6, 1, 5, 0};
  if (index < 0 || index > 7) return false;
  Str255 family = {};
  int16_t points = 0;
  Style style = 0;
  if (GetThemeFont(kFonts[index], 0, family, &points, &style) != noErr) return false;
  if (index == 1 || index == 3) points = int16_t(points - 2);
  if (name != nullptr) std::memcpy(name, family, size_t(family[0]) + 1);
  if (size != nullptr) *size = points;
  if (bold != nullptr) *bold = (style & 1) != 0;
  if (italic != nullptr) *italic = (style & 2) != 0;
  return true;
}

int32_t VMacThemeLookHandler::GetMetric(int32_t index) {
  switch (index) {
    case 0: return ScrollStyleRule(fAppearance, true) ? 1 : 0;
    case 1:
    case 2:
    case 3: return ThemeMetricOr(kThemeMetricScrollBarWidth, 13);
    case 4: return ScrollStyleRule(fAppearance, false) ? 1 : 0;
    case 6: return 1;
    case 11:
    case 14: return ThemeMetricOr(kThemeMetricDisclosureTriangleWidth, 13);
    case 12: return ThemeMetricOr(kThemeMetricListHeaderHeight, 17);
    case 13: return ThemeMetricOr(kThemeMetricDisclosureTriangleHeight, 13);
    default: return index > 14 || index < 0 ? 0 : fCop.GetMetric(index);
  }
}

bool VMacThemeLookHandler::DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t w,
                                    int32_t h, const VString* text, intptr_t extra) {
  if (!fAppearance) return fCop.DrawPart(painter, part, state, x, y, w, h, text, extra);
  LookPen pen(painter, *this);
  pen.Start();
  const LookRect r{x, y, w, h};
  const Rect p = MakePortRect(painter, x, y, w, h);
  const ThemeDrawState active = state == -96 ? kThemeStateInactive : kThemeStateActive;
  switch (part) {
    case 0:
      fContext.Begin(painter, p);
      SetThemeBackground(1, fContext.GetDepth(), true);
      EraseRect(&p);
      fContext.End();
      break;
    case 4: {
      pen.Fill(0, r);
      const Rect frame{int16_t(p.top + 2), int16_t(p.left + 2), int16_t(p.bottom - 2), int16_t(p.right - 2)};
      fContext.Begin(painter, p);
      DrawThemeEditTextFrame(&frame, active);
      fContext.End();
      if (text != nullptr) {
        const LookRect area = h > 17 ? LookRect{x + 3, y + 3, w - 6, h - 6} : LookRect{x + 2, y + 2, w - 4, h - 4};
        pen.Text(state == -100 ? 28 : state == -96 ? 29 : 25, *text, 0, 1, area, true);
      }
      break;
    }
    case 5:
    case 6:
    case 8: DrawMenu(painter, part, state, x, y, w, h, p, text, extra); break;
    case 9:
    case 10:
    case 44: {
      fContext.Begin(painter, p);
      if (part == 10 && (state == 0 || state == -96)) {
        SetThemeBackground(1, fContext.GetDepth(), true);
        EraseRect(&p);
      } else {
        ThemeButtonDrawInfo info;
        info.state = StateIn(state, {1, 4, -100, -99}) ? kThemeStatePressed
                     : state == -96                     ? kThemeStateInactive
                                                        : kThemeStateActive;
        DrawThemeButton(&p, kThemeSmallBevelButton, &info, nullptr, nullptr, nullptr, 0);
      }
      fContext.End();
      if (text == nullptr) break;
      const LookRect moved{x + 1, y + 1, w, h};
      if (state == 1 || state == -100) {
        pen.Text(25, *text, 1, 1, moved, false);
      } else if (state == -96) {
        pen.Text(20, *text, 1, 1, moved, false);
        pen.Text(29, *text, 1, 1, r, false);
      } else {
        pen.Text(state == 2 ? 29 : 25, *text, 1, 1, r, false);
      }
      break;
    }
    case 12:
    case 13: DrawCheck(painter, part, state, x, y, w, h, p, text); break;
    case 15:
      fContext.Begin(painter, p);
      DrawThemeSeparator(&p, kThemeStateActive);
      fContext.End();
      break;
    case 30:
    case 32: {
      ThemeButtonDrawInfo info;
      info.state = state == -96 ? kThemeStateInactive : state == -100 ? kThemeStatePressed : kThemeStateActive;
      fContext.Begin(painter, p);
      DrawThemeButton(&p, part == 30 ? kThemeSmallBevelButton : kThemePopupButton, &info, nullptr, nullptr, nullptr,
                      0);
      fContext.End();
      if (part == 32) break;
      VIcon* icon = LookBitmap(fArrowBottom, "ArrowBottom");
      if (icon == nullptr || !icon->IsLoaded()) break;
      const int32_t ix = x + (w - icon->GetWidth()) / 2, iy = y + (h - icon->GetHeight()) / 2;
      if (state == -96) pen.Icon(icon, ix, iy, true);
      else if (state == 0) pen.Icon(icon, ix, iy, false);
      else if (state == -100) pen.Icon(icon, ix + 1, iy + 1, false);
      break;
    }
    case 36: DrawScrollBar(painter, state, p, w, h, extra); break;
    case 37:
      fContext.Begin(painter, p);
      DrawThemeMenuBarBackground(&p, 0, 1);
      fContext.End();
      break;
    case 39:
    case 40:
    case 41: {
      const uint32_t flags = extra != 0 ? *reinterpret_cast<const uint32_t*>(extra) : 0;
      ThemeButtonDrawInfo info;
      info.state = state == -96 ? kThemeStateInactive : state == -100 ? kThemeStatePressed : kThemeStateActive;
      info.value = (flags & 3) != 0 ? 1 : 0;
      info.adornment = (flags & 1) != 0 ? kThemeAdornmentHeaderButtonSortUp : 0;
      if ((flags & 4) != 0) info.adornment |= kThemeAdornmentLeftNeighborSelected;
      else if ((flags & 8) != 0) info.adornment |= kThemeAdornmentRightNeighborSelected;
      fContext.Begin(painter, p);
      DrawThemeButton(&p, kThemeListHeaderButton, &info, nullptr, nullptr, nullptr, 0);
      fContext.End();
      break;
    }
    case 45: {
      SInt32 tw = 0, th = 0;
      if (GetThemeMetric(kThemeMetricDisclosureTriangleWidth, &tw) != noErr) tw = 0;
      if (GetThemeMetric(kThemeMetricDisclosureTriangleHeight, &th) != noErr) th = 0;
      const Rect box{p.top, p.left, int16_t(p.top + th), int16_t(p.left + tw)};
      ThemeButtonDrawInfo info;
      info.state = kThemeStateActive;
      info.value = extra == 1 ? 1 : extra == 2 ? 2 : 0;
      info.adornment = kThemeAdornmentDrawIndicatorOnly;
      GrafPtr saved = nullptr;
      GetPort(&saved);
      if (painter.GetPort() != nullptr) SetPort(painter.GetPort());
      {
        VThemeClipScope clip(painter);
        DrawThemeButton(&box, kThemeDisclosureButton, &info, nullptr, fEraseProc, nullptr, 0);
      }
      SetPort(saved);
      break;
    }
    case 46:
    case 47: {
      const int16_t d = part == 47 ? 3 : 0;
      const Rect ring{int16_t(p.top + d), int16_t(p.left + d), int16_t(p.bottom - d), int16_t(p.right - d)};
      fContext.Begin(painter, p);
      DrawThemeFocusRect(&ring, true);
      fContext.End();
      break;
    }
    case 38:
    case 42:
    case 43: pen.DefaultBox(r); break;
    default:
      if (part > 47 || part < 0) {
        pen.DefaultBox(r);
        break;
      }
      return fCop.DrawPart(painter, part, state, x, y, w, h, text, extra);
  }
  return true;
}

void VMacThemeLookHandler::DrawMenu(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t w,
                                    int32_t h, const Rect& p, const VString* text, intptr_t extra) {
  // Port and screen coordinates coincide for the headless windows.
  Rect item = p;
  Rect menu = item;
  if (part == 8 && extra != 0) {
    const auto* bar = reinterpret_cast<const VShape*>(extra);
    const Rect shape = MakePortRect(painter, bar->GetLeft(), 0, bar->GetWidth(), 0);
    menu.left = shape.left;
    menu.right = shape.right;
  }
  const ThemeTextColor textColor = part == 8 ? (state == -100 ? 32 : state == -96 ? 33 : 31)
                                             : (state == -100 ? 35 : state == -96 ? 36 : 34);
  const ThemeMenuState menuState = state == -100 ? 1 : state == -96 ? 3 : 0;
  fContext.Begin(painter, p);
  if (part == 8) DrawThemeMenuTitle(&menu, &item, menuState);
  else DrawThemeMenuItem(&item, &item, item.top, item.bottom, menuState, 0);
  if (text != nullptr && text->GetLength() > 0) {
    const int32_t length = text->GetLength() < 255 ? text->GetLength() : 255;
    char16_t units[256] = {};
    for (int32_t i = 0; i < length; ++i) units[i] = text->GetUniChar(i + 1);
    const ThemeFontID font = part == 5 ? 101 : 1;
    const ThemeDrawState textState = state == -100 ? 2 : state != -96 ? 1 : 0;
    int16_t tw = 0, th = 0;
    GetThemeTextDimensions(units, length, font, textState, &tw, &th);
    RGBColor color{};
    GetThemeTextColor(textColor, fContext.GetDepth(), true, &color);
    RGBForeColor(&color);
    const Rect box{int16_t(p.top + (h - th) / 2), p.left, int16_t(p.top + (h + th) / 2), int16_t(p.left + w)};
    DrawThemeTextBox(units, length, font, textState, &box, part == 8 ? 1 : -2);
  }
  fContext.End();
}

void VMacThemeLookHandler::DrawCheck(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t w,
                                     int32_t h, const Rect& p, const VString* text) {
  ThemeButtonDrawInfo info;
  info.value = StateIn(state, {1, -99, -95}) ? 1 : StateIn(state, {2, -97, -94}) ? 2 : 0;
  info.state = StateIn(state, {-96, -95, -94})   ? kThemeStateInactive
               : StateIn(state, {-100, -99, -97}) ? kThemeStatePressed
                                                  : kThemeStateActive;
  const bool small = h <= 16;
  const ThemeButtonKind kind = part == 12 ? (small ? kThemeSmallRadioButton : kThemeRadioButton)
                                          : (small ? kThemeSmallCheckBox : kThemeCheckBox);
  Rect label = {p.top, p.left, p.bottom, p.left};
  fContext.Begin(painter, p);
  DrawThemeButton(&p, kind, &info, nullptr, nullptr, fLabelProc, reinterpret_cast<uintptr_t>(&label));
  fContext.End();
  if (text == nullptr) return;
  LookPen pen(painter, *this);
  painter.SetFontFromLook(2);
  const int32_t offset = label.left - p.left;
  const LookRect area{x + offset, y, w - offset, h};
  if (state == -96) {
    pen.Text(20, *text, 0, 1, LookRect{area.x + 1, area.y + 1, area.w, area.h}, false);
    pen.Text(29, *text, 0, 1, area, false);
  } else {
    pen.Text(25, *text, 0, 1, area, false);
  }
}

void VMacThemeLookHandler::DrawScrollBar(VPainter& painter, int16_t state, const Rect& p, int32_t w, int32_t h,
                                         intptr_t extra) {
  VLookScrollBlock block;
  if (extra != 0) block = *reinterpret_cast<const VLookScrollBlock*>(extra);
  const bool horizontal = h < w;
  const bool nothing = block.maximum == 0 && block.value == 0;
  ThemeTrackEnableState enable = kThemeTrackActive;
  ThemeTrackPressState press = 0;
  bool nothingToScroll = false;
  switch (state) {
    case 0: nothingToScroll = nothing; break;
    case -100:
      press = block.pressedPart == 2 ? 0x42 : block.pressedPart == 5 ? 0x08 : block.pressedPart == 1 ? 0x21 : 0;
      break;
    case -96:
      if (nothing) nothingToScroll = true;
      else enable = kThemeTrackInactive;
      break;
    case -93: enable = kThemeTrackInactive; break;
    default: break;
  }
  fContext.Begin(painter, p);
  Rect track{};
  ThemeTrackDrawInfo info;
  if (nothingToScroll) {
    DrawThemeScrollBarArrows(&p, kThemeTrackNothingToScroll, 0, horizontal, &track);
    info.enableState = kThemeTrackNothingToScroll;
    info.max = 0, info.value = 0;
  } else {
    DrawThemeScrollBarArrows(&p, enable, press, horizontal, &track);
    info.enableState = enable;
    info.max = block.maximum, info.value = block.value;
    info.pressState = press;
  }
  info.kind = kThemeScrollBar;
  info.bounds = track;
  info.min = 0;
  info.attributes = uint16_t((w >= h ? kThemeTrackHorizontal : 0) | kThemeTrackShowThumb);
  info.viewsize = GetMetric(0) == 1 ? block.pageSize : 0;
  DrawThemeTrack(&info, nullptr, nullptr, 0);
  fContext.End();
}

}  // namespace oldmosa
