// Drawing objects of form widgets: kinds, building from form objects, drawing states.
#include "forms/controls/VIObj.h"

#include "core/controls/WidgetDrawing.h"
#include "forms/runtime/VFormContext.h"
#include "forms/runtime/VFormObject.h"
#include "platform/mac/windows/MacWindows.h"

namespace {

// Widget kind of a variable kind byte; the extended table adds the kinds only form objects map.
int16_t WidgetKindOfVariableKind(uint8_t kind, bool extended) {
  switch (kind) {
    case 2:
    case 28: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5: return 25;
    case 8: return 21;
    case 12: return 11;
    case 13: return 12;
    case 14: return 13;
    case 16: return 18;
    case 18:
    case 19:
    case 20: return 15;
    case 22: return 16;
    case 24:
    case 26: return 14;
    case 25: return 19;
    case 29: return 17;
    default: break;
  }
  if (extended) {
    switch (kind) {
      case 9: return 22;
      case 21: return 14;
      case 27: return 23;
      case 32: return 20;
      default: break;
    }
  }
  return 8;
}

}  // namespace

// ---- Graphic-context state

void VIObj_GraphicContext::Reset() {
  fPrepared = fPrinting = fActive = false;
  fContext = fOverride = nullptr;
  fBounds = mosa::VRect{};
  fWindow = nullptr;
  fSavedMode = 0;
  fPort = nullptr;
  fPortDepth = 0;
}

GrafPtr VIObj_GraphicContext::AskPort() {
  GrafPtr port = nullptr;
  ::GetPort(&port);
  return port;
}

void VIObj_GraphicContext::BeginPortDrawing() {
  if (fPortDepth++ == 0) fPort = AskPort();
}

void VIObj_GraphicContext::EndPortDrawing() {
  if (fPortDepth <= 0) return;
  if (--fPortDepth == 0) {
    GiveBackPort(fPort);
    fPort = nullptr;
  }
}

void VIObj_GraphicContext::SetActiveState(int32_t state, WindowRef window) {
  fWindow = window;
  if (state == 1)
    fActive = true;
  else if (state == 2)
    fActive = false;
  else
    fActive = window == nullptr || IsWindowHilited(window);
}

// ---- Drawing object

VIObj::VIObj() : fForeValue(mosa::VColor{0, 0, 0, 255}, 0), fBackValue(mosa::VColor{0, 0, 0, 255}, 0) {
  Reset();
  fDrawingState = 0;
}

VIObj::VIObj(VFormObject* object) { InitFromFormObject(object); }

void VIObj::Reset() {
  fValue = 0;
  fRealValue = 0;
  fFlags &= 0xFFFFu;
  fFrameDrawn = 0;
  fExtra = nullptr;
  fDatabase = nullptr;
  fVariableKind = 255;
  fHandler = nullptr;
  fDesignMode = false;
  fFormObject = nullptr;
  fFormContext = nullptr;
  fTransparent = false;
  fForeColor = mosa::VColor{0, 0, 0, 255};
  fBackColor = mosa::VColor{255, 255, 255, 255};
  fLineWidth = 1;
  fForeValue = oldmosa::VZkColor::AutoForeground();
  fBackValue = oldmosa::VZkColor::AutoBackground();
}

void VIObj::SetBounds(const Rect& r) {
  fBounds = r;
  fFrame = mosa::VRect::MAC_FromQDRect(r);
  fWidth = int16_t(r.right - r.left);
  fHeight = int16_t(r.bottom - r.top);
}

void VIObj::SetObjectType(uint8_t variableKind, bool setKind) {
  fVariableKind = variableKind;
  if (setKind) fWidgetKind = WidgetKindOfVariableKind(variableKind, false);
}

void VIObj::SetTypeFromFormObject(VFormObject* object) {
  const FormObjectDefinition* d = object != nullptr ? object->GetDefinition() : nullptr;
  if (d == nullptr) return;
  fVariableKind = d->kind;
  switch (d->kind) {
    case 1: fWidgetKind = fValueKind == 6 ? 7 : 8, fVariableKind = 0; break;
    case 2:
    case 19: fWidgetKind = 2; break;
    case 3: fWidgetKind = 10; break;
    case 4: fWidgetKind = 9; break;
    case 5:
    case 18: fWidgetKind = 8; break;
    case 6: fWidgetKind = 1; break;
    case 9:
      fVariableKind = d->subtype;
      fWidgetKind = WidgetKindOfVariableKind(d->subtype, true);
      break;
    case 11: fWidgetKind = 8, fVariableKind = 23; break;
    case 20: fWidgetKind = 3; break;
    case 22: fWidgetKind = 8, fVariableKind = 22; break;
    default: break;
  }
}

void VIObj::SetCheckBoxValue(int32_t value) {
  if (IsThreeState())
    fValue = value < 0 ? 0 : value > 2 ? 2 : value;
  else
    fValue = value != 0 ? 1 : 0;
}

void VIObj::SetHovered(bool underMouse, int32_t hotPart) {
  if (!underMouse || !IsEnabled()) return;
  switch (hotPart) {
    case 3: fDrawingState = 7; break;
    case 4: fDrawingState = 10; break;
    case 7: fDrawingState = 14; break;
    case 8: fDrawingState = 17; break;
    case 9: fDrawingState = 20; break;
    case 10: fDrawingState = 22; break;
    default: fDrawingState = 3; break;
  }
}

void VIObj::InitFromFormObject(VFormObject* object) {
  Reset();
  fFlags = 0;
  if (object == nullptr) return;
  fDatabase = object->GetDatabase();
  SetBounds(object->GetWindowRect(-1));
  fDisplayTitle = object->GetTitle();
  const FormObjectDefinition* d = object->GetDefinition();
  if (d != nullptr) {
    fFlags = uint32_t(uint16_t(d->borderStyle));
    fHandler = d->kind == 10 || d->kind == 21 ? nullptr : static_cast<oldmosa::GCVI_Handler*>(d->handler);
  }
  const uint8_t kind = object->GetKind();
  // Only fields, texts, variables, subforms and group boxes can be enabled.
  if (object->IsEnabled() && (kind == 1 || kind == 5 || kind == 9 || kind == 11 || kind == 20)) fFlags |= kEnabled;
  if (!object->IsShownNow()) fFlags |= kNotShown;
  SetTypeFromFormObject(object);
  if (kind == 9) fRawTitle = fDisplayTitle;
  fFormObject = object;
  fFormContext = object->GetContext();
  fDrawingState = 0;
}

oldmosa::GCVI_Handler* VIObj::GetHandler(oldmosa::GCVI_Handler* given) const {
  if (fHandler != nullptr) return fHandler;
  return given != nullptr ? given : oldmosa::VI_Manager::GetDefaultHandler();
}

bool VIObj::Draw(mosa::VGraphicContext* gc, int32_t activeState, oldmosa::GCVI_Handler* handler) {
  oldmosa::GCVI_Handler* h = GetHandler(handler);
  fGC.SetActiveState(activeState, nullptr);
  fGC.BeginPortDrawing();
  const bool drawn = h->DrawObject(gc, this);
  const bool entry = fWidgetKind == 8 && (fVariableKind == 0 || fVariableKind == 1);
  h->DrawFrameAndTitle(fWidgetKind, fBounds, fDisplayTitle, IsEnabled(), entry);
  fGC.EndPortDrawing();
  return drawn;
}

int16_t VIObj::GetThemeJustification() const {
  switch (fTextAlignment) {
    case 8: return 0;
    case 9: return 2;
    case 11: return 1;
    default: return 4;
  }
}

namespace {
void DrawPlainFormObject(VFormObject* object, mosa::VGraphicContext* gc, int32_t) {
  // A group only gathers objects.
  if (object->GetKind() == kFormKindGroup) return;
  VIObj drawing(object);
  if (drawing.GetDisplayTitle().GetLength() == 0) {
    mosa::VString name;
    object->GetName(name);
    drawing.SetTitles(name);
  }
  VFormContext* context = object->GetContext();
  drawing.Draw(gc, 1, context != nullptr ? context->GetWidgetHandler() : nullptr);
}
}  // namespace

void InstallControlDrawing() { VFormObject::SetContextDrawer(&DrawPlainFormObject); }
