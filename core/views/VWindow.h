// Stand-in of the view layer's window: a top view over a system window, with the two links of
// the window chain.
#pragma once

#include <cstdint>

#include "core/views/VView.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VWindow : public VView {
 public:
  // Makes its own hidden system window of the class over the content rectangle (global),
  // and disposes of it when destroyed. The window's system window is null when that fails.
  VWindow(WindowClass windowClass, const Rect& contentBounds);
  // Stands for an existing system window, which it leaves alone when destroyed.
  explicit VWindow(WindowRef existing);
  // Takes the window out of the window chain, then disposes of its own system window.
  ~VWindow() override;

  // The system window this library window shows: the key of the window registry.
  virtual WindowRef GetWindowRef() const { return fWindowRef; }
  // Shown and not hidden: here, the system window is visible.
  bool IsVisible() const override;

  // Window chain links (not owned): the window registered after this one for the same system
  // window, and the one registered before it.
  VWindow* GetNewerWindow() const { return fNewer; }
  VWindow* GetOlderWindow() const { return fOlder; }
  void SetNewerWindow(VWindow* window) { fNewer = window; }
  void SetOlderWindow(VWindow* window) { fOlder = window; }

 private:
  WindowRef fWindowRef = nullptr;
  bool fOwnsWindowRef = false;
  VWindow* fNewer = nullptr;
  VWindow* fOlder = nullptr;
};

}  // namespace oldmosa
