// Resource data by type: the flipper list and its registration, the flipper's rows, the
// default and legacy container swappers, and 'XKEY' data through the Resource Manager.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "core/base/containers/VListOf.h"
#include "core/base/resources/VMacResFile.h"
#include "core/base/system/Shortcuts.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/CoreEndian.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "resources/swap/ByteSwap.h"
#include "resources/swap/SwapResourceTypes.h"
#include "resources/swap/SwapServices.h"
#include "resources/swap/VSwapMgr.h"
#include "resources/tests/SwapTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t T(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i + 1);
  return b;
}

// Rules of the test: rule 112 swaps one word, rule 16 a long after 32 bytes.
class SwapTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetSwapMgr();
    auto mgr = std::make_shared<VSwapMgr>(SwapTestKeywords());
    const std::string text = "Calc 112\nword\nend\nMethod 16\nskip [32]\nlong\nskip [8]\nend\n\n";
    ASSERT_EQ(mgr->LoadRules(text.data(), text.size()), 0);
    SetSwapMgr(mgr);
  }
  void TearDown() override {
    SetSwapMgr(saved_);
    SetSwapServices(SwapServices());
  }
  std::shared_ptr<const VSwapMgr> saved_;
};

TEST(ResourceFlippers, ListRegistersEveryTypeInBothDomains) {
  const auto& types = ResourceFlipperTypes();
  EXPECT_EQ(types.size(), 248u);
  EXPECT_EQ(std::set<uint32_t>(types.begin(), types.end()).size(), 247u);
  EXPECT_EQ(std::count(types.begin(), types.end(), T("ZBNX")), 2);
  EXPECT_EQ(std::count(types.begin(), types.end(), 0x8B5896BFu), 1);
  ASSERT_EQ(InstallResourceFlippers(), noErr);  // the second 'ZBNX' is accepted
  for (OSType domain : {kCoreEndianResourceManagerDomain, kCoreEndianAppleEventManagerDomain}) {
    for (uint32_t type : types) {
      CoreEndianFlipProc proc = nullptr;
      ASSERT_EQ(CoreEndianGetFlipper(domain, type, &proc, nullptr), noErr) << type;
      EXPECT_EQ(proc, &ResourceFlipper);
    }
  }
  CoreEndianFlipProc proc = nullptr;
  EXPECT_EQ(CoreEndianGetFlipper(kCoreEndianResourceManagerDomain, T("ABCD"), &proc, nullptr),
            kCoreEndianFlipperNotFound);
}

TEST_F(SwapTypes, FlipperRows) {
  struct Case {
    uint32_t type;
    size_t size;
    Bytes expected;  // of Counting(size) swapped from file order
  };
  const Case cases[] = {
      {T("CALC"), 6, {1, 2, 3, 4, 5, 6}},                        // registered, no row
      {T("CODE"), 6, {1, 2, 3, 4, 5, 6}},
      {T("CLAC"), 6, {2, 1, 3, 4, 5, 6}},                        // rule 112
      {T("vers"), 9, {2, 1, 4, 3, 6, 5, 7, 8, 9}},               // first three words only
      {T("Micn"), 5, {2, 1, 4, 3, 5}},                           // all words
      {T("ZkZk"), 9, {4, 3, 2, 1, 8, 7, 6, 5, 9}},               // all longs
      {T("ZkID"), 6, {1, 2, 4, 3, 5, 6}},                        // length byte 1, one byte, a word
      {T("euro"), 9, {8, 7, 6, 5, 4, 3, 2, 1, 9}},
      {T("ExtW"), 43, {}},                                       // checked below
      {T("ZBNX"), 4, {2, 1, 3, 4}},                              // count 258, entries do not fit
  };
  for (const Case& c : cases) {
    Bytes d = Counting(c.size);
    EXPECT_TRUE(FlipResourceData(true, c.type, 0, int32_t(d.size()), d.data()));
    if (c.type == T("ExtW")) {
      EXPECT_EQ(Bytes(d.begin(), d.begin() + 7), Bytes({1, 2, 3, 7, 6, 5, 4}));  // the record ending at the end
    } else {
      EXPECT_EQ(d, c.expected) << std::hex << c.type;
    }
  }
  // Through the CoreEndian service, as the Resource Manager calls it.
  ASSERT_EQ(InstallResourceFlippers(), noErr);
  Bytes d = Counting(6);
  EXPECT_EQ(CoreEndianFlipData(kCoreEndianResourceManagerDomain, T("CLAC"), 1, d.data(), 6, false), noErr);
  EXPECT_EQ(d, (Bytes{2, 1, 3, 4, 5, 6}));
  EXPECT_EQ(CoreEndianFlipData(kCoreEndianResourceManagerDomain, T("CLAC"), 1, d.data(), 6, true), noErr);
  EXPECT_EQ(d, Counting(6));
  // A library type goes to the library's own flipper: 'TIPS' N = 2 from the library's example.
  Bytes tips = {0x00, 0x02, 0x00, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x0D};
  FlipResourceData(true, T("TIPS"), 0, int32_t(tips.size()), tips.data());
  EXPECT_EQ(tips, (Bytes{0x02, 0x00, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x0D, 0x00}));
}

TEST_F(SwapTypes, ContainerSwappers) {
  // '#GRP' of 10 bytes: false, untouched; of 12: words, then longs.
  Bytes grp = Counting(10);
  EXPECT_FALSE(SwapResourceData(true, T("#GRP"), 10, grp.data()));
  EXPECT_EQ(grp, Counting(10));
  grp = Counting(12);
  EXPECT_TRUE(SwapResourceData(true, T("#GRP"), 12, grp.data()));
  EXPECT_EQ(grp, (Bytes{2, 1, 4, 3, 8, 7, 6, 5, 12, 11, 10, 9}));
  // 'TPZk': first word -1 to the method-list swapper, else 44-byte records by rule 16.
  static int methodCalls = 0;
  methodCalls = 0;
  SwapServices services;
  services.methodList = [](void*, int32_t, bool) { ++methodCalls; };
  SetSwapServices(services);
  Bytes methods(46, 0);
  methods[0] = methods[1] = 0xFF;
  EXPECT_TRUE(SwapResourceData(true, T("TPZk"), int32_t(methods.size()), methods.data()));
  EXPECT_EQ(methodCalls, 1);
  Bytes records(88 + 3, 0);
  records[35] = 7;
  records[44 + 35] = 8;
  EXPECT_TRUE(SwapResourceData(true, T("TPZk"), int32_t(records.size()), records.data()));
  EXPECT_EQ(methodCalls, 1);
  EXPECT_EQ(records[32], 7);
  EXPECT_EQ(records[44 + 32], 8);
  // Native data goes back the same way.
  EXPECT_TRUE(SwapResourceData(false, T("TPZk"), int32_t(records.size()), records.data()));
  EXPECT_EQ(records[35], 7);
  // Lower-case 'l' and 14 bytes: seven words in the legacy swapper, nothing in the default one.
  Bytes l14 = Counting(14);
  EXPECT_TRUE(SwapResourceData(true, T("lxyz"), 14, l14.data()));
  EXPECT_EQ(l14, Counting(14));
  EXPECT_TRUE(SwapLegacyResourceData(true, T("lxyz"), 14, l14.data()));
  EXPECT_EQ(l14[0], 2);
  EXPECT_EQ(l14[13], 13);
  // Unknown to both: false.
  Bytes other = Counting(4);
  EXPECT_FALSE(SwapResourceData(true, T("Wxyz"), 4, other.data()));
  EXPECT_EQ(other, Counting(4));
  // A picture already in the framework's own form is not touched; a classic one has its
  // size and frame swapped.
  Bytes blob = Counting(12);
  std::memcpy(blob.data(), "ZKPB", 4);
  const Bytes blobBefore = blob;
  EXPECT_TRUE(SwapLegacyResourceData(true, T("PICT"), 12, blob.data()));
  EXPECT_EQ(blob, blobBefore);
  Bytes classic = Counting(12);
  EXPECT_TRUE(SwapLegacyResourceData(true, T("PICT"), 12, classic.data()));
  EXPECT_EQ(classic, (Bytes{2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 11, 12}));
}

class SwapTypesOnFiles : public TempFolderTest {};

TEST_F(SwapTypesOnFiles, ShortcutsReadThroughTheResourceManagerAreNative) {
  ASSERT_EQ(InstallResourceFlippers(), noErr);
  // A file written with native 'XKEY' data stores it big-endian.
  ResFileRefNum refNum = CreateResourceFile(u"keys.rsrc");
  ASSERT_NE(refNum, -1);
  const int16_t count = 2;
  const int32_t commands[2] = {0x01020304, 77};
  Bytes data(2 + 12);
  std::memcpy(data.data(), &count, 2);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(data.data() + 2 + 6 * i, &commands[i], 4);
    data[2 + 6 * i + 4] = uint8_t('a' + i);
    data[2 + 6 * i + 5] = 0x80;
  }
  Handle h = NewHandle(Size(data.size()));
  std::memcpy(*h, data.data(), data.size());
  AddResource(h, oldmosa::kShortcutResourceType, 128, nullptr);
  ASSERT_EQ(ResError(), noErr);
  UpdateResFile(refNum);
  ASSERT_EQ(ResError(), noErr);
  EXPECT_EQ(Bytes(*h, *h + data.size()), data);  // the handle stays native
  CloseResFile(refNum);
  const std::string fork = ReadFile(Path("._keys.rsrc"));
  const Bytes stored = {0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 'a', 0x80, 0x00, 0x00, 0x00, 0x4D, 'b', 0x80};
  EXPECT_NE(fork.find(std::string(stored.begin(), stored.end())), std::string::npos);
  // Read back: LoadShortcuts sees native numbers.
  FSRef ref = RefOf(Path("keys.rsrc"));
  HFSUniStr255 name;
  FSGetResourceForkName(&name);
  ASSERT_EQ(FSOpenResourceFile(&ref, name.length, name.unicode, fsRdPerm, &refNum), noErr);
  oldmosa::VMacResFile file(refNum, false, true);
  oldmosa::VArrayListPtrOf<oldmosa::VShortcut> list;
  oldmosa::LoadShortcuts(&list, &file, 128);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(1)->GetCommand(), 0x01020304);
  EXPECT_EQ(list.GetAt(2)->GetCommand(), 77);
  EXPECT_EQ(list.GetAt(2)->GetKeyCode(), 'b');
  list.RemoveAll(false);
}

}  // namespace
