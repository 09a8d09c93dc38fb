// Component-size fix-up of version 2 pictures.
//
// Version 2 picture (big-endian): size (2), frame (8), 0x0011 (version opcode) at 10, 0x02FF at
// 12, 0x0C00 header opcode at 14 with 24 bytes of header, then opcodes from 40, each at an even
// offset. Clip region (0x0001): a region whose first 16-bit field is its size in bytes.
// DirectBitsRect (0x009A): base address (4), row bytes (2), bounds (8), version (2), pack type
// (2), pack size (4), resolutions (8), pixel type (2), pixel size (2), component count (2) and
// component size (2) at 38 from the opcode.
#include "core/graphics/FixPICTBeforeDrawing.h"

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
constexpr size_t kComponentSizeOffset = 38;
constexpr uint16_t kMaximumComponentSize = 8;

// The opcode after the region whose opcode word is at `at`; 0 (an impossible offset) when the
// region's size cannot be read or is smaller than a region.
size_t AfterRegion(zk::BoundedReader& rd, size_t at) {
  const size_t regionSize = rd.BE16At(at + 2);
  if (!rd.ok() || regionSize < 10) return 0;
  size_t next = at + 2 + regionSize;
  return next + (next & 1);
}

}  // namespace

void FixPICTBeforeDrawing(Handle picture) {
  if (picture == nullptr || *picture == nullptr) return;
  size_t size = size_t(GetHandleSize(picture));
  if (size < kMinimumSize) return;
  SInt8 state = HGetState(picture);
  HLock(picture);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(*picture);
  zk::BoundedReader rd(bytes, size);
  if (rd.BE16At(12) == kVersion2 && rd.BE16At(kFirstOpcode) == kClipRegion) {
    size_t next = AfterRegion(rd, kFirstOpcode);
    if (next != 0 && rd.BE16At(next) == kClipRegion) next = AfterRegion(rd, next);
    if (next != 0 && rd.BE16At(next) == kDirectBitsRect) {
      const size_t at = next + kComponentSizeOffset;
      if (rd.BE16At(at) > kMaximumComponentSize && rd.ok()) {
        bytes[at] = 0;
        bytes[at + 1] = uint8_t(kMaximumComponentSize);
      }
    }
  }
  HSetState(picture, state);
}

}  // namespace oldmosa
