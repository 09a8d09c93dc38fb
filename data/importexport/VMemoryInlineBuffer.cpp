#include "data/importexport/VMemoryInlineBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr size_t kInlineGranularity = 1024;
constexpr size_t kInlineMaxGrowth = 1024 * 1024;
}  // namespace

bool VMemoryInlineBuffer::GrowHeap(size_t n) {
  if (n <= fHeap.size()) return true;
  size_t extra = std::min(n / 2, kInlineMaxGrowth);
  size_t wanted = (n + extra + kInlineGranularity - 1) / kInlineGranularity * kInlineGranularity;
  try {
    fHeap.resize(wanted);
  } catch (const std::bad_alloc&) {
    try {
      fHeap.resize(n);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}

bool VMemoryInlineBuffer::Reserve(size_t n) {
  if (fInline && n <= kInlineSize) {
    fUsed = std::max(fUsed, n);
    return true;
  }
  if (!GrowHeap(n)) return false;
  fInline = false;
  fHeapUsed = std::max(fHeapUsed, n);
  return true;
}

void VMemoryInlineBuffer::Truncate(size_t n) {
  if (fInline)
    fUsed = std::min(fUsed, n);
  else
    fHeapUsed = std::min(fHeapUsed, n);
}

bool VMemoryInlineBuffer::Append(const void* bytes, size_t n) {
  if (fInline) {
    if (fUsed + n <= kInlineSize) {
      std::memcpy(fBytes + fUsed, bytes, n);
      fUsed += n;
      return true;
    }
    if (!GrowHeap(std::max(kInlineGranularity, fUsed + n))) return false;
    std::memcpy(fHeap.data(), fBytes, fUsed);
    fHeapUsed = fUsed;
    fInline = false;
  }
  if (!GrowHeap(fHeapUsed + n)) return false;
  std::memcpy(fHeap.data() + fHeapUsed, bytes, n);
  fHeapUsed += n;
  return true;
}
