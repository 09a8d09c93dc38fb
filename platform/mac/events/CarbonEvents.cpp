// Carbon event references and window wheel handlers.
#include "platform/mac/events/CarbonEvents.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/mac/events/MacEvents.h"
#include "platform/wm/WindowServer.h"

struct OpaqueEventRef {
  EventClass eventClass = 0;
  UInt32 kind = 0;
  UInt32 retainCount = 1;
  struct Param {
    EventParamType type;
    std::vector<uint8_t> bytes;
  };
  std::map<EventParamName, Param> params;
};

namespace {

// Releases the events held by typeEventRef parameters.
void ReleaseHeld(const OpaqueEventRef::Param& p) {
  if (p.type != typeEventRef || p.bytes.size() != sizeof(EventRef)) return;
  EventRef held;
  std::memcpy(&held, p.bytes.data(), sizeof held);
  ReleaseEvent(held);
}

struct Handler {
  WindowRef window;
  EventHandlerUPP proc;
  void* userData;
};
std::map<uintptr_t, Handler> gHandlers;
uintptr_t gNextHandler = 1;

}  // namespace

OSStatus CreateEvent(void*, EventClass inClassID, UInt32 inKind, EventTime, EventAttributes, EventRef* outEvent) {
  if (!outEvent) return paramErr;
  auto* e = new OpaqueEventRef;
  e->eventClass = inClassID;
  e->kind = inKind;
  *outEvent = e;
  return noErr;
}

EventRef RetainEvent(EventRef inEvent) {
  if (inEvent) ++inEvent->retainCount;
  return inEvent;
}

void ReleaseEvent(EventRef inEvent) {
  if (!inEvent || --inEvent->retainCount > 0) return;
  for (auto& [name, p] : inEvent->params) ReleaseHeld(p);
  delete inEvent;
}

UInt32 GetEventRetainCount(EventRef inEvent) { return inEvent ? inEvent->retainCount : 0; }
EventClass GetEventClass(EventRef inEvent) { return inEvent ? inEvent->eventClass : 0; }
UInt32 GetEventKind(EventRef inEvent) { return inEvent ? inEvent->kind : 0; }

OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, ByteCount inSize,
                           const void* inDataPtr) {
  if (!inEvent || (inSize && !inDataPtr)) return paramErr;
  if (inType == typeEventRef && inSize != sizeof(EventRef)) return paramErr;
  OpaqueEventRef::Param p{inType, {}};
  const uint8_t* bytes = static_cast<const uint8_t*>(inDataPtr);
  p.bytes.assign(bytes, bytes + inSize);
  if (inType == typeEventRef) {
    EventRef held;
    std::memcpy(&held, bytes, sizeof held);
    RetainEvent(held);
  }
  auto it = inEvent->params.find(inName);
  if (it != inEvent->params.end()) ReleaseHeld(it->second);
  inEvent->params[inName] = std::move(p);
  return noErr;
}

OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize, ByteCount* outActualSize,
                           void* outData) {
  if (!inEvent) return paramErr;
  auto it = inEvent->params.find(inName);
  if (it == inEvent->params.end()) return eventParameterNotFoundErr;
  const OpaqueEventRef::Param& p = it->second;
  if (inDesiredType != typeWildCard && inDesiredType != p.type) return eventParameterNotFoundErr;
  if (outActualType) *outActualType = p.type;
  if (outActualSize) *outActualSize = ByteCount(p.bytes.size());
  if (outData) {
    if (inBufferSize < p.bytes.size()) return paramErr;
    std::memcpy(outData, p.bytes.data(), p.bytes.size());
  }
  return noErr;
}

OSStatus InstallWindowEventHandler(WindowRef inTarget, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                   const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef) {
  wm::Window* w = wm::WindowServer::shared().window(WindowRefToID(inTarget));
  if (!w || !inHandler || (inNumTypes && !inList)) return paramErr;
  bool wheel = false;
  for (UInt32 i = 0; i < inNumTypes; ++i)
    wheel |= inList[i].eventClass == kEventClassMouse && inList[i].eventKind == kEventMouseWheelMoved;
  uintptr_t id = gNextHandler++;
  gHandlers[id] = {inTarget, inHandler, inUserData};
  if (wheel) {
    w->wheelHandler = [inHandler, inUserData](int16_t axis, int32_t delta, wm::Point where) {
      EventRef e = nullptr;
      CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &e);
      Point loc{int16_t(where.v), int16_t(where.h)};
      EventMouseWheelAxis ax = EventMouseWheelAxis(axis);
      SInt32 d = delta;
      SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof loc, &loc);
      SetEventParameter(e, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof ax, &ax);
      SetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, sizeof d, &d);
      OSStatus st = inHandler(nullptr, e, inUserData);
      ReleaseEvent(e);
      return st != eventNotHandledErr;
    };
  }
  if (outRef) *outRef = reinterpret_cast<EventHandlerRef>(id);
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
  auto it = gHandlers.find(reinterpret_cast<uintptr_t>(inHandlerRef));
  if (it == gHandlers.end()) return paramErr;
  if (wm::Window* w = wm::WindowServer::shared().window(WindowRefToID(it->second.window))) w->wheelHandler = nullptr;
  gHandlers.erase(it);
  return noErr;
}

Boolean IsMenuKeyEvent(MenuRef, EventRef inEvent, UInt32, MenuRef* outMenu, MenuItemIndex* outMenuItem) {
  if (outMenu) *outMenu = nullptr;
  if (outMenuItem) *outMenuItem = 0;
  if (!inEvent || inEvent->eventClass != kEventClassKeyboard) return false;
  if (inEvent->kind != kEventRawKeyDown && inEvent->kind != kEventRawKeyRepeat) return false;
  char ch = 0;
  UInt32 mods = 0;
  if (GetEventParameter(inEvent, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof ch, nullptr, &ch) != noErr)
    return false;
  GetEventParameter(inEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof mods, nullptr, &mods);
  SInt32 choice = wm::WindowServer::shared().menuKey(char16_t(uint8_t(ch)), uint16_t(mods));
  if (!choice) return false;
  if (outMenu) *outMenu = GetMenuHandle(MenuID(choice >> 16));
  if (outMenuItem) *outMenuItem = MenuItemIndex(choice & 0xFFFF);
  return true;
}
