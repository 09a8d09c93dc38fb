// The host's block compression service, as the compressing stream reaches it.
//
// The library does not compress by itself: the application installs the service at
// start-up (the host call-back's block compression, selector 441). Until one is installed
// nothing compresses (blocks are stored as they are) and nothing expands.
#pragma once

#include <cstdint>

namespace oldmosa {

// Room the caller gives a compressed block.
constexpr int32_t kCompressedBlockRoom = 65536;

class IBlockCompressor {
 public:
  virtual ~IBlockCompressor();
  // Compresses `length` bytes into `destination`, which has room for kCompressedBlockRoom
  // bytes. The low 16 bits of `method` select the codec. Answers the compressed length,
  // 0 when the data did not compress.
  virtual uint32_t Compress(int32_t method, const void* source, int32_t length, void* destination) = 0;
  // Expands `length` compressed bytes into `destination`, which has room for `expected`
  // bytes and receives nothing beyond them. Answers the uncompressed length, 0 on failure.
  virtual int32_t Expand(int32_t method, const void* source, int32_t length, void* destination,
                         int32_t expected) = 0;
};

// The installed service (not owned), or null.
void SetBlockCompressor(IBlockCompressor* compressor);
IBlockCompressor* GetBlockCompressor();

// Through the installed service; 0 without one.
uint32_t CompressBlock(int32_t method, const void* source, int32_t length, void* destination);
int32_t ExpandBlock(int32_t method, const void* source, int32_t length, void* destination, int32_t expected);

}  // namespace oldmosa
