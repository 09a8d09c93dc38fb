// Modifier keys, contextual clicks and the theme drawing state over the scripted user.
#include "platform/mac/events/KeyboardState.h"

#include "platform/mac/MacTrace.h"
#include "platform/mac/quickdraw/QuickDraw.h"

Boolean IsCurrentShiftKeyDown() { return (GetCurrentKeyModifiers() & shiftKey) != 0; }
Boolean IsCurrentControlKeyDown() { return (GetCurrentKeyModifiers() & controlKey) != 0; }
Boolean IsCurrentAlternateKeyDown() { return (GetCurrentKeyModifiers() & optionKey) != 0; }

Boolean IsShowContextualMenuClick(const EventRecord* inEvent) {
  MacTrace("IsShowContextualMenuClick(%d)", inEvent ? inEvent->what : -1);
  return inEvent != nullptr && inEvent->what == mouseDown && (inEvent->modifiers & controlKey) != 0;
}

OSStatus NormalizeThemeDrawingState() {
  static const RGBColor kBlack = {0, 0, 0};
  static const RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
  PenNormal();
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
  TextMode(1);  // srcOr
  return noErr;
}
