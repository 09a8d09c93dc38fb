// Stand-in window: registration in the window chain around the system window's life.
#include "core/views/VWindow.h"

#include "core/base/system/VWindowChain.h"

namespace oldmosa {

VWindow::VWindow(WindowClass windowClass, const Rect& contentBounds) : VView(nullptr) {
  WindowRef made = nullptr;
  if (CreateNewWindow(windowClass, kWindowNoAttributes, &contentBounds, &made) == noErr) {
    fWindowRef = made;
    fOwnsWindowRef = true;
  }
  RegisterLibraryWindow(this);
}

VWindow::VWindow(WindowRef existing) : VView(nullptr), fWindowRef(existing) { RegisterLibraryWindow(this); }

VWindow::~VWindow() {
  UnregisterLibraryWindow(this);
  if (fOwnsWindowRef && fWindowRef != nullptr) DisposeWindow(fWindowRef);
}

bool VWindow::IsVisible() const { return fWindowRef != nullptr && IsWindowVisible(fWindowRef); }

}  // namespace oldmosa
