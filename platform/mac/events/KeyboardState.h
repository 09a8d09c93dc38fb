// Current modifier keys, the contextual-menu click test and the theme drawing state.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/events/MacEvents.h"

// The state of the key now (no poll of the scripted user).
Boolean IsCurrentShiftKeyDown();
Boolean IsCurrentControlKeyDown();
Boolean IsCurrentAlternateKeyDown();
// A mouse-down with the control key held. Not emulated: the secondary button (the scripted
// user has one button).
Boolean IsShowContextualMenuClick(const EventRecord* inEvent);
// The current port back to the theme's plain state: normal pen, black on white, source-or text.
// Not emulated: the theme's own font.
OSStatus NormalizeThemeDrawingState();
