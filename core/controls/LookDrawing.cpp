// Drawing steps the look handlers share.
#include "core/controls/LookDrawing.h"

#include <cstring>

#include "core/base/strings/VUniString.h"
#include "core/controls/VLookHandler.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPainter.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

uint32_t LookPen::Color(int32_t index) { return fHandler.GetColor(index); }

void LookPen::Start() {
  fPainter.SetFillPattern(6);
  fPainter.SetLinePattern(6);
  fPainter.SetLineWidth(1.0);
  fPainter.SetDrawingMode(0);
}

void LookPen::Fill(int32_t color, const LookRect& r) {
  fPainter.SetFillColor(Color(color));
  fPainter.FillRect(r.x, r.y, r.w, r.h);
}

void LookPen::Frame(int32_t color, const LookRect& r) {
  fPainter.SetPenColor(Color(color));
  fPainter.FrameRect(r.x, r.y, r.w, r.h);
}

void LookPen::Box(int32_t fill, int32_t line, const LookRect& r) {
  Fill(fill, r);
  Frame(line, r);
}

void LookPen::Line(int32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  fPainter.SetPenColor(Color(color));
  fPainter.DrawLine(x1, y1, x2, y2);
}

void LookPen::OuterTopLeft(int32_t color, const LookRect& r) {
  Line(color, r.x, r.Bottom(), r.x, r.y);
  Line(color, r.x, r.y, r.Right(), r.y);
}

void LookPen::OuterBottomRight(int32_t color, const LookRect& r) {
  Line(color, r.x, r.Bottom(), r.Right(), r.Bottom());
  Line(color, r.Right(), r.Bottom(), r.Right(), r.y);
}

void LookPen::InnerTopLeft(int32_t color, const LookRect& r) {
  Line(color, r.x + 1, r.Bottom() - 1, r.x + 1, r.y + 1);
  Line(color, r.x + 1, r.y + 1, r.Right() - 1, r.y + 1);
}

void LookPen::InnerBottomRight(int32_t color, const LookRect& r) {
  Line(color, r.x + 1, r.Bottom() - 1, r.Right() - 1, r.Bottom() - 1);
  Line(color, r.Right() - 1, r.Bottom() - 1, r.Right() - 1, r.y + 1);
}

void LookPen::Raised(const LookRect& r) {
  OuterTopLeft(20, r);
  OuterBottomRight(10, r);
  InnerBottomRight(21, r);
}

void LookPen::Bevel(const LookRect& r) {
  OuterBottomRight(10, r);
  InnerTopLeft(20, r);
  InnerBottomRight(21, r);
}

void LookPen::Text(int32_t color, const VString& text, int32_t hAlign, int32_t vAlign, const LookRect& r, bool cut) {
  if (r.w <= 0 || r.h <= 0 || text.GetLength() <= 0) return;
  fPainter.SetTextColor(Color(color));
  VStr<256> shown;
  const int32_t length = text.GetLength() < 255 ? text.GetLength() : 255;
  char16_t units[256] = {};
  for (int32_t i = 0; i < length; ++i) units[i] = text.GetUniChar(i + 1);
  shown.FromUniChars(units, 0, length, nullptr);
  int32_t width = int32_t(fPainter.GetTextWidth(shown));
  if (cut && width > r.w) {
    // Fewer characters until they and the ellipsis fit.
    for (int32_t n = length - 1; n >= 0; --n) {
      units[n] = u'\u2026';
      shown.FromUniChars(units, 0, n + 1, nullptr);
      width = int32_t(fPainter.GetTextWidth(shown));
      if (width <= r.w) break;
    }
  }
  const int32_t ascent = fPainter.GetFontAscent(), descent = fPainter.GetFontDescent();
  int32_t x = r.x;
  if (hAlign == 1) x = r.x + (r.w - width) / 2;
  else if (hAlign == 2) x = r.x + r.w - width;
  int32_t baseline = r.y + ascent;
  if (vAlign == 1) baseline = r.y + (r.h - ascent - descent) / 2 + ascent;
  else if (vAlign == 2) baseline = r.y + r.h - descent;
  fPainter.PushClip(r.x, r.y, r.w, r.h);
  fPainter.DrawText(shown, x, baseline);
  fPainter.PopClip();
}

void LookPen::Icon(VIcon* icon, int32_t x, int32_t y, bool lightened) {
  if (icon == nullptr || !icon->IsLoaded()) return;
  icon->SetPosTo(x, y);
  fPainter.DrawIcon(*icon, lightened ? 2 : 0);
}

VIcon* LookBitmap(VIcon*& field, const char* name) {
  if (field != nullptr) return field;
  uint8_t pname[256] = {};
  const size_t length = std::strlen(name) < 255 ? std::strlen(name) : 255;
  pname[0] = uint8_t(length);
  std::memcpy(pname + 1, name, length);
  int16_t id = -1;
  const int16_t saved = ResError();
  if (Handle found = GetNamedResource(kColorIconResourceType, pname)) {
    ResID resID = 0;
    ResType type = 0;
    Str255 ignored;
    GetResInfo(found, &resID, &type, ignored);
    id = resID;
    ReleaseResource(found);
  }
  (void)saved;
  // A missing name still makes an icon: it stays empty and draws nothing.
  field = id != -1 ? new VIcon(nullptr, id) : new VIcon(nullptr, int16_t(-32768));
  return field;
}

int32_t LookStateIndex(int16_t state) {
  switch (state) {
    case 1: return 1;
    case 2: return 2;
    case -100: return 3;
    case -99: return 4;
    case -97: return 5;
    case -96: return 6;
    case -95: return 7;
    case -94: return 8;
    default: return 0;
  }
}

const char* LookStateSuffix(int16_t state) {
  static const char* const kSuffixes[9] = {"Normal",         "Checked",         "Mixed",
                                           "PushedNormal",   "PushedChecked",   "PushedMixed",
                                           "DisabledNormal", "DisabledChecked", "DisabledMixed"};
  return kSuffixes[LookStateIndex(state)];
}

}  // namespace oldmosa
