// Host call-back path of the engine and the few services the core values and clipboard call.
#include "core/base/values/EngineHostLink.h"

#include <algorithm>
#include <cstring>

#include <pthread.h>

#include "core/base/strings/VString.h"
#include "platform/mac/events/MacEvents.h"

namespace oldmosa {

namespace {

PluginCallProc sOlderEntry = nullptr;
PluginCallProcEx sNewerEntry = nullptr;
VPublicScrapProvider sScrapProvider = nullptr;
VEngineBusyDelegate sBusyDelegate;
bool sHasBusyDelegate = false;

// Kind name as the newer block's zero-terminated UTF-16 value string.
void PutValueString(PluginCallBlockEx& block, const VString& text) {
  int32_t n = std::min<int32_t>(text.GetLength(), 254);
  for (int32_t i = 0; i < n; ++i) block.uName[i] = text.GetUniChar(i + 1);
  block.uName[n] = 0;
}

}  // namespace

void SetHostEntries(PluginCallProc older, PluginCallProcEx newer) {
  sOlderEntry = older;
  sNewerEntry = newer;
}

PluginCallProc GetOlderHostEntry() { return sOlderEntry; }
PluginCallProcEx GetNewerHostEntry() { return sNewerEntry; }

bool CallOlderHost(int16_t selector, PluginCallBlock& block) {
  if (sOlderEntry == nullptr) return false;
  block.error = 0;
  sOlderEntry(selector, &block);
  return true;
}

bool CallNewerHost(int16_t selector, PluginCallBlockEx& block) {
  if (sNewerEntry == nullptr) return false;
  block.oldBlock.error = 0;
  sNewerEntry(selector, &block);
  return true;
}

int32_t ParseTimeText(void*, const VString& text) {
  PluginCallBlock block;
  block.param1 = 11;
  // The string field holds 80 characters; a longer text is cut there.
  uint8_t whole[256] = {};
  text.ToPString(whole, 255, kCharSet_Mac);
  const uint8_t count = std::min<uint8_t>(whole[0], 80);
  block.string[0] = count;
  std::memcpy(block.string + 1, whole + 1, count);
  block.longValue = 0;
  CallOlderHost(61, block);
  return block.longValue;
}

void GetCenturySettings(void*, int32_t* pivot, int32_t* baseCentury) {
  PluginCallBlock block;
  CallOlderHost(531, block);
  if (pivot != nullptr) *pivot = PluginWord32(block.param1);
  if (baseCentury != nullptr) *baseCentury = PluginWord32(block.param2);
}

void SetPublicScrapProvider(VPublicScrapProvider provider) { sScrapProvider = provider; }

bool EngineScrapCreate(intptr_t* reference) {
  if (reference == nullptr) return false;
  *reference = 0;
  if (sScrapProvider != nullptr) {
    *reference = sScrapProvider();
    return true;
  }
  PluginCallBlockEx block;
  if (!CallNewerHost(-664, block) || block.oldBlock.error != 0) return false;
  *reference = block.pointer1;
  return true;
}

bool EngineScrapHasKind(intptr_t reference, const VString& kind) {
  PluginCallBlockEx block;
  PutValueString(block, kind);
  block.pointer1 = reference;
  block.oldBlock.param2 = 0;
  if (!CallNewerHost(-621, block)) return false;
  return PluginWord32(block.oldBlock.param2) != 0;
}

Handle EngineScrapGetData(intptr_t reference, const VString& kind) {
  PluginCallBlockEx block;
  PutValueString(block, kind);
  block.pointer1 = reference;
  block.oldBlock.handle = 0;
  if (!CallNewerHost(-622, block)) return nullptr;
  return reinterpret_cast<Handle>(block.oldBlock.handle);
}

int32_t EngineScrapGetDataSize(intptr_t reference, const VString& kind) {
  PluginCallBlockEx block;
  PutValueString(block, kind);
  block.pointer1 = reference;
  block.oldBlock.param2 = 0;
  if (!CallNewerHost(-623, block)) return 0;
  return PluginWord32(block.oldBlock.param2);
}

bool EngineScrapPutData(intptr_t reference, const VString& kind, const void* data, int32_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return false;
  PluginCallBlockEx block;
  PutValueString(block, kind);
  block.pointer1 = reference;
  block.oldBlock.handle = reinterpret_cast<intptr_t>(data);
  block.oldBlock.param2 = length;
  if (!CallNewerHost(-624, block)) return false;
  return block.oldBlock.error == 0;
}

bool EngineScrapPutPicture(intptr_t reference, intptr_t hostPicture) {
  if (hostPicture == 0) return false;
  PluginCallBlockEx block;
  block.pointer1 = reference;
  block.picture = hostPicture;
  if (!CallNewerHost(-646, block)) return false;
  return block.oldBlock.error == 0;
}

intptr_t EngineScrapGetPicture(intptr_t reference) {
  PluginCallBlockEx block;
  block.pointer1 = reference;
  if (!CallNewerHost(-638, block)) return 0;
  return block.picture;
}

int32_t EngineCheckFreeStack(int32_t bytes) {
  PluginCallBlock block;
  block.param1 = bytes;
  if (CallOlderHost(-255, block)) return PluginWord32(block.param2);
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* base = nullptr;
  size_t size = 0;
  int failed = pthread_attr_getstack(&attr, &base, &size);
  pthread_attr_destroy(&attr);
  if (failed != 0) return 0;
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  auto low = reinterpret_cast<uintptr_t>(base);
  if (here < low || here > low + size) return 0;
  return int32_t(std::min<uintptr_t>(here - low, INT32_MAX));
}

void EnterDialogBracket() {
  PluginCallBlock block;
  CallOlderHost(-147, block);
}

void LeaveDialogBracket() {
  PluginCallBlock block;
  CallOlderHost(-148, block);
}

void EngineRunInMainProcess(void (*procedure)(void*), void* data) {
  if (procedure == nullptr) return;
  PluginCallBlockEx block;
  block.pointer1 = reinterpret_cast<intptr_t>(procedure);
  block.pointer2 = reinterpret_cast<intptr_t>(data);
  if (!CallNewerHost(-663, block)) procedure(data);
}

int32_t EngineGetCurrentProcess() {
  PluginCallBlock block;
  if (!CallOlderHost(-91, block)) return 0;
  return PluginWord32(block.param1);
}

void EnginePutProcessToSleep(int32_t ticks, int32_t process) {
  PluginCallBlock block;
  block.param1 = process != 0 ? process : EngineGetCurrentProcess();
  block.param2 = ticks;
  if (!CallOlderHost(-89, block) && ticks > 0) Delay(UInt32(ticks), nullptr);
}

void SetEngineBusyDelegate(const VEngineBusyDelegate* delegate) {
  sHasBusyDelegate = delegate != nullptr;
  sBusyDelegate = delegate != nullptr ? *delegate : VEngineBusyDelegate{};
}

void EngineBusyHook(int32_t count) {
  if (!sHasBusyDelegate) return;
  if (count <= 0) {
    if (sBusyDelegate.other != nullptr) sBusyDelegate.other(sBusyDelegate.data, count);
    return;
  }
  for (int32_t i = 0; i < count && sBusyDelegate.step != nullptr; ++i) sBusyDelegate.step(sBusyDelegate.data);
}

}  // namespace oldmosa
