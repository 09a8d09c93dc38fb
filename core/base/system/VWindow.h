// Stand-in of the view layer's window: a library window over a system window, with the two
// links of the window chain. The view layer's window class replaces it (deriving from its views).
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VWindow : public VObject {
 public:
  // Makes its own hidden system window of the class over the content rectangle (global),
  // and disposes of it when destroyed. The window's system window is null when that fails.
  VWindow(WindowClass windowClass, const Rect& contentBounds);
  // Stands for an existing system window, which it leaves alone when destroyed.
  explicit VWindow(WindowRef existing);
  // Takes the window out of the window chain, then disposes of its own system window.
  ~VWindow() override;
  VWindow(const VWindow&) = delete;
  VWindow& operator=(const VWindow&) = delete;

  // The system window this library window shows: the key of the window registry.
  virtual WindowRef GetWindowRef() const { return fWindowRef; }
  // Shown and not hidden: here, the system window is visible.
  virtual bool IsVisible() const;
  // The per-view step for the visible tree; the stand-in has no views and answers 0.
  virtual int32_t VisitVisibleTree(bool flag) { return 0; }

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
