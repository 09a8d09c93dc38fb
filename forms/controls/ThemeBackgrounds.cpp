// Theme backgrounds, look colours, greys and HSV colours.
#include "forms/controls/ThemeBackgrounds.h"

#include <cmath>

#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"
#include "core/controls/WidgetDrawing.h"
#include "platform/mac/controls/Appearance.h"
#include "platform/mac/windows/MacWindows.h"

namespace {

WindowRef gAlwaysActiveWindow = nullptr;

RGBColor ThemeRGBFromRedFirst(uint32_t packed) {
  return RGBColor{uint16_t((packed & 0xFF) * 257), uint16_t(((packed >> 8) & 0xFF) * 257),
                  uint16_t(((packed >> 16) & 0xFF) * 257)};
}

uint32_t LookColorOf(int32_t index, oldmosa::GCVI_Handler* handler) {
  int16_t kind = GetLookKindOf(handler);
  if (kind < 1 || kind > 7) kind = 6;
  oldmosa::VLookHandler* look = oldmosa::GetLookHandler(kind);
  return look != nullptr ? look->GetColor(index) : oldmosa::GetBuiltInLookColor(index);
}

}  // namespace

int16_t GetThemeBackgroundBrushForClass(uint32_t windowClass, bool active) {
  switch (windowClass) {
    case 1:
    case 2: return active ? 3 : 4;
    case 4: return 49;
    case 5:
    case 8: return active ? 7 : 8;
    case 10: return 48;
    case 11:
    case 15: return 53;
    case 12: return 52;
    case 20: return 51;
    default: return active ? 1 : 2;
  }
}

int16_t GetThemeBackgroundBrush(WindowRef window, bool active) {
  if (window == nullptr) return 1;
  WindowClass windowClass = kPlainWindowClass;
  if (GetWindowClass(window, &windowClass) != noErr) windowClass = kPlainWindowClass;
  return GetThemeBackgroundBrushForClass(windowClass, active);
}

void SetAlwaysActiveBackgroundWindow(WindowRef window) { gAlwaysActiveWindow = window; }

void EraseRectWithWindowThemeBackground(const Rect* r) {
  if (r == nullptr) return;
  GrafPtr port = nullptr;
  GetPort(&port);
  WindowRef window = port != nullptr ? GetWindowFromPort(port) : nullptr;
  int16_t brush = 1;
  if (window != nullptr) {
    const bool active = window == gAlwaysActiveWindow || IsWindowHilited(window);
    brush = GetThemeBackgroundBrush(window, active);
  }
  SetThemeBackground(brush, 32, true);
  EraseRect(r);
}

int16_t GetLookKindOf(oldmosa::GCVI_Handler* handler) {
  if (handler == oldmosa::kNoWidgetHandler) return 6;
  return (handler != nullptr ? handler : oldmosa::VI_Manager::GetDefaultHandler())->GetLookKind();
}

void SetBackColorFromLook(int32_t index, oldmosa::GCVI_Handler* handler) {
  const RGBColor c = ThemeRGBFromRedFirst(LookColorOf(index, handler));
  RGBBackColor(&c);
}

void SetForeColorFromLook(int32_t index, oldmosa::GCVI_Handler* handler) {
  const RGBColor c = ThemeRGBFromRedFirst(LookColorOf(index, handler));
  RGBForeColor(&c);
}

void GetGreyLevelColor(int32_t index, RGBColor* out) {
  uint16_t level = 0;
  if (index == 1)
    level = 0xFFFF;
  else if (index >= 2)
    level = uint16_t(0xEEEE - (index - 2) * 0x1111);
  *out = RGBColor{level, level, level};
}

void MakeGreyLevelColor(int32_t index, mosa::VColor& out) {
  RGBColor c;
  GetGreyLevelColor(index, &c);
  out = mosa::VColor{uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8), 255};
}

void SetPortColorsFromColorValues(const oldmosa::VZkColor& fore, const oldmosa::VZkColor& back,
                                  oldmosa::GCVI_Handler* handler, bool) {
  mosa::VColor f = fore.GetColor(), b = back.GetColor();
  if (fore.GetIndex() != 0 || back.GetIndex() != 0) {
    if (handler == nullptr) handler = oldmosa::VI_Manager::GetDefaultHandler();
    handler->GetObjectColors(fore, back, f, b, 1);
  }
  const RGBColor rf{uint16_t(f.red * 257), uint16_t(f.green * 257), uint16_t(f.blue * 257)};
  const RGBColor rb{uint16_t(b.red * 257), uint16_t(b.green * 257), uint16_t(b.blue * 257)};
  RGBForeColor(&rf);
  RGBBackColor(&rb);
}

void ApplyFontRecord(const FormFontRecord* record) {
  if (record == nullptr) return;
  TextFont(record->font);
  TextSize(record->size);
  TextFace(StyleParameter(record->style));
}

void HSVToRGB(double hue, double saturation, double value, uint16_t out[3]) {
  hue -= std::floor(hue);
  double r = value, g = value, b = value;
  if (saturation > 0) {
    const double h = hue * 6;
    const int sector = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1 - saturation), q = value * (1 - saturation * f),
                 t = value * (1 - saturation * (1 - f));
    switch (sector) {
      case 0: r = value, g = t, b = p; break;
      case 1: r = q, g = value, b = p; break;
      case 2: r = p, g = value, b = t; break;
      case 3: r = p, g = q, b = value; break;
      case 4: r = t, g = p, b = value; break;
      default: r = value, g = p, b = q; break;
    }
  }
  out[0] = uint16_t(r * 255 + 0.5);
  out[1] = uint16_t(g * 255 + 0.5);
  out[2] = uint16_t(b * 255 + 0.5);
}
