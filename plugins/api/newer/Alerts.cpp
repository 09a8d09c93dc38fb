// Alert and confirmation dialogs of the host.
#include "plugins/api/newer/NewerLibrary.h"

using namespace newerlib;

namespace {

constexpr int16_t kSelAlert = 249;
constexpr int16_t kSelConfirm = 250;

// Sends a message already in uName with the value; the last error becomes 0.
PluginCallBlockEx& SendAlert(int16_t selector, PluginCallBlockEx& block, int32_t value) {
  block.oldBlock.param1 = value;
  CallHost(selector, block);
  sErrorCode = 0;
  return block;
}

}  // namespace

void PA_Alert(const PA_Unichar* message, int32_t value) {
  PluginCallBlockEx block;
  TextToBlock(message, block.uName, kTextBudget);
  SendAlert(kSelAlert, block, value);
}

void PA_CharAlert(const char* message, int32_t value) {
  PluginCallBlockEx block;
  BytesToBlock(message, block.uName);
  SendAlert(kSelAlert, block, value);
}

char PA_Confirm(const PA_Unichar* message, int32_t value) {
  PluginCallBlockEx block;
  TextToBlock(message, block.uName, kShortTextBudget);
  return char(int8_t(uint8_t(SendAlert(kSelConfirm, block, value).oldBlock.param2 & 0xFF)));
}
