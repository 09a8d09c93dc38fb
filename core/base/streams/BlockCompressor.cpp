// The installed block compression service.
#include "core/base/streams/BlockCompressor.h"

#include <atomic>

namespace oldmosa {

namespace {
std::atomic<IBlockCompressor*> gBlockCompressor{nullptr};
}  // namespace

IBlockCompressor::~IBlockCompressor() = default;

void SetBlockCompressor(IBlockCompressor* compressor) { gBlockCompressor = compressor; }

IBlockCompressor* GetBlockCompressor() { return gBlockCompressor; }

uint32_t CompressBlock(int32_t method, const void* source, int32_t length, void* destination) {
  IBlockCompressor* compressor = gBlockCompressor;
  if (compressor == nullptr || source == nullptr || destination == nullptr || length <= 0) return 0;
  return compressor->Compress(method, source, length, destination);
}

int32_t ExpandBlock(int32_t method, const void* source, int32_t length, void* destination, int32_t expected) {
  IBlockCompressor* compressor = gBlockCompressor;
  if (compressor == nullptr || source == nullptr || destination == nullptr || length < 0 || expected < 0)
    return 0;
  return compressor->Expand(method, source, length, destination, expected);
}

}  // namespace oldmosa
