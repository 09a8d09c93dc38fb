// Current modifier keys and the contextual-menu click test.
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
