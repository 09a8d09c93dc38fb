// Handle buffers: growth, swapped values, damaged counts, XML escaping, holders and stream.
#include "core/base/streams/CHandleBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/streams/BufferTempOutputStream.h"
#include "core/base/streams/CBufferTemp.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
namespace {

struct FailAfterReset {
  ~FailAfterReset() { MacMemorySetFailAfter(-1); }
};

std::string Bytes(const CHandleBuffer& b) {
  return b.handle != nullptr ? std::string(*b.handle, size_t(b.length)) : std::string();
}

std::string Hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A read buffer over a copy of `bytes`; the handle is freed with the fixture.
struct ReadFixture {
  Handle h;
  CHandleBuffer b;
  ReadFixture(const std::string& bytes, bool swap) {
    h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    b.InitRead(swap, h);
  }
  ~ReadFixture() { DisposeHandle(h); }
};

TEST(CHandleBuffer, GrowsByWholeBlocksOfAllocatedPlusRequest) {
  for (bool allocator : {true, false}) {
    CBufferTemp temp(false, allocator);
    CHandleBuffer& b = temp.GetBuffer();
    ASSERT_EQ(b.error, 0);
    EXPECT_EQ(b.allocated, 4096);
    std::vector<char> data(5000, 'x');
    EXPECT_EQ(b.PutData(data.data(), 5000), 0);
    EXPECT_EQ(b.allocated, 12288);
    EXPECT_EQ(GetHandleSize(b.handle), 12288);
    EXPECT_EQ(b.GetLength(), 5000);
    for (int i = 0; i < 7288; ++i) b.BufferWriteByte('y');
    EXPECT_EQ(b.allocated, 12288);  // exactly full: no growth yet
    b.BufferWriteByte('z');
    EXPECT_EQ(b.allocated, 16384);
    Handle h = temp.DetachHandle();
    EXPECT_EQ(GetHandleSize(h), 12289);
    EXPECT_EQ(b.handle, nullptr);
    EXPECT_EQ(b.PutData("a", 1), 0);  // no handle: nothing written
    DisposeHandle(h);
  }
}

TEST(CHandleBuffer, TypedValuesRoundTripWithAndWithoutSwap) {
  for (bool swap : {false, true}) {
    CBufferTemp temp(swap, true);
    CHandleBuffer& w = temp.GetBuffer();
    w.BufferWriteByte(0x7F);
    w.BufferWriteWord(0x0102);
    w.BufferWriteLong(0x01020304);
    w.BufferWriteLong8(0x0102030405060708ll);
    const unsigned char pstr[] = "\x03" "abc";
    w.BufferWritePString(pstr);
    w.BufferWriteCString("");
    w.BufferWriteCString("hi");
    w.BufferWriteUniText(2, u"\u00E9z");
    w.BufferWriteUniText(0, u"ignored");
    ASSERT_EQ(w.error, 0);
    std::string bytes = Bytes(w);
    if (swap) {
      EXPECT_EQ(Hex(bytes.substr(1, 14)), "0102" "01020304" "0102030405060708");
      EXPECT_EQ(Hex(bytes.substr(21, 8)), "00000002" "00E9007A");
    } else {
      EXPECT_EQ(Hex(bytes.substr(1, 14)), "0201" "04030201" "0807060504030201");
      EXPECT_EQ(Hex(bytes.substr(21, 8)), "02000000" "E9007A00");
    }
    EXPECT_EQ(bytes.substr(15, 6), "\x03" "abchi");

    ReadFixture r(bytes, swap);
    CHandleBuffer& b = r.b;
    unsigned char byte;
    int16_t word;
    int32_t l;
    int64_t l8;
    unsigned char p[256];
    b.BufferReadData(&byte, 1);
    b.BufferReadWord(word);
    b.BufferReadLong(l);
    b.BufferReadLong8(l8);
    b.BufferReadPString(p);
    char two[2];
    b.BufferReadData(two, 2);
    mosa::VString s;
    b.BufferReadUniString(s);
    int32_t zeroCount;
    b.BufferReadLong(zeroCount);
    ASSERT_EQ(b.error, 0);
    EXPECT_EQ(byte, 0x7F);
    EXPECT_EQ(word, 0x0102);
    EXPECT_EQ(l, 0x01020304);
    EXPECT_EQ(l8, 0x0102030405060708ll);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "abc");
    EXPECT_EQ(s.View(), u"\u00E9z");
    EXPECT_EQ(zeroCount, 0);
    EXPECT_EQ(b.GetPosition(), b.GetLength());
  }
}

TEST(CHandleBuffer, ReadsPastTheDataFailAndStayFailed) {
  ReadFixture r(std::string("\x01\x02\x03", 3), false);
  int32_t l = 99;
  EXPECT_EQ(r.b.BufferReadLong(l), -1);
  EXPECT_EQ(l, 0);
  int16_t w = 5;
  EXPECT_EQ(r.b.BufferReadWord(w), -1);  // would fit, but the error sticks
  EXPECT_EQ(w, 0);
  EXPECT_EQ(r.b.PutData("x", 1), -1);

  ReadFixture none(std::string(), false);
  EXPECT_EQ(none.b.BufferReadData(&l, -1), -1);
}

TEST(CHandleBuffer, DamagedStringCountsFailWithoutSizing) {
  struct Case {
    std::string bytes;
  } cases[] = {
      {std::string("\xFF\xFF\xFF\x7F" "abcd", 8)},  // 0x7FFFFFFF units
      {std::string("\xFF\xFF\xFF\xFF" "abcd", 8)},  // negative
      {std::string("\x03\x00\x00\x00" "abcd", 8)},  // 3 units, 2 present
      {std::string("\x01\x00", 2)},                // count itself cut short
  };
  for (const Case& c : cases) {
    ReadFixture r(c.bytes, false);
    mosa::VString s(u"previous");
    EXPECT_EQ(r.b.BufferReadUniString(s), -1) << Hex(c.bytes);
    EXPECT_TRUE(s.IsEmpty());
    unsigned char p[256];
    p[0] = 9;
    EXPECT_EQ(r.b.BufferReadPString(p), -1);
    EXPECT_EQ(p[0], 0);
  }
  ReadFixture shortP(std::string("\x05" "ab", 3), false);
  unsigned char p[256];
  EXPECT_EQ(shortP.b.BufferReadPString(p), -1);
  EXPECT_EQ(p[0], 0);
}

TEST(CHandleBuffer, StartPositionsAndDirectWrites) {
  Handle h = NewHandleFilled(4, 'k');
  struct Case {
    int32_t start;
    int16_t error;
  } cases[] = {{0, 0}, {4, 0}, {5, -1}, {-1, -1}};
  for (const Case& c : cases) {
    CHandleBuffer b;
    b.InitRead(false, h, c.start);
    EXPECT_EQ(b.error, c.error) << c.start;
  }
  DisposeHandle(h);

  CBufferTemp temp(false, false);
  CHandleBuffer& b = temp.GetBuffer();
  ASSERT_TRUE(b.EnsureFree(5000));
  EXPECT_EQ(b.allocated, 12288);
  std::memset(b.LockData(), 'q', 10);
  b.UnlockData();
  b.Advance(10);
  EXPECT_EQ(b.GetLength(), 10);
  b.Advance(b.allocated);  // more than the block holds
  EXPECT_EQ(b.error, paramErr);
  EXPECT_EQ(b.GetLength(), 10);
  EXPECT_FALSE(b.EnsureFree(1));
}

TEST(CHandleBuffer, AllocationFailuresStick) {
  FailAfterReset reset;
  MacMemorySetFailAfter(0);
  CBufferTemp failed(false, true);
  EXPECT_EQ(failed.GetBuffer().error, memFullErr);
  EXPECT_EQ(failed.GetBuffer().handle, nullptr);
  EXPECT_EQ(failed.GetBuffer().BufferWriteLong(1), memFullErr);
  MacMemorySetFailAfter(-1);

  CBufferTemp temp(false, true);
  CHandleBuffer& b = temp.GetBuffer();
  std::vector<char> block(4096, 'a');
  ASSERT_EQ(b.PutData(block.data(), 4096), 0);
  MacMemorySetFailAfter(0);
  EXPECT_EQ(b.BufferWriteByte(1), memFullErr);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(b.BufferWriteByte(1), memFullErr);
  EXPECT_EQ(b.GetLength(), 4096);
}

TEST(CHandleBuffer, EscapesBytesForXml) {
  CBufferTemp temp(false, true);
  CHandleBuffer& b = temp.GetBuffer();
  const char in[] = "a<b>&\"z'\t\x01\r\n\xE9" "end";
  EXPECT_EQ(b.BufferWriteEscapedBytes(in, int32_t(sizeof in - 1)), 0);
  const std::string expected = "a&lt;b&gt;&amp;&quot;z&apos;&#009;\r\n\xE9" "end";
  EXPECT_EQ(Bytes(b), expected);
  EXPECT_EQ(b.BufferWriteEscapedBytes(nullptr, 3), 0);
  EXPECT_EQ(b.BufferWriteEscapedBytes("\x02\x03", 2), 0);  // dropped entirely
  EXPECT_EQ(Bytes(b), expected);
}

TEST(CHandleBuffer, WritesXmlAndUtf8Strings) {
  CBufferTemp temp(false, true);
  CHandleBuffer& b = temp.GetBuffer();
  mosa::VString text(u"\t\u00E9<&>\"'\U0001F600");
  EXPECT_EQ(b.BufferWriteXMLString(text), 0);
  EXPECT_EQ(Bytes(b), "\t\xC3\xA9&lt;&amp;&gt;&quot;&apos;\xF0\x9F\x98\x80");
  b.length = 0;
  const char16_t lone[] = {u'a', char16_t(0xD800), u'b'};
  EXPECT_EQ(b.BufferWriteUTF8String(mosa::VString(lone, 3)), 0);
  EXPECT_EQ(Bytes(b), "a\xEF\xBF\xBD" "b");

  FailAfterReset reset;
  MacMemorySetFailAfter(0);
  std::u16string longText(2000, u'x');
  EXPECT_EQ(b.BufferWriteUTF8String(mosa::VString(longText)), memFullErr);  // room for 6000 bytes refused
  MacMemorySetFailAfter(-1);

  CHandleBuffer empty;  // no handle: nothing written, answer 0
  EXPECT_EQ(empty.BufferWriteXMLString(text), 0);
  EXPECT_EQ(empty.length, 0);
}

TEST(CHandleBuffer, HexPStrings) {
  struct Case {
    uint8_t value;
    const char* text;
  } cases[] = {{0xA7, "A7"}, {0x0F, "0F"}, {0x00, "00"}, {0xFF, "FF"}};
  for (const Case& c : cases) {
    unsigned char out[3];
    ByteToHexPString(c.value, out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 2), c.text);
  }
}

int16_t ReverseAll(void* data, int32_t n, int32_t rule) {
  unsigned char* p = static_cast<unsigned char*>(data);
  std::reverse(p, p + n);
  return rule == 131 ? int16_t(-7) : int16_t(0);
}

TEST(CHandleBuffer, ReadByRuleNeedsASwapperOnlyWhenSwapping) {
  std::string data("\x01\x02\x03\x04", 4);
  {
    ReadFixture r(data, false);
    unsigned char out[4];
    EXPECT_EQ(r.b.BufferReadDataByRule(out, 4, 130), 0);
    EXPECT_EQ(out[0], 1);
  }
  {
    ReadFixture r(data, true);
    unsigned char out[4];
    EXPECT_EQ(r.b.BufferReadDataByRule(out, 4, 130), paramErr);
  }
  SetSwapDataByRuleProc(ReverseAll);
  {
    ReadFixture r(data + data, true);
    unsigned char out[4];
    EXPECT_EQ(r.b.BufferReadDataByRule(out, 4, 130), 0);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(r.b.BufferReadDataByRule(out, 4, 131), -7);
  }
  SetSwapDataByRuleProc(nullptr);
}

TEST(CReadBufferHandle, ReadsAndLeavesTheHandle) {
  Handle h = NewHandle(6);
  std::memcpy(*h, "\x01\x00\x00\x00\x02\x00", 6);
  {
    CReadBufferHandle r(h, false);
    EXPECT_FALSE(r.IsAtEnd());
    EXPECT_EQ(r.ReadLong(), 1);
    EXPECT_EQ(r.ReadWord(), 2);
    EXPECT_TRUE(r.IsAtEnd());
    char c;
    EXPECT_EQ(r.Read(&c, 1), 0);
  }
  EXPECT_EQ(GetHandleSize(h), 6);  // still the owner's
  DisposeHandle(h);
}

TEST(BufferTempOutputStream, AppendsFrameworkWritesAndReportsBufferFailure) {
  CBufferTemp temp(false, true);
  {
    BufferTempOutputStream stream(&temp.GetBuffer());
    EXPECT_EQ(stream.PutLong(0x01020304), mosa::VE_OK);
    EXPECT_EQ(stream.PutData("ab", 2), mosa::VE_OK);
  }
  EXPECT_EQ(Hex(Bytes(temp.GetBuffer())), "04030201" "6162");

  CHandleBuffer broken;
  broken.InitWrite(false, true);
  broken.error = memFullErr;
  BufferTempOutputStream stream(&broken);
  EXPECT_EQ(stream.PutData("x", 1), kBufferStreamWriteError);
  broken.error = 0;
  broken.Dispose();
}

}  // namespace
}  // namespace oldmosa
