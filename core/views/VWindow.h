// The window view: the root view of a frame tree over one system window. It makes the system
// window for one of eight kinds (or wraps one made elsewhere), keeps the tree's geometry in step
// with the window's content region, owns the painter over the window's port, serves the
// window-level frame messages, gives the focus messages to its focus manager and routes clicks,
// wheel turns and pointer movement into the tree. Showing, hiding, moving, sizing, dragging and
// the layer of a new window are asked of the host. The window list finds the window view of any
// system window (core/base/system/VWindowChain).
#pragma once

#include <cstdint>

#include "core/views/VView.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VClic;
class VFocusMgr;
class VTask_Root;
class VUniString;

// Window kinds: 1 and 4 movable alert, 2 movable alert with title bar, 3 alert, 5 document,
// 6 floating, 7 and 8 help window class; 0 a foreign window of an unlisted kind.
enum : int16_t {
  kWindowKindNone = 0,
  kWindowKindMovableAlert = 1,
  kWindowKindTitledAlert = 2,
  kWindowKindAlert = 3,
  kWindowKindPlainMovableAlert = 4,
  kWindowKindDocument = 5,
  kWindowKindFloating = 6,
  kWindowKindHelp = 7,
  kWindowKindHelpOther = 8,
};

class VWindow : public VView {
 public:
  // Makes its own system window of the kind, hidden and off screen (kinds outside 1..8 make none).
  VWindow(VFrame* owner, int16_t kind, bool growBox, bool zoomBox, bool closeBox);
  // Wraps a system window made elsewhere (foreign: never moved, sized or disposed by this view).
  VWindow(VFrame* owner, WindowRef systemWindow);
  // Closes the tree, releases the focus manager by use count and leaves the window list; an
  // own system window is disposed and the window leaves its controller.
  ~VWindow() override;

  // ---- Frame operations
  void SetPosition(int32_t x, int32_t y, int32_t redraw = 0) override;
  void SetSize(int32_t width, int32_t height, int32_t redraw = 0) override;
  // Geometry from the window: content position and size, margins to the structure, visibility.
  void UpdateAbsolutePosition(bool parentScrolls) override;
  void DrawSelf(VPainter& painter) override {}
  void RedrawRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override {}
  // Also the window title (the help text answers the title so set).
  void SetHelpText(const VString& text) override;
  void SetVisible(bool visible) override;
  bool IsShown() const override;
  bool IsEnabledInHierarchy() const override;
  int32_t HandleKey(const VKeySwitch& key) override;
  void LoseFocus(VFrame* newFocus) override;
  void TakeFocus() override;
  bool HandleMessage(VFrame* sender, int32_t code, intptr_t parameter) override;
  VWindow* GetWindow() const override { return const_cast<VWindow*>(this); }
  void SetActive(bool active) override;
  VFocusMgr* GetFocusManager() override { return fFocusMgr; }
  void Close() override;
  void Idle(bool inBackground) override;
  bool HandleClick(VClic& click) override;
  void HandleWheel(VClic& click) override;
  VCommand* GetCommand(int32_t number) override;
  VPainter* GetPainter() override;
  WindowRef GetWindowRef() const override { return fWindowRef; }
  void ReleasePainter() override;
  bool IsWindow() const override { return true; }
  VFrame* HitTest(const VPoint& point) override;
  void InvalidateWindowRect(WindowRef window, const Rect* rect, bool validate) override;

  // ---- Window operations
  // Toggles between the user rectangle and the zoomed rectangle of the main screen.
  virtual void Zoom();
  virtual bool IsWindowView() const { return true; }
  virtual WindowRef GetSystemWindow() const { return fWindowRef; }
  // The engine's pointer tracking with a click record of the current state (window coordinates).
  virtual void TrackMouseMoved(VClic& click);
  // The new manager takes over the focus chain and listeners; the old one is released.
  virtual void SetFocusManager(VFocusMgr* manager);
  virtual bool HasGrowBox() const { return fGrowBox; }

  // The task that owns the window: it leaves the old controller's list and joins the new one's.
  void SetController(VTask_Root* task);
  VTask_Root* GetController() const { return fController; }
  VFrame* GetOwner() const { return fOwner; }
  void ForgetOwner(VObject* object);
  static VWindow* FindWindowObject(WindowRef systemWindow);
  void GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  int16_t GetKind() const { return fKind; }
  bool HasCloseBox() const { return fCloseBox; }
  bool HasZoomBox() const { return fZoomBox; }
  bool HasTitleBar() const { return fTitleBar; }
  bool IsZoomed() const { return fZoomed; }
  bool IsForeign() const { return fForeign; }
  VFrame* GetHoveredFrame() const { return fHovered; }
  VFrame* GetCapturedFrame() const { return fCaptured; }
  VFocusMgr* GetOwnFocusManager() const { return fFocusMgr; }
  void SetCheckFocusOnClick(bool check) { fCheckFocusOnClick = check; }
  RgnHandle GetUpdateRegion() const { return fUpdateRegion; }

  // Title from a library string; a new UTF-16 text with the title (the caller deletes it).
  static void SetTitleOf(WindowRef systemWindow, const VString& title);
  static VUniString* CopyTitleOf(WindowRef systemWindow);
  // Marks the rectangle (content coordinates; null: the whole port) invalid, or valid.
  static void InvalidateSystemWindowRect(WindowRef systemWindow, const Rect* rect, bool validate);
  static void InvalidateSystemWindowRegion(WindowRef systemWindow, RgnHandle region, bool validate);
  // Unless the command key is down the window takes the focus; then the host drags it (-681).
  static void DragByTitle(VWindow* window);

  // Window chain links (not owned): the view registered after this one for the same system
  // window, and the one registered before it.
  VWindow* GetNewerWindow() const { return fNewer; }
  VWindow* GetOlderWindow() const { return fOlder; }
  void SetNewerWindow(VWindow* window) { fNewer = window; }
  void SetOlderWindow(VWindow* window) { fOlder = window; }

 protected:
  // Records the kind and boxes and makes the hidden system window.
  void CreateSystemWindow(int16_t kind, bool growBox, bool zoomBox, bool closeBox);

 private:
  void CommonSetUp();
  void ReleaseFocusManager(VFocusMgr* manager);

  VWindow* fNewer = nullptr;
  VWindow* fOlder = nullptr;
  VTask_Root* fController = nullptr;
  VFrame* fOwner = nullptr;
  VPainter* fPainter = nullptr;
  int16_t fPainterUsers = 0;
  bool fCloseBox = false;
  bool fGrowBox = false;
  bool fZoomBox = false;
  bool fTitleBar = false;
  bool fZoomed = false;
  bool fCheckFocusOnClick = true;
  bool fForeign = false;
  WindowRef fWindowRef = nullptr;
  RgnHandle fUpdateRegion = nullptr;
  int16_t fKind = 0;
  Rect fUserRect{0, 0, 0, 0};
  int16_t fMarginLeft = 0;
  int16_t fMarginRight = 0;
  int16_t fMarginTop = 0;
  int16_t fMarginBottom = 0;
  VFrame* fHovered = nullptr;
  VFrame* fCaptured = nullptr;
  int32_t fLastMouseX = 0;
  int32_t fLastMouseY = 0;
  VFocusMgr* fFocusMgr = nullptr;
};

}  // namespace oldmosa
