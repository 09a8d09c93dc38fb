#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VHandleStream.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mac/memory/MacMemory.h"

namespace {

using mosa::VError;
using mosa::VString;

std::vector<uint8_t> Bytes(mosa::VPtrStream& s) {
  auto* p = static_cast<const uint8_t*>(s.GetDataPtr());
  return std::vector<uint8_t>(p, p + s.GetDataSize());
}

class Stream : public ::testing::Test {
protected:
  void SetUp() override { mosa::VErrorTaskContext::GetCurrent()->Flush(); }
  void TearDown() override { mosa::VErrorTaskContext::GetCurrent()->Flush(); }
};

TEST_F(Stream, TypedValuesFollowTheStreamsByteOrder) {
  struct Case {
    std::function<void(mosa::VStream&)> put;
    std::vector<uint8_t> host, swapped;
  };
  const Case cases[] = {
      {[](mosa::VStream& s) { s.PutWord(0x0102); }, {0x02, 0x01}, {0x01, 0x02}},
      {[](mosa::VStream& s) { s.PutLong(0x01020304); }, {4, 3, 2, 1}, {1, 2, 3, 4}},
      {[](mosa::VStream& s) { s.PutLong8(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {[](mosa::VStream& s) { s.Put(true); s.PutByte(0xAB); }, {0x01, 0xAB}, {0x01, 0xAB}},
      {[](mosa::VStream& s) { s.PutValue(VString(u"A\u00E9"), false); },
       {2, 0, 0, 0, 'A', 0, 0xE9, 0}, {0, 0, 0, 2, 0, 'A', 0, 0xE9}},
  };
  for (const Case& c : cases) {
    for (bool swap : {false, true}) {
      mosa::VPtrStream s;
      s.SetNeedSwap(swap);
      ASSERT_EQ(s.OpenWriting(), mosa::VE_OK);
      c.put(s);
      ASSERT_EQ(s.CloseWriting(), mosa::VE_OK);
      EXPECT_EQ(Bytes(s), swap ? c.swapped : c.host) << (swap ? "swapped" : "host order");
    }
  }
  mosa::VPtrStream be;
  be.SetBigEndian();
  EXPECT_TRUE(be.NeedSwap());
  be.SetLittleEndian();
  EXPECT_FALSE(be.NeedSwap());
}

// Round trip through each memory stream, in both byte orders.
TEST_F(Stream, RoundTripThroughEveryMemoryStream) {
  std::vector<std::function<std::unique_ptr<mosa::VStream>()>> makers = {
      [] { return std::make_unique<mosa::VPtrStream>(); },
      [] { return std::make_unique<mosa::VHandleStream>(); },
  };
  const char16_t units[] = {u'x', 0xD83D, 0xDE00, 0};  // a surrogate pair survives the trip
  for (auto& make : makers) {
    for (bool swap : {false, true}) {
      auto s = make();
      s->SetNeedSwap(swap);
      ASSERT_EQ(s->OpenWriting(), mosa::VE_OK);
      s->PutLong(-7);
      s->PutReal(2.5);
      s->PutValue(VString(units));
      std::vector<uint8_t> big(1000, 0x5A);  // forces the handle to grow
      s->PutData(big.data(), int64_t(big.size()));
      s->PutLong8(INT64_MIN);
      ASSERT_EQ(s->CloseWriting(), mosa::VE_OK);
      EXPECT_EQ(s->GetSize(), 4 + 8 + 2 + 4 + 6 + 1000 + 8);

      ASSERT_EQ(s->OpenReading(), mosa::VE_OK);
      EXPECT_EQ(s->GetLong(), -7);
      EXPECT_EQ(s->GetReal(), 2.5);
      std::unique_ptr<mosa::VValue> v(s->GetValue());
      ASSERT_NE(v, nullptr);
      ASSERT_EQ(v->GetValueKind(), mosa::VK_STRING);
      EXPECT_TRUE(static_cast<VString*>(v.get())->EqualToString(VString(units), true));
      std::vector<uint8_t> back(1000);
      EXPECT_EQ(s->GetData(back.data(), 1000), mosa::VE_OK);
      EXPECT_EQ(back, big);
      EXPECT_EQ(s->GetLong8(), INT64_MIN);
      EXPECT_EQ(s->CloseReading(), mosa::VE_OK);
    }
  }
}

TEST_F(Stream, ShortReadSticksAndIsPushedOnce) {
  uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  mosa::VPtrStream s(data, sizeof data);
  ASSERT_EQ(s.OpenReading(), mosa::VE_OK);
  ASSERT_EQ(s.SetPos(6), mosa::VE_OK);
  uint8_t buf[8] = {};
  int64_t n = 8;
  EXPECT_EQ(s.GetData(buf, &n), mosa::VE_MOSA_STREAM_EOF);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(s.GetPos(), 10);
  // Sticky: further reads deliver nothing; typed reads give 0.
  ASSERT_EQ(s.SetPos(0), mosa::VE_MOSA_STREAM_EOF);
  EXPECT_EQ(s.GetLong(), 0);
  n = 1;
  EXPECT_EQ(s.GetData(buf, &n), mosa::VE_MOSA_STREAM_EOF);
  EXPECT_EQ(n, 0);
  mosa::VErrorContext pushed;
  mosa::VErrorTaskContext::GetCurrent()->GetErrors(pushed);
  ASSERT_EQ(pushed.GetErrorCount(), 1u);
  EXPECT_EQ(pushed.GetLast()->GetError(), mosa::VE_MOSA_STREAM_EOF);
  // Closing answers the error and clears it; the stream can be read again.
  EXPECT_EQ(s.CloseReading(), mosa::VE_MOSA_STREAM_EOF);
  ASSERT_EQ(s.OpenReading(), mosa::VE_OK);
  EXPECT_EQ(s.GetByte(), 1);
  EXPECT_EQ(s.CloseReading(), mosa::VE_OK);
}

TEST_F(Stream, StateErrors) {
  mosa::VPtrStream s;
  EXPECT_EQ(s.PutLong(1), mosa::VE_MOSA_STREAM_NOT_OPENED);
  s.ResetLastError();
  ASSERT_EQ(s.OpenWriting(), mosa::VE_OK);
  EXPECT_EQ(s.OpenReading(), mosa::VE_MOSA_STREAM_ALREADY_OPENED);
  EXPECT_EQ(s.CloseWriting(), mosa::VE_MOSA_STREAM_ALREADY_OPENED);
  EXPECT_EQ(s.CloseReading(), mosa::VE_MOSA_STREAM_NOT_OPENED);

  // The caller's block takes no more than it holds.
  uint8_t block[4];
  mosa::VPtrStream fixed(block, sizeof block);
  ASSERT_EQ(fixed.OpenWriting(), mosa::VE_OK);
  EXPECT_EQ(fixed.PutLong(0x11223344), mosa::VE_OK);
  EXPECT_EQ(fixed.PutByte(1), mosa::VE_MOSA_MEMORY_FULL);
  EXPECT_EQ(fixed.CloseWriting(), mosa::VE_MOSA_MEMORY_FULL);
  EXPECT_EQ(fixed.StealData(), nullptr);

  // A handle stream without a handle cannot be read.
  mosa::VHandleStream none;
  EXPECT_EQ(none.OpenReading(), mosa::VE_MOSA_STREAM_NO_HANDLE);
}

TEST_F(Stream, DamagedStringsAndKindsFailCleanly) {
  struct Case {
    std::vector<uint8_t> bytes;
    VError expected;
  };
  const Case cases[] = {
      {{10, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, mosa::VE_MOSA_STREAM_EOF},    // huge length, 1 unit
      {{10, 0, 0xFF, 0xFF, 0xFF, 0xFF}, mosa::VE_MOSA_STREAM_BAD_DATA},       // negative length
      {{10, 0, 3, 0, 0, 0, 'a', 0}, mosa::VE_MOSA_STREAM_EOF},               // short by two units
      {{10, 0, 1}, mosa::VE_MOSA_STREAM_EOF},                                 // cut inside the length
      {{62, 0, 0, 0}, mosa::VE_MOSA_STREAM_BAD_DATA},                        // unknown kind
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    mosa::VPtrStream s(bytes.data(), int64_t(bytes.size()));
    ASSERT_EQ(s.OpenReading(), mosa::VE_OK);
    std::unique_ptr<mosa::VValue> v(s.GetValue());
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(s.GetLastError(), c.expected);
  }
}

TEST_F(Stream, HandleStreamGrowsTrimsAndHandsOverItsHandle) {
  Handle h = nullptr;
  {
    mosa::VHandleStream s(&h);
    ASSERT_EQ(s.OpenWriting(), mosa::VE_OK);
    ASSERT_NE(h, nullptr);  // made in the caller's variable
    EXPECT_EQ(GetHandleSize(h), 256);
    uint8_t ten[10] = {};
    s.PutData(ten, 10);
    EXPECT_EQ(GetHandleSize(h), 256);
    ASSERT_EQ(s.CloseWriting(true), mosa::VE_OK);
    EXPECT_EQ(GetHandleSize(h), 10);
  }
  ASSERT_NE(h, nullptr);  // the caller's handle outlives the stream
  {
    mosa::VHandleStream s(&h);
    ASSERT_EQ(s.OpenWriting(), mosa::VE_OK);
    std::vector<uint8_t> many(300, 7);
    s.PutData(many.data(), 300);
    EXPECT_EQ(GetHandleSize(h), 464);  // 300 + 150 + 15, down to a multiple of 16
    ASSERT_EQ(s.CloseWriting(false), mosa::VE_OK);
    EXPECT_EQ(GetHandleSize(h), 464);
    Handle got = s.DetachHandle();
    EXPECT_NE(got, nullptr);
    EXPECT_EQ(h, nullptr);
    DisposeHandle(got);
  }
  mosa::VHandleStream own;
  ASSERT_EQ(own.OpenWriting(), mosa::VE_OK);
  own.PutLong(5);
  ASSERT_EQ(own.CloseWriting(), mosa::VE_OK);
  Handle mine = own.DetachHandle();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetHandleSize(mine), 4);
  DisposeHandle(mine);

  // A locked handle that would have to move cannot grow: the write fails with error 100.
  Handle locked = NewHandle(4);
  HLock(locked);
  mosa::VHandleStream ls(&locked);
  ASSERT_EQ(ls.OpenWriting(), mosa::VE_OK);
  std::vector<uint8_t> lots(1 << 16, 1);
  EXPECT_EQ(ls.PutData(lots.data(), int64_t(lots.size())), mosa::VE_MOSA_MEMORY_FULL);
  ls.CloseWriting(false);
  HUnlock(locked);
  DisposeHandle(locked);
}

TEST_F(Stream, ConstStreamReadsOnly) {
  const uint8_t data[6] = {2, 0, 0, 0, 'o', 'k'};
  mosa::VConstPtrStream s(data, sizeof data);
  EXPECT_EQ(s.OpenWriting(), mosa::VE_MOSA_ACCESS_DENIED);
  s.ResetLastError();
  ASSERT_EQ(s.OpenReading(), mosa::VE_OK);
  EXPECT_EQ(s.GetLong(), 2);
  char two[3] = {};
  EXPECT_EQ(s.GetData(two, 2), mosa::VE_OK);
  EXPECT_STREQ(two, "ok");
  EXPECT_EQ(s.GetByte(), 0);
  EXPECT_EQ(s.CloseReading(), mosa::VE_MOSA_STREAM_EOF);
}

TEST_F(Stream, UngetAndPositions) {
  uint8_t data[4] = {1, 2, 3, 4};
  mosa::VPtrStream s(data, 4);
  ASSERT_EQ(s.OpenReading(), mosa::VE_OK);
  EXPECT_EQ(s.GetByte(), 1);
  EXPECT_EQ(s.GetByte(), 2);
  uint8_t back = 2;
  EXPECT_EQ(s.UngetData(&back, 1), mosa::VE_OK);
  EXPECT_EQ(s.GetByte(), 2);
  EXPECT_EQ(s.SetPos(5), mosa::VE_MOSA_STREAM_CANNOT_SET_POS);
  EXPECT_EQ(s.GetPos(), 2);
}

// A writer handed a ready target: open without the opening step, unbounded size.
// (its reads succeed and deliver nothing; a typed read of it is short, hence an error)
class CountingOutput : public mosa::VStream {
public:
  CountingOutput() { MarkAsWriting(); }
  void MarkAsReadingForTest() { CloseWriting(); OpenReading(); }
  int64_t fBytes = 0;

protected:
  VError DoPutData(const void*, int64_t count) override { fBytes += count; return mosa::VE_OK; }
  VError DoGetData(void*, int64_t* ioCount) override { *ioCount = 0; return mosa::VE_OK; }
  VError DoUngetData(const void*, int64_t) override { return mosa::VE_OK; }
  int64_t DoGetSize() override { return INT64_MAX; }
  VError DoSetSize(int64_t) override { return mosa::VE_OK; }
};

TEST_F(Stream, SubclassWrittenWithoutOpening) {
  CountingOutput out;
  EXPECT_EQ(out.PutValue(VString("abc")), mosa::VE_OK);
  EXPECT_EQ(out.fBytes, 2 + 4 + 6);
  EXPECT_EQ(out.GetSize(), INT64_MAX);
  EXPECT_EQ(out.CloseWriting(), mosa::VE_OK);

  CountingOutput in;
  in.MarkAsReadingForTest();
  uint8_t b[4];
  int64_t n = 4;
  EXPECT_EQ(in.GetData(b, &n), mosa::VE_OK);
  EXPECT_EQ(n, 0);
  int32_t v = 7;
  EXPECT_EQ(in.Get(v), mosa::VE_MOSA_STREAM_EOF);
  EXPECT_EQ(v, 0);
}

}  // namespace
