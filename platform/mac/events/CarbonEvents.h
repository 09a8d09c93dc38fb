// Carbon event references: reference-counted events with typed parameters, window event
// handlers for the mouse wheel, and the menu-key check of a keyboard event.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mac/windows/MacWindows.h"

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef UInt32 EventClass;
typedef UInt32 EventParamName;
typedef UInt32 EventParamType;
typedef UInt32 ByteCount;
typedef double EventTime;
typedef UInt32 EventAttributes;
typedef UInt16 EventMouseWheelAxis;
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;
struct EventTypeSpec {
  EventClass eventClass;
  UInt32 eventKind;
};

enum : EventClass {
  kEventClassMouse = MacFourCC("mous"), kEventClassKeyboard = MacFourCC("keyb"),
  kEventClassWindow = MacFourCC("wind"), kEventClassTextInput = MacFourCC("text"),
};
enum : UInt32 { kEventMouseWheelMoved = 10, kEventRawKeyDown = 1, kEventRawKeyRepeat = 2, kEventRawKeyUp = 3,
                kEventTextInputUnicodeForKeyEvent = 2 };
enum : EventParamName {
  kEventParamMouseLocation = MacFourCC("mloc"), kEventParamMouseWheelAxis = MacFourCC("mwax"),
  kEventParamMouseWheelDelta = MacFourCC("mwdl"), kEventParamKeyMacCharCodes = MacFourCC("kchr"),
  kEventParamKeyCode = MacFourCC("kcod"), kEventParamKeyModifiers = MacFourCC("kmod"),
  kEventParamTextInputSendKeyboardEvent = MacFourCC("tske"),
};
enum : EventParamType {
  typeQDPoint = MacFourCC("QDpt"), typeMouseWheelAxis = MacFourCC("mwax"), typeSInt32 = MacFourCC("long"),
  typeUInt32 = MacFourCC("magn"), typeChar = MacFourCC("TEXT"), typeEventRef = MacFourCC("evrf"),
  typeWildCard = MacFourCC("****"),
};
enum : EventMouseWheelAxis { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };
enum : OSStatus { eventParameterNotFoundErr = -9870, eventNotHandledErr = -9874, eventInternalErr = -9868 };

// A new event with a reference count of 1. Not emulated: the allocator and attributes.
OSStatus CreateEvent(void* inAllocator, EventClass inClassID, UInt32 inKind, EventTime inWhen,
                     EventAttributes inAttributes, EventRef* outEvent);
EventRef RetainEvent(EventRef inEvent);
void ReleaseEvent(EventRef inEvent);
UInt32 GetEventRetainCount(EventRef inEvent);
EventClass GetEventClass(EventRef inEvent);
UInt32 GetEventKind(EventRef inEvent);
// A parameter of type typeEventRef holds an EventRef and retains it while the event lives.
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, ByteCount inSize,
                           const void* inDataPtr);
// The stored type must equal the desired one (or typeWildCard); the buffer must be large enough.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize, ByteCount* outActualSize,
                           void* outData);

// Handlers of a window. Only the mouse-wheel event is delivered: a wheel turn over the window
// goes to the handler first; when it answers eventNotHandledErr, a kind-39 event is queued.
OSStatus InstallWindowEventHandler(WindowRef inTarget, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                   const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);

// Whether a keyboard event (its 'kchr' and 'kmod') is the key equivalent of a menu item.
// Not emulated: inStartMenu (the menu bar is always searched) and the options.
Boolean IsMenuKeyEvent(MenuRef inStartMenu, EventRef inEvent, UInt32 inOptions, MenuRef* outMenu,
                       MenuItemIndex* outMenuItem);
