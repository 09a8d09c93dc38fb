// Compressing stream: blocks of up to 32768 bytes through the host's block compressor.
#include "core/base/streams/VCompressStream.h"

#include <algorithm>
#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/BlockCompressor.h"
#include "core/base/streams/VChecksumMD5.h"
#include "core/base/streams/VPtrStream.h"

namespace oldmosa {

namespace {

constexpr int32_t kNoDigestsBit = 0x100;
constexpr int32_t kDigestSize = VChecksumMD5::kDigestSize;

void Free(uint8_t*& block) {
  if (block != nullptr) GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(block));
  block = nullptr;
}

}  // namespace

VCompressStream::VCompressStream(VStream* inner, int32_t method, bool digests)
    : fInner(inner), fMethod(method), fDigests(digests) {}

VCompressStream::~VCompressStream() {
  if (fState == kWriting && fError == 0) EmitBlock(true);
  FreeBuffers();
}

void VCompressStream::FreeBuffers() {
  Free(fPacked);
  Free(fPlain);
}

VError VCompressStream::Open(int state) {
  if (fState != kClosed) return kErrAlreadyOpen;
  if (fInner == nullptr) return kErrNothing;
  if (fPacked == nullptr) fPacked = reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtrClear(kPackedSize));
  if (fPlain == nullptr) fPlain = reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtrClear(kBlockSize));
  if (fPacked == nullptr || fPlain == nullptr) {
    FreeBuffers();
    return kErrMemory;
  }
  VError result = state == kWriting ? fInner->OpenWriting() : fInner->OpenReading();
  if (result != 0) {
    FreeBuffers();
    return result;
  }
  fPlainCount = fPlainLength = fPackedLength = 0;
  fHeaderCount = 0;
  fState = state;
  fError = 0;
  return 0;
}

VError VCompressStream::OpenWriting() { return Open(kWriting); }
VError VCompressStream::OpenReading() { return Open(kReading); }

VError VCompressStream::EmitBlock(bool final) {
  int32_t plainLength = fPlainCount;
  if (!final && plainLength < kBlockSize) return 0;
  uint32_t packedLength = CompressBlock(fMethod & 0xFF, fPlain, plainLength, fPacked);
  bool packed = packedLength != 0 && packedLength < uint32_t(plainLength);
  int32_t stored = packed ? int32_t(packedLength) : plainLength;
  const uint8_t* body = packed ? fPacked : fPlain;

  fInner->PutLong(int32_t(kCompressBlockMagic));
  fInner->PutLong((fMethod & ~kNoDigestsBit) | (fDigests ? 0 : kNoDigestsBit));
  fInner->PutLong(stored);
  fInner->PutLong(plainLength);
  if (fDigests) {
    uint8_t digest[kDigestSize];
    VChecksumMD5 checksum;
    checksum.Compute(fPlain, plainLength, digest);
    fInner->PutData(digest, kDigestSize);
    checksum.Compute(body, stored, digest);
    fInner->PutData(digest, kDigestSize);
  }
  VError result = fInner->PutData(body, stored);
  fPlainCount = 0;
  return result;
}

VError VCompressStream::DoPutData(const void* address, int32_t count) {
  if (fState != kWriting) return fState == kReading ? kErrOpenForReading : kErrNotOpen;
  if (fPlain == nullptr || fPacked == nullptr) return kErrNotOpen;
  const uint8_t* source = static_cast<const uint8_t*>(address);
  if (source == nullptr) return 0;
  VError result = 0;
  while (count > 0 && result == 0) {
    int32_t n = std::min(count, kBlockSize - fPlainCount);
    std::memcpy(fPlain + fPlainCount, source, size_t(n));
    fPlainCount += n;
    source += n;
    count -= n;
    result = EmitBlock(false);
  }
  return result;
}

VError VCompressStream::CloseWriting(bool) {
  if (fState == kReading) return kErrOpenForReading;
  if (fState == kClosed) return kErrNotOpen;
  VError result = fError;
  if (result == 0) result = EmitBlock(true);
  FreeBuffers();
  fState = kClosed;
  fError = kErrNotOpen;
  if (result != 0) return result;
  return fInner->CloseWriting(true);
}

VError VCompressStream::CloseReading() {
  if (fState == kWriting) return kErrOpenForWriting;
  if (fState == kClosed) return kErrNotOpen;
  FreeBuffers();
  fState = kClosed;
  fPlainCount = fPlainLength = 0;
  fError = kErrNotOpen;
  return fInner->CloseReading();
}

int32_t VCompressStream::Deliver(uint8_t* target, int32_t wanted) {
  int32_t n = std::min(fPlainLength - fPlainCount, wanted);
  if (n <= 0) return 0;
  if (target != nullptr) std::memcpy(target, fPlain + fPlainCount, size_t(n));
  fPlainCount += n;
  if (fPlainCount >= fPlainLength) fPlainCount = fPlainLength = fPackedLength = 0;
  return n;
}

VError VCompressStream::LoadBlock() {
  while (fHeaderCount < kHeaderSize) {
    int32_t n = kHeaderSize - fHeaderCount;
    VError result = fInner->GetData(fHeader + fHeaderCount, n);
    fHeaderCount = uint8_t(fHeaderCount + std::max<int32_t>(n, 0));
    if (fHeaderCount < kHeaderSize && (result != 0 || n <= 0)) return result != 0 ? result : VError(kErrEndOfData);
  }
  VPtrStream header(fHeader, kHeaderSize);
  header.OpenReading();
  uint32_t magic = uint32_t(header.ReadLong());
  if (magic == __builtin_bswap32(kCompressBlockMagic)) header.SetByteOrders(2, 1);
  else if (magic != kCompressBlockMagic) return kErrBadData;
  int32_t word = header.ReadLong();
  int32_t stored = header.ReadLong();
  int32_t plainLength = header.ReadLong();
  header.CloseReading();
  fHeaderCount = 0;
  fMethod = word & 0xFF;
  fDigests = (word & kNoDigestsBit) == 0;
  // Lengths are checked before anything is read into the buffers.
  if (plainLength < 0 || plainLength > kBlockSize || stored < 0 || stored > plainLength) return kErrBadData;

  uint8_t digests[2 * kDigestSize];
  if (fDigests) {
    int32_t n = 2 * kDigestSize;
    VError result = fInner->GetData(digests, n);
    if (result != 0) return result;
  }
  int32_t n = stored;
  VError result = fInner->GetData(fPacked, n);
  if (result != 0) return result;
  if (n != stored) return kErrEndOfData;

  uint8_t digest[kDigestSize];
  VChecksumMD5 checksum;
  if (stored == plainLength) {
    std::memcpy(fPlain, fPacked, size_t(stored));
  } else {
    if (fDigests) {
      checksum.Compute(fPacked, stored, digest);
      if (std::memcmp(digest, digests + kDigestSize, kDigestSize) != 0) return kErrBadData;
    }
    if (ExpandBlock(fMethod, fPacked, stored, fPlain, plainLength) != plainLength) return kErrBadData;
  }
  // Stored blocks are checked too: their digests cover the same plain bytes.
  if (fDigests) {
    checksum.Compute(fPlain, plainLength, digest);
    if (std::memcmp(digest, digests, kDigestSize) != 0) return kErrBadData;
    if (stored == plainLength && std::memcmp(digest, digests + kDigestSize, kDigestSize) != 0) return kErrBadData;
  }
  fPackedLength = stored;
  fPlainLength = plainLength;
  fPlainCount = 0;
  return 0;
}

VError VCompressStream::DoGetData(void* address, int32_t& count) {
  if (fState != kReading) {
    count = 0;
    return fState == kWriting ? kErrOpenForWriting : kErrNotOpen;
  }
  int32_t wanted = std::max<int32_t>(count, 0);
  uint8_t* target = static_cast<uint8_t*>(address);
  int32_t got = Deliver(target, wanted);
  VError result = 0;
  while (got < wanted && result == 0) {
    result = LoadBlock();
    if (result == 0) got += Deliver(target != nullptr ? target + got : nullptr, wanted - got);
  }
  count = got;
  return result;
}

}  // namespace oldmosa
