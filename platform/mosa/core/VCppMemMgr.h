// A memory manager that counts what it hands out: sizes, tags and statistics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"

namespace mosa {

// Statistics of a memory manager. Blocks are small below 4 KiB, big from 1 MiB, other between.
struct VMemStats {
  int64_t fUsedMem = 0;
  int64_t fFreeMem = 0;
  int64_t fNbBigBlocks = 0, fNbUsedBigBlocks = 0, fNbFreeBigBlocks = 0;
  int64_t fNbPagesSmallBlocks = 0;  // 64 KiB pages that the small blocks would fill
  int64_t fNbSmallBlocks = 0, fNbUsedSmallBlocks = 0, fNbFreeSmallBlocks = 0;
  int64_t fBiggestBlock = 0, fBiggestFreeBlock = 0;
  int64_t fNbObjects = 0;                                    // blocks allocated as objects
  std::map<OsType, std::pair<int64_t, int64_t>> fTags;       // tag -> bytes, blocks
  std::map<int64_t, std::pair<int64_t, int64_t>> fSmallBlocks, fBigBlocks, fOtherBlocks;  // size -> count, bytes
};

// Hands out heap blocks and keeps their size and tag. Thread-safe.
// Not emulated: free lists and pages of its own (freed blocks go back to the heap, so the free
// counts stay 0); the total of GetMemUsageInfo is the capacity given, or the used size.
class VCppMemMgr : public VObject {
public:
  explicit VCppMemMgr(int64_t capacity = 0) : fCapacity(capacity) {}
  ~VCppMemMgr() override;

  // A block of size bytes, or null when memory is short or the capacity would be exceeded.
  void* Malloc(size_t size, bool isAnObject = false, OsType tag = 0);
  // Resizes a block of this manager (null: Malloc); null when it cannot (the block stays).
  void* Realloc(void* block, size_t size);
  // Frees a block of this manager; a null or foreign pointer is ignored.
  void Free(void* block);
  // Size of a block of this manager, 0 for others.
  size_t GetPtrSize(const void* block) const;

  void GetMemUsageInfo(int64_t& total, int64_t& used) const;
  void GetStatistics(VMemStats& out) const;

private:
  struct Block {
    size_t size;
    OsType tag;
    bool object;
  };
  mutable std::mutex fMutex;
  std::unordered_map<const void*, Block> fBlocks;
  int64_t fUsed = 0;
  int64_t fCapacity;
};

}  // namespace mosa
