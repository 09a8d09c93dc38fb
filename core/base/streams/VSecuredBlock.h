// Secured blocks of the redundant block stream: a data block with its own MD5 digest and
// the parity block that XORs the payloads of a group.
//
// On the media a block is: magic 'SCB2' (4), used length (4), payload (block size - 24),
// MD5 of the payload followed by the 4 bytes of the used length in memory order (16).
// The older form 'SCBK' has a 16-bit index and a 16-bit used length in place of the
// length word; its digest covers the payload, then the index, then the length (2 bytes each).
#pragma once

#include <cstdint>

#include "core/base/streams/VChecksumMD5.h"
#include "core/base/streams/VStream.h"

namespace oldmosa {

constexpr uint32_t kSecuredBlockMagic = 0x53434232;     // 'SCB2'
constexpr uint32_t kSecuredBlockOldMagic = 0x5343424B;  // 'SCBK'
constexpr int32_t kSecuredBlockOverhead = 24;

class VSecuredBlock : public VObject {
 public:
  explicit VSecuredBlock(int32_t blockSize);
  VSecuredBlock(const VSecuredBlock&) = delete;
  VSecuredBlock& operator=(const VSecuredBlock&) = delete;
  ~VSecuredBlock() override;

  // Appends up to (capacity - used) bytes of what remains in `stream`; an empty block
  // first counts a new index and zeroes its payload. Answers the read's error.
  VError FillFrom(VStream* stream);
  // Writes magic, used length, payload and digest; the block is empty afterwards.
  VError WriteTo(VStream* stream);
  // Digest of the payload and the length (with the index for 'SCBK', either byte order).
  void ComputeDigest(uint8_t* output, uint32_t magic);

  uint8_t* GetPayload() const { return fPayload; }
  int32_t GetCapacity() const { return fCapacity; }
  int32_t GetUsed() const { return fUsed; }
  void SetUsed(int32_t used) { fUsed = used; }
  int32_t GetIndex() const { return fIndex; }
  void SetIndex(int32_t index) { fIndex = index; }
  void ZeroPayload();

 private:
  uint8_t* fPayload = nullptr;
  int32_t fUsed = 0;
  int32_t fCapacity = 0;
  uint8_t fDigest[VChecksumMD5::kDigestSize] = {};
  int32_t fIndex = 0;
  VChecksumMD5 fChecksum;
};

class VSecuredChecksumBlock : public VObject {
 public:
  explicit VSecuredChecksumBlock(int32_t blockSize);
  VSecuredChecksumBlock(const VSecuredChecksumBlock&) = delete;
  VSecuredChecksumBlock& operator=(const VSecuredChecksumBlock&) = delete;
  ~VSecuredChecksumBlock() override;

  // XORs the block's whole payload and its used length in; counts one more block.
  void Fold(const VSecuredBlock& block);
  // Count 0, length XOR 0, payload zeroed.
  void Reset();
  // Magic 'SCB2', the length XOR, the payload and its digest.
  VError WriteTo(VStream* stream);

  uint8_t* GetPayload() const { return fPayload; }
  int32_t GetCapacity() const { return fCapacity; }
  int32_t GetCount() const { return fCount; }
  uint32_t GetLengthXor() const { return fLengthXor; }

 private:
  uint8_t* fPayload = nullptr;
  int32_t fCapacity = 0;
  int32_t fCount = 0;
  int32_t fReserved = 0;
  uint32_t fLengthXor = 0;
  VChecksumMD5 fChecksum;
};

}  // namespace oldmosa
