// Resource files over the Resource Manager stand-in: a fixture written and read back, look-up
// by name or id, closed and damaged files, the current file, indexed strings and text references.
#include "core/base/resources/VMacResFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/VUniString.h"
#include "core/base/tests/StringTestSupport.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include <algorithm>
#include <memory>

#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace oldmosa {
namespace {

constexpr uint32_t kSTRList = MacFourCC("STR#");
constexpr uint32_t kSTR = MacFourCC("STR ");
constexpr uint32_t kTEXT = MacFourCC("TEXT");
constexpr uint32_t kDATA = MacFourCC("DATA");

std::string Text(const VString& s) {
  std::string out;
  for (char16_t u : test::Units(s)) out.push_back(u < 0x80 ? char(u) : '?');
  return out;
}
std::string Bytes(Handle h) { return h == nullptr ? "<null>" : std::string(*h, size_t(GetHandleSize(h))); }

class VMacResFileTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_NE(IntlInit(1033), nullptr);
  }
  void TearDown() override {
    for (ResFileRefNum r : opened_) CloseResFile(r);
    SetResLoad(true);
    TempFolderTest::TearDown();
  }
  // Creates a resource file (its fork in the sidecar) and opens it.
  ResFileRefNum CreateAndOpen(const std::u16string& name) {
    HFSUniStr255 fork;
    FSGetResourceForkName(&fork);
    FSRef ref{};
    EXPECT_EQ(FSCreateResourceFile(&dirRef_, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr,
                                   fork.length, fork.unicode, &ref, nullptr),
              noErr);
    return OpenExisting(ref);
  }
  ResFileRefNum OpenExisting(const FSRef& ref) {
    HFSUniStr255 fork;
    FSGetResourceForkName(&fork);
    ResFileRefNum refNum = -1;
    EXPECT_EQ(FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdWrPerm, &refNum), noErr);
    if (refNum != -1) opened_.push_back(refNum);
    return refNum;
  }
  int16_t Add(VMacResFile& file, uint32_t type, int16_t id, const std::string& data, const char* name = nullptr) {
    VStr<255> n(name != nullptr ? name : "");
    return file.AddResource(type, id, name != nullptr ? &n : nullptr, data.data(), int32_t(data.size()));
  }

  test::IntlEnvironmentScope fScope;
  std::vector<ResFileRefNum> opened_;
};

TEST_F(VMacResFileTest, FixtureWrittenAndReadBack) {
  const std::string list("\0\2\3one\3two", 10);
  {
    VMacResFile file(CreateAndOpen(u"fixture.rsrc"), false, true);
    opened_.clear();  // the object closes it
    EXPECT_EQ(Add(file, kSTRList, 128, list, "Errors"), 128);
    EXPECT_EQ(Add(file, kSTRList, 129, std::string("\1\0\5three", 8)), 129);
    EXPECT_EQ(Add(file, kSTR, 130, "\x05hello"), 130);
    EXPECT_EQ(Add(file, kTEXT, 128, "old"), 128);
    // The same id replaces the resource.
    EXPECT_EQ(Add(file, kTEXT, 128, "new text", "Body"), 128);
    EXPECT_EQ(file.CountResources(kTEXT), 1);
    // Id -1 takes a fresh one beside 128 and 129.
    int16_t fresh = Add(file, kSTRList, -1, std::string("\0\0", 2));
    EXPECT_EQ(fresh, 130);
    EXPECT_EQ(file.CountResources(kSTRList), 3);
    // From a library handle: the handle is freed and the variable cleared.
    Handle h = GetMemoryMgr()->NewHandleFromData("xyz", 3);
    VStr<255> name("From handle");
    EXPECT_EQ(file.AddResourceFromHandle(&h, kDATA, 5, &name), 5);
    EXPECT_EQ(h, nullptr);
  }
  // Written by the destructor, closed; read back through a new object.
  FSRef ref = RefOf(Path("fixture.rsrc"));
  VMacResFile file(OpenExisting(ref));
  EXPECT_EQ(Bytes(file.GetResource(kTEXT, 128, nullptr)), "new text");
  EXPECT_EQ(Bytes(file.GetResource(kDATA, 5, nullptr)), "xyz");
  EXPECT_EQ(file.GetResourceSizeOnDisk(kTEXT, 128), 8);
  EXPECT_EQ(file.GetResourceSizeOnDisk(kTEXT, 999), 0);
  EXPECT_TRUE(file.HasResource(kSTRList, 130));
  EXPECT_FALSE(file.HasResource(kSTRList, 131));
  VStr<255> errors("errors");  // names match without regard to case
  EXPECT_EQ(file.GetIDByName(kSTRList, errors), 128);
  EXPECT_EQ(file.GetIDByCName(kTEXT, "Body"), 128);
  EXPECT_EQ(file.GetIDByCName(kTEXT, "None"), -1);
  EXPECT_EQ(file.GetIDByIndex(kSTRList, 2), 129);
  EXPECT_EQ(file.GetIDByIndex(kSTRList, 9), -1);
  VText name;
  file.GetResourceName(name, kDATA, 5);
  EXPECT_EQ(Text(name), "From handle");
  file.GetNameOfResource(name, file.GetResource(kTEXT, 128, nullptr));
  EXPECT_EQ(Text(name), "Body");

  // Indexed strings: the list stays cached, items beyond the count are empty.
  VText s;
  file.GetIndString(s, 128, 2);
  EXPECT_EQ(Text(s), "two");
  file.GetIndString(s, 128, 3);
  EXPECT_EQ(Text(s), "");
  file.GetIndString(s, 128, 1);
  EXPECT_EQ(Text(s), "one");
  file.GetIndString(s, 130, 0);  // item 0: the 'STR ' resource
  EXPECT_EQ(Text(s), "hello");
  file.GetIndStringByName(s, errors, 2);
  EXPECT_EQ(Text(s), "two");

  // Removal by id, by name and by type.
  EXPECT_TRUE(file.RemoveResource(kTEXT, 128));
  EXPECT_FALSE(file.RemoveResource(kTEXT, 128));
  EXPECT_TRUE(file.RemoveResourceByName(kDATA, VStr<255>("from handle")));
  EXPECT_TRUE(file.RemoveAllResources(kSTRList));
  EXPECT_EQ(file.CountResources(kSTRList), 0);
  EXPECT_EQ(file.Update(), noErr);
}

TEST_F(VMacResFileTest, NameOrIdLookup) {
  VMacResFile file(CreateAndOpen(u"names.rsrc"));
  Add(file, kDATA, 128, "by id");
  Add(file, kDATA, 200, "by name", "0128");
  Add(file, kDATA, -7, "negative");
  Add(file, kDATA, 300, "plus", "+7");
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"128", "by id"},      {"0128", "by name"}, {"-7", "negative"}, {"+7", "plus"},
      {"99999", "<null>"}, {"12a", "<null>"}, {"-", "<null>"},
  };
  for (const Case& c : cases) {
    bool flag = true;
    EXPECT_EQ(Bytes(file.GetResourceByNameOrID(kDATA, VStr<255>(c.name), &flag)), c.expected) << c.name;
    EXPECT_FALSE(flag) << c.name;
  }
}

TEST_F(VMacResFileTest, TypesNamesAndIdsInIndexOrder) {
  VMacResFile file(CreateAndOpen(u"lists.rsrc"));
  Add(file, kDATA, 128, "a", "first");
  Add(file, kDATA, 129, "b");
  Add(file, kTEXT, 5, "c", "text");
  std::unique_ptr<VArrayLong> types(file.GetTypes());
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->GetCount(), 2);
  std::vector<uint32_t> typeList{uint32_t(types->GetLong(1)), uint32_t(types->GetLong(2))};
  EXPECT_NE(std::find(typeList.begin(), typeList.end(), kDATA), typeList.end());
  EXPECT_NE(std::find(typeList.begin(), typeList.end(), kTEXT), typeList.end());

  std::unique_ptr<VArrayWord> ids(file.GetResourceIDs(kDATA));
  std::unique_ptr<VArrayString> names(file.GetResourceNames(kDATA));
  ASSERT_NE(ids, nullptr);
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(ids->GetCount(), 2);
  ASSERT_EQ(names->GetCount(), 2);
  for (int32_t i = 1; i <= 2; ++i) {
    // Element i describes the index-th resource: its id and name go together.
    VStr<255> name;
    names->GetString(name, nullptr, i);
    EXPECT_EQ(Text(name), ids->GetWord(i) == 128 ? "first" : "") << i;
    EXPECT_EQ(file.GetIDByIndex(kDATA, int16_t(i)), ids->GetWord(i));
  }
  std::unique_ptr<VArrayWord> none(file.GetResourceIDs(MacFourCC("NONE")));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetCount(), 0);

  VMacResFile closed(-1);
  EXPECT_EQ(closed.GetTypes(), nullptr);
  EXPECT_EQ(closed.GetResourceNames(kDATA), nullptr);
  EXPECT_EQ(closed.GetResourceIDs(kDATA), nullptr);
}

TEST_F(VMacResFileTest, StringListsIntoArrays) {
  VMacResFile file(CreateAndOpen(u"strarrays.rsrc"));
  // Two items, "ab" and "c" (counts in native order, as loaded lists hold them).
  Add(file, kSTRList, 300, std::string("\x02\x00\x02" "ab" "\x01" "c", 7), "colours");
  // A count of 200 over four bytes of items.
  Add(file, kSTRList, 301, std::string("\xC8\x00\x01" "x" "\x00\x00", 6));
  VStr<255> first;
  file.GetIndString(first, 300, 1);  // fills the cache
  VArrayString array;
  array.AppendString(VStr<255>("kept"), false);
  EXPECT_TRUE(file.AppendIndStrings(300, array));
  ASSERT_EQ(array.GetCount(), 3);
  VStr<255> s;
  array.GetString(s, nullptr, 2);
  EXPECT_EQ(Text(s), "ab");
  array.GetString(s, nullptr, 3);
  EXPECT_EQ(Text(s), "c");
  file.GetIndString(s, 300, 2);  // the cache was emptied and refills
  EXPECT_EQ(Text(s), "c");

  EXPECT_TRUE(file.LoadIndStrings(300, array));
  EXPECT_EQ(array.GetCount(), 2);
  EXPECT_FALSE(file.AppendIndStrings(999, array));
  EXPECT_EQ(array.GetCount(), 2);

  std::unique_ptr<VArrayString> damaged(file.NewIndStringArray(301));
  ASSERT_NE(damaged, nullptr);
  EXPECT_LE(damaged->GetCount(), 4);
  std::unique_ptr<VArrayString> byName(file.NewIndStringArrayByName(VStr<255>("colours")));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetCount(), 2);
  EXPECT_EQ(file.NewIndStringArray(999), nullptr);
  EXPECT_EQ(file.NewIndStringArrayByName(VStr<255>("missing")), nullptr);

  VArrayString fromList;
  fromList.AppendString(VStr<255>("gone"), false);
  fromList.LoadStringList(file, 300);
  ASSERT_EQ(fromList.GetCount(), 2);
  fromList.AppendStringList(file, 300);
  ASSERT_EQ(fromList.GetCount(), 4);
  fromList.GetString(s, nullptr, 3);
  EXPECT_EQ(Text(s), "ab");
}

TEST_F(VMacResFileTest, CallsRunOnTheirFileAndRestoreTheCurrentOne) {
  ResFileRefNum first = CreateAndOpen(u"first.rsrc");
  VMacResFile older(first);
  Add(older, kDATA, 1, "in first");
  ResFileRefNum second = CreateAndOpen(u"second.rsrc");
  VMacResFile own(second, false);
  VMacResFile chain(second, true);
  Add(own, kDATA, 2, "in second");
  UseResFile(first);
  // The second file's calls find its resource although the first is current.
  EXPECT_EQ(Bytes(own.GetResource(kDATA, 2, nullptr)), "in second");
  EXPECT_EQ(CurResFile(), first);
  // This file only, or the chain from this file towards the files opened before.
  EXPECT_EQ(own.GetResource(kDATA, 1, nullptr), nullptr);
  EXPECT_EQ(Bytes(chain.GetResource(kDATA, 1, nullptr)), "in first");
  EXPECT_EQ(own.CountResources(kDATA), 1);
  EXPECT_EQ(chain.CountResources(kDATA), 2);
  EXPECT_EQ(Bytes(older.GetResource(kDATA, 2, nullptr)), "<null>");
  EXPECT_EQ(CurResFile(), first);
  // UseFile and RestoreFile pair up.
  own.UseFile();
  EXPECT_EQ(CurResFile(), second);
  own.RestoreFile();
  EXPECT_EQ(CurResFile(), first);
  own.RestoreFile();  // empty stack: nothing
  EXPECT_EQ(CurResFile(), first);
  // Detached once written, the handle is the caller's; a changed resource stays.
  Handle h = own.GetResource(kDATA, 2, nullptr);
  EXPECT_EQ(own.DetachResource(h), nullptr);
  EXPECT_EQ(own.Update(), noErr);
  ASSERT_EQ(own.DetachResource(h), h);
  EXPECT_EQ(own.GetIDOfResource(h), -1);
  DisposeHandle(h);
}

TEST_F(VMacResFileTest, ClosedAndDamagedFilesAnswerEmptyAndSwitchNothing) {
  ResFileRefNum good = CreateAndOpen(u"good.rsrc");
  // A damaged map is refused when opened: the file object then stands for no file.
  WriteFile(Path("bad"), std::string("\0\0\1\0\0\0\1\7\0\0\0\5\0\0\0\x20garbage", 23));
  FSRef bad = RefOf(Path("bad"));
  ResFileRefNum refNum = 5;
  EXPECT_EQ(FSOpenResourceFile(&bad, 0, nullptr, fsRdWrPerm, &refNum), mapReadErr);
  EXPECT_EQ(refNum, -1);
  UseResFile(good);
  VMacResFile closed(refNum);
  EXPECT_FALSE(closed.IsOpen());
  bool flag = true;
  EXPECT_EQ(closed.GetResource(kDATA, 1, &flag), nullptr);
  EXPECT_FALSE(flag);
  EXPECT_EQ(closed.GetIDByCName(kDATA, "x"), 0);
  EXPECT_EQ(closed.GetIDByIndex(kDATA, 1), 0);
  EXPECT_EQ(closed.GetUniqueID(kDATA), 0);
  EXPECT_EQ(closed.CountResources(kDATA), 0);
  EXPECT_FALSE(closed.HasResource(kDATA, 1));
  EXPECT_EQ(closed.AddResource(kDATA, 1, nullptr, "x", 1), 0);
  EXPECT_FALSE(closed.RemoveResource(kDATA, 1));
  EXPECT_EQ(closed.Update(), 401);
  VText s;
  s.FromCString("stale", kCharSet_Mac);
  closed.GetIndString(s, 128, 1);
  EXPECT_EQ(Text(s), "");
  EXPECT_EQ(CurResFile(), good);
}

TEST_F(VMacResFileTest, DamagedStringListsGiveEmptyText) {
  VMacResFile file(CreateAndOpen(u"strings.rsrc"));
  Add(file, kSTRList, 128, std::string("\3\0\3one\x50tw", 8));  // item 2 runs past the end
  Add(file, kSTRList, 129, std::string("\x7F", 1));            // count cut short
  Add(file, kSTR, 130, "\x40short");                            // count beyond the data
  Add(file, kSTR, 131, "");
  VText s;
  struct Case {
    int16_t list, item;
    const char* expected;
  };
  const Case cases[] = {{128, 1, "one"}, {128, 2, ""}, {128, 3, ""}, {129, 1, ""},
                        {130, 0, ""},    {131, 0, ""}, {132, 0, ""}, {132, 1, ""}};
  for (const Case& c : cases) {
    s.FromCString("stale", kCharSet_Mac);
    file.GetIndString(s, c.list, c.item);
    EXPECT_EQ(Text(s), c.expected) << c.list << "," << c.item;
  }
}

TEST_F(VMacResFileTest, StringListCacheNeverKeepsAHandleThatWentAway) {
  VMacResFile file(CreateAndOpen(u"cache.rsrc"));
  Add(file, kSTRList, 128, std::string("\1\0\3one", 6));
  ASSERT_EQ(file.Update(), noErr);  // on disk: releasing frees the handle
  VText s;
  file.GetIndString(s, 128, 1);
  EXPECT_EQ(Text(s), "one");
  file.ReleaseResourceByID(kSTRList, 128);
  file.GetIndString(s, 128, 1);
  EXPECT_EQ(Text(s), "one");
  EXPECT_TRUE(file.RemoveResource(kSTRList, 128));
  file.GetIndString(s, 128, 1);
  EXPECT_EQ(Text(s), "");
  Add(file, kSTRList, 128, std::string("\1\0\3new", 6));
  file.GetIndString(s, 128, 1);
  EXPECT_EQ(Text(s), "new");
  Add(file, kSTRList, 128, std::string("\1\0\5newer", 8));  // replaces the cached list
  file.GetIndString(s, 128, 1);
  EXPECT_EQ(Text(s), "newer");
}

class FakeLocalizer : public ILocalizationManager {
 public:
  bool LocalizeSTRSharp(int16_t listId, int16_t item, mosa::VString& out) override {
    if (listId != 500 || item != 1) return false;
    out = mosa::VString(u"localised item");
    return true;
  }
  bool LocalizeStringWithKey(const mosa::VString& key, mosa::VString& out) override {
    if (key != mosa::VString(u"known.key")) return false;
    out = mosa::VString(u"localised key");
    return true;
  }
};

TEST_F(VMacResFileTest, TextReferences) {
  VMacResFile file(CreateAndOpen(u"texts.rsrc"));
  Add(file, kSTRList, 128, std::string("\3\0\1a\1b\5third", 12));
  Add(file, kSTR, 128, "\x06single");
  Add(file, kSTRList, 500, std::string("\1\0\4file", 7));
  auto text = [&](const std::string& t) {
    std::string p(1, char(t.size()));
    p += t;
    VText out;
    file.GetText(out, reinterpret_cast<const uint8_t*>(p.data()));
    return Text(out);
  };
  FakeLocalizer localizer;
  struct Case {
    const char* reference;
    const char* withoutLocalizer;
    const char* withLocalizer;
  };
  const Case cases[] = {
      {"plain text", "plain text", "plain text"},
      {":128,3", "third", "third"},
      {":128", "single", "single"},
      {":128,9", "", ""},
      {":500,1", "file", "localised item"},
      {":xliff:known.key", ":xliff:known.key", "localised key"},
      {":xliff:missing", ":xliff:missing", ":xliff:missing"},
      {":xliff:", "", ""},  // no key: a list reference to list 0
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.reference), c.withoutLocalizer) << c.reference;
  SetLocalizationManager(&localizer);
  for (const Case& c : cases) EXPECT_EQ(text(c.reference), c.withLocalizer) << c.reference;
  SetLocalizationManager(nullptr);
}

}  // namespace
}  // namespace oldmosa
