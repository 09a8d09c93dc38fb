// Engine call-back entries and the selector tables.
#include "plugins/host/PluginCallbacks.h"

namespace {

PluginCallbackService sOlderTable[kPluginSelectorLast + 1] = {};
PluginCallbackService sNewerTable[kPluginSelectorExLast - kPluginSelectorExFirst + 1] = {};

uint16_t WithoutSign(int16_t selector) {
  const int32_t wide = selector;
  return static_cast<uint16_t>(wide < 0 ? -wide : wide);
}

// The language error raised during the call, cleared once answered. The language does not
// raise into the host's call-backs yet: none.
int16_t TakePendingLanguageError() { return 0; }

}  // namespace

PluginCallbackService SetPluginCallbackService(uint16_t selector, PluginCallbackService service) {
  if (selector > kPluginSelectorLast) return nullptr;
  PluginCallbackService previous = sOlderTable[selector];
  sOlderTable[selector] = service;
  return previous;
}

PluginCallbackService SetPluginCallbackServiceEx(uint16_t selector, PluginCallbackService service) {
  if (selector < kPluginSelectorExFirst || selector > kPluginSelectorExLast) return nullptr;
  PluginCallbackService& slot = sNewerTable[selector - kPluginSelectorExFirst];
  PluginCallbackService previous = slot;
  slot = service;
  return previous;
}

void PluginCallbackSwitch(PluginCallbackCall& call) {
  auto* block = static_cast<PluginCallBlock*>(call.block);
  if (block == nullptr) return;
  if (call.selector > kPluginSelectorLast) {
    block->error = -1;
    return;
  }
  if (PluginCallbackService service = sOlderTable[call.selector]) service(call);
}

void PluginCallbackSwitchEx(PluginCallbackCall& call) {
  auto* block = static_cast<PluginCallBlockEx*>(call.block);
  if (block == nullptr) return;
  if (call.selector >= kPluginSelectorExFirst && call.selector <= kPluginSelectorExLast) {
    if (PluginCallbackService service = sNewerTable[call.selector - kPluginSelectorExFirst]) {
      service(call);
      return;
    }
  }
  // The older services work in place on the embedded block.
  PluginCallbackCall older = call;
  older.block = &block->oldBlock;
  PluginCallbackSwitch(older);
}

int16_t EngineCallZk(int16_t selector, PluginCallBlock* block) {
  if (block == nullptr) return 0;
  block->nativeReal = 1;
  block->error = 0;
  PluginCallbackCall call;
  call.block = block;
  call.selector = WithoutSign(selector);
  PluginCallbackSwitch(call);
  return TakePendingLanguageError();
}

int16_t EngineCallZkEx(int16_t selector, PluginCallBlockEx* block) {
  if (block == nullptr) return 0;
  block->oldBlock.error = 0;
  block->oldBlock.nativeReal = 1;
  PluginCallbackCall call;
  call.block = block;
  call.selector = WithoutSign(selector);
  PluginCallbackSwitchEx(call);
  return TakePendingLanguageError();
}
