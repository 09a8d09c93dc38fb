// Plain memory handles for plug-ins (selector 434) and the helpers every service shares.
#include "plugins/host/services/PluginServices.h"

#include <algorithm>
#include <cstring>

#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/values/ExecutionBlock.h"
#include "database/VDBBaseContext.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

Handle MemoryHandleOf(const PluginCallBlock& block) { return reinterpret_cast<Handle>(block.handle); }

}  // namespace

void PluginCallback_MemoryHandle(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  Handle h = MemoryHandleOf(block);
  const int32_t size = PluginWord32(block.param2);
  switch (block.param1) {
    case 1:  // new handle
      block.handle = reinterpret_cast<intptr_t>(NewHandle(size));
      return;
    case 9:  // new zero-filled handle
      block.handle = reinterpret_cast<intptr_t>(NewHandleClear(size));
      return;
    default:
      break;
  }
  if (h == nullptr) {
    if (block.param1 == 5) block.param3 = 0;
    return;
  }
  switch (block.param1) {
    case 2:
      DisposeHandle(h);
      break;
    case 3:
      SetHandleSize(h, size);
      block.error = MemError();
      break;
    case 4:
      block.param2 = GetHandleSize(h);
      break;
    case 5:
      HLock(h);
      block.param3 = reinterpret_cast<intptr_t>(*h);
      break;
    case 6:
      HUnlock(h);
      break;
    case 7:
      block.param2 = int8_t(HGetState(h));
      break;
    case 8:
      HSetState(h, SInt8(uint8_t(block.param2)));
      break;
    default:  // 0 and unknown sub-codes change nothing
      break;
  }
}

void PluginCallback_TextHandle(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  block.error = -1;  // the handle operations leave it so
  if (block.param2 != 0) return;  // string forms: not served here
  auto* buffer = reinterpret_cast<char*>(block.param3);
  switch (block.param1) {
    case 4: {  // handle to buffer, unchanged
      Handle h = MemoryHandleOf(block);
      const Size size = h != nullptr ? GetHandleSize(h) : 0;
      if (buffer != nullptr && size > 0) std::memcpy(buffer, *h, size_t(size));
      block.param4 = size;
      return;
    }
    case 5: {  // buffer to a new handle, unchanged
      const int32_t size = std::max(PluginWord32(block.param4), 0);
      Handle h = NewHandle(size);
      if (h != nullptr && buffer != nullptr && size > 0) std::memcpy(*h, buffer, size_t(size));
      block.handle = reinterpret_cast<intptr_t>(h);
      return;
    }
    default:
      return;
  }
}

VDBLanguageContext* PluginServiceLanguageContext(const PluginCallbackCall& call) {
  if (auto* block = static_cast<calcblock*>(call.calcblock); block != nullptr && block->GetContext() != nullptr)
    return block->GetContext();
  if (taskuser* process = GetCurrentProcessRecord()) return process->languageContext;
  return nullptr;
}

VDBTableContext* PluginServiceTableContext(const PluginCallbackCall& call, int16_t table) {
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  VDBBaseContext* base = language != nullptr ? language->GetBaseContext() : nullptr;
  return base != nullptr ? base->GetTableContextByNumber(table, true) : nullptr;
}

PluginCallBlock& PluginServiceOlderBlock(const PluginCallbackCall& call, bool newer) {
  if (newer) return static_cast<PluginCallBlockEx*>(call.block)->oldBlock;
  return *static_cast<PluginCallBlock*>(call.block);
}
