// The host's block compression service over the two BLOB codecs: method 1 selects LZ3a
// (whose copy form means "did not compress"), any other method LZSS.
#pragma once

#include "core/base/streams/BlockCompressor.h"

class BlockCodecService : public oldmosa::IBlockCompressor {
 public:
  uint32_t Compress(int32_t method, const void* source, int32_t length, void* destination) override;
  int32_t Expand(int32_t method, const void* source, int32_t length, void* destination,
                 int32_t expected) override;
};

// Installs one service for the whole program as the library's block compressor.
void InstallBlockCodecService();
