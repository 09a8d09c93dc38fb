// Streams: life cycle, first-error discipline, byte orders, reals, handle and pointer streams.
#include "core/base/streams/VStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VPtrStream.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

std::string HexOf(const void* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  const unsigned char* b = static_cast<const unsigned char*>(p);
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

std::string HandleHex(Handle h) { return HexOf(*h, size_t(GetHandleSize(h))); }

uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

// Refuses transfers of a given size and records what it was asked.
struct Checker : VTransferChecker {
  int64_t refuse = -1;
  std::vector<int64_t> asked;
  bool RefuseTransfer(int64_t n) override {
    asked.push_back(n);
    return n == refuse;
  }
};

// Writes `body` into a fresh handle through a handle stream and returns the handle.
template <class F>
Handle WriteHandle(int32_t source, int32_t target, F body) {
  Handle h = nullptr;
  VHandleStream s(&h);
  s.SetByteOrders(source, target);
  EXPECT_EQ(s.OpenWriting(), 0);
  body(s);
  EXPECT_EQ(s.CloseWriting(true), 0);
  return h;
}

struct FailAfterReset {
  ~FailAfterReset() { MacMemorySetFailAfter(-1); }
};

TEST(VStream, ByteOrderCodes) {
  // Each case starts from the codes (1, 0).
  struct Case {
    int32_t source, target, expectSource, expectTarget;
  } cases[] = {{-1, -3, 2, 0}, {-2, 1, 1, 1}, {0, -2, 0, 1}, {7, -1, 7, 2}};
  for (const Case& c : cases) {
    VPtrStream s(nullptr, 0);
    s.SetByteOrders(1, 0);
    s.SetByteOrders(c.source, c.target);
    int32_t src, tgt;
    s.GetByteOrders(src, tgt);
    EXPECT_EQ(src, c.expectSource);
    EXPECT_EQ(tgt, c.expectTarget);
  }
}

TEST(VStream, IntegersSwapWhenExactlyOneCodeIsTwo) {
  struct Case {
    int32_t source, target;
    const char* hex;
  } cases[] = {{2, 2, "04030201" "0605" "0C0B0A0908070605"},
               {2, 1, "01020304" "0506" "05060708090A0B0C"},
               {1, 2, "01020304" "0506" "05060708090A0B0C"},
               {0, 2, "01020304" "0506" "05060708090A0B0C"},
               {1, 0, "04030201" "0605" "0C0B0A0908070605"}};
  for (const Case& c : cases) {
    Handle h = WriteHandle(c.source, c.target, [](VStream& s) {
      s.PutLong(0x01020304);  // bytes 04 03 02 01 in memory
      s.PutWord(0x0506);
      s.PutLong8(0x05060708090A0B0Cll);
    });
    EXPECT_EQ(HandleHex(h), c.hex) << c.source << "," << c.target;

    VHandleStream in(&h);
    in.SetByteOrders(c.source, c.target);
    ASSERT_EQ(in.OpenReading(), 0);
    EXPECT_EQ(in.ReadLong(), 0x01020304);
    EXPECT_EQ(in.ReadWord(), 0x0506);
    EXPECT_EQ(in.ReadLong8(), 0x05060708090A0B0Cll);
    EXPECT_EQ(in.CloseReading(), 0);
    DisposeHandle(h);
  }
}

TEST(VStream, RealLayoutsByCodes) {
  struct Case {
    int32_t source, target;
    const char* hex;
  } cases[] = {{2, 0, "3FFF8000000000000000"},
               {2, 2, "000000000000F03F"},
               {2, 1, "3FF0000000000000"},
               {1, 2, "3FF0000000000000"}};
  for (const Case& c : cases) {
    Handle h = WriteHandle(c.source, c.target, [](VStream& s) { s.PutReal(1.0); });
    EXPECT_EQ(HandleHex(h), c.hex) << c.source << "," << c.target;
    DisposeHandle(h);
  }
}

TEST(VStream, RealsRoundTripInEveryStreamFormat) {
  const double values[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::nan("0x123"),
                           std::numeric_limits<double>::denorm_min(), 2.2250738585072009e-308,
                           1e308, -1.0 / 3.0};
  // A writer with (2, code) is read back by a reader with (code, 2).
  for (int32_t code : {0, 1, 2}) {
    Handle h = WriteHandle(2, code, [&](VStream& s) {
      for (double v : values) s.PutReal(v);
      s.PutReals(values, 9);
    });
    EXPECT_EQ(GetHandleSize(h), 2 * 9 * (code == 0 ? 10 : 8));
    VHandleStream in(&h);
    in.SetByteOrders(code, 2);
    ASSERT_EQ(in.OpenReading(), 0);
    for (double v : values) EXPECT_EQ(Bits(in.ReadReal()), Bits(v)) << "code " << code;
    double back[10];
    back[9] = 12345.0;
    int32_t count = 9;
    EXPECT_EQ(in.GetReals(back, count), 9);
    EXPECT_EQ(count, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Bits(back[i]), Bits(values[i])) << "code " << code << " #" << i;
    EXPECT_EQ(back[9], 12345.0);  // never written past the count
    EXPECT_EQ(in.GetError(), 0);
    in.CloseReading();
    DisposeHandle(h);
  }
}

TEST(VStream, ArrayWritersLeaveCallersArrayAndReadersCountWholeValues) {
  int16_t words[3] = {0x0102, 0x0304, 0x0506};
  int32_t longs[2] = {0x01020304, 0x05060708};
  Handle h = WriteHandle(2, 1, [&](VStream& s) {
    s.PutWords(words, 3);
    s.PutLongs(longs, 2);
    s.PutByte(0xAA);
  });
  EXPECT_EQ(words[0], 0x0102);
  EXPECT_EQ(longs[1], 0x05060708);
  EXPECT_EQ(HandleHex(h), "010203040506" "0102030405060708" "AA");

  VHandleStream in(&h);
  in.SetByteOrders(1, 2);
  ASSERT_EQ(in.OpenReading(), 0);
  int16_t w[3] = {};
  int32_t n = 3;
  EXPECT_EQ(in.GetWords(w, n), 3);
  EXPECT_EQ(w[2], 0x0506);
  int32_t l[4] = {};
  n = 4;  // 9 bytes remain: two whole longs and one stray byte
  EXPECT_EQ(in.GetLongs(l, n), 2);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(l[0], 0x01020304);
  EXPECT_EQ(l[1], 0x05060708);
  EXPECT_EQ(in.GetError(), kErrEndOfData);
  n = 1;
  EXPECT_EQ(in.GetWords(w, n), 0);  // huge or later counts read nothing once 200 is pending
  n = 0x7FFFFFFF;
  in.SetPos(0);
  EXPECT_EQ(in.GetLongs(l, n), 0) << "a count beyond 32-bit bytes is refused";
  in.CloseReading();
  DisposeHandle(h);
}

TEST(VPtrStream, ShortReadKeepsErrorUntilSetPos) {
  const unsigned char data[4] = {1, 2, 3, 4};
  VPtrStream s(data, 4);
  EXPECT_EQ(s.GetError(), kErrNotOpen);
  EXPECT_EQ(s.GetPos(), -1);
  ASSERT_EQ(s.OpenReading(), 0);
  EXPECT_EQ(s.OpenReading(), kErrAlreadyOpen);
  unsigned char buf[10] = {};
  int32_t count = 10;
  EXPECT_EQ(s.GetData(buf, count), kErrEndOfData);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(HexOf(buf, 4), "01020304");
  EXPECT_EQ(s.ReadLong(), 0);
  count = 2;
  EXPECT_EQ(s.GetData(buf, count), kErrEndOfData);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(s.SetPos(0), 0);
  EXPECT_EQ(s.ReadLong(), 0x04030201);
  EXPECT_EQ(s.SetPos(5), kErrEndOfData);
  EXPECT_EQ(s.SetPos(-1), kErrEndOfData);
  EXPECT_EQ(s.SetPos(4), 0);
  EXPECT_EQ(s.ReadByte(), 0);
  EXPECT_EQ(s.CloseReading(), 0);
  EXPECT_EQ(s.GetError(), kErrNotOpen);
}

TEST(VPtrStream, IsReadOnly) {
  const char data[2] = {'a', 'b'};
  VPtrStream s(data, 2);
  EXPECT_EQ(s.OpenWriting(), kErrReadOnly);
  ASSERT_EQ(s.OpenReading(), 0);
  EXPECT_EQ(s.CloseWriting(true), kErrReadOnly);
  EXPECT_EQ(s.SetSize(1), kErrReadOnly);
  EXPECT_EQ(s.PutByte('x'), kErrReadOnly);  // stored by the transfer: sticky
  EXPECT_EQ(s.ReadByte(), 0);
  EXPECT_EQ(data[0], 'a');
}

TEST(VStream, FindsMatchFromThePosition) {
  const unsigned char data[] = {0x00, 0x41, 0x42, 0x43, 0x41};
  VPtrStream s(data, 5);
  ASSERT_EQ(s.OpenReading(), 0);
  EXPECT_EQ(s.FindWord(0x4342), 3);
  EXPECT_EQ(s.FindByte(0x41), 2);
  EXPECT_EQ(s.FindLong(0x41434241), 2);
  EXPECT_EQ(s.FindLong(0x12345678), 0);
  s.SetPos(2);
  EXPECT_EQ(s.FindByte(0x41), 5);
  EXPECT_EQ(s.GetPos(), 2);
  s.SetPos(4);
  EXPECT_EQ(s.FindWord(0x4141), 0);  // does not fit before the end
}

TEST(VHandleStream, CloseWithTrimKeepsAtLeastTheFormerSize) {
  struct Case {
    int32_t initialSize;
    int32_t written;
    bool trim;
    int32_t expectedSize;
  } cases[] = {{10, 3, true, 10}, {0, 3, true, 3}, {0, 3, false, 3 + 1024}, {2, 5, true, 5}};
  for (const Case& c : cases) {
    Handle h = NewHandleClear(c.initialSize);
    VHandleStream s(&h);
    ASSERT_EQ(s.OpenWriting(), 0);
    s.PutData("abcdefgh", c.written);
    EXPECT_EQ(s.GetSize(), std::max(c.initialSize, c.written));
    EXPECT_EQ(s.CloseWriting(c.trim), 0);
    EXPECT_EQ(GetHandleSize(h), c.expectedSize) << c.initialSize << "/" << c.written;
    EXPECT_EQ(std::memcmp(*h, "abcdefgh", size_t(c.written)), 0);
    EXPECT_EQ(HGetState(h) & 0x80, 0);
    DisposeHandle(h);
  }
}

TEST(VHandleStream, DirectionRulesAndStateErrors) {
  Handle h = NewHandle(0);
  VHandleStream s(&h);
  EXPECT_EQ(s.GetPos(), -1);
  ASSERT_EQ(s.OpenWriting(), 0);
  EXPECT_EQ(s.OpenWriting(), kErrAlreadyOpen);
  EXPECT_EQ(s.CloseReading(), kErrOpenForWriting);
  EXPECT_EQ(s.PutLong(7), 0);  // still open for writing
  EXPECT_EQ(s.GetPos(), 4);
  int32_t n = 4;
  char buf[4];
  EXPECT_EQ(s.DoGetData(buf, n), kErrOpenForWriting);
  EXPECT_EQ(s.CloseWriting(true), 0);
  EXPECT_EQ(GetHandleSize(h), 4);

  ASSERT_EQ(s.OpenReading(), 0);
  EXPECT_EQ(s.CloseWriting(true), kErrOpenForReading);
  EXPECT_EQ(s.SetSize(100), kErrOpenForReading);
  EXPECT_EQ(s.ReadLong(), 7);
  EXPECT_EQ(s.ReadLong(), 0);
  EXPECT_EQ(s.CloseReading(), kErrEndOfData);  // reports the pending end of data again
  EXPECT_EQ(s.GetError(), kErrNotOpen);

  HLock(h);
  EXPECT_EQ(s.OpenWriting(), kErrLocked);
  HUnlock(h);
  DisposeHandle(h);
}

TEST(VHandleStream, OwnsOnlyTheHandleItMadeWithoutReference) {
  {
    VHandleStream s;  // makes and frees its own handle
    ASSERT_NE(s.GetHandle(), nullptr);
    ASSERT_EQ(s.OpenWriting(), 0);
    s.PutLong(1);
    s.CloseWriting(true);
  }
  Handle h = nullptr;
  {
    VHandleStream s(&h);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(s.GetHandle(), h);
  }
  EXPECT_EQ(GetHandleSize(h), 0);  // still alive: the caller's
  DisposeHandle(h);

  FailAfterReset reset;
  MacMemorySetFailAfter(0);
  VHandleStream none;
  EXPECT_EQ(none.OpenReading(), kErrNothing);
  EXPECT_EQ(none.OpenWriting(), kErrNothing);
}

TEST(VHandleStream, FailedGrowthIsStickyAndUnlocksOnClose) {
  FailAfterReset reset;
  Handle h = NewHandle(0);
  VHandleStream s(&h);
  ASSERT_EQ(s.OpenWriting(), 0);
  EXPECT_EQ(s.PutLong(1), 0);  // grows to 4 + 1024
  MacMemorySetFailAfter(0);
  std::vector<char> big(2000, 'x');
  EXPECT_EQ(s.PutData(big.data(), 2000), kErrNoRoom);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(s.PutLong(2), kErrNoRoom);
  EXPECT_EQ(s.SetPos(0), kErrNoRoom);  // errors above 200 stay until the close
  EXPECT_EQ(s.GetPos(), -1);
  EXPECT_EQ(s.CloseWriting(true), kErrNoRoom);
  EXPECT_EQ(HGetState(h) & 0x80, 0);
  EXPECT_EQ(GetHandleSize(h), 4 + 1024);  // not trimmed after a failure
  ASSERT_EQ(s.OpenWriting(), 0);           // usable again
  EXPECT_EQ(s.CloseWriting(true), 0);
  DisposeHandle(h);
}

TEST(VHandleStream, SetSizeAndPositionBeyondEnd) {
  Handle h = NewHandle(0);
  VHandleStream s(&h);
  ASSERT_EQ(s.OpenWriting(), 0);
  EXPECT_EQ(s.SetSize(64), 0);
  EXPECT_EQ(s.GetSize(), 0);  // the end does not move
  s.SetPos(100);
  EXPECT_EQ(s.PutByte(9), 0);  // writes past the capacity grow the handle
  EXPECT_EQ(s.GetSize(), 101);
  EXPECT_EQ(s.SetPos(-5), 0);
  EXPECT_EQ(s.PutByte(1), kErrEndOfData);  // never before the block
  s.CloseWriting(true);
  EXPECT_EQ(GetHandleSize(h), 101);
  EXPECT_EQ((*h)[100], 9);
  DisposeHandle(h);
}

TEST(VStream, CheckerRefusalsAndPendingErrors) {
  Checker checker;
  Handle h = NewHandle(0);
  VHandleStream s(&h);
  s.SetTransferChecker(&checker);
  ASSERT_EQ(s.OpenWriting(), 0);
  const unsigned char hex[] = {0xAB, 0x01};
  EXPECT_EQ(s.PutHex(hex, 2), 0);
  EXPECT_EQ(checker.asked.back(), 4);
  checker.refuse = 4;
  EXPECT_EQ(s.PutLong(5), kErrRefused);
  checker.asked.clear();
  EXPECT_EQ(s.PutByte(1), kErrRefused);
  s.WriteByte(1).WriteByte(2);
  EXPECT_TRUE(checker.asked.empty()) << "a pending error skips the checker";
  checker.refuse = 0;
  EXPECT_EQ(s.PutHex(hex, 0), kErrRefused);  // asked before looking at the error
  EXPECT_EQ(checker.asked.back(), 0);
  EXPECT_EQ(s.CloseWriting(true), kErrRefused);
  EXPECT_EQ(HexOf(*h, 4), "41423031");  // "AB01"

  checker.refuse = 3;
  ASSERT_EQ(s.OpenReading(), 0);
  char buf[4];
  for (bool useRead : {true, false}) {
    s.SetPos(0);
    s.CloseReading();
    s.OpenReading();
    int32_t count = 3;
    VError e = useRead ? s.ReadData(buf, count) : s.GetData(buf, count);
    EXPECT_EQ(e, kErrRefused);
    EXPECT_EQ(count, 0);
    s.CloseReading();
    s.OpenReading();
  }
  s.CloseReading();
  s.SetTransferChecker(nullptr);
  DisposeHandle(h);
}

// A stream over a vector whose next transfer can be made to fail with a chosen value.
struct ScriptedStream : VStream {
  std::vector<unsigned char> bytes;
  size_t pos = 0;
  VError nextResult = 0;
  VError OpenReading() override { fError = 0; return 0; }
  VError OpenWriting() override { fError = 0; return 0; }
  VError CloseReading() override { return 0; }
  VError CloseWriting(bool) override { return 0; }
  VError DoPutData(const void* a, int32_t n) override {
    if (nextResult != 0) return std::exchange(nextResult, 0);
    bytes.insert(bytes.end(), static_cast<const unsigned char*>(a), static_cast<const unsigned char*>(a) + n);
    return 0;
  }
  VError DoGetData(void* a, int32_t& n) override {
    VError r = std::exchange(nextResult, 0);
    n = std::min<int32_t>(n, int32_t(bytes.size() - pos));
    std::memcpy(a, bytes.data() + pos, size_t(n));
    pos += size_t(n);
    return r;
  }
  int32_t GetSize() override { return int32_t(bytes.size()); }
  int32_t GetPos() override { return int32_t(pos); }
  VError SetSize(int32_t) override { return -2; }
  VError SetPos(int32_t) override { return -2; }
  VError SetPosByOffset(int32_t) override { return -2; }
  int32_t FindByte(uint8_t) override { return 0; }
  int32_t FindWord(uint16_t) override { return 0; }
  int32_t FindLong(uint32_t) override { return 0; }
};

TEST(VStream, NegativeErrorStopsWritersButNotValueReaders) {
  ScriptedStream s;
  s.bytes = {0x11, 0x22, 0x33};
  s.OpenReading();
  s.nextResult = -1;
  EXPECT_EQ(s.ReadByte(), 0x11);  // a negative result still delivers the byte
  EXPECT_EQ(s.GetError(), -1);
  uint8_t b = 0;
  EXPECT_EQ(s.GetByte(b), -1);  // the out form stops at any pending error
  EXPECT_EQ(b, 0);
  EXPECT_EQ(s.ReadByte(), 0x22);  // reads, and its clean result clears the error
  EXPECT_EQ(s.GetByte(b), 0);
  EXPECT_EQ(b, 0x33);

  ScriptedStream w;
  w.OpenWriting();
  w.nextResult = -1;
  EXPECT_EQ(w.PutWord(1), -1);
  EXPECT_EQ(w.PutWord(2), -1);
  EXPECT_EQ(w.PutHex("\x01", 1), -1);
  EXPECT_TRUE(w.bytes.empty());
}

}  // namespace
}  // namespace oldmosa
