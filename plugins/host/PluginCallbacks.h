// The host's call-back entries and the selector tables behind them: the two engine entries
// that the older class library receives in its init block, and the switches that dispatch a
// selector to the service the host installed for it.
#pragma once

#include <cstdint>

#include "plugins/api/PluginCallBlock.h"

// One call as a service sees it.
struct PluginCallbackCall {
  void* block = nullptr;        // PluginCallBlock* (older table) or PluginCallBlockEx* (newer)
  uint16_t selector = 0;        // always the positive number
  int16_t pluginIndex = 0;      // the calling plug-in; 0 when no plug-in call is running
  void* calcblock = nullptr;    // the language calcblock the service runs for; none yet
};

// A host service: reads its fields from the block and writes its answer and error word back.
using PluginCallbackService = void (*)(PluginCallbackCall& call);

// Selectors of the older table (0 to 717) and of the newer one (11 to 699).
constexpr uint16_t kPluginSelectorLast = 717;
constexpr uint16_t kPluginSelectorExFirst = 11;
constexpr uint16_t kPluginSelectorExLast = 699;

// Installs the service of a selector (null removes it); answers the one it replaces. A
// selector outside the table is refused (null answered, nothing installed).
PluginCallbackService SetPluginCallbackService(uint16_t selector, PluginCallbackService service);
PluginCallbackService SetPluginCallbackServiceEx(uint16_t selector, PluginCallbackService service);

// The older switch: a selector above 717 sets the error word to -1; a selector without a
// service leaves the block as it came.
void PluginCallbackSwitch(PluginCallbackCall& call);
// The newer switch: a selector of 11 to 699 with a service of the newer table runs it on the
// newer block; every other selector runs the older switch on the embedded older block.
void PluginCallbackSwitchEx(PluginCallbackCall& call);

// The engine entries (init words 3 and 5 of the class library). Each takes the selector's low
// 16 bits without their sign, marks the block's real as a native double, clears the error word,
// runs its switch for plug-in 0 and answers the language error raised during the call, which
// it then clears (none is raised into it yet: 0).
int16_t EngineCallZk(int16_t selector, PluginCallBlock* block);
int16_t EngineCallZkEx(int16_t selector, PluginCallBlockEx* block);
