// Block compression service: routes blocks to the LZ3a and LZSS codecs.
#include "language/commands/data/codecs/BlockCodecService.h"

#include "language/commands/data/codecs/LZ3aCodec.h"
#include "language/commands/data/codecs/LZSSCodec.h"

namespace {

constexpr int32_t kFastMethod = 1;
// LZ3a may write 34 bytes past the source length before it gives up.
constexpr int32_t kLZ3aSlack = 34;

bool IsFast(int32_t method) { return (method & 0xFFFF) == kFastMethod; }

}  // namespace

uint32_t BlockCodecService::Compress(int32_t method, const void* source, int32_t length, void* destination) {
  if (source == nullptr || destination == nullptr || length <= 0) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  uint8_t* out = static_cast<uint8_t*>(destination);
  if (IsFast(method)) {
    if (length > oldmosa::kCompressedBlockRoom - kLZ3aSlack) return 0;
    int32_t result = CompressLZ3a(in, out, length);
    return out[0] == 1 || result < 0 ? 0 : uint32_t(result);
  }
  int32_t result = CompressLZSS(in, out, length, oldmosa::kCompressedBlockRoom);
  return result < 0 ? 0 : uint32_t(result);
}

int32_t BlockCodecService::Expand(int32_t method, const void* source, int32_t length, void* destination,
                                  int32_t expected) {
  if (source == nullptr || destination == nullptr) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  uint8_t* out = static_cast<uint8_t*>(destination);
  int32_t result = IsFast(method) ? ExpandLZ3a(in, out, expected, length) : ExpandLZSS(in, out, expected, length);
  return result < 0 ? 0 : result;
}

void InstallBlockCodecService() {
  static BlockCodecService service;
  oldmosa::SetBlockCompressor(&service);
}
