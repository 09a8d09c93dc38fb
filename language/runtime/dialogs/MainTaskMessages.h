// Main-task toolbox messages and window event handlers: window calls made from a language
// process run on the main task (sent as messages when the caller is another task), control
// action procedures run back in the process that owns the control's window, and the window
// event handlers turn platform events into the program's event records or window behaviour
// (snapping to the screen and to floating windows, size limits, dragging from a point).
#pragma once

#include <cstdint>
#include <vector>

#include <functional>

#include "platform/mac/controls/MacControls.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"

// ---- Marshalling switch
// Set at start-up from the bundle key "WebAreaTracking": "inProcess0" on, "NotInProcess0" off.
void SetMainTaskMarshalling(bool on);
void SetMainTaskMarshallingFromBundleValue(const mosa::VString& value);
bool IsMainTaskMarshallingOn();
// The switch is on and the current task is not the main task.
bool MustRunOnMainTask();

// ---- Wrappers: the platform call, on the main task.
void MainTaskShowWindow(WindowRef window);
void MainTaskHideWindow(WindowRef window);
void MainTaskBringToFront(WindowRef window);
void MainTaskSelectWindow(WindowRef window);
void MainTaskSetUserFocusWindow(WindowRef window);
void MainTaskSendBehind(WindowRef window, WindowRef behind);
void MainTaskMoveWindow(WindowRef window, int16_t h, int16_t v, bool front);
void MainTaskSizeWindow(WindowRef window, int16_t width, int16_t height, bool update);
// Moves and sizes the content to (left, top, width, height), global.
void MainTaskResizeWindow(WindowRef window, int16_t left, int16_t top, int16_t width, int16_t height);
// Grows the window from the point as the user drags (ResizeWindow); whether it changed.
bool MainTaskResizeWindowFromPoint(WindowRef window, Point start, const Rect& sizeConstraints);
void MainTaskZoomWindowIdeal(WindowRef window, int16_t part, Point idealSize);
// Moves the structure's top-left corner to the global point.
void MainTaskMoveWindowStructure(WindowRef window, int16_t left, int16_t top);
bool MainTaskTrackGoAway(WindowRef window, Point point);
bool MainTaskTrackBox(WindowRef window, Point point, int16_t part);

// ---- Control action procedures
// The program's own action procedures of controls: each control is tracked by its owner's task.
using ControlActionProc = void (*)(ControlRef control, int16_t part);
// When the control's window belongs to another process than the current one, sends the action
// procedure to that process's task and answers true; from the owning process answers false and
// calls nothing (the caller calls the procedure itself).
bool MainTaskCallActionProc(ControlRef control, ControlActionProc actionProc, int16_t part);

// Tracks a click in a control: directly on the main task; from a process the main task tracks it
// and sends each call of the action procedure (-1: the control's own) back to the calling task.
// The tracking message is found from the control through a 32-bit registry id kept as its
// property 'ZkV6'/'mgTC'. Answers the part released on.
int16_t MainTaskHandleControlClick(ControlRef control, Point point, uint16_t modifiers, ControlActionUPP actionProc);
int16_t MainTaskTrackControl(ControlRef control, Point point, ControlActionUPP actionProc);
// The program's action procedure while the main task tracks a control for a process.
void MainTaskControlActionProc(ControlRef control, ControlPartCode part);
constexpr OSType kTrackingPropertyCreator = 0x5A6B5636;  // 'ZkV6'
constexpr OSType kTrackingPropertyTag = 0x6D675443;      // 'mgTC'

// ---- Mouse wheel
// The program's event record of a wheel motion: kind 39, the delta as message, the location
// (vertical, horizontal) truncated, modifiers 0 for the vertical axis (1) else 0x200 (Shift).
EventRecord MakeWheelEventRecord(int32_t delta, double x, double y, int16_t axis, uint32_t when);
// The wheel handler: builds the record and routes it to the process that owns its window;
// always answers not handled (-9874).
int32_t MouseWheelEventHandler(int32_t delta, double x, double y, int16_t axis);
constexpr int32_t kEventNotHandled = -9874;

// ---- Bounds changing: where a dragged or resized window may go.
struct WindowSnapInput {
  Rect bounds;            // new structure bounds the platform proposed (global)
  bool dragging = false;  // a user drag (else a resize)
  bool controlDown = false;
  Rect screen;                      // the screen holding the greatest part of the window
  std::vector<Rect> floating;       // visible floating windows, front to back, other than this one
  bool hasSizeLimits = false;       // a form window being resized
  int16_t minWidth = 0, maxWidth = 32767, minHeight = 0, maxHeight = 32767;
};
// The bounds the window takes: snapped to the screen edges within 16 pixels, then to floating
// windows within 8 pixels (the smallest gap wins), a resize held in the form's size limits.
Rect SnapWindowBounds(const WindowSnapInput& input);
