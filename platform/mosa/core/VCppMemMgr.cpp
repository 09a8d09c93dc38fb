// A memory manager that counts what it hands out: sizes, tags and statistics.
#include "platform/mosa/core/VCppMemMgr.h"

#include <cstdlib>

namespace mosa {

namespace {
constexpr size_t kSmallLimit = 4096;
constexpr size_t kBigLimit = size_t(1) << 20;
constexpr int64_t kPageSize = 65536;
}  // namespace

VCppMemMgr::~VCppMemMgr() {
  for (auto& [p, b] : fBlocks) std::free(const_cast<void*>(p));
}

void* VCppMemMgr::Malloc(size_t size, bool isAnObject, OsType tag) {
  std::lock_guard<std::mutex> lock(fMutex);
  if (size > (size_t(1) << 40)) return nullptr;
  if (fCapacity > 0 && int64_t(size) > fCapacity - fUsed) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  fBlocks[p] = Block{size, tag, isAnObject};
  fUsed += int64_t(size);
  return p;
}

void* VCppMemMgr::Realloc(void* block, size_t size) {
  if (block == nullptr) return Malloc(size);
  std::lock_guard<std::mutex> lock(fMutex);
  auto it = fBlocks.find(block);
  if (it == fBlocks.end() || size > (size_t(1) << 40)) return nullptr;
  Block b = it->second;
  if (fCapacity > 0 && int64_t(size) - int64_t(b.size) > fCapacity - fUsed) return nullptr;
  void* p = std::realloc(block, size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  fBlocks.erase(it);
  fUsed += int64_t(size) - int64_t(b.size);
  b.size = size;
  fBlocks[p] = b;
  return p;
}

void VCppMemMgr::Free(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(fMutex);
  auto it = fBlocks.find(block);
  if (it == fBlocks.end()) return;
  fUsed -= int64_t(it->second.size);
  fBlocks.erase(it);
  std::free(block);
}

size_t VCppMemMgr::GetPtrSize(const void* block) const {
  std::lock_guard<std::mutex> lock(fMutex);
  auto it = fBlocks.find(block);
  return it == fBlocks.end() ? 0 : it->second.size;
}

void VCppMemMgr::GetMemUsageInfo(int64_t& total, int64_t& used) const {
  std::lock_guard<std::mutex> lock(fMutex);
  used = fUsed;
  total = fCapacity > 0 ? fCapacity : fUsed;
}

void VCppMemMgr::GetStatistics(VMemStats& out) const {
  std::lock_guard<std::mutex> lock(fMutex);
  out = VMemStats();
  out.fUsedMem = fUsed;
  out.fFreeMem = fCapacity > 0 ? fCapacity - fUsed : 0;
  out.fBiggestFreeBlock = out.fFreeMem;
  int64_t smallBytes = 0;
  for (const auto& [p, b] : fBlocks) {
    int64_t size = int64_t(b.size);
    if (size > out.fBiggestBlock) out.fBiggestBlock = size;
    if (b.object) ++out.fNbObjects;
    auto& tag = out.fTags[b.tag];
    tag.first += size;
    ++tag.second;
    std::map<int64_t, std::pair<int64_t, int64_t>>* table;
    if (b.size < kSmallLimit) {
      ++out.fNbSmallBlocks;
      ++out.fNbUsedSmallBlocks;
      smallBytes += size;
      table = &out.fSmallBlocks;
    } else if (b.size >= kBigLimit) {
      ++out.fNbBigBlocks;
      ++out.fNbUsedBigBlocks;
      table = &out.fBigBlocks;
    } else {
      table = &out.fOtherBlocks;
    }
    auto& row = (*table)[size];
    ++row.first;
    row.second += size;
  }
  out.fNbPagesSmallBlocks = (smallBytes + kPageSize - 1) / kPageSize;
}

}  // namespace mosa
