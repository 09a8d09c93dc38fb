// The widget drawing handler of forms. Stand-in: until the widget drawing subsystem is built this
// recording handler paints form backgrounds, and frames and titles of objects through the theme
// module, and keeps a line per call so tests can see what was drawn. It becomes the real handler
// in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/system/VZkColor.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/graphics/VGraphicContext.h"

class VFormObject;

class GCVI_Handler {
 public:
  GCVI_Handler();
  virtual ~GCVI_Handler() = default;

  // The look kind the painters take from the handler.
  virtual int16_t GetLookKind() const { return 5; }
  // Indexed colours: -1 black, -2 the active dialog background; false for the others.
  virtual bool GetIndexedColor(int16_t index, mosa::VColor& out) const;
  // Fills the rectangle (window coordinates) with the resolved colour.
  void PaintFormBackground(mosa::VGraphicContext* gc, const Rect& bounds, const oldmosa::VZkColor& color);
  // An object's frame and title, drawn on the current port.
  void DrawObject(mosa::VGraphicContext* gc, VFormObject* object);

  const std::vector<std::string>& GetCalls() const { return fCalls; }
  void ClearCalls() { fCalls.clear(); }

  // The handler used when a form or an object names none.
  static GCVI_Handler* GetDefault();

 private:
  std::vector<std::string> fCalls;
};

// The look kind of the marker that stands for "no handler".
constexpr int16_t kNoHandlerLookKind = 6;
