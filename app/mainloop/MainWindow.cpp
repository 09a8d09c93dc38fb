// The main window of application mode: its rectangle, its showing and its handlers.
#include "app/mainloop/MainWindow.h"

#include <algorithm>

#include "app/database/VZkDatabase_application.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "app/windows/WindowCreation.h"
#include "app/windows/WindowHelpers.h"
#include "app/windows/WindowTable.h"
#include "core/controls/ScreenPlacement.h"
#include "core/base/system/ToolboxServices.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/wm/WindowServer.h"

namespace {

WindowRef gMainWindow = nullptr;
bool gMadeMainWindow = false;
bool gParked = false;
// Set when a resize or zoom changed the main window's geometry: its bounds, not the kept
// rectangle, are then what showing keeps.
bool gGeometryChanged = false;
Rect gKeptRect = {0, 0, 0, 0};

// Height of a title bar above a window's content.
constexpr int16_t kTitleBarHeight = 18;
// The smallest main window that is shown as saved.
constexpr int16_t kSmallestMainWindow = 30;
// The smallest size a user may grow the main window to.
constexpr int16_t kMinimumWidth = 100;
constexpr int16_t kMinimumHeight = 70;

VZkDatabase_application_impl* CurrentDatabase() {
  return dynamic_cast<VZkDatabase_application_impl*>(GetCurrentApplicationDatabase());
}

mosa::VPreferences* CurrentSettings() {
  VZkDatabase_application_impl* database = CurrentDatabase();
  return database != nullptr ? database->GetEffectivePreferences() : nullptr;
}

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

bool Intersects(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The smallest shift that brings [low, high) inside [screenLow, screenHigh) when it lies
// beyond one of its ends.
int32_t ShiftBack(int32_t low, int32_t high, int32_t screenLow, int32_t screenHigh) {
  if (low < screenLow) return screenLow - low;
  if (high > screenHigh) return screenHigh - high;
  return 0;
}

Rect GlobalBounds(WindowRef window) {
  Rect r = {0, 0, 0, 0};
  GetWindowBounds(window, kWindowContentRgn, &r);
  return r;
}

void SizeAndMove(WindowRef window, const Rect& r) {
  SizeWindow(window, int16_t(r.right - r.left), int16_t(r.bottom - r.top), true);
  MoveWindow(window, r.left, r.top, false);
}

void Invalidate(WindowRef window) {
  Rect r = GlobalBounds(window);
  const Rect local = {0, 0, int16_t(r.bottom - r.top), int16_t(r.right - r.left)};
  InvalWindowRect(window, &local);
}

void NoteGeometryChanged() { gGeometryChanged = true; }

// The screen placement's test on the rectangle with the title bar above it.
bool IsOnScreenWithTitleBar(const Rect& rect) {
  Rect withTitle = rect;
  withTitle.top = Clamp16(rect.top - kTitleBarHeight);
  return oldmosa::IsRectOnScreen(withTitle);
}

}  // namespace

WindowRef GetMainWindow() { return gMainWindow; }

void SetMainWindow(WindowRef window) {
  gMainWindow = window;
  gMadeMainWindow = false;
  gGeometryChanged = false;
  SetApplicationMainWindow(window);
  SetMainWindowGeometryChangedHook(window != nullptr ? &NoteGeometryChanged : nullptr);
}

WindowRef MakeMainWindow() {
  if (gMainWindow != nullptr) return gMainWindow;
  const Rect start = {kMainWindowStartupTop, kMainWindowStartupLeft, int16_t(kMainWindowStartupTop + 1),
                      int16_t(kMainWindowStartupLeft + 1)};
  // A document window with collapse box, grow box, zoom box and close box; hidden.
  WindowRef window = CreateWindowOfType(start, mosa::VString(), kMainWindowType, 0, nullptr, WindowInFront(),
                                        kWindowOptionCloseBox, 0);
  if (window == nullptr) return nullptr;
  SetMainWindow(window);
  gMadeMainWindow = true;
  return window;
}

void DisposeMainWindow() {
  if (gMainWindow == nullptr) return;
  WindowRef window = gMainWindow;
  const bool made = gMadeMainWindow;
  SetMainWindow(nullptr);
  if (made) {
    UnregisterWindow(window);
    DisposeWindow(window);
  }
  gParked = false;
}

Rect GetMainScreenArea() {
  const wm::Screen& screen = wm::WindowServer::shared().mainScreen();
  Rect r = {Clamp16(screen.frame.top + screen.menuBarHeight), Clamp16(screen.frame.left), Clamp16(screen.frame.bottom),
            Clamp16(screen.frame.right)};
  return r;
}

void ComputeMainWindowRect(Rect* rect, int32_t mode) {
  if (rect == nullptr) return;
  if (mode == 2) {
    *rect = {-1, -1, 1, 1};
    return;
  }
  Rect r = GetMainScreenArea();
  // A floating tool bar is not built: its height is 0.
  r.top = Clamp16(r.top + oldmosa::GetMenuBarHeight() + oldmosa::GetDesignToolbarHeight() + 2);
  r.bottom = Clamp16(r.bottom - 4);
  r.right = Clamp16(r.right - 5);
  r.left = Clamp16(r.left + 3);
  *rect = r;
}

Rect GetSavedMainWindowRect(mosa::VPreferences* settings) {
  const Rect screen = GetMainScreenArea();
  ZkWindowRect saved;
  bool maximized = false;
  double x = 0, y = 0;
  const bool found = LoadWindowPosition(settings, mosa::VString("main"), saved, maximized, x, y);
  if (!found || (saved.right <= saved.left && saved.bottom <= saved.top)) {
    return {int16_t(screen.top + kMainWindowDefaultOffset), int16_t(screen.left + kMainWindowDefaultOffset),
            int16_t(screen.top + kMainWindowDefaultOffset + kMainWindowDefaultHeight),
            int16_t(screen.left + kMainWindowDefaultOffset + kMainWindowDefaultWidth)};
  }
  Rect r = {Clamp16(saved.top), Clamp16(saved.left), Clamp16(saved.bottom), Clamp16(saved.right)};
  if (!Intersects(r, screen)) {
    const int32_t dv = ShiftBack(r.top, r.bottom, screen.top, screen.bottom);
    const int32_t dh = ShiftBack(r.left, r.right, screen.left, screen.right);
    r = {Clamp16(r.top + dv), Clamp16(r.left + dh), Clamp16(r.bottom + dv), Clamp16(r.right + dh)};
  }
  return r;
}

Rect GetSavedMainWindowRect() { return GetSavedMainWindowRect(CurrentSettings()); }

void InitMainWindowRect() {
  Rect r = GetSavedMainWindowRect();
  if (!IsOnScreenWithTitleBar(r) || r.right - r.left < kSmallestMainWindow || r.bottom - r.top < kSmallestMainWindow)
    ComputeMainWindowRect(&r, 0);
  mosa::VPreferences* settings = CurrentSettings();
  const int32_t environment =
      settings != nullptr ? settings->GetValue(zkprefs::zk::general::startup_environnement) : 0;
  if (environment == 1) gParked = true;
  gKeptRect = r;
  gGeometryChanged = false;
}

void SaveMainWindowRect(WindowRef window) {
  VZkDatabase_application_impl* database = CurrentDatabase();
  if (database == nullptr || window == nullptr) return;
  const Rect r = gParked ? gKeptRect : GlobalBounds(window);
  VZkSettingsWriter writer(database, &gMainWindow);
  mosa::VPreferences* settings = writer.GetSettings();
  if (settings == nullptr) return;
  SaveWindowPosition(settings, mosa::VString("main"), ZkWindowRect{r.left, r.top, r.right, r.bottom}, false, 0, 0,
                     nullptr);
  settings->Flush(true);
}

void ParkMainWindow(WindowRef window) {
  if (window == nullptr) return;
  if (window != gMainWindow) {
    Invalidate(window);
    return;
  }
  gParked = true;
  const Rect bounds = GlobalBounds(window);
  if (IsOnScreenWithTitleBar(bounds)) {
    gKeptRect = bounds;
    SaveMainWindowRect(window);
  }
  Rect parked;
  ComputeMainWindowRect(&parked, 2);
  SizeAndMove(window, parked);
  ShowWindow(window);
}

void ShowMainWindow(WindowRef window, bool installHandlers) {
  if (window == nullptr) return;
  if (window == gMainWindow) {
    if (gParked) {
      const Rect bounds = GlobalBounds(window);
      if (bounds.left == kMainWindowStartupLeft && bounds.top == kMainWindowStartupTop) HideWindow(window);
    }
    // A window resized or zoomed while shown keeps its new bounds.
    if (!gParked && gGeometryChanged) gKeptRect = GlobalBounds(window);
    gGeometryChanged = false;
    if (gKeptRect.right > gKeptRect.left && gKeptRect.bottom > gKeptRect.top) SizeAndMove(window, gKeptRect);
    gParked = false;
    if (installHandlers) {
      SetWindowUpdateHandler(window, &MainWindowUpdateHandler, window, nullptr, nullptr);
      SetWindowResizeHandler(window, &MainWindowResizeHandler, window, nullptr, nullptr);
    }
  }
  ShowWindow(window);
}

void PositionMainWindow(WindowRef window) {
  if (window == nullptr) return;
  if (window == gMainWindow) SizeAndMove(window, GetSavedMainWindowRect());
  Invalidate(window);
}

bool IsMainWindowParked() { return gParked; }
const Rect& GetKeptMainWindowRect() { return gKeptRect; }

void DrawMainWindow(WindowRef window) {
  if (window == nullptr) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(window);
  Rect bounds;
  GetPortBounds(GetWindowPort(window), &bounds);
  EraseRect(&bounds);
  if (saved != nullptr) SetPort(saved);
}

void MainWindowUpdateHandler(WindowRef window, void*) {
  BeginProcessWindowUpdate(window);
  DrawMainWindow(window);
  EndProcessWindowUpdate(window);
}

void MainWindowResizeHandler(const EventRecord* event, void* data) {
  auto window = static_cast<WindowRef>(data);
  if (window == nullptr) return;
  if (event != nullptr) {
    if (GrowWindowFromEvent(window, Rect{kMinimumHeight, kMinimumWidth, 0, 0}, *event) && window == gMainWindow)
      NoteGeometryChanged();
    return;
  }
  Invalidate(window);
  DrawMainWindow(window);
}
