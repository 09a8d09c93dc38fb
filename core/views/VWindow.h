// Stand-in of the view layer's window: the root view over a system window, with the two links of
// the window chain. It draws through a painter over the window's port, marks rectangles of the
// window valid or invalid, and gives the focus messages to its focus manager; the window kinds,
// owners and controllers come with the windows part.
#pragma once

#include <cstdint>

#include "core/views/VView.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VFocusMgr;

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
  virtual WindowRef GetWindowRef() const override { return fWindowRef; }
  // Here, the system window is visible.
  bool IsShown() const override;
  bool IsWindow() const override { return true; }
  VWindow* GetWindow() const override { return const_cast<VWindow*>(this); }
  bool IsEnabledInHierarchy() const override;
  virtual bool HasGrowBox() const { return false; }

  // A painter over the window's port; null while one is out (busy).
  VPainter* GetPainter() override;
  void ReleasePainter() override;
  void InvalidateWindowRect(WindowRef window, const Rect* rect, bool validate) override;
  // The focus codes go to the focus manager; the others answer false.
  bool HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) override;
  VFocusMgr* GetOwnFocusManager() const { return fFocusMgr; }

  // Window chain links (not owned): the window registered after this one for the same system
  // window, and the one registered before it.
  VWindow* GetNewerWindow() const { return fNewer; }
  VWindow* GetOlderWindow() const { return fOlder; }
  void SetNewerWindow(VWindow* window) { fNewer = window; }
  void SetOlderWindow(VWindow* window) { fOlder = window; }

 private:
  void TakeSize();

  WindowRef fWindowRef = nullptr;
  bool fOwnsWindowRef = false;
  VWindow* fNewer = nullptr;
  VWindow* fOlder = nullptr;
  VPainter* fPainter = nullptr;
  VFocusMgr* fFocusMgr = nullptr;
};

}  // namespace oldmosa
