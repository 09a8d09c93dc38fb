// Filter stream that writes its data as digest-checked blocks in groups of N, each group
// followed by a parity block, and restores one damaged block per group on reading.
//
// A group on the media: magic 'RDCY' (4), N data blocks and one parity block of 2048 bytes
// each (VSecuredBlock.h). The parity payload is the XOR of the N payloads and its length
// word the XOR of their used lengths. Every stream ends with a complete group.
#pragma once

#include "core/base/streams/VSecuredBlock.h"
#include "core/base/streams/VStream.h"

namespace oldmosa {

constexpr uint32_t kRedundancyGroupMagic = 0x52444359;  // 'RDCY'

class VRedundancyStream : public VStream {
 public:
  static constexpr int32_t kBlockSize = 2048;

  // The inner stream is not owned; `groupBlocks` is N, at least 1.
  VRedundancyStream(VStream* inner, int32_t groupBlocks);
  ~VRedundancyStream() override;

  VError OpenReading() override;
  VError OpenWriting() override;
  VError CloseReading() override;
  // Completes the last group; the trim flag is not used.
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

 private:
  enum { kClosed = 0, kReading = 1, kWriting = 2 };

  // Writing: the group magic when a group starts, the data block from the work buffer
  // (`used` bytes of it in use), and the parity block once N blocks are in.
  VError EmitBlock(int32_t used);
  // Reading: one group from the inner stream, checked, repaired and extracted.
  VError LoadGroup();
  bool GroupSizeFits() const;
  void FreeBuffers();

  VStream* fInner;
  uint8_t* fWork = nullptr;  // writing: one payload; reading: one whole group
  int32_t fReserved1 = 0;
  uint8_t* fData = nullptr;  // reading: the payload bytes of the current group in order
  int32_t fDelivered = 0;
  int32_t fFilled = 0;
  int32_t fStride = 0;
  int32_t fGroupBlocks;
  int32_t fReserved2 = 0;
  int32_t fGroupSize = 0;
  int32_t fState = kClosed;
  VSecuredBlock fBlock{kBlockSize};
  VSecuredChecksumBlock fParity{kBlockSize};
};

}  // namespace oldmosa
