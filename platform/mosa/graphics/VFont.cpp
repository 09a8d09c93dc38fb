// Fonts, the standard font table and font metrics.
#include "platform/mosa/graphics/VFont.h"

#include <algorithm>
#include <cmath>

#include "platform/mosa/graphics/VGraphicContext.h"

namespace mosa {

namespace {

struct VStdFontEntry {
  StdFont id;
  const char* family;
  VFontFace face;
  float size;
};

// Every standard font is of the system family; only sizes and faces differ.
constexpr VStdFontEntry kVStdFonts[] = {
    {STDF_NORMAL, "Lucida Grande", KFS_NORMAL, 12}, {STDF_SMALL, "Lucida Grande", KFS_NORMAL, 11},
    {STDF_MINI, "Lucida Grande", KFS_NORMAL, 9},    {STDF_LIST, "Lucida Grande", KFS_NORMAL, 12},
    {STDF_GROUP_TITLE, "Lucida Grande", KFS_NORMAL, 11},
};

// Sizes beyond this are clamped (the text engines take 16-bit pixel sizes).
constexpr float kMaxVFontSize = 4096;

}  // namespace

VFont* VFont::DeriveFontSize(float size, float dpi) const {
  return VFontMgr::RetainFont(fName, fFace, size, dpi);
}

VFont* VFont::DeriveFontFace(VFontFace face) const { return VFontMgr::RetainFont(fName, face, fSize); }

gfx::FontRequest VFont::GetRequest() const {
  gfx::FontRequest r;
  r.family = gfx::toUtf8(fName.View());
  r.size = static_cast<int16_t>(std::clamp(std::lround(fSize), 1L, static_cast<long>(kMaxVFontSize)));
  r.face = static_cast<int16_t>(fFace);
  return r;
}

VFont* VFontMgr::RetainStdFont(StdFont id) {
  const VStdFontEntry* entry = &kVStdFonts[0];
  for (const VStdFontEntry& e : kVStdFonts)
    if (e.id == id) entry = &e;
  return new VFont(VString(entry->family), entry->face, entry->size);
}

VFont* VFontMgr::RetainFont(const VString& name, VFontFace face, float size, float dpi) {
  if (name.GetLength() == 0 || !(size > 0) || !(dpi > 0)) return nullptr;
  // Sizes are points at 72 dots per inch: another resolution scales the size.
  const float points = std::min(size * dpi / 72.0f, kMaxVFontSize);
  return new VFont(name, face, points);
}

VFontMetrics::VFontMetrics(const VFont* font, const VGraphicContext* context)
    : fEngine(context ? &context->GetTextEngine() : &gfx::defaultTextEngine()) {
  if (font) {
    fRequest = font->GetRequest();
  } else {
    VFont* std = VFontMgr::RetainStdFont(STDF_NORMAL);
    fRequest = std->GetRequest();
    std->Release();
  }
  const gfx::FontMetrics m = fEngine->metrics(fRequest);
  fAscent = m.ascent, fDescent = m.descent, fLeading = m.leading;
}

float VFontMetrics::GetTextWidth(const VString& text) const {
  return static_cast<float>(fEngine->measure(fRequest, text.View()));
}

}  // namespace mosa
