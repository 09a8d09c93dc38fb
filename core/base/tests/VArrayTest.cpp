// Handle-based arrays: growth, sorted insertion, removal, sorting, locking, object arrays
// and the object-pointer array's stream form.
#include "core/base/containers/VArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VPtrStream.h"

namespace oldmosa {
namespace {

std::vector<int16_t> Words(VArray& array) {
  std::vector<int16_t> out(size_t(array.GetCount()));
  for (int32_t i = 0; i < array.GetCount(); ++i) array.GetAt(i, &out[size_t(i)]);
  return out;
}

VWordArray& Fill(VWordArray& array, std::initializer_list<int16_t> values) {
  for (int16_t v : values) array.Append(&v);
  return array;
}

TEST(VArray, SortBothWays) {
  struct Case {
    std::vector<int16_t> in;
    std::vector<int16_t> ascending;
  };
  const Case cases[] = {
      {{3, 1, 2, 1}, {1, 1, 2, 3}},
      {{}, {}},
      {{5}, {5}},
      {{2, 2, 2}, {2, 2, 2}},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {{-5, 300, -32768, 32767, 0, 7, 7, -1}, {-32768, -5, -1, 0, 7, 7, 300, 32767}},
  };
  for (const Case& c : cases) {
    VWordArray array;
    for (int16_t v : c.in) array.Append(&v);
    array.Sort(true);
    EXPECT_EQ(Words(array), c.ascending);
    array.Sort(false);
    EXPECT_EQ(Words(array), std::vector<int16_t>(c.ascending.rbegin(), c.ascending.rend()));
    EXPECT_EQ(array.GetLockCount(), 0);
  }
  // A larger shuffled run, sorted against the standard library.
  VWordArray big;
  std::vector<int16_t> values;
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    values.push_back(int16_t((seed >> 16) % 200));
    big.Append(&values.back());
  }
  big.Sort(true);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(Words(big), values);
}

TEST(VArray, SortedWordArrayAddsAndFindsInPlace) {
  VWordArray array(true);
  for (int16_t v : {5, 1, 3}) array.Add(&v);
  EXPECT_EQ(Words(array), (std::vector<int16_t>{1, 3, 5}));
  int16_t four = 4;
  EXPECT_EQ(array.Add(&four), 2);
  int16_t three = 3;
  int32_t at = array.Find(&three);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(array.Add(&three), at);  // where the search met the existing 3
  EXPECT_EQ(Words(array), (std::vector<int16_t>{1, 3, 3, 4, 5}));
  int16_t absent = 2;
  EXPECT_EQ(array.Find(&absent), -1);

  VWordArray unsorted;
  Fill(unsorted, {7, 8, 7});
  EXPECT_EQ(unsorted.Find(&Words(unsorted)[2]), 0);  // first equal one
  int16_t nine = 9;
  EXPECT_EQ(unsorted.Add(&nine), 3);
}

TEST(VArray, GrowStepZeroRefusesSingleInsertionsOnly) {
  VArray array(4, 0, false);
  int32_t v = 1;
  EXPECT_EQ(array.Append(&v), -1);
  EXPECT_FALSE(array.InsertAt(&v, 0));
  EXPECT_EQ(array.Add(&v), -1);
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.AddElements(3, true), 0);
  EXPECT_EQ(array.GetCount(), 3);
  EXPECT_EQ(array.GetStorageSize(), 12);
  array.Reserve(2, false);
  EXPECT_EQ(array.GetCapacity(), 5);
  EXPECT_EQ(array.Append(&v), 3);
  EXPECT_EQ(array.AddElements(-1, false), -1);
  EXPECT_EQ(array.GetCount(), 4);
}

TEST(VArray, GrowthIsLinearAndFailuresKeepTheElements) {
  VWordArray array;  // grow step 1
  Fill(array, {1, 2, 3});
  EXPECT_EQ(array.GetCapacity(), 3);
  array.Reserve(4, true);
  EXPECT_EQ(array.GetCapacity(), 8);
  MacMemorySetFailAfter(0);
  VWordArray full;
  Fill(full, {1});  // cannot grow
  array.Reserve(20, false);
  EXPECT_EQ(array.AddElements(10, false), -1);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(full.GetCount(), 0);
  EXPECT_EQ(array.GetCapacity(), 8);
  EXPECT_EQ(Words(array), (std::vector<int16_t>{1, 2, 3}));
}

TEST(VArray, InsertAndRemoveIndexes) {
  VWordArray array;
  Fill(array, {10, 11, 12, 13, 14});
  int16_t v = 9;
  EXPECT_TRUE(array.InsertAt(&v, -3));  // negative: at 0
  v = 15;
  EXPECT_TRUE(array.InsertAt(&v, 99));  // past the end: appended
  EXPECT_EQ(Words(array), (std::vector<int16_t>{9, 10, 11, 12, 13, 14, 15}));
  array.RemoveAt(0);
  array.RemoveLast();
  EXPECT_EQ(Words(array), (std::vector<int16_t>{10, 11, 12, 13, 14}));
  array.RemoveRange(2, 10);  // cut at the end
  EXPECT_EQ(Words(array), (std::vector<int16_t>{10, 11}));
  for (int32_t bad : {-1, 2, 100}) {
    array.RemoveAt(bad);
    array.RemoveRange(bad, 1);
  }
  array.RemoveRange(0, 0);
  array.RemoveRange(0, -4);
  int16_t untouched = 77;
  array.GetAt(5, &untouched);
  EXPECT_EQ(untouched, 77);
  EXPECT_EQ(Words(array), (std::vector<int16_t>{10, 11}));
}

TEST(VArray, LockNestsAndRemoveAllUnlocks) {
  VWordArray array;
  Fill(array, {1, 2});
  array.Lock();
  array.Lock();
  array.Unlock();
  EXPECT_EQ(array.GetLockCount(), 1);
  array.Reserve(100000, false);  // a locked handle cannot move to grow
  EXPECT_EQ(array.GetCapacity(), 2);
  array.RemoveAll();
  EXPECT_EQ(array.GetLockCount(), 0);
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_EQ(array.GetStorageSize(), 0);
  array.Unlock();  // below zero: nothing
  EXPECT_EQ(array.GetLockCount(), 0);
  array.Reserve(100000, false);
  EXPECT_EQ(array.GetCapacity(), 100000);
}

TEST(VArray, CopyFromCopiesElementBytes) {
  VWordArray source, copy;
  Fill(source, {4, 5, 6});
  Fill(copy, {1});
  EXPECT_TRUE(copy.CopyFrom(source));
  EXPECT_EQ(Words(copy), (std::vector<int16_t>{4, 5, 6}));
  VWordArray empty;
  EXPECT_TRUE(copy.CopyFrom(empty));
  EXPECT_EQ(copy.GetCount(), 0);

  // Wider elements than the source's: only the source's bytes are read, the rest is 0.
  VArray wide(4, 1, false);
  EXPECT_TRUE(wide.CopyFrom(source));
  ASSERT_EQ(wide.GetCount(), 3);
  std::vector<unsigned char> bytes(12);
  std::memcpy(bytes.data(), wide.GetData(), 12);
  EXPECT_EQ(bytes, (std::vector<unsigned char>{4, 0, 5, 0, 6, 0, 0, 0, 0, 0, 0, 0}));
}

struct Counted : mosa::VObject {
  explicit Counted(int* deaths) : fDeaths(deaths) {}
  ~Counted() override { ++*fDeaths; }
  int* fDeaths;
};

TEST(VObjectArray, OwnsItsObjects) {
  int deaths = 0;
  {
    VObjectArray array;
    for (int i = 0; i < 5; ++i) {
      mosa::VObject* object = new Counted(&deaths);
      EXPECT_EQ(array.Add(&object), -1);
      EXPECT_EQ(array.Append(&object), i);
    }
    array.RemoveAt(0);
    EXPECT_EQ(deaths, 1);
    array.RemoveRange(1, 2);
    EXPECT_EQ(deaths, 3);
    array.RemoveLast();
    EXPECT_EQ(deaths, 4);
    EXPECT_EQ(array.GetCount(), 1);
  }
  EXPECT_EQ(deaths, 5);
}

// Streams a 32-bit number; kind 7.
struct Item : mosa::VObject, mosa::IStreamable {
  explicit Item(int32_t v = 0, int* deaths = nullptr) : fValue(v), fDeaths(deaths) {}
  ~Item() override {
    if (fDeaths) ++*fDeaths;
  }
  mosa::VError ReadFromStream(mosa::VStream* s, int32_t) override { return s->GetLong(fValue); }
  mosa::VError WriteToStream(mosa::VStream* s, int32_t) const override { return s->PutLong(fValue); }
  int32_t fValue;
  int* fDeaths;
};

class Items : public VObjectPtrArray {
 public:
  explicit Items(int* deaths = nullptr) : VObjectPtrArray(2, false), fDeaths(deaths) { SetOwnsObjects(true); }
  mosa::IStreamable* CreateObject(int32_t kind) override {
    ++created;
    return kind == 7 ? new Item(0, fDeaths) : nullptr;
  }
  int32_t GetObjectKind(mosa::VObject*) override { return 7; }
  bool CheckStreamVersion(int32_t& version) override {
    bool known = version == 1 || version == 3;
    version = 3;
    return known;
  }
  int created = 0;
  int* fDeaths;
};

std::vector<int32_t> Values(VObjectPtrArray& array) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < array.GetCount(); ++i) out.push_back(static_cast<Item*>(array.GetObjectAt(i))->fValue);
  return out;
}

std::vector<int32_t> StreamLongs(std::initializer_list<int32_t> longs) { return std::vector<int32_t>(longs); }

mosa::VError ReadFrom(VObjectPtrArray& array, std::vector<int32_t> longs) {
  mosa::VPtrStream stream(longs.data(), int64_t(longs.size() * 4));
  stream.OpenReading();
  mosa::VError err = array.ReadFromStream(&stream, 0);
  stream.CloseReading();
  return err;
}

TEST(VObjectPtrArray, StreamRoundTripWithKinds) {
  int deaths = 0;
  Items out(&deaths);
  out.SetStoresKinds(true);
  for (int32_t v : {11, -2, 300}) out.AddObject(new Item(v, &deaths));
  mosa::VPtrStream stream;
  stream.OpenWriting();
  ASSERT_EQ(out.WriteToStream(&stream, 0), mosa::VE_OK);
  stream.CloseWriting();
  std::vector<int32_t> written(size_t(stream.GetDataSize() / 4));
  std::memcpy(written.data(), stream.GetDataPtr(), written.size() * 4);
  EXPECT_EQ(written, StreamLongs({-3, 3, 7, 11, 7, -2, 7, 300}));

  Items in(&deaths);
  in.SetStoresKinds(true);
  in.AddObject(new Item(99, &deaths));  // emptied first
  EXPECT_EQ(ReadFrom(in, written), mosa::VE_OK);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(Values(in), (std::vector<int32_t>{11, -2, 300}));
}

TEST(VObjectPtrArray, DamagedStreamsFailAndKeepNothing) {
  struct Case {
    const char* what;
    std::vector<int32_t> longs;
    mosa::VError error;
    int created;  // calls of CreateObject
    int made;     // objects made (then destroyed again)
  };
  const mosa::VError eof = mosa::VE_MOSA_STREAM_EOF;
  const Case cases[] = {
      {"positive first integer", {5, 1, 1}, kArrayErrBadStream, 0, 0},
      {"zero first integer", {0, 1, 1}, kArrayErrBadStream, 0, 0},
      {"refused version", {-2, 1, 1}, kArrayErrBadStream, 0, 0},
      {"negative count", {-1, -4}, kArrayErrBadStream, 0, 0},
      {"count past the data", {-1, 0x7FFFFFFF, 7, 1, 7, 2}, eof, 2, 2},
      {"element cut short", {-1, 2, 7, 1, 7}, eof, 2, 2},
      {"unknown kind", {-3, 3, 7, 1, 8, 2, 7, 3}, kArrayErrCannotCreate, 2, 1},
      {"nothing at all", {}, eof, 0, 0},
      {"no count", {-1}, eof, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int deaths = 0;
    Items in(&deaths);
    in.SetStoresKinds(true);
    in.AddObject(new Item(1, &deaths));
    EXPECT_EQ(ReadFrom(in, c.longs), c.error);
    EXPECT_EQ(in.GetCount(), 0);
    EXPECT_EQ(in.created, c.created);
    EXPECT_EQ(deaths, c.made + 1);  // the old element and everything read are gone
  }
}

TEST(VObjectPtrArray, OwnershipDecidesRemoval) {
  int deaths = 0;
  {
    VObjectPtrArray owning(2, false);
    owning.SetOwnsObjects(true);
    for (int i = 0; i < 5; ++i) owning.AddObject(new Item(i, &deaths));
    owning.AddObject(nullptr);
    owning.RemoveAt(0);
    owning.RemoveRange(3, 10);  // cut at the end: one object and the null
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(owning.GetCount(), 3);
  }
  EXPECT_EQ(deaths, 5);

  deaths = 0;
  Item kept(1, &deaths);
  {
    VObjectPtrArray borrowing(2, false);
    borrowing.AddObject(&kept);
    borrowing.RemoveAll();
    borrowing.AddObject(&kept);
  }
  EXPECT_EQ(deaths, 0);
}

}  // namespace
}  // namespace oldmosa
