// The picture library: storing, replacing, renaming, deleting, locks, refresh, the index bag
// and the conversion of the older storage.
#include "core/graphics/VPictureLibrary.h"

#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "PictureStoreFake.h"
#include "core/graphics/VZkPictureManager.h"
#include "core/graphics/VZkPictureProxy.h"
#include "platform/mosa/core/VConstPtrStream.h"

namespace oldmosa {
namespace {

using picturelibtest::FakePictureServices;
using picturelibtest::FakePictureStore;
using picturelibtest::MakeSolidPicture;
using picturelibtest::OldIndex;
using picturelibtest::StoredBytes;

class PictureLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPictureDatabaseServices(&fServices); }
  void TearDown() override {
    DeletePictureManager(Database());
    SetPictureDatabaseServices(nullptr);
  }
  VZkDatabase* Database() { return reinterpret_cast<VZkDatabase*>(&fTag); }
  VPictureLibrary* Library() { return GetPictureManager(Database())->GetPictureLibrary(); }
  void Reopen() { DeletePictureManager(Database()); }
  mosa::VValueBag IndexBag() {
    mosa::VValueBag bag;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(fServices.fPseudo.GetResourceData(kResType_PICN, 128, bytes));
    mosa::VConstPtrStream stream(bytes.data(), int64_t(bytes.size()));
    stream.OpenReading();
    EXPECT_EQ(bag.ReadFromStream(&stream), mosa::VE_OK);
    stream.CloseReading();
    return bag;
  }
  bool Has(uint32_t type, int32_t n) { return fServices.fPseudo.HasResource(type, n); }

  FakePictureServices fServices;
  int fTag = 0;
};

TEST_F(PictureLibraryTest, ThumbnailFollowsThePictureSize) {
  int32_t number = 4;
  ASSERT_EQ(Library()->StorePicture(nullptr, number, mosa::VString("wide"), MakeSolidPicture(200, 100, 0xFFFF0000), 0),
            mosa::VE_OK);
  EXPECT_EQ(number, 4);
  EXPECT_TRUE(Has(kResType_ZPCT, 4));
  ASSERT_TRUE(Has(kResType_zpct, 4));
  std::vector<uint8_t> thumb;
  fServices.fPseudo.GetResourceData(kResType_zpct, 4, thumb);
  mosa::VPicture t = DecodeStoredPicture(thumb);
  EXPECT_EQ(t.GetWidth(), 69);
  EXPECT_EQ(t.GetHeight(), 60);
  ASSERT_EQ(Library()->StorePicture(nullptr, number, mosa::VString("wide"), MakeSolidPicture(100, 100, 0xFFFF0000), 0),
            mosa::VE_OK);
  EXPECT_TRUE(Has(kResType_ZPCT, 4));
  EXPECT_FALSE(Has(kResType_zpct, 4));
  mosa::VPicture stored;
  ASSERT_TRUE(Library()->GetPicture(4, stored));
  EXPECT_EQ(stored.GetWidth(), 100);
}

TEST_F(PictureLibraryTest, StoreModesChooseTheNumber) {
  int32_t n = 10;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("Sun"), MakeSolidPicture(4, 4, 0xFF000000), 0), mosa::VE_OK);
  // Mode 1 with an existing name keeps that entry's number (the name is compared without case).
  n = 99;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("sun"), MakeSolidPicture(5, 5, 0xFF000000), 1), mosa::VE_OK);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(Library()->CountEntries(), 1);
  // Mode 1 with a new name on a used number takes the next free one.
  n = 10;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("Moon"), MakeSolidPicture(4, 4, 0xFF000000), 1), mosa::VE_OK);
  EXPECT_EQ(n, 11);
  // Mode 2 always takes a free number.
  n = 10;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("Star"), MakeSolidPicture(4, 4, 0xFF000000), 2), mosa::VE_OK);
  EXPECT_EQ(n, 12);
  mosa::VValueBag bag = IndexBag();
  int32_t count = 0;
  bag.GetLong("count", count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(bag.GetElementsCount("item"), 3);
}

TEST_F(PictureLibraryTest, ReplacingUnderAnotherNameRenames) {
  int32_t n = 3;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("Old"), MakeSolidPicture(4, 4, 0xFF000000), 0), mosa::VE_OK);
  uint32_t stamp = Library()->GetIndexStamp();
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("OLD"), MakeSolidPicture(6, 6, 0xFF000000), 0), mosa::VE_OK);
  mosa::VString name;
  Library()->GetEntryName(3, name);
  EXPECT_EQ(name.ToUTF8(), "Old");
  EXPECT_EQ(Library()->GetIndexStamp(), stamp);
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("New"), MakeSolidPicture(6, 6, 0xFF000000), 0), mosa::VE_OK);
  Library()->GetEntryName(3, name);
  EXPECT_EQ(name.ToUTF8(), "New");
  EXPECT_NE(Library()->GetIndexStamp(), stamp);
  int32_t found = 0;
  EXPECT_FALSE(Library()->FindIDByName(mosa::VString("Old"), found));
  EXPECT_TRUE(Library()->FindIDByName(mosa::VString("new"), found));
  EXPECT_EQ(found, 3);
}

TEST_F(PictureLibraryTest, IndexRepeatingANumberKeepsTheFirst) {
  std::vector<VPictureLibraryEntry*> entries{new VPictureLibraryEntry(7, mosa::VString("first")),
                                             new VPictureLibraryEntry(7, mosa::VString("second")),
                                             new VPictureLibraryEntry(8, mosa::VString("eight"))};
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WritePictureLibraryIndex(entries, 0, 3, bytes));
  for (auto* e : entries) e->Release();
  fServices.fPseudo.Put(kResType_PICN, 128, bytes);
  EXPECT_EQ(Library()->CountEntries(), 2);
  mosa::VString name;
  Library()->GetEntryName(7, name);
  EXPECT_EQ(name.ToUTF8(), "first");
  EXPECT_TRUE(Has(kResType_PCTS, 0));  // the change counter is made on load
}

TEST_F(PictureLibraryTest, DeletingAMissingEntryStoresNothing) {
  int32_t n = 1;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("one"), MakeSolidPicture(4, 4, 0xFF000000), 0), mosa::VE_OK);
  int32_t writes = fServices.fPseudo.fWrites;
  int32_t notified = fServices.fNotifications;
  EXPECT_EQ(Library()->DeleteEntry(nullptr, nullptr, 2), kPictLibErrorMissing);
  EXPECT_EQ(fServices.fPseudo.fWrites, writes);
  EXPECT_EQ(fServices.fNotifications, notified);
  EXPECT_EQ(Library()->DeleteEntry(nullptr, nullptr, 1), mosa::VE_OK);
  EXPECT_FALSE(Has(kResType_ZPCT, 1));
  EXPECT_EQ(Library()->CountEntries(), 0);
}

TEST_F(PictureLibraryTest, RefusedLocksChangeNothing) {
  int32_t n = 1;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("one"), MakeSolidPicture(4, 4, 0xFF000000), 0), mosa::VE_OK);
  fServices.fRefuseLocks = true;
  int32_t writes = fServices.fPseudo.fWrites;
  n = 2;
  EXPECT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("two"), MakeSolidPicture(4, 4, 0xFF000000), 0),
            kPictLibErrorLocked);
  EXPECT_EQ(Library()->RenameEntry(nullptr, 1, mosa::VString("renamed"), true), kPictLibErrorLocked);
  EXPECT_EQ(Library()->DeleteEntry(nullptr, nullptr, 1), kPictLibErrorMissing);
  EXPECT_EQ(fServices.fHolderShown, "Designer");
  EXPECT_EQ(fServices.fPseudo.fWrites, writes);
  EXPECT_FALSE(Library()->HasEntry(2));
  mosa::VString name;
  Library()->GetEntryName(1, name);
  EXPECT_EQ(name.ToUTF8(), "one");
}

TEST_F(PictureLibraryTest, FreeNumbersStopAt32767) {
  int32_t n = 32767;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("last"), MakeSolidPicture(4, 4, 0xFF000000), 0), mosa::VE_OK);
  n = 1;
  EXPECT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("more"), MakeSolidPicture(4, 4, 0xFF000000), 2),
            kPictLibErrorFull);
  EXPECT_EQ(Library()->CountEntries(), 1);
  EXPECT_FALSE(Has(kResType_ZPCT, -32768));
}

TEST_F(PictureLibraryTest, RefreshFollowsOtherUsers) {
  int32_t n = 1;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("one"), MakeSolidPicture(4, 4, 0xFF000000), 0), mosa::VE_OK);
  VZkPictureProxy* proxy = Library()->NewPictureProxy(1, true);
  EXPECT_EQ(proxy->GetPicture().GetWidth(), 4);
  // Another user replaces the picture and bumps the counter.
  fServices.fPseudo.Put(kResType_ZPCT, 1, StoredBytes(MakeSolidPicture(9, 9, 0xFF000000)));
  fServices.fPseudo.Put(kResType_PCTS, 0, {2, 0, 0, 0});
  EXPECT_FALSE(proxy->Synchronize());
  int32_t notified = fServices.fNotifications;
  Library()->Refresh();
  EXPECT_EQ(fServices.fNotifications, notified + 1);
  EXPECT_TRUE(proxy->Synchronize());
  EXPECT_EQ(proxy->GetPicture().GetWidth(), 9);
  delete proxy;
  // Another user adds an entry: the index is reloaded.
  std::vector<VPictureLibraryEntry*> entries{new VPictureLibraryEntry(1, mosa::VString("one")),
                                             new VPictureLibraryEntry(2, mosa::VString("two"))};
  std::vector<uint8_t> bytes;
  WritePictureLibraryIndex(entries, 0, 2, bytes);
  for (auto* e : entries) e->Release();
  fServices.fPseudo.Put(kResType_PICN, 128, bytes);
  Library()->Refresh();
  EXPECT_TRUE(Library()->HasEntry(2));
}

TEST_F(PictureLibraryTest, StoredEntryIsDrawnAfterReopening) {
  auto pixels = picturetest::QuadrantPixels(16, 12);
  mosa::VPictureData* data = mosa::VPictureData::NewBitmap(16, 12, pixels.data());
  mosa::VPicture picture(data);
  data->Release();
  int32_t n = 1;
  ASSERT_EQ(Library()->StorePicture(nullptr, n, mosa::VString("quadrants"), picture, 0), mosa::VE_OK);
  Reopen();
  VZkPictureProxy* proxy = NewPictureProxyFromReference(Database(), nullptr, mosa::VString("?1"));
  ASSERT_NE(proxy, nullptr);
  EXPECT_TRUE(proxy->Synchronize());
  mosa::VPictureData* shown = proxy->GetPicture().RetainPictDataForDisplay();
  ASSERT_NE(shown, nullptr);
  mosa::VPictureData* original = picture.RetainPictDataForDisplay();
  EXPECT_EQ(shown->GetWidth(), 16);
  EXPECT_EQ(shown->GetCodecBytes(), original->GetCodecBytes());  // the same pixels
  original->Release();
  shown->Release();
  delete proxy;
}

// ---- Older storage

TEST_F(PictureLibraryTest, OlderIndexReading) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t count;
    size_t records;
  } cases[] = {
      {"shorter than its header", {7}, 0, 0},
      {"empty", {}, 0, 0},
      {"count beyond the records", OldIndex(5, {{1, "a"}, {2, "b"}}), 5, 2},
      {"partial last record", [] { auto v = OldIndex(2, {{1, "a"}, {2, "b"}}); v.resize(v.size() - 3); return v; }(), 2, 1},
      {"negative count", OldIndex(-3, {{1, "a"}}), -3, 0},
  };
  for (const Case& c : cases) {
    int16_t count = 0;
    std::vector<OldPictureLibraryRecord> records;
    ReadOldPictureLibraryIndex(c.bytes, count, records);
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_EQ(records.size(), c.records) << c.what;
  }
  // A name length beyond its field is cut to 31 bytes.
  int16_t count = 0;
  std::vector<OldPictureLibraryRecord> records;
  ReadOldPictureLibraryIndex(OldIndex(1, {{4, std::string(40, 'x')}}), count, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name.GetLength(), 31);
  EXPECT_EQ(records[0].number, 4);
}

TEST_F(PictureLibraryTest, FirstLoadConvertsTheOlderLibrary) {
  auto small = picturetest::MakePackBitsPICT(20, 10, picturetest::QuadrantPixels(20, 10));
  auto large = picturetest::MakePackBitsPICT(170, 20, picturetest::QuadrantPixels(170, 20));
  std::vector<uint8_t> piwz(16, 0);
  std::vector<uint8_t> shortPiwz(3, 0);
  FakePictureStore& store = fServices.fPseudo;
  store.Put(kResType_PICN, 128, OldIndex(4, {{1, "Small"}, {2, "Large"}, {3, "No split record"}}));
  store.Put(kResType_PICT, 1, small);
  store.Put(kResType_PIWZ, 1, piwz);
  store.Put(kResType_PICT, 2, large);
  store.Put(kResType_PIWZ, 2, shortPiwz);
  store.Put(kResType_PICT, 3, small);

  EXPECT_EQ(Library()->CountEntries(), 3);
  mosa::VValueBag bag = IndexBag();
  int32_t version = -1;
  int32_t count = -1;
  bag.GetLong("version", version);
  bag.GetLong("count", count);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(count, 4);  // the old count, even beyond the records
  EXPECT_TRUE(Has(kResType_ZPCT, 1));
  EXPECT_FALSE(Has(kResType_zpct, 1));
  EXPECT_FALSE(Has(kResType_PICT, 1));
  EXPECT_FALSE(Has(kResType_PIWZ, 1));
  EXPECT_TRUE(Has(kResType_ZPCT, 2));
  EXPECT_TRUE(Has(kResType_zpct, 2));
  EXPECT_FALSE(Has(kResType_PICT, 2));
  EXPECT_TRUE(Has(kResType_PICT, 3));
  EXPECT_FALSE(Has(kResType_ZPCT, 3));
  mosa::VPicture converted;
  ASSERT_TRUE(Library()->GetPicture(1, converted));
  EXPECT_EQ(converted.GetWidth(), 20);
}

TEST_F(PictureLibraryTest, UnwritableOlderIndexIsConvertedInMemoryOnce) {
  FakePictureStore& store = fServices.fPseudo;
  std::vector<uint8_t> old = OldIndex(1, {{5, "Five"}});
  store.Put(kResType_PICN, 128, old);
  store.Put(kResType_PCTS, 0, {1, 0, 0, 0});
  store.fReadOnly = true;
  EXPECT_EQ(Library()->CountEntries(), 1);
  mosa::VString name;
  EXPECT_TRUE(Library()->GetEntryName(5, name));
  EXPECT_EQ(name.ToUTF8(), "Five");
  std::vector<uint8_t> still;
  store.GetResourceData(kResType_PICN, 128, still);
  EXPECT_EQ(still, old);
}

}  // namespace
}  // namespace oldmosa
