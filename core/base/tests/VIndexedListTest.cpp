// Indexed lists: shape by maximum index, sparse entries, moving ranges, iteration.
#include "core/base/containers/VIndexedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

struct Counted : VObject {
  Counted(int id, int* deaths) : fId(id), fDeaths(deaths) {}
  ~Counted() override { ++*fDeaths; }
  int fId;
  int* fDeaths;
};

// Index -> id of every entry, read through the iterator.
std::map<int32_t, int> Entries(const VIndexedList& list) {
  std::map<int32_t, int> out;
  VIndexedIterator it(&list);
  for (VObject* o = it.Next(); o != nullptr; o = it.Next()) {
    out[it.GetPosition()] = static_cast<Counted*>(o)->fId;
    EXPECT_EQ(it.Current(), o);
  }
  return out;
}

TEST(VIndexedList, ShapeFollowsTheMaximumIndex) {
  struct Case {
    int32_t max;
    int32_t shift;
    int32_t maxIndex;
  };
  const Case cases[] = {
      {1, 0, 256},           {255, 0, 256},          {256, 8, 65536},      {300, 8, 65536},
      {65535, 8, 65536},     {65536, 16, 16777216},  {0xFFFFFF, 16, 16777216},
      {0x1000000, 24, INT32_MAX}, {INT32_MAX, 24, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    VIndexedList list(c.max);
    EXPECT_EQ(list.GetTopShift(), c.shift);
    EXPECT_EQ(list.GetMaxIndex(), c.maxIndex);
  }
}

TEST(VIndexedList, SparseEntriesAtEveryDepth) {
  int deaths = 0;
  // Ascending indexes across page boundaries; the last one is the maximum.
  const std::vector<std::vector<int32_t>> cases = {
      {1, 2, 100, 128, 199, 200},
      {1, 2, 256, 257, 151, 300},
      {1, 2, 256, 257, 35001, 70000},
      {1, 2, 256, 65537, 8388609, 0x1000000},
  };
  for (std::vector<int32_t> indexes : cases) {
    int32_t max = indexes.back();
    SCOPED_TRACE(max);
    VIndexedList list(max);
    std::sort(indexes.begin(), indexes.end());
    int id = 0;
    for (int32_t i : indexes) list.Set(i, new Counted(++id, &deaths));
    EXPECT_EQ(list.GetCount(), int32_t(indexes.size()));
    std::map<int32_t, int> expected;
    id = 0;
    for (int32_t i : indexes) expected[i] = ++id;
    EXPECT_EQ(Entries(list), expected);

    int32_t key;
    EXPECT_EQ(static_cast<Counted*>(list.FindFirst(key))->fId, 1);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(static_cast<Counted*>(list.FindLast(key))->fId, 6);
    EXPECT_EQ(key, max - 1);
    list.FindNext(3, key);
    EXPECT_EQ(key, indexes[2] - 1);

    // Outside 1..GetMaxIndex nothing is stored or found.
    Counted outside(0, &deaths);
    list.Set(0, &outside);
    list.Set(list.GetMaxIndex() == INT32_MAX ? -5 : list.GetMaxIndex() + 1, &outside);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.Get(0), nullptr);

    // Replacing keeps the old object; null removes without destroying.
    Counted* first = static_cast<Counted*>(list.Get(1));
    Counted replacement(7, &deaths);
    list.Set(1, &replacement);
    EXPECT_EQ(list.GetCount(), 6);
    list.Set(1, nullptr);
    EXPECT_EQ(list.GetCount(), 5);
    delete first;

    list.Remove(2, false);
    list.Clear(false);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.FindFirst(key), nullptr);
    EXPECT_EQ(key, -1);
    deaths = 0;
  }
}

TEST(VIndexedList, InsertSpaceAndDeleteRangeMoveEntries) {
  int deaths = 0;
  VIndexedList list(300);
  for (int32_t i : {1, 5, 9}) list.Set(i, new Counted(i, &deaths));
  list.InsertSpace(5, 2);
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{1, 1}, {7, 5}, {11, 9}}));
  list.InsertSpace(12, 3);  // nothing at 12 or above
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{1, 1}, {7, 5}, {11, 9}}));
  list.Clear(false);
  EXPECT_EQ(deaths, 3);

  deaths = 0;
  for (int32_t i : {1, 5, 6, 9}) list.Set(i, new Counted(i, &deaths));
  list.DeleteRange(5, 2, false);
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{1, 1}, {7, 9}}));
  std::unique_ptr<VObject> kept(list.Get(1));
  list.DeleteRange(1, 1, true);  // kept: not destroyed
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{6, 9}}));
  list.Clear(false);
  kept.reset();
  EXPECT_EQ(deaths, 4);
}

TEST(VIndexedList, ReshapingNeverLosesEntries) {
  int deaths = 0;
  VIndexedList list(300);
  list.Set(65536, new Counted(1, &deaths));
  list.Set(3, new Counted(2, &deaths));
  list.InsertSpace(10, 5);  // the last entry moves past 65536: the tree grows a level
  EXPECT_EQ(list.GetTopShift(), 16);
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{3, 2}, {65541, 1}}));
  list.SetMaxIndex(10);  // too small for the entries held
  EXPECT_EQ(list.GetTopShift(), 16);
  list.DeleteRange(4, 65537, true);
  list.SetMaxIndex(10);
  EXPECT_EQ(list.GetTopShift(), 0);
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{3, 2}, {4, 1}}));
  list.SetMaxIndex(0x1000000);
  EXPECT_EQ(list.GetTopShift(), 24);
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{3, 2}, {4, 1}}));

  // An index pushed past 2147483647 refuses the move.
  list.Set(INT32_MAX - 1, new Counted(3, &deaths));
  list.InsertSpace(1, 2);
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{3, 2}, {4, 1}, {INT32_MAX - 1, 3}}));
  list.Clear(false);
  EXPECT_EQ(deaths, 3);
}

TEST(VIndexedList, CopiesShareObjectsAndPagesFailSoundly) {
  int deaths = 0;
  VIndexedList list(70000);
  for (int32_t i : {2, 600, 69000}) list.Set(i, new Counted(i, &deaths));
  {
    VIndexedList copy(list);
    EXPECT_EQ(copy.GetTopShift(), 16);
    EXPECT_EQ(Entries(copy), Entries(list));
    copy.Remove(2, true);
    EXPECT_EQ(list.Get(2), copy.Get(600) == list.Get(600) ? list.Get(2) : nullptr);
  }
  EXPECT_EQ(deaths, 0);  // destroying a list leaves its objects alive
  EXPECT_EQ(list.GetCount(), 3);

  Counted extra(0, &deaths);
  MacMemorySetFailAfter(0);
  list.Set(30000, &extra);  // needs new pages
  list.DeleteRange(1, 1, false);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(list.Get(30000), nullptr);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(Entries(list), (std::map<int32_t, int>{{2, 2}, {600, 600}, {69000, 69000}}));
  list.Clear(false);
  EXPECT_EQ(deaths, 3);
}

TEST(VIndexedIterator, EmptyAndAbsentLists) {
  VIndexedList list(10);
  VIndexedIterator it(&list);
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.GetPosition(), 0);
  VIndexedIterator none(nullptr);
  EXPECT_EQ(none.Next(), nullptr);
  EXPECT_EQ(none.Current(), nullptr);
}

}  // namespace
}  // namespace oldmosa
