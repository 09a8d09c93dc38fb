// The look manager of form-widget drawing and its recording handlers.
#include "core/controls/WidgetDrawing.h"

#include "core/base/system/LookRoutines.h"
#include "core/base/system/VZkColor.h"
#include "core/controls/VLookHandler.h"
#include "platform/mac/controls/Appearance.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/graphics/VGraphicContext.h"

namespace oldmosa {

namespace {
WidgetHandlerFactory gWidgetFactory = nullptr;
VI_Manager* gWidgetManager = nullptr;

std::string WidgetRectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

void DrawWidgetTitle(const mosa::VString& title, const Rect& box, int16_t justification, bool enabled) {
  if (title.GetLength() == 0) return;
  const std::u16string_view text = title.View();
  RGBColor savedFore{};
  GetForeColor(&savedFore);
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  DrawThemeTextBox(text.data(), int32_t(text.size()), kThemeCurrentPortFont,
                   enabled ? kThemeStateActive : kThemeStateInactive, &box, justification);
  RGBForeColor(&savedFore);
}

GCVI_Handler* MakeWidgetHandler(int16_t lookKind) {
  GCVI_Handler* handler = gWidgetFactory != nullptr ? gWidgetFactory(lookKind) : nullptr;
  if (handler != nullptr) return handler;
  if (lookKind == 7) return new GCVI_Handler_Printer;
  return new GCVI_Handler_MacHITheme;
}
}  // namespace

GCVI_Handler::~GCVI_Handler() = default;

bool GCVI_Handler::DrawObject(void*, void*) {
  fCalls.push_back("draw");
  return true;
}

bool GCVI_Handler::GetIndexedColor(int16_t index, mosa::VColor& out) const {
  RGBColor c{};
  switch (index) {
    case -1: GetThemeBrushAsColor(-1, 32, true, &c); break;
    case -2: GetThemeBrushAsColor(fLookKind == 7 ? -2 : 1, 32, true, &c); break;
    default: return false;
  }
  out = mosa::VColor{uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8), 255};
  return true;
}

void GCVI_Handler::GetObjectColors(const VZkColor& fore, const VZkColor& back, mosa::VColor& foreOut,
                                   mosa::VColor& backOut, int32_t state) {
  fCalls.push_back("colors " + std::to_string(fore.GetIndex()) + " " + std::to_string(back.GetIndex()) + " state " +
                   std::to_string(state));
  fore.Resolve(foreOut, this);
  back.Resolve(backOut, this);
}

void GCVI_Handler::PaintFormBackground(mosa::VGraphicContext* gc, const Rect& bounds, const mosa::VColor& color) {
  fCalls.push_back("background " + WidgetRectText(bounds));
  if (gc == nullptr) return;
  gc->SaveContext();
  gc->SetFillColor(color);
  gc->FillRect(mosa::VRect::MAC_FromQDRect(bounds));
  gc->RestoreContext();
}

void GCVI_Handler::DrawFrameAndTitle(int16_t widgetKind, const Rect& r, const mosa::VString& title, bool enabled,
                                     bool framed) {
  const ThemeDrawState state = enabled ? kThemeStateActive : kThemeStateInactive;
  switch (widgetKind) {
    case 2:
    case 3: {
      // A group box's title sits over its top edge.
      fCalls.push_back("frame " + WidgetRectText(r));
      Rect frame = r;
      if (widgetKind == 3) frame.top = int16_t(r.top + 8);
      DrawThemeEditTextFrame(&frame, state);
      if (widgetKind == 3) {
        fCalls.push_back("title " + title.ToUTF8());
        DrawWidgetTitle(title, Rect{r.top, int16_t(r.left + 8), int16_t(r.top + 16), r.right}, 0, enabled);
      }
      break;
    }
    case 4: {
      fCalls.push_back("button " + WidgetRectText(r));
      ThemeButtonDrawInfo info;
      info.state = state;
      DrawThemeButton(&r, kThemeSmallBevelButton, &info, nullptr, nullptr, nullptr, 0);
      fCalls.push_back("title " + title.ToUTF8());
      DrawWidgetTitle(title, r, 1, enabled);
      break;
    }
    default:
      if (framed) {
        fCalls.push_back("frame " + WidgetRectText(r));
        DrawThemeEditTextFrame(&r, state);
      } else {
        fCalls.push_back("title " + title.ToUTF8());
        DrawWidgetTitle(title, r, 0, enabled);
      }
      break;
  }
}

uint32_t GCVI_Handler::GetLookColor(int32_t index) const {
  VLookHandler* look = GetLookHandler(fLookKind > 0 ? fLookKind : 3);
  return look != nullptr ? look->GetColor(index) : GetBuiltInLookColor(index);
}

void SetWidgetHandlerFactory(WidgetHandlerFactory factory) { gWidgetFactory = factory; }

VI_Manager::VI_Manager() : fTheme(MakeWidgetHandler(5)), fPrinter(MakeWidgetHandler(7)) {
  fTheme->InitHandler();
  fPrinter->InitHandler();
  if (gWidgetManager == nullptr) gWidgetManager = this;
}

VI_Manager::~VI_Manager() {
  fTheme->EndHandler();
  fPrinter->EndHandler();
  delete fTheme;
  delete fPrinter;
  if (gWidgetManager == this) gWidgetManager = nullptr;
}

GCVI_Handler* VI_Manager::GetDefaultHandler() {
  if (gWidgetManager != nullptr) return gWidgetManager->fTheme;
  static GCVI_Handler_MacHITheme theme;
  return &theme;
}

void VI_Manager::StartHandlers() {
  fTheme->StartHandler();
  fPrinter->StartHandler();
}

int16_t VI_Manager::GetLookKind(const GCVI_Handler* handler) const {
  if (handler == kNoWidgetHandler) return 6;
  return (handler != nullptr ? handler : fTheme)->GetLookKind();
}

}  // namespace oldmosa
