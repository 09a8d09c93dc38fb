// The engine delegate and the class library's resource file over the application's chain.
#include <gtest/gtest.h>

#include <cstring>

#include "app/engine/VZkEngineDelegate.h"
#include "app/engine/VZkResourceFile.h"
#include "app/tests/AppTestSupport.h"
#include "core/base/resources/VMacResFile.h"
#include "core/base/strings/VString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/text/intl/VIntlMgr.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "resources/localisation/VResourceChain.h"

namespace zkapp::test {
namespace {

constexpr uint32_t kDATA = mosa::FourCC("DATA");

oldmosa::VStr<255> Text(const char* s) {
  oldmosa::VStr<255> text;
  text.FromCString(s, oldmosa::kCharSet_Mac);
  return text;
}

std::string Bytes(Handle h) { return h == nullptr ? "<null>" : std::string(*h, size_t(GetHandleSize(h))); }

class ResourceFileTest : public PackageTest {
protected:
  void SetUp() override {
    PackageTest::SetUp();
    ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
    // A resource file: (DATA 128 "plain"), (DATA 5 named "0128"), (DATA 7 named "word").
    FSRef folder{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(fRoot.c_str()), &folder, nullptr), noErr);
    const std::u16string name = u"test.rsrc";
    FSRef file{};
    ASSERT_EQ(FSCreateResourceFile(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr, 0,
                                   nullptr, &file, nullptr),
              noErr);
    ASSERT_EQ(FSOpenResourceFile(&file, 0, nullptr, fsRdWrPerm, &fRefNum), noErr);
    {
      oldmosa::VMacResFile writer(fRefNum);
      const oldmosa::VStr<255> n0128 = Text("0128"), word = Text("word");
      ASSERT_EQ(writer.AddResource(kDATA, 128, nullptr, "plain", 5), 128);
      ASSERT_EQ(writer.AddResource(kDATA, 5, &n0128, "named", 5), 5);
      ASSERT_EQ(writer.AddResource(kDATA, 7, &word, "word!", 5), 7);
      writer.Update();
    }
    fChain = new VResourceChain;
    fChain->AddResFile(fRefNum, false);
  }
  void TearDown() override {
    if (fChain != nullptr) fChain->Release();
    CloseResFile(fRefNum);
    oldmosa::IntlDeinit();
    PackageTest::TearDown();
  }
  ResFileRefNum fRefNum = -1;
  VResourceChain* fChain = nullptr;
};

TEST_F(ResourceFileTest, TextIsAnIdOnlyWhenItIsTheNumbersOwnForm) {
  VZkResourceFile file(fChain);
  struct Case {
    const char* text;
    const char* data;
  } cases[] = {{"128", "plain"}, {"0128", "named"}, {"word", "word!"}, {"5", "named"}, {"129", "<null>"},
               {"nothing", "<null>"}};
  for (const Case& c : cases) {
    bool flag = true;
    EXPECT_EQ(Bytes(file.GetResourceByNameOrID(kDATA, Text(c.text), &flag)), c.data) << c.text;
    EXPECT_FALSE(flag);
  }
  EXPECT_EQ(file.GetIDByName(kDATA, Text("word")), 7);
  EXPECT_EQ(file.GetIDByName(kDATA, Text("none")), -1);
  EXPECT_EQ(file.GetIDByCName(kDATA, "0128"), 5);
  EXPECT_EQ(file.CountResources(kDATA), 3);
  oldmosa::VArrayWord* ids = file.GetResourceIDs(kDATA);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(ids->GetCount(), 3);
  delete ids;
  oldmosa::VStr<255> name;
  file.GetResourceName(name, kDATA, 7);
  EXPECT_EQ(name.GetLength(), 4);
  // A detached copy belongs to the caller.
  Handle copy = file.DetachResource(file.GetResource(kDATA, 128, nullptr));
  EXPECT_EQ(Bytes(copy), "plain");
  oldmosa::GetMemoryMgr()->DisposeHandle(copy);
}

TEST_F(ResourceFileTest, WithoutAChainNothingIsFoundYetHandlesAreServed) {
  VZkResourceFile file(nullptr);
  EXPECT_EQ(file.GetResource(kDATA, 128, nullptr), nullptr);
  EXPECT_EQ(file.GetResourceByNameOrID(kDATA, Text("128"), nullptr), nullptr);
  EXPECT_EQ(file.GetResourceIDs(kDATA), nullptr);
  EXPECT_EQ(file.CountResources(kDATA), 0);
  Handle h = NewHandle(12);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(file.LockResource(h), *h);
  file.UnlockResource(h);
  EXPECT_EQ(file.GetResourceSize(h), 12);
  EXPECT_EQ(file.DetachResource(h), nullptr);
  DisposeHandle(h);
}

TEST_F(ResourceFileTest, DelegateAnswersWithoutStores) {
  InstallEngineDelegate(new VZkResourceFile(fChain));
  VZkEngineDelegate* delegate = GetEngineDelegate();
  ASSERT_NE(delegate, nullptr);
  // A second installation keeps the first delegate.
  InstallEngineDelegate(new VZkResourceFile(nullptr));
  EXPECT_EQ(GetEngineDelegate(), delegate);
  // No pseudo-resource container is open: -4, outs cleared.
  int16_t id = 9;
  Handle h = reinterpret_cast<Handle>(1);
  EXPECT_EQ(delegate->FindResourceId(0, kDATA, Text("x"), &id), -4);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(delegate->GetNamedResource(0, kDATA, Text("x"), &h), -4);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(delegate->GetResourceInfo(nullptr, nullptr, nullptr, nullptr, 0), -4);
  std::vector<int16_t> ids = {1, 2};
  EXPECT_EQ(delegate->GetResourceIds(0, kDATA, ids), -4);
  EXPECT_TRUE(ids.empty());
  // No database: empty names; no data file, not compiled, not remote.
  oldmosa::VStr<255> name = Text("x"), data = Text("y");
  delegate->GetDatabaseNames(name, data);
  EXPECT_EQ(name.GetLength() + data.GetLength(), 0);
  bool flags[5] = {false, true, true, true, true};
  delegate->GetHostFlags(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]);
  EXPECT_TRUE(flags[0]);
  EXPECT_FALSE(flags[1] || flags[2] || flags[3] || flags[4]);
  int16_t structure = 0, resources = 9;
  delegate->GetDesignResFileRefs(&structure, &resources);
  EXPECT_EQ(structure, -1);
  EXPECT_EQ(resources, 0);
  // The colour panel has no user: cancelled, the colour untouched.
  uint32_t colour = 0x00FF8000;
  EXPECT_FALSE(delegate->PickColor(&colour, Text("Pick")));
  EXPECT_EQ(colour, 0x00FF8000u);
  EXPECT_EQ(delegate->GetHostWord(), int32_t(0xF0011340));
  // The keyboard mappings go through the mapping file.
  Handle map = delegate->NewKeyboardMap();
  ASSERT_NE(map, nullptr);
  delegate->DisposeKeyboardMap(map);
  delegate->DisposeKeyboardMap(nullptr);
  DeleteEngineDelegate();
  EXPECT_EQ(GetEngineDelegate(), nullptr);
}

}  // namespace
}  // namespace zkapp::test
