// A growable block of heap memory with its data size and allocated size.
#include "platform/mosa/core/VMemoryBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace mosa {

namespace {
constexpr size_t kMaxBlock = size_t(1) << 40;
}

VMemoryBuffer::VMemoryBuffer(size_t granularity, size_t maxGrowth)
    : fGranularity(granularity == 0 ? 1 : granularity), fMaxGrowth(maxGrowth == 0 ? 1 : maxGrowth) {}

VMemoryBuffer::~VMemoryBuffer() { std::free(fData); }

VMemoryBuffer::VMemoryBuffer(VMemoryBuffer&& other) noexcept
    : fData(std::exchange(other.fData, nullptr)),
      fSize(std::exchange(other.fSize, 0)),
      fAllocated(std::exchange(other.fAllocated, 0)),
      fGranularity(other.fGranularity),
      fMaxGrowth(other.fMaxGrowth) {}

VMemoryBuffer& VMemoryBuffer::operator=(VMemoryBuffer&& other) noexcept {
  if (this != &other) {
    std::free(fData);
    fData = std::exchange(other.fData, nullptr);
    fSize = std::exchange(other.fSize, 0);
    fAllocated = std::exchange(other.fAllocated, 0);
    fGranularity = other.fGranularity;
    fMaxGrowth = other.fMaxGrowth;
  }
  return *this;
}

bool VMemoryBuffer::Reserve(size_t n) {
  if (n <= fAllocated) return true;
  if (n > kMaxBlock) return false;
  size_t grown = fAllocated + std::min(fAllocated / 2, fMaxGrowth);
  size_t want = std::max(n, grown);
  want = std::min(kMaxBlock, (want + fGranularity - 1) / fGranularity * fGranularity);
  void* p = std::realloc(fData, want);
  if (p == nullptr) return false;
  fData = static_cast<uint8_t*>(p);
  fAllocated = want;
  return true;
}

bool VMemoryBuffer::SetSize(size_t n) {
  if (!Reserve(n)) return false;
  if (n > fSize) std::memset(fData + fSize, 0, n - fSize);
  fSize = n;
  return true;
}

bool VMemoryBuffer::PutData(size_t offset, const void* data, size_t n) {
  if (n == 0) return true;
  if (data == nullptr || offset > kMaxBlock || n > kMaxBlock - offset) return false;
  size_t end = offset + n;
  if (!Reserve(end)) return false;
  if (offset > fSize) std::memset(fData + fSize, 0, offset - fSize);
  std::memmove(fData + offset, data, n);
  fSize = std::max(fSize, end);
  return true;
}

bool VMemoryBuffer::GetData(size_t offset, void* out, size_t n, size_t* outCount) const {
  size_t avail = offset < fSize ? fSize - offset : 0;
  size_t count = std::min(n, avail);
  if (count > 0 && out != nullptr) std::memcpy(out, fData + offset, count);
  if (outCount) *outCount = out != nullptr ? count : 0;
  return out != nullptr && count == n;
}

void VMemoryBuffer::Clear() {
  std::free(fData);
  fData = nullptr;
  fSize = fAllocated = 0;
}

void VMemoryBuffer::SetDataPtr(void* data, size_t size, size_t allocated) {
  if (data == fData) return;
  std::free(fData);
  fData = static_cast<uint8_t*>(data);
  fAllocated = data ? std::max(allocated, size) : 0;
  fSize = data ? size : 0;
}

void* VMemoryBuffer::ForgetData() {
  void* d = fData;
  fData = nullptr;
  fSize = fAllocated = 0;
  return d;
}

}  // namespace mosa
