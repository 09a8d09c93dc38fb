// The newer library's frame: its state, the exported entry, the host call and the copies of
// texts into and out of the block.
#include "plugins/api/newer/NewerLibrary.h"

namespace newerlib {

PluginCallProcEx gCallZk = nullptr;
int16_t sErrorCode = 0;

void CallHost(int16_t selector, PluginCallBlockEx& block) {
  if (gCallZk == nullptr) {
    block.oldBlock.error = -1;
    return;
  }
  gCallZk(int16_t(-selector), &block);
}

void TextToBlock(const PA_Unichar* text, PA_Unichar* area, int32_t budget) {
  int32_t n = 0;
  if (text != nullptr) {
    for (; text[n] != 0 && budget > 2; ++n, budget -= 2) area[n] = text[n];
  }
  area[n] = 0;
}

void BytesToBlock(const char* text, PA_Unichar* area) {
  int32_t n = 0;
  if (text != nullptr) {
    for (; text[n] != 0 && n < 255; ++n) area[n] = PA_Unichar(int16_t(int8_t(text[n])));
  }
  area[n] = 0;
}

void TextFromBlock(const PA_Unichar* area, PA_Unichar* buffer) {
  if (buffer != nullptr) TextToBlock(area, buffer, kTextBudget);
}

}  // namespace newerlib

using namespace newerlib;

void ZephPackex(int32_t selector, void* parameters, void* data, void* result) {
  if ((selector == -1 || selector == -200) && parameters != nullptr) {
    auto* init = static_cast<PluginInitParams*>(parameters);
    gCallZk = init->callZkEx;
    init->apiVersion = 0x660;
  }
  PA_CallParams callParams;
  callParams.parameters = parameters;
  callParams.result = result;
  callParams.data = data;
  PluginMain(selector, &callParams);
}

int32_t PA_GetLastError() { return sErrorCode; }
