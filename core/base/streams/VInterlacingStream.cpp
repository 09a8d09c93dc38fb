// Interlacing stream: blocks of a group spread over its slots by a fixed step.
#include "core/base/streams/VInterlacingStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

namespace {

uint8_t* NewCleared(int32_t size) {
  return reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtrClear(size));
}

void Free(uint8_t*& block) {
  if (block != nullptr) GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(block));
  block = nullptr;
}

}  // namespace

VInterlacingStream::VInterlacingStream(VStream* inner, int32_t step)
    : fInner(inner), fStep(step), fSlots(step >= 0 && step <= (INT32_MAX - 1) / 3 ? 3 * step + 1 : 0) {}

VInterlacingStream::~VInterlacingStream() { FreeBuffers(); }

void VInterlacingStream::FreeBuffers() {
  Free(fGroup);
  Free(fReorder);
  Free(fBlock);
}

int32_t VInterlacingStream::NextSlot(int32_t slot, int32_t step, int32_t slots) {
  int64_t next = int64_t(slot) + step;
  return int32_t(next >= slots ? next - slots : next);
}

VError VInterlacingStream::Open(int state) {
  if (fState != kClosed) return kErrAlreadyOpen;
  if (fInner == nullptr) return kErrNothing;
  // A step too large for a group of 32-bit size cannot be laid out.
  if (fSlots <= 0 || int64_t(fSlots) * kBlockSize > INT32_MAX) return kErrMemory;
  fGroupBytes = fSlots * kBlockSize;
  if (fGroup == nullptr) fGroup = NewCleared(fGroupBytes);
  if (fReorder == nullptr) fReorder = NewCleared(fGroupBytes);
  if (fBlock == nullptr) fBlock = NewCleared(kBlockSize);
  if (fGroup == nullptr || fReorder == nullptr || fBlock == nullptr) {
    FreeBuffers();
    return kErrMemory;
  }
  VError result = state == kWriting ? fInner->OpenWriting() : fInner->OpenReading();
  if (result != 0) {
    FreeBuffers();
    return result;
  }
  fSlot = fPlaced = fReadPos = fBlockFill = fGroupCounter = 0;
  fState = state;
  fError = 0;
  return 0;
}

VError VInterlacingStream::OpenWriting() { return Open(kWriting); }
VError VInterlacingStream::OpenReading() { return Open(kReading); }

VError VInterlacingStream::PlaceBlock(bool final) {
  if (!final && fBlockFill < kBlockSize) return 0;
  int32_t length = final ? fBlockFill : kBlockSize;
  std::memcpy(fGroup + int64_t(fSlot) * kBlockSize, fBlock, size_t(length));
  ++fPlaced;
  if (!final && fPlaced < fSlots) {
    fSlot = NextSlot(fSlot, fStep, fSlots);
    fBlockFill = 0;
    return 0;
  }
  ++fGroupCounter;
  fInner->PutLong(int32_t(kInterlacingMagic));
  fInner->PutLong(fGroupCounter);
  fInner->PutLong((fPlaced - 1) * kBlockSize + (final ? fBlockFill : kBlockSize));
  VError result = fInner->PutData(fGroup, fGroupBytes);
  std::memset(fGroup, 0, size_t(fGroupBytes));
  fSlot = fPlaced = fBlockFill = 0;
  return result;
}

VError VInterlacingStream::DoPutData(const void* address, int32_t count) {
  if (fState != kWriting) return fState == kReading ? kErrOpenForReading : kErrNotOpen;
  const uint8_t* source = static_cast<const uint8_t*>(address);
  if (source == nullptr) return 0;
  VError result = 0;
  while (count > 0 && result == 0) {
    int32_t n = std::min(count, kBlockSize - fBlockFill);
    std::memcpy(fBlock + fBlockFill, source, size_t(n));
    fBlockFill += n;
    source += n;
    count -= n;
    result = PlaceBlock(false);
  }
  return result;
}

VError VInterlacingStream::CloseWriting(bool) {
  if (fState == kReading) return kErrOpenForReading;
  if (fState == kClosed) return kErrNotOpen;
  VError result = fError;
  if (result == 0) result = PlaceBlock(true);
  FreeBuffers();
  fState = kClosed;
  fError = kErrNotOpen;
  if (result != 0) return result;
  return fInner->CloseWriting(true);
}

VError VInterlacingStream::CloseReading() {
  if (fState == kWriting) return kErrOpenForWriting;
  if (fState == kClosed) return kErrNotOpen;
  FreeBuffers();
  fState = kClosed;
  fError = kErrNotOpen;
  return fInner->CloseReading();
}

VError VInterlacingStream::LoadGroup() {
  fPlaced = fReadPos = 0;
  uint32_t magic = uint32_t(fInner->ReadLong());
  bool known = true;
  if (magic == __builtin_bswap32(kInterlacingMagic)) fInner->SetByteOrders(2, 1);
  else if (magic != kInterlacingMagic) known = false;
  fInner->ReadLong();  // group number, not checked
  int32_t dataBytes = fInner->ReadLong();
  int32_t got = fGroupBytes;
  fInner->GetData(fGroup, got);
  if (fInner->GetError() != 0) return fInner->GetError();
  // A group that is not ours, or that claims more data than its slots hold, is damage.
  if (!known || dataBytes < 0 || dataBytes > fGroupBytes || got != fGroupBytes) return kErrBadData;

  int32_t left = dataBytes;
  int32_t slot = 0;
  for (int32_t i = 0; i < fSlots && left > 0; ++i) {
    std::memcpy(fReorder + int64_t(i) * kBlockSize, fGroup + int64_t(slot) * kBlockSize, kBlockSize);
    left -= std::min(left, kBlockSize);
    slot = NextSlot(slot, fStep, fSlots);
  }
  std::memcpy(fGroup, fReorder, size_t(fGroupBytes));
  fPlaced = dataBytes;
  return 0;
}

VError VInterlacingStream::DoGetData(void* address, int32_t& count) {
  if (fState != kReading) {
    count = 0;
    return fState == kWriting ? kErrOpenForWriting : kErrNotOpen;
  }
  int32_t wanted = std::max<int32_t>(count, 0);
  uint8_t* target = static_cast<uint8_t*>(address);
  int32_t got = 0;
  VError result = 0;
  while (got < wanted && result == 0) {
    if (fReadPos >= fPlaced) {
      result = LoadGroup();
      continue;
    }
    int32_t n = std::min(fPlaced - fReadPos, wanted - got);
    if (target != nullptr) std::memcpy(target + got, fGroup + fReadPos, size_t(n));
    fReadPos += n;
    got += n;
  }
  count = got;
  return result;
}

}  // namespace oldmosa
