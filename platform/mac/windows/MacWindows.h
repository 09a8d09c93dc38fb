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
// Further attributes: attribute number n of HIWindowCreate's list is bit n - 1.
enum : WindowAttributes {
  kWindowSideTitlebarAttribute = 1u << 5, kWindowToolbarButtonAttribute = 1u << 6,
  kWindowUnifiedTitleAndToolbarAttribute = 1u << 7, kWindowMetalAttribute = 1u << 8,
  kWindowNoTitleBarAttribute = 1u << 9, kWindowNoTexturedContentSeparatorAttribute = 1u << 11,
  kWindowNoActivatesAttribute = 1u << 17, kWindowCompositingAttribute = 1u << 19,
  kWindowLiveResizeAttribute = 1u << 28,
};
enum : WindowClass { kSheetAlertWindowClass = 15 };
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
// Floating-point geometry of the HIToolbox calls.
struct HIPoint { double x = 0, y = 0; };
struct HISize { double width = 0, height = 0; };
struct HIRect { HIPoint origin; HISize size; };
enum : UInt32 { kHICoordSpaceScreenPixel = 2 };
// Creates a hidden window of the class; the attributes are attribute numbers ending with 0, the
// bounds the content in screen pixels (rounded). Not emulated: window definitions (inDefSpec
// must be null) and other coordinate spaces (paramErr).
OSStatus HIWindowCreate(WindowClass inClass, const int* inAttributes, const void* inDefSpec, UInt32 inSpace,
                        const HIRect* inBounds, WindowRef* outWindow);
// A window of a classic definition number (procID: definition * 16 + variant) with the content
// rectangle; behind -1 in front of its layer, null at its back. Definitions 0 (documents 0, 4, 8,
// 12; modal 1; plain 2, 3; movable modal 5) and 66 (floating: variant 0x2 resizable, 0x4 and 0x8
// zoom) are known; any other gives a document window without boxes. Not emulated: storage
// (ignored), the definitions' own drawing.
WindowRef NewCWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, short procID,
                     WindowRef behind, Boolean goAwayFlag, SRefCon refCon);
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
enum : UInt32 {
  kWindowConstrainMayResize = 1, kWindowConstrainMoveRegardlessOfFit = 2, kWindowConstrainAllowPartial = 4,
};
// Moves the window's structure into the screen rectangle (null: the visible area of the screen
// holding most of it) and, with kWindowConstrainMayResize, shrinks a structure larger than the
// area. The new structure goes to outStructure. Not emulated: partial fits (the whole structure
// is brought inside) and region codes other than the structure.
OSStatus ConstrainWindowToScreen(WindowRef inWindowRef, WindowRegionCode inRegionCode, UInt32 inOptions,
                                 const Rect* inScreenRect, Rect* outStructure);
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
// Toggles the standard state (the screen's visible area) and the user state.
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front);
Boolean IsWindowInStandardState(WindowRef window, Point* idealSize, Rect* idealStandardState);
// Zooms out to the ideal content size (v height, h width) at the top-left of the standard state,
// the size cut to it; zooms in to the user state. Not emulated: the standard state's own size
// and position rules beyond the screen's visible area.
OSStatus ZoomWindowIdeal(WindowRef inWindow, WindowPartCode inPartCode, Point* ioIdealSize);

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
