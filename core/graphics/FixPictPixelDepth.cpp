// Pixel-depth fix-up of version 2 pictures.
//
// Version 2 picture (big-endian): size (2), frame (8), 0x0011 (version opcode) at 10, 0x02FF at
// 12, 0x0C00 header opcode at 14 with 24 bytes of header, then opcodes from 40, each at an even
// offset. Clip region (0x0001): a region whose first 16-bit field is its size in bytes.
// DirectBitsRect (0x009A): base address (4), row bytes (2), bounds (8), version (2), pack type
// (2), pack size (4), resolutions (8), pixel type (2), pixel size (2) at 34 from the opcode.
#include "core/graphics/FixPictPixelDepth.h"

#include <cstddef>
#include <cstdint>

#include "platform/bytes/BoundedReader.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

namespace {

constexpr size_t kMinimumSize = 101;
constexpr size_t kFirstOpcode = 40;
constexpr uint16_t kVersion2 = 0x02FF;
constexpr uint16_t kClipRegion = 0x0001;
constexpr uint16_t kDirectBitsRect = 0x009A;
constexpr size_t kPixelSizeOffset = 34;
constexpr uint16_t kMaximumDepth = 8;

}  // namespace

void FixPictPixelDepth(Handle picture) {
  if (picture == nullptr || *picture == nullptr) return;
  size_t size = size_t(GetHandleSize(picture));
  if (size < kMinimumSize) return;
  SInt8 state = HGetState(picture);
  HLock(picture);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(*picture);
  zk::BoundedReader rd(bytes, size);
  if (rd.BE16At(12) == kVersion2 && rd.BE16At(kFirstOpcode) == kClipRegion) {
    const size_t regionAt = kFirstOpcode + 2;
    const size_t regionSize = rd.BE16At(regionAt);
    size_t next = regionAt + regionSize;
    next += next & 1;
    const size_t depthAt = next + kPixelSizeOffset;
    if (regionSize >= 10 && rd.BE16At(next) == kDirectBitsRect && rd.BE16At(depthAt) > kMaximumDepth && rd.ok()) {
      bytes[depthAt] = 0;
      bytes[depthAt + 1] = uint8_t(kMaximumDepth);
    }
  }
  HSetState(picture, state);
}

}  // namespace oldmosa
