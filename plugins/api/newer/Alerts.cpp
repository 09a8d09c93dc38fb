// Alert and confirmation dialogs of the host.
#include "plugins/api/newer/NewerLibrary.h"

using namespace newerlib;

namespace {

constexpr int16_t kSelAlert = 249;
constexpr int16_t kSelConfirm = 250;

}  // namespace

void PA_Alert(const PA_Unichar* message, int32_t value) {
  PluginCallBlockEx block;
  TextToBlock(message, block.uName, kTextBudget);
  block.oldBlock.param1 = value;
  CallHost(kSelAlert, block);
  sErrorCode = 0;
}

void PA_CharAlert(const char* message, int32_t value) {
  PluginCallBlockEx block;
  BytesToBlock(message, block.uName);
  block.oldBlock.param1 = value;
  CallHost(kSelAlert, block);
  sErrorCode = 0;
}

char PA_Confirm(const PA_Unichar* message, int32_t value) {
  PluginCallBlockEx block;
  TextToBlock(message, block.uName, kShortTextBudget);
  block.oldBlock.param1 = value;
  CallHost(kSelConfirm, block);
  sErrorCode = 0;
  return char(int8_t(uint8_t(block.oldBlock.param2 & 0xFF)));
}
