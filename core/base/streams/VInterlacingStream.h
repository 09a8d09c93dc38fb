// Filter stream that writes its data in groups of 3k + 1 blocks of 2048 bytes whose order
// is shuffled by the step k, so that a run of damaged media bytes touches blocks far apart.
//
// A group on the media: magic 'INTR' (4), group number from 1 (4), data bytes in the group
// (4), then the slots (2048 each). Block i of a group lies in slot s(i): s(0) = 0,
// s(i+1) = s(i) + k, less the number of slots when it reaches past the last slot.
// A short last block and unused slots are zero. Every stream ends with a group.
#pragma once

#include "core/base/streams/VStream.h"

namespace oldmosa {

constexpr uint32_t kInterlacingMagic = 0x494E5452;  // 'INTR'

class VInterlacingStream : public VStream {
 public:
  static constexpr int32_t kBlockSize = 2048;

  // The inner stream is not owned; `step` is k, 0 or more.
  VInterlacingStream(VStream* inner, int32_t step);
  ~VInterlacingStream() override;

  VError OpenReading() override;
  VError OpenWriting() override;
  VError CloseReading() override;
  // Writes the last group; the trim flag is not used.
  VError CloseWriting(bool trim) override;
  VError DoPutData(const void* address, int32_t count) override;
  VError DoGetData(void* address, int32_t& count) override;
  int32_t GetSize() override { return 0; }
  int32_t GetPos() override { return 0; }
  VError SetSize(int32_t) override { return kErrNotImplemented; }
  VError SetPos(int32_t) override { return kErrNotImplemented; }
  VError SetPosByOffset(int32_t) override { return kErrNotImplemented; }
  int32_t FindByte(uint8_t) override { return 0; }
  int32_t FindWord(uint16_t) override { return 0; }
  int32_t FindLong(uint32_t) override { return 0; }

  // The slot after `slot` in the sequence of a group of `slots` slots.
  static int32_t NextSlot(int32_t slot, int32_t step, int32_t slots);

 private:
  enum { kClosed = 0, kReading = 1, kWriting = 2 };

  VError Open(int state);
  // Copies the block buffer to the current slot; writes the group when it is full or when
  // `final` is set.
  VError PlaceBlock(bool final);
  VError LoadGroup();
  void FreeBuffers();

  VStream* fInner;
  int32_t fStep;
  int32_t fSlot = 0;
  int32_t fGroupCounter = 0;
  int32_t fBlockSizeField = kBlockSize;
  int32_t fGroupBytes = 0;
  int32_t fSlots;
  int32_t fPlaced = 0;  // writing: blocks placed; reading: data bytes of the group
  uint8_t* fGroup = nullptr;
  uint8_t* fReorder = nullptr;
  int32_t fReadPos = 0;
  uint8_t* fBlock = nullptr;
  int32_t fBlockFill = 0;
  int32_t fState = kClosed;
};

}  // namespace oldmosa
