// The block pool: a chain of fixed-size pointer blocks made at library start-up and freed,
// every block at once, at shutdown. The controls layer carves its small records out of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oldmosa {

class VBlockPool {
 public:
  static constexpr int32_t kBlockSize = 65535;

  // Prepares the chain with its first block.
  VBlockPool();
  // Frees whatever Cleanup has not freed.
  ~VBlockPool();
  VBlockPool(const VBlockPool&) = delete;
  VBlockPool& operator=(const VBlockPool&) = delete;

  // Appends a block to the chain; its kBlockSize usable bytes, or null when memory is short.
  void* NewBlock();
  // Frees every block of the chain.
  void Cleanup();
  int32_t CountBlocks() const { return fCount; }

 private:
  struct Block {
    Block* next;
  };
  Block* fFirst = nullptr;
  int32_t fCount = 0;
};

}  // namespace oldmosa
