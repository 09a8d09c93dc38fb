// Look handlers: the table made at start-up.
#include "core/controls/VLookHandler.h"

#include "core/base/system/LookRoutines.h"
#include "core/controls/VClassicLookHandlers.h"
#include "core/controls/VThemeLookHandlers.h"
#include "platform/mac/controls/Appearance.h"
#include "platform/mac/controls/ControlLook.h"

namespace oldmosa {

VLookHandlerTable* gLookHandlers = nullptr;

namespace {
LookHandlerFactory gLookFactory = nullptr;
}  // namespace

VLookHandler::~VLookHandler() = default;

VLineDashList::~VLineDashList() = default;

void SetLookHandlerFactory(LookHandlerFactory factory) { gLookFactory = factory; }

VLookHandler* NewStandardLookHandler(int32_t entry) {
  switch (entry) {
    case 1: return new VMacLookHandler;
    case 2:
    case 3: return new VWinLookHandler;
    case 4:
    case 5:
    case 6: return new VMacThemeLookHandler;
    case 7: return new VPrintLookHandler;
    default: return nullptr;
  }
}

void CreateLookHandlers() {
  if (gLookHandlers != nullptr) return;
  auto* table = new VLookHandlerTable;
  table->lineDashes = new VLineDashList;
  table->lineDashes->fPatterns = {{1, 7}, {1, 3}, {2, 6}, {2, 2}, {6, 2}, {3, 5}, {1, 1, 1, 1, 1, 1}, {1, 2}};
  for (int32_t n = 1; n < kLookTableSize; ++n) {
    VLookHandler* handler = gLookFactory != nullptr ? gLookFactory(n) : nullptr;
    table->handlers[n] = handler != nullptr ? handler : NewStandardLookHandler(n);
  }
  gLookHandlers = table;
  // The Control Manager's controls draw with the theme too.
  mac::InstallThemeControlLook();
}

void DestroyLookHandlers() {
  VLookHandlerTable* table = gLookHandlers;
  if (table == nullptr) return;
  gLookHandlers = nullptr;
  mac::SetControlLookHooks({});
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

int16_t GetCurrentLookId() { return -1; }

VLookHandler* GetDefaultLookHandler() { return GetLookHandlerOfDefaultId(GetCurrentLookId()); }

VLookHandler* GetLookHandlerOfDefaultId(int16_t id) {
  if (gLookHandlers == nullptr) return nullptr;
  return gLookHandlers->handlers[id >= 1 && id < kLookTableSize ? id : 6];
}

}  // namespace oldmosa
