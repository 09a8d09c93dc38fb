// Window and control helpers.
#include "app/windows/WindowHelpers.h"

#include <algorithm>

#include "app/services/VZkToolbar.h"
#include "app/windows/WindowCreation.h"
#include "app/windows/WindowTable.h"
#include "core/controls/ScreenPlacement.h"
#include "core/views/VWindow.h"
#include "core/views/VZkEvent.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/dialogs/MainTaskMessages.h"
#include "platform/mac/events/CarbonEvents.h"
#include "platform/wm/WindowServer.h"

namespace {

void (*gGeometryHook)() = nullptr;

constexpr int16_t kMaxGrow = 32000;
constexpr int32_t kTitleBarAllowance = 18;
constexpr OSType kPropertyCreator = 0x5A6B5636;  // 'ZkV6'
constexpr OSType kPartTag = 0x50415254;          // 'PART'
constexpr OSType kHitHandlerTag = 0x45484954;    // 'EHIT'
constexpr ControlPartCode kSimulatedPart = 10;

int16_t Clamp16(int64_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

wm::Rect ToWm(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool Meets(const wm::Rect& a, const wm::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int32_t ToolbarHeight() {
  VZkToolbar* toolbar = VZkToolbar::Get();
  return toolbar != nullptr && toolbar->IsVisible() ? toolbar->GetHeight() : 0;
}

// The first screen's visible area below the tool bar.
wm::Rect AreaBelowToolbar() {
  wm::Rect area = wm::WindowServer::shared().mainScreen().visible;
  area.top += ToolbarHeight();
  return area;
}

void MarkGeometryIfMain(WindowRef window) {
  if (window != nullptr && window == GetApplicationMainWindow() && gGeometryHook != nullptr) gGeometryHook();
}

void InvalidateWhole(WindowRef window) {
  Rect content{};
  if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return;
  const Rect local = {0, 0, int16_t(content.bottom - content.top), int16_t(content.right - content.left)};
  InvalWindowRect(window, &local);
}

OSStatus StorePartOnHit(EventHandlerCallRef, EventRef event, void* data) {
  ControlPartCode part = 0;
  if (GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part) ==
      noErr)
    SetControlProperty(static_cast<ControlRef>(data), kPropertyCreator, kPartTag, sizeof part, &part);
  return eventNotHandledErr;
}

void InstallHitHandlerOnce(ControlRef control) {
  ByteCount size = 0;
  if (GetControlPropertySize(control, kPropertyCreator, kHitHandlerTag, &size) == noErr) return;
  const EventTypeSpec hit = {kEventClassControl, kEventControlHit};
  InstallControlEventHandler(control, StorePartOnHit, 1, &hit, control, nullptr);
  const int32_t one = 1;
  SetControlProperty(control, kPropertyCreator, kHitHandlerTag, sizeof one, &one);
}

bool IsCompositing(WindowRef window) {
  WindowAttributes attributes = 0;
  return window != nullptr && GetWindowAttributes(window, &attributes) == noErr &&
         (attributes & kWindowCompositingAttribute) != 0;
}

}  // namespace

void SetMainWindowGeometryChangedHook(void (*hook)()) { gGeometryHook = hook; }

bool ResizeWindowTo(WindowRef window, const Rect& sizeLimits, int16_t width, int16_t height, int16_t left,
                    int16_t top) {
  Rect content{};
  if (window == nullptr || GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return false;
  if (content.right - content.left == width && content.bottom - content.top == height && content.left == left &&
      content.top == top)
    return false;
  SetPortWindowPort(window);
  MarkGeometryIfMain(window);
  width = std::max(width, sizeLimits.left);
  height = std::max(height, sizeLimits.top);
  MainTaskResizeWindow(window, left, top, width, height);
  InvalidateWhole(window);
  return true;
}

bool GrowWindowFromEvent(WindowRef window, const Rect& sizeLimits, const EventRecord& event) {
  if (window == nullptr) return false;
  const Rect limits = {sizeLimits.top, sizeLimits.left, kMaxGrow, kMaxGrow};
  const bool grown = MainTaskResizeWindowFromPoint(window, event.where, limits);
  if (grown) InvalidateWhole(window);
  return grown;
}

void ZoomWindowIdeal(WindowRef window, int16_t part, int16_t width, int16_t height) {
  Rect structure{}, content{};
  if (window == nullptr || GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr ||
      GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
    return;
  const wm::WindowServer& server = wm::WindowServer::shared();
  const wm::Screen& screen = server.screenOfRect(ToWm(structure));
  wm::Rect area = screen.visible;
  if (&screen == &server.mainScreen()) {
    VZkToolbar* toolbar = VZkToolbar::Get();
    Rect bar{};
    if (toolbar != nullptr && toolbar->IsVisible() && toolbar->GetWindow() != nullptr &&
        GetWindowBounds(toolbar->GetWindow(), kWindowStructureRgn, &bar) == noErr)
      area.top = std::max<int32_t>(area.top, bar.bottom);
  }
  const int32_t frameWidth = (structure.right - structure.left) - (content.right - content.left);
  const int32_t frameHeight = (structure.bottom - structure.top) - (content.bottom - content.top);
  int32_t idealWidth = area.width() - frameWidth, idealHeight = area.height() - frameHeight;
  if (width != 0) idealWidth = std::min<int32_t>(idealWidth, width);
  if (height != 0) idealHeight = std::min<int32_t>(idealHeight, height);
  MainTaskZoomWindowIdeal(window, part, Point{Clamp16(idealHeight), Clamp16(idealWidth)});
}

void ZoomProcessWindow(WindowRef window, int16_t part, int16_t width, int16_t height) {
  MarkGeometryIfMain(window);
  ZoomWindowIdeal(window, part, width, height);
  if (window != nullptr) InvalidateWhole(window);
}

void NewWindowRect(Rect& rect, int16_t width, int16_t height, bool centred) {
  const wm::WindowServer& server = wm::WindowServer::shared();
  // The gray region: the screens without the menu bar.
  wm::Rect withTitle = ToWm(rect);
  withTitle.top -= kTitleBarAllowance;
  bool onGray = false;
  for (size_t i = 0; i < server.screens().size(); ++i) {
    wm::Rect desk = server.screens()[i].frame;
    if (i == 0) desk.top += server.menuBarHeight();
    if (Meets(desk, withTitle)) onGray = true;
  }
  if (onGray && IsRectOnScreen(rect)) return;
  const wm::Rect visible = server.mainScreen().visible;
  const int32_t toolbarHeight = ToolbarHeight();
  int64_t left, top;
  if (centred) {
    const wm::Rect area = AreaBelowToolbar();
    left = area.left + (area.width() - width) / 2;
    top = area.top + (area.height() - height) / 2;
  } else {
    const int64_t n = CountCreatedWindows();
    left = visible.left + 10 + 10 * n;
    top = visible.top + 10 + toolbarHeight + 18 * n;
  }
  const wm::Rect screen = server.mainScreen().frame;
  if (left + width > screen.right) left = int64_t(screen.right) - width;
  if (top + height > screen.bottom) top = int64_t(screen.bottom) - height;
  rect = {Clamp16(top), Clamp16(left), Clamp16(top + height), Clamp16(left + width)};
}

WindowRef FrontNonFloatingWindowOf() { return FrontNonFloatingWindow(); }

bool HasCloseBox(WindowRef window) {
  WindowAttributes attributes = 0;
  return window != nullptr && GetWindowAttributes(window, &attributes) == noErr &&
         (attributes & kWindowCloseBoxAttribute) != 0;
}

bool HasAttribute80000(WindowRef window) { return IsCompositing(window); }

WindowRef GetWindowRefOf(const oldmosa::VWindow* window) {
  return window != nullptr ? window->GetWindowRef() : nullptr;
}

ControlPartCode TrackControlInWindow(ControlRef control, Point point, ControlActionUPP action) {
  if (control == nullptr) return 0;
  SchedulerEnableSwitching(false);
  ControlPartCode result = 0;
  WindowRef window = GetControlOwner(control);
  if (IsCompositing(window)) {
    InstallHitHandlerOnce(control);
    processinfo* entry = GetProcessEntry(GetCurrentProcessNumber());
    oldmosa::VZkEvent* event = entry != nullptr ? entry->currentEvent : nullptr;
    if (event != nullptr) {
      const EventRecord& record = event->GetRecord();
      const ControlPartCode none = 0;
      SetControlProperty(control, kPropertyCreator, kPartTag, sizeof none, &none);
      MainTaskHandleControlClick(control, point, record.modifiers, action);
      ControlPartCode part = 0;
      if (GetControlProperty(control, kPropertyCreator, kPartTag, sizeof part, nullptr, &part) == noErr) result = part;
    } else {
      // No event to hand over: a click on part 10 is what the control gets.
      SetControlProperty(control, kPropertyCreator, kPartTag, sizeof kSimulatedPart, &kSimulatedPart);
      result = kSimulatedPart;
    }
  } else {
    result = MainTaskTrackControl(control, point, action);
  }
  SchedulerEnableSwitching(true);
  return result;
}

void DrawControlIfVisible(ControlRef control) {
  if (control == nullptr || !IsControlVisible(control)) return;
  WindowRef window = GetControlOwner(control);
  GrafPtr port = nullptr;
  GetPort(&port);
  if (window == nullptr || port != GetWindowPort(window)) {
    Draw1Control(control);
    return;
  }
  if (!IsCompositing(window)) Draw1Control(control);
}

void HiliteControlForWindow(ControlRef control, bool inactive) {
  if (control == nullptr) return;
  if (!inactive) {
    HiliteControl(control, 0);
    return;
  }
  WindowRef window = GetControlOwner(control);
  if (window != nullptr && !IsWindowHilited(window)) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    HideControl(control);
    HiliteControl(control, 255);
    ShowControl(control);
    SetPort(saved);
    Draw1Control(control);
  } else {
    HiliteControl(control, 255);
  }
}

StClipPortSaver::StClipPortSaver(const Rect& clip) {
  GetPort(&fPort);
  fClip = NewRgn();
  if (fClip != nullptr) GetClip(fClip);
  ClipRect(&clip);
}

StClipPortSaver::~StClipPortSaver() {
  SetPort(fPort);
  if (fClip != nullptr) {
    SetClip(fClip);
    DisposeRgn(fClip);
  }
}

int32_t GreatestCommonDivisor(int32_t a, int32_t b) {
  int64_t x = a, y = b;  // 64-bit: INT32_MIN % -1 stays defined
  while (y != 0) {
    const int64_t r = x % y;
    x = y;
    y = r;
  }
  return int32_t(x);
}
