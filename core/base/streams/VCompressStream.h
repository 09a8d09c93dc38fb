// Filter stream that compresses what is written into it, block by block, through the
// host's block compressor (BlockCompressor.h), and expands it again on reading.
//
// Each block: magic 'Comp' (4), method word (4: bits 0-7 the method, bit 8 set when no
// digests follow), stored length S (4), uncompressed length U (4, at most 32768), then
// with digests the MD5 of the U plain bytes and the MD5 of the S stored bytes (16 each),
// then the body: compressed bytes when S < U, else the U plain bytes. Every stream ends
// with a block holding what remained at the close, possibly none.
#pragma once

#include "core/base/streams/VStream.h"

namespace oldmosa {

constexpr uint32_t kCompressBlockMagic = 0x436F6D70;  // 'Comp'

class VCompressStream : public VStream {
 public:
  static constexpr int32_t kBlockSize = 32768;
  static constexpr int32_t kPackedSize = 65536;

  // The inner stream is not owned; the low byte of `method` goes to the compressor.
  VCompressStream(VStream* inner, int32_t method, bool digests);
  // While writing, the last block goes to the inner stream (which stays open).
  ~VCompressStream() override;

  VError OpenReading() override;
  VError OpenWriting() override;
  VError CloseReading() override;
  // Writes the last block; the trim flag is not used.
  VError CloseWriting(bool trim) override;
  VError DoPutData(const void* address, int32_t count) override;
  VError DoGetData(void* address, int32_t& count) override;
  int32_t GetSize() override { return kErrNotImplemented; }
  int32_t GetPos() override { return kErrNotImplemented; }
  VError SetSize(int32_t) override { return kErrNotImplemented; }
  VError SetPos(int32_t) override { return kErrNotImplemented; }
  VError SetPosByOffset(int32_t) override { return kErrNotImplemented; }
  int32_t FindByte(uint8_t) override { return 0; }
  int32_t FindWord(uint16_t) override { return 0; }
  int32_t FindLong(uint32_t) override { return 0; }

 private:
  enum { kClosed = 0, kReading = 1, kWriting = 2 };
  static constexpr int kHeaderSize = 16;

  VError Open(int state);
  // Writes the gathered bytes as a block when the buffer is full or `final` is set.
  VError EmitBlock(bool final);
  // Reads the next block's header and body and checks them into the plain buffer.
  VError LoadBlock();
  int32_t Deliver(uint8_t* target, int32_t wanted);
  void FreeBuffers();

  VStream* fInner;
  int32_t fMethod;
  bool fDigests;
  uint8_t* fPacked = nullptr;
  int32_t fPackedOffset = 0;
  int32_t fPackedCapacity = kBlockSize;
  uint8_t* fPlain = nullptr;
  int32_t fPlainCount = 0;  // writing: bytes gathered; reading: bytes of the block delivered
  int32_t fBlockSizeField = kBlockSize;
  int32_t fState = kClosed;
  int32_t fPackedLength = 0;
  int32_t fPlainLength = 0;  // reading: 0 when no block is pending
  uint8_t fHeader[kHeaderSize] = {};
  uint8_t fHeaderCount = 0;
};

}  // namespace oldmosa
