// Redundant block stream: groups of secured blocks with a parity block.
#include "core/base/streams/VRedundancyStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VPtrStream.h"

namespace oldmosa {

namespace {

uint32_t Raw32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint32_t Read32(const uint8_t* p, bool swap) {
  uint32_t v = Raw32(p);
  return swap ? __builtin_bswap32(v) : v;
}

uint16_t Read16(const uint8_t* p, bool swap) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return swap ? __builtin_bswap16(v) : v;
}

// A magic matches as written or byte-reversed; `swap` tells which.
bool MatchMagic(uint32_t raw, uint32_t magic, bool& swap) {
  if (raw == magic) swap = false;
  else if (raw == __builtin_bswap32(magic)) swap = true;
  else return false;
  return true;
}

// One block of a group as found on the media. The values after a block's magic are read
// in the order the magic shows.
struct BlockOnMedia {
  bool recognised = false;
  uint32_t magic = 0;  // as the writer meant it
  int32_t index = 0;
  int32_t used = 0;
  const uint8_t* payload = nullptr;
  const uint8_t* digest = nullptr;
};

BlockOnMedia ParseBlock(const uint8_t* p, int32_t capacity) {
  BlockOnMedia b;
  bool swap = false;
  uint32_t raw = Raw32(p);
  if (MatchMagic(raw, kSecuredBlockMagic, swap)) {
    b.magic = kSecuredBlockMagic;
    b.used = int32_t(Read32(p + 4, swap));
  } else if (MatchMagic(raw, kSecuredBlockOldMagic, swap)) {
    b.magic = kSecuredBlockOldMagic;
    b.index = Read16(p + 4, swap);
    b.used = Read16(p + 6, swap);
  } else {
    return b;
  }
  b.recognised = true;
  b.payload = p + 8;
  b.digest = p + 8 + capacity;
  return b;
}

}  // namespace

VRedundancyStream::VRedundancyStream(VStream* inner, int32_t groupBlocks)
    : fInner(inner), fGroupBlocks(groupBlocks) {}

VRedundancyStream::~VRedundancyStream() { FreeBuffers(); }

void VRedundancyStream::FreeBuffers() {
  if (fWork != nullptr) GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(fWork));
  if (fData != nullptr) GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(fData));
  fWork = fData = nullptr;
}

bool VRedundancyStream::GroupSizeFits() const {
  int64_t size = 4 + (int64_t(fGroupBlocks) + 1) * kBlockSize;
  return fGroupBlocks >= 1 && size <= INT32_MAX;
}

VError VRedundancyStream::OpenWriting() {
  if (fState != kClosed) return kErrAlreadyOpen;
  if (fInner == nullptr) return kErrNothing;
  int32_t capacity = fBlock.GetCapacity();
  if (!GroupSizeFits() || fBlock.GetPayload() == nullptr || fParity.GetPayload() == nullptr)
    return kErrMemory;
  fStride = capacity;
  fWork = reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtrClear(capacity));
  fData = reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtrClear(capacity));
  if (fWork == nullptr || fData == nullptr) {
    FreeBuffers();
    return kErrMemory;
  }
  VError result = fInner->OpenWriting();
  if (result != 0) {
    FreeBuffers();
    return result;
  }
  fFilled = 0;
  fParity.Reset();
  fBlock.SetUsed(0);
  fState = kWriting;
  fError = 0;
  return 0;
}

VError VRedundancyStream::OpenReading() {
  if (fState != kClosed) return kErrAlreadyOpen;
  if (fInner == nullptr) return kErrNothing;
  if (!GroupSizeFits() || fBlock.GetPayload() == nullptr) return kErrMemory;
  fStride = fBlock.GetCapacity() + kSecuredBlockOverhead;
  fGroupSize = 4 + (fGroupBlocks + 1) * fStride;
  fWork = reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtrClear(fGroupSize));
  fData = reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtrClear(fGroupSize));
  if (fWork == nullptr || fData == nullptr) {
    FreeBuffers();
    return kErrMemory;
  }
  VError result = fInner->OpenReading();
  if (result != 0) {
    FreeBuffers();
    return result;
  }
  fFilled = fDelivered = 0;
  fState = kReading;
  fError = 0;
  return 0;
}

VError VRedundancyStream::EmitBlock(int32_t used) {
  if (fParity.GetCount() == 0) fInner->PutLong(int32_t(kRedundancyGroupMagic));
  VPtrStream source(fWork, fBlock.GetCapacity());
  source.OpenReading();
  fBlock.FillFrom(&source);
  source.CloseReading();
  fBlock.SetUsed(used);
  fParity.Fold(fBlock);
  VError result = fBlock.WriteTo(fInner);
  fFilled = 0;
  if (fParity.GetCount() >= fGroupBlocks) {
    result = fParity.WriteTo(fInner);
    fParity.Reset();
  }
  return result;
}

VError VRedundancyStream::DoPutData(const void* address, int32_t count) {
  if (fState != kWriting) return fState == kReading ? kErrOpenForReading : kErrNotOpen;
  if (address == nullptr) return 0;
  const uint8_t* source = static_cast<const uint8_t*>(address);
  int32_t capacity = fBlock.GetCapacity();
  VError result = 0;
  while (count > 0 && result == 0) {
    int32_t room = capacity - fFilled;
    if (count <= room) {
      std::memcpy(fWork + fFilled, source, size_t(count));
      fFilled += count;
      break;
    }
    std::memcpy(fWork + fFilled, source, size_t(room));
    source += room;
    count -= room;
    fFilled = capacity;
    result = EmitBlock(capacity);
  }
  return result;
}

VError VRedundancyStream::CloseWriting(bool) {
  if (fState == kReading) return kErrOpenForReading;
  if (fState == kClosed) return kErrNotOpen;
  // The last data block, empty padding blocks up to N, then the parity block.
  VError result = fError;
  if (result == 0) {
    if (fParity.GetCount() == 0) fInner->PutLong(int32_t(kRedundancyGroupMagic));
    int32_t used = fFilled;
    VPtrStream source(fWork, fBlock.GetCapacity());
    source.OpenReading();
    fBlock.FillFrom(&source);
    source.CloseReading();
    fBlock.SetUsed(used);
    fParity.Fold(fBlock);
    result = fBlock.WriteTo(fInner);
    fBlock.ZeroPayload();
    while (fParity.GetCount() < fGroupBlocks && result == 0) {
      fBlock.SetIndex(fBlock.GetIndex() + 1);
      fParity.Fold(fBlock);
      result = fBlock.WriteTo(fInner);
    }
    if (result == 0) result = fParity.WriteTo(fInner);
    fParity.Reset();
  }
  fState = kClosed;
  fFilled = 0;
  FreeBuffers();
  fError = kErrNotOpen;
  if (result != 0) return result;
  return fInner->CloseWriting(true);
}

VError VRedundancyStream::CloseReading() {
  if (fState == kWriting) return kErrOpenForWriting;
  if (fState == kClosed) return kErrNotOpen;
  fState = kClosed;
  FreeBuffers();
  fFilled = fDelivered = 0;
  fError = kErrNotOpen;
  return fInner->CloseReading();
}

VError VRedundancyStream::LoadGroup() {
  int32_t got = 0;
  while (got < fGroupSize) {
    int32_t count = fGroupSize - got;
    VError result = fInner->GetData(fWork + got, count);
    got += std::max<int32_t>(count, 0);
    if (result != 0) return result;
    if (count <= 0) return kErrEndOfData;
  }
  bool swap = false;
  if (!MatchMagic(Raw32(fWork), kRedundancyGroupMagic, swap)) return kErrBadData;

  const int32_t capacity = fBlock.GetCapacity();
  auto blockAt = [&](int32_t i) { return fWork + 4 + int64_t(i) * fStride; };
  int32_t damaged = -1;
  for (int32_t i = 0; i < fGroupBlocks; ++i) {
    BlockOnMedia b = ParseBlock(blockAt(i), capacity);
    bool sound = b.recognised && b.used >= 0 && b.used <= capacity;
    if (sound) {
      uint8_t digest[VChecksumMD5::kDigestSize];
      std::memcpy(fBlock.GetPayload(), b.payload, size_t(capacity));
      fBlock.SetUsed(b.used);
      fBlock.SetIndex(b.index);
      fBlock.ComputeDigest(digest, b.magic);
      sound = std::memcmp(digest, b.digest, sizeof digest) == 0;
    }
    if (sound) continue;
    if (damaged >= 0) return kErrBadData;
    damaged = i;
  }

  int32_t restoredUsed = 0;
  if (damaged >= 0) {
    // The parity block must be intact to stand in for the damaged block.
    uint8_t* parity = blockAt(fGroupBlocks);
    bool paritySwap = false;
    if (!MatchMagic(Raw32(parity), kSecuredBlockMagic, paritySwap)) return kErrBadData;
    uint32_t lengthXor = Read32(parity + 4, paritySwap);
    uint8_t digest[VChecksumMD5::kDigestSize];
    VChecksumMD5 checksum;
    checksum.Update(parity + 8, capacity);
    checksum.Update(&lengthXor, 4);
    checksum.Final(digest);
    if (std::memcmp(digest, parity + 8 + capacity, sizeof digest) != 0) return kErrBadData;

    uint8_t* target = blockAt(damaged) + 8;
    std::memcpy(target, parity + 8, size_t(capacity));
    for (int32_t i = 0; i < fGroupBlocks; ++i) {
      if (i == damaged) continue;
      BlockOnMedia b = ParseBlock(blockAt(i), capacity);
      for (int32_t k = 0; k < capacity; ++k) target[k] ^= b.payload[k];
      lengthXor ^= uint32_t(b.used);
    }
    if (lengthXor > uint32_t(capacity)) return kErrBadData;
    restoredUsed = int32_t(lengthXor);
  }

  fFilled = fDelivered = 0;
  for (int32_t i = 0; i < fGroupBlocks; ++i) {
    const uint8_t* payload = blockAt(i) + 8;
    int32_t used = i == damaged ? restoredUsed : ParseBlock(blockAt(i), capacity).used;
    std::memcpy(fData + fFilled, payload, size_t(used));
    fFilled += used;
  }
  return 0;
}

VError VRedundancyStream::DoGetData(void* address, int32_t& count) {
  if (fState != kReading) {
    count = 0;
    return fState == kWriting ? kErrOpenForWriting : kErrNotOpen;
  }
  int32_t wanted = std::max<int32_t>(count, 0);
  uint8_t* target = static_cast<uint8_t*>(address);
  int32_t got = 0;
  VError result = 0;
  while (true) {
    int32_t n = std::min(fFilled - fDelivered, wanted - got);
    if (n > 0) {
      if (target != nullptr) std::memcpy(target + got, fData + fDelivered, size_t(n));
      fDelivered += n;
      got += n;
    }
    if (got >= wanted || result != 0) break;
    result = LoadGroup();
  }
  count = got;
  return result;
}

}  // namespace oldmosa
