// Look handlers: the table made at start-up and the current look.
#include "core/controls/VLookHandler.h"

#include "core/base/system/LookRoutines.h"

namespace oldmosa {

VLookHandlerTable* gLookHandlers = nullptr;

namespace {
LookHandlerFactory gFactory = nullptr;
int32_t gCurrentLook = 0;
}  // namespace

VLookHandler::~VLookHandler() = default;

uint32_t VHeadlessLookHandler::GetThemeColor(int32_t index) { return GetBuiltInLookColor(index); }

VLineDashList::~VLineDashList() = default;

void SetLookHandlerFactory(LookHandlerFactory factory) { gFactory = factory; }

void CreateLookHandlers() {
  if (gLookHandlers != nullptr) return;
  auto* table = new VLookHandlerTable;
  table->lineDashes = new VLineDashList;
  for (int32_t n = 1; n <= kLookCount; ++n) {
    VLookHandler* handler = gFactory != nullptr ? gFactory(n) : nullptr;
    table->handlers[n - 1] = handler != nullptr ? handler : new VHeadlessLookHandler(n);
  }
  gLookHandlers = table;
}

void DestroyLookHandlers() {
  VLookHandlerTable* table = gLookHandlers;
  if (table == nullptr) return;
  gLookHandlers = nullptr;
  delete table->lineDashes;
  for (VLookHandler*& handler : table->handlers) {
    delete handler;
    handler = nullptr;
  }
  delete table->offscreen;
  delete table->patterns;
  for (VObject* object : table->objects) delete object;
  delete table;
}

VLookHandler* CurrentLookHandler() {
  if (gLookHandlers == nullptr || gCurrentLook < 1 || gCurrentLook > kLookCount) return nullptr;
  return gLookHandlers->handlers[gCurrentLook - 1];
}

void SetCurrentLookNumber(int32_t number) { gCurrentLook = (number >= 1 && number <= kLookCount) ? number : 0; }

int32_t GetCurrentLookNumber() { return gCurrentLook; }

}  // namespace oldmosa
