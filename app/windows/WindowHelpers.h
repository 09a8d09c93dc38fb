// Window and control helpers shared by the form runtime, the language's window commands and the
// main process loop: resizing and zooming within the screen and below the tool bar, placing a
// new window, tracking, drawing and hiliting controls. Window calls go to the main task.
//
// Not built yet: the accessors of form records and form objects (update flag, data pointer,
// control entries, current object, flag 17) and the default title test of the old library's
// controls: the form runtime's records do not exist yet.
#pragma once

#include <cstdint>

#include "core/controls/ScreenPlacement.h"
#include "platform/mac/controls/MacControls.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {
class VWindow;
}

// Size limits are rectangles as GrowWindow takes them: (top, left) the minimum height and
// width, (bottom, right) the maximum.
bool ResizeWindowTo(WindowRef window, const Rect& sizeLimits, int16_t width, int16_t height, int16_t left,
                    int16_t top);
bool GrowWindowFromEvent(WindowRef window, const Rect& sizeLimits, const EventRecord& event);
void ZoomWindowIdeal(WindowRef window, int16_t part, int16_t width, int16_t height);
void ZoomProcessWindow(WindowRef window, int16_t part, int16_t width, int16_t height);

// Told when the application's main window changes its geometry (installed by the main process
// loop; default nothing).
void SetMainWindowGeometryChangedHook(void (*hook)());

// Screen placement of the core library (whether a rectangle is reachable on the screens, and
// placing one that is not).
using oldmosa::IsRectOnScreen;
using oldmosa::PlaceWindowRect;
// Keeps a rectangle on the screen; else centres or staggers a new one of that size.
void NewWindowRect(Rect& rect, int16_t width, int16_t height, bool centred);

WindowRef FrontNonFloatingWindowOf();
bool HasCloseBox(WindowRef window);
bool HasAttribute80000(WindowRef window);
WindowRef GetWindowRefOf(const oldmosa::VWindow* window);

ControlPartCode TrackControlInWindow(ControlRef control, Point point, ControlActionUPP action);
void DrawControlIfVisible(ControlRef control);
void HiliteControlForWindow(ControlRef control, bool inactive);

// Saves the clip region and the current port, then clips to the rectangle; restores both.
class StClipPortSaver {
 public:
  explicit StClipPortSaver(const Rect& clip);
  ~StClipPortSaver();
  StClipPortSaver(const StClipPortSaver&) = delete;
  StClipPortSaver& operator=(const StClipPortSaver&) = delete;

 private:
  GrafPtr fPort = nullptr;
  RgnHandle fClip = nullptr;
};

int32_t GreatestCommonDivisor(int32_t a, int32_t b);
