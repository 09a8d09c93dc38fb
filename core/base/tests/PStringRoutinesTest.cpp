// Length-prefixed string routines: search, compare, delete, insert and concatenation at the
// 255-character and buffer-size limits, and the in-place conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/base/system/LibraryHelpers.h"

namespace oldmosa {
namespace {

// A length-prefixed copy of the text in a 256-byte buffer.
struct PStr {
  explicit PStr(const std::string& text) {
    bytes[0] = uint8_t(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
  uint8_t bytes[256] = {};
};

TEST(PStringRoutines, FindAndCompare) {
  struct Case {
    const char* pattern;
    const char* text;
    int16_t position;
  } finds[] = {{"bc", "abcd", 2}, {"x", "abcd", 0}, {"", "abcd", 1}, {"abcd", "abcd", 1},
               {"cde", "abcd", 0}, {"d", "abcd", 4},  {"abcde", "abcd", 0}};
  for (const Case& c : finds) EXPECT_EQ(FindPString(PStr(c.pattern).bytes, PStr(c.text).bytes), c.position) << c.pattern;
  EXPECT_LT(ComparePStrings(PStr("ab").bytes, PStr("abc").bytes), 0);
  EXPECT_GT(ComparePStrings(PStr("abd").bytes, PStr("abc").bytes), 0);
  EXPECT_EQ(ComparePStrings(PStr("").bytes, PStr("").bytes), 0);
  EXPECT_GT(ComparePStrings(PStr("\xE9").bytes, PStr("z").bytes), 0);  // unsigned bytes
}

TEST(PStringRoutines, DeleteInsertAndSubStrings) {
  PStr s("abcdef");
  DeletePSubString(s.bytes, 5, 10);
  EXPECT_EQ(s.Text(), "abcd");
  DeletePSubString(s.bytes, 2, 1);
  EXPECT_EQ(s.Text(), "acd");
  DeletePSubString(s.bytes, 9, 1);  // beyond the end: nothing
  EXPECT_EQ(s.Text(), "acd");

  PStr t("abc");
  InsertPString(PStr("XY").bytes, t.bytes, 4);
  EXPECT_EQ(t.Text(), "abcXY");
  InsertPString(PStr("-").bytes, t.bytes, 1);
  EXPECT_EQ(t.Text(), "-abcXY");
  PStr full(std::string(254, 'a'));
  InsertPString(PStr("XY").bytes, full.bytes, 255);
  EXPECT_EQ(full.bytes[0], 255);
  EXPECT_EQ(full.Text().back(), 'X');
  InsertPString(PStr("Z").bytes, full.bytes, 1);  // full: nothing goes in
  EXPECT_EQ(full.Text().front(), 'a');

  uint8_t out[8] = {};
  CopyPSubString(out, 8, PStr("abcdefghij").bytes, 2, 20);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "bcdefgh");  // size - 1
  CopyPSubString(out, 8, PStr("abc").bytes, 4, 2);
  EXPECT_EQ(out[0], 0);
}

TEST(PStringRoutines, Concatenation) {
  uint8_t dst[8] = {};
  ConcatPStringList(dst, 8, {PStr("abc").bytes, 45, PStr("defgh").bytes});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dst + 1), dst[0]), "abc-def");
  // The destination as one of the items reads its old content.
  PStr self("xy");
  ConcatPStringList(self.bytes, 256, {PStr("<").bytes, self.bytes, '>'});
  EXPECT_EQ(self.Text(), "<xy>");

  PStr a("abc"), b("de");
  ConcatPStrings(a.bytes, a.bytes, b.bytes);
  EXPECT_EQ(a.Text(), "abcde");
  PStr c("12");
  ConcatPStrings(b.bytes, c.bytes, b.bytes);
  EXPECT_EQ(b.Text(), "12de");
  PStr d(""), big(std::string(200, 'x')), big2(std::string(100, 'y'));
  ConcatPStrings(d.bytes, big.bytes, big2.bytes);
  EXPECT_EQ(d.bytes[0], 255);
}

TEST(PStringRoutines, InPlaceConversions) {
  PStr s("hello");
  EXPECT_STREQ(PStringToCStringInPlace(s.bytes), "hello");
  CStringToPStringInPlace(reinterpret_cast<char*>(s.bytes));
  EXPECT_EQ(s.Text(), "hello");
  char c[8] = {};
  PStringToCString(PStr("abc").bytes, c);
  EXPECT_STREQ(c, "abc");
}

}  // namespace
}  // namespace oldmosa
