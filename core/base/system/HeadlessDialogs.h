// Headless dialogs: the forms of the internal dialog database that the core classes open,
// run over the window server's scripted user. Return or Enter accept, Escape (or command-period)
// cancels, typed keys edit the entry, clicks hit buttons and check boxes. Once the script is
// over the window server sends Escape, so every dialog ends. The shown texts go to the alert
// log; the entry's text never does.
#pragma once

#include "platform/mac/MacTypes.h"


namespace oldmosa {

// Where an object of a headless form lies on the screen (global coordinates) while the form is
// open; false for an unknown form or object. Dialogs open at the same place every time.
bool GetHeadlessDialogObjectBounds(const char* formName, const char* objectName, Rect* bounds);

class VZkFormContext;
// A form context over the same forms for dialogs that a dialog runtime runs: its variables
// are read and written through the installed dialog runtime.
VZkFormContext* NewHeadlessFormContext();

}  // namespace oldmosa
