// Colour values of forms: conversions, comparisons, bag form and index resolution.
#include "core/base/system/VZkColor.h"

#include "core/controls/WidgetDrawing.h"
#include "platform/mac/controls/Appearance.h"
#include "platform/mosa/core/VErrorCode.h"

namespace oldmosa {

namespace {

uint8_t ZkColorByte(uint16_t component) { return uint8_t(component >> 8); }

// Theme-tinted greys: the primary highlight blended into the active dialog background.
bool ZkColorThemeGrey(int16_t index, mosa::VColor& out) {
  int32_t weight = 0;
  switch (index) {
    case -52: weight = 45; break;
    case -51: weight = 130; break;
    case -50: weight = 75; break;
    default: return false;
  }
  RGBColor highlight{}, background{};
  GetThemeBrushAsColor(-4, 32, true, &highlight);
  GetThemeBrushAsColor(1, 32, true, &background);
  auto mix = [weight](uint16_t a, uint16_t b) {
    return uint8_t((ZkColorByte(a) * weight + ZkColorByte(b) * (255 - weight)) / 255);
  };
  out = mosa::VColor{mix(highlight.red, background.red), mix(highlight.green, background.green),
                     mix(highlight.blue, background.blue), 255};
  return true;
}

}  // namespace

mosa::VColor GetColorForIndex(int16_t index, GCVI_Handler* handler) {
  mosa::VColor out{0, 0, 0, 255};
  if (handler == nullptr) handler = VI_Manager::GetDefaultHandler();
  if (handler->GetIndexedColor(index, out)) return out;
  return mosa::VColor{0, 0, 0, 255};
}

void VZkColor::Resolve(mosa::VColor& out, GCVI_Handler* handler) const {
  if (fIndex == 0) {
    out = fColor;
    return;
  }
  if (handler == nullptr) handler = VI_Manager::GetDefaultHandler();
  if (handler->GetIndexedColor(fIndex, out)) return;
  if (ZkColorThemeGrey(fIndex, out)) return;
  out = mosa::VColor{0, 0, 0, 255};
}

void VZkColor::SetFromLong(int32_t value) {
  if (value < 0) {
    fIndex = int16_t(value);
    fColor = mosa::VColor{0, 0, 0, 255};
    return;
  }
  fIndex = 0;
  // The language number is 0x00RRGGBB.
  const uint32_t v = uint32_t(value);
  fColor = mosa::VColor{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
}

int32_t VZkColor::ToLongColor() const {
  if (fIndex < 0) return fIndex;
  return int32_t(uint32_t(fColor.red) << 16 | uint32_t(fColor.green) << 8 | uint32_t(fColor.blue));
}

void VZkColor::SetFromColorRef(int32_t value) {
  const uint32_t v = uint32_t(value);
  fIndex = 0;
  fColor = mosa::VColor{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
}

uint32_t VZkColor::ToColorRef() const {
  if (fIndex < 0) return 0xFF000001u;
  return uint32_t(fColor.blue) << 16 | uint32_t(fColor.green) << 8 | uint32_t(fColor.red);
}

mosa::VError VZkColor::SaveToBag(mosa::VValueBag& bag, mosa::VString& kind) const {
  bag.SetWord("auto", fIndex);
  bag.SetWord("red", fColor.red);
  bag.SetWord("green", fColor.green);
  bag.SetWord("blue", fColor.blue);
  bag.SetWord("alpha", fColor.alpha);
  kind = mosa::VString(u"color");
  return mosa::VE_OK;
}

mosa::VError VZkColor::LoadFromBag(const mosa::VValueBag& bag) {
  int16_t red = 0, green = 0, blue = 0, alpha = 255;
  if (!bag.GetWord("red", red) || !bag.GetWord("green", green) || !bag.GetWord("blue", blue))
    return mosa::VE_MOSA_INVALID_PARAMETER;
  if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255)
    return mosa::VE_MOSA_INVALID_PARAMETER;
  if (bag.GetWord("alpha", alpha) && (alpha < 0 || alpha > 255)) return mosa::VE_MOSA_INVALID_PARAMETER;
  fColor = mosa::VColor{uint8_t(red), uint8_t(green), uint8_t(blue), uint8_t(alpha)};
  int16_t index = 0;
  fIndex = bag.GetWord("auto", index) ? index : 0;
  return mosa::VE_OK;
}

const VZkColor& VZkColor::White() {
  static const VZkColor color(mosa::VColor{255, 255, 255, 255}, 0);
  return color;
}
const VZkColor& VZkColor::Black() {
  static const VZkColor color(mosa::VColor{0, 0, 0, 255}, 0);
  return color;
}
const VZkColor& VZkColor::AutoForeground() {
  static const VZkColor color(-1);
  return color;
}
const VZkColor& VZkColor::AutoBackground() {
  static const VZkColor color(-2);
  return color;
}

}  // namespace oldmosa
