// A plug-in for the host's tests that exports both entries. Every call reports itself through
// the older call-back with selector 700: param1 the selector, param2 1 for "ZephPackex".
// Init answers the API version that the host left in the data word (0x660 when 0). Command 1
// doubles its long parameter into the long result; command 2 calls back the selector in its
// long parameter and answers the block's error word.
#include <cstdint>

#include "plugins/api/PluginCallBlock.h"

namespace {

PluginCallProc gCallBack = nullptr;

void Entry(int32_t selector, void* params, void* data, void* result, intptr_t newer) {
  if (selector == -1 && params != nullptr) {
    auto* init = static_cast<PluginInitParams*>(params);
    gCallBack = init->callZk;
    const intptr_t asked = *static_cast<intptr_t*>(data);
    init->apiVersion = asked != 0 ? int32_t(asked) : 0x660;
  }
  if (gCallBack != nullptr) {
    PluginCallBlock report;
    report.param1 = selector;
    report.param2 = newer;
    gCallBack(-700, &report);
  }
  auto** arguments = static_cast<void**>(params);
  if (selector == 1) *static_cast<int32_t*>(result) = *static_cast<int32_t*>(arguments[0]) * 2;
  if (selector == 2 && gCallBack != nullptr) {
    PluginCallBlock block;
    gCallBack(int16_t(*static_cast<int32_t*>(arguments[0])), &block);
    *static_cast<int32_t*>(result) = block.error;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void ZephPack(int32_t selector, void* params, void* data,
                                                                  void* result) {
  Entry(selector, params, data, result, 0);
}

extern "C" __attribute__((visibility("default"))) void ZephPackex(int32_t selector, void* params, void* data,
                                                                    void* result) {
  Entry(selector, params, data, result, 1);
}
