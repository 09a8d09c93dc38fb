// AppleDouble sidecars: round trip of every entry and a table of damaged headers.
#include "platform/mac/files/AppleDouble.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Put32(std::string& b, size_t at, UInt32 v) {
  b[at] = char(v >> 24);
  b[at + 1] = char(v >> 16);
  b[at + 2] = char(v >> 8);
  b[at + 3] = char(v);
}

MacAppleDouble Sample() {
  MacAppleDouble s;
  s.hasFinderInfo = true;
  std::memcpy(s.finderInfo, "TEXTZK  \x08\x00", 10);
  s.hasDates = true;
  s.dates[0] = -5;
  s.dates[1] = 100;
  s.dates[2] = kAppleDoubleUnknownDate;
  s.dates[3] = 7;
  s.hasAttributes = true;
  s.attributes = kAppleDoubleLockedBit;
  s.resourceFork = std::string("\0\0\1\0fork", 8);
  s.otherEntries.emplace_back(3, "realname");
  return s;
}

TEST(FileManagerSidecar, RoundTripKeepsEveryEntryAndTheLayout) {
  std::string bytes = MacEncodeAppleDouble(Sample());
  ASSERT_GE(bytes.size(), 26u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8));
  EXPECT_EQ(bytes.substr(24, 2), std::string("\x00\x05", 2));  // five entries
  // The resource fork comes last, so that it can grow at the end.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\0\0\1\0fork", 8));
  MacAppleDouble back;
  ASSERT_EQ(MacDecodeAppleDouble(bytes, &back), noErr);
  EXPECT_EQ(std::memcmp(back.finderInfo, Sample().finderInfo, 32), 0);
  EXPECT_EQ(back.dates[0], -5);
  EXPECT_EQ(back.dates[2], kAppleDoubleUnknownDate);
  EXPECT_EQ(back.attributes, kAppleDoubleLockedBit);
  EXPECT_EQ(back.resourceFork, Sample().resourceFork);
  ASSERT_EQ(back.otherEntries.size(), 1u);
  EXPECT_EQ(back.otherEntries[0].second, "realname");
  EXPECT_EQ(MacEncodeAppleDouble(back), bytes);
}

TEST(FileManagerSidecar, DamagedSidecarsAreRefused) {
  const std::string good = MacEncodeAppleDouble(Sample());
  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::vector<Damage> cases;
  cases.push_back({"empty", ""});
  cases.push_back({"short header", good.substr(0, 25)});
  std::string b = good;
  b[0] = 1;
  cases.push_back({"magic", b});
  b = good;
  Put32(b, 4, 0x00030000);
  cases.push_back({"version", b});
  b = good;
  b[24] = char(0xFF);
  cases.push_back({"entry count beyond the file", b});
  b = good;
  Put32(b, 26 + 4, 0xFFFFFFF0u);
  cases.push_back({"offset beyond the file", b});
  b = good;
  Put32(b, 26 + 8, 0xFFFFFFFFu);
  cases.push_back({"length wraps past the end", b});
  b = good;
  Put32(b, 26 + 8, 8);
  cases.push_back({"Finder information too short", b});
  cases.push_back({"cut in the data", good.substr(0, good.size() - 1)});
  for (const Damage& d : cases) {
    MacAppleDouble out;
    out.hasDates = true;
    EXPECT_EQ(MacDecodeAppleDouble(d.bytes, &out), ioErr) << d.what;
    EXPECT_TRUE(out.Empty()) << d.what;
  }
}

TEST(FileManagerSidecar, SidecarPaths) {
  EXPECT_EQ(MacSidecarPath("/a/b/name.txt"), "/a/b/._name.txt");
  EXPECT_EQ(MacSidecarPath("/a/folder/"), "/a/._folder");
  EXPECT_EQ(MacSidecarPath("name"), "._name");
  EXPECT_EQ(MacSidecarPath("/"), "");
  EXPECT_TRUE(MacIsSidecarName("._x"));
  EXPECT_FALSE(MacIsSidecarName("._"));
  EXPECT_FALSE(MacIsSidecarName(".x"));
}

}  // namespace
