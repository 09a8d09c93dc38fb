// Names of named selections and sets, and the lists that keep them.
#include <gtest/gtest.h>

#include "language/values/sets/NamedSets.h"
#include "language/values/text/LanguageTerms.h"

namespace {

struct NameCase {
  const char16_t* name;
  bool remote;
  uint8_t scope;
  const char16_t* stored;
};

TEST(NamedSetNames, ScopesAndStoredNames) {
  const NameCase cases[] = {
      {u"$orders", false, kNameScopeProcess, u"$orders"},
      {u"$orders", true, kNameScopeClient, u"orders"},
      {u"<>x", false, kNameScopeInterprocess, u"x"},
      {u"\u25CAx", true, kNameScopeInterprocess, u"x"},
      {u"<x", false, kNameScopeProcess, u"<x"},
      {u"UserSet", false, kNameScopeClient, u"UserSet"},
      {u"userset", true, kNameScopeClient, u"UserSet"},
      {u"", true, kNameScopeProcess, u""},
  };
  for (const NameCase& c : cases) {
    mosa::VString stored;
    EXPECT_EQ(ClassifyNamedSetName(mosa::VString(c.name), c.remote, stored), c.scope) << mosa::VString(c.name).ToUTF8();
    EXPECT_EQ(stored.View(), std::u16string_view(c.stored));
  }
  // "UserSet" is a set name only.
  mosa::VString stored;
  EXPECT_EQ(ClassifyNamedSelectionName(mosa::VString("UserSet"), false, stored), kNameScopeProcess);
  mosa::VString null;
  null.SetNull(true);
  EXPECT_EQ(ClassifyNamedSelectionName(null, true, stored), kNameScopeProcess);
  EXPECT_TRUE(stored.IsEmpty());
}

TEST(NamedSetNames, DisplayNames) {
  const uint8_t prefix[] = {2, '<', '>'};
  SetLanguageTerm(39, prefix);
  mosa::VString out;
  NamedSetDisplayName(kNameScopeInterprocess, mosa::VString("x"), out);
  EXPECT_EQ(out.View(), u"<>x");
  NamedSetDisplayName(kNameScopeClient, mosa::VString("orders"), out);
  EXPECT_EQ(out.View(), u"$orders");
  NamedSetDisplayName(kNameScopeClient, mosa::VString("UserSet"), out);
  EXPECT_EQ(out.View(), u"UserSet");
  NamedSelectionDisplayName(kNameScopeClient, mosa::VString("UserSet"), out);
  EXPECT_EQ(out.View(), u"$UserSet");
  NamedSelectionDisplayName(kNameScopeProcess, mosa::VString("s"), out);
  EXPECT_EQ(out.View(), u"s");
}

TEST(NamedSetLists, CountersAndReplacement) {
  VNamedSetList sets;
  EXPECT_FALSE(sets.Remove(mosa::VString("none")));
  EXPECT_EQ(sets.GetChangeCounter(), 1) << "a removal counts even when nothing was found";
  auto* a = new VNamedSet(nullptr, mosa::VString("a"), nullptr, -1, -1);
  auto* b = new VNamedSet(nullptr, mosa::VString("a"), nullptr, -1, -1);
  EXPECT_EQ(b->GetStamp() - a->GetStamp(), 0x10000u) << "each set has the next stamp";
  sets.Store(mosa::VString("a"), a);
  sets.Store(mosa::VString("A"), a);  // the same name for the framework's comparison, the same object
  EXPECT_EQ(sets.GetChangeCounter(), 3);
  EXPECT_EQ(a->GetRefCount(), 2);
  sets.Store(mosa::VString("\u00e1"), b);  // diacritics ignored: replaces a
  EXPECT_EQ(a->GetRefCount(), 1);
  VNamedSet* found = sets.Find(mosa::VString("a"));
  EXPECT_EQ(found, b);
  found->Release();
  EXPECT_TRUE(sets.Remove(mosa::VString("a")));
  EXPECT_EQ(sets.GetNames().size(), 0u);
  a->Release();
  b->Release();

  VNamedSelectionList selections;
  auto* s = new VNamedSelection(nullptr, mosa::VString("s"), nullptr, 0, false);
  selections.Store(mosa::VString("s"), s);
  selections.Store(mosa::VString("s"), s);
  EXPECT_EQ(selections.GetChangeCounter(), 1) << "the same selection again changes nothing";
  EXPECT_FALSE(selections.Remove(mosa::VString("t")));
  EXPECT_EQ(selections.GetChangeCounter(), 1);
  EXPECT_EQ(s->GetRecordNumberAt(0), -1);
  s->Release();
}

}  // namespace
