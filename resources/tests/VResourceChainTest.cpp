// The resource chain over real resource files: search order, indexes across files, the
// files' entries and what destroying the chain does to them.
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "resources/localisation/VResourceChain.h"

#include <cstring>

namespace {

constexpr ResType kT = MacFourCC("TTTT");
constexpr ResType kT1 = MacFourCC("TYP1");
constexpr ResType kT2 = MacFourCC("TYP2");
constexpr ResType kT3 = MacFourCC("TYP3");
constexpr ResType kSTRList = MacFourCC("STR#");

class ResourceChainTest : public TempFolderTest {
 protected:
  void TearDown() override {
    for (ResFileRefNum r : opened_) CloseResFile(r);
    TempFolderTest::TearDown();
  }
  ResFileRefNum Make(const std::u16string& name) {
    ResFileRefNum r = CreateResourceFile(name);
    opened_.push_back(r);
    return r;
  }
  static void Add(ResFileRefNum file, ResType type, int16_t id, const std::string& bytes) {
    ResFileRefNum saved = CurResFile();
    UseResFile(file);
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, type, id, nullptr);
    ASSERT_EQ(ResError(), noErr);
    UseResFile(saved);
  }
  static std::string Bytes(Handle h) { return h == nullptr ? "<none>" : std::string(*h, size_t(GetHandleSize(h))); }
  std::vector<ResFileRefNum> opened_;
};

TEST_F(ResourceChainTest, IndexesCountFilesFromTheLastAddedForResourcesAndTheFirstForTypes) {
  ResFileRefNum a = Make(u"A"), b = Make(u"B");
  for (int16_t id : {1, 2, 3}) Add(a, kT, id, "A" + std::to_string(id));
  for (int16_t id : {1, 2}) Add(b, kT, id, "B" + std::to_string(id));
  Add(a, kT1, 1, "t1"), Add(a, kT2, 1, "t2"), Add(b, kT3, 1, "t3");
  ResFileRefNum current = CurResFile();
  auto* chain = new VResourceChain();
  EXPECT_EQ(chain->GetTopRefNum(), 0);  // an empty chain has no top file
  chain->AddResFile(a, false);
  chain->AddResFile(b, false);
  EXPECT_EQ(chain->GetTopRefNum(), b);
  EXPECT_EQ(chain->CountResources(kT), 5);
  struct Case {
    int16_t index;
    const char* data;
  };
  for (const Case& c : {Case{1, "B1"}, Case{2, "B2"}, Case{3, "A1"}, Case{5, "A3"}, Case{6, "<none>"}, Case{0, "<none>"}})
    EXPECT_EQ(Bytes(chain->GetIndResource(kT, c.index)), c.data) << c.index;
  EXPECT_EQ(Bytes(chain->GetResource(kT, 1)), "B1");  // the file added last wins
  EXPECT_EQ(Bytes(chain->GetResource(kT, 3)), "A3");
  EXPECT_EQ(chain->CountTypes(), 5);  // T in both files counts twice
  ResType type = 0;
  chain->GetIndType(&type, 9);
  EXPECT_EQ(type, 0u);
  // Files C (T1, T2) then D (T3): types are counted from the first file.
  ResFileRefNum c = Make(u"C"), d = Make(u"D");
  Add(c, kT1, 1, "1"), Add(c, kT2, 1, "2"), Add(d, kT3, 1, "3");
  auto* types = new VResourceChain();
  types->AddResFile(c, false);
  types->AddResFile(d, false);
  for (auto [index, expected] : {std::pair<int16_t, ResType>{1, kT1}, {2, kT2}, {3, kT3}, {4, 0u}}) {
    types->GetIndType(&type, index);
    EXPECT_EQ(type, expected) << index;
  }
  types->Release();
  current = CurResFile();
  // One-file calls, and -1 as the most recent file.
  EXPECT_EQ(Bytes(chain->GetResourceFromFile(a, kT, 1)), "A1");
  EXPECT_EQ(Bytes(chain->GetResourceFromFile(999, kT, 1)), "B1");  // not in the chain: the whole chain
  EXPECT_EQ(Bytes(chain->GetResourceInFile(-1, kT, 1)), "B1");
  EXPECT_EQ(chain->GetResourceInFile(999, kT, 1), nullptr);
  EXPECT_EQ(chain->CountResourcesFromFile(a, kT), 3);
  EXPECT_EQ(CurResFile(), current);  // every call puts the current file back
  chain->Release();
}

TEST_F(ResourceChainTest, IndexedStringsOfTheChain) {
  ResFileRefNum a = Make(u"A"), b = Make(u"B");
  Add(a, kSTRList, 300, std::string("\3\0\3one\0\5three", 13));
  Add(b, kSTRList, 301, std::string("\1\0\2hi", 5));
  auto* chain = new VResourceChain();
  chain->AddResFile(a, false);
  chain->AddResFile(b, false);
  uint8_t text[256];
  struct Case {
    int16_t list, item;
    const char* text;
  };
  for (const Case& c : {Case{300, 1, "one"}, Case{300, 2, ""}, Case{300, 3, "three"}, Case{300, 4, ""},
                        Case{300, 0, ""}, Case{301, 1, "hi"}, Case{302, 1, ""}}) {
    chain->GetIndString(text, c.list, c.item);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.text) << c.list << "," << c.item;
  }
  chain->Release();
}

TEST_F(ResourceChainTest, EntriesKeepTheirFirstFlagAndDestroyingUpdatesAllClosesOnlyFlagged) {
  ResFileRefNum mine = Make(u"Mine"), theirs = Make(u"Theirs");
  Add(theirs, kT, 1, "old");
  auto* chain = new VResourceChain();
  chain->AddResFile(mine, true);
  chain->AddResFile(mine, false);  // already there: keeps its first flag
  chain->AddResFile(-1, true);     // nothing
  chain->AddResFile(theirs, false);
  EXPECT_EQ(chain->GetFileCount(), 2);
  bool flag = false;
  ASSERT_TRUE(chain->IsInChain(mine, &flag));
  EXPECT_TRUE(flag);
  ASSERT_TRUE(chain->IsInChain(theirs, &flag));
  EXPECT_FALSE(flag);
  EXPECT_FALSE(chain->IsInChain(-1));
  // A change in the other owner's file is written when the chain goes.
  Handle h = chain->GetResource(kT, 1);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "new", 3);
  EXPECT_EQ(chain->ChangedResource(h), noErr);
  EXPECT_EQ(ReadFile(Path("._Theirs")).find("new"), std::string::npos);
  chain->Release();
  EXPECT_NE(ReadFile(Path("._Theirs")).find("new"), std::string::npos);
  UseResFile(mine);
  EXPECT_NE(ResError(), noErr);  // closed by the chain
  UseResFile(theirs);
  EXPECT_EQ(ResError(), noErr);  // still open: someone else's
  opened_ = {theirs};
}

TEST_F(ResourceChainTest, ClosingAFileOfOthersLeavesItOpenButUnsearched) {
  ResFileRefNum theirs = Make(u"Theirs");
  Add(theirs, kT, 1, "x");
  auto* chain = new VResourceChain();
  chain->AddResFile(theirs, false);
  chain->CloseResFile(theirs);
  EXPECT_EQ(chain->GetResource(kT, 1), nullptr);
  UseResFile(theirs);
  EXPECT_EQ(ResError(), noErr);
  chain->Release();
}

}  // namespace
