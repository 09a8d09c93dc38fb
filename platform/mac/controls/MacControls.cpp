// Control Manager calls over control records kept per window of the window server.
#include "platform/mac/MacTrace.h"
#include "platform/mac/controls/MacControls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/mac/controls/ControlLook.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mac/menus/PascalText.h"
#include "platform/wm/WindowServer.h"

namespace {

struct ControlHandler {
  uintptr_t id;
  EventHandlerUPP proc;
  void* userData;
  std::vector<EventTypeSpec> types;
};

struct Control {
  UInt32 id = 0;
  UInt32 window = 0;
  SInt16 procID = 0;
  mac::ControlState state;
  bool visible = true;
  bool live = false;
  UInt16 hilite = 0;
  SRefCon refCon = 0;
  ControlActionUPP action = nullptr;
  SInt16 menuID = 0;
  MenuRef menu = nullptr;
  ControlSize size = kControlSizeNormal;
  ControlID clientID{0, 0};
  std::map<std::pair<OSType, OSType>, std::vector<uint8_t>> properties;
  std::vector<ControlHandler> handlers;
};

std::map<UInt32, Control> gControls;
UInt32 gNextControl = 1;
uintptr_t gNextHandler = 1;

wm::WindowServer& Server() { return wm::WindowServer::shared(); }

Control* Get(ControlRef c) {
  auto it = gControls.find(ControlRefToID(c));
  if (it == gControls.end()) return nullptr;
  if (!Server().window(it->second.window)) {  // its window is gone
    gControls.erase(it);
    return nullptr;
  }
  return &it->second;
}

wm::Rect FromMac(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect ToMac(const wm::Rect& r) {
  auto c = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
  return {c(r.top), c(r.left), c(r.bottom), c(r.right)};
}

// The mouse in the control's port coordinates.
wm::Point MouseIn(const Control& c) {
  wm::Window* w = Server().window(c.window);
  wm::Point m = Server().mouse();
  if (!w) return m;
  wm::Point local = w->toLocal(m);
  if (w->canvas) local = {local.h + w->canvas->originX(), local.v + w->canvas->originY()};
  return local;
}

mac::ControlState Drawn(const Control& c) {
  mac::ControlState s = c.state;
  s.enabled = c.state.enabled && c.hilite != kControlInactivePart;
  s.pressedPart = c.hilite == kControlInactivePart ? 0 : int16_t(c.hilite);
  return s;
}

// Sends a control event to the handlers that asked for it; eventNotHandledErr when none took it.
OSStatus Send(Control& c, UInt32 kind, ControlPartCode part) {
  std::vector<ControlHandler> handlers = c.handlers;  // a handler may remove itself
  OSStatus result = eventNotHandledErr;
  for (const ControlHandler& h : handlers) {
    bool wanted = std::any_of(h.types.begin(), h.types.end(), [&](const EventTypeSpec& t) {
      return t.eventClass == kEventClassControl && t.eventKind == kind;
    });
    if (!wanted) continue;
    EventRef e = nullptr;
    CreateEvent(nullptr, kEventClassControl, kind, 0, 0, &e);
    ControlRef ref = ControlRefFromID(c.id);
    SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof ref, &ref);
    SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    result = h.proc(nullptr, e, h.userData);
    ReleaseEvent(e);
    if (result != eventNotHandledErr) break;
  }
  return result;
}

void Redraw(Control& c) {
  if (c.visible) Draw1Control(ControlRefFromID(c.id));
}

void CallAction(Control& c, ControlActionUPP action, ControlPartCode part) {
  if (action == kControlActionOwn) action = c.action;
  if (action && action != kControlActionOwn) action(ControlRefFromID(c.id), part);
}

ControlRef Make(WindowRef window, const Rect* bounds, SInt16 procID, mac::ControlKind kind) {
  wm::Window* w = Server().window(WindowRefToID(window));
  if (!w || !bounds) return nullptr;
  Control c;
  c.id = gNextControl++;
  c.window = w->id;
  c.procID = procID;
  c.state.kind = kind;
  c.state.bounds = FromMac(*bounds);
  UInt32 id = c.id;
  gControls[id] = std::move(c);
  return ControlRefFromID(id);
}

mac::ControlKind KindOfProc(SInt16 procID) {
  if (procID == kControlScrollBarProc || procID == kControlScrollBarLiveProc) return mac::ControlKind::kScrollBar;
  if (procID == kControlPopupButtonProc || procID == popupMenuProc || procID == kClassicPopupProc)
    return mac::ControlKind::kPopupButton;
  return mac::ControlKind::kPushButton;
}

}  // namespace

UInt32 ControlRefToID(ControlRef control) { return UInt32(reinterpret_cast<uintptr_t>(control)); }
ControlRef ControlRefFromID(UInt32 id) { return reinterpret_cast<ControlRef>(uintptr_t(id)); }

ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle, Boolean initiallyVisible,
                      SInt16 initialValue, SInt16 minimumValue, SInt16 maximumValue, SInt16 procID, SRefCon controlReference) {
  MacTrace("NewControl(%u, %d)", WindowRefToID(owningWindow), procID);
  ControlRef ref = Make(owningWindow, boundsRect, procID, KindOfProc(procID));
  Control* c = Get(ref);
  if (!c) return nullptr;
  c->state.title = mac::FromPascal(controlTitle);
  c->state.value = initialValue;
  c->state.minimum = minimumValue;
  c->state.maximum = maximumValue;
  c->visible = initiallyVisible;
  c->refCon = controlReference;
  c->live = procID == kControlScrollBarLiveProc;
  if (c->state.kind == mac::ControlKind::kPopupButton) {
    // The menu id comes in the minimum; the range becomes the menu's items.
    c->menuID = minimumValue;
    MenuRef menu = GetMenuHandle(c->menuID);
    c->state.minimum = 1;
    c->state.maximum = menu ? CountMenuItems(menu) : 0;
    c->state.value = std::clamp<int32_t>(initialValue, 0, std::max(c->state.maximum, 0));
  }
  if (initiallyVisible) Redraw(*c);
  return ref;
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef, ControlRef* outControl) {
  if (!outControl) return paramErr;
  *outControl = Make(window, boundsRect, kControlPushButtonProc, mac::ControlKind::kPushButton);
  if (Control* c = Get(*outControl)) c->state.maximum = 1;
  return *outControl ? noErr : paramErr;
}

OSStatus CreateScrollBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum, SInt32 maximum,
                                SInt32 viewSize, Boolean liveTracking, ControlActionUPP liveTrackingProc,
                                ControlRef* outControl) {
  if (!outControl) return paramErr;
  *outControl = Make(window, boundsRect, liveTracking ? kControlScrollBarLiveProc : kControlScrollBarProc,
                     mac::ControlKind::kScrollBar);
  Control* c = Get(*outControl);
  if (!c) return paramErr;
  c->state.value = value;
  c->state.minimum = minimum;
  c->state.maximum = maximum;
  c->state.viewSize = viewSize;
  c->live = liveTracking;
  c->action = liveTrackingProc;
  return noErr;
}

OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef, SInt16 menuID, Boolean,
                                  SInt16, SInt16, Style, ControlRef* outControl) {
  if (!outControl) return paramErr;
  *outControl = Make(window, boundsRect, kControlPopupButtonProc, mac::ControlKind::kPopupButton);
  Control* c = Get(*outControl);
  if (!c) return paramErr;
  c->menuID = menuID;
  MenuRef menu = GetMenuHandle(menuID);
  c->state.minimum = 1;
  c->state.maximum = menu ? CountMenuItems(menu) : 0;
  return noErr;
}

OSStatus SetControlID(ControlRef inControl, const ControlID* inID) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  if (!inID) return paramErr;
  c->clientID = *inID;
  return noErr;
}

OSStatus GetControlID(ControlRef inControl, ControlID* outID) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  if (!outID) return paramErr;
  *outID = c->clientID;
  return noErr;
}

OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl) {
  if (!inID || !outControl) return paramErr;
  *outControl = nullptr;
  UInt32 window = WindowRefToID(inWindow);
  for (const auto& [id, c] : gControls) {
    if (c.window == window && c.clientID.signature == inID->signature && c.clientID.id == inID->id) {
      if (!Get(ControlRefFromID(id))) break;  // the window is gone
      *outControl = ControlRefFromID(id);
      return noErr;
    }
  }
  return errInvalidControl;
}

OSErr GetBestControlRect(ControlRef inControl, Rect* outRect, SInt16* outBaseLineOffset) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  if (!outRect) return paramErr;
  Rect r = ToMac(c->state.bounds);
  if (c->state.kind == mac::ControlKind::kPushButton) {
    int32_t width = std::max<int32_t>(70, 28 + 7 * int32_t(c->state.title.size()));
    r.right = int16_t(std::min<int32_t>(r.left + width, 32767));
    r.bottom = int16_t(r.top + 20);
  }
  *outRect = r;
  if (outBaseLineOffset) *outBaseLineOffset = c->state.kind == mac::ControlKind::kPushButton ? -6 : 0;
  return noErr;
}

void DisposeControl(ControlRef theControl) {
  MacTrace("DisposeControl(%u)", ControlRefToID(theControl));
  gControls.erase(ControlRefToID(theControl));
}
WindowRef GetControlOwner(ControlRef control) {
  Control* c = Get(control);
  return c ? WindowRefFromID(c->window) : nullptr;
}

void ShowControl(ControlRef theControl) { SetControlVisibility(theControl, true, true); }
void HideControl(ControlRef theControl) { SetControlVisibility(theControl, false, true); }

OSStatus SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  c->visible = inIsVisible;
  if (inIsVisible && inDoDraw) Redraw(*c);
  if (!inIsVisible && inDoDraw) {
    wm::Window* w = Server().window(c->window);
    if (w && w->canvas) {
      w->canvas->drawRect(gfx::Verb::kErase, {c->state.bounds.left, c->state.bounds.top, c->state.bounds.right,
                                              c->state.bounds.bottom});
    }
  }
  return noErr;
}

Boolean IsControlVisible(ControlRef inControl) { Control* c = Get(inControl); return c && c->visible; }

OSStatus EnableControl(ControlRef inControl) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  c->state.enabled = true;
  Redraw(*c);
  return noErr;
}

OSStatus DisableControl(ControlRef inControl) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  c->state.enabled = false;
  Redraw(*c);
  return noErr;
}

Boolean IsControlEnabled(ControlRef inControl) { Control* c = Get(inControl); return c && c->state.enabled; }

void HiliteControl(ControlRef theControl, ControlPartCode hiliteState) {
  Control* c = Get(theControl);
  if (!c || c->hilite == UInt16(hiliteState)) return;
  c->hilite = UInt16(hiliteState);
  Redraw(*c);
}

UInt16 GetControlHilite(ControlRef control) { Control* c = Get(control); return c ? c->hilite : 0; }

// Values are kept within the minimum and the maximum.
void SetControl32BitValue(ControlRef theControl, SInt32 newValue) {
  Control* c = Get(theControl);
  if (!c) return;
  SInt32 v = std::clamp(newValue, std::min(c->state.minimum, c->state.maximum), std::max(c->state.minimum, c->state.maximum));
  if (v == c->state.value) return;
  c->state.value = v;
  Redraw(*c);
}

SInt32 GetControl32BitValue(ControlRef theControl) { Control* c = Get(theControl); return c ? c->state.value : 0; }
void SetControlValue(ControlRef theControl, SInt16 newValue) { SetControl32BitValue(theControl, newValue); }
SInt16 GetControlValue(ControlRef theControl) {
  return SInt16(std::clamp<SInt32>(GetControl32BitValue(theControl), -32768, 32767));
}

void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum) {
  Control* c = Get(theControl);
  if (!c) return;
  c->state.minimum = newMinimum;
  if (c->state.value < newMinimum) c->state.value = newMinimum;
  Redraw(*c);
}
SInt32 GetControl32BitMinimum(ControlRef theControl) { Control* c = Get(theControl); return c ? c->state.minimum : 0; }

void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum) {
  Control* c = Get(theControl);
  if (!c) return;
  c->state.maximum = newMaximum;
  if (c->state.value > newMaximum) c->state.value = std::max(newMaximum, c->state.minimum);
  Redraw(*c);
}
SInt32 GetControl32BitMaximum(ControlRef theControl) { Control* c = Get(theControl); return c ? c->state.maximum : 0; }

void SetControlMinimum(ControlRef theControl, SInt16 newMinimum) { SetControl32BitMinimum(theControl, newMinimum); }
SInt16 GetControlMinimum(ControlRef theControl) {
  return SInt16(std::clamp<SInt32>(GetControl32BitMinimum(theControl), -32768, 32767));
}
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum) { SetControl32BitMaximum(theControl, newMaximum); }
SInt16 GetControlMaximum(ControlRef theControl) {
  return SInt16(std::clamp<SInt32>(GetControl32BitMaximum(theControl), -32768, 32767));
}

void SetControlViewSize(ControlRef theControl, SInt32 newViewSize) {
  if (Control* c = Get(theControl)) {
    c->state.viewSize = newViewSize;
    Redraw(*c);
  }
}
SInt32 GetControlViewSize(ControlRef theControl) { Control* c = Get(theControl); return c ? c->state.viewSize : 0; }

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  Control* c = Get(control);
  if (bounds) *bounds = c ? ToMac(c->state.bounds) : Rect{0, 0, 0, 0};
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
  Control* c = Get(control);
  if (!c || !bounds) return;
  c->state.bounds = FromMac(*bounds);
  Redraw(*c);
}

void MoveControl(ControlRef theControl, SInt16 h, SInt16 v) {
  Control* c = Get(theControl);
  if (!c) return;
  c->state.bounds = c->state.bounds.offset(h - c->state.bounds.left, v - c->state.bounds.top);
  Redraw(*c);
}

void SizeControl(ControlRef theControl, SInt16 w, SInt16 h) {
  Control* c = Get(theControl);
  if (!c) return;
  c->state.bounds.right = c->state.bounds.left + std::max<SInt16>(w, 0);
  c->state.bounds.bottom = c->state.bounds.top + std::max<SInt16>(h, 0);
  Redraw(*c);
}

void SetControlTitle(ControlRef theControl, ConstStr255Param title) {
  if (Control* c = Get(theControl)) {
    c->state.title = mac::FromPascal(title);
    Redraw(*c);
  }
}

void GetControlTitle(ControlRef theControl, Str255 title) {
  if (!title) return;
  title[0] = 0;
  if (Control* c = Get(theControl)) mac::ToPascal(c->state.title, title);
}

void SetControlReference(ControlRef theControl, SRefCon data) {
  if (Control* c = Get(theControl)) c->refCon = data;
}
SRefCon GetControlReference(ControlRef theControl) { Control* c = Get(theControl); return c ? c->refCon : 0; }
void SetControlAction(ControlRef theControl, ControlActionUPP actionProc) {
  if (Control* c = Get(theControl)) c->action = actionProc;
}
ControlActionUPP GetControlAction(ControlRef theControl) { Control* c = Get(theControl); return c ? c->action : nullptr; }

OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount propertySize,
                            const void* propertyData) {
  Control* c = Get(control);
  if (!c) return errInvalidControl;
  if (propertySize && !propertyData) return paramErr;
  const uint8_t* bytes = static_cast<const uint8_t*>(propertyData);
  c->properties[{propertyCreator, propertyTag}].assign(bytes, bytes + propertySize);
  return noErr;
}

OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount bufferSize,
                            ByteCount* actualSize, void* propertyBuffer) {
  Control* c = Get(control);
  if (!c) return errInvalidControl;
  auto it = c->properties.find({propertyCreator, propertyTag});
  if (it == c->properties.end()) return controlPropertyNotFoundErr;
  if (bufferSize < it->second.size()) return paramErr;
  if (!it->second.empty()) {
    if (!propertyBuffer) return paramErr;
    std::memcpy(propertyBuffer, it->second.data(), it->second.size());
  }
  if (actualSize) *actualSize = ByteCount(it->second.size());
  return noErr;
}

OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount* size) {
  Control* c = Get(control);
  if (!c) return errInvalidControl;
  auto it = c->properties.find({propertyCreator, propertyTag});
  if (it == c->properties.end()) return controlPropertyNotFoundErr;
  if (size) *size = ByteCount(it->second.size());
  return noErr;
}

OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag) {
  Control* c = Get(control);
  if (!c) return errInvalidControl;
  return c->properties.erase({propertyCreator, propertyTag}) ? OSStatus(noErr) : OSStatus(controlPropertyNotFoundErr);
}

OSStatus SetControlData(ControlRef inControl, ControlPartCode, ResTypeTag inTagName, Size inSize, const void* inData) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  if (!inData) return paramErr;
  switch (inTagName) {
    case kControlPushButtonDefaultTag:
      if (c->state.kind != mac::ControlKind::kPushButton || inSize != Size(sizeof(Boolean))) return errDataNotSupported;
      c->state.isDefault = *static_cast<const Boolean*>(inData) != 0;
      break;
    case kControlSizeTag:
      if (inSize != Size(sizeof(ControlSize))) return paramErr;
      std::memcpy(&c->size, inData, sizeof c->size);
      break;
    case kControlPopupButtonMenuIDTag:
      if (c->state.kind != mac::ControlKind::kPopupButton || inSize != Size(sizeof(SInt16))) return errDataNotSupported;
      std::memcpy(&c->menuID, inData, sizeof c->menuID);
      break;
    case kControlPopupButtonMenuHandleTag:
      if (c->state.kind != mac::ControlKind::kPopupButton || inSize != Size(sizeof(MenuRef))) return errDataNotSupported;
      std::memcpy(&c->menu, inData, sizeof c->menu);
      break;
    default:
      return errDataNotSupported;
  }
  Redraw(*c);
  return noErr;
}

OSStatus GetControlData(ControlRef inControl, ControlPartCode, ResTypeTag inTagName, Size inBufferSize, void* inBuffer,
                        Size* outActualSize) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  Boolean isDefault = c->state.isDefault;
  const void* data = nullptr;
  Size size = 0;
  switch (inTagName) {
    case kControlPushButtonDefaultTag: data = &isDefault; size = sizeof isDefault; break;
    case kControlSizeTag: data = &c->size; size = sizeof c->size; break;
    case kControlPopupButtonMenuIDTag: data = &c->menuID; size = sizeof c->menuID; break;
    case kControlPopupButtonMenuHandleTag: data = &c->menu; size = sizeof c->menu; break;
    default: return errDataNotSupported;
  }
  if (outActualSize) *outActualSize = size;
  if (inBuffer) {
    if (inBufferSize < size) return paramErr;
    std::memcpy(inBuffer, data, size_t(size));
  }
  return noErr;
}

ControlPartCode TestControl(ControlRef theControl, Point testPoint) {
  Control* c = Get(theControl);
  if (!c || !c->visible || c->hilite == kControlInactivePart) return kControlNoPart;
  return mac::HitTestControl(c->state, {testPoint.h, testPoint.v});
}

// The last control made is on top.
ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef* theControl) {
  if (theControl) *theControl = nullptr;
  UInt32 window = WindowRefToID(theWindow);
  for (auto it = gControls.rbegin(); it != gControls.rend(); ++it) {
    const Control& c = it->second;
    if (c.window != window || !c.visible || !c.state.bounds.contains({testPoint.h, testPoint.v})) continue;
    if (theControl) *theControl = ControlRefFromID(c.id);
    return TestControl(ControlRefFromID(c.id), testPoint);
  }
  return kControlNoPart;
}

ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart) {
  ControlRef c = nullptr;
  ControlPartCode part = FindControl(inWhere, inWindow, &c);
  if (outPart) *outPart = part;
  return c;
}

ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc) {
  MacTrace("TrackControl(%u, %d, %d)", ControlRefToID(theControl), startPoint.h, startPoint.v);
  Control* c = Get(theControl);
  if (!c) return kControlNoPart;
  ControlPartCode part = TestControl(theControl, startPoint);
  if (part == kControlNoPart) return kControlNoPart;
  if (Send(*c, kEventControlClick, part) == noErr) return part;  // the handler tracked it
  UInt32 id = c->id;
  ControlPartCode result = kControlNoPart;
  switch (c->state.kind) {
    case mac::ControlKind::kPushButton: {
      do {
        c = Get(theControl);
        if (!c) return kControlNoPart;
        HiliteControl(theControl, mac::HitTestControl(c->state, MouseIn(*c)) == part ? part : 0);
      } while (StillDown());
      c = Get(theControl);
      if (!c) return kControlNoPart;
      result = mac::HitTestControl(c->state, MouseIn(*c)) == part ? part : ControlPartCode(kControlNoPart);
      HiliteControl(theControl, 0);
      break;
    }
    case mac::ControlKind::kPopupButton: {
      MenuRef menu = c->menu ? c->menu : GetMenuHandle(c->menuID);
      wm::Window* w = Server().window(c->window);
      if (!menu || !w) return kControlNoPart;
      HiliteControl(theControl, part);
      wm::Point corner = w->toGlobal({c->state.bounds.left - (w->canvas ? w->canvas->originX() : 0),
                                      c->state.bounds.top - (w->canvas ? w->canvas->originY() : 0)});
      SInt32 choice = PopUpMenuSelect(menu, short(corner.v), short(corner.h), short(c->state.value));
      HiliteControl(theControl, 0);
      if ((choice & 0xFFFF) != 0) {
        if (Control* again = Get(theControl)) {
          again->state.value = choice & 0xFFFF;
          again->state.maximum = std::max(again->state.maximum, again->state.value);
          Redraw(*again);
        }
        result = part;
      }
      break;
    }
    case mac::ControlKind::kScrollBar: {
      mac::ScrollBarGeometry g = mac::ComputeScrollBarGeometry(c->state);
      HiliteControl(theControl, part);
      if (part == kControlIndicatorPart) {
        wm::Point start{startPoint.h, startPoint.v};
        int32_t grab = g.vertical ? start.v - g.thumb.top : start.h - g.thumb.left;
        auto follow = [&](bool final) {
          Control* cc = Get(theControl);
          if (!cc) return;
          wm::Point m = MouseIn(*cc);
          int32_t offset = (g.vertical ? m.v - g.track.top : m.h - g.track.left) - grab;
          int32_t v = mac::ScrollBarValueForThumbOffset(cc->state, offset);
          if (v != cc->state.value && (cc->live || final)) {
            SetControl32BitValue(theControl, v);
            if (cc->live) CallAction(*cc, actionProc, part);
          }
        };
        while (StillDown()) follow(false);
        follow(true);
        result = part;
      } else {
        CallAction(*c, actionProc, part);
        while (StillDown()) {
          c = Get(theControl);
          if (!c) return kControlNoPart;
          if (mac::HitTestControl(c->state, MouseIn(*c)) == part) CallAction(*c, actionProc, part);
        }
        c = Get(theControl);
        if (!c) return kControlNoPart;
        result = mac::HitTestControl(c->state, MouseIn(*c)) == part ? part : ControlPartCode(kControlNoPart);
      }
      HiliteControl(theControl, 0);
      break;
    }
  }
  auto it = gControls.find(id);
  if (result != kControlNoPart && it != gControls.end()) Send(it->second, kEventControlHit, result);
  return result;
}

ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers, ControlActionUPP inAction) {
  return TrackControl(inControl, inWhere, inAction);
}

void Draw1Control(ControlRef theControl) {
  Control* c = Get(theControl);
  if (!c || !c->visible) return;
  if (Send(*c, kEventControlDraw, 0) == noErr) return;
  wm::Window* w = Server().window(c->window);
  if (w && w->canvas) mac::DrawControl(*w->canvas, Drawn(*c));
}

void DrawControls(WindowRef theWindow) {
  UInt32 window = WindowRefToID(theWindow);
  std::vector<UInt32> ids;
  for (const auto& [id, c] : gControls)
    if (c.window == window) ids.push_back(id);
  for (UInt32 id : ids) Draw1Control(ControlRefFromID(id));
}

OSStatus InstallControlEventHandler(ControlRef inControl, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                    const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef) {
  Control* c = Get(inControl);
  if (!c) return errInvalidControl;
  if (!inHandler || (inNumTypes && !inList)) return paramErr;
  ControlHandler h{gNextHandler++, inHandler, inUserData, std::vector<EventTypeSpec>(inList, inList + inNumTypes)};
  c->handlers.push_back(h);
  if (outRef) *outRef = reinterpret_cast<EventHandlerRef>(h.id);
  return noErr;
}

OSStatus RemoveControlEventHandler(EventHandlerRef inHandlerRef) {
  uintptr_t id = reinterpret_cast<uintptr_t>(inHandlerRef);
  for (auto& [cid, c] : gControls) {
    auto it = std::find_if(c.handlers.begin(), c.handlers.end(), [&](const ControlHandler& h) { return h.id == id; });
    if (it != c.handlers.end()) {
      c.handlers.erase(it);
      return noErr;
    }
  }
  return paramErr;
}

namespace mac {
void ForgetControlsOfWindow(uint32_t windowId) {
  std::erase_if(gControls, [windowId](const auto& entry) { return entry.second.window == windowId; });
}
}  // namespace mac
