// Interlacing stream: slot order, group layout, round trips, damaged group headers.
#include "core/base/streams/VInterlacingStream.h"

#include <gtest/gtest.h>

#include "core/base/tests/FilterStreamSupport.h"

namespace oldmosa {
namespace {

using streamtest::Bytes;
using streamtest::Le32;
using streamtest::RandomBytes;

constexpr size_t kBlock = 2048;

size_t GroupSize(int32_t k) { return 12 + (3 * size_t(k) + 1) * kBlock; }

Bytes Write(const Bytes& data, int32_t k, int32_t chunk = 1500) {
  return streamtest::WriteThrough<VInterlacingStream>(data, chunk, nullptr, k);
}

Bytes Read(const Bytes& media, size_t limit, VError& error, int32_t k, int32_t chunk = 999) {
  return streamtest::ReadThrough<VInterlacingStream>(media, limit, chunk, error, k);
}

TEST(VInterlacingStream, SlotSequenceVisitsEverySlotOnce) {
  std::vector<int32_t> order;
  for (int32_t i = 0, s = 0; i < 7; ++i, s = VInterlacingStream::NextSlot(s, 2, 7)) order.push_back(s);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 4, 6, 1, 3, 5}));
  for (int32_t k : {0, 1, 3, 10}) {
    int32_t slots = 3 * k + 1;
    std::vector<bool> seen(size_t(slots), false);
    for (int32_t i = 0, s = 0; i < slots; ++i, s = VInterlacingStream::NextSlot(s, k, slots)) {
      ASSERT_GE(s, 0);
      ASSERT_LT(s, slots);
      EXPECT_FALSE(seen[size_t(s)]) << k;
      seen[size_t(s)] = true;
    }
  }
}

TEST(VInterlacingStream, SevenFullBlocksWithStepTwo) {
  Bytes data(7 * kBlock);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i / kBlock + 1);
  Bytes media = Write(data, 2);
  ASSERT_EQ(media.size(), 2 * GroupSize(2));  // the close adds a group of 0 data bytes
  EXPECT_EQ(Le32(media, 0), kInterlacingMagic);
  EXPECT_EQ(Le32(media, 4), 1u);
  EXPECT_EQ(Le32(media, 8), 7 * kBlock);
  const size_t slotOf[7] = {0, 2, 4, 6, 1, 3, 5};
  for (size_t i = 0; i < 7; ++i) {
    size_t at = 12 + slotOf[i] * kBlock;
    EXPECT_EQ(media[at], i + 1) << i;
    EXPECT_EQ(media[at + kBlock - 1], i + 1) << i;
  }
  size_t second = GroupSize(2);
  EXPECT_EQ(Le32(media, second), kInterlacingMagic);
  EXPECT_EQ(Le32(media, second + 4), 2u);
  EXPECT_EQ(Le32(media, second + 8), 0u);
  VError error;
  EXPECT_EQ(Read(media, data.size() + 1, error, 2), data);
  EXPECT_EQ(error, kErrEndOfData);
}

TEST(VInterlacingStream, ShortLastBlockAndEmptySlotsAreZero) {
  Bytes data = RandomBytes(5000, 5);
  Bytes media = Write(data, 1);
  ASSERT_EQ(media.size(), GroupSize(1));
  EXPECT_EQ(Le32(media, 8), 5000u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), media.begin() + 12));  // k = 1: slots in order
  EXPECT_TRUE(std::all_of(media.begin() + 12 + 5000, media.end(), [](uint8_t b) { return b == 0; }));
  VError error;
  EXPECT_EQ(Read(media, 5000, error, 1), data);
  EXPECT_EQ(error, 0);
}

TEST(VInterlacingStream, RoundTrips) {
  struct Case {
    int32_t k;
    size_t size;
    int32_t writeChunk, readChunk;
  } cases[] = {{0, 0, 1, 1},       {0, 4097, 100, 7},    {1, 8192, 8192, 8192},
               {2, 14336, 1, 5000}, {3, 100000, 65536, 3}, {5, 33000, 2047, 2049}};
  for (const Case& c : cases) {
    Bytes data = RandomBytes(c.size, uint32_t(c.size + 1));
    Bytes media = Write(data, c.k, c.writeChunk);
    EXPECT_EQ(media.size() % GroupSize(c.k), 0u);
    VError error;
    Bytes back = Read(media, c.size + 10, error, c.k, c.readChunk);
    EXPECT_EQ(error, kErrEndOfData);
    EXPECT_EQ(back, data) << "k=" << c.k << " size=" << c.size;
  }
}

TEST(VInterlacingStream, DamagedGroupHeadersAreRefusedWithoutOverReading) {
  Bytes data = RandomBytes(3 * kBlock + 10, 9);
  const Bytes media = Write(data, 1);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"data bytes beyond the slots", 8, uint32_t(4 * kBlock + 1)},
      {"huge data bytes", 8, 0x7FFFFFFF},
      {"negative data bytes", 8, 0xFFFFFFF0},
      {"unknown magic", 0, 0x12345678},
  };
  for (const Case& c : cases) {
    Bytes damaged = media;
    std::memcpy(damaged.data() + c.at, &c.value, 4);
    VError error;
    Bytes back = Read(damaged, data.size(), error, 1);
    EXPECT_EQ(error, kErrBadData) << c.what;
    EXPECT_TRUE(back.empty()) << c.what;
  }
  // A cut group ends with the media's end-of-data error.
  Bytes cut(media.begin(), media.end() - 1);
  VError error;
  Read(cut, data.size(), error, 1);
  EXPECT_EQ(error, kErrEndOfData);
}

TEST(VInterlacingStream, ReadsGroupsWrittenInTheOtherByteOrder) {
  Bytes data = RandomBytes(9000, 11);
  streamtest::MemoryMedia media;
  media.stream->SetByteOrders(2, 1);
  VInterlacingStream writer(media.stream.get(), 2);
  ASSERT_EQ(writer.OpenWriting(), 0);
  ASSERT_EQ(writer.PutData(data.data(), int32_t(data.size())), 0);
  ASSERT_EQ(writer.CloseWriting(true), 0);
  Bytes bytes = media.Contents();
  EXPECT_EQ(Le32(bytes, 0), __builtin_bswap32(kInterlacingMagic));
  VError error;
  EXPECT_EQ(Read(bytes, data.size(), error, 2), data);
  EXPECT_EQ(error, 0);
}

TEST(VInterlacingStream, LifeCycleErrors) {
  VInterlacingStream orphan(nullptr, 1);
  EXPECT_EQ(orphan.OpenReading(), kErrNothing);
  EXPECT_EQ(orphan.CloseWriting(true), kErrNotOpen);
  EXPECT_EQ(orphan.CloseReading(), kErrNotOpen);
  uint8_t b = 0;
  int32_t one = 1;
  EXPECT_EQ(orphan.DoGetData(&b, one), kErrNotOpen);
  EXPECT_EQ(orphan.DoPutData(&b, 1), kErrNotOpen);

  streamtest::MemoryMedia media;
  VInterlacingStream negative(media.stream.get(), -1);
  EXPECT_EQ(negative.OpenWriting(), kErrMemory);
  VInterlacingStream huge(media.stream.get(), 1 << 28);
  EXPECT_EQ(huge.OpenWriting(), kErrMemory);

  VInterlacingStream s(media.stream.get(), 1);
  ASSERT_EQ(s.OpenWriting(), 0);
  EXPECT_EQ(s.OpenWriting(), kErrAlreadyOpen);
  EXPECT_EQ(s.CloseReading(), kErrOpenForWriting);
  EXPECT_EQ(s.DoGetData(&b, one), kErrOpenForWriting);
  EXPECT_EQ(s.CloseWriting(true), 0);
  ASSERT_EQ(s.OpenReading(), 0);
  EXPECT_EQ(s.CloseWriting(true), kErrOpenForReading);
  EXPECT_EQ(s.DoPutData(&b, 1), kErrOpenForReading);
  EXPECT_EQ(s.CloseReading(), 0);
}

}  // namespace
}  // namespace oldmosa
