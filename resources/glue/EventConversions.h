// Events between the toolbox's event records, the older library's click and key-switch
// records and the framework's events. Only event records are read: there are no system event
// references here.
#pragma once

#include <memory>

#include "core/views/CurrentToolboxEvent.h"
#include "core/views/VClic.h"
#include "core/views/VKeySwitch.h"
#include "platform/mosa/ui/VKeyEvent.h"
#include "platform/mosa/ui/VMouseEvent.h"

// The framework key code of a toolbox virtual key code (the special keys of EventToMacKey);
// 0 for the others.
int32_t MacKeyCodeToKeyCode(uint8_t virtualKey);

// The current toolbox event as a framework event; none when there is no current event or it
// is of another kind. Keys: kinds 3, 4, 5, 44, 46; mouse: 1 and 2; wheel: 39.
std::unique_ptr<mosa::VKeyEvent> CurrentEventToKeyEvent();
std::unique_ptr<mosa::VMouseEvent> CurrentEventToMouseEvent();
std::unique_ptr<mosa::VWheelEvent> CurrentEventToWheelEvent();

// The same from a given record: key kinds as above.
std::unique_ptr<mosa::VKeyEvent> KeyRecordToKeyEvent(const EventRecord& record);
// Mouse down or up; none for other kinds.
std::unique_ptr<mosa::VMouseEvent> MouseRecordToMouseEvent(const EventRecord& record);
// Toolbox modifier flags of a mouse event: the low 4 bits times 256, plus 4096 (control)
// when control is down or the click opens a contextual menu.
uint16_t MouseEventToMacModifiers(const mosa::VMouseEvent& event);
// The older library's click of a framework mouse event (position given in the view's
// coordinates); none for a mouse-moved event.
std::unique_ptr<oldmosa::VClic> MouseEventToClic(const mosa::VMouseEvent& event, int32_t x, int32_t y);
// The older library's key switch of a key event record; none for other kinds.
std::unique_ptr<oldmosa::VKeySwitch> EventToKeySwitch(const EventRecord& record);
mosa::VKeyEvent KeySwitchToKeyEvent(const oldmosa::VKeySwitch& key);
