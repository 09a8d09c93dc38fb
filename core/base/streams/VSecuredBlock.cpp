// Secured data blocks and the parity accumulator of the redundant block stream.
#include "core/base/streams/VSecuredBlock.h"

#include <algorithm>
#include <cstring>

#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

namespace {

uint8_t* NewClearedPayload(int32_t capacity) {
  if (capacity <= 0) return nullptr;
  return reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtrClear(capacity + kSecuredBlockOverhead));
}

void FreePayload(uint8_t* payload) {
  if (payload != nullptr) GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(payload));
}

bool IsOldMagic(uint32_t magic) {
  return magic == kSecuredBlockOldMagic || magic == __builtin_bswap32(kSecuredBlockOldMagic);
}

}  // namespace

VSecuredBlock::VSecuredBlock(int32_t blockSize)
    : fCapacity(std::max<int32_t>(0, blockSize - kSecuredBlockOverhead)) {
  fPayload = NewClearedPayload(fCapacity);
}

VSecuredBlock::~VSecuredBlock() { FreePayload(fPayload); }

void VSecuredBlock::ZeroPayload() {
  if (fPayload != nullptr) std::memset(fPayload, 0, size_t(fCapacity));
}

VError VSecuredBlock::FillFrom(VStream* stream) {
  if (stream == nullptr) return kErrNothing;
  if (fPayload == nullptr) return kErrMemory;
  if (fUsed == 0) {
    ++fIndex;
    ZeroPayload();
  }
  int64_t left = int64_t(stream->GetSize()) - stream->GetPos();
  int32_t count = int32_t(std::clamp<int64_t>(left, 0, fCapacity - fUsed));
  VError result = stream->GetData(fPayload + fUsed, count);
  fUsed += count;
  return result;
}

void VSecuredBlock::ComputeDigest(uint8_t* output, uint32_t magic) {
  fChecksum.Reset();
  fChecksum.Update(fPayload, fCapacity);
  if (IsOldMagic(magic)) {
    int16_t index = int16_t(fIndex);
    int16_t used = int16_t(fUsed);
    fChecksum.Update(&index, 2);
    fChecksum.Update(&used, 2);
  } else {
    int32_t used = fUsed;
    fChecksum.Update(&used, 4);
  }
  fChecksum.Final(output);
}

VError VSecuredBlock::WriteTo(VStream* stream) {
  if (fPayload == nullptr) return kErrMemory;
  if (stream == nullptr) return kErrNothing;
  if (fCapacity == 0) return kErrSystem;
  ComputeDigest(fDigest, kSecuredBlockMagic);
  stream->PutLong(int32_t(kSecuredBlockMagic));
  stream->PutLong(fUsed);
  stream->PutData(fPayload, fCapacity);
  VError result = stream->PutData(fDigest, VChecksumMD5::kDigestSize);
  fUsed = 0;
  return result;
}

VSecuredChecksumBlock::VSecuredChecksumBlock(int32_t blockSize)
    : fCapacity(std::max<int32_t>(0, blockSize - kSecuredBlockOverhead)) {
  fPayload = NewClearedPayload(fCapacity);
}

VSecuredChecksumBlock::~VSecuredChecksumBlock() { FreePayload(fPayload); }

void VSecuredChecksumBlock::Fold(const VSecuredBlock& block) {
  if (fPayload != nullptr && block.GetPayload() != nullptr) {
    int32_t n = std::min(fCapacity, block.GetCapacity());
    const uint8_t* source = block.GetPayload();
    for (int32_t i = 0; i < n; ++i) fPayload[i] ^= source[i];
  }
  fLengthXor ^= uint32_t(block.GetUsed());
  ++fCount;
}

void VSecuredChecksumBlock::Reset() {
  fCount = 0;
  fLengthXor = 0;
  if (fPayload != nullptr) std::memset(fPayload, 0, size_t(fCapacity));
}

VError VSecuredChecksumBlock::WriteTo(VStream* stream) {
  if (fPayload == nullptr) return kErrMemory;
  if (stream == nullptr) return kErrNothing;
  uint8_t digest[VChecksumMD5::kDigestSize];
  uint32_t length = fLengthXor;
  fChecksum.Reset();
  fChecksum.Update(fPayload, fCapacity);
  fChecksum.Update(&length, 4);
  fChecksum.Final(digest);
  stream->PutLong(int32_t(kSecuredBlockMagic));
  stream->PutLong(int32_t(fLengthXor));
  stream->PutData(fPayload, fCapacity);
  return stream->PutData(digest, VChecksumMD5::kDigestSize);
}

}  // namespace oldmosa
