#include "platform/mosa/core/VTextConverters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mosa::CharSet;
using mosa::VString;
using mosa::VTextConverters;

TEST(VTextConverters, NamesNumbersAndMIBs) {
  struct Case {
    const char* name;
    CharSet cs;
    int32_t mib;
  };
  const Case cases[] = {
      {"utf-8", mosa::VTC_UTF_8, 106},          {"UTF8", mosa::VTC_UTF_8, 106},
      {"latin1", mosa::VTC_IsoLatin_1, 4},      {"ISO-8859-1", mosa::VTC_IsoLatin_1, 4},
      {"x-mac-roman", mosa::VTC_MacOSAnsi, 2027}, {"shift_jis", mosa::VTC_ShiftJIS, 17},
      {"cp1252", mosa::VTC_Win32Ansi, 2252},    {"UTF-16", mosa::VTC_UTF_16, 1014},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VTextConverters::GetCharSetFromName(VString(c.name)), c.cs) << c.name;
    EXPECT_EQ(VTextConverters::GetMIBEnumFromCharSet(c.cs), c.mib) << c.name;
    EXPECT_EQ(VTextConverters::GetCharSetFromMIBEnum(c.mib), c.cs) << c.name;
  }
  for (const char* unknown : {"", "no-such-set", "UTF-7"})
    EXPECT_EQ(VTextConverters::GetCharSetFromName(VString(unknown)), mosa::VTC_UNKNOWN) << unknown;
  EXPECT_EQ(VTextConverters::GetCharSetFromMIBEnum(999999), mosa::VTC_UNKNOWN);
  VString name;
  EXPECT_TRUE(VTextConverters::GetNameFromCharSet(mosa::VTC_UTF_8, name));
  EXPECT_EQ(name.ToUTF8(), "UTF-8");
  EXPECT_FALSE(VTextConverters::GetNameFromCharSet(CharSet(4242), name));

  std::vector<std::pair<VString, CharSet>> all, web;
  VTextConverters::EnumCharsets(all);
  VTextConverters::EnumWebCharsets(web);
  EXPECT_GT(all.size(), web.size());
  for (const auto& [n, cs] : all) {
    // Every listed set has a working converter and finds itself by its name.
    EXPECT_EQ(VTextConverters::GetCharSetFromName(n), cs) << n.ToUTF8();
    mosa::VRefPtr<mosa::VToUnicodeConverter> conv(VTextConverters::RetainToUnicodeConverter(cs));
    EXPECT_TRUE(conv) << n.ToUTF8();
  }
}

TEST(VTextConverters, ByteOrderMarks) {
  struct Case {
    std::vector<uint8_t> bytes;
    CharSet cs;
    size_t size;
  };
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF, 'a'}, mosa::VTC_UTF_8, 3},
      {{0xFE, 0xFF, 0, 'a'}, mosa::VTC_UTF_16_BIGENDIAN, 2},
      {{0xFF, 0xFE, 'a', 0}, mosa::VTC_UTF_16_SMALLENDIAN, 2},
      {{0xFF, 0xFE, 0, 0}, mosa::VTC_UTF_32_SMALLENDIAN, 4},
      {{0, 0, 0xFE, 0xFF}, mosa::VTC_UTF_32_BIGENDIAN, 4},
      {{0xEF, 0xBB}, mosa::VTC_UNKNOWN, 0},
      {{'a', 'b'}, mosa::VTC_UNKNOWN, 0},
  };
  for (const Case& c : cases) {
    CharSet cs;
    size_t n;
    EXPECT_EQ(VTextConverters::ParseBOM(c.bytes.data(), c.bytes.size(), cs, n), c.size > 0);
    EXPECT_EQ(cs, c.cs);
    EXPECT_EQ(n, c.size);
  }
}

TEST(VTextConverters, ConvertersStopBetweenCharactersWhenTheTargetIsFull) {
  mosa::VRefPtr<mosa::VToUnicodeConverter> in(VTextConverters::RetainToUnicodeConverter(mosa::VTC_UTF_8));
  const char text[] = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, é (2 bytes), one astral character (4 bytes, 2 units), z
  char16_t out[8];
  int32_t used = 0, produced = 0;
  EXPECT_FALSE(in->Convert(text, 8, &used, out, 3, &produced));  // the pair does not fit after a, é
  EXPECT_EQ(produced, 2);
  EXPECT_EQ(used, 3);
  EXPECT_TRUE(in->Convert(text + used, 8 - used, &used, out, 8, &produced));
  EXPECT_EQ(produced, 3);
  VString s;
  EXPECT_TRUE(in->ConvertString("\xFF" "ok", 3, &used, s));  // a byte of no character becomes U+FFFD
  EXPECT_EQ(s.ToUTF8(), "\xEF\xBF\xBD" "ok");

  mosa::VRefPtr<mosa::VFromUnicodeConverter> mac(VTextConverters::RetainFromUnicodeConverter(mosa::VTC_MacOSAnsi));
  mosa::VMemoryBuffer buf(16, 64);
  VString many;
  for (int i = 0; i < 100; ++i) many.AppendCString("é");
  ASSERT_TRUE(mac->ConvertRealloc(many.GetCPointer(), many.GetLength(), buf));
  ASSERT_EQ(buf.GetDataSize(), 100u);
  EXPECT_EQ(static_cast<const uint8_t*>(buf.GetDataPtr())[99], 0x8E);

  std::string bytes;
  EXPECT_TRUE(VTextConverters::ConvertFromVString(VString("Grüße"), mosa::VTC_IsoLatin_1, bytes));
  EXPECT_EQ(bytes, "Gr\xFC\xDF" "e");
  EXPECT_TRUE(VTextConverters::ConvertToVString(bytes.data(), bytes.size(), mosa::VTC_IsoLatin_1, s));
  EXPECT_EQ(s.ToUTF8(), "Grüße");
  EXPECT_FALSE(VTextConverters::ConvertToVString("x", 1, CharSet(4242), s));
}

}  // namespace
