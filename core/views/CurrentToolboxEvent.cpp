// The event being handled by the main loop.
#include "core/views/CurrentToolboxEvent.h"

namespace oldmosa {

namespace {
const CurrentToolboxEvent* gCurrentEvent = nullptr;
}

const CurrentToolboxEvent* GetCurrentToolboxEvent() { return gCurrentEvent; }
void SetCurrentToolboxEvent(const CurrentToolboxEvent* event) { gCurrentEvent = event; }

}  // namespace oldmosa
