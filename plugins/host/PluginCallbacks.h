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

// The older switch: a selector above 717 or without a service sets the error word to -1 and
// leaves the rest of the block as it came; a guarded selector does nothing while the running
// process's skip flag is set.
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

// The plug-in entries (init words 3 and 5). Selector 91 given positive answers the process
// number at once; a positive (legacy) selector carries its real in the 80-bit form, converted
// to a double for the service and back (not for 56; 154 and 155 only one way). The call
// record names the plug-in of the innermost running call. Their answer is 0.
int16_t PluginCallZk(int16_t selector, PluginCallBlock* block);
int16_t PluginCallZkEx(int16_t selector, PluginCallBlockEx* block);

// Copies an older block into a newer one and converts its texts: 1 name into uName, 2 string
// into uString (the others are empty); uniString becomes the empty record.
void ExpandPluginCallBlock(const PluginCallBlock& older, PluginCallBlockEx& newer, uint32_t flags);
// Copies the first 400 bytes of the embedded block back and converts 1 uName into name (at
// most 255 characters) and 2 uString into string (at most 80).
void ShrinkPluginCallBlock(PluginCallBlock& older, const PluginCallBlockEx& newer, uint32_t flags);

// The call-back skip flag of the running process: while set, guarded selectors do nothing.
void SetPluginCallbackSkip(bool skip);
// Marks a selector of the older table as guarded.
void SetPluginCallbackGuarded(uint16_t selector, bool guarded);
