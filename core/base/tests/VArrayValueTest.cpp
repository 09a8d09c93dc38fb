// Value array base and the inline arrays: storage, insertion, sorting, groups, search, streams.
#include "core/base/values/VArrayValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/containers/VListOf.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/values/VArrayNumeric.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

std::vector<int32_t> Longs(const VArrayValue& a) {
  std::vector<int32_t> out;
  for (int32_t i = 1; i <= a.GetCount(); ++i) out.push_back(a.GetLong(i));
  return out;
}

void Fill(VArrayLong& a, std::initializer_list<int32_t> values) {
  a.SetCount(int32_t(values.size()), false);
  int32_t i = 1;
  for (int32_t v : values) a.FromLong(v, i++);
}

TEST(VArrayValue, NewArrayHasZeroElementsAndIgnoresOutOfRangeIndexes) {
  VArrayLong a(3);
  EXPECT_EQ(a.GetCount(), 3);
  EXPECT_EQ(a.GetCurrentIndex(), 0);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(a.GetLong(-1), 0);
  a.FromLong(5, -1);  // no current element
  a.FromLong(5, 0);
  a.FromLong(5, 4);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(a.GetLong(4), 0);
  a.SetCurrentIndex(2);
  a.FromLong(9, -1);
  EXPECT_EQ(a.GetLong(2), 9);
  a.SetCurrentIndex(10);
  EXPECT_EQ(a.GetCurrentIndex(), 3);
  a.SetCurrentIndex(-3);
  EXPECT_EQ(a.GetCurrentIndex(), 0);
}

TEST(VArrayValue, SetCountKeepsRoomAndClearsElementsComingBackIntoRange) {
  VArrayLong a;
  Fill(a, {1, 2, 3, 4, 5});
  a.SetCurrentIndex(5);
  a.SetCount(2, false);
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetCurrentIndex(), 2);
  EXPECT_EQ(a.GetCapacity(), 5);
  // Growing again inside the room must not bring back the old values.
  a.SetCount(4, false);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 2, 0, 0}));
  a.SetCount(-1, false);
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(VArrayValue, InsertAndDeleteElements) {
  VArrayLong a;
  Fill(a, {10, 20, 30});
  a.InsertElements(2, 2, false);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 0, 0, 20, 30}));
  a.DeleteElements(2, 2);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(GetHandleSize(a.GetDataHandle()), 12);
  a.InsertElements(4, 1, false);  // at the end
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 20, 30, 0}));
  a.DeleteElements(3, 99);  // a run past the end is cut at the last element
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 20}));
  a.DeleteElements(0, 1);
  a.DeleteElements(3, 1);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 20}));
}

TEST(VArrayValue, MoveElementsClearsTheVacatedRun) {
  struct Case {
    int32_t from, to, n;
    std::vector<int32_t> expect;
  };
  const Case cases[] = {
      {1, 3, 2, {0, 0, 1, 2, 5}},
      {4, 1, 2, {4, 5, 3, 0, 0}},
      {2, 3, 1, {1, 0, 2, 4, 5}},
      {1, 1, 2, {1, 2, 3, 4, 5}},  // same place
      {4, 5, 2, {1, 2, 3, 4, 5}},  // destination past the end
      {0, 2, 1, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " x" << c.n);
    VArrayLong a;
    Fill(a, {1, 2, 3, 4, 5});
    a.MoveElements(c.from, c.to, c.n);
    EXPECT_EQ(Longs(a), c.expect);
  }
}

TEST(VArrayValue, SortedAppendReturnsTheSortedPlaceAndKeepsTheCurrentIndex) {
  VArrayLong a;
  Fill(a, {9, 1, 5});
  a.SetSorted(true);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 5, 9}));
  a.SetCurrentIndex(1);
  EXPECT_EQ(a.AppendLong(7, false), 3);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 5, 7, 9}));
  EXPECT_EQ(a.GetCurrentIndex(), 1);
  EXPECT_EQ(a.AppendLong(0, false), 1);
  // A store into a sorted array sorts it again.
  a.FromLong(100, 1);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 5, 7, 9, 100}));
  VArrayLong plain;
  EXPECT_EQ(plain.AppendLong(4, false), 1);
  EXPECT_EQ(plain.AppendLong(2, false), 2);
}

TEST(VArrayValue, SortAndReverse) {
  VArrayLong a;
  Fill(a, {3, 1, 2});
  a.SetCurrentIndex(2);  // the element 1
  a.Sort(false);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(a.GetCurrentIndex(), 1);
  a.Sort(true);
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{3, 2, 1}));
  a.Reverse();
  EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 2, 3}));

  // Larger runs with duplicates and negative values, against the standard sort.
  VArrayLong big;
  std::vector<int32_t> expect;
  uint32_t seed = 12345;
  for (int32_t i = 0; i < 500; ++i) {
    seed = seed * 1103515245u + 12345u;
    int32_t v = int32_t((seed >> 16) % 101) - 50;
    big.AppendLong(v, false);
    expect.push_back(v);
  }
  big.Sort(false);
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(Longs(big), expect);
  big.Sort(true);
  std::reverse(expect.begin(), expect.end());
  EXPECT_EQ(Longs(big), expect);
}

TEST(VArrayValue, GroupSortsMembersAlikeOnlyWhenCountsMatch) {
  VArrayLong keys;
  VArrayReal values;
  Fill(keys, {30, 10, 20});
  values.SetCount(3, false);
  values.FromReal(3.5, 1);
  values.FromReal(1.5, 2);
  values.FromReal(2.5, 3);
  keys.SynchronizeWith(&values);
  ASSERT_NE(keys.GetGroup(), nullptr);
  EXPECT_EQ(keys.GetGroup(), values.GetGroup());
  keys.Sort(false);
  EXPECT_EQ(Longs(keys), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(values.GetReal(1), 1.5);
  EXPECT_EQ(values.GetReal(3), 3.5);

  // Appending with the synchronised flag gives the other member an empty element alike.
  EXPECT_EQ(keys.AppendLong(15, true), 4);
  EXPECT_EQ(values.GetCount(), 4);
  EXPECT_EQ(values.GetReal(4), 0.0);

  keys.AppendLong(1, false);  // counts now differ: no sort at all
  keys.Sort(true);
  EXPECT_EQ(keys.GetLong(1), 10);
}

TEST(VArrayValue, DestroyingAMemberDissolvesAGroupOfTwo) {
  VArrayLong a;
  {
    VArrayLong b;
    a.SynchronizeWith(&b);
    EXPECT_NE(a.GetGroup(), nullptr);
  }
  EXPECT_EQ(a.GetGroup(), nullptr);
  VArrayLong c, d, e;
  c.SynchronizeWith(&d);
  e.SynchronizeWith(&d);
  EXPECT_EQ(c.GetGroup()->GetCount(), 3);
  d.SynchronizeWith(nullptr);
  EXPECT_EQ(d.GetGroup(), nullptr);
  EXPECT_EQ(c.GetGroup(), e.GetGroup());
  e.SynchronizeWith(nullptr);
  EXPECT_EQ(c.GetGroup(), nullptr);
}

TEST(VArrayValue, CloneAndCopyFromOwnTheirData) {
  VArrayLong a;
  Fill(a, {4, 5, 6});
  a.SetCurrentIndex(2);
  std::unique_ptr<VValue> copy(a.Clone());
  auto* b = dynamic_cast<VArrayLong*>(copy.get());
  ASSERT_NE(b, nullptr);
  a.FromLong(0, 1);
  EXPECT_EQ(Longs(*b), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(b->GetCurrentIndex(), 2);
  VArrayLong c;
  c.CopyFrom(*b);
  EXPECT_EQ(Longs(c), (std::vector<int32_t>{4, 5, 6}));
  VArrayHour other;
  other.CopyFrom(c);  // another class: refused
  EXPECT_EQ(other.GetCount(), 0);
}

TEST(VArrayLong, FindValueModes) {
  VArrayLong a;
  Fill(a, {5, 3, 9});
  VArrayLong probe(1);
  struct Case {
    int32_t value, start;
    bool forward;
    int32_t mode, expect;
  };
  const Case cases[] = {
      {4, 1, true, 1, 2},   {4, 1, true, -1, 1},  {4, 1, true, 0, -1},  {3, 1, true, 0, 2},
      {4, 3, false, 1, 2},  {9, 1, false, -1, -1}, {5, 1, true, 2, 1},  {5, 2, true, -2, 3},
      {3, 2, true, 2, 2},   {4, 2, true, 7, 2},   {4, 0, true, 0, -1},  {4, 4, true, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " from " << c.start << (c.forward ? " fwd" : " back")
                                    << " mode " << c.mode);
    probe.FromLong(c.value, 1);
    probe.SetCurrentIndex(1);
    EXPECT_EQ(a.FindValue(probe, c.start, c.forward, c.mode), c.expect);
  }
  // A sorted array searched for equality from the start uses the binary search.
  a.SetSorted(true);
  EXPECT_EQ(a.Find(9, 1, true, 0), 3);
  EXPECT_EQ(a.Find(4, 1, true, 0), -1);
  EXPECT_EQ(a.FindSorted(3), 1);
}

TEST(VArrayWord, SearchesForwardWhateverTheFlagAndTruncatesStores) {
  VArrayWord w(3);
  w.FromWord(1, 1);
  w.FromWord(2, 2);
  w.FromWord(1, 3);
  EXPECT_EQ(w.Find(1, 2, false, 0), 3);
  w.FromLong(70000, 1);
  EXPECT_EQ(w.GetWord(1), 4464);
  w.FromReal(-2.9, 2);
  EXPECT_EQ(w.GetWord(2), -2);
}

TEST(VArrayReal, ConversionsAndNotANumber) {
  VArrayLong l(1);
  l.FromReal(2.9, 1);
  EXPECT_EQ(l.GetLong(1), 2);
  l.FromReal(-1e300, 1);  // held within 32 bits, no undefined cast
  EXPECT_EQ(l.GetLong(1), INT32_MIN);
  VArrayReal r(2);
  r.FromReal(NAN, 1);
  r.FromReal(1.0, 2);
  EXPECT_TRUE(r.GetBoolean(1));
  EXPECT_EQ(r.GetLong(1), 0);
  EXPECT_EQ(r.Find(NAN, 1, true, 0), -1);
  EXPECT_EQ(r.Find(2.0, 1, true, 1), 2);  // NaN is not smaller than anything
}

TEST(VArrayDate, FindComparesYearThenMonthThenDay) {
  VArrayDate d(3);
  d.FromDate({31, 12, 2000}, 1);
  d.FromDate({1, 1, 2001}, 2);
  d.FromDate({15, 6, 1999}, 3);
  EXPECT_EQ(d.Find({1, 1, 2001}, 1, true, 0), 2);
  EXPECT_EQ(d.Find({1, 1, 2000}, 1, true, 1), 3);
  EXPECT_EQ(d.Find({1, 1, 2000}, 1, true, -1), 1);
  d.Sort(false);
  VDayMonthYear first;
  d.GetDate(first, 1);
  EXPECT_EQ(first.year, 1999);
  EXPECT_EQ(d.GetLong(1), 0);
}

// Stream form.

TEST(VArrayDate, ValueStreamHasKindCountAndThreeWordsPerElement) {
  VArrayDate d(2);
  d.FromDate({3, 4, 2005}, 1);
  d.FromDate({31, 12, 1999}, 2);
  Handle h = nullptr;
  ASSERT_EQ(d.WriteToHandle(h, kValueStreamTag), 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), 4 + 4 + 12);
  int32_t head[2];
  std::memcpy(head, *h, 8);
  EXPECT_EQ(head[0], 106);
  EXPECT_EQ(head[1], 2);
  int16_t words[6];
  std::memcpy(words, *h + 8, 12);
  EXPECT_EQ(std::vector<int16_t>(words, words + 6), (std::vector<int16_t>{3, 4, 2005, 31, 12, 1999}));

  VArrayDate back;
  Handle body = NewHandle(12 + 4);
  std::memcpy(*body, *h + 4, 16);
  ASSERT_EQ(back.ReadFromHandle(body, 0), 0);
  ASSERT_EQ(back.GetCount(), 2);
  VDayMonthYear second;
  back.GetDate(second, 2);
  EXPECT_EQ(second.day, 31);
  EXPECT_EQ(second.year, 1999);
  DisposeHandle(body);
  DisposeHandle(h);
}

TEST(VArrayValue, StreamsRoundTripEveryInlineKind) {
  VArrayWord w(2);
  w.FromWord(-7, 1);
  w.FromWord(300, 2);
  VArrayLong l(2);
  l.FromLong(-100000, 2);
  VArrayReal r(1);
  r.FromReal(2.25, 1);
  VArrayHour t(1);
  t.FromHour(3600, 1);
  VArrayValue* arrays[] = {&w, &l, &r, &t};
  for (VArrayValue* a : arrays) {
    SCOPED_TRACE(a->GetValueKind());
    Handle h = nullptr;
    ASSERT_EQ(a->WriteToHandle(h, 0), 0);
    std::unique_ptr<VValue> copy(a->Clone());
    auto* b = static_cast<VArrayValue*>(copy.get());
    b->SetCount(0, true);
    ASSERT_EQ(b->ReadFromHandle(h, 0), 0);
    ASSERT_EQ(b->GetCount(), a->GetCount());
    for (int32_t i = 1; i <= a->GetCount(); ++i) EXPECT_EQ(b->GetReal(i), a->GetReal(i));
    DisposeHandle(h);
  }
}

TEST(VArrayValue, DamagedStreamCountsFailWithoutAllocating) {
  struct Case {
    int32_t count;
    int32_t bodyBytes;
  };
  const Case cases[] = {{0x40000000, 0}, {0x40000000, 8}, {3, 8}, {INT32_MAX, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Handle h = NewHandleClear(4 + c.bodyBytes);
    std::memcpy(*h, &c.count, 4);
    VArrayLong a;
    Fill(a, {1, 2});
    EXPECT_NE(a.ReadFromHandle(h, 0), 0);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_LE(GetHandleSize(a.GetDataHandle()), 8);
    DisposeHandle(h);
  }
  VArrayDate d;
  Handle h = NewHandleClear(4);
  int32_t huge = 0x40000000;
  std::memcpy(*h, &huge, 4);
  EXPECT_NE(d.ReadFromHandle(h, 0), 0);
  EXPECT_EQ(d.GetCount(), 0);
  DisposeHandle(h);
}

}  // namespace
}  // namespace oldmosa
