// The older library's frame: its state, the exported entry, the host call, the last error,
// host handles and the string switches.
#include "plugins/api/older/OlderLibrary.h"

namespace olderlib {

PluginCallProc gCallZk = nullptr;
int16_t sErrorCode = 0;
int32_t sUserCharSet = kUserCharSetMac;
int32_t sUserStringKind = kUserCString;
uint8_t sReturnNullTerminatedText = 0;

void CallHost(int16_t selector, PluginCallBlock& block) {
  if (gCallZk == nullptr) {
    block.error = -1;
    return;
  }
  gCallZk(int16_t(-selector), &block);
}

int32_t ElementBytes(uint8_t kind) {
  switch (kind) {
    case kKindArray2D: return plugincell::kRowSize;
    case kKindRealArray: return 8;
    case kKindIntegerArray: return 2;
    case kKindLongintArray: return 4;
    case kKindDateArray: return 6;
    case kKindTextArray: return plugincell::kTextElementSize;
    case kKindPictureArray: return plugincell::kPictureElementSize;
    case kKindPointerArray: return plugincell::kPointerRecordSize;
    default: return 0;
  }
}

PluginCallBlock HandleCall(int32_t subCode, PA_Handle handle, intptr_t param2) {
  PluginCallBlock block;
  block.param1 = subCode;
  block.handle = reinterpret_cast<intptr_t>(handle);
  block.param2 = param2;
  block.error = 0;
  CallHost(kSelHandles, block);
  return block;
}

PA_Handle NewHostHandle(int32_t size) { return reinterpret_cast<PA_Handle>(HandleCall(1, nullptr, size).handle); }

void DisposeHostHandle(PA_Handle handle) {
  if (handle != nullptr) HandleCall(2, handle, 0);
}

int32_t HostHandleSize(PA_Handle handle) { return PluginWord32(HandleCall(4, handle, 0).param2); }

bool SetHostHandleSize(PA_Handle handle, int32_t size) { return HandleCall(3, handle, size).error == 0; }

char* LockHostHandle(PA_Handle handle) { return reinterpret_cast<char*>(HandleCall(5, handle, 0).param3); }

void UnlockHostHandle(PA_Handle handle) { HandleCall(6, handle, 0); }

}  // namespace olderlib

using namespace olderlib;

void ZephPack(int32_t selector, void* parameters, void* data, void* result) {
  PA_CallParams callParams;
  callParams.parameters = parameters;
  callParams.result = result;
  callParams.data = data;
  if ((selector == -1 || selector == -200) && parameters != nullptr) {
    auto* init = static_cast<PluginInitParams*>(parameters);
    gCallZk = init->callZk;
    init->apiVersion = 0x660;
  }
  PluginMain(selector, &callParams);
}

int32_t PA_GetLastError() { return sErrorCode; }

namespace {

// A handle service whose error becomes the last error.
PluginCallBlock RecordedHandleCall(int32_t subCode, PA_Handle handle, intptr_t param2) {
  PluginCallBlock block = HandleCall(subCode, handle, param2);
  sErrorCode = block.error;
  return block;
}

}  // namespace

PA_Handle PA_NewHandle(int32_t size) {
  return reinterpret_cast<PA_Handle>(RecordedHandleCall(1, nullptr, size).handle);
}

void PA_DisposeHandle(PA_Handle handle) {
  if (handle == nullptr) {
    sErrorCode = 0;
    return;
  }
  RecordedHandleCall(2, handle, 0);
}

bool PA_SetHandleSize(PA_Handle handle, int32_t size) { return RecordedHandleCall(3, handle, size).error == 0; }

int32_t PA_GetHandleSize(PA_Handle handle) { return PluginWord32(RecordedHandleCall(4, handle, 0).param2); }

char* PA_LockHandle(PA_Handle handle) { return reinterpret_cast<char*>(RecordedHandleCall(5, handle, 0).param3); }

void PA_UnlockHandle(PA_Handle handle) { RecordedHandleCall(6, handle, 0); }

int8_t PA_GetHandleState(PA_Handle handle) { return int8_t(uint8_t(RecordedHandleCall(7, handle, 0).param2 & 0xFF)); }

void PA_SetHandleState(PA_Handle handle, int8_t state) { RecordedHandleCall(8, handle, state); }

void PA_MoveBlock(const void* source, void* destination, int32_t length) {
  if (source == nullptr || destination == nullptr) return;
  const auto* from = static_cast<const uint8_t*>(source);
  auto* to = static_cast<uint8_t*>(destination);
  for (int32_t i = 0; i < length; ++i) to[i] = from[i];
}

void PA_UseMacCharacters() { sUserCharSet = kUserCharSetMac; }
void PA_UseAnsiCharacters() { sUserCharSet = kUserCharSetAnsi; }
int32_t PA_GetUserCharSet() { return sUserCharSet; }
void PA_UsePStrings() { sUserStringKind = kUserPString; }
void PA_UseCStrings() { sUserStringKind = kUserCString; }
int32_t PA_GetUserStringKind() { return sUserStringKind; }
void PA_ReturnNullTerminatedText(char flag) { sReturnNullTerminatedText = uint8_t(flag); }
char PA_IsReturningNullTerminatedText() { return char(sReturnNullTerminatedText); }

char PA_IsCompiled() {
  PluginCallBlock block;
  CallHost(kSelHostInfo, block);
  sErrorCode = 0;
  return char((PluginWord32(block.param1) >> 27) & 1);
}
