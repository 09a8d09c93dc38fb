// LZSS codec: exact streams for the smallest inputs, round trips, limits, damaged input.
#include "language/commands/data/codecs/LZSSCodec.h"

#include <gtest/gtest.h>

#include "language/commands/data/tests/CodecTestData.h"

namespace {

using codectest::Bytes;

Bytes Compress(const Bytes& in) {
  Bytes out(in.size() * 2 + 64);
  int32_t n = CompressLZSS(in.data(), out.data(), int32_t(in.size()), int32_t(out.size()));
  EXPECT_GT(n, 0);
  out.resize(size_t(std::max(n, 0)));
  return out;
}

Bytes Expand(const Bytes& packed, size_t length, int32_t* result = nullptr) {
  Bytes out(length);
  int32_t n = ExpandLZSS(packed.data(), out.data(), int32_t(length), int32_t(packed.size()));
  if (result != nullptr) *result = n;
  else EXPECT_EQ(n, int32_t(length));
  return out;
}

// Reads the stream's bits most significant first.
struct Bits {
  const Bytes& b;
  size_t pos = 0;
  uint32_t Get(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++pos) v = (v << 1) | ((pos / 8 < b.size() ? b[pos / 8] >> (7 - pos % 8) : 0) & 1);
    return v;
  }
};

TEST(LZSSCodec, SmallestStreams) {
  // One block, single-symbol literal/length and position codes; the items cost no bits.
  EXPECT_EQ(Compress({'A'}), (Bytes{0x00, 0x01, 0x00, 0x00, 0x04, 0x10, 0x00}));
  EXPECT_EQ(Compress({}), Bytes(7, 0));
  EXPECT_EQ(Expand(Compress({'A'}), 1), Bytes{'A'});

  // A run: literal 'a', then matches at distance 1 (distance value 0) longer than it.
  Bytes run = codectest::Run(300, 'a');
  Bytes packed = Compress(run);
  EXPECT_LT(packed.size(), 20u);
  Bits bits{packed};
  EXPECT_EQ(bits.Get(16), 3u);  // 'a', a match of 256, a match of 43
  EXPECT_EQ(Expand(packed, run.size()), run);
}

TEST(LZSSCodec, RoundTrips) {
  for (const auto& input : codectest::RoundTripInputs()) {
    const Bytes& in = input.data;
    Bytes packed = Compress(in);
    EXPECT_EQ(Expand(packed, in.size()), in) << input.name;
  }
  Bytes random8000 = codectest::Random(8000, 3);
  Bytes within = codectest::Concat(random8000, random8000);
  EXPECT_LT(Compress(within).size(), 8000 + 600u);  // the second half is matches
  Bytes random9000 = codectest::Random(9000, 4);
  EXPECT_GT(Compress(codectest::Concat(random9000, random9000)).size(), 17000u);  // out of reach
  EXPECT_LT(Compress(codectest::Text(32768)).size(), 12000u);
}

TEST(LZSSCodec, OutputNeverPassesTheDestination) {
  Bytes in = codectest::Random(3000, 9);
  int32_t full = int32_t(Compress(in).size());
  for (int32_t room : {0, 1, 100, full - 1}) {
    Bytes out(size_t(room) + 1, 0xAB);
    EXPECT_EQ(CompressLZSS(in.data(), out.data(), int32_t(in.size()), room), kLZSSNoRoom) << room;
    EXPECT_EQ(out[size_t(room)], 0xAB) << room;
  }
  Bytes exact(static_cast<size_t>(full));
  EXPECT_EQ(CompressLZSS(in.data(), exact.data(), int32_t(in.size()), full), full);
}

TEST(LZSSCodec, DamagedInputStaysInsideItsBuffers) {
  Bytes in = codectest::Text(20000);
  const Bytes packed = Compress(in);
  for (size_t cut = 0; cut < packed.size(); cut += 53) {
    Bytes part(packed.begin(), packed.begin() + long(cut));
    int32_t n = 0;
    Expand(part, in.size(), &n);
    EXPECT_TRUE(n == kLZSSDamaged || n == int32_t(in.size())) << cut;
  }
  std::mt19937 rng(12);
  int refused = 0;
  for (int trial = 0; trial < 300; ++trial) {
    Bytes damaged = packed;
    for (int k = 0; k < 2; ++k) damaged[rng() % damaged.size()] ^= uint8_t(1 + rng() % 255);
    int32_t n = 0;
    Expand(damaged, in.size(), &n);
    EXPECT_TRUE(n == kLZSSDamaged || n == int32_t(in.size()));
    refused += n == kLZSSDamaged;
  }
  EXPECT_GT(refused, 0);

  // Hand-made headers that no writer produces.
  struct Case {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"a block of no items", Bytes(16, 0)},
      {"code-length count above 19", {0x00, 0x01, 0xF8, 0, 0, 0, 0, 0}},
      {"single code-length symbol above 18", {0x00, 0x01, 0x07, 0xC0, 0, 0, 0, 0}},
      {"single literal symbol above 509", {0x00, 0x01, 0x00, 0x00, 0x1F, 0xF0, 0, 0}},
      {"incomplete code-length code", {0x00, 0x01, 0x20, 0x20, 0, 0, 0, 0}},
      {"match before the start", {0x00, 0x01, 0x00, 0x00, 0x10, 0x00, 0xD0, 0, 0}},
  };
  for (const Case& c : cases) {
    int32_t n = 0;
    Expand(c.stream, 10, &n);
    EXPECT_EQ(n, kLZSSDamaged) << c.what;
  }
}

}  // namespace

namespace {

TEST(LZSSCodec, MatchesReachExactlyToTheWindowEdge) {
  // A 300-byte chunk repeated at a distance of 8191 (the farthest a match may reach) and 8192.
  const Bytes chunk = codectest::Random(300, 21);
  Bytes packedSize[2];
  for (int far = 0; far < 2; ++far) {
    const size_t distance = 8191 + size_t(far);
    Bytes in = codectest::Concat(chunk, codectest::Random(distance - chunk.size(), 22));
    in = codectest::Concat(in, chunk);
    packedSize[far] = Compress(in);
    EXPECT_EQ(Expand(packedSize[far], in.size()), in) << distance;
  }
  EXPECT_LT(packedSize[0].size() + 200, packedSize[1].size());
}

TEST(LZSSCodec, EachCallStartsAfresh) {
  // The working memory kept between calls leaves no trace in the next stream.
  const Bytes text = codectest::Text(20000), other = codectest::Concat(codectest::Text(5000), codectest::Random(9000, 8));
  const Bytes first = Compress(text);
  Compress(other);
  Compress({});
  EXPECT_EQ(Compress(text), first);
  // Long repeats inside matches are entered and found again (runs, periodic text).
  for (const Bytes& in : {codectest::Concat(codectest::Run(5000, 'x'), codectest::Text(3000)),
                          codectest::Concat(codectest::Text(700), codectest::Text(700))}) {
    EXPECT_EQ(Expand(Compress(in), in.size()), in);
  }
}

}  // namespace
