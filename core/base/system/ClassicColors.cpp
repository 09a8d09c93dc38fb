// Classic colour numbers and the cached application palette.
#include "core/base/system/ClassicColors.h"

#include "platform/bytes/BoundedReader.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

namespace {

constexpr ResType kPaletteType = MacFourCC("pltt");
constexpr ResID kPaletteID = 1010;
// Palette layout (host order, as the resource layer delivers it): a 16-byte header whose first
// 16-bit field is the entry count, then 16-byte entries that begin with red, green and blue.
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 16;

Handle gPalette = nullptr;

constexpr uint8_t kBasicColors[8][3] = {
    {0, 0, 0},    {255, 255, 255}, {221, 8, 6},  {0, 128, 17},
    {0, 0, 212},  {2, 171, 234},   {242, 8, 132}, {252, 243, 5},
};

Handle Palette() {
  if (gPalette == nullptr || *gPalette == nullptr) gPalette = GetResource(kPaletteType, kPaletteID);
  return gPalette;
}

// The packed colour of a classic number; background numbers 0 and 1 are exchanged first.
uint32_t ClassicColor(int16_t code, bool background) {
  if (background && (code == 0 || code == 1)) code = int16_t(1 - code);
  if (code >= 0 && code < 8) {
    const uint8_t* c = kBasicColors[code];
    return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
  }
  return GetPaletteColor(int32_t(code) - 256);
}

}  // namespace

uint32_t PackRGBColor(const RGBColor& color) {
  return uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 | uint32_t(color.blue >> 8);
}

uint32_t GetPaletteColor(int32_t index) {
  Handle palette = Palette();
  if (palette == nullptr || *palette == nullptr) return 0;
  zk::BoundedReader rd(*palette, size_t(GetHandleSize(palette)));
  if (rd.size() < kHeaderSize) return 0;
  int32_t count = int16_t(rd.Host16At(0));
  int32_t stored = int32_t((rd.size() - kHeaderSize) / kEntrySize);
  if (count > stored) count = stored;
  if (count <= 0) return 0;
  if (index < 0 || index >= count) index = count - 1;
  rd.Seek(kHeaderSize + size_t(index) * kEntrySize);
  RGBColor color;
  color.red = rd.Host16();
  color.green = rd.Host16();
  color.blue = rd.Host16();
  return rd.ok() ? PackRGBColor(color) : 0;
}

void SetDrawingSpecColors(int16_t foreground, int16_t background, VZkDrawingSpec& spec) {
  // An automatic colour keeps the colour it had.
  if (foreground == kAutomaticForeground)
    spec.foreground = VZkColor(spec.foreground.GetColor(), -1);
  else
    spec.foreground.SetFromLong(int32_t(ClassicColor(foreground, false)));
  if (background == kAutomaticBackground)
    spec.background = VZkColor(spec.background.GetColor(), -2);
  else
    spec.background.SetFromLong(int32_t(ClassicColor(background, true)));
}

void GetColorCodesRGB(int16_t foreground, int16_t background, int32_t* foregroundRGB, int32_t* backgroundRGB) {
  if (foregroundRGB != nullptr)
    *foregroundRGB = foreground == kAutomaticForeground ? -1 : int32_t(ClassicColor(foreground, false));
  if (backgroundRGB != nullptr)
    *backgroundRGB = background == kAutomaticBackground ? -2 : int32_t(ClassicColor(background, true));
}

void ResetPaletteCache() { gPalette = nullptr; }

}  // namespace oldmosa
