// Appearance Manager stand-in: the theme drawing state of the current port (pen, colours,
// background pattern, text settings), saved, normalised and restored around theme drawing.
// Not emulated: theme brushes and text colours.
#pragma once

#include "platform/mac/MacTypes.h"

typedef struct OpaqueThemeDrawingState* ThemeDrawingState;

// Saves the current port's drawing state into a new state object (paramErr without a port).
OSStatus GetThemeDrawingState(ThemeDrawingState* outState);
// Puts the saved state back into the current port; disposes of the object when asked.
OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow);
OSStatus DisposeThemeDrawingState(ThemeDrawingState inState);
// Pen normal, black on white, white background pattern, plain text in srcOr.
OSStatus NormalizeThemeDrawingState();
