// Event Manager calls mapped onto the window server.
#include "platform/mac/MacTrace.h"
#include "platform/mac/events/MacEvents.h"

#include <algorithm>
#include <cstring>

#include "platform/wm/WindowServer.h"

namespace {

wm::WindowServer& Server() { return wm::WindowServer::shared(); }
int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

void ToMac(const wm::EventRecord& e, EventRecord* out) {
  if (!out) return;
  out->what = EventKind(e.what);
  out->message = e.message;
  out->when = e.when;
  out->where = {Clamp16(e.where.v), Clamp16(e.where.h)};
  out->modifiers = e.modifiers;
}

}  // namespace

Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, void*) {
  MacTrace("WaitNextEvent(0x%x, %u)", eventMask, sleep);
  wm::EventRecord e;
  bool got = Server().waitNextEvent(eventMask, &e, sleep);
  ToMac(e, theEvent);
  return got;
}

Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent) {
  wm::EventRecord e;
  bool got = Server().getNextEvent(eventMask, &e);
  ToMac(e, theEvent);
  return got;
}

Boolean EventAvail(EventMask eventMask, EventRecord* theEvent) {
  wm::EventRecord e;
  bool got = Server().eventAvail(eventMask, &e);
  ToMac(e, theEvent);
  return got;
}

OSErr PostEvent(EventKind eventNum, UInt32 eventMsg) {
  MacTrace("PostEvent(%u, 0x%x)", eventNum, eventMsg);
  return Server().postEvent(int16_t(eventNum), eventMsg) == 0 ? OSErr(noErr) : OSErr(evtNotEnb);
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
  MacTrace("FlushEvents(0x%x, 0x%x)", whichMask, stopMask);
  Server().flushEvents(whichMask, stopMask);
}
void SetEventMask(EventMask mask) { Server().setSystemEventMask(mask); }

Boolean StillDown() { return Server().stillDown(); }
Boolean WaitMouseUp() { return Server().waitMouseUp(); }
Boolean Button() { return Server().button(); }

void GetKeys(KeyMap theKeys) {
  if (!theKeys) return;
  wm::KeyMap k = Server().getKeys();
  std::memcpy(theKeys, k.bytes, sizeof k.bytes);
}

void GetGlobalMouse(Point* globalMouse) {
  if (!globalMouse) return;
  wm::Point m = Server().mouse();
  *globalMouse = {Clamp16(m.v), Clamp16(m.h)};
}

UInt32 GetCurrentKeyModifiers() { return Server().modifiers() & ~UInt32(btnState); }
UInt32 GetCurrentEventKeyModifiers() { return GetCurrentKeyModifiers(); }
UInt32 GetCurrentEventButtonState() { return Server().buttonState() ? 1 : 0; }

OSStatus TrackMouseLocationWithOptions(void*, UInt32, double, Point* outPt, UInt32* outModifiers,
                                       MouseTrackingResult* outResult) {
  wm::WindowServer& s = Server();
  wm::Point before = s.mouse();
  bool wasDown = s.buttonState();
  uint16_t mods = s.modifiers();
  s.poll();
  MouseTrackingResult r = kMouseTrackingTimedOut;
  if (wasDown && !s.buttonState()) r = kMouseTrackingMouseUp;
  else if (!wasDown && s.buttonState()) r = kMouseTrackingMouseDown;
  else if (!(before == s.mouse())) r = s.buttonState() ? kMouseTrackingMouseDragged : kMouseTrackingMouseMoved;
  else if ((mods & ~btnState) != (s.modifiers() & ~btnState)) r = kMouseTrackingKeyModifiersChanged;
  GetGlobalMouse(outPt);
  if (outModifiers) *outModifiers = GetCurrentKeyModifiers();
  if (outResult) *outResult = r;
  return noErr;
}

// Without a timeout the wait lasts until something happens, or until the script has ended.
OSStatus TrackMouseLocation(void* inPort, Point* outPt, MouseTrackingResult* outResult) {
  MouseTrackingResult r = kMouseTrackingTimedOut;
  do {
    TrackMouseLocationWithOptions(inPort, 0, 0, outPt, nullptr, &r);
  } while (r == kMouseTrackingTimedOut && !Server().scriptExhausted());
  if (r == kMouseTrackingTimedOut) r = kMouseTrackingMouseUp;
  if (outResult) *outResult = r;
  return noErr;
}

UInt32 TickCount() { return Server().ticks(); }
UInt32 GetDblTime() { return Server().doubleClickTime(); }
UInt32 GetCaretTime() { return Server().caretTime(); }

void Delay(UInt32 numTicks, UInt32* finalTicks) {
  Server().delay(numTicks);
  if (finalTicks) *finalTicks = Server().ticks();
}
