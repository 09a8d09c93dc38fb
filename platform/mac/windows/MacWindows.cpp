// Window Manager calls mapped onto the window server.
#include "platform/mac/windows/MacWindows.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/mac/MacTrace.h"
#include "platform/mac/controls/ControlLook.h"
#include "platform/mac/menus/PascalText.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/wm/WindowServer.h"

namespace {

wm::WindowServer& Server() { return wm::WindowServer::shared(); }
wm::Window* Get(WindowRef w) { return Server().window(WindowRefToID(w)); }

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }
Rect ToMac(const wm::Rect& r) { return {Clamp16(r.top), Clamp16(r.left), Clamp16(r.bottom), Clamp16(r.right)}; }
wm::Rect FromMac(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Every window of the server gets a QuickDraw port over its pixels.
class WindowPorts : public wm::DrawingHooks {
public:
  void windowCreated(wm::Window& w) override { w.port = NewPortOnCanvas(w.canvas.get()); }
  void windowDisposed(wm::Window& w) override {
    mac::ForgetControlsOfWindow(w.id);
    if (w.port) DisposePort(static_cast<CGrafPtr>(w.port));
    w.port = nullptr;
  }
};

const bool gPortsInstalled = [] {
  static WindowPorts ports;
  wm::WindowServer::shared().setDrawingHooks(&ports);
  return true;
}();

wm::Window* WindowOfPort(CGrafPtr port) {
  if (!port) return nullptr;
  for (wm::WindowId id : Server().order())
    if (wm::Window* w = Server().window(id); w && w->port == port) return w;
  return nullptr;
}

// The region record in a handle; nullopt when the handle does not hold one.
std::optional<gfx::Region> RegionOf(RgnHandle rgn) {
  if (!rgn || !*rgn) return std::nullopt;
  Size size = GetHandleSize(reinterpret_cast<Handle>(rgn));
  if (size < Size(sizeof(MacRegion))) return std::nullopt;
  return gfx::Region::unflatten(reinterpret_cast<const uint8_t*>(*rgn), size_t(size));
}

}  // namespace

UInt32 WindowRefToID(WindowRef window) { return UInt32(reinterpret_cast<uintptr_t>(window)); }
WindowRef WindowRefFromID(UInt32 id) { return reinterpret_cast<WindowRef>(uintptr_t(id)); }

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow) {
  MacTrace("CreateNewWindow(%u, 0x%x)", windowClass, attributes);
  if (!contentBounds || !outWindow) return paramErr;
  *outWindow = WindowRefFromID(Server().createWindow(int16_t(windowClass), attributes, FromMac(*contentBounds)));
  return noErr;
}

OSStatus HIWindowCreate(WindowClass inClass, const int* inAttributes, const void* inDefSpec, UInt32 inSpace,
                        const HIRect* inBounds, WindowRef* outWindow) {
  MacTrace("HIWindowCreate(%u)", inClass);
  if (!inBounds || !outWindow || inDefSpec || inSpace != kHICoordSpaceScreenPixel) return paramErr;
  WindowAttributes attributes = 0;
  if (inAttributes)
    for (const int* a = inAttributes; *a != 0; ++a)
      if (*a >= 1 && *a <= 32) attributes |= 1u << (*a - 1);
  auto round16 = [](double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); };
  const Rect content = {round16(inBounds->origin.y), round16(inBounds->origin.x),
                        round16(inBounds->origin.y + inBounds->size.height),
                        round16(inBounds->origin.x + inBounds->size.width)};
  return CreateNewWindow(inClass, attributes, &content, outWindow);
}

WindowRef NewCWindow(void*, const Rect* boundsRect, ConstStr255Param title, Boolean visible, short procID,
                     WindowRef behind, Boolean goAwayFlag, SRefCon refCon) {
  MacTrace("NewCWindow(%d)", procID);
  if (!boundsRect) return nullptr;
  WindowClass cls = kDocumentWindowClass;
  WindowAttributes attributes = 0;
  const int definition = procID >> 4, variant = procID & 15;
  if (definition == 0) {
    switch (variant) {
      case 0: attributes = kWindowResizableAttribute; break;
      case 1: cls = kModalWindowClass; break;
      case 2:
      case 3: cls = kPlainWindowClass; break;
      case 5: cls = kMovableModalWindowClass; break;
      case 8: attributes = kWindowResizableAttribute | kWindowFullZoomAttribute; break;
      case 12: attributes = kWindowFullZoomAttribute; break;
      default: break;
    }
  } else if (definition == 66) {
    cls = kFloatingWindowClass;
    if (variant & 0x2) attributes |= kWindowResizableAttribute;
    if (variant & 0x4) attributes |= kWindowVerticalZoomAttribute;
    if (variant & 0x8) attributes |= kWindowHorizontalZoomAttribute;
  }
  if (goAwayFlag) attributes |= kWindowCloseBoxAttribute;
  WindowRef window = nullptr;
  if (CreateNewWindow(cls, attributes, boundsRect, &window) != noErr || !window) return nullptr;
  if (title) SetWTitle(window, title);
  SetWRefCon(window, refCon);
  if (behind != reinterpret_cast<WindowRef>(-1)) SendBehind(window, behind);
  if (visible) ShowWindow(window);
  return window;
}

void DisposeWindow(WindowRef window) {
  MacTrace("DisposeWindow(%u)", WindowRefToID(window));
  Server().disposeWindow(WindowRefToID(window));
}
void ShowWindow(WindowRef window) {
  MacTrace("ShowWindow(%u)", WindowRefToID(window));
  Server().showWindow(WindowRefToID(window));
}
void HideWindow(WindowRef window) {
  MacTrace("HideWindow(%u)", WindowRefToID(window));
  Server().hideWindow(WindowRefToID(window));
}
Boolean IsWindowVisible(WindowRef window) { wm::Window* w = Get(window); return w && w->visible; }
void SelectWindow(WindowRef window) {
  MacTrace("SelectWindow(%u)", WindowRefToID(window));
  Server().selectWindow(WindowRefToID(window));
}
void BringToFront(WindowRef window) { Server().selectWindow(WindowRefToID(window)); }
void SendBehind(WindowRef window, WindowRef behindWindow) {
  Server().sendBehind(WindowRefToID(window), WindowRefToID(behindWindow));
}
void HiliteWindow(WindowRef window, Boolean hilite) {
  if (wm::Window* w = Get(window)) w->hilited = hilite;
}
Boolean IsWindowHilited(WindowRef window) { wm::Window* w = Get(window); return w && w->hilited; }
WindowRef FrontWindow() { return WindowRefFromID(Server().frontWindow()); }
WindowRef FrontNonFloatingWindow() { return WindowRefFromID(Server().frontNonFloatingWindow()); }

WindowRef GetWindowList() {
  for (wm::WindowId id : Server().order())
    if (Server().window(id)->layer != wm::kMenuLayer) return WindowRefFromID(id);
  return nullptr;
}

WindowRef GetNextWindow(WindowRef window) {
  const auto& order = Server().order();
  auto it = std::find(order.begin(), order.end(), WindowRefToID(window));
  if (it == order.end()) return nullptr;
  for (++it; it != order.end(); ++it)
    if (Server().window(*it)->layer != wm::kMenuLayer) return WindowRefFromID(*it);
  return nullptr;
}

void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front) {
  MacTrace("MoveWindow(%u, %d, %d)", WindowRefToID(window), hGlobal, vGlobal);
  Server().moveWindow(WindowRefToID(window), hGlobal, vGlobal);
  if (front) Server().selectWindow(WindowRefToID(window));
}

void SizeWindow(WindowRef window, short width, short height, Boolean fUpdate) {
  MacTrace("SizeWindow(%u, %d, %d)", WindowRefToID(window), width, height);
  wm::Window* w = Get(window);
  if (!w) return;
  wm::Rect old = w->content;
  Server().sizeWindow(w->id, width, height);
  // Without fUpdate the caller takes care of the new strips.
  if (!fUpdate) {
    wm::UpdateArea grown;
    grown.add({0, 0, width, height});
    grown.subtract(wm::Rect{0, 0, old.width(), old.height()});
    Server().validate(w->id, grown);
  }
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds) {
  wm::Window* w = Get(window);
  if (!w) return errInvalidWindowRef;
  if (!globalBounds) return paramErr;
  wm::Rect r;
  switch (regionCode) {
    case kWindowStructureRgn: r = w->structure(); break;
    case kWindowContentRgn: r = w->content; break;
    case kWindowTitleBarRgn: r = w->titleBar(); break;
    case kWindowCloseBoxRgn: r = w->hasPart(wm::inGoAway) ? w->partRect(wm::inGoAway) : wm::Rect{}; break;
    case kWindowZoomBoxRgn: r = w->hasPart(wm::inZoomOut) ? w->partRect(wm::inZoomOut) : wm::Rect{}; break;
    case kWindowCollapseBoxRgn: r = w->hasPart(wm::inCollapseBox) ? w->partRect(wm::inCollapseBox) : wm::Rect{}; break;
    case kWindowGrowRgn: r = w->hasPart(wm::inGrow) ? w->partRect(wm::inGrow) : wm::Rect{}; break;
    default: return paramErr;
  }
  *globalBounds = ToMac(r);
  return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds) {
  wm::Window* w = Get(window);
  if (!w) return errInvalidWindowRef;
  if (!globalBounds) return paramErr;
  wm::Rect r = FromMac(*globalBounds);
  if (regionCode == kWindowStructureRgn) r.top += w->titleBarHeight();
  else if (regionCode != kWindowContentRgn) return paramErr;
  Server().moveWindow(w->id, r.left, r.top);
  Server().sizeWindow(w->id, r.width(), r.height());
  return noErr;
}

OSStatus ConstrainWindowToScreen(WindowRef inWindowRef, WindowRegionCode inRegionCode, UInt32 inOptions,
                                 const Rect* inScreenRect, Rect* outStructure) {
  wm::Window* w = Get(inWindowRef);
  if (!w) return errInvalidWindowRef;
  if (inRegionCode != kWindowStructureRgn) return paramErr;
  wm::Rect s = w->structure();
  const wm::Rect area = inScreenRect ? FromMac(*inScreenRect) : Server().screenOfRect(s).visible;
  int32_t width = s.width(), height = s.height();
  if (inOptions & kWindowConstrainMayResize) {
    width = std::min(width, area.width());
    height = std::min(height, area.height());
  }
  int32_t left = std::max(area.left, std::min(s.left, area.right - width));
  int32_t top = std::max(area.top, std::min(s.top, area.bottom - height));
  const wm::Rect moved = {left, top, left + width, top + height};
  if (moved.left != s.left || moved.top != s.top || moved.right != s.right || moved.bottom != s.bottom) {
    const Rect r = ToMac(moved);
    SetWindowBounds(inWindowRef, kWindowStructureRgn, &r);
  }
  if (outStructure) *outStructure = ToMac(w->structure());
  return noErr;
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
  if (!Get(window)) return errInvalidWindowRef;
  Server().collapseWindow(WindowRefToID(window), collapse);
  return noErr;
}
Boolean IsWindowCollapsed(WindowRef window) { wm::Window* w = Get(window); return w && w->collapsed; }

void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front) {
  Server().zoomWindow(WindowRefToID(window), partCode);
  if (front) Server().selectWindow(WindowRefToID(window));
}

OSStatus ZoomWindowIdeal(WindowRef inWindow, WindowPartCode inPartCode, Point* ioIdealSize) {
  wm::Window* w = Get(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!ioIdealSize) return paramErr;
  if (inPartCode == inZoomIn) {
    if (!w->inStandardState) return noErr;
    Server().zoomWindow(w->id, inZoomIn);
    return noErr;
  }
  wm::Rect standard = Server().screenOfRect(w->structure()).visible;
  standard.top += w->titleBarHeight();
  const int32_t width = std::max<int32_t>(0, std::min<int32_t>(ioIdealSize->h, standard.width()));
  const int32_t height = std::max<int32_t>(0, std::min<int32_t>(ioIdealSize->v, standard.height()));
  if (!w->inStandardState) w->userState = w->content;
  w->inStandardState = true;
  Server().moveWindow(w->id, standard.left, standard.top);
  Server().sizeWindow(w->id, width, height);
  return noErr;
}

Boolean IsWindowInStandardState(WindowRef window, Point*, Rect* idealStandardState) {
  wm::Window* w = Get(window);
  if (!w) return false;
  if (idealStandardState) {
    wm::Rect v = Server().screenOfRect(w->structure()).visible;
    v.top += w->titleBarHeight();
    *idealStandardState = ToMac(v);
  }
  return w->inStandardState;
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
  wm::Window* w = Get(window);
  if (!w) return errInvalidWindowRef;
  if (outClass) *outClass = WindowClass(w->windowClass);
  return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
  wm::Window* w = Get(window);
  if (!w) return errInvalidWindowRef;
  if (outAttributes) *outAttributes = w->attributes;
  return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese) {
  wm::Window* w = Get(window);
  if (!w) return errInvalidWindowRef;
  w->attributes = (w->attributes | setThese) & ~clearThese;
  return noErr;
}

SRefCon GetWRefCon(WindowRef window) { wm::Window* w = Get(window); return w ? w->refCon : 0; }
void SetWRefCon(WindowRef window, SRefCon data) {
  if (wm::Window* w = Get(window)) w->refCon = data;
}
short GetWindowKind(WindowRef window) { wm::Window* w = Get(window); return w ? w->kind : 0; }
void SetWindowKind(WindowRef window, short kind) {
  if (wm::Window* w = Get(window)) w->kind = kind;
}

OSStatus SetWindowModality(WindowRef window, UInt32 modality, WindowRef) {
  wm::Window* w = Get(window);
  if (!w) return errInvalidWindowRef;
  w->modal = modality != 0;
  return noErr;
}

void SetWTitle(WindowRef window, ConstStr255Param title) {
  if (wm::Window* w = Get(window)) w->title = mac::FromPascal(title);
}

void GetWTitle(WindowRef window, Str255 title) {
  if (!title) return;
  title[0] = 0;
  if (wm::Window* w = Get(window)) mac::ToPascal(w->title, title);
}

WindowPartCode FindWindow(Point thePoint, WindowRef* window) {
  MacTrace("FindWindow(%d, %d)", thePoint.h, thePoint.v);
  wm::WindowId id = 0;
  WindowPartCode part = Server().findWindow({thePoint.h, thePoint.v}, &id);
  if (window) *window = WindowRefFromID(id);
  return part;
}

Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode partCode) {
  MacTrace("TrackBox(%u, %d)", WindowRefToID(window), partCode);
  return Server().trackBox(WindowRefToID(window), {thePt.h, thePt.v}, partCode);
}

Boolean TrackGoAway(WindowRef window, Point thePt) { return TrackBox(window, thePt, inGoAway); }

void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect) {
  MacTrace("DragWindow(%u, %d, %d)", WindowRefToID(window), startPt.h, startPt.v);
  wm::Rect limit;
  if (boundsRect) limit = FromMac(*boundsRect);
  Server().dragWindow(WindowRefToID(window), {startPt.h, startPt.v}, boundsRect ? &limit : nullptr);
}

long GrowWindow(WindowRef window, Point startPt, const Rect* sizeRect) {
  wm::Point minSize{64, 64}, maxSize{32767, 32767};
  if (sizeRect) {
    minSize = {sizeRect->left, sizeRect->top};
    maxSize = {sizeRect->right, sizeRect->bottom};
  }
  wm::Rect result;
  if (!Server().growWindow(WindowRefToID(window), {startPt.h, startPt.v}, minSize, maxSize, false, &result)) return 0;
  return long(uint32_t(uint16_t(result.height())) << 16 | uint16_t(result.width()));
}

Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect) {
  wm::Point minSize{64, 64}, maxSize{32767, 32767};
  if (sizeConstraints) {
    minSize = {sizeConstraints->left, sizeConstraints->top};
    maxSize = {sizeConstraints->right, sizeConstraints->bottom};
  }
  wm::Rect result;
  bool changed = Server().growWindow(WindowRefToID(window), {startPoint.h, startPoint.v}, minSize, maxSize, true, &result);
  if (newContentRect) *newContentRect = ToMac(result);
  return changed;
}

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds) {
  MacTrace("InvalWindowRect(%u)", WindowRefToID(window));
  if (!Get(window)) return errInvalidWindowRef;
  if (!bounds) return paramErr;
  Server().invalidate(WindowRefToID(window), FromMac(*bounds));
  return noErr;
}

OSStatus ValidWindowRect(WindowRef window, const Rect* bounds) {
  if (!Get(window)) return errInvalidWindowRef;
  if (!bounds) return paramErr;
  Server().validate(WindowRefToID(window), FromMac(*bounds));
  return noErr;
}

// Not emulated: the port's visible region is the window's canvas clip of visible pixels; it is
// set to the update area (in the canvas's local coordinates) until EndUpdate.
void BeginUpdate(WindowRef window) {
  MacTrace("BeginUpdate(%u)", WindowRefToID(window));
  wm::Window* w = Get(window);
  if (!w) return;
  wm::UpdateArea area = Server().beginUpdate(w->id);
  if (w->canvas) w->canvas->setVisible(area.region().offset(w->canvas->originX(), w->canvas->originY()));
}

void EndUpdate(WindowRef window) {
  wm::Window* w = Get(window);
  if (w && w->canvas) w->canvas->setVisible(gfx::Region(w->canvas->portRect()));
}

OSStatus SetUserFocusWindow(WindowRef window) {
  Server().setUserFocus(WindowRefToID(window));
  return noErr;
}
WindowRef GetUserFocusWindow() { return WindowRefFromID(Server().userFocus()); }
short GetMBarHeight() { return short(Server().menuBarHeight()); }

WindowRef GetWindowFromPort(GrafPort* port) {
  wm::Window* w = WindowOfPort(port);
  return w ? WindowRefFromID(w->id) : nullptr;
}

GrafPort* GetWindowPort(WindowRef window) {
  wm::Window* w = Get(window);
  return w ? static_cast<CGrafPtr>(w->port) : nullptr;
}

void SetPortWindowPort(WindowRef window) {
  if (GrafPort* port = GetWindowPort(window)) SetPort(port);
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region) {
  if (!Get(window)) return errInvalidWindowRef;
  std::optional<gfx::Region> r = RegionOf(region);
  if (!r) return paramErr;
  Server().invalidate(WindowRefToID(window), wm::UpdateArea(*r));
  return noErr;
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region) {
  if (!Get(window)) return errInvalidWindowRef;
  std::optional<gfx::Region> r = RegionOf(region);
  if (!r) return paramErr;
  Server().validate(WindowRefToID(window), wm::UpdateArea(*r));
  return noErr;
}

void GlobalToLocal(Point* pt) {
  if (!pt) return;
  GrafPtr port = nullptr;
  GetPort(&port);
  wm::Window* w = WindowOfPort(port);
  if (!w) return;
  gfx::Canvas& c = *w->canvas;
  *pt = {Clamp16(pt->v - w->content.top + c.originY()), Clamp16(pt->h - w->content.left + c.originX())};
}

void LocalToGlobal(Point* pt) {
  if (!pt) return;
  GrafPtr port = nullptr;
  GetPort(&port);
  wm::Window* w = WindowOfPort(port);
  if (!w) return;
  gfx::Canvas& c = *w->canvas;
  *pt = {Clamp16(pt->v + w->content.top - c.originY()), Clamp16(pt->h + w->content.left - c.originX())};
}

void GetMouse(Point* mouseLoc) {
  if (!mouseLoc) return;
  GetGlobalMouse(mouseLoc);
  GlobalToLocal(mouseLoc);
}

// Group references are the layer number plus one.
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass) {
  return reinterpret_cast<WindowGroupRef>(uintptr_t(wm::LayerOfClass(int16_t(windowClass)) + 1));
}

WindowGroupRef GetWindowGroup(WindowRef inWindow) {
  wm::Window* w = Get(inWindow);
  return w ? reinterpret_cast<WindowGroupRef>(uintptr_t(w->layer + 1)) : nullptr;
}

OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup) {
  wm::Window* w = Get(inWindow);
  if (!w) return errInvalidWindowRef;
  uintptr_t layer = reinterpret_cast<uintptr_t>(inNewGroup);
  if (layer < 1 || layer > wm::kHelpLayer + 1) return paramErr;
  w->layer = wm::WindowLayer(layer - 1);
  Server().selectWindow(w->id);
  return noErr;
}

OSStatus SetWindowActivationScope(WindowRef inWindow, WindowActivationScope inScope) {
  wm::Window* w = Get(inWindow);
  if (!w) return errInvalidWindowRef;
  w->independentActivation = inScope == kWindowActivationScopeIndependent;
  return noErr;
}

OSStatus GetWindowActivationScope(WindowRef inWindow, WindowActivationScope* outScope) {
  wm::Window* w = Get(inWindow);
  if (!w) return errInvalidWindowRef;
  if (outScope) *outScope = w->independentActivation ? kWindowActivationScopeIndependent : kWindowActivationScopeAll;
  return noErr;
}

short GetWVariant(WindowRef window) {
  wm::Window* w = Get(window);
  if (!w) return 0;
  switch (w->windowClass) {
    case kDocumentWindowClass:
      return short(((w->attributes & kWindowResizableAttribute) ? 0 : 4) + ((w->attributes & kWindowFullZoomAttribute) ? 8 : 0));
    case kAlertWindowClass:
    case kModalWindowClass: return 1;
    case kPlainWindowClass: return 2;
    case kMovableAlertWindowClass:
    case kMovableModalWindowClass: return 5;
    default: return 0;
  }
}
