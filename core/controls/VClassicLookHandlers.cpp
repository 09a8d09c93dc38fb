// The Windows, printer and classic Mac look handlers: tables and part drawing.
#include "core/controls/VClassicLookHandlers.h"

#include <cstring>
#include <string>

#include "core/base/system/VSystem.h"
#include "core/controls/LookDrawing.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPainter.h"
#include "platform/mac/controls/Appearance.h"

namespace oldmosa {

namespace {

constexpr uint32_t kNoColor = 0xFFFFFFFF;

uint32_t Grey(uint32_t level) { return level | level << 8 | level << 16; }

// Colours 17 to 36 of the Mac and printer looks (the printer differs at 30 and 36).
constexpr uint32_t kMacColors[20] = {0xDDDDDD, 0xDDDDDD, 0xEEEEEE, 0xEEEEEE, 0x666666, 0x666666, 0x999999,
                                     0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x000000, 0x888888, 0,
                                     0x000000, 0xFFFFFF, 0xDDDDDD, 0x666666, 0xFFFFFF, 0xAAFFFF};
constexpr uint32_t kWinColors[20] = {0xC0C0C0, 0xC0C0C0, 0xE0E0E0, 0xE0E0E0, 0x7F7F7F, 0x7F7F7F, 0x999999,
                                     0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xAAAAAA, 0x800000,
                                     0x000000, 0xFFFFFF, 0xC0C0C0, 0x800000, 0xFFFFFF, 0xAAFFFF};

bool InSet(int16_t state, std::initializer_list<int16_t> set) {
  for (int16_t s : set)
    if (s == state) return true;
  return false;
}

const char* const kWinArrowNames[4] = {"ArrowLeft", "ArrowRight", "ArrowTop", "ArrowBottom"};
const char* const kMacArrowNames[4] = {"ArrowLeftMac", "ArrowRightMac", "ArrowTopMac", "ArrowBottomMac"};

int32_t ArrowSlot(int16_t part) { return part >= 29 ? 3 : part - 26; }

void DeleteIcons(VIcon** icons, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    delete icons[i];
    icons[i] = nullptr;
  }
}

}  // namespace

uint32_t GetSystemHiliteColor() {
  RGBColor c{};
  LMGetHiliteRGB(&c);
  return uint32_t(c.red >> 8) | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8) << 16;
}

bool CommonLookColor(int32_t index, uint32_t& color) {
  static constexpr uint8_t kGreys[11] = {255, 230, 204, 179, 153, 128, 104, 77, 52, 26, 0};
  static constexpr uint32_t kPure[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF0FFF, 0xFFFF00};
  if (index >= 0 && index <= 10) return color = Grey(kGreys[index]), true;
  if (index >= 11 && index <= 16) return color = kPure[index - 11], true;
  return false;
}

void SetLookFontName(const char* family, int16_t size, uint8_t* name, int16_t* outSize, uint8_t* outBold,
                     uint8_t* outItalic) {
  const size_t n = std::strlen(family) < 255 ? std::strlen(family) : 255;
  if (name != nullptr) {
    name[0] = uint8_t(n);
    std::memcpy(name + 1, family, n);
  }
  if (outSize != nullptr) *outSize = size;
  if (outBold != nullptr) *outBold = 0;
  if (outItalic != nullptr) *outItalic = 0;
}

void SetLookFont(int16_t familyId, int16_t size, bool bold, uint8_t* name, int16_t* outSize, uint8_t* outBold,
                 uint8_t* outItalic) {
  uint8_t family[256] = {};
  if (gSystem != nullptr) gSystem->GetFontName(familyId, family);
  else ::GetFontName(familyId, family);
  std::string text(reinterpret_cast<const char*>(family + 1), family[0]);
  SetLookFontName(text.c_str(), size, name, outSize, outBold, outItalic);
  if (outBold != nullptr) *outBold = bold ? 1 : 0;
}

// --- Tables ----------------------------------------------------------------------------------

uint32_t VMacLookHandler::GetColor(int32_t index) {
  uint32_t c;
  if (CommonLookColor(index, c)) return c;
  if (index == 30 || index == 62) return GetSystemHiliteColor();
  if (index >= 17 && index <= 36) return kMacColors[index - 17];
  switch (index) {
    case 60: return 0x505050;
    case 61: return 0x000000;
    case 65: return 0x888888;
    default: return kNoColor;
  }
}

uint32_t VWinLookHandler::GetColor(int32_t index) {
  uint32_t c;
  if (CommonLookColor(index, c)) return c;
  if (index >= 17 && index <= 36) return kWinColors[index - 17];
  switch (index) {
    case 59: return 0xE0E0E0;
    case 60: return 0x505050;
    case 61: return 0xFFFFFF;
    case 62: return 0x800000;
    case 65: return 0xAAAAAA;
    case 66: return 0x800000;
    case 67: return 0x505050;
    case 68: return 0xFFFFFF;
    case 69:
    case 70:
    case 71: return 0x000000;
    default: return kNoColor;
  }
}

uint32_t VPrintLookHandler::GetColor(int32_t index) {
  uint32_t c;
  if (CommonLookColor(index, c)) return c;
  if (index == 30 || index == 62) return 0xAAAAAA;
  if (index == 36) return 0xAAAAAA;
  if (index >= 17 && index <= 35) return kMacColors[index - 17];
  switch (index) {
    case 60: return 0xCCCCCC;
    case 65: return 0x888888;
    default: return 0x000000;  // 37 to 59, 61, 63, 64 and every index outside the table
  }
}

namespace {

bool MacFont(int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) {
  switch (index) {
    case 0:
    case 2: SetLookFont(0, 12, false, name, size, bold, italic); return true;
    case 1:
    case 3:
    case 4:
    case 5:
    case 7: SetLookFont(1, 9, false, name, size, bold, italic); return true;
    case 6: SetLookFont(1, 10, false, name, size, bold, italic); return true;
    default: return false;
  }
}

int32_t MacMetric(int32_t index) {
  static constexpr int32_t kMetrics[12] = {0, 16, 16, 16, 0, 16, 0, 16, 16, 16, 18, 12};
  return index >= 0 && index < 12 ? kMetrics[index] : 0;
}

}  // namespace

bool VMacLookHandler::GetFont(void*, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) {
  return MacFont(index, name, size, bold, italic);
}

bool VPrintLookHandler::GetFont(void*, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold,
                                uint8_t* italic) {
  return MacFont(index, name, size, bold, italic);
}

bool VWinLookHandler::GetFont(void*, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) {
  if (index == 6) SetLookFontName("New York", 10, name, size, bold, italic);
  else SetLookFontName("Geneva", 9, name, size, bold, italic);
  return true;
}

int32_t VMacLookHandler::GetMetric(int32_t index) { return MacMetric(index); }
int32_t VPrintLookHandler::GetMetric(int32_t index) { return MacMetric(index); }

int32_t VWinLookHandler::GetMetric(int32_t index) {
  static constexpr int32_t kMetrics[15] = {1, 16, 16, 10, 0, 16, 0, 16, 16, 16, 18, 12, 17, 9, 9};
  return index >= 0 && index < 15 ? kMetrics[index] : 0;
}

// --- Bitmaps ---------------------------------------------------------------------------------

VWinLookHandler::~VWinLookHandler() {
  DeleteIcons(fArrows, 4);
  DeleteIcons(fChecks, 9);
  DeleteIcons(fRadios, 9);
}

VIcon* VWinLookHandler::ArrowBitmap(int16_t part) {
  const int32_t slot = ArrowSlot(part);
  return LookBitmap(fArrows[slot], kWinArrowNames[slot]);
}

VIcon* VWinLookHandler::ButtonBitmap(int16_t part, int16_t state) {
  const int32_t slot = LookStateIndex(state);
  const std::string name = std::string(part == 12 ? "WinRadio" : "WinCheck") + LookStateSuffix(state);
  return LookBitmap(part == 12 ? fRadios[slot] : fChecks[slot], name.c_str());
}

VMacLookHandler::~VMacLookHandler() { DeleteIcons(fArrows, 4); }

VIcon* VMacLookHandler::ArrowBitmap(int16_t part) {
  const int32_t slot = ArrowSlot(part);
  return LookBitmap(fArrows[slot], kMacArrowNames[slot]);
}

// --- Part drawing ----------------------------------------------------------------------------

bool VClassicLookHandler::DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y,
                                   int32_t w, int32_t h, const VString* text, intptr_t extra) {
  LookPen pen(painter, *this);
  pen.Start();
  const LookRect r{x, y, w, h};
  const bool win = fStyle == Style::kWindows;
  const bool print = fStyle == Style::kPrinter;
  const int16_t textColor = state == -100 ? 28 : state == -96 ? 29 : 25;
  switch (part) {
    case 0: pen.Fill(17, r); break;
    case 1:
      if (w != 0) {
        pen.Line(21, x, y, x + w, y);
        pen.Line(20, x, y + 1, x + w, y + 1);
      } else {
        pen.Line(21, x, y, x, y + h);
        pen.Line(20, x + 1, y, x + 1, y + h);
      }
      break;
    case 2:
      DrawPart(painter, 0, state, x, y, w, h, nullptr, 0);
      DrawPart(painter, 17, state, x, y, w, h, nullptr, 0);
      if (text != nullptr) {
        painter.SetFontFromLook(1);
        pen.Text(state != 0 ? 29 : 25, *text, 1, 1, r, false);
      }
      break;
    case 3:
      pen.Fill(state == -100 ? 30 : 27, r);
      if (text != nullptr) pen.Text(textColor, *text, 0, 1, r, true);
      break;
    case 4: {
      pen.Fill(27, r);
      pen.OuterTopLeft(21, r);
      pen.OuterBottomRight(20, r);
      pen.InnerTopLeft(10, r);
      pen.InnerBottomRight(19, r);
      const LookRect inner{x + 4, y + 4, w - 9, h - 9};
      pen.Fill(state == -100 ? 30 : win ? 27 : 0, inner);
      if (text != nullptr) pen.Text(textColor, *text, 0, 1, inner, true);
      break;
    }
    case 5:
    case 6:
    case 8:
      pen.Fill(state == -100 ? 34 : 33, r);
      if (text != nullptr) {
        painter.SetFontFromLook(part == 5 ? 0 : 1);
        if (state == -96) pen.Text(20, *text, 1, 1, LookRect{x + 1, y + 1, w + 1, h + 1}, false);
        const int16_t color = state == -100 ? (win ? 32 : 28) : state == -96 ? 29 : 31;
        pen.Text(color, *text, 1, 1, r, false);
      }
      break;
    case 7:
      pen.Fill(33, r);
      pen.Line(29, x, y, x + w, y + h);
      break;
    case 9:
    case 10:
      DrawButtonFace(pen, part, state, r, text);
      break;
    case 44:
      if (win) DrawButtonFace(pen, part, state, r, text);
      else pen.DefaultBox(r);
      break;
    case 11:
      if (!win) painter.SetFontFromLook(2);
      DrawButtonText(pen, state, r, text);
      break;
    case 12:
    case 13: DrawCheck(pen, part, state, r, text); break;
    case 14:
      if (win) {
        if (w < h) {
          pen.Line(0, x + 1, y + 1, x + 2, y + 1);
          pen.Line(0, x + 1, y + 1, x + 1, y + h - 3);
          pen.Line(21, x + 1, y + h - 2, x + 3, y + h - 2);
          pen.Line(21, x + 3, y + 1, x + 3, y + h - 3);
        } else {
          pen.Line(0, x + 1, y + 1, x + 1, y + 2);
          pen.Line(0, x + 1, y + 1, x + w - 3, y + 1);
          pen.Line(21, x + 1, y + 3, x + w - 2, y + 3);
          pen.Line(21, x + w - 2, y + 1, x + w - 2, y + 3);
        }
      } else {
        const int64_t limit = int64_t(x) + w + h;
        for (int32_t k = 0; int64_t(x) - 2 + 5 * k < limit; ++k) pen.Line(21, x - 2 + 5 * k, y, x - 2 - h + 5 * k, y + h);
        for (int32_t k = 0; int64_t(x) - 1 + 5 * k < limit; ++k) pen.Line(20, x - 1 + 5 * k, y, x - 1 - h + 5 * k, y + h);
      }
      break;
    case 15:
      if (w < h) {
        pen.Line(21, x + w / 2 - 1, y, x + w / 2 - 1, y + h);
        pen.Line(20, x + w / 2, y, x + w / 2, y + h);
      } else {
        pen.Line(21, x, y + h / 2 - 1, x + w, y + h / 2 - 1);
        pen.Line(20, x, y + h / 2, x + w, y + h / 2);
      }
      break;
    case 16:
    case 17: {
      int32_t light = part == 16 ? 20 : 21, dark = part == 16 ? 21 : 20;
      if (!win) {
        pen.OuterTopLeft(light, r);
        pen.OuterBottomRight(dark, r);
        break;
      }
      if (state == -100) light = part == 16 ? 0 : 10, dark = part == 16 ? 10 : 0;
      pen.OuterTopLeft(light, r);
      pen.Line(dark, x + 1, r.Bottom(), r.Right(), r.Bottom());
      pen.Line(dark, r.Right(), r.Bottom(), r.Right(), y + 1);
      break;
    }
    case 18:
      pen.Frame(20, LookRect{x + 1, y + 1, w - 1, h - 1});
      pen.Frame(21, LookRect{x, y, w - 1, h - 1});
      break;
    case 19:
    case 20:
      painter.SetBackColor(GetColor(print ? 27 : win ? 0 : 27));
      painter.EraseRect(x, y, w, h);
      painter.SetFillPattern(print ? 2 : 3);
      pen.Fill(state == -100 ? 22 : 23, r);
      painter.SetFillPattern(6);
      break;
    case 21:
    case 22:
      if (print) {
        pen.Fill(19, r);
        painter.FrameRect(x, y, w, h);
        break;
      }
      [[fallthrough]];
    case 24:
    case 25:
      pen.Fill(17, r);
      pen.Bevel(r);
      break;
    case 23: break;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30: DrawArrow(pen, part, state, r); break;
    case 31: pen.Fill(print || fStyle == Style::kMac ? 7 : 34, r); break;
    case 32:
      if (win) {
        DrawPart(painter, 4, state, x, y, w, h, text, 0);
        DrawPart(painter, 30, state, x + w - h + 2, y + 2, h - 4, h - 4, nullptr, 0);
      } else {
        pen.Box(0, 10, LookRect{x, y, w - 1, h - 1});
        pen.Line(10, x + 2, r.Bottom(), x + w, r.Bottom());
        pen.Line(10, r.Right(), y + 2, r.Right(), y + h);
      }
      break;
    case 33:
      if (win) DrawPart(painter, 3, state, x, y, w, h, text, 0);
      else DrawPart(painter, 6, state, x, y, w - h, h, text, 0);
      break;
    case 34:
      if (win) {
        DrawPart(painter, 4, state, x, y, w, h, text, 0);
        DrawPart(painter, 30, state, x + w - h + 2, y + 2, h - 4, h - 4, nullptr, 0);
      } else {
        DrawPart(painter, 4, state, x, y, w - h - 6, h, text, 0);
        DrawPart(painter, 32, state, x + w - h - 6, y, h, h, nullptr, 0);
      }
      break;
    case 35:
      if (win) DrawPart(painter, 3, state, x, y, w, h, text, 0);
      else DrawPart(painter, 6, state, x, y, w - h - 6, h, text, 0);
      break;
    case 39:
    case 40:
    case 41: DrawHeader(pen, state, r, extra); break;
    case 45: {
      const int32_t cx = x + w / 2, cy = y + h / 2;
      const LookRect box{cx - 4, cy - 4, 9, 9};
      if (win) pen.Box(0, 21, box);
      else pen.Frame(10, box);
      pen.Line(10, cx - 2, cy, cx + 2, cy);
      if (extra == 0) pen.Line(10, cx, cy - 2, cx, cy + 2);
      break;
    }
    default: pen.DefaultBox(r); break;
  }
  return true;
}

void VClassicLookHandler::DrawButtonFace(LookPen& pen, int16_t part, int16_t state, const LookRect& r,
                                         const VString* text) {
  VPainter& painter = pen.Painter();
  const int32_t x = r.x, y = r.y, w = r.w, h = r.h;
  if (InSet(state, {0, 3, 4, 5, -100, -99, -96})) {
    pen.Fill(17, r);
  } else if (InSet(state, {1, 2, -97})) {
    const LookRect area = state == 2 ? LookRect{x + 1, y + 1, w - 2, h - 2} : r;
    painter.SetBackColor(GetColor(0));
    painter.EraseRect(area.x, area.y, area.w, area.h);
    painter.SetFillPattern(3);
    pen.Fill(17, area);
    painter.SetFillPattern(6);
  }
  LookRect textArea = r;
  const bool print = fStyle != Style::kWindows;
  const bool raised = InSet(state, {2, 3, 5, -97}) || (InSet(state, {0, -96}) && part != 10);
  const bool pushed = InSet(state, {1, 4, -100, -99});
  if (raised) {
    if (part == 9 || print) {
      pen.Raised(r);
      textArea = LookRect{x + 1, y + 1, w - 3, h - 3};
    } else {
      pen.OuterTopLeft(20, r);
      pen.OuterBottomRight(21, r);
      textArea = LookRect{x, y, w - 1, h - 1};
    }
  } else if (pushed) {
    if (print) {
      if (part == 9) {
        pen.OuterTopLeft(10, r);
        pen.OuterBottomRight(20, r);
        pen.InnerTopLeft(21, r);
      } else {
        pen.Raised(r);
      }
      textArea = LookRect{x + 1, y + 1, w - 3, h - 3};
    } else if (part == 9) {
      pen.OuterTopLeft(10, r);
      pen.OuterBottomRight(20, r);
      pen.InnerBottomRight(20, r);
      textArea = LookRect{x + 1, y + 1, w - 3, h - 3};
    } else {
      pen.OuterTopLeft(21, r);
      pen.OuterBottomRight(20, r);
      textArea = LookRect{x, y, w - 1, h - 1};
    }
  } else if (print && (state == 0 || state == -96)) {
    textArea = LookRect{x + 1, y + 1, w - 3, h - 3};
  }
  if (print) painter.SetFontFromLook(2);
  DrawButtonText(pen, state, textArea, text);
}

void VClassicLookHandler::DrawButtonText(LookPen& pen, int16_t state, const LookRect& r, const VString* text) {
  if (text == nullptr) return;
  const LookRect moved{r.x + 1, r.y + 1, r.w, r.h};
  if (state == 1 || state == -100) {
    pen.Text(25, *text, 1, 1, moved, false);
  } else if (state == 2) {
    pen.Text(29, *text, 1, 1, r, false);
  } else if (state == -96) {
    pen.Text(20, *text, 1, 1, moved, false);
    pen.Text(29, *text, 1, 1, r, false);
  } else {
    pen.Text(25, *text, 1, 1, r, false);
  }
}

void VClassicLookHandler::DrawCheck(LookPen& pen, int16_t part, int16_t state, const LookRect& r,
                                    const VString* text) {
  VPainter& painter = pen.Painter();
  const int32_t x = r.x, y = r.y, h = r.h;
  if (fStyle == Style::kWindows) {
    if (VIcon* icon = ButtonBitmap(part, state)) pen.Icon(icon, x + 4, y + (h - icon->GetHeight()) / 2, false);
  } else {
    const bool mixed = InSet(state, {2, -97, -94});
    const bool disabled = InSet(state, {-96, -95, -94});
    const bool on = InSet(state, {1, -99, -95});
    const int32_t top = y + (h - 12) / 2;
    pen.Box(mixed ? 3 : 0, disabled ? 29 : 10, LookRect{x + 4, top, 12, 12});
    if (on) {
      const int32_t reach = fStyle == Style::kMac ? 12 : 11;
      pen.Line(disabled ? 29 : 10, x + 4, top, x + 4 + reach, top + reach);
      pen.Line(disabled ? 29 : 10, x + 4, top + reach, x + 4 + reach, top);
    }
  }
  if (text == nullptr) return;
  painter.SetFontFromLook(2);
  const LookRect label{x + 20, y, r.w - 20, h};
  if (fStyle == Style::kWindows) {
    if (state == -96) {
      pen.Text(20, *text, 0, 1, LookRect{label.x + 1, label.y + 1, label.w, label.h}, false);
      pen.Text(29, *text, 0, 1, label, false);
    } else {
      pen.Text(25, *text, 0, 1, label, false);
    }
  } else {
    pen.Text(InSet(state, {-96, -95, -94}) ? 29 : 25, *text, 0, 1, label, false);
  }
}

void VClassicLookHandler::DrawArrow(LookPen& pen, int16_t part, int16_t state, const LookRect& r) {
  const int32_t x = r.x, y = r.y, w = r.w, h = r.h;
  if (fStyle == Style::kPrinter) {
    pen.Box(19, 21, r);
    if (part == 26 || part == 27) {
      const int32_t lx = x + (w - 4) / 2, ly = y + (h - 7) / 2;
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t column = part == 26 ? lx + k : lx + 3 - k;
        pen.Line(21, column, ly + 3 - k, column, ly + 3 + k);
      }
    } else {
      const int32_t ux = x + (w - 7) / 2, uy = y + (h - 4) / 2;
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t row = part == 28 ? uy + k : uy + 3 - k;
        pen.Line(21, ux + 3 - k, row, ux + 3 + k, row);
      }
    }
    return;
  }
  LookRect area = r;
  if (state == -100) {
    pen.Box(17, 21, r);
  } else {
    pen.Fill(17, r);
    pen.Bevel(r);
    area = LookRect{x + 1, y + 1, w - 3, h - 3};
  }
  if (state != 0 && state != -100 && state != -96) return;
  VIcon* icon = ArrowBitmap(part);
  if (icon == nullptr) return;
  if (fStyle == Style::kMac) {
    pen.Icon(icon, x + 1, y + 1, state == -96);
  } else {
    pen.Icon(icon, area.x + area.w / 2 - icon->GetWidth() / 2, area.y + area.h / 2 - icon->GetHeight() / 2,
             state == -96);
  }
}

void VClassicLookHandler::DrawHeader(LookPen& pen, int16_t state, const LookRect& r, intptr_t extra) {
  const int32_t x = r.x, y = r.y, w = r.w, h = r.h;
  if (fStyle == Style::kWindows) {
    pen.Fill(17, r);
    if (state == -100) {
      pen.Frame(21, r);
    } else {
      pen.Line(20, x, y, x + w - 2, y);
      pen.Line(20, x, y, x, y + h - 2);
      pen.Line(22, x, r.Bottom(), r.Right(), r.Bottom());
      pen.Line(22, r.Right(), y, r.Right(), r.Bottom());
      pen.Line(21, x + 1, y + h - 2, x + w - 2, y + h - 2);
      pen.Line(21, x + w - 2, y + 1, x + w - 2, y + h - 2);
    }
  } else {
    pen.Fill(19, r);
    VPainter& painter = pen.Painter();
    painter.SetFillColor(GetColor(19));
    painter.DrawRect(x - 1, y - 1, w + 1, h + 1);
  }
  const uint32_t flags = extra != 0 ? *reinterpret_cast<const uint32_t*>(extra) : 0;
  if ((flags & 3) == 0) return;
  const bool up = (flags & 1) != 0;
  const int32_t gx = x + w - 12, gy = y + (h - 4) / 2;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t row = up ? gy + k : gy + 3 - k;
    pen.Line(21, gx + 3 - k, row, gx + 3 + k, row);
  }
}

}  // namespace oldmosa
