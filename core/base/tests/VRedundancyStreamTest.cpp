// Redundant block stream: group layout, round trips, repair of one damaged block per group.
#include "core/base/streams/VRedundancyStream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/tests/FilterStreamSupport.h"

namespace oldmosa {
namespace {

using streamtest::Bytes;
using streamtest::Le32;
using streamtest::RandomBytes;

constexpr size_t kBlock = 2048;
constexpr size_t kCapacity = 2024;

size_t BlockAt(size_t group, size_t block, int32_t n) { return group * (4 + (n + 1) * kBlock) + 4 + block * kBlock; }

Bytes Digest(const uint8_t* payload, uint32_t used) {
  VChecksumMD5 md5;
  uint8_t out[16];
  md5.Reset();
  md5.Update(payload, int32_t(kCapacity));
  md5.Update(&used, 4);
  md5.Final(out);
  return Bytes(out, out + 16);
}

Bytes Write(const Bytes& data, int32_t n, int32_t chunk = 1000) {
  return streamtest::WriteThrough<VRedundancyStream>(data, chunk, nullptr, n);
}

Bytes Read(const Bytes& media, size_t limit, VError& error, int32_t n, int32_t chunk = 777) {
  return streamtest::ReadThrough<VRedundancyStream>(media, limit, chunk, error, n);
}

TEST(VRedundancyStream, ThreeThousandBytesMakeOneGroupOfTwoBlocksAndParity) {
  Bytes data = RandomBytes(3000, 1);
  Bytes media = Write(data, 2);
  ASSERT_EQ(media.size(), 4 + 3 * kBlock);
  EXPECT_EQ(Le32(media, 0), kRedundancyGroupMagic);
  const uint32_t used[3] = {2024, 976, 2024 ^ 976};
  for (size_t b = 0; b < 3; ++b) {
    size_t at = BlockAt(0, b, 2);
    EXPECT_EQ(Le32(media, at), kSecuredBlockMagic) << b;
    EXPECT_EQ(Le32(media, at + 4), used[b]) << b;
    Bytes digest(media.begin() + long(at + 8 + kCapacity), media.begin() + long(at + kBlock));
    EXPECT_EQ(digest, Digest(media.data() + at + 8, used[b])) << b;
  }
  EXPECT_EQ(used[2], 1080u);
  const uint8_t* p1 = media.data() + BlockAt(0, 0, 2) + 8;
  const uint8_t* p2 = media.data() + BlockAt(0, 1, 2) + 8;
  const uint8_t* parity = media.data() + BlockAt(0, 2, 2) + 8;
  EXPECT_EQ(0, std::memcmp(p1, data.data(), kCapacity));
  EXPECT_EQ(0, std::memcmp(p2, data.data() + kCapacity, 976));
  // The last block's padding still holds what the work buffer had from the block before.
  EXPECT_EQ(0, std::memcmp(p2 + 976, data.data() + 976, kCapacity - 976));
  for (size_t i = 0; i < kCapacity; ++i) ASSERT_EQ(parity[i], uint8_t(p1[i] ^ p2[i])) << i;
}

TEST(VRedundancyStream, NothingWrittenStillMakesAWholeGroup) {
  Bytes media = Write({}, 2);
  ASSERT_EQ(media.size(), 4 + 3 * kBlock);
  for (size_t b = 0; b < 3; ++b) {
    EXPECT_EQ(Le32(media, BlockAt(0, b, 2)), kSecuredBlockMagic);
    EXPECT_EQ(Le32(media, BlockAt(0, b, 2) + 4), 0u);
  }
  VError error;
  EXPECT_TRUE(Read(media, 10, error, 2).empty());
  EXPECT_EQ(error, kErrEndOfData);
}

TEST(VRedundancyStream, RoundTrips) {
  struct Case {
    int32_t n;
    size_t size;
    int32_t writeChunk, readChunk;
  } cases[] = {{1, 1, 1, 1},          {1, kCapacity, 100, 5000},   {2, kCapacity * 2, 2024, 2024},
               {3, 10000, 1, 333},    {2, kCapacity * 4 + 1, 4049, 1}, {5, 70000, 65536, 65536}};
  for (const Case& c : cases) {
    Bytes data = RandomBytes(c.size, uint32_t(c.size));
    Bytes media = Write(data, c.n, c.writeChunk);
    EXPECT_EQ(media.size() % (4 + (c.n + 1) * kBlock), 0u) << c.size;
    VError error;
    Bytes back = Read(media, c.size + 100, error, c.n, c.readChunk);
    EXPECT_EQ(error, kErrEndOfData) << c.size;  // the data ends before what was asked
    EXPECT_EQ(back, data) << "n=" << c.n << " size=" << c.size;
  }
}

TEST(VRedundancyStream, OneDamagedBlockPerGroupIsRestoredTwoAreRefused) {
  const int32_t n = 3;
  Bytes data = RandomBytes(kCapacity * 5 + 100, 7);  // two groups
  const Bytes media = Write(data, n);
  ASSERT_EQ(media.size(), 2 * (4 + 4 * kBlock));
  struct Case {
    const char* what;
    std::vector<size_t> flips;  // offsets of bytes to invert
    VError expected;
  } cases[] = {
      {"payload", {BlockAt(0, 1, n) + 8 + 500}, 0},
      {"used length", {BlockAt(0, 0, n) + 4}, 0},
      {"block magic", {BlockAt(1, 2, n) + 1}, 0},
      {"digest", {BlockAt(1, 0, n) + 8 + kCapacity + 3}, 0},
      {"parity only", {BlockAt(0, 3, n) + 100}, 0},
      {"one block in each group", {BlockAt(0, 2, n) + 9, BlockAt(1, 1, n) + 2000}, 0},
      {"last block's padding", {BlockAt(1, 1, n) + 8 + 2020}, 0},
      {"two blocks of one group", {BlockAt(0, 0, n) + 20, BlockAt(0, 2, n) + 20}, kErrBadData},
      {"block and parity", {BlockAt(1, 0, n) + 20, BlockAt(1, 3, n) + 30}, kErrBadData},
      {"group magic", {BlockAt(1, 0, n) - 4}, kErrBadData},
  };
  for (const Case& c : cases) {
    Bytes damaged = media;
    for (size_t at : c.flips) damaged[at] ^= 0xFF;
    VError error;
    Bytes back = Read(damaged, data.size(), error, n);
    EXPECT_EQ(error, c.expected) << c.what;
    if (c.expected == 0) EXPECT_EQ(back, data) << c.what;
    else EXPECT_LT(back.size(), data.size()) << c.what;
  }
}

TEST(VRedundancyStream, ReadsGroupsWrittenInTheOtherByteOrder) {
  Bytes data = RandomBytes(5000, 3);
  streamtest::MemoryMedia media;
  media.stream->SetByteOrders(2, 1);
  VRedundancyStream writer(media.stream.get(), 2);
  ASSERT_EQ(writer.OpenWriting(), 0);
  ASSERT_EQ(writer.PutData(data.data(), int32_t(data.size())), 0);
  ASSERT_EQ(writer.CloseWriting(true), 0);
  Bytes bytes = media.Contents();
  EXPECT_EQ(Le32(bytes, 0), __builtin_bswap32(kRedundancyGroupMagic));
  VError error;
  EXPECT_EQ(Read(bytes, data.size(), error, 2), data);
  EXPECT_EQ(error, 0);
}

TEST(VRedundancyStream, LifeCycleErrors) {
  VRedundancyStream orphan(nullptr, 2);
  EXPECT_EQ(orphan.OpenWriting(), kErrNothing);
  EXPECT_EQ(orphan.OpenReading(), kErrNothing);
  EXPECT_EQ(orphan.CloseReading(), kErrNotOpen);
  EXPECT_EQ(orphan.CloseWriting(true), kErrNotOpen);

  streamtest::MemoryMedia media;
  VRedundancyStream none(media.stream.get(), 0);
  EXPECT_EQ(none.OpenWriting(), kErrMemory);

  VRedundancyStream s(media.stream.get(), 2);
  ASSERT_EQ(s.OpenWriting(), 0);
  EXPECT_EQ(s.OpenReading(), kErrAlreadyOpen);
  EXPECT_EQ(s.CloseReading(), kErrOpenForWriting);
  uint8_t byte = 0;
  int32_t one = 1;
  EXPECT_EQ(s.DoGetData(&byte, one), kErrOpenForWriting);
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.SetPos(0), kErrNotImplemented);
  EXPECT_EQ(s.PutData("x", 1), 0);
  EXPECT_EQ(s.CloseWriting(true), 0);
  EXPECT_EQ(s.PutData("x", 1), kErrNotOpen);

  ASSERT_EQ(s.OpenReading(), 0);
  EXPECT_EQ(s.CloseWriting(true), kErrOpenForReading);
  EXPECT_EQ(s.DoPutData("x", 1), kErrOpenForReading);
  EXPECT_EQ(s.ReadByte(), 'x');
  EXPECT_EQ(s.CloseReading(), 0);
}

}  // namespace
}  // namespace oldmosa
