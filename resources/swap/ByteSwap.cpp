// Byte-swap primitives and the per-thread overrun flag.
#include "resources/swap/ByteSwap.h"

#include <algorithm>

void SwapBytes2(void* data) {
  auto* p = static_cast<uint8_t*>(data);
  std::swap(p[0], p[1]);
}

void SwapBytes4(void* data) {
  auto* p = static_cast<uint8_t*>(data);
  std::reverse(p, p + 4);
}

void SwapBytes8(void* data) {
  auto* p = static_cast<uint8_t*>(data);
  std::reverse(p, p + 8);
}

void SwapWordArray(void* data, int32_t n) {
  auto* p = static_cast<uint8_t*>(data);
  for (int32_t i = 0; i + 2 <= n; i += 2) SwapBytes2(p + i);
}

void SwapLongArray(void* data, int32_t n) {
  auto* p = static_cast<uint8_t*>(data);
  for (int32_t i = 0; i + 4 <= n; i += 4) SwapBytes4(p + i);
}

uint8_t& SwapOverrunFlag() {
  thread_local uint8_t flag = 0;
  return flag;
}
