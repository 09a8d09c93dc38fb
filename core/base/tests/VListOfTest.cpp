// List templates: array, chain and sorted lists, their iterators, owning forms.
#include "core/base/containers/VListOf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

template <class L>
std::vector<int32_t> Contents(const L& list) {
  std::vector<int32_t> out;
  for (int32_t i = 1; i <= list.GetCount(); ++i) out.push_back(list.GetAt(i));
  return out;
}

template <class L>
class ListTest : public ::testing::Test {};
using ListKinds = ::testing::Types<VArrayListOf<int32_t>, VChainListOf<int32_t>>;
TYPED_TEST_SUITE(ListTest, ListKinds);

TYPED_TEST(ListTest, InsertPositions) {
  TypeParam list;
  for (int32_t v : {10, 20, 30}) list.Add(v);
  list.Insert(5, 0);  // at 0 or below: first
  EXPECT_EQ(Contents(list), (std::vector<int32_t>{5, 10, 20, 30}));
  list.Insert(25, list.GetCount());  // at count: just before the last
  EXPECT_EQ(Contents(list), (std::vector<int32_t>{5, 10, 20, 25, 30}));
  list.Insert(99, 1000);  // beyond: last
  list.InsertBefore(1, 777);  // reference absent: first
  list.InsertAfter(21, 20);
  list.AddFirst(0);
  EXPECT_EQ(Contents(list), (std::vector<int32_t>{0, 1, 5, 10, 20, 21, 25, 30, 99}));
  EXPECT_EQ(list.GetFirst(), 0);
  EXPECT_EQ(list.GetLast(), 99);
  EXPECT_EQ(list.GetNext(20), 21);
  EXPECT_EQ(list.GetPrevious(20), 10);
  EXPECT_EQ(list.GetPrevious(0), 0);  // null element
  EXPECT_EQ(list.FindElement(25), 25);
  EXPECT_EQ(list.Find(42), 0);

  // Outside 1..count: queries answer the null element, changes do nothing.
  for (int32_t at : {0, -1, 10}) {
    EXPECT_EQ(list.GetAt(at), 0);
    list.SetAt(7, at);
    list.RemoveAt(at, false);
  }
  EXPECT_EQ(list.GetCount(), 9);
  list.SetAt(7, 9);
  list.Remove(5, false);
  list.RemoveAt(1, false);
  EXPECT_EQ(Contents(list), (std::vector<int32_t>{1, 10, 20, 21, 25, 30, 7}));
  list.RemoveAll(false);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetFirst(), 0);
  list.Add(3);
  EXPECT_EQ(Contents(list), std::vector<int32_t>{3});
}

TYPED_TEST(ListTest, UniqueFlagRefusesEqualElements) {
  TypeParam list;
  list.Add(1);
  list.Add(1);  // not unique yet
  list.SetUnique(true);
  EXPECT_TRUE(list.IsUnique());
  list.Add(2);
  list.Add(2);
  list.AddFirst(2);
  list.Insert(1, 2);
  EXPECT_EQ(Contents(list), (std::vector<int32_t>{1, 1, 2}));
}

TYPED_TEST(ListTest, IteratorWalksBothWays) {
  TypeParam list;
  for (int32_t v : {1, 2, 3}) list.Add(v);
  std::unique_ptr<VIteratorOf<int32_t>> it(list.NewIterator(-1));
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->GetPosition(), -1);
  EXPECT_EQ(it->Current(), 1);  // from before the first: the first
  std::vector<int32_t> seen{it->Current()};
  for (int32_t v = it->Next(); v != 0; v = it->Next()) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(it->GetPosition(), 0);

  it->SetList(&list);
  EXPECT_EQ(it->Previous(), 3);  // from before the first: the last
  EXPECT_EQ(it->Previous(), 2);
  EXPECT_EQ(it->SetTo(3), 3);
  EXPECT_EQ(it->GetPosition(), 3);
  EXPECT_EQ(it->SetTo(9), 0);
  EXPECT_EQ(it->GetPosition(), 0);
  EXPECT_EQ(it->SetPosition(2), 2);
  EXPECT_EQ(it->Current(), 2);
  EXPECT_EQ(it->SetPosition(4), 0);
  EXPECT_EQ(it->GetPosition(), 0);
  EXPECT_EQ(it->Last(), 3);
  EXPECT_EQ(it->First(), 1);

  TypeParam empty;
  std::unique_ptr<VIteratorOf<int32_t>> none(empty.NewIterator(-1));
  EXPECT_EQ(none->Next(), 0);
  EXPECT_EQ(none->GetPosition(), 0);
}

TEST(VArrayIteratorOf, AfterTheLastAnswersNullThenStartsAgain) {
  VArrayListOf<int32_t> list;
  for (int32_t v : {7, 8}) list.Add(v);
  std::unique_ptr<VIteratorOf<int32_t>> it(list.NewIterator(2));
  EXPECT_EQ(it->Current(), 8);
  EXPECT_EQ(it->Next(), 0);
  EXPECT_EQ(it->Next(), 7);
  EXPECT_EQ(it->Previous(), 0);
  EXPECT_EQ(it->Next(), 7);
}

TEST(VChainIteratorOf, StaysOffTheListAfterTheLast) {
  VChainListOf<int32_t> list;
  for (int32_t v : {7, 8}) list.Add(v);
  std::unique_ptr<VIteratorOf<int32_t>> it(list.NewIterator(2));
  EXPECT_EQ(it->Current(), 8);
  EXPECT_EQ(it->Next(), 0);
  EXPECT_EQ(it->Next(), 0);
  EXPECT_EQ(it->Previous(), 0);
  EXPECT_EQ(it->GetPosition(), 0);
}

TEST(VArrayListOf, GrowsElevenBeyondAndKeepsItsElementsWhenGrowthFails) {
  VArrayListOf<int32_t> list;
  list.Add(1);
  EXPECT_EQ(list.GetCapacity(), 11);
  for (int32_t v = 2; v <= 11; ++v) list.Add(v);
  EXPECT_EQ(list.GetCapacity(), 11);
  MacMemorySetFailAfter(0);
  list.Add(12);
  list.Insert(0, 1);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(list.GetCount(), 11);
  EXPECT_EQ(list.GetAt(1), 1);
  EXPECT_EQ(list.GetAt(11), 11);
  list.RemoveAt(1, false);  // removal keeps the capacity
  EXPECT_EQ(list.GetCapacity(), 11);
  list.RemoveAll(true);
  EXPECT_EQ(list.GetCapacity(), 0);
}

// Orders by the value; odd keys compare equal to the next even one.
class SortedLongs : public VSortedListOf<int32_t> {
 public:
  int32_t CompareElements(const int32_t* element, const int32_t* key) const override {
    return *element < *key ? -1 : (*element > *key ? 1 : 0);
  }
};

TEST(VSortedListOf, KeepsOrderWhateverThePosition) {
  SortedLongs list;
  for (int32_t v : {5, 1, 9, 3, 7}) list.Add(v);
  list.Insert(4, 1);
  list.AddLast(0);
  list.AddFirst(10);
  list.InsertBefore(6, 1);
  EXPECT_EQ(Contents(list), (std::vector<int32_t>{0, 1, 3, 4, 5, 6, 7, 9, 10}));
  EXPECT_EQ(list.Find(7), 7);
  EXPECT_EQ(list.Find(8), 0);
  EXPECT_EQ(list.CompareKeys(nullptr, nullptr), kValuesNotComparable);
  list.SetUnique(true);
  list.Add(5);
  EXPECT_EQ(list.GetCount(), 9);
}

struct Counted : VObject {
  explicit Counted(int* deaths) : fDeaths(deaths) {}
  ~Counted() override { ++*fDeaths; }
  int* fDeaths;
};

template <class L>
class PtrListTest : public ::testing::Test {};
using PtrListKinds = ::testing::Types<VArrayListPtrOf<Counted>, VChainListPtrOf<Counted>>;
TYPED_TEST_SUITE(PtrListTest, PtrListKinds);

TYPED_TEST(PtrListTest, DestroysOnlyWhenAsked) {
  int deaths = 0;
  std::vector<std::unique_ptr<Counted>> survivors;
  {
    TypeParam list;
    for (int i = 0; i < 3; ++i) {
      survivors.push_back(std::make_unique<Counted>(&deaths));
      list.Add(survivors.back().get());
    }
    list.Add(nullptr);
    EXPECT_EQ(list.Find(survivors[1].get()), 2);
  }
  EXPECT_EQ(deaths, 0);  // the list's end leaves its objects alive

  TypeParam list;
  for (int i = 0; i < 3; ++i) list.Add(new Counted(&deaths));
  list.Add(nullptr);
  list.RemoveAt(1, false);
  EXPECT_EQ(deaths, 1);
  Counted* kept = list.GetAt(1);
  list.RemoveAt(1, true);
  EXPECT_EQ(deaths, 1);
  delete kept;
  list.RemoveAll(false);
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
}  // namespace oldmosa
