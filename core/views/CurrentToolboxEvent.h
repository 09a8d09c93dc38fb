// The event an event loop is handling (a task's loop sets it around each event): its kind, its
// system event reference (none here) and the classic event record.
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
// An event loop sets it around the handling of each event (the previous one after).
void SetCurrentToolboxEvent(const CurrentToolboxEvent* event);

}  // namespace oldmosa
