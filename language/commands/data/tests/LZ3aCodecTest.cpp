// LZ3a codec: exact streams for small inputs, round trips, damaged input.
#include "language/commands/data/codecs/LZ3aCodec.h"

#include <gtest/gtest.h>

#include "language/commands/data/tests/CodecTestData.h"

namespace {

using codectest::Bytes;

Bytes Compress(const Bytes& in) {
  Bytes out(in.size() + 34);
  int32_t n = CompressLZ3a(in.data(), out.data(), int32_t(in.size()));
  EXPECT_GE(n, 4);
  EXPECT_LE(size_t(n), out.size());
  out.resize(size_t(std::max(n, 0)));
  return out;
}

TEST(LZ3aCodec, ExactStreams) {
  Bytes run40 = codectest::Run(40, 'a');
  Bytes run220 = codectest::Run(220, 'a');
  const uint8_t kAaaIndex = 0x70;  // bucket of "aaa", way 0
  struct Case {
    const char* what;
    Bytes in;
    Bytes out;
  } cases[] = {
      {"empty: the flag word alone", {}, {0, 0, 0, 0}},
      {"below 6 bytes: copy form", {'A', 'B'}, {1, 0, 0, 0, 'A', 'B'}},
      {"five bytes: copy form", {1, 2, 3, 4, 5}, {1, 0, 0, 0, 1, 2, 3, 4, 5}},
      // Way 0 of bucket 0x780 (that of "123") was never filled: it names the start text.
      {"start text", Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', '7', '8'},
       {0, 0, 0, 0, 0xFF, 0xFF, 0x7F, 0x80}},
      // Three literals, two overlapping copies of 18 from position 0, a last literal.
      {"run of 40", run40, {0, 0, 0, 0, 0xD8, 0xFF, 'a', 'a', 'a', 0x0F, kAaaIndex, 0x0F, kAaaIndex, 'a'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Compress(c.in), c.out) << c.what;

  // 16 items exactly (3 literals, 12 copies, 1 literal): no control word after them.
  Bytes packed = Compress(run220);
  ASSERT_EQ(packed.size(), 4 + 2 + 3 + 12 * 2 + 1u);
  EXPECT_EQ(packed[4], 0xF8);
  EXPECT_EQ(packed[5], 0x7F);
}

TEST(LZ3aCodec, RoundTrips) {
  for (const auto& input : codectest::RoundTripInputs()) {
    const Bytes& in = input.data;
    Bytes packed = Compress(in);
    if (in.size() < 6 && !in.empty()) {
      EXPECT_EQ(packed[0], 1) << input.name;
    }
    EXPECT_LE(packed.size(), in.size() + 4) << input.name;
    Bytes back(in.size());
    int32_t n = ExpandLZ3a(packed.data(), back.data(), int32_t(back.size()), int32_t(packed.size()));
    EXPECT_EQ(n, int32_t(in.size())) << input.name;
    EXPECT_EQ(back, in) << input.name;
  }
  // Text compresses; random bytes end in the copy form.
  EXPECT_LT(Compress(codectest::Text(32768)).size(), 20000u);
  Bytes noise = codectest::Random(5000, 8);
  EXPECT_EQ(Compress(noise).size(), noise.size() + 4);
  EXPECT_EQ(Compress(noise)[0], 1);
}

TEST(LZ3aCodec, DamagedInputStaysInsideItsBuffers) {
  Bytes in = codectest::Text(5000);
  const Bytes packed = Compress(in);
  // Every cut and many flipped bytes: the expander answers within the destination or fails.
  for (size_t cut = 0; cut < packed.size(); cut += 37) {
    Bytes part(packed.begin(), packed.begin() + long(cut));
    Bytes out(in.size());
    int32_t n = ExpandLZ3a(part.data(), out.data(), int32_t(out.size()), int32_t(part.size()));
    EXPECT_LE(n, int32_t(out.size()));
  }
  std::mt19937 rng(11);
  for (int trial = 0; trial < 300; ++trial) {
    Bytes damaged = packed;
    for (int k = 0; k < 3; ++k) damaged[4 + rng() % (damaged.size() - 4)] = uint8_t(rng());
    Bytes out(in.size() / 2);  // too small for the whole expansion
    int32_t n = ExpandLZ3a(damaged.data(), out.data(), int32_t(out.size()), int32_t(damaged.size()));
    EXPECT_TRUE(n == kLZ3aDamaged || (n >= 0 && n <= int32_t(out.size())));
  }
  struct Case {
    const char* what;
    Bytes stream;
    int32_t room;
  } cases[] = {
      {"shorter than the flag word", {0, 0, 0}, 10},
      {"copy form larger than the room", {1, 0, 0, 0, 1, 2, 3}, 2},
      {"one byte of a control word", {0, 0, 0, 0, 0xFF}, 10},
      {"copy item cut short", {0, 0, 0, 0, 0xFF, 0xFF, 0x0F}, 10},
      {"copy beyond the room", {0, 0, 0, 0, 0xFF, 0xFF, 0x0F, 0x00}, 17},
      {"literal beyond the room", {0, 0, 0, 0, 0, 0, 'a', 'b'}, 1},
  };
  for (const Case& c : cases) {
    Bytes out(size_t(c.room));
    EXPECT_EQ(ExpandLZ3a(c.stream.data(), out.data(), c.room, int32_t(c.stream.size())), kLZ3aDamaged) << c.what;
  }
}

}  // namespace
