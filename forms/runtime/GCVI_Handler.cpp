// The recording widget drawing handler: theme frames and titles.
#include "forms/runtime/GCVI_Handler.h"

#include "forms/runtime/VFormObject.h"
#include "platform/mac/controls/Appearance.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace {

bool ResolveWithHandler(GCVI_Handler* handler, int16_t index, mosa::VColor& out) {
  if (handler == nullptr) handler = GCVI_Handler::GetDefault();
  return handler->GetIndexedColor(index, out);
}

std::string HandlerRectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

void DrawHandlerTitle(const mosa::VString& title, const Rect& box, int16_t justification, bool enabled) {
  if (title.GetLength() == 0) return;
  const std::u16string_view text = title.View();
  RGBColor savedFore{};
  GetForeColor(&savedFore);
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  DrawThemeTextBox(text.data(), int32_t(text.size()), kThemeCurrentPortFont,
                   enabled ? kThemeStateActive : kThemeStateInactive, &box, justification);
  RGBForeColor(&savedFore);
}

}  // namespace

GCVI_Handler::GCVI_Handler() {
  static const bool installed = (oldmosa::SetZkColorIndexResolver(&ResolveWithHandler), true);
  (void)installed;
}

GCVI_Handler* GCVI_Handler::GetDefault() {
  static GCVI_Handler handler;
  return &handler;
}

bool GCVI_Handler::GetIndexedColor(int16_t index, mosa::VColor& out) const {
  RGBColor c{};
  switch (index) {
    case -1: GetThemeBrushAsColor(-1, 32, true, &c); break;
    case -2: GetThemeBrushAsColor(1, 32, true, &c); break;
    default: return false;
  }
  out = mosa::VColor{uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8), 255};
  return true;
}

void GCVI_Handler::PaintFormBackground(mosa::VGraphicContext* gc, const Rect& bounds,
                                       const oldmosa::VZkColor& color) {
  mosa::VColor resolved;
  color.Resolve(resolved, this);
  fCalls.push_back("background " + HandlerRectText(bounds));
  if (gc == nullptr) return;
  gc->SaveContext();
  gc->SetFillColor(resolved);
  gc->FillRect(mosa::VRect::MAC_FromQDRect(bounds));
  gc->RestoreContext();
}

void GCVI_Handler::DrawObject(mosa::VGraphicContext*, VFormObject* object) {
  if (object == nullptr) return;
  const Rect r = object->GetWindowRect(-1);
  mosa::VString title = object->GetTitle();
  if (title.GetLength() == 0) object->GetName(title);
  const bool enabled = object->IsEnabled();
  const ThemeDrawState state = enabled ? kThemeStateActive : kThemeStateInactive;
  const uint8_t kind = object->GetKind();
  const FormObjectDefinition* d = object->GetDefinition();
  if (kind == kFormKindGroup || kind == 2 || kind == 3) {
    // Frames: the title sits over the top edge.
    fCalls.push_back("frame " + HandlerRectText(r));
    Rect frame = r;
    frame.top = int16_t(r.top + 8);
    DrawThemeEditTextFrame(&frame, state);
    if (kind == kFormKindGroup) {
      Rect box{r.top, int16_t(r.left + 8), int16_t(r.top + 16), r.right};
      fCalls.push_back("title " + title.ToUTF8());
      DrawHandlerTitle(title, box, 0, enabled);
    }
  } else if (kind == kFormKindVariable && d != nullptr && d->subtype == 2) {
    fCalls.push_back("button " + HandlerRectText(r));
    ThemeButtonDrawInfo info;
    info.state = state;
    DrawThemeButton(&r, kThemeSmallBevelButton, &info, nullptr, nullptr, nullptr, 0);
    fCalls.push_back("title " + title.ToUTF8());
    DrawHandlerTitle(title, r, 1, enabled);
  } else if (kind == kFormKindText) {
    fCalls.push_back("title " + title.ToUTF8());
    DrawHandlerTitle(title, r, 0, enabled);
  } else if (kind == kFormKindField || kind == kFormKindVariable) {
    fCalls.push_back("frame " + HandlerRectText(r));
    DrawThemeEditTextFrame(&r, state);
  }
}
