// The block compression service and the compressing stream on the real codecs, alone and
// stacked on the redundant and interlacing streams as archives use them.
#include "language/commands/data/codecs/BlockCodecService.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/streams/VCompressStream.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VInterlacingStream.h"
#include "core/base/streams/VRedundancyStream.h"
#include "language/commands/data/codecs/LZ3aCodec.h"
#include "language/commands/data/tests/CodecTestData.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

using codectest::Bytes;
using oldmosa::VError;

class BlockCodecServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallBlockCodecService(); }
  void TearDown() override { oldmosa::SetBlockCompressor(nullptr); }
};

TEST_F(BlockCodecServiceTest, MethodOneIsLZ3aOthersLZSS) {
  Bytes text = codectest::Text(30000);
  Bytes room(oldmosa::kCompressedBlockRoom);
  for (int32_t method : {0, 1, 2, 0x10001}) {
    uint32_t n = oldmosa::CompressBlock(method, text.data(), int32_t(text.size()), room.data());
    ASSERT_GT(n, 0u) << method;
    ASSERT_LT(n, text.size()) << method;
    Bytes packed(room.begin(), room.begin() + n);
    bool fast = (method & 0xFFFF) == 1;
    EXPECT_EQ(packed[0] == 0 && packed[1] == 0 && packed[2] == 0 && packed[3] == 0, fast) << method;
    Bytes back(text.size());
    EXPECT_EQ(oldmosa::ExpandBlock(method, packed.data(), int32_t(n), back.data(), int32_t(back.size())),
              int32_t(text.size()));
    EXPECT_EQ(back, text) << method;
    // The other codec does not read it back.
    Bytes wrong(text.size());
    int32_t other = fast ? 0 : 1;
    EXPECT_NE(oldmosa::ExpandBlock(other, packed.data(), int32_t(n), wrong.data(), int32_t(wrong.size())),
              int32_t(text.size()));
  }
  // LZ3a's copy form means "did not compress".
  Bytes noise = codectest::Random(32768, 1);
  EXPECT_EQ(oldmosa::CompressBlock(1, noise.data(), int32_t(noise.size()), room.data()), 0u);
  // Without the service nothing compresses or expands.
  oldmosa::SetBlockCompressor(nullptr);
  EXPECT_EQ(oldmosa::CompressBlock(0, text.data(), int32_t(text.size()), room.data()), 0u);
  EXPECT_EQ(oldmosa::ExpandBlock(0, room.data(), 10, noise.data(), 10), 0);
}

struct Media {
  Handle handle = ::NewHandle(0);
  ~Media() { ::DisposeHandle(handle); }
  Bytes Contents() const {
    return Bytes(reinterpret_cast<uint8_t*>(*handle), reinterpret_cast<uint8_t*>(*handle) + ::GetHandleSize(handle));
  }
  void Set(const Bytes& b) {
    ::SetHandleSize(handle, Size(b.size()));
    if (!b.empty()) std::memcpy(*handle, b.data(), b.size());
  }
};

// Compressing stream over an optional redundancy layer over an optional interlacing layer.
struct Chain {
  oldmosa::VHandleStream media;
  std::unique_ptr<oldmosa::VInterlacingStream> interlacing;
  std::unique_ptr<oldmosa::VRedundancyStream> redundancy;
  std::unique_ptr<oldmosa::VCompressStream> top;
  Chain(Handle* h, int32_t method, bool digests, int32_t n, int32_t k) : media(h) {
    oldmosa::VStream* inner = &media;
    if (k > 0) inner = (interlacing = std::make_unique<oldmosa::VInterlacingStream>(inner, k)).get();
    if (n > 0) inner = (redundancy = std::make_unique<oldmosa::VRedundancyStream>(inner, n)).get();
    top = std::make_unique<oldmosa::VCompressStream>(inner, method, digests);
  }
};

Bytes WriteChain(Media& m, const Bytes& data, int32_t method, bool digests, int32_t n, int32_t k) {
  Chain c(&m.handle, method, digests, n, k);
  EXPECT_EQ(c.top->OpenWriting(), 0);
  EXPECT_EQ(c.top->PutData(data.data(), int32_t(data.size())), 0);
  EXPECT_EQ(c.top->CloseWriting(true), 0);
  return m.Contents();
}

Bytes ReadChain(Media& m, size_t limit, VError& error, int32_t n, int32_t k) {
  Chain c(&m.handle, 0, true, n, k);
  EXPECT_EQ(c.top->OpenReading(), 0);
  Bytes out(limit);
  int32_t count = int32_t(limit);
  error = c.top->GetData(out.data(), count);
  out.resize(size_t(count));
  c.top->CloseReading();
  return out;
}

TEST_F(BlockCodecServiceTest, CompressingStreamRoundTripsOnTheCodecs) {
  struct Case {
    const char* what;
    Bytes data;
    int32_t method;
    bool digests;
    int32_t n, k;
  } cases[] = {
      {"empty, LZSS", {}, 0, true, 0, 0},
      {"text, LZSS", codectest::Text(100000), 0, true, 0, 0},
      {"text, LZ3a, no digests", codectest::Text(70000), 1, false, 0, 0},
      {"noise, LZ3a", codectest::Random(40000, 2), 1, true, 0, 0},
      {"skewed, LZSS, redundancy", codectest::Skewed(50000, 3), 0, true, 2, 0},
      {"text, LZ3a, redundancy, interlacing", codectest::Text(200000), 1, true, 3, 2},
      {"noise, LZSS, interlacing", codectest::Random(20000, 4), 0, false, 0, 1},
  };
  for (const Case& c : cases) {
    Media m;
    Bytes media = WriteChain(m, c.data, c.method, c.digests, c.n, c.k);
    if (c.data.size() > 50000 && c.n == 0 && c.k == 0) {
      EXPECT_LT(media.size(), c.data.size() / 2) << c.what;
    }
    VError error;
    Bytes back = ReadChain(m, c.data.size() + 1, error, c.n, c.k);
    EXPECT_EQ(error, oldmosa::kErrEndOfData) << c.what;
    EXPECT_EQ(back, c.data) << c.what;
  }
}

TEST_F(BlockCodecServiceTest, DamageThroughTheChain) {
  Bytes data = codectest::Text(150000);
  Media m;
  const Bytes media = WriteChain(m, data, 1, true, 3, 2);
  const size_t slot = 2048, header = 12;
  struct Case {
    const char* what;
    int32_t n, k;
    std::vector<std::pair<size_t, size_t>> runs;  // (offset, length) of inverted bytes
    VError expected;
  } cases[] = {
      {"one run in each of two slots", 3, 2, {{header + 500, 60}, {header + 3 * slot + 900, 60}}, 0},
      {"a whole slot", 3, 2, {{header + 5 * slot + 300, slot - 600}}, 0},
      {"runs in two blocks of one redundancy group", 3, 2, {{header + 100, 10}, {header + 4 * slot + 100, 10}},
       oldmosa::kErrBadData},
  };
  for (const Case& c : cases) {
    Bytes damaged = media;
    for (auto [at, length] : c.runs)
      for (size_t i = at; i < at + length; ++i) damaged[i] ^= 0x5A;
    m.Set(damaged);
    VError error;
    Bytes back = ReadChain(m, data.size(), error, c.n, c.k);
    EXPECT_EQ(error, c.expected) << c.what;
    if (c.expected == 0) {
      EXPECT_EQ(back, data) << c.what;
    }
  }

  // Without redundancy a flipped byte of a compressed body is caught by its digest.
  Media plain;
  Bytes stream = WriteChain(plain, data, 0, true, 0, 0);
  stream[48 + 100] ^= 1;
  plain.Set(stream);
  VError error;
  ReadChain(plain, data.size(), error, 0, 0);
  EXPECT_EQ(error, oldmosa::kErrBadData);
}

// Refuses every transfer once `budget` bytes have passed, as a cancelling owner does.
struct Canceller : oldmosa::VTransferChecker {
  int64_t budget;
  explicit Canceller(int64_t b) : budget(b) {}
  bool RefuseTransfer(int64_t count) override {
    budget -= count;
    return budget < 0;
  }
};

TEST_F(BlockCodecServiceTest, ACancelBelowIsNeverSuccess) {
  Bytes data = codectest::Random(60000, 5);
  for (int64_t budget : {int64_t(0), int64_t(10), int64_t(20000), int64_t(60000)}) {
    Media m;
    Chain c(&m.handle, 0, true, 2, 1);
    Canceller cancel(budget);
    c.media.SetTransferChecker(&cancel);
    ASSERT_EQ(c.top->OpenWriting(), 0);
    VError put = c.top->PutData(data.data(), int32_t(data.size()));
    VError close = c.top->CloseWriting(true);
    EXPECT_TRUE(put == oldmosa::kErrRefused || close == oldmosa::kErrRefused) << budget;
    EXPECT_NE(close, 0) << budget;
  }
  Media m;
  WriteChain(m, data, 0, true, 2, 1);
  for (int64_t budget : {int64_t(0), int64_t(5000)}) {
    Chain c(&m.handle, 0, true, 2, 1);
    Canceller cancel(budget);
    c.media.SetTransferChecker(&cancel);
    ASSERT_EQ(c.top->OpenReading(), 0);
    Bytes out(data.size());
    int32_t count = int32_t(out.size());
    EXPECT_EQ(c.top->GetData(out.data(), count), oldmosa::kErrRefused) << budget;
    EXPECT_LT(count, int32_t(data.size()));
  }
}

}  // namespace
