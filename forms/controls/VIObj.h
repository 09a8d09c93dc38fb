// The drawing object of a form widget: the flat description a widget drawing handler reads when it
// draws, measures or tracks one widget (kind, rectangle, colours, titles, value, state).
#pragma once

#include <cstdint>

#include "core/base/system/VZkColor.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/graphics/VGraphicContext.h"

class VFormObject;
class VFormContext;
namespace oldmosa {
class GCVI_Handler;
class VZkDatabase;
}  // namespace oldmosa

// The graphic context a drawing object draws into and the QuickDraw port kept for handlers that
// draw with QuickDraw.
class VIObj_GraphicContext {
 public:
  VIObj_GraphicContext() = default;
  virtual ~VIObj_GraphicContext() = default;
  void Reset();
  // The overriding context when set, else the context in use.
  mosa::VGraphicContext* GetContext() const { return fOverride != nullptr ? fOverride : fContext; }
  void SetOverrideContext(mosa::VGraphicContext* gc) { fOverride = gc; }
  // Counted: the first Begin asks for the port, the matching last End gives it back.
  void BeginPortDrawing();
  void EndPortDrawing();
  GrafPtr GetPort() const { return fPort; }
  int32_t GetPortDepth() const { return fPortDepth; }
  // 1 active, 2 inactive, 0 from the window (active without one).
  void SetActiveState(int32_t state, WindowRef window);
  bool IsActive() const { return fActive; }

 protected:
  // The port the context draws on: the current port.
  virtual GrafPtr AskPort();
  virtual void GiveBackPort(GrafPtr port) {}

 private:
  bool fPrepared = false;
  bool fPrinting = false;
  mosa::VGraphicContext* fContext = nullptr;
  mosa::VGraphicContext* fOverride = nullptr;
  mosa::VRect fBounds;
  bool fActive = false;
  WindowRef fWindow = nullptr;
  uint32_t fSavedMode = 0;
  GrafPtr fPort = nullptr;
  int32_t fPortDepth = 0;
};

class VIObj : public mosa::VObject {
 public:
  VIObj();
  // Built from a form object as it is now.
  explicit VIObj(VFormObject* object);
  ~VIObj() override = default;

  void Reset();
  // Stores the variable kind and, with setKind, the widget kind of its fixed table.
  void SetObjectType(uint8_t variableKind, bool setKind);
  // Kinds from the form object's stored definition.
  void SetTypeFromFormObject(VFormObject* object);
  void InitFromFormObject(VFormObject* object);
  // A check box's drawn value: 0..2 with the three-state option, else 0 or 1.
  void SetCheckBoxValue(int32_t value);
  // Hover state of an enabled object under the mouse, chosen by its hot part.
  void SetHovered(bool underMouse, int32_t hotPart);

  // Own handler, else the given one, else the default.
  oldmosa::GCVI_Handler* GetHandler(oldmosa::GCVI_Handler* given) const;
  bool Draw(mosa::VGraphicContext* gc, int32_t activeState, oldmosa::GCVI_Handler* handler);
  int16_t GetThemeJustification() const;

  int32_t GetDrawingState() const { return fDrawingState; }
  void SetDrawingState(int32_t state) { fDrawingState = state; }
  int16_t GetWidgetKind() const { return fWidgetKind; }
  void SetWidgetKind(int16_t kind) { fWidgetKind = kind; }
  uint8_t GetVariableKind() const { return fVariableKind; }
  uint32_t GetFlags() const { return fFlags; }
  void SetFlags(uint32_t flags) { fFlags = flags; }
  bool IsEnabled() const { return (fFlags & kEnabled) != 0; }
  bool IsThreeState() const { return (fFlags & kThreeState) != 0; }
  int32_t GetValue() const { return fValue; }
  void SetValue(int32_t value) { fValue = value; }
  const Rect& GetBounds() const { return fBounds; }
  void SetBounds(const Rect& r);
  const mosa::VString& GetDisplayTitle() const { return fDisplayTitle; }
  void SetTitles(const mosa::VString& title) { fRawTitle = fDisplayTitle = title; }
  const oldmosa::VZkColor& GetForeColorValue() const { return fForeValue; }
  const oldmosa::VZkColor& GetBackColorValue() const { return fBackValue; }
  void SetColorValues(const oldmosa::VZkColor& fore, const oldmosa::VZkColor& back) {
    fForeValue = fore;
    fBackValue = back;
  }
  void* GetExtra() const { return fExtra; }
  void SetExtra(void* extra) { fExtra = extra; }
  VIObj_GraphicContext& GetGraphicContextState() { return fGC; }

  static constexpr uint32_t kEnabled = 1u << 16;
  static constexpr uint32_t kFocused = 1u << 17;
  static constexpr uint32_t kDataSource = 1u << 18;
  static constexpr uint32_t kThreeState = 1u << 20;
  static constexpr uint32_t kNotShown = 1u << 22;

 private:
  int32_t fDrawingState = 0;
  uint8_t fValueKind = 0;
  uint8_t fVariableKind = 255;
  int16_t fWidgetKind = 0;
  uint32_t fFlags = 0;
  int16_t fFrameDrawn = 0;
  VIObj_GraphicContext fGC;
  bool fDesignMode = false;
  bool fTransparent = false;
  int32_t fTextAlignment = 0;
  int16_t fLineWidth = 1;
  oldmosa::VZkColor fForeValue;
  oldmosa::VZkColor fBackValue;
  mosa::VColor fForeColor{0, 0, 0, 255};
  mosa::VColor fBackColor{255, 255, 255, 255};
  Rect fBounds{0, 0, 0, 0};
  mosa::VRect fFrame;
  int16_t fWidth = 0, fHeight = 0;
  int32_t fValue = 0;
  double fRealValue = 0;
  void* fExtra = nullptr;  // pointer-sized: handlers keep pointers in it
  mosa::VString fRawTitle;
  mosa::VString fDisplayTitle;
  VFormObject* fFormObject = nullptr;
  VFormContext* fFormContext = nullptr;
  oldmosa::GCVI_Handler* fHandler = nullptr;
  oldmosa::VZkDatabase* fDatabase = nullptr;
};

// Plain form objects draw through a drawing object built from them.
void InstallControlDrawing();
