// The block pool: blocks from the Memory Manager, linked through their first word.
#include "core/controls/VBlockPool.h"

#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

VBlockPool::VBlockPool() { NewBlock(); }

VBlockPool::~VBlockPool() { Cleanup(); }

void* VBlockPool::NewBlock() {
  Ptr p = ::NewPtrClear(Size(sizeof(Block) + kBlockSize));
  if (p == nullptr) return nullptr;
  Block* block = reinterpret_cast<Block*>(p);
  block->next = fFirst;
  fFirst = block;
  ++fCount;
  return block + 1;
}

void VBlockPool::Cleanup() {
  while (fFirst != nullptr) {
    Block* next = fFirst->next;
    ::DisposePtr(reinterpret_cast<Ptr>(fFirst));
    fFirst = next;
  }
  fCount = 0;
}

}  // namespace oldmosa
