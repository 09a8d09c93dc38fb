// Comparison with the wildcard rule, case mapping through the range tables, line-break characters.
#include <gtest/gtest.h>

#include "core/text/tests/IntlTestSupport.h"
#include "platform/mosa/core/VIntlMgr.h"

namespace oldmosa {
namespace {

using test::IntlEnvironmentScope;

class CompareTest : public ::testing::Test {
protected:
  IntlEnvironmentScope fScope;
  VIntlMgr* fMgr = nullptr;
  void SetUp() override { fMgr = IntlInit(1033); }
  int32_t Cmp(std::u16string a, std::u16string b, bool strict) {
    return fMgr->CompareUniStrings(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), strict);
  }
};

TEST_F(CompareTest, StrictAndLoose) {
  struct Case {
    std::u16string a, b;
    int32_t strict, loose;
  };
  const Case cases[] = {
      {u"abc", u"ABC", 1, 0},
      {u"\u00E9", u"e", 1, 0},          // diacritics count only when strict
      {u"\u00C0", u"A", 1, 0},
      {u"\u00E9t\u00E9", u"ETE", 1, 0},
      {u"abc", u"abd", -1, -1},
      {u"ab", u"abc", -1, -1},
      {u"abc", u"ab", 1, 1},
      {u"", u"", 0, 0},
      {u"a", u"", 1, 1},
      {u"\u4E00", u"\u4E01", 0, 0},     // neither fits the Mac set: both become "?"
      {u"\u00E9", u"\u00E8", -1, 0},  // marks order by their Mac byte (0x8E, 0x8F)
      {u"Zebra", u"\u00C9cole", 1, 1},  // E-acute sorts with E
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cmp(c.a, c.b, true), c.strict) << "strict #" << (&c - cases);
    EXPECT_EQ(Cmp(c.a, c.b, false), c.loose) << "loose #" << (&c - cases);
  }
}

TEST_F(CompareTest, WildcardRule) {
  struct Case {
    std::u16string text, pattern;
    int32_t loose;
  };
  const Case cases[] = {
      {u"Hello", u"Hel@", 0},
      {u"hello world", u"HEL@", 0},
      {u"He", u"Hel@", -1},  // shorter than the prefix: compared plainly
      {u"Hel", u"Hel@", 0},
      {u"Hex", u"Hel@", 1},
      {u"@abc", u"@", 0},
      {u"abc", u"@", 1},
      {u"", u"@", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Cmp(c.text, c.pattern, false), c.loose) << "#" << (&c - cases);
  // Switched off, the wildcard is an ordinary character.
  fMgr->fWildcardEnabled = false;
  EXPECT_EQ(Cmp(u"Hello", u"Hel@", false), 1);
  EXPECT_EQ(Cmp(u"Hel@", u"Hel@", false), 0);
  fMgr->fWildcardEnabled = true;
  fMgr->fWildcardChar = u'*';
  EXPECT_EQ(Cmp(u"Hello", u"Hel*", false), 0);
  EXPECT_EQ(Cmp(u"Hello", u"Hel@", false), 1);
}

TEST_F(CompareTest, NullStringsAndCharacterSets) {
  const char16_t empty[] = u"";
  EXPECT_EQ(fMgr->CompareUniStrings(nullptr, 0, empty, 0, false), -1);
  EXPECT_EQ(fMgr->CompareUniStrings(empty, 0, nullptr, 0, false), 1);
  EXPECT_EQ(fMgr->CompareUniStrings(nullptr, 0, nullptr, 0, false), 0);
  // Mac bytes, Windows bytes, UTF-8 and UTF-16 of the same text compare equal.
  const uint8_t mac[] = {'c', 'a', 'f', 0x8E};
  const uint8_t win[] = {'c', 'a', 'f', 0xE9};
  const uint8_t utf8[] = {'c', 'a', 'f', 0xC3, 0xA9};
  const char16_t uni[] = u"caf\u00E9";
  EXPECT_EQ(fMgr->CompareStrings(mac, 4, 0, win, 4, 1, true), 0);
  EXPECT_EQ(fMgr->CompareStrings(utf8, 5, 3, uni, 4, 2, true), 0);
  EXPECT_EQ(fMgr->CompareStrings(mac, 4, 0, uni, 3, 2, true), 1);
  EXPECT_EQ(fMgr->CompareStrings(nullptr, 0, 0, uni, 0, 2, true), -1);
}

TEST_F(CompareTest, CaseMappingAndLineBreaks) {
  struct Case {
    int32_t lcid;
    bool upper, variant;
    std::u16string in, out;
  };
  const Case cases[] = {
      {1033, true, false, u"abc \u00E9\u00DF1\u4E00", u"ABC \u00C9\u00DF1\u4E00"},
      {1033, true, true, u"\u00E9t\u00E9", u"ETE"},
      {1033, false, false, u"\u00C9COLE \u0391", u"\u00E9cole \u03B1"},
      {1033, false, true, u"\u00C9COLE", u"ecole"},
      {1055, true, false, u"i\u0131", u"\u0130I"},
      {1055, false, false, u"I\u0130", u"\u0131i"},
      {1033, true, false, u"i", u"I"},
  };
  for (const Case& c : cases) {
    VIntlMgr* mgr = GetIntlMgr(c.lcid);
    std::u16string text = c.in;
    if (c.upper) mgr->ToUpper(text.data(), int32_t(text.size()), c.variant);
    else mgr->ToLower(text.data(), int32_t(text.size()), c.variant);
    EXPECT_EQ(text, c.out) << "#" << (&c - cases);
    mgr->Release();
  }
  for (char16_t u : {u' ', u'-', u'\n', u'\u3042'}) EXPECT_TRUE(fMgr->IsLineBreakChar(u)) << int(u);
  for (char16_t u : {u'a', u'.', u'(', u'\u00E9'}) EXPECT_FALSE(fMgr->IsLineBreakChar(u)) << int(u);
}

}  // namespace
}  // namespace oldmosa

namespace oldmosa {
namespace {

// The framework's like-comparison is this library's comparison, on one table of cases.
TEST_F(CompareTest, FrameworkLikeComparisonAgrees) {
  struct Case {
    std::u16string text, pattern;
  } cases[] = {
      {u"abc", u"ab@"},      {u"abc", u"ABC"},   {u"abc", u"abd"}, {u"\u00E9t\u00E9", u"ETE"},
      {u"ab", u"abc@"},      {u"", u"@"},        {u"x", u"@"},     {u"Document", u"doc@"},
      {u"FldDelimit", u"FLDdelimit"}, {u"a@", u"a@"}, {u"abc", u""},
  };
  mosa::VIntlMgr settings(1033);
  for (const Case& c : cases)
    for (bool strict : {false, true}) {
      int32_t ours = Cmp(c.text, c.pattern, strict);
      EXPECT_EQ(settings.EqualString_Like(c.text.data(), int32_t(c.text.size()), c.pattern.data(),
                                          int32_t(c.pattern.size()), strict),
                ours == 0)
          << std::string(c.text.begin(), c.text.end()) << " / " << std::string(c.pattern.begin(), c.pattern.end());
      EXPECT_EQ(settings.CompareString_Like(c.text.data(), int32_t(c.text.size()), c.pattern.data(),
                                            int32_t(c.pattern.size()), strict),
                ours);
    }
  mosa::VCompareOptions options;
  EXPECT_TRUE(settings.FindWord(mosa::VString("the Quick fox"), mosa::VString("quick"), options));
  EXPECT_FALSE(settings.FindWord(mosa::VString("quickly"), mosa::VString("quick"), options));
  mosa::VIntlMgr* clone = settings.Clone();
  EXPECT_EQ(clone->GetDialectCode(), 1033);
  ASSERT_NE(clone->GetCollator(), nullptr);
  EXPECT_EQ(clone->GetCollator()->GetLanguageID(), 1033);
  clone->Release();
}

}  // namespace
}  // namespace oldmosa
