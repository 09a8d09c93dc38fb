// Indexed string lists, keyed strings and the boolean words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/strings/VSharedUniText.h"
#include "core/base/tests/ApplicationResources.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

Handle gList = nullptr;
int gLoads = 0;

Handle MakeHandle(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// List 500: "one", "two", "three"; list 501: a count of 5 over two items (damaged).
Handle Loader(int16_t id) {
  ++gLoads;
  if (id == 500) return gList;
  if (id == 501) {
    static Handle damaged = MakeHandle({0, 5, 1, 'a', 1, 'b'});
    return damaged;
  }
  return nullptr;
}

class LocalizedStringsTest : public ::testing::Test {
protected:
  void SetUp() override {
    gList = MakeHandle({0, 3, 3, 'o', 'n', 'e', 3, 't', 'w', 'o', 5, 't', 'h', 'r', 'e', 'e'});
    gLoads = 0;
    SetIndexedStringListLoader(Loader);
  }
  void TearDown() override {
    SetIndexedStringListLoader(nullptr);
    SetLocalizationManager(nullptr);
    SetCommandNameProvider(nullptr);
    ResetIndexedStringCache();
    DisposeHandle(gList);
  }
  std::string Item(int16_t id, int16_t n) {
    uint8_t buf[kLongPStringSize];
    std::memset(buf, 0xEE, sizeof buf);
    GetIndexedPString(buf, id, n);
    return PStringBytes(buf);
  }
};

TEST_F(LocalizedStringsTest, CachedWalkRestartsWhenItemsGoBack) {
  EXPECT_EQ(Item(500, 1), "one");
  EXPECT_EQ(Item(500, 2), "two");
  EXPECT_EQ(Item(500, 3), "three");
  EXPECT_EQ(Item(500, 1), "one");
  EXPECT_EQ(Item(500, 3), "three");
  EXPECT_EQ(Item(500, 2), "two");
  EXPECT_EQ(gLoads, 1);
  for (int16_t n : {4, 0, -1}) EXPECT_EQ(Item(500, n), "") << n;
  EXPECT_EQ(Item(777, 1), "");  // no such list
  EXPECT_EQ(Item(501, 2), "b");
  EXPECT_EQ(Item(501, 3), "");  // the count claims more than the list holds
  EXPECT_EQ(Item(501, 5), "");
}

TEST_F(LocalizedStringsTest, PurgedListIsReloaded) {
  EXPECT_EQ(Item(500, 2), "two");
  Ptr saved = *gList;
  *gList = nullptr;  // purged
  Handle fresh = MakeHandle({0, 1, 1, 'x'});
  Handle old = gList;
  gList = fresh;
  EXPECT_EQ(Item(500, 1), "x");
  EXPECT_EQ(gLoads, 2);
  *old = saved;
  DisposeHandle(old);
}

TEST_F(LocalizedStringsTest, TimeWordsComeFromTheApplicationFile) {
  SetIndexedStringListLoader(nullptr);
  test::ScopedResourceFile app;
  ASSERT_NE(app.RefNum(), -1);
  EXPECT_EQ(Item(149, 7), ":");
  EXPECT_EQ(Item(149, 10), "PM");
  EXPECT_EQ(Item(149, 11), "");
}

class FakeManager : public ILocalizationManager {
public:
  bool LocalizeSTRSharp(int16_t listId, int16_t item, mosa::VString& out) override {
    if (listId != 149 || item != 7) return false;
    out.FromCString(".");
    return true;
  }
  bool LocalizeStringWithKey(const mosa::VString& key, mosa::VString& out) override {
    if (key.View() != u"greeting") return false;
    out.FromCString("Bonjour");
    return true;
  }
};

TEST_F(LocalizedStringsTest, ManagerAnswersOnceInstalled) {
  FakeManager manager;
  mosa::VString s;
  EXPECT_FALSE(GetLocalizedStringByIndex(s, 149, 7));
  EXPECT_EQ(GetLocalizedStringByKey(mosa::VString("greeting"), "Hello").View(), u"Hello");
  SetLocalizationManager(&manager);
  EXPECT_EQ(Item(149, 7), ".");
  EXPECT_EQ(Item(500, 1), "");  // every lookup goes through the manager
  EXPECT_TRUE(GetLocalizedStringByIndex(s, 149, 7));
  EXPECT_EQ(GetLocalizedStringByKey(mosa::VString("greeting"), "Hello").View(), u"Bonjour");
  EXPECT_EQ(GetLocalizedStringByKey(mosa::VString("other"), "Hello").View(), u"Hello");
  EXPECT_EQ(GetLocalizedStringByKey(mosa::VString("other"), nullptr).View(), u"");
}

TEST_F(LocalizedStringsTest, LocalizedListItemsAndSharedTexts) {
  auto text = [](int16_t id, int16_t n) {
    mosa::VString s("stale");
    GetLocalizedSTRString(id, n, s);
    return std::u16string(s.View());
  };
  EXPECT_EQ(text(500, 2), u"two");
  EXPECT_EQ(text(500, 4), u"STR# 500,4");
  EXPECT_EQ(text(-3, 1), u"STR# -3,1");
  VSharedUniText shared;
  shared.FromUniCString(u"keep");
  for (int16_t n : {0, -1}) {
    shared.FromIndexedString(500, n);
    EXPECT_EQ(std::u16string(shared.GetUnits(), size_t(shared.GetLength())), u"keep") << n;
  }
  shared.FromIndexedString(500, 3);
  EXPECT_EQ(std::u16string(shared.GetUnits(), size_t(shared.GetLength())), u"three");
  shared.FromIndexedString(777, 1);
  EXPECT_EQ(std::u16string(shared.GetUnits(), size_t(shared.GetLength())), u"STR# 777,1");
  // With the manager: its answer, found or not.
  FakeManager manager;
  SetLocalizationManager(&manager);
  EXPECT_EQ(text(149, 7), u".");
  EXPECT_EQ(text(500, 2), u"STR# 500,2");
}

TEST_F(LocalizedStringsTest, BooleanWords) {
  uint8_t buf[kShortPStringSize];
  BooleanToPString(true, buf);
  EXPECT_EQ(PStringBytes(buf), "True");
  BooleanToPString(false, buf);
  EXPECT_EQ(PStringBytes(buf), "False");
  struct Case { const char* text; int16_t result; } cases[] = {
      {"TRUE", 1}, {"true", 1}, {"True", 1}, {"False", 0}, {"Truex", 0}, {"", 0},
  };
  for (const Case& c : cases) {
    uint8_t p[kShortPStringSize];
    SetPString(p, std::string(c.text), 80);
    int16_t r = -1;
    EqualsLanguageTerm214(p, &r);
    EXPECT_EQ(r, c.result) << c.text;
  }
  SetCommandNameProvider([](int32_t command, mosa::VString& out) {
    out.FromCString(command == 214 ? "Vrai" : "Faux");
    return true;
  });
  uint8_t p[kShortPStringSize];
  SetPString(p, std::string("vRAI"), 80);
  int16_t r = 0;
  EqualsLanguageTerm214(p, &r);
  EXPECT_EQ(r, 1);
}

}  // namespace
}  // namespace oldmosa
