// Window Manager stand-in over the headless window server. Window references are the
// server's 32-bit window ids carried in a pointer-typed handle, so they survive 32-bit fields.
#pragma once

#include "platform/mac/MacTypes.h"

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef UInt16 WindowRegionCode;
typedef SInt16 WindowPartCode;
typedef intptr_t SRefCon;

enum : WindowClass {
  kAlertWindowClass = 1, kMovableAlertWindowClass = 2, kModalWindowClass = 3, kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5, kDocumentWindowClass = 6, kUtilityWindowClass = 8, kHelpWindowClass = 10,
  kSheetWindowClass = 11, kToolbarWindowClass = 12, kPlainWindowClass = 13, kOverlayWindowClass = 14,
};
enum : WindowAttributes {
  kWindowNoAttributes = 0, kWindowCloseBoxAttribute = 1u << 0, kWindowHorizontalZoomAttribute = 1u << 1,
  kWindowVerticalZoomAttribute = 1u << 2, kWindowFullZoomAttribute = (1u << 1) | (1u << 2),
  kWindowCollapseBoxAttribute = 1u << 3, kWindowResizableAttribute = 1u << 4,
  kWindowStandardDocumentAttributes = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
};
enum : WindowRegionCode {
  kWindowTitleBarRgn = 0, kWindowCloseBoxRgn = 2, kWindowZoomBoxRgn = 3, kWindowGrowRgn = 5,
  kWindowCollapseBoxRgn = 6, kWindowStructureRgn = 32, kWindowContentRgn = 33,
};
enum : WindowPartCode {
  inDesk = 0, inNoWindow = 0, inMenuBar = 1, inSysWindow = 2, inContent = 3, inDrag = 4, inGrow = 5,
  inGoAway = 6, inZoomIn = 7, inZoomOut = 8, inCollapseBox = 11,
};
enum : OSStatus { errInvalidWindowRef = -5600, errWindowDoesNotHaveProxy = -5602 };

// The server's id of a window reference, and back (no window: 0 and null).
UInt32 WindowRefToID(WindowRef window);
WindowRef WindowRefFromID(UInt32 id);

// Creates a hidden window of the class with the content rectangle (global).
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
void DisposeWindow(WindowRef window);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
// Brings the window to the front of its layer and hilites it.
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
// Behind null: to the back of the window's layer.
void SendBehind(WindowRef window, WindowRef behindWindow);
// Not emulated: hiliting a window other than by the server's front-window rule lasts until the
// next change of order.
void HiliteWindow(WindowRef window, Boolean hilite);
Boolean IsWindowHilited(WindowRef window);
WindowRef FrontWindow();
WindowRef FrontNonFloatingWindow();
WindowRef GetNextWindow(WindowRef window);
// The first window of the window list, visible or not (GetNextWindow walks on from it).
WindowRef GetWindowList();

// Moves the content's top-left corner to the global point.
void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front);
void SizeWindow(WindowRef window, short width, short height, Boolean fUpdate);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds);
// Structure or content bounds; any other code is refused.
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds);
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
// Toggles the standard state (the screen's visible area) and the user state.
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front);
Boolean IsWindowInStandardState(WindowRef window, Point* idealSize, Rect* idealStandardState);

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);
SRefCon GetWRefCon(WindowRef window);
void SetWRefCon(WindowRef window, SRefCon data);
short GetWindowKind(WindowRef window);
void SetWindowKind(WindowRef window, short kind);
// Modal windows receive the cancel the server sends when the script is over.
// Not emulated: sheets and window-modal ownership; the flag only marks the window.
OSStatus SetWindowModality(WindowRef window, UInt32 modality, WindowRef unavailableWindow);
void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);

// The window and part under a global point.
WindowPartCode FindWindow(Point thePoint, WindowRef* window);
// Follows the script until the button goes up; true when released inside the box.
Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode partCode);
Boolean TrackGoAway(WindowRef window, Point thePt);
// Follows the script, moving the window with the mouse; bounds (global) limits the mouse.
void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect);
// New size as (height << 16) | width, or 0 when unchanged. sizeRect: minimum (top, left), maximum (bottom, right).
long GrowWindow(WindowRef window, Point startPt, const Rect* sizeRect);
Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect);

// Update areas in window-local coordinates.
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
// Limits drawing into the window's pixels to its update area and empties that area.
void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);

OSStatus SetUserFocusWindow(WindowRef window);
WindowRef GetUserFocusWindow();
short GetMBarHeight();

// ---- Ports of windows (QuickDraw ports over each window's pixels)
struct GrafPort;
struct MacRegion;
WindowRef GetWindowFromPort(GrafPort* port);
GrafPort* GetWindowPort(WindowRef window);
void SetPortWindowPort(WindowRef window);
OSStatus InvalWindowRgn(WindowRef window, MacRegion** region);
OSStatus ValidWindowRgn(WindowRef window, MacRegion** region);
// Points between global coordinates and the current port's local ones (a window port: its
// content's top-left, moved by the port origin). Ports that are not windows are at (0, 0).
void GlobalToLocal(Point* pt);
void LocalToGlobal(Point* pt);
// The mouse in the current port's local coordinates (no poll).
void GetMouse(Point* mouseLoc);

// ---- Window groups: one per ordering layer of the server
typedef struct OpaqueWindowGroupRef* WindowGroupRef;
typedef UInt32 WindowActivationScope;
enum : WindowActivationScope {
  kWindowActivationScopeNone = 0, kWindowActivationScopeIndependent = 1, kWindowActivationScopeAll = 2,
};
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
WindowGroupRef GetWindowGroup(WindowRef inWindow);
// Moves the window to the front of the group's layer. Not emulated: groups made by the caller.
OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup);
OSStatus SetWindowActivationScope(WindowRef inWindow, WindowActivationScope inScope);
OSStatus GetWindowActivationScope(WindowRef inWindow, WindowActivationScope* outScope);

// The classic definition variant of the window's class: documents 0 (grow box), 4 (no grow box),
// 8 and 12 (the same with a zoom box); alert 1; plain 2; movable alert or modal 5; others 0.
short GetWVariant(WindowRef window);
