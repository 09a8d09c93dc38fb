// Encoders and byte helpers of the web server.
#include <gtest/gtest.h>

#include "server/web/WebResponseHelpers.h"

namespace {

using mosa::VString;

uint8_t gTable[256];

const uint8_t* ShiftTable(int16_t id) {
  if (id != 0) return nullptr;
  for (int i = 0; i < 256; ++i) gTable[i] = uint8_t(i);
  gTable[0x8E] = 0xE9;  // classic e-acute
  return gTable;
}

TEST(WebResponseHelpersTest, URLEncoding) {
  EXPECT_EQ(URLEncodeBytes("a b/c:d", 7, false), "a%20b/c:d");
  EXPECT_EQ(URLEncodeBytes("a b/c:d", 7, true), "a%20b/c%3Ad");
  EXPECT_EQ(URLEncodeBytes("\"%&<=>\x7F\xC3", 7, false), "%22%25%26%3C%3D%3E%7F%C3");
  EXPECT_EQ(CharSetMapBytes("a b", 7), "a b");
  // Latin-1: each byte is first translated.
  SetTranslationTableSource(&ShiftTable);
  EXPECT_EQ(URLEncodeBytes("\x8E", kWebCharSetLatin1, false), "%E9");
  EXPECT_EQ(CharSetMapBytes("\x8E", kWebCharSetLatin1), "\xE9");
  EXPECT_EQ(URLEncodeBytes("\x8E", 7, false), "%8E");
  SetTranslationTableSource(nullptr);
}

TEST(WebResponseHelpersTest, ServerIdentification) {
  EXPECT_TRUE(MakeServerIdentification(0x0B32).EqualToUSASCIICString("Zk_vB/B.3.2"));
  SetProgramVersionWord(0x0B32);
  VString header;
  MakeServerHeader(header, false);
  EXPECT_TRUE(header.EqualToUSASCIICString("Server: Zk_vB/B.3.2"));
  MakeServerHeader(header, true);
  EXPECT_TRUE(header.EqualToUSASCIICString("Zk_vB/B.3.2"));
}

TEST(WebResponseHelpersTest, SplitAtChar) {
  struct Case {
    const char* text;
    const char* headBefore;
    const char* head;
    const char* rest;
  };
  const Case cases[] = {
      {"[x],y", "", "", "[x],y"},
      {"a,b", "", "a", "b"},
      {"abc", "", "abc", ""},
      {",b", "h", "h", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VString text(c.text), head(c.headBefore);
    EXPECT_EQ(SplitAtChar(text, ',', head), 0);
    EXPECT_EQ(head.ToUTF8(), c.head);
    EXPECT_EQ(text.ToUTF8(), c.rest);
  }
}

TEST(WebResponseHelpersTest, BytesAndAddresses) {
  EXPECT_EQ(FindBytes("abcabc", 6, "ca", 2), 2);
  EXPECT_EQ(FindBytes("ab", 2, "abc", 3), -1);
  EXPECT_EQ(FindBytes("ab", 2, "x", 1), -1);
  EXPECT_EQ(CopyByteRange("abcdef", 1, 3), "bcd");
  EXPECT_EQ(CopyByteRange("abcdef", 3, 1), "");
  EXPECT_EQ(CopyByteRange("abcdef", 4, 99), "ef");
  VString ip;
  IPv4ToString(0x7F000001, ip);
  EXPECT_TRUE(ip.EqualToUSASCIICString("127.0.0.1"));
  IPv4ToString(0xC0A80AFF, ip);
  EXPECT_TRUE(ip.EqualToUSASCIICString("192.168.10.255"));
}

}  // namespace
