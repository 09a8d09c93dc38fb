// Theme drawing state over the current port's canvas.
#include "platform/mac/controls/ThemeDrawingState.h"

#include "platform/mac/quickdraw/GrafPort.h"

struct OpaqueThemeDrawingState {
  gfx::PenState pen;
  gfx::Pattern backPattern;
  gfx::Pattern fillPattern;
  gfx::RGB16 fore;
  gfx::RGB16 back;
  gfx::TextState text;
  int16_t txFont = 0;
};

namespace {

GrafPort* CurrentPortWithCanvas() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port != nullptr && port->canvas != nullptr ? port : nullptr;
}

}  // namespace

OSStatus GetThemeDrawingState(ThemeDrawingState* outState) {
  if (outState == nullptr) return paramErr;
  *outState = nullptr;
  GrafPort* port = CurrentPortWithCanvas();
  if (port == nullptr) return paramErr;
  const gfx::Canvas& c = *port->canvas;
  *outState = new OpaqueThemeDrawingState{c.pen, c.backPattern, c.fillPattern, c.fore, c.back, c.text, port->txFont};
  return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow) {
  if (inState == nullptr) return paramErr;
  if (GrafPort* port = CurrentPortWithCanvas()) {
    gfx::Canvas& c = *port->canvas;
    c.pen = inState->pen;
    c.backPattern = inState->backPattern;
    c.fillPattern = inState->fillPattern;
    c.fore = inState->fore;
    c.back = inState->back;
    c.text = inState->text;
    port->txFont = inState->txFont;
  }
  if (inDisposeNow) delete inState;
  return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState inState) {
  delete inState;
  return noErr;
}

OSStatus NormalizeThemeDrawingState() {
  if (CurrentPortWithCanvas() == nullptr) return paramErr;
  PenNormal();
  const RGBColor black = {0, 0, 0};
  const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  Pattern whitePattern;
  BackPat(GetQDGlobalsWhite(&whitePattern));
  TextMode(srcOr);
  TextFace(0);
  return noErr;
}
