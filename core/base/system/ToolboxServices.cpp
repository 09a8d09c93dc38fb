// Toolbox services over the platform layers and the installed toolbox host.
#include "core/base/system/ToolboxServices.h"

#include <algorithm>
#include <climits>

#include "platform/wm/WindowServer.h"

#include "core/graphics/FixPICTBeforeDrawing.h"
#include "core/base/system/ToolboxHost.h"
#include "platform/mac/events/KeyboardState.h"
#include "platform/mac/controls/ThemeDrawingState.h"
#include "platform/mac/menus/MacMenus.h"

namespace oldmosa {

namespace {

constexpr uint32_t kToolMessage = MacFourCC("Tool");
constexpr double kStillDownTimeout = 0.03;
constexpr int32_t kOwnedWindowLevel = 3;
constexpr int16_t kTitleGroup = 121;
constexpr int16_t kTitleItem = 3;
constexpr ThemeCursor kContextualMenuCursor = 3;

int32_t OwnerOf(WindowRef window) {
  VWindowInfo info;
  return GetToolboxHost().FindWindowInfo(window, info) ? info.ownerProcess : 0;
}

bool StillDown(WindowRef window, Point* where, bool withTimeout) {
  if ((GetCurrentEventButtonState() & 1) == 0) return false;
  if (window != nullptr) SetPortWindowPort(window);
  Point location{};
  MouseTrackingResult result = kMouseTrackingTimedOut;
  if (withTimeout)
    RunTrackMouseLocationWithOptions(nullptr, 0, kStillDownTimeout, &location, nullptr, &result);
  else
    RunTrackMouseLocation(nullptr, &location, &result);
  if (window != nullptr) GlobalToLocal(&location);
  if (where != nullptr) *where = location;
  return result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled;
}

}  // namespace

// ---- Main task

Boolean RunTrackBox(WindowRef window, Point point, WindowPartCode part) {
  Boolean inside = false;
  GetToolboxHost().RunOnMainTask([&] { inside = TrackBox(window, point, part); });
  return inside;
}

SInt32 RunMenuSelect(Point start) {
  SInt32 choice = 0;
  GetToolboxHost().RunOnMainTask([&] { choice = MenuSelect(start); });
  return choice;
}

OSStatus RunTrackMouseLocationWithOptions(void* port, UInt32 options, double timeout, Point* location,
                                          UInt32* modifiers, MouseTrackingResult* result) {
  OSStatus status = noErr;
  GetToolboxHost().RunOnMainTask(
      [&] { status = TrackMouseLocationWithOptions(port, options, timeout, location, modifiers, result); });
  return status;
}

OSStatus RunTrackMouseLocation(void* port, Point* location, MouseTrackingResult* result) {
  OSStatus status = noErr;
  GetToolboxHost().RunOnMainTask([&] { status = TrackMouseLocation(port, location, result); });
  return status;
}

// ---- Keys, mouse and cursor

bool IsShiftKeyDown() { return IsCurrentShiftKeyDown(); }
bool IsControlKeyDown() { return IsCurrentControlKeyDown(); }
bool IsOptionKeyDown() { return IsCurrentAlternateKeyDown(); }

bool IsContextualClick(const EventRecord* event) {
  return event != nullptr && event->what <= 15 && IsShowContextualMenuClick(event);
}

bool SetContextualMenuCursor() {
  if (!IsControlKeyDown()) return false;
  SetThemeCursor(kContextualMenuCursor);
  return true;
}

bool IsStillDownInWindow(WindowRef window, Point* where) { return StillDown(window, where, true); }
bool IsStillDownInWindow2(WindowRef window, Point* where) { return StillDown(window, where, false); }

void SetCursorForFrontWindow(const Cursor* cursor, WindowRef window) {
  IToolboxHost& host = GetToolboxHost();
  if (host.IsApplicationInBackground() || host.IsTrackingDrag()) return;
  Point mouse{};
  GetGlobalMouse(&mouse);
  WindowRef under = nullptr;
  FindWindow(mouse, &under);
  if (window != nullptr && under != nullptr && under != window && IsWindowHilited(under)) return;
  VWindowInfo info;
  if (under != nullptr && host.FindWindowInfo(under, info) && info.level == kOwnedWindowLevel) {
    if (info.ownerProcess != host.GetActiveProcess()) return;
  } else {
    WindowRef front = FrontNonFloatingWindow();
    if (front != nullptr && OwnerOf(front) != host.GetActiveProcess()) return;
  }
  if (cursor != nullptr)
    SetCursor(cursor);
  else
    SetThemeCursor(0);  // the arrow
}

// ---- Menus and windows

int32_t MenuSelectForEvent(const EventRecord* event) {
  if (event == nullptr) return 0;
  if (event->message == kToolMessage) return int32_t(event->when);
  return RunMenuSelect(event->where);
}

bool GetMenuChoiceForEvent(const EventRecord* event, int32_t* choice) {
  int32_t found = 0;
  bool computed = false;
  if (event != nullptr) {
    if (event->what == mouseDown) {
      WindowRef window = nullptr;
      if (FindWindow(event->where, &window) == inMenuBar) {
        found = MenuSelectForEvent(event);
        computed = true;
      }
    } else if ((event->what == keyDown || event->what == autoKey) && (event->modifiers & cmdKey) != 0) {
      found = int32_t(MenuEvent(event));
      computed = true;
    }
  }
  if (choice != nullptr) *choice = found;
  return computed;
}

Boolean TrackBoxOnMainTask(WindowRef window, Point point, WindowPartCode part) {
  return RunTrackBox(window, point, part);
}

int16_t GetMenuBarHeight() { return GetMBarHeight(); }
void GetCurrentFontInfo(FontInfo* info) { GetFontInfo(info); }
void NormalizeDrawingState() { NormalizeThemeDrawingState(); }
int16_t GetWindowTitleBarHeight() { return GetToolboxHost().GetWindowTitleBarHeight(); }

void AddToolbarHeightToTop2(Rect* rect) {
  if (rect == nullptr) return;
  wm::Rect all;
  for (const wm::Screen& screen : wm::WindowServer::shared().screens()) all = all.unite(screen.frame);
  auto clamp = [](int32_t x) { return int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)); };
  *rect = Rect{clamp(all.top + GetToolboxHost().GetToolBarHeight()), clamp(all.left), clamp(all.bottom),
               clamp(all.right)};
}

Handle ActivateMenuBar(int32_t number) {
  IToolboxHost& host = GetToolboxHost();
  if (number == 1)
    host.InsertDefaultMenuBar();
  else
    host.InstallMenuBarFromTable(number);
  return host.GetMenuBarToInstall();
}

bool IsWindowSelectable(WindowRef window) {
  VWindowInfo info;
  if (window == nullptr || !GetToolboxHost().FindWindowInfo(window, info)) return false;
  if (info.kind == 2 || info.kind == 3 || info.kind == 8) return false;
  return info.hasFormContext ? info.formContextSelectable : info.recordSelectable;
}

bool IsFrontSelectableWindow(WindowRef window) {
  IToolboxHost& host = GetToolboxHost();
  if (host.IsApplicationInBackground()) return false;
  if (window == nullptr) {
    WindowRef front = host.FrontWindowExceptToolBar();
    return front != nullptr && OwnerOf(front) == host.GetActiveProcess();
  }
  for (WindowRef w = FrontWindow(); w != nullptr; w = GetNextWindow(w)) {
    if (!IsWindowVisible(w)) continue;
    VWindowInfo info;
    if (!host.FindWindowInfo(w, info) || !IsWindowSelectable(w)) continue;
    return w == window;
  }
  return false;
}

void AppendDatabaseName(mosa::VString& text) {
  IToolboxHost& host = GetToolboxHost();
  VZkDatabase* database = host.GetCurrentDatabase();
  if (database == nullptr || !host.IsDatabaseOpen()) return;
  mosa::VString name, suffix;
  host.GetDatabaseName(database, name);
  host.GetDatabaseLocalizedString(database, kTitleGroup, kTitleItem, suffix);
  text = name;
  text.AppendString(suffix);
}

void PrefixWindowTitleWithDatabase(WindowRef window) {
  IToolboxHost& host = GetToolboxHost();
  mosa::VString title, former;
  AppendDatabaseName(title);
  host.GetWindowTitleString(window, former);
  title.AppendString(former);
  host.SetWindowTitleString(window, title);
}

void DrawPictureHandle(PicHandle picture, const Rect* bounds) {
  FixPICTBeforeDrawing(reinterpret_cast<Handle>(picture));
  DrawPicture(picture, bounds);
}

void ReloadDatabasePreferences() {
  IToolboxHost& host = GetToolboxHost();
  VZkDatabase* database = host.GetCurrentDatabase();
  if (database != nullptr && host.IsDatabaseOpen()) host.LoadStructureDescription(database);
}

void NotifyApplicationHelper() { GetToolboxHost().NotifyApplicationHelper(); }

void ReleaseProcessTable() {
  IToolboxHost& host = GetToolboxHost();
  host.ReleaseProcessTable();
  host.ShutDownScheduler();
}

// ---- Access queries

bool IsUserInGroup(int16_t group, const VZkUser* user) {
  if (group == 0) return true;
  IToolboxHost& host = GetToolboxHost();
  if (user == nullptr) {
    if (host.HasCurrentProcess())
      user = host.GetCurrentProcessUser();
    else if (host.CountProcesses() > 0)
      user = host.GetFirstProcessUser();
  }
  // No known user never passes a group check.
  if (user == nullptr) return false;
  return host.UserBelongsToGroup(user, group);
}

bool IsCurrentUserInDesignGroup() {
  IToolboxHost& host = GetToolboxHost();
  if (host.GetCurrentDatabase() == nullptr || !host.IsDatabaseOpen()) return false;
  int16_t group = 0;
  if (!host.GetDesignAccessGroup(group)) return false;
  return IsUserInGroup(group, nullptr);
}

bool QueryApplicationOption() { return false; }

}  // namespace oldmosa
