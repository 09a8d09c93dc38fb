// Compressing stream: block layout, round trips, damaged blocks, the other byte order.
#include "core/base/streams/VCompressStream.h"

#include <gtest/gtest.h>

#include "core/base/streams/BlockCompressor.h"
#include "core/base/streams/VChecksumMD5.h"
#include "core/base/tests/FilterStreamSupport.h"

namespace oldmosa {
namespace {

using streamtest::Bytes;
using streamtest::Le32;
using streamtest::PatternBytes;
using streamtest::RandomBytes;

// Run-length pairs (count 1-255, byte): enough of a codec to tell stored from packed blocks.
struct RunLengthCompressor : IBlockCompressor {
  std::vector<int32_t> methods;
  uint32_t Compress(int32_t method, const void* source, int32_t length, void* destination) override {
    methods.push_back(method);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    uint32_t out = 0;
    for (int32_t i = 0; i < length;) {
      int32_t run = 1;
      while (i + run < length && run < 255 && s[i + run] == s[i]) ++run;
      if (out + 2 > uint32_t(kCompressedBlockRoom)) return 0;
      d[out++] = uint8_t(run);
      d[out++] = s[i];
      i += run;
    }
    return out;
  }
  int32_t Expand(int32_t, const void* source, int32_t length, void* destination, int32_t expected) override {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    int32_t out = 0;
    for (int32_t i = 0; i + 1 < length; i += 2) {
      if (out + s[i] > expected) return 0;
      std::memset(d + out, s[i + 1], s[i]);
      out += s[i];
    }
    return out;
  }
};

class VCompressStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { SetBlockCompressor(&compressor); }
  void TearDown() override { SetBlockCompressor(nullptr); }
  RunLengthCompressor compressor;
};

Bytes Write(const Bytes& data, int32_t method, bool digests, int32_t chunk = 5000) {
  return streamtest::WriteThrough<VCompressStream>(data, chunk, nullptr, method, digests);
}

Bytes Read(const Bytes& media, size_t limit, VError& error, int32_t chunk = 4096) {
  return streamtest::ReadThrough<VCompressStream>(media, limit, chunk, error, 0, true);
}

Bytes Md5(const uint8_t* p, size_t n) {
  uint8_t out[16];
  VChecksumMD5().Compute(p, int32_t(n), out);
  return Bytes(out, out + 16);
}

Bytes Runs(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i / 1000);
  return b;
}

TEST_F(VCompressStreamTest, NothingWrittenGivesOneEmptyBlock) {
  Bytes withDigests = Write({}, 1, true);
  ASSERT_EQ(withDigests.size(), 48u);
  EXPECT_EQ(Le32(withDigests, 0), kCompressBlockMagic);
  EXPECT_EQ(Le32(withDigests, 4), 1u);
  EXPECT_EQ(Le32(withDigests, 8), 0u);
  EXPECT_EQ(Le32(withDigests, 12), 0u);
  Bytes empty = Md5(nullptr, 0);
  EXPECT_EQ(Bytes(withDigests.begin() + 16, withDigests.begin() + 32), empty);
  EXPECT_EQ(Bytes(withDigests.begin() + 32, withDigests.end()), empty);

  Bytes plain = Write({}, 0x201, false);
  ASSERT_EQ(plain.size(), 16u);
  EXPECT_EQ(Le32(plain, 4), 0x301u);  // method bits kept, bit 8: no digests
  VError error;
  EXPECT_TRUE(Read(plain, 1, error).empty());
  EXPECT_EQ(error, kErrEndOfData);
}

TEST_F(VCompressStreamTest, BlockLayoutOfPackedAndStoredData) {
  // A full block of runs packs; the close adds an empty stored block.
  Bytes runs = Runs(32768);
  Bytes media = Write(runs, 0x102, true);
  ASSERT_FALSE(compressor.methods.empty());
  EXPECT_EQ(compressor.methods.front(), 2);  // only the low byte reaches the compressor
  uint32_t packed = Le32(media, 8);
  EXPECT_EQ(Le32(media, 4), 2u);
  EXPECT_EQ(Le32(media, 12), 32768u);
  EXPECT_LT(packed, 32768u);
  EXPECT_EQ(Bytes(media.begin() + 16, media.begin() + 32), Md5(runs.data(), runs.size()));
  EXPECT_EQ(Bytes(media.begin() + 32, media.begin() + 48), Md5(media.data() + 48, packed));
  size_t second = 48 + packed;
  ASSERT_EQ(media.size(), second + 48);
  EXPECT_EQ(Le32(media, second + 8), 0u);

  // Data that does not pack is stored as it is, with the plain digest twice.
  Bytes noise = RandomBytes(1000, 2);
  Bytes stored = Write(noise, 0, true);
  ASSERT_EQ(stored.size(), 48 + 1000u);
  EXPECT_EQ(Le32(stored, 8), 1000u);
  EXPECT_EQ(Le32(stored, 12), 1000u);
  EXPECT_EQ(Bytes(stored.begin() + 16, stored.begin() + 32), Bytes(stored.begin() + 32, stored.begin() + 48));
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), stored.begin() + 48));
}

TEST_F(VCompressStreamTest, RoundTrips) {
  struct Case {
    const char* what;
    Bytes data;
    bool digests;
    int32_t writeChunk, readChunk;
  } cases[] = {
      {"one byte", Bytes{7}, true, 1, 1},
      {"runs, several blocks", Runs(100000), true, 7000, 65536},
      {"runs without digests", Runs(70000), false, 32768, 1},
      {"noise", RandomBytes(40000, 4), true, 40000, 999},
      {"noise without digests", RandomBytes(32769, 5), false, 3, 32768},
      {"text", PatternBytes(65536), true, 65536, 333},
  };
  for (const Case& c : cases) {
    Bytes media = Write(c.data, 0, c.digests, c.writeChunk);
    VError error;
    Bytes back = Read(media, c.data.size() + 5, error, c.readChunk);
    EXPECT_EQ(error, kErrEndOfData) << c.what;
    EXPECT_EQ(back, c.data) << c.what;
  }
  // Without a compressor every block is stored, and still reads back.
  SetBlockCompressor(nullptr);
  Bytes runs = Runs(50000);
  Bytes media = Write(runs, 0, true);
  EXPECT_EQ(Le32(media, 8), 32768u);
  VError error;
  EXPECT_EQ(Read(media, runs.size(), error), runs);
  EXPECT_EQ(error, 0);
}

TEST_F(VCompressStreamTest, DamageIsBadData) {
  Bytes runs = Runs(20000);
  const Bytes packed = Write(runs, 0, true);
  const Bytes stored = Write(RandomBytes(3000, 6), 0, true);
  const uint32_t packedLength = Le32(packed, 8);
  struct Case {
    const char* what;
    const Bytes* media;
    size_t at;
  } cases[] = {
      {"magic", &packed, 1},
      {"plain digest", &packed, 20},
      {"stored digest", &packed, 40},
      {"packed body", &packed, 48 + packedLength / 2},
      {"last packed byte", &packed, 48 + packedLength - 1},
      {"stored body", &stored, 48 + 1500},
      {"stored block's digest", &stored, 16},
      {"uncompressed length", &packed, 13},
  };
  for (const Case& c : cases) {
    Bytes damaged = *c.media;
    damaged[c.at] ^= 0x01;
    VError error;
    Bytes back = Read(damaged, 100000, error);
    EXPECT_EQ(error, kErrBadData) << c.what;
    EXPECT_TRUE(back.empty()) << c.what;
  }
  // Lengths that do not fit the buffers are refused before anything is read into them.
  for (uint32_t bad : {32769u, 0x7FFFFFFFu, 0x80000000u}) {
    Bytes damaged = packed;
    std::memcpy(damaged.data() + 12, &bad, 4);
    VError error;
    Read(damaged, 10, error);
    EXPECT_EQ(error, kErrBadData) << bad;
    damaged = stored;
    std::memcpy(damaged.data() + 8, &bad, 4);  // stored length above the plain length
    Read(damaged, 10, error);
    EXPECT_EQ(error, kErrBadData) << bad;
  }
  // A header cut short is the end of the data.
  VError error;
  Read(Bytes(packed.begin(), packed.begin() + 10), 10, error);
  EXPECT_EQ(error, kErrEndOfData);
}

TEST_F(VCompressStreamTest, ReadsBlocksWrittenInTheOtherByteOrder) {
  Bytes data = Runs(40000);
  streamtest::MemoryMedia media;
  media.stream->SetByteOrders(2, 1);
  {
    VCompressStream writer(media.stream.get(), 0, true);
    ASSERT_EQ(writer.OpenWriting(), 0);
    ASSERT_EQ(writer.PutData(data.data(), int32_t(data.size())), 0);
    ASSERT_EQ(writer.CloseWriting(true), 0);
  }
  Bytes bytes = media.Contents();
  EXPECT_EQ(Le32(bytes, 0), __builtin_bswap32(kCompressBlockMagic));
  VError error;
  EXPECT_EQ(Read(bytes, data.size(), error), data);
  EXPECT_EQ(error, 0);
}

TEST_F(VCompressStreamTest, DestructionWritesTheLastBlock) {
  streamtest::MemoryMedia target;
  {
    VCompressStream writer(target.stream.get(), 0, false);
    ASSERT_EQ(writer.OpenWriting(), 0);
    ASSERT_EQ(writer.PutData("hello", 5), 0);
  }
  // The inner stream stays open for its owner to close.
  ASSERT_EQ(target.stream->CloseWriting(true), 0);
  Bytes bytes = target.Contents();
  ASSERT_EQ(bytes.size(), 16 + 5u);
  EXPECT_EQ(Le32(bytes, 12), 5u);
}

TEST_F(VCompressStreamTest, LifeCycleErrors) {
  VCompressStream orphan(nullptr, 0, true);
  EXPECT_EQ(orphan.OpenWriting(), kErrNothing);
  EXPECT_EQ(orphan.CloseReading(), kErrNotOpen);
  EXPECT_EQ(orphan.CloseWriting(true), kErrNotOpen);
  EXPECT_EQ(orphan.GetSize(), kErrNotImplemented);
  EXPECT_EQ(orphan.SetPos(3), kErrNotImplemented);
  EXPECT_EQ(orphan.FindByte(0), 0);

  streamtest::MemoryMedia media;
  VCompressStream s(media.stream.get(), 0, true);
  ASSERT_EQ(s.OpenWriting(), 0);
  EXPECT_EQ(s.OpenReading(), kErrAlreadyOpen);
  EXPECT_EQ(s.CloseReading(), kErrOpenForWriting);
  EXPECT_EQ(s.CloseWriting(true), 0);
  ASSERT_EQ(s.OpenReading(), 0);
  EXPECT_EQ(s.CloseWriting(true), kErrOpenForReading);
  EXPECT_EQ(s.DoPutData("x", 1), kErrOpenForReading);
  EXPECT_EQ(s.CloseReading(), 0);
}

}  // namespace
}  // namespace oldmosa
