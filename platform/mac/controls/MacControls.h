// Control Manager stand-in: push buttons, scroll bars and pop-up buttons in windows of the
// window server, with values, properties, data tags, event handlers, hit tests and tracking
// fed by the scripted user. Drawn by ControlLook (the same geometry answers hit tests).
// Not emulated: other control kinds, embedding hierarchies, keyboard focus, CFString titles.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/events/CarbonEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"

typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef ControlHandle;
typedef SInt16 ControlPartCode;
typedef UInt32 ControlSize;
typedef UInt32 ResTypeTag;
typedef const struct __CFString* CFStringRef;
typedef void (*ControlActionProcPtr)(ControlRef theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;
#define kControlActionOwn ((ControlActionUPP)(intptr_t)-1)

enum : SInt16 {
  pushButProc = 0, kControlPushButtonProc = 368, kControlScrollBarProc = 384, kControlScrollBarLiveProc = 386,
  kControlPopupButtonProc = 400, popupMenuProc = 1008, kClassicPopupProc = 1017,
};
enum : ControlPartCode {
  kControlNoPart = 0, kControlMenuPart = 2, kControlButtonPart = 10, kControlUpButtonPart = 20,
  kControlDownButtonPart = 21, kControlPageUpPart = 22, kControlPageDownPart = 23, kControlIndicatorPart = 129,
  kControlInactivePart = 255,
};
enum : ResTypeTag {
  kControlPushButtonDefaultTag = MacFourCC("dflt"), kControlSizeTag = MacFourCC("size"),
  kControlPopupButtonMenuIDTag = MacFourCC("mnid"), kControlPopupButtonMenuHandleTag = MacFourCC("mhan"),
};
enum : ControlSize { kControlSizeNormal = 0, kControlSizeSmall = 1, kControlSizeLarge = 2, kControlSizeMini = 3 };
enum : EventClass { kEventClassControl = MacFourCC("cntl") };
enum : UInt32 { kEventControlHit = 1, kEventControlDraw = 4, kEventControlClick = 13 };
enum : EventParamName { kEventParamDirectObject = MacFourCC("----"), kEventParamControlPart = MacFourCC("cprt") };
enum : EventParamType { typeControlRef = MacFourCC("ctrl"), typeControlPartCode = MacFourCC("cprt") };
enum : OSStatus { errDataNotSupported = -30580, errInvalidControl = -30584, controlPropertyNotFoundErr = -5603 };

UInt32 ControlRefToID(ControlRef control);
ControlRef ControlRefFromID(UInt32 id);

// procID: 0 or 368 push button, 384/386 scroll bar, 400/1008/1017 pop-up button (the menu id is the minimum).
ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle, Boolean initiallyVisible,
                      SInt16 initialValue, SInt16 minimumValue, SInt16 maximumValue, SInt16 procID, SRefCon controlReference);
OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, ControlRef* outControl);
OSStatus CreateScrollBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum, SInt32 maximum,
                                SInt32 viewSize, Boolean liveTracking, ControlActionUPP liveTrackingProc,
                                ControlRef* outControl);
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification, Style titleStyle,
                                  ControlRef* outControl);
void DisposeControl(ControlRef theControl);
WindowRef GetControlOwner(ControlRef control);

void ShowControl(ControlRef theControl);
void HideControl(ControlRef theControl);
OSStatus SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw);
Boolean IsControlVisible(ControlRef inControl);
OSStatus EnableControl(ControlRef inControl);
OSStatus DisableControl(ControlRef inControl);
Boolean IsControlEnabled(ControlRef inControl);
// Part 255 makes the control inactive, 0 normal, another part pressed.
void HiliteControl(ControlRef theControl, ControlPartCode hiliteState);
UInt16 GetControlHilite(ControlRef control);

void SetControlValue(ControlRef theControl, SInt16 newValue);
SInt16 GetControlValue(ControlRef theControl);
void SetControl32BitValue(ControlRef theControl, SInt32 newValue);
SInt32 GetControl32BitValue(ControlRef theControl);
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum);
SInt32 GetControl32BitMinimum(ControlRef theControl);
void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum);
SInt32 GetControl32BitMaximum(ControlRef theControl);
void SetControlMinimum(ControlRef theControl, SInt16 newMinimum);
SInt16 GetControlMinimum(ControlRef theControl);
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum);
SInt16 GetControlMaximum(ControlRef theControl);
void SetControlViewSize(ControlRef theControl, SInt32 newViewSize);
SInt32 GetControlViewSize(ControlRef theControl);

Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
void MoveControl(ControlRef theControl, SInt16 h, SInt16 v);
void SizeControl(ControlRef theControl, SInt16 w, SInt16 h);
void SetControlTitle(ControlRef theControl, ConstStr255Param title);
void GetControlTitle(ControlRef theControl, Str255 title);
void SetControlReference(ControlRef theControl, SRefCon data);
SRefCon GetControlReference(ControlRef theControl);
void SetControlAction(ControlRef theControl, ControlActionUPP actionProc);
// The client's identifier of a control (signature and number); 0, 0 until set.
struct ControlID {
  OSType signature;
  SInt32 id;
};
OSStatus SetControlID(ControlRef inControl, const ControlID* inID);
OSStatus GetControlID(ControlRef inControl, ControlID* outID);
// The first control of the window (in creation order) with that identifier.
OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl);
// The size the control's look wants, at its top-left corner: push buttons are 20 high and as
// wide as the title needs (at least 70); other kinds keep their bounds.
OSErr GetBestControlRect(ControlRef inControl, Rect* outRect, SInt16* outBaseLineOffset);
ControlActionUPP GetControlAction(ControlRef theControl);

OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount propertySize,
                            const void* propertyData);
OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount bufferSize,
                            ByteCount* actualSize, void* propertyBuffer);
OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount* size);
OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag);
// Tags: 'dflt' (Boolean, push buttons), 'size' (ControlSize), 'mnid' (SInt16) and 'mhan' (MenuRef) of pop-up buttons.
OSStatus SetControlData(ControlRef inControl, ControlPartCode inPart, ResTypeTag inTagName, Size inSize, const void* inData);
OSStatus GetControlData(ControlRef inControl, ControlPartCode inPart, ResTypeTag inTagName, Size inBufferSize,
                        void* inBuffer, Size* outActualSize);

// Hit tests in the window's local coordinates.
ControlPartCode TestControl(ControlRef theControl, Point testPoint);
ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef* theControl);
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart);
// Follows the script from a press at the local point; answers the part released on (0: none).
// A handler of kEventControlClick that answers noErr tracks the click itself; a kEventControlHit
// event with the part goes to the handlers after a hit.
ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc);
ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers inModifiers,
                                   ControlActionUPP inAction);

// Drawing into the window's pixels; a kEventControlDraw handler answering noErr draws instead.
void Draw1Control(ControlRef theControl);
void DrawControls(WindowRef theWindow);
// Handlers of control events (classes 'cntl': hit 1, draw 4, click 13).
OSStatus InstallControlEventHandler(ControlRef inControl, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                    const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus RemoveControlEventHandler(EventHandlerRef inHandlerRef);
