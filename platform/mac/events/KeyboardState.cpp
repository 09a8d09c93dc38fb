// Modifier keys, contextual clicks and the theme drawing state over the scripted user.
#include "platform/mac/events/KeyboardState.h"

#include "platform/mac/MacTrace.h"

Boolean IsCurrentShiftKeyDown() { return (GetCurrentKeyModifiers() & shiftKey) != 0; }
Boolean IsCurrentControlKeyDown() { return (GetCurrentKeyModifiers() & controlKey) != 0; }
Boolean IsCurrentAlternateKeyDown() { return (GetCurrentKeyModifiers() & optionKey) != 0; }

Boolean IsShowContextualMenuClick(const EventRecord* inEvent) {
  MacTrace("IsShowContextualMenuClick(%d)", inEvent ? inEvent->what : -1);
  return inEvent != nullptr && inEvent->what == mouseDown && (inEvent->modifiers & controlKey) != 0;
}
