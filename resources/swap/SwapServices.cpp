// Installed swappers of other subsystems' layouts.
#include "resources/swap/SwapServices.h"

#include <mutex>

namespace {
std::mutex gLock;
SwapServices gServices;
}  // namespace

void SetSwapServices(const SwapServices& services) {
  std::lock_guard<std::mutex> lock(gLock);
  gServices = services;
}

SwapServices GetSwapServices() {
  std::lock_guard<std::mutex> lock(gLock);
  return gServices;
}

void SwapMethodList(void* data, int32_t length, bool fileToNative) {
  if (auto proc = GetSwapServices().methodList) proc(data, length, fileToNative);
}
void SwapFormList(void* data, int32_t length, bool fileToNative) {
  if (auto proc = GetSwapServices().formList) proc(data, length, fileToNative);
}
void SwapStyleSheetList(bool fileToNative, int32_t length, void* data) {
  if (auto proc = GetSwapServices().styleSheetList) proc(fileToNative, length, data);
}
void SwapPrintRecord(void* data) {
  if (auto proc = GetSwapServices().printRecord) proc(data);
}
void SwapClassicPrintRecord(void* data) {
  if (auto proc = GetSwapServices().classicPrintRecord) proc(data);
}
void SwapSecurityRecord(bool fileToNative, int32_t length, void* data, bool flag) {
  if (auto proc = GetSwapServices().securityRecord) proc(fileToNative, length, data, flag);
}
