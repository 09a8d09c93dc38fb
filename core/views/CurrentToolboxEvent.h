// The event the main loop is handling: its kind, its system event reference (none here) and
// the classic event record. Stand-in until the views subsystem brings its event loop.
#pragma once

#include "platform/mac/events/MacEvents.h"

namespace oldmosa {

struct CurrentToolboxEvent {
  EventKind kind = nullEvent;
  // The system's own event reference; the event records are all this build has.
  const void* systemEvent = nullptr;
  EventRecord record{};
};

// The event being handled, or null outside event handling.
const CurrentToolboxEvent* GetCurrentToolboxEvent();
// The main loop sets it around the handling of each event (null after).
void SetCurrentToolboxEvent(const CurrentToolboxEvent* event);

}  // namespace oldmosa
