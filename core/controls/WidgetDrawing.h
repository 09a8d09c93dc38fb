// The form-widget drawing handlers as the looks see them: the look manager makes a theme and a
// printer handler, initialises them, starts them at the end of start-up and ends them when it
// goes. The widget layer installs its own handlers through the factory; until it does, the
// handlers record what they are asked and draw frames and titles through the theme module (the
// widget drawing itself is not built yet).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mac/MacTypes.h"

namespace mosa {
class VGraphicContext;
class VString;
struct VColor;
}  // namespace mosa

namespace oldmosa {

class VZkColor;

class GCVI_Handler {
 public:
  explicit GCVI_Handler(int16_t lookKind) : fLookKind(lookKind) {}
  virtual ~GCVI_Handler();
  virtual void InitHandler() { fCalls.push_back("init"); }
  virtual void StartHandler() { fCalls.push_back("start"); }
  virtual void EndHandler() { fCalls.push_back("end"); }
  // Draws one widget drawing object in the graphic context; recorded here.
  virtual bool DrawObject(void* context, void* object);
  int16_t GetLookKind() const { return fLookKind; }
  // Look colour of the index for widget drawing: the look handler of the handler's look kind.
  uint32_t GetLookColor(int32_t index) const;
  // Indexed colours: -1 black, -2 the active dialog background, -2 white on the print port;
  // false for the others.
  virtual bool GetIndexedColor(int16_t index, mosa::VColor& out) const;
  // The drawn colours of a widget's two colour values (state 1 active, 2 inactive).
  virtual void GetObjectColors(const VZkColor& fore, const VZkColor& back, mosa::VColor& foreOut,
                               mosa::VColor& backOut, int32_t state);
  // Fills a form's background (window coordinates) with the colour.
  void PaintFormBackground(mosa::VGraphicContext* gc, const Rect& bounds, const mosa::VColor& color);
  // A widget's frame and title on the current port, by widget kind: 2 rectangle, 3 group box,
  // 4 push button, 8 generic (framed: an entry area); the others draw their title.
  void DrawFrameAndTitle(int16_t widgetKind, const Rect& bounds, const mosa::VString& title, bool enabled,
                         bool framed);
  const std::vector<std::string>& GetCalls() const { return fCalls; }
  void ClearCalls() { fCalls.clear(); }

 private:
  int16_t fLookKind;
  std::vector<std::string> fCalls;
};

class GCVI_Handler_MacHITheme : public GCVI_Handler {
 public:
  GCVI_Handler_MacHITheme() : GCVI_Handler(5) {}
};

class GCVI_Handler_Printer : public GCVI_Handler {
 public:
  GCVI_Handler_Printer() : GCVI_Handler(7) {}
};

// Makes the theme (look kind 5) or printer (7) handler; null gives the recording one.
using WidgetHandlerFactory = GCVI_Handler* (*)(int16_t lookKind);
void SetWidgetHandlerFactory(WidgetHandlerFactory factory);

class VI_Manager {
 public:
  // Makes both handlers and initialises each.
  VI_Manager();
  // Ends each handler and deletes it.
  virtual ~VI_Manager();
  VI_Manager(const VI_Manager&) = delete;
  VI_Manager& operator=(const VI_Manager&) = delete;
  // The printer handler for look kind 7, the theme handler for any other.
  GCVI_Handler* GetHandler(int16_t lookKind) const { return lookKind == 7 ? fPrinter : fTheme; }
  // Run at the end of application start-up.
  void StartHandlers();
  // The look kind of a handler (the theme handler's when null, 6 for the no-handler marker).
  int16_t GetLookKind(const GCVI_Handler* handler) const;
  // The theme handler of the manager in use; a theme handler of its own when none exists yet.
  static GCVI_Handler* GetDefaultHandler();

 private:
  GCVI_Handler* fTheme = nullptr;
  GCVI_Handler* fPrinter = nullptr;
};

// Stands for "no handler" where a handler pointer is expected.
inline GCVI_Handler* const kNoWidgetHandler = reinterpret_cast<GCVI_Handler*>(~uintptr_t(0));

}  // namespace oldmosa
