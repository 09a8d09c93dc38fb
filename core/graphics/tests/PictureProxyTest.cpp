// Picture reference texts, proxies, the database picture caches and the picture manager.
#include "core/graphics/VZkPictureProxy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "PictureFixtures.h"
#include "PictureStoreFake.h"
#include "core/base/memory/VMemoryMgr.h"
#include "core/base/resources/VScrap.h"
#include "core/base/strings/VUniString.h"
#include "core/graphics/VPictureLibrary.h"
#include "core/graphics/VZkPictureManager.h"
#include "platform/mosa/graphics/VPictureData.h"

namespace oldmosa {
namespace {

using picturelibtest::FakePictureServices;
using picturelibtest::MakeSolidPicture;
using picturelibtest::StoredBytes;

uint64_t gProxyTestNow = 1000;
uint64_t ProxyTestClock() { return gProxyTestNow; }

class PictureProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gProxyTestNow = 1000;
    mosa::SetPictureCacheClock(&ProxyTestClock);
    SetPictureDatabaseServices(&fServices);
  }
  void TearDown() override {
    DeletePictureManager(Database());
    SetPictureDatabaseServices(nullptr);
    mosa::SetPictureCacheClock(nullptr);
    if (!fFolder.empty()) {
      picturetest::RemoveTree(fFolder);
    }
  }
  VZkDatabase* Database() { return reinterpret_cast<VZkDatabase*>(&fDatabaseTag); }
  VZkPictureManager* Manager() { return GetPictureManager(Database()); }
  // Library entry n holding a w x h picture.
  void StoreEntry(int32_t n, int32_t w, int32_t h, const char* name) {
    int32_t number = n;
    ASSERT_EQ(Manager()->GetPictureLibrary()->StorePicture(nullptr, number, mosa::VString(name),
                                                           MakeSolidPicture(w, h, 0xFF00FF00), 0),
              mosa::VE_OK);
  }

  FakePictureServices fServices;
  int fDatabaseTag = 0;
  std::string fFolder;
};

TEST_F(PictureProxyTest, PrefixesAreMatchedInTableOrder) {
  struct Case {
    const char* text;
    int16_t kind;
    uint16_t length;
  } cases[] = {
      {"?12", 5, 1},          {"pictlib:12", 5, 8}, {"#logo.png", 1, 1}, {"file:a", 1, 5},
      {"!x", 2, 1},           {"var:x", 2, 4},      {":abc", 3, 1},      {"PICT:3", 3, 5},
      {"*4", 4, 1},           {"cicn:4", 4, 5},     {"logo", 0, 0},      {" ?12", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t length = 99;
    EXPECT_EQ(ParsePictureReferencePrefix(mosa::VString(c.text), length), c.kind) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
  mosa::VString text("pictlib:7");
  EXPECT_TRUE(StripPictureReferencePrefix(text));
  EXPECT_EQ(text.ToUTF8(), "7");
  EXPECT_FALSE(StripPictureReferencePrefix(text));
}

TEST_F(PictureProxyTest, ReferencesInLibraryStrings) {
  VStr<63> text("pictlib:12");
  uint16_t length = 0;
  EXPECT_EQ(ParsePictureReferencePrefixOfText(text, length), 5);
  EXPECT_EQ(length, 8);
  EXPECT_TRUE(StripPictureReferencePrefixOfText(text));
  EXPECT_EQ(text.GetLength(), 2);
  EXPECT_EQ(text.GetUniChar(1), u'1');
  EXPECT_FALSE(IsPictureReferenceText(text));
  const uint8_t pstring[] = {4, '#', 'a', '.', 'b'};
  EXPECT_TRUE(IsPictureReferencePString(pstring));
  EXPECT_EQ(ParsePictureReferencePrefixOfPString(pstring, length), 1);
  VStr<63> built("stale");
  BuildPictureReferenceText(4, VStr<15>("7"), built, false);
  EXPECT_EQ(built.GetLength(), 6);  // "cicn:7"
  EXPECT_EQ(built.GetUniChar(6), u'7');
  BuildPictureReferenceText(0, VStr<15>("7"), built, false);
  EXPECT_EQ(built.GetLength(), 0);
}

TEST_F(PictureProxyTest, BuildingReferences) {
  auto built = [](mosa::VString* s) {
    std::string out = s->ToUTF8();
    delete s;
    return out;
  };
  EXPECT_EQ(built(BuildPictureReferenceForNumber(5, 12, true)), "?12");
  EXPECT_EQ(built(BuildPictureReferenceForNumber(5, 12, false)), "pictlib:12");
  EXPECT_EQ(built(BuildPictureReference(1, mosa::VString("a.png"), true)), "#a.png");
  EXPECT_EQ(built(BuildPictureReference(0, mosa::VString("a"), true)), "");
  EXPECT_EQ(built(BuildPictureReference(9, mosa::VString("a"), false)), "");
}

TEST_F(PictureProxyTest, ShortAndLongLibraryReferencesReachTheSameEntry) {
  StoreEntry(12, 20, 10, "twelve");
  for (const char* text : {"?12", "pictlib:12"}) {
    VZkPictureProxy* proxy = NewPictureProxyFromReference(Database(), nullptr, mosa::VString(text));
    ASSERT_NE(proxy, nullptr) << text;
    EXPECT_EQ(proxy->GetKind(), 5);
    EXPECT_TRUE(proxy->Synchronize());
    EXPECT_EQ(proxy->GetPicture().GetWidth(), 20);
    mosa::VString ref;
    EXPECT_TRUE(proxy->GetReference(ref, true));
    EXPECT_EQ(ref.ToUTF8(), "?12");
    EXPECT_TRUE(proxy->GetReference(ref, false));
    EXPECT_EQ(ref.ToUTF8(), "pictlib:12");
    proxy->GetSourceName(ref);
    EXPECT_EQ(ref.ToUTF8(), "twelve");
    // Up to date until the entry changes.
    EXPECT_FALSE(proxy->Synchronize());
    delete proxy;
  }
}

TEST_F(PictureProxyTest, BarePrefixesAreReferencesWithoutProxy) {
  for (const char* text : {"#", "pictlib:", "var:", "?", ":"}) {
    EXPECT_TRUE(IsPictureReference(mosa::VString(text))) << text;
    EXPECT_EQ(NewPictureProxyFromReference(Database(), nullptr, mosa::VString(text)), nullptr) << text;
  }
  VZkPictureProxy* proxy = NewPictureProxyFromReference(Database(), nullptr, mosa::VString(":abc"));
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetKind(), 3);
  mosa::VString ref;
  proxy->GetReference(ref, false);
  EXPECT_EQ(ref.ToUTF8(), "PICT:0");
  delete proxy;
}

TEST_F(PictureProxyTest, VariableReferences) {
  EXPECT_EQ(NewPictureProxyFromReference(Database(), nullptr, mosa::VString("var:x")), nullptr);
  auto* context = reinterpret_cast<VDBLanguageContext*>(&fDatabaseTag);
  struct Case {
    const char* marker;
    const char16_t* text;
    const char16_t* name;
    int32_t scope;
  } cases[] = {
      {"<>", u"var:x", u"x", 1},
      {"<>", u"!\u25CAx", u"x", 2},
      {"\u25CA", u"!\u25CAx", u"x", 2},
      {"<>", u"var:<>x", u"x", 2},
      {"\u25CA", u"var:<>x", u"<>x", 1},
  };
  for (const Case& c : cases) {
    fServices.fMarker.FromCString(c.marker);
    fServices.fVariable.fPicture = MakeSolidPicture(3, 3, 0xFF0000FF);
    VZkPictureProxy* proxy = NewPictureProxyFromReference(Database(), context, mosa::VString(c.text));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(std::u16string(fServices.fLastVariableName.View()), std::u16string(c.name));
    EXPECT_EQ(fServices.fLastScope, c.scope);
    EXPECT_EQ(proxy->GetKind(), 2);
    EXPECT_EQ(proxy->GetPicture().GetWidth(), 3);  // synchronised once at creation
    mosa::VString ref("x");
    EXPECT_FALSE(proxy->GetReference(ref, true));
    EXPECT_TRUE(ref.IsEmpty());
    // A new change stamp brings the new value.
    fServices.fVariable.fPicture = MakeSolidPicture(5, 5, 0xFF0000FF);
    EXPECT_FALSE(proxy->Synchronize());
    fServices.fVariable.fStamp++;
    EXPECT_TRUE(proxy->Synchronize());
    EXPECT_EQ(proxy->GetPicture().GetWidth(), 5);
    delete proxy;
  }
  EXPECT_EQ(fServices.fVariable.GetRefCount(), 1);
}

TEST_F(PictureProxyTest, PlainPictureProxyWritesNoReference) {
  VZkPictureProxy proxy(MakeSolidPicture(2, 2, 0xFFFFFFFF));
  mosa::VString ref;
  EXPECT_FALSE(proxy.GetReference(ref, false));
  EXPECT_TRUE(ref.IsEmpty());
  EXPECT_TRUE(proxy.IsUpToDate());
  EXPECT_FALSE(proxy.Synchronize());
  EXPECT_EQ(proxy.GetKind(), 0);
}

TEST_F(PictureProxyTest, FirstSynchronizeThatBringsAPictureAnswersTrue) {
  VZkPictureProxy* proxy = NewPictureLibraryProxy(Database(), 3);
  ASSERT_NE(proxy, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(proxy->Synchronize());
  }
  StoreEntry(3, 10, 10, "three");
  EXPECT_TRUE(proxy->Synchronize());
  EXPECT_FALSE(proxy->Synchronize());
  // Deleting the entry empties the picture once.
  ASSERT_EQ(Manager()->GetPictureLibrary()->DeleteEntry(nullptr, nullptr, 3), mosa::VE_OK);
  EXPECT_TRUE(proxy->Synchronize());
  EXPECT_TRUE(proxy->GetPicture().IsEmpty());
  EXPECT_FALSE(proxy->Synchronize());
  delete proxy;
}

TEST_F(PictureProxyTest, ZPCTComesBeforePICTAndMASKMasks) {
  auto pict = picturetest::MakePackBitsPICT(8, 8, picturetest::QuadrantPixels(8, 8));
  fServices.fChain.Put(kResType_PICT, 1, pict);
  fServices.fChain.Put(kResType_ZPCT, 1, StoredBytes(MakeSolidPicture(30, 20, 0xFF112233)));
  fServices.fChain.Put(kResType_PICT, 2, pict);
  // The mask: black (opaque) top half, white (clear) bottom half.
  std::vector<uint32_t> maskPixels(64, 0xFF000000);
  std::fill(maskPixels.begin() + 32, maskPixels.end(), 0xFFFFFFFF);
  fServices.fChain.Put(kResType_MASK, 2, picturetest::MakePackBitsPICT(8, 8, maskPixels));
  fServices.fChain.Put(kResType_PICT, 3, pict);
  mosa::VPicture one;
  mosa::VPicture two;
  mosa::VPicture three;
  Manager()->GetPICTPicture(1, one, nullptr);
  Manager()->GetPICTPicture(2, two, nullptr);
  Manager()->GetPICTPicture(3, three, nullptr);
  EXPECT_EQ(one.GetWidth(), 30);
  EXPECT_EQ(two.GetWidth(), 8);
  auto alphaAt = [](const mosa::VPicture& p, int x, int y) {
    mosa::VPictureData* data = p.RetainPictDataForDisplay();
    cairo_surface_t* s = data != nullptr ? data->NewImageSurface() : nullptr;
    if (data != nullptr) data->Release();
    if (s == nullptr) return -1;
    cairo_surface_flush(s);
    const uint8_t* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    uint32_t px;
    std::memcpy(&px, row + x * 4, 4);
    cairo_surface_destroy(s);
    return int(px >> 24);
  };
  EXPECT_EQ(alphaAt(two, 2, 1), 255);
  EXPECT_EQ(alphaAt(two, 2, 6), 0);
  EXPECT_EQ(alphaAt(three, 2, 6), 255);  // no 'MASK': drawn whole
}

TEST_F(PictureProxyTest, CicnAndThumbnailSources) {
  // A 'zpct' of the number comes before the colour icon; a missing icon gives no proxy picture.
  fServices.fChain.Put(kResType_zpct, 128, StoredBytes(MakeSolidPicture(16, 16, 0xFF00FF00)));
  VZkPictureProxy* icon = NewPictureProxyFromReference(Database(), nullptr, mosa::VString("*128"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetKind(), 4);
  EXPECT_TRUE(icon->Synchronize());
  EXPECT_EQ(icon->GetPicture().GetWidth(), 16);
  mosa::VPicture missing;
  Manager()->GetCICNPicture(129, missing);
  EXPECT_TRUE(missing.IsEmpty());
  delete icon;
  // Library thumbnails: the thumbnail of a large picture, the picture itself for a small one.
  StoreEntry(1, 300, 100, "large");
  StoreEntry(2, 30, 10, "small");
  VZkPictureProxy* large = Manager()->GetPictureLibrary()->NewThumbnailProxy(1, true);
  VZkPictureProxy* small = Manager()->GetPictureLibrary()->NewThumbnailProxy(2, true);
  EXPECT_EQ(large->GetPicture().GetWidth(), 69);
  EXPECT_EQ(large->GetDatabase(), nullptr);
  EXPECT_EQ(small->GetPicture().GetWidth(), 30);
  EXPECT_EQ(small->GetDatabase(), Database());
  delete large;
  delete small;
}

TEST_F(PictureProxyTest, RemovedPICTIsDroppedOnceTheCacheIsDirty) {
  fServices.fChain.Put(kResType_PICT, 7, picturetest::MakePackBitsPICT(4, 4, picturetest::QuadrantPixels(4, 4)));
  VZkPictureProxy* proxy = NewPictureProxyFromReference(Database(), nullptr, mosa::VString(":7"));
  ASSERT_NE(proxy, nullptr);
  EXPECT_TRUE(proxy->Synchronize());
  fServices.fChain.RemoveResource(kResType_PICT, 7);
  // Blocks are trusted until the cache is dirty.
  EXPECT_FALSE(proxy->Synchronize());
  Manager()->SetResourceDirty(kResType_PICT, 7);
  EXPECT_TRUE(proxy->Synchronize());
  EXPECT_TRUE(proxy->GetPicture().IsEmpty());
  EXPECT_EQ(Manager()->GetPICTCache()->CountBlocks(), 0);
  mosa::VPicture picture;
  EXPECT_NE(Manager()->GetPICTCache()->GetPicture(7, picture), mosa::VE_OK);
  delete proxy;
}

TEST_F(PictureProxyTest, PictureNames) {
  fServices.fChain.Put(kResType_PICT, 5, picturetest::MakePackBitsPICT(4, 4, picturetest::QuadrantPixels(4, 4)), "Logo");
  StoreEntry(5, 10, 10, "Library five");
  struct Case {
    int32_t asked;
    int32_t number;
    const char* name;
  } cases[] = {{-5, 5, "Logo"}, {5, 5, "Library five"}, {-6, 0, ""}, {6, 0, ""}};
  for (const Case& c : cases) {
    int32_t number = 99;
    mosa::VString name("stale");
    Manager()->GetPictureName(c.asked, number, name);
    EXPECT_EQ(number, c.number) << c.asked;
    EXPECT_EQ(name.ToUTF8(), c.name) << c.asked;
  }
}

TEST_F(PictureProxyTest, WashSparesBlocksInUseAndRecentlyUsed) {
  fServices.fChain.Put(kResType_PICT, 1, picturetest::MakePackBitsPICT(4, 4, picturetest::QuadrantPixels(4, 4)));
  fServices.fChain.Put(kResType_PICT, 2, picturetest::MakePackBitsPICT(4, 4, picturetest::QuadrantPixels(4, 4)));
  auto* cache = Manager()->GetPICTCache();
  mosa::VPicture held;
  cache->GetPicture(1, held);  // still drawn somewhere
  {
    mosa::VPicture dropped;
    cache->GetPicture(2, dropped);
  }
  EXPECT_EQ(cache->CountBlocks(), 2);
  gProxyTestNow += 600000;  // ten minutes after the last use: still kept
  Manager()->AutoWash(false);
  EXPECT_EQ(cache->CountBlocks(), 2);
  gProxyTestNow += 1;
  cache->AutoWash(false);
  EXPECT_EQ(cache->CountBlocks(), 1);
  Manager()->AutoWash(true);
  EXPECT_EQ(cache->CountBlocks(), 1);  // the held picture keeps its block even when forced
  held.Clear();
  Manager()->AutoWash(true);
  EXPECT_EQ(cache->CountBlocks(), 0);
}

TEST_F(PictureProxyTest, WashTimeDoesNotWrapAfterFortyNineDays) {
  gProxyTestNow = (uint64_t(1) << 32) - 1000;  // the clock passes 2^32 ms soon
  DeletePictureManager(Database());
  fServices.fChain.Put(kResType_PICT, 1, picturetest::MakePackBitsPICT(4, 4, picturetest::QuadrantPixels(4, 4)));
  mosa::VPicture picture;
  Manager()->GetPICTPicture(1, picture, nullptr);
  picture.Clear();
  EXPECT_EQ(Manager()->GetNextWashTime(), gProxyTestNow + 600000);
  gProxyTestNow += 5000;  // past 2^32: a 32-bit wash time would already be "past"
  Manager()->AutoWash(false);
  EXPECT_EQ(Manager()->GetPICTCache()->CountBlocks(), 1);
  gProxyTestNow += 600000;
  Manager()->AutoWash(false);
  EXPECT_EQ(Manager()->GetPICTCache()->CountBlocks(), 0);
}

TEST_F(PictureProxyTest, FileReferencesStayInTheResourcesFolder) {
  fFolder = picturetest::MakeTempDir();
  std::string resources = fFolder + "/Resources";
  std::filesystem::create_directories(resources + "/sub");
  auto png = picturetest::MakePNG(6, 4, picturetest::QuadrantPixels(6, 4));
  ASSERT_TRUE(picturetest::WriteFile(resources + "/logo.png", png));
  ASSERT_TRUE(picturetest::WriteFile(resources + "/sub/inner.png", png));
  ASSERT_TRUE(picturetest::WriteFile(fFolder + "/outside.png", png));
  ASSERT_EQ(symlink((fFolder + "/outside.png").c_str(), (resources + "/link.png").c_str()), 0);
  ASSERT_EQ(symlink(fFolder.c_str(), (resources + "/up").c_str()), 0);
  fServices.fFolder = resources;

  for (const char* text : {"#logo.png", "file:sub/inner.png"}) {
    VZkPictureProxy* proxy = NewPictureProxyFromReference(Database(), nullptr, mosa::VString(text));
    ASSERT_NE(proxy, nullptr) << text;
    EXPECT_TRUE(proxy->Synchronize()) << text;
    EXPECT_EQ(proxy->GetPicture().GetWidth(), 6) << text;
    delete proxy;
  }
  for (const char* text : {"#../../etc/passwd", "#/etc/passwd", "file:/etc/passwd", "#link.png", "#up/outside.png",
                           "#sub/../logo.png", "#./logo.png"}) {
    EXPECT_EQ(NewPictureProxyFromReference(Database(), nullptr, mosa::VString(text)), nullptr) << text;
  }
  // A file the folder holds is named as a reference designates it.
  mosa::VString name;
  EXPECT_TRUE(GetPictureFolderFileName(Database(), resources + "/sub/inner.png", name));
  EXPECT_EQ(name.ToUTF8(), "sub/inner.png");
  EXPECT_FALSE(GetPictureFolderFileName(Database(), fFolder + "/outside.png", name));
}

// A pasteboard in memory.
class MemoryScrap : public VScrap {
 public:
  static std::u16string Key(const VString& kind) {
    std::u16string key;
    for (int32_t i = 1; i <= kind.GetLength(); ++i) key.push_back(kind.GetUniChar(i));
    return key;
  }
  int32_t CountAvailableKinds() override { return int32_t(fData.size()); }
  bool HasKindNamed(const VString& kind) override { return fData.count(Key(kind)) != 0; }
  Handle GetDataNamed(const VString& kind) override {
    auto found = fData.find(Key(kind));
    if (found == fData.end()) return nullptr;
    return GetMemoryMgr()->NewHandleFromData(found->second.data(), int32_t(found->second.size()));
  }
  int32_t GetDataSizeNamed(const VString& kind) override {
    auto found = fData.find(Key(kind));
    return found == fData.end() ? 0 : int32_t(found->second.size());
  }
  bool PutDataNamed(const VString& kind, const void* data, int32_t length) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    fData[Key(kind)] = std::vector<uint8_t>(bytes, bytes + length);
    return true;
  }
  VPictData* GetScrapPicture() override { return nullptr; }
  std::map<std::u16string, std::vector<uint8_t>> fData;
};

TEST_F(PictureProxyTest, PasteboardCarriesTheReferenceOrThePicture) {
  fServices.fDatabase = Database();
  StoreEntry(12, 20, 10, "twelve");
  VZkPictureProxy* proxy = NewPictureProxyFromReference(Database(), nullptr, mosa::VString("?12"));
  ASSERT_NE(proxy, nullptr);
  MemoryScrap scrap;
  proxy->PutOnPasteboard(scrap, false);
  EXPECT_EQ(scrap.fData.size(), 2u);  // the bag and the process stamp
  EXPECT_EQ(scrap.fData.count(MemoryScrap::Key(VStr<63>("com.zk.private.pid"))), 1u);
  VZkPictureProxy* pasted = NewPictureProxyFromPasteboard(scrap, nullptr);
  ASSERT_NE(pasted, nullptr);
  mosa::VString ref;
  EXPECT_TRUE(pasted->GetReference(ref, false));
  EXPECT_EQ(ref.ToUTF8(), "pictlib:12");
  EXPECT_EQ(pasted->GetDatabase(), Database());
  EXPECT_EQ(pasted->GetPicture().GetWidth(), 20);
  delete pasted;
  delete proxy;

  // With the picture: no process stamp, so another reader takes the picture itself.
  fServices.fChain.Put(kResType_PICT, 9, picturetest::MakePackBitsPICT(6, 5, picturetest::QuadrantPixels(6, 5)));
  proxy = NewPictureProxyFromReference(Database(), nullptr, mosa::VString(":9"));
  ASSERT_NE(proxy, nullptr);
  MemoryScrap withPicture;
  proxy->PutOnPasteboard(withPicture, true);
  EXPECT_EQ(withPicture.fData.count(MemoryScrap::Key(VStr<63>("com.zk.private.pid"))), 0u);
  pasted = NewPictureProxyFromPasteboard(withPicture, nullptr);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetKind(), 0);
  EXPECT_EQ(pasted->GetPicture().GetWidth(), 6);
  delete pasted;
  delete proxy;
  MemoryScrap empty;
  EXPECT_EQ(NewPictureProxyFromPasteboard(empty, Database()), nullptr);
}

}  // namespace
}  // namespace oldmosa
