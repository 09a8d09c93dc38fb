// Event Manager stand-in over the window server's queue and scripted input timeline.
#pragma once

#include "platform/mac/MacTypes.h"

typedef UInt16 EventKind;
typedef UInt16 EventMask;
typedef UInt16 EventModifiers;
typedef UInt32 KeyMap[4];  // key code k is bit (k mod 8) of byte (k div 8) of these 16 bytes

// The classic event record (in memory only).
struct EventRecord {
  EventKind what;
  UInt32 message;
  UInt32 when;
  Point where;
  EventModifiers modifiers;
};

enum : EventKind {
  nullEvent = 0, mouseDown = 1, mouseUp = 2, keyDown = 3, keyUp = 4, autoKey = 5, updateEvt = 6,
  diskEvt = 7, activateEvt = 8, osEvt = 15, kHighLevelEvent = 23,
};
enum : EventMask {
  mDownMask = 0x0002, mUpMask = 0x0004, keyDownMask = 0x0008, keyUpMask = 0x0010, autoKeyMask = 0x0020,
  updateMask = 0x0040, activMask = 0x0100, highLevelEventMask = 0x0400, everyEvent = 0xFFFF,
};
enum : EventModifiers {
  activeFlag = 0x0001, btnState = 0x0080, cmdKey = 0x0100, shiftKey = 0x0200, alphaLock = 0x0400,
  optionKey = 0x0800, controlKey = 0x1000,
};
enum : UInt32 { charCodeMask = 0x000000FF, keyCodeMask = 0x0000FF00 };
enum : OSErr { evtNotEnb = 1 };

typedef UInt16 MouseTrackingResult;
enum : MouseTrackingResult {
  kMouseTrackingMouseDown = 1, kMouseTrackingMouseUp = 2, kMouseTrackingMouseExited = 3,
  kMouseTrackingMouseEntered = 4, kMouseTrackingMouseDragged = 5, kMouseTrackingKeyModifiersChanged = 6,
  kMouseTrackingUserCancelled = 7, kMouseTrackingTimedOut = 8, kMouseTrackingMouseMoved = 9,
};

// Takes the first queued event of the mask; else an owed update event; else lets the next
// scripted sample arrive and looks again. Each call is at most one step of the script.
// Not emulated: sleep and mouseRgn (the virtual clock moves by samples, not by the sleep time).
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, void* mouseRgn);
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent);
// Like GetNextEvent but leaves the event queued.
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent);
OSErr PostEvent(EventKind eventNum, UInt32 eventMsg);
// Removes events of whichMask that come before the first event of stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);
void SetEventMask(EventMask mask);

// Polls of the scripted user; each one lets one sample arrive. Past the end of the script the
// button is up, so loops on them end.
Boolean StillDown();
Boolean WaitMouseUp();
Boolean Button();
void GetKeys(KeyMap theKeys);
// The mouse in global coordinates (no poll).
void GetGlobalMouse(Point* globalMouse);
// Command, shift, option, control and caps-lock bits, without the button bit.
UInt32 GetCurrentKeyModifiers();
UInt32 GetCurrentEventKeyModifiers();
// Bit 0: the primary button is down.
UInt32 GetCurrentEventButtonState();
// One sample of the script stands for the wait. Not emulated: the port (points are global) and the timeout.
OSStatus TrackMouseLocationWithOptions(void* inPort, UInt32 inOptions, double inTimeout, Point* outPt,
                                       UInt32* outModifiers, MouseTrackingResult* outResult);
OSStatus TrackMouseLocation(void* inPort, Point* outPt, MouseTrackingResult* outResult);

// Sixtieths of a second of the virtual clock.
UInt32 TickCount();
UInt32 GetDblTime();
UInt32 GetCaretTime();
// Lets the ticks pass on the virtual clock (samples due in that time arrive).
void Delay(UInt32 numTicks, UInt32* finalTicks);
