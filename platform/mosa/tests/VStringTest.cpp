#include "platform/mosa/core/VString.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using mosa::CR_BIGGER;
using mosa::CR_EQUAL;
using mosa::CR_SMALLER;
using mosa::UniChar;
using mosa::VString;

namespace {

constexpr char16_t kCf = 0x0602;  // a format character: comparisons pass over it

VString With(const char* text, bool cfBefore, bool cfAfter) {
  VString s;
  if (cfBefore) s.AppendUniChar(kCf);
  s.AppendCString(text);
  if (cfAfter) s.AppendUniChar(kCf);
  return s;
}

TEST(VString, CopiesShareTheBufferUntilOneChanges) {
  VString a("coucou me revoilou!");
  VString b(a);
  b.Clear();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(a.EqualToString(CVSTR("coucou me revoilou!"), true));
  EXPECT_EQ(CVSTR("a\0b").GetLength(), 3);  // the literal's whole length, zeros included
  VString c;
  b.FromString(a);
  c.FromString(a);
  EXPECT_EQ(a.GetCPointer(), b.GetCPointer());
  EXPECT_EQ(a.GetCPointer(), c.GetCPointer());
  c.AppendCString("x");  // copy on write: a and b keep their text and buffer
  EXPECT_NE(a.GetCPointer(), c.GetCPointer());
  EXPECT_EQ(a.GetCPointer(), b.GetCPointer());
  EXPECT_TRUE(a.EqualToString(VString("coucou me revoilou!"), true));
  EXPECT_TRUE(c.EqualToString(VString("coucou me revoilou!x"), true));
  // Cutting a shared string leaves the other holder's text whole; every text ends with a 0 unit.
  VString shared(a);
  shared.Truncate(6);
  EXPECT_EQ(shared.ToUTF8(), "coucou");
  EXPECT_EQ(shared.GetCPointer()[6], u'\0');
  EXPECT_EQ(a.GetLength(), 19);
  EXPECT_EQ(a.GetCPointer()[19], u'\0');
  // Appending a string's own text to itself.
  VString d("ab");
  d.AppendString(d).AppendString(d);
  EXPECT_TRUE(d.EqualToUSASCIICString("abababab"));
}

// Setting units writes over a buffer of about the right size that no one else holds.
TEST(VString, SettingUnitsReusesAnUnsharedBuffer) {
  const std::u16string hello = u"hello world", other = u"other words";
  VString a(hello);
  const UniChar* buffer = a.GetCPointer();
  a.FromUniChars(other.data(), int32_t(other.size()));
  EXPECT_EQ(buffer, a.GetCPointer());
  EXPECT_EQ(other, std::u16string(a.View()));
  EXPECT_EQ(u'\0', a.GetCPointer()[a.GetLength()]);
  // Shared: the other holder keeps its text.
  VString b(a);
  a.FromUniChars(hello.data(), int32_t(hello.size()));
  EXPECT_NE(b.GetCPointer(), a.GetCPointer());
  EXPECT_EQ(other, std::u16string(b.View()));
  EXPECT_EQ(hello, std::u16string(a.View()));
  // Units from the string's own buffer.
  a.FromUniChars(a.GetCPointer() + 6, 5);
  EXPECT_EQ(u"world", std::u16string(a.View()));
  // A much larger buffer is not kept for a short text; a null string set from units is not null.
  VString big(std::u16string(10000, u'x'));
  const UniChar* large = big.GetCPointer();
  big.FromUniChars(hello.data(), 2);
  EXPECT_NE(large, big.GetCPointer());
  EXPECT_EQ(u"he", std::u16string(big.View()));
  VString null(hello);
  null.SetNull(true);
  null.FromUniChars(hello.data(), 2);
  EXPECT_FALSE(null.IsNull());
}

TEST(VString, BufferSharedWithTextRecords) {
  VString s("shared");
  mosa::VInlineString rec{};
  rec.fString = s.RetainBuffer(&rec.fLength, &rec.fCapacity);
  rec.fTag = mosa::__VInlineString_tag++;
  ASSERT_NE(rec.fString, nullptr);
  EXPECT_EQ(rec.fString, s.GetCPointer());
  EXPECT_EQ(rec.fLength, 6);
  EXPECT_GE(rec.fCapacity, 6);
  EXPECT_EQ(rec.fString[rec.fLength], u'\0');
  EXPECT_TRUE(VString::IsBufferShared(rec.fString));
  s.AppendCString("!");  // the string copies; the record's text stays
  EXPECT_EQ(std::u16string_view(rec.fString, 6), u"shared");
  EXPECT_FALSE(VString::IsBufferShared(rec.fString));
  {
    VString back(rec);  // shares again
    EXPECT_EQ(back.GetCPointer(), rec.fString);
    EXPECT_EQ(back.ToUTF8(), "shared");
  }
  VString::ReleaseBuffer(rec.fString);
  UniChar* own = VString::AllocateBuffer(4);
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(VString::IsBufferShared(own));
  VString::ReleaseBuffer(own);
  int32_t len = 7, cap = 7;
  EXPECT_EQ(VString().RetainBuffer(&len, &cap), nullptr);
  EXPECT_EQ(len + cap, 0);
}

TEST(VString, EqualToUSASCIICStringIsExact) {
  VString a("coucou");
  EXPECT_TRUE(a.EqualToUSASCIICString("coucou"));
  for (const char* other : {"coucoua", "couco", "couCou", "coucoù", "c", ""})
    EXPECT_FALSE(a.EqualToUSASCIICString(other)) << other;
  EXPECT_TRUE(VString().EqualToUSASCIICString(""));
  EXPECT_FALSE(VString().EqualToUSASCIICString("coucou"));
}

TEST(VString, EqualityAndOrderingUnderStrictness) {
  struct Case {
    VString subject;
    const char* other;
    bool strict;
    mosa::CompareResult order;
  };
  const Case cases[] = {
      {VString("a"), "a", true, CR_EQUAL},    {VString("a"), "", true, CR_BIGGER},
      {VString("a"), "aa", true, CR_SMALLER}, {VString("a"), "A", false, CR_EQUAL},
      {VString("a"), "b", false, CR_SMALLER}, {VString("b"), "a", true, CR_BIGGER},
      {VString("b"), "c", true, CR_SMALLER},  {VString("b"), "B", false, CR_EQUAL},
      {VString("b"), "A", false, CR_BIGGER},  {VString("b"), "C", false, CR_SMALLER},
      {VString("b"), "", false, CR_BIGGER},   {VString(""), "", true, CR_EQUAL},
      {VString(""), "", false, CR_EQUAL},     {VString("é"), "e", false, CR_EQUAL},
      {VString("e\xCC\x81"), "é", true, CR_EQUAL},  // decomposed equals composed
      {With("a", false, true), "a", true, CR_EQUAL},  {With("a", false, true), "a", false, CR_EQUAL},
      {With("a", true, false), "a", true, CR_EQUAL},  {With("a", true, false), "a", false, CR_EQUAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject.ToUTF8() + " vs " + c.other + (c.strict ? " strict" : " loose"));
    EXPECT_EQ(c.subject.CompareToString(VString(c.other), c.strict), c.order);
    EXPECT_EQ(c.subject.EqualToString(VString(c.other), c.strict), c.order == CR_EQUAL);
  }
  EXPECT_NE(VString("b").CompareToString(VString("B"), true), CR_EQUAL);
  EXPECT_FALSE(VString("a").EqualToString(VString("A"), true));
  EXPECT_FALSE(VString("é").EqualToString(VString("e"), true));
}

// ASCII texts take a fast path; its answers are those of the root collator at the strength of
// the flag, and those of the general path (forced by a format character, which counts as nothing).
TEST(VString, AsciiFastPathGivesTheCollatorsAnswers) {
  const std::pair<const char*, const char*> pairs[] = {
      {"a", "a"},       {"a", "A"},         {"abc", "ABC"},       {"abc", "abd"},     {"b", "B"},
      {"a", "b"},       {"", ""},           {"", "a"},            {" ", ""},          {"a b", "ab"},
      {"a  b", "a b"},  {"a-b", "ab"},      {"a.b", "a,b"},       {"!", "?"},         {"10", "9"},
      {"007", "7"},     {"x1", "X1"},       {"Zoo", "apple"},     {"hello world", "Hello World"},
      {"a\tb", "a b"},  {"_", "-"},         {"@", "a"},           {"abc ", "abc"},    {"{k}", "(k)"},
  };
  for (bool strict : {false, true}) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    ucol_setStrength(collator, strict ? UCOL_TERTIARY : UCOL_PRIMARY);
    for (const auto& [left, right] : pairs) {
      for (const auto& [x, y] : {std::pair{left, right}, std::pair{right, left}}) {
        SCOPED_TRACE(std::string("\"") + x + "\" / \"" + y + "\" strict " + std::to_string(strict));
        const mosa::VString a(x), b(y);
        mosa::VString general(x);
        general.AppendUniChar(0x0602);
        const UCollationResult r =
            ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.GetCPointer()), a.GetLength(),
                         reinterpret_cast<const UChar*>(b.GetCPointer()), b.GetLength());
        const mosa::CompareResult expected =
            r == UCOL_LESS ? mosa::CR_SMALLER : r == UCOL_GREATER ? mosa::CR_BIGGER : mosa::CR_EQUAL;
        EXPECT_EQ(a.EqualToString(b, strict), expected == mosa::CR_EQUAL);
        EXPECT_EQ(general.EqualToString(b, strict), expected == mosa::CR_EQUAL);
        EXPECT_EQ(a.CompareToString(b, strict), expected);
        EXPECT_EQ(general.CompareToString(b, strict), expected);
      }
    }
    ucol_close(collator);
  }
}

TEST(VString, BeginsEndsAndFind) {
  VString a("hello world"), z;
  struct Case {
    const char* arg;
    bool begins[2], ends[2];  // [strict, loose]
    int32_t find[2];
  };
  const Case cases[] = {
      {"", {true, true}, {true, true}, {1, 1}},
      {"h", {true, true}, {false, false}, {1, 1}},
      {"H", {false, true}, {false, false}, {0, 1}},
      {"HELLO", {false, true}, {false, false}, {0, 1}},
      {"d", {false, false}, {true, true}, {11, 11}},
      {"D", {false, false}, {false, true}, {0, 11}},
      {"WORLD", {false, false}, {false, true}, {0, 7}},
      {"hello world", {true, true}, {true, true}, {1, 1}},
      {"hello worlds", {false, false}, {false, false}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 2; ++k) {
      bool strict = k == 0;
      SCOPED_TRACE(std::string(c.arg) + (strict ? " strict" : " loose"));
      EXPECT_EQ(a.BeginsWith(VString(c.arg), strict), c.begins[k]);
      EXPECT_EQ(a.EndsWith(VString(c.arg), strict), c.ends[k]);
      EXPECT_EQ(a.Find(VString(c.arg), 1, strict), c.find[k]);
    }
  }
  EXPECT_TRUE(z.BeginsWith(VString(""), true));
  EXPECT_FALSE(z.BeginsWith(VString("zooropa"), false));
  EXPECT_FALSE(z.EndsWith(VString("zooropa"), true));
  // Format characters in the argument count as nothing; positions are the subject's.
  EXPECT_TRUE(a.BeginsWith(With("hello", false, true), false));
  EXPECT_TRUE(a.BeginsWith(With("hello", true, false), false));
  EXPECT_TRUE(a.EndsWith(With("world", true, false), false));
  EXPECT_EQ(a.Find(With("w", false, true), 1, false), 7);
  EXPECT_EQ(a.Find(With("w", true, false), 1, false), 7);
  // Strict matching takes whole characters: the e of a composed é is no e.
  EXPECT_FALSE(VString("é").BeginsWith(VString("e"), true));
  EXPECT_FALSE(VString("fée").BeginsWith(VString("fe"), true));
  EXPECT_FALSE(VString("fé").EndsWith(VString("e"), true));
  EXPECT_TRUE(VString("fé").EndsWith(VString("e"), false));
  EXPECT_EQ(VString("éte").Find(VString("e"), 1, true), 3);
  EXPECT_EQ(VString("éte").Find(VString("e\xCC\x81"), 1, true), 1);  // decomposed é finds composed
  // Start position: earlier occurrences are skipped.
  EXPECT_EQ(VString("abcabc").Find(VString("b"), 3, true), 5);
  EXPECT_EQ(VString("abc").Find(VString("a"), 99, true), 0);
}

TEST(VString, LikePatterns) {
  VString b("truc bidule");
  struct Case {
    const char* pattern;
    int loose, strict;  // 1 match, 0 no match, -1 not asked
  };
  const Case cases[] = {
      {"@", 1, 1},           {"truc bidule", 1, 1},     {"truc bidule@", 1, 1},  {"truc bidulE@", 1, 0},
      {"T@", 1, -1},         {"t@", -1, 1},             {"truc bidulS@", 0, 0},  {"@truc bidule", 1, 1},
      {"@truc bidule@", 1, 1}, {"@truc @bidule@", 1, 1}, {"@TRUC @BIDULE@", 1, 0}, {"@TRUC  @BIDULE@", 0, 0},
      {"@truc@bidule@", 1, 1}, {"truc@bidule", 1, 1},    {"t@e", 1, 1},           {"T@E", 1, 0},
      {"t@c b@e", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    if (c.loose >= 0) {
      EXPECT_EQ(b.EqualToString_Like(VString(c.pattern), false), c.loose == 1);
    }
    if (c.strict >= 0) {
      EXPECT_EQ(b.EqualToString_Like(VString(c.pattern), true), c.strict == 1);
    }
  }
  for (const char* p : {"", "@", "@@"})
    for (bool strict : {false, true}) EXPECT_TRUE(VString("").EqualToString_Like(VString(p), strict)) << p;
  const std::pair<const char*, mosa::CompareResult> orders[] = {
      {"truc bidulef", CR_SMALLER}, {"truc bidul", CR_BIGGER}, {"truc bidua@", CR_BIGGER},
      {"truc bidum@", CR_SMALLER},  {"t@c b@d", CR_SMALLER},   {"t@c b@f", CR_SMALLER},
  };
  for (const auto& [p, r] : orders) EXPECT_EQ(b.CompareToString_Like(VString(p), false), r) << p;
  // A wildcard takes whole characters: strictly, "e@" is no pattern of "é".
  EXPECT_FALSE(VString("é").EqualToString_Like(VString("e@"), true));
  EXPECT_TRUE(VString("é").EqualToString_Like(VString("e@"), false));
  EXPECT_TRUE(VString("aéb").EqualToString_Like(VString("a@b"), true));
  // A text is like itself, wildcards, accents and combining marks included.
  for (const char* t : {"", "@", "a@b@", "@\xcc\x81x", "\xc3\xa9@\xe2\x80\x8b"})
    for (bool strict : {false, true}) EXPECT_TRUE(VString(t).EqualToString_Like(VString(t), strict)) << t;
  // Many wildcards against a long subject stay linear enough to finish at once.
  VString longText(std::string(5000, 'a').c_str());
  EXPECT_FALSE(longText.EqualToString_Like(VString("@a@a@a@a@b"), true));
}

TEST(VString, ExchangeSequence) {
  VString b("my brothers is more intelligent than my sisters");
  b.Exchange(VString("brothers"), VString("sister"), 1, 10, false);
  b.Exchange(VString("sisters"), VString("brother"), 1, 10, false);
  EXPECT_TRUE(b.EqualToString(VString("my SISTER is more intelligent than my BROTHER"), false));
  EXPECT_EQ(b.Exchange(VString("r"), VString("__"), 9, 2, false), 2);
  EXPECT_TRUE(b.EqualToString(VString("my siste__ is mo__e intelligent than my brother"), true));
  b.Exchange(VString("m"), VString("!"), 1, 999, false);
  EXPECT_TRUE(b.EqualToString(VString("!y siste__ is !o__e intelligent than !y brother"), true));
  b.Exchange(VString("r"), VString(), b.GetLength(), 999, false);
  EXPECT_TRUE(b.EqualToString(VString("!y siste__ is !o__e intelligent than !y brothe"), true));
  b.Exchange(VString("!y siste__ is !o__e intelligent than !y brothe"), VString("plop"), 1, 999, false);
  EXPECT_TRUE(b.EqualToString(VString("plop"), true));
  // Without strictness accented letters match their base letter and are replaced whole.
  VString cafe("Café crème");
  EXPECT_EQ(cafe.Exchange(VString("E"), VString("_"), 1, 99, false), 3);
  EXPECT_EQ(cafe.ToUTF8(), "Caf_ cr_m_");
  VString strict("Café crème");
  EXPECT_EQ(strict.Exchange(VString("e"), VString("_"), 1, 99, true), 1);
  EXPECT_EQ(strict.ToUTF8(), "Café crèm_");
  // An insert that holds the searched text is not searched again.
  VString c("aa");
  EXPECT_EQ(c.Exchange(VString("a"), VString("aa"), 1, 999, true), 2);
  EXPECT_TRUE(c.EqualToUSASCIICString("aaaa"));
}

TEST(VString, GetSubStrings) {
  struct Case {
    const char* source;
    const char* divider;
    bool keepEmpty;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"I*hope*this*test*will*pass!", "*", false, {"I", "hope", "this", "test", "will", "pass!"}},
      {"I hope#&%$:;mthis test#&%$:;mwill pass!", "#&%$:;m", false, {"I hope", "this test", "will pass!"}},
      {"I hope this test will pass!", "*", false, {"I hope this test will pass!"}},
      {"#&%$:;#&%$:;#&%$:;", "#&%$:;", false, {}},
      {"#&%$:;A#&%$:;B#&%$:;C", "#&%$:;", false, {"A", "B", "C"}},
      {"dIvI hopedIV this testdIv will pass!div", "dIv", false, {"I hopedIV this test", " will pass!div"}},
      {"aaR{p*I hopeaaR{p* this test will pass!aaR{p*", "aaR{p*", false, {"I hope", " this test will pass!"}},
      {";;1;;AZR;;", ";", true, {"", "", "1", "", "AZR", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<VString> out;
    VString(c.source).GetSubStrings(VString(c.divider), out, c.keepEmpty, false);
    ASSERT_EQ(out.size(), c.parts.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].ToUTF8(), c.parts[i]);
  }
}

TEST(VString, FormatPlaceholders) {
  const std::map<std::string, std::string> bag = {
      {"key1", "value1"}, {"key2", "value2"}, {"key3", "value3"},
      {"keyValueWithCurlyBracket", "{valueWith{Curly{Brackets}{{"}, {"keyEmptyValue", ""}};
  auto lookup = [&](const VString& key, VString& value) {
    auto it = bag.find(key.ToUTF8());
    if (it == bag.end()) return false;
    value.FromCString(it->second.c_str());
    return true;
  };
  const std::pair<const char*, const char*> cases[] = {
      {"Replace one key : {key1}", "Replace one key : value1"},
      {"{key2} Replace three keys : {key1}, {key3}", "value2 Replace three keys : value1, value3"},
      {"One curly bracket trap {: {key1}", "One curly bracket trap {: value1"},
      {"{complex {curly brackets trap : }{key1}{", "{complex {curly brackets trap : }value1{"},
      {"two joined curly brackets : {}", "two joined curly brackets : {}"},
      {"Unknown keys : {unknownKey1}, {unknownKey2}, {key1}, {unknownKey3}, {key2}, {unknownKey4}",
       "Unknown keys : , , value1, , value2, "},
      {"Empty valu{keyEmptyValue}e", "Empty value"},
      {"Escape characters : {{key1}}", "Escape characters : {{key1}}"},
      {"Value with curly brackets : {keyValueWithCurlyBracket}",
       "Value with curly brackets : {valueWith{Curly{Brackets}{{"},
  };
  for (const auto& [templ, expected] : cases) {
    VString s(templ);
    s.FormatWith(lookup, true);
    EXPECT_EQ(s.ToUTF8(), expected);
  }
  VString keep("a {unknown} b");
  keep.FormatWith(lookup, false);
  EXPECT_EQ(keep.ToUTF8(), "a {unknown} b");
}

TEST(VString, RemoveWhiteSpacesAndSubString) {
  struct Case {
    const char* before;
    bool trim;
    const char* after;
    int32_t leading, trailing;
  };
  const Case cases[] = {
      {"", true, "", 0, 0},
      {"hello", true, "hello", 0, 0},
      {" hello ", true, "hello", 1, 1},
      {"\t \thel lo  \t", true, "hel lo", 3, 3},
      {"\t \thel lo  \t", false, "\t \thel lo  \t", 0, 0},
  };
  for (const Case& c : cases) {
    VString s(c.before);
    int32_t lead = 42, trail = 42;
    s.RemoveWhiteSpaces(c.trim, c.trim, &lead, &trail);
    EXPECT_EQ(s.ToUTF8(), c.after);
    EXPECT_EQ(lead, c.leading);
    EXPECT_EQ(trail, c.trailing);
  }
  VString n("\t \thel lo  \t ");
  n.RemoveWhiteSpaces(true, true, nullptr, nullptr);
  EXPECT_EQ(n.ToUTF8(), "hel lo");

  for (const char* text : {"a", "op", "xyz", "mediumSizedString"}) {
    VString s(text);
    s.SubString(1, 1);
    EXPECT_EQ(s.GetLength(), 1);
    EXPECT_EQ(s.GetUniChar(1), char16_t(text[0]));
  }
  VString t("hello");
  t.SubString(4, 100);  // cut to what exists
  EXPECT_EQ(t.ToUTF8(), "lo");
  t.SubString(0, 1);
  EXPECT_TRUE(t.IsEmpty());
}

TEST(VString, EditingKeepsSurrogatePairsAndNormalises) {
  const char16_t pair[] = {0xD83D, 0xDE00};  // one character outside the BMP
  VString s(u"a");
  s.AppendUniChars(pair, 2).AppendCString("b");
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_EQ(s.ToUTF8(), "a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(s.Find(VString(u"b"), 1, true), 4);
  EXPECT_TRUE(VString("a\xF0\x9F\x98\x80").EqualToString(VString(std::u16string_view(u"a\xD83D\xDE00")), true));

  VString d("e\xCC\x81");  // e + combining acute
  EXPECT_EQ(d.GetLength(), 2);
  d.Compose();
  EXPECT_EQ(d.GetLength(), 1);
  EXPECT_EQ(d.GetUniChar(1), char16_t(0xE9));
  d.Decompose();
  EXPECT_EQ(d.GetLength(), 2);

  VString e("abc");
  e.Insert(VString("XY"), 2).Remove(1, 1);
  EXPECT_EQ(e.ToUTF8(), "XYbc");
  e.Remove(3, 99).Insert(u'!', 99);
  EXPECT_EQ(e.ToUTF8(), "XY!");
  VString up("straße");
  up.ToUpperCase();
  EXPECT_EQ(up.ToUTF8(), "STRASSE");
  for (auto [mode, expected] : {std::pair{mosa::ECarriageReturnMode(3), "a\rb\rc\rd"},
                                std::pair{mosa::eCRM_CRLF, "a\r\nb\r\nc\r\nd"},
                                std::pair{mosa::eCRM_LF, "a\nb\nc\nd"}}) {
    VString lines("a\rb\r\nc\nd");
    lines.ConvertCarriageReturns(mode);
    EXPECT_EQ(lines.ToUTF8(), expected);
  }
  VString xml("a<b & 'c'>\"");
  EXPECT_EQ(xml.TranscodeToXML().ToUTF8(), "a&lt;b &amp; &apos;c&apos;&gt;&quot;");
}

TEST(VString, CharacterSets) {
  // Mac Roman: 0x8E is é, 0xA5 the bullet; round trip through bytes.
  const char mac[] = {'\x8E', '\xA5', 'A'};
  VString s(mac, 3, mosa::VTC_MacOSAnsi);
  EXPECT_EQ(s.ToUTF8(), "é•A");
  std::string back;
  EXPECT_TRUE(s.ToBlock(back, mosa::VTC_MacOSAnsi));
  EXPECT_EQ(back, std::string(mac, 3));
  // A character without a Mac form is substituted and reported.
  EXPECT_FALSE(VString("\xE4\xB8\xAD").ToBlock(back, mosa::VTC_MacOSAnsi));
  // UTF-16 big-endian bytes.
  const char be[] = {0, 'h', 0, 'i'};
  EXPECT_EQ(VString(be, 4, mosa::VTC_UTF_16_BIGENDIAN).ToUTF8(), "hi");
  // Length-prefixed strings are cut at 255 bytes and at the buffer.
  uint8_t p[8];
  EXPECT_EQ(VString("abcdefghij").ToPString(p, sizeof p), 7);
  EXPECT_EQ(VString().FromPString(p).ToUTF8(), "abcdefg");
  // A C string cut to its buffer never splits a UTF-8 sequence.
  char c[4];
  EXPECT_EQ(VString("aéé").ToCString(c, sizeof c), 3u);
  EXPECT_STREQ(c, "a\xC3\xA9");
  EXPECT_EQ(VString().FromOsType(mosa::FourCC("TEXT")).ToUTF8(), "TEXT");
}

TEST(VString, Numbers) {
  struct Case {
    const char* text;
    int32_t asLong;
    int64_t asLong8;
  };
  const Case cases[] = {
      {"586", 586, 586},
      {"  -42xyz", -42, -42},
      {"+7", 7, 7},
      {"abc", 0, 0},
      {"Listbox12", 12, 12},
      {"a-5b", -5, -5},
      {"- 3", 3, 3},
      {"", 0, 0},
      {"99999999999", INT32_MAX, 99999999999},
      {"-99999999999999999999999", INT32_MIN, INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VString(c.text).GetLong(), c.asLong) << c.text;
    EXPECT_EQ(VString(c.text).GetLong8(), c.asLong8) << c.text;
  }
  EXPECT_DOUBLE_EQ(VString("1.654").GetReal(), 1.654);
  EXPECT_DOUBLE_EQ(VString(" -1.5e2").GetReal(), -150.0);
  EXPECT_DOUBLE_EQ(VString("x.5").GetReal(), 0.5);
  EXPECT_DOUBLE_EQ(VString("-.25").GetReal(), -0.25);
  EXPECT_DOUBLE_EQ(VString("1e1000").GetReal(), 0.0);  // out of range
  EXPECT_DOUBLE_EQ(VString("none").GetReal(), 0.0);
  VString r;
  r.FromReal(0.1);
  EXPECT_EQ(r.ToUTF8(), "0.1");
  r.FromLong8(INT64_MIN);
  EXPECT_EQ(r.ToUTF8(), "-9223372036854775808");
  for (const char* yes : {"TRUE", " yes ", "1", "-2"}) EXPECT_TRUE(VString(yes).GetBoolean()) << yes;
  for (const char* no : {"0", "false", "", "no", "item1"}) EXPECT_FALSE(VString(no).GetBoolean()) << no;
}

TEST(VString, RawFormRoundTripAndDamage) {
  VString s("héllo");
  std::vector<uint8_t> buf(size_t(s.GetSpace()));
  EXPECT_EQ(s.WriteToPtr(buf.data()), buf.data() + buf.size());
  VString t;
  EXPECT_EQ(t.LoadFromPtr(buf.data(), buf.data() + buf.size()), buf.data() + buf.size());
  EXPECT_TRUE(t.EqualToString(s, true));
  // Short data, and a length larger than the data, are refused.
  EXPECT_EQ(t.LoadFromPtr(buf.data(), buf.data() + buf.size() - 1), nullptr);
  int32_t huge = 0x7FFFFFFF;
  std::memcpy(buf.data(), &huge, 4);
  EXPECT_EQ(t.LoadFromPtr(buf.data(), buf.data() + buf.size()), nullptr);
}

TEST(VString, ValueBaseConversionsAndNull) {
  VString s("12");
  mosa::VValue* clone = s.Clone();
  EXPECT_EQ(clone->GetValueKind(), mosa::VK_STRING);
  auto* cs = static_cast<VString*>(clone);
  EXPECT_EQ(cs->GetLong(), 12);
  cs->SetNull(true);
  EXPECT_TRUE(cs->IsEmpty());
  EXPECT_EQ(cs->CompareTo(s), CR_SMALLER);  // null sorts first
  EXPECT_EQ(s.CompareTo(*cs), CR_BIGGER);
  cs->Clear();
  EXPECT_FALSE(cs->IsNull());
  delete clone;
  std::unique_ptr<mosa::VValue> made(mosa::VValueInfo::NewValue(mosa::VK_STRING));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetValueKind(), mosa::VK_STRING);
  EXPECT_EQ(mosa::VValueInfo::NewValue(mosa::ValueKind(63)), nullptr);
}

}  // namespace
