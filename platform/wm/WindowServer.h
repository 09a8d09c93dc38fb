// The headless window server: screens, windows in layers, the event queue fed by one
// scripted input timeline on a virtual clock, menus and the cursor. One per program.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/wm/Cursor.h"
#include "platform/wm/Events.h"
#include "platform/wm/InputScript.h"
#include "platform/wm/Menu.h"
#include "platform/wm/Window.h"

namespace wm {

struct Screen {
  Rect frame;                 // global
  int32_t menuBarHeight = 0;  // the main screen holds the menu bar
  Rect visible;               // frame without the menu bar and the dock
};

// What a drawing layer provides: ports for windows and the look of frames and menus.
class DrawingHooks {
public:
  virtual ~DrawingHooks() = default;
  virtual void windowCreated(Window& window) {}
  virtual void windowResized(Window& window) {}
  virtual void windowDisposed(Window& window) {}
};

class WindowServer {
public:
  static WindowServer& shared();

  // Back to the start state: one 1024 x 768 screen with a 22-pixel menu bar, no windows,
  // menus, events or script; clock at 0. Tests call it first.
  void reset();

  // ---- Screens
  void setScreens(std::vector<Screen> screens);  // the first is the main screen
  const std::vector<Screen>& screens() const { return fScreens; }
  const Screen& mainScreen() const { return fScreens.front(); }
  int32_t menuBarHeight() const { return fMenuBarVisible ? mainScreen().menuBarHeight : 0; }
  void setMenuBarVisible(bool visible) { fMenuBarVisible = visible; }
  Rect menuBarRect() const;
  // The screen with the largest intersection (the first on ties); the main screen when none meets it.
  const Screen& screenOfRect(const Rect& r) const;

  // ---- Windows
  WindowId createWindow(int16_t windowClass, uint32_t attributes, const Rect& content);
  void disposeWindow(WindowId id);
  Window* window(WindowId id);
  const std::vector<WindowId>& order() const { return fOrder; }  // front first, all windows
  WindowId frontWindow() const;             // front visible window of any layer but menus
  WindowId frontNonFloatingWindow() const;  // front visible document or modal window
  void showWindow(WindowId id);
  void hideWindow(WindowId id);
  void selectWindow(WindowId id);  // front of its layer, and hilited
  void sendBehind(WindowId id, WindowId behind);  // behind 0: back of its layer
  void moveWindow(WindowId id, int32_t left, int32_t top);  // content top-left, global
  void sizeWindow(WindowId id, int32_t width, int32_t height);
  void collapseWindow(WindowId id, bool collapse);
  // Part of the window under a global point; the window in *id (0 for the desk and the menu bar).
  int16_t findWindow(Point where, WindowId* id) const;
  // Toggles between the user state and the standard state (the screen's visible area).
  void zoomWindow(WindowId id, int16_t part);
  void setUserFocus(WindowId id) { fUserFocus = id; }
  WindowId userFocus() const { return fUserFocus; }

  // Update areas, in window-local coordinates.
  void invalidate(WindowId id, const Rect& local);
  void invalidate(WindowId id, const UpdateArea& local);
  void validate(WindowId id, const Rect& local);
  void validate(WindowId id, const UpdateArea& local);
  // Hands out the area to draw and empties it.
  UpdateArea beginUpdate(WindowId id);

  // Tracking loops fed by the timeline; each ends when the script does.
  // Drags a window from a global point; limit (global) bounds the mouse. True when it moved.
  bool dragWindow(WindowId id, Point start, const Rect* limit);
  // True when the mouse is released inside the box of `part`.
  bool trackBox(WindowId id, Point start, int16_t part);
  // Tracks the grow box; the new content size within the limits. With apply, the window is sized.
  bool growWindow(WindowId id, Point start, Point minSize, Point maxSize, bool apply, Rect* newContent);

  // ---- Time and the scripted user
  uint32_t ticks() const { return fNow; }
  void runScript(const InputScript& script);  // appends its samples to the timeline
  size_t pendingSamples() const { return fTimeline.size(); }
  bool scriptExhausted() const { return fTimeline.empty(); }
  // One poll: applies the next sample (the clock jumps to it) or, past the end, lets a tick pass
  // with the button up. True when a sample was applied.
  bool poll();
  void delay(uint32_t ticks);
  Point mouse() const { return fMouse; }
  bool buttonState() const { return fButton; }
  uint16_t modifiers() const;  // with kButtonStateUp while the button is up
  const KeyMap& keyMap() const { return fKeys; }
  // Polling queries (each is one poll).
  bool stillDown();
  bool waitMouseUp();
  bool button();
  KeyMap getKeys();
  uint32_t doubleClickTime() const { return 30; }
  uint32_t caretTime() const { return 30; }
  // Polls allowed past the end of the script before the program is stopped as hung.
  void setOverrunLimit(uint64_t polls) { fOverrunLimit = polls; }
  uint64_t pollsPastEnd() const { return fPastEnd; }

  // ---- Events
  int16_t postEvent(int16_t what, uint32_t message);  // 0, or -1 when the kind is masked out
  void postEventRecord(const EventRecord& event);
  bool getNextEvent(uint32_t mask, EventRecord* event);
  bool waitNextEvent(uint32_t mask, EventRecord* event, uint32_t sleep);
  bool eventAvail(uint32_t mask, EventRecord* event);
  void flushEvents(uint32_t whichMask, uint32_t stopMask);
  void setSystemEventMask(uint32_t mask) { fSystemMask = mask; }
  // Wheel axis of the last wheel event taken from the queue.
  int16_t lastWheelAxis() const { return fLastWheelAxis; }

  // ---- Menus
  MenuRefId newMenu(int16_t id, const std::u16string& title, std::shared_ptr<MenuDef> def = nullptr);
  void disposeMenu(MenuRefId ref);
  Menu* menu(MenuRefId ref);
  // Installed menu (menu bar or hierarchical list) of an id, or 0.
  MenuRefId menuWithId(int16_t id) const;
  // beforeId 0: end of the menu bar; -1: hierarchical list; else before that menu of the bar.
  void insertMenu(MenuRefId ref, int16_t beforeId);
  void deleteMenu(int16_t id);
  void clearMenuBar();
  const std::vector<MenuRefId>& menuBar() const { return fMenuBar; }
  // The installed root menu (0: none); the menus layer keeps it and the menu bar in step.
  MenuRefId rootMenu() const { return fRootMenu; }
  void setRootMenu(MenuRefId ref) { fRootMenu = ref; }
  Rect menuTitleRect(MenuRefId ref) const;
  void calcMenuSize(MenuRefId ref);
  int16_t hilitedMenu() const { return fHilitedMenu; }
  void hiliteMenu(int16_t id) { fHilitedMenu = id; }
  // (menu id << 16) | item, 0 when nothing was chosen.
  int32_t menuSelect(Point start);
  int32_t popUpMenuSelect(MenuRefId ref, int32_t top, int32_t left, int16_t popUpItem);
  // Key equivalent of the menu bar (and its sub-menus) for a character and modifiers.
  int32_t menuKey(char16_t ch, uint16_t modifiers) const;
  // The menu windows of the last menu shown (top menu first); hidden once tracking ended.
  const std::vector<WindowId>& lastMenuWindows() const { return fLastMenuWindows; }
  // Called after each menu window has been drawn (tests look at it while it is open).
  void setMenuShownObserver(std::function<void(MenuRefId, WindowId)> observer) { fMenuShown = std::move(observer); }
  // Text width of menu texts (default: the raster core's text engine, Geneva 12).
  void setTextWidth(std::function<int32_t(const std::u16string&)> measure) { fTextWidth = std::move(measure); }
  int32_t textWidth(const std::u16string& s) const;

  // ---- Cursor
  CursorState& cursor() { return fCursor; }

  // ---- Drawing
  void setDrawingHooks(DrawingHooks* hooks) { fHooks = hooks; }
  DrawingHooks* drawingHooks() const { return fHooks; }

private:
  WindowServer();
  struct Queued {
    EventRecord record;
    int16_t wheelAxis = 1;
  };
  struct TimedSample {
    uint32_t time;
    InputSample sample;
  };
  struct OpenMenu {
    MenuRefId ref = 0;
    Rect rect;
    WindowId window = 0;
    int16_t selected = 0;
    int16_t fromItem = 0;  // item of the menu above that opened this one
  };

  void apply(const InputSample& s);
  void releaseAfterEnd();
  void queue(int16_t what, uint32_t message, int16_t wheelAxis = 1);
  bool takeQueued(uint32_t mask, EventRecord* event, bool remove);
  bool takeUpdate(uint32_t mask, EventRecord* event);
  EventRecord nullEvent() const;
  void restack(WindowId id, bool front);
  void rehilite();
  Rect dragBounds() const;

  OpenMenu openMenu(MenuRefId ref, Rect rect);
  void closeMenus(std::vector<OpenMenu>& stack, size_t keep);
  void trackStep(std::vector<OpenMenu>& stack, Point m, bool menuBar);
  int32_t trackMenus(std::vector<OpenMenu>& stack, bool menuBar);
  int32_t followPath(std::vector<OpenMenu>& stack, const std::vector<int16_t>& path);
  bool openSubMenu(std::vector<OpenMenu>& stack, size_t level, int16_t item, const Rect& itemRect);
  Rect placeSubMenu(Menu& sub, const Rect& parentRect, const Rect& itemRect) const;

  std::vector<Screen> fScreens;
  bool fMenuBarVisible = true;
  std::map<WindowId, std::unique_ptr<Window>> fWindows;
  std::vector<WindowId> fOrder;
  WindowId fNextWindow = 1;
  WindowId fUserFocus = 0;

  uint32_t fNow = 0;
  std::deque<TimedSample> fTimeline;
  Point fMouse;
  bool fButton = false;
  uint16_t fModifiers = 0;
  KeyMap fKeys;
  uint64_t fPastEnd = 0;
  uint64_t fOverrunLimit = 1000000;

  std::deque<Queued> fQueue;
  uint32_t fSystemMask = kEveryEvent & ~uint32_t(kKeyUpMask);
  int16_t fLastWheelAxis = 1;

  std::map<MenuRefId, std::unique_ptr<Menu>> fMenus;
  MenuRefId fNextMenu = 1;
  std::vector<MenuRefId> fMenuBar;
  std::vector<MenuRefId> fHierMenus;
  int16_t fHilitedMenu = 0;
  MenuRefId fRootMenu = 0;
  std::vector<WindowId> fLastMenuWindows;
  std::function<void(MenuRefId, WindowId)> fMenuShown;
  std::function<int32_t(const std::u16string&)> fTextWidth;

  CursorState fCursor;
  DrawingHooks* fHooks = nullptr;
};

}  // namespace wm
