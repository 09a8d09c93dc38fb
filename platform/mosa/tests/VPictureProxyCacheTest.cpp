// The framework picture caches: the stamp rules of blocks, synchronising pictures, washing.
#include "platform/mosa/graphics/VPictureProxyCache.h"

#include <gtest/gtest.h>

#include "platform/mosa/graphics/VPictureData.h"

namespace mosa {
namespace {

uint64_t gCacheTestNow = 5000;
uint64_t CacheTestClock() { return gCacheTestNow; }

VPicture CacheTestPicture(int32_t w) {
  std::vector<uint32_t> pixels(size_t(w) * 2, 0xFF336699);
  VPictureData* data = VPictureData::NewBitmap(w, 2, pixels.data());
  VPicture picture(data);
  data->Release();
  return picture;
}

// A cache over a table of "sources": number -> (width, stamp); loads count.
class TableCache : public VPictureProxyCache_Numbered {
 public:
  TableCache() : VPictureProxyCache_Numbered(5, 7) {}
  std::map<int32_t, std::pair<int32_t, uint64_t>> fSources;
  int32_t fLoads = 0;

 protected:
  VPictureCacheBlock* RetainAndUpdateCacheBlock(int32_t number, bool update) override {
    VPictureCacheBlock* block = FindBlock(number);
    if (block != nullptr && (block->GetParentTimeStamp() == GetStamp() || !update)) {
      block->Retain();
      return block;
    }
    if (!update) return nullptr;
    auto found = fSources.find(number);
    if (found == fSources.end()) {
      Clear(number);
      return nullptr;
    }
    ++fLoads;
    if (block != nullptr) {
      block->UpdatePicture(CacheTestPicture(found->second.first), found->second.second, GetStamp());
    } else {
      block = AddBlock(number, CacheTestPicture(found->second.first), found->second.second);
    }
    block->Retain();
    return block;
  }
};

class PictureProxyCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCacheTestNow = 5000;
    SetPictureCacheClock(&CacheTestClock);
    fCache = new TableCache();
  }
  void TearDown() override {
    fCache->Release();
    SetPictureCacheClock(nullptr);
  }
  TableCache* fCache;
};

TEST_F(PictureProxyCacheTest, BlocksAreCurrentWhileTheirStampIsTheCaches) {
  fCache->fSources[1] = {4, 100};
  VPicture picture;
  uint64_t stamp = 0;
  EXPECT_TRUE(fCache->Synchronize(1, picture, stamp));
  EXPECT_EQ(stamp, 100u);
  EXPECT_FALSE(fCache->Synchronize(1, picture, stamp));
  bool dirty = true;
  ASSERT_TRUE(fCache->GetTimeStamp(1, stamp, dirty));
  EXPECT_FALSE(dirty);
  // SetDirty() makes every block stale; the next use validates it again.
  fCache->fSources[1] = {6, 101};
  fCache->SetDirty();
  ASSERT_TRUE(fCache->GetTimeStamp(1, stamp, dirty));
  EXPECT_TRUE(dirty);
  EXPECT_TRUE(fCache->Synchronize(1, picture, stamp));
  EXPECT_EQ(picture.GetWidth(), 6);
  // SetDirty(stamp) sets the cache's stamp.
  fCache->SetDirty(42);
  EXPECT_EQ(fCache->GetStamp(), 42u);
  EXPECT_TRUE(fCache->GetTimeStamp(1, stamp, dirty));
  EXPECT_TRUE(dirty);
  // A source that is gone empties the picture once.
  fCache->fSources.erase(1);
  EXPECT_TRUE(fCache->Synchronize(1, picture, stamp));
  EXPECT_TRUE(picture.IsEmpty());
  EXPECT_FALSE(fCache->Synchronize(1, picture, stamp));
  EXPECT_FALSE(fCache->GetTimeStamp(1, stamp, dirty));
}

TEST_F(PictureProxyCacheTest, WashingRule) {
  fCache->fSources[1] = {4, 1};
  fCache->fSources[2] = {4, 1};
  VPicture used;
  fCache->GetPicture(1, used);
  { VPicture unused; fCache->GetPicture(2, unused); }
  EXPECT_EQ(GetMaxPictDataRefcount(used), 2);
  gCacheTestNow += kPictureCacheWashDelay;
  fCache->AutoWash(false);
  EXPECT_EQ(fCache->CountBlocks(), 2);
  gCacheTestNow += 1;
  fCache->AutoWash(false);
  EXPECT_EQ(fCache->CountBlocks(), 1);
  fCache->AutoWash(true);
  EXPECT_EQ(fCache->CountBlocks(), 1);
  used.Clear();
  fCache->AutoWash(true);
  EXPECT_EQ(fCache->CountBlocks(), 0);
}

}  // namespace
}  // namespace mosa
