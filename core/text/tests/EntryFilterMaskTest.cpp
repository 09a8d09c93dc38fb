// Entry filter masks: parsing, formatting, extracting and walking groups.
#include <gtest/gtest.h>

#include "core/text/masks/VEntryFilterMask.h"

namespace {

using mosa::VString;

struct MaskHolder {
  explicit MaskHolder(const char16_t* text) : mask(VEntryFilterMask::CreateMask(VString(text), nullptr, tmpl)) {}
  ~MaskHolder() { mask->Release(); }
  VString tmpl;
  VEntryFilterMask* mask;
};

std::u16string Str(const VString& s) { return std::u16string(s.View()); }

TEST(EntryFilterMask, PhoneMaskGroups) {
  MaskHolder m(u"(###) ###-####");
  EXPECT_EQ(Str(m.tmpl), u"(___) ___-____");
  struct G {
    bool literal;
    int32_t start, end;
    std::u16string text;
  };
  const G expected[] = {{true, 0, 0, u"("},   {false, 1, 3, u""}, {true, 4, 5, u") "},
                        {false, 6, 8, u""},   {true, 9, 9, u"-"}, {false, 10, 13, u""}};
  ASSERT_EQ(m.mask->fGroups.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const VEditFilterGroupMask& g = *m.mask->fGroups[i];
    EXPECT_EQ(g.fIsLiteral, expected[i].literal) << i;
    EXPECT_EQ(g.fStart, expected[i].start) << i;
    EXPECT_EQ(g.fEnd, expected[i].end) << i;
    EXPECT_EQ(Str(g.fLiteralText), expected[i].text) << i;
  }
  EXPECT_TRUE(VEntryFilterMask::IsStructured(m.mask));
  EXPECT_EQ(VEntryFilterMask::CountEntryPositions(m.mask), 10);
}

TEST(EntryFilterMask, FormattingAndExtracting) {
  struct Case {
    const char16_t* mask;
    const char16_t* value;
    bool fill;
    int32_t start;
    const char16_t* display;
  };
  const Case cases[] = {
      {u"(###) ###-####", u"5551234", false, 0, u"(555) 123-4"},
      {u"(###) ###-####", u"5551234", true, 0, u"(555) 123-4___"},
      {u"(###) ###-####", u"(555) 1234567", false, 0, u"(555) 123-4567"},  // literal not doubled
      {u"(###) ###-####", u"", true, 0, u""},
      {u"(###) ###-####", u"12", false, 6, u"12"},                         // from the second entry group
      {u"(###) ###-####", u"1", false, 8, u"1-"},                          // one place left in it
      {u"(###) ###-####", u"1", false, 7, u"1"},
      {u"&9(###)", u"1a2b3", false, 0, u"(123)"},                          // refused characters dropped
      {u"~A##", u"ab1", false, 0, u"AB"},
      {u"&A##", u"ab", true, 0, u"__"},
      {u"&\"a-f;0-9\"##", u"fG9", false, 0, u"f9"},
      {u"&\"-;x\"###", u"a-x", true, 0, u"-x_"},
      {u"&\"\"#", u"a1", true, 0, u"_"},                                   // empty list accepts nothing
      {u"!*###", u"1", true, 0, u"1**"},
      {u"&9", u"a1b2", false, 0, u"12"},                                   // unbounded digits
      {u"~a", u"ab-c", false, 0, u"ABC"},
      {u"", u"anything", false, 0, u"anything"},
  };
  for (const Case& c : cases) {
    MaskHolder m(c.mask);
    VString display;
    VEntryFilterMask::FormatValue(m.mask, VString(c.value), display, c.start, c.fill);
    EXPECT_EQ(Str(display), std::u16string(c.display)) << "#" << (&c - cases);
  }
  MaskHolder phone(u"(###) ###-####");
  VString value;
  EXPECT_EQ(VEntryFilterMask::ExtractValue(phone.mask, VString(u"(555) 123-4___"), value), 10);
  EXPECT_EQ(Str(value), u"5551234___");
  EXPECT_EQ(VEntryFilterMask::ExtractValue(phone.mask, VString(u"(55"), value), 2);  // cut to the display text
  MaskHolder digits(u"&9");
  EXPECT_EQ(VEntryFilterMask::ExtractValue(digits.mask, VString(u"a1"), value), 2);
}

TEST(EntryFilterMask, ClassesAndPlaceholders) {
  MaskHolder star(u"!*###");
  EXPECT_EQ(Str(star.tmpl), u"***");
  MaskHolder upper(u"~A##");
  const VEditFilterGroupMask* g = upper.mask->fGroups[0];
  EXPECT_TRUE(g->fUpperCase);
  EXPECT_TRUE(g->Accepts(u'Q'));
  EXPECT_FALSE(g->Accepts(u'q'));
  EXPECT_FALSE(g->Accepts(u'1'));
  MaskHolder hex(u"&\"a-f;0-9\"##");
  g = hex.mask->fGroups[0];
  for (char16_t c : std::u16string(u"0a9f")) EXPECT_TRUE(g->Accepts(c)) << int(c);
  for (char16_t c : std::u16string(u"gA-")) EXPECT_FALSE(g->Accepts(c)) << int(c);
  // '~' before '#' changes only the capitals; the class stays.
  MaskHolder keep(u"&9#~##");
  ASSERT_EQ(keep.mask->fGroups.size(), 2u);
  EXPECT_TRUE(keep.mask->fGroups[1]->Accepts(u'5'));
  EXPECT_FALSE(keep.mask->fGroups[1]->Accepts(u'x'));
  EXPECT_TRUE(keep.mask->fGroups[1]->fUpperCase);
  // Not structured masks.
  MaskHolder unbounded(u"&9");
  EXPECT_FALSE(VEntryFilterMask::IsStructured(unbounded.mask));
  EXPECT_FALSE(VEntryFilterMask::IsEmpty(unbounded.mask));
  EXPECT_EQ(VEntryFilterMask::CountEntryPositions(unbounded.mask), -1);
  EXPECT_FALSE(VEntryFilterMask::IsStructured(nullptr));
  EXPECT_TRUE(VEntryFilterMask::IsEmpty(nullptr));
  // Trailing '&' and '!' are ignored without reading past the text.
  MaskHolder trailing(u"##&");
  EXPECT_EQ(Str(trailing.tmpl), u"__");
  MaskHolder bang(u"##!");
  EXPECT_EQ(Str(bang.tmpl), u"__");
  MaskHolder open(u"&\"a-c#");  // list without its closing quote runs to the end
  EXPECT_TRUE(open.mask->fGroups[0]->Accepts(u'#'));
}

TEST(EntryFilterMask, ResolutionBeforeParsing) {
  SetEntryFilterResolver([](VString& text, void*, int32_t) {
    if (text.GetLength() > 0 && text[0] == u'|') text = VString(u"##-##");
  });
  MaskHolder named(u"|Code");
  EXPECT_EQ(Str(named.tmpl), u"__-__");
  EXPECT_EQ(Str(named.mask->fMaskText), u"##-##");
  SetEntryFilterResolver(nullptr);
}

TEST(EntryFilterMask, IteratorWalksGroups) {
  MaskHolder m(u"(###) ###-####");
  VEditFilterGroupMaskIterator it(m.mask);
  int32_t offset = -1;
  EXPECT_EQ(it.FindGroupAt(7, &offset), m.mask->fGroups[3]);
  EXPECT_EQ(offset, 1);
  EXPECT_EQ(it.Next(false), m.mask->fGroups[4]);
  EXPECT_EQ(it.Next(true), m.mask->fGroups[5]);
  EXPECT_EQ(it.Next(true), nullptr);
  EXPECT_EQ(it.First(true), m.mask->fGroups[1]);
  EXPECT_EQ(it.Previous(true), nullptr);
  EXPECT_EQ(it.Previous(false), m.mask->fGroups[0]);
  EXPECT_EQ(it.Last(false), m.mask->fGroups[5]);
  EXPECT_EQ(it.Previous(true), m.mask->fGroups[3]);
  EXPECT_EQ(it.FindGroupAt(14, nullptr), nullptr);
  // The iterator keeps the mask alive.
  m.mask->Retain();
  EXPECT_EQ(m.mask->GetRefCount(), 3);
  m.mask->Release();
  MaskHolder single(u"##");
  VEditFilterGroupMaskIterator one(single.mask);
  EXPECT_NE(one.First(false), nullptr);
  EXPECT_EQ(one.Next(false), nullptr);
  EXPECT_EQ(one.Previous(false), nullptr);
}

}  // namespace
