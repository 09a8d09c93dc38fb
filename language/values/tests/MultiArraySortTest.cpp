// The multi-array sort: several arrays ordered together by their levels, stability, the order
// of each element kind, arrays of other lengths, arrays resized while the sort yields, memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/MultiArraySort.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/core/VCollator.h"
#include "platform/mosa/ipc/IFiberScheduler.h"
#include "platform/mosa/ipc/VTask.h"

namespace {

using values_test::ValuesTest;

struct OwnedArray {
  ValueCell cell;
  OwnedArray() = default;
  OwnedArray(const OwnedArray&) = delete;
  ~OwnedArray() { ClearValueCell(cell); }
};

void Longs(OwnedArray& a, const std::vector<int32_t>& values) {
  ASSERT_EQ(NewLongArrayValue(a.cell, 0), 0);
  for (int32_t v : values) ASSERT_EQ(AppendInt32ToArrayValue(a.cell, v), 0);
}

void Texts(OwnedArray& a, const std::vector<std::string>& values, uint8_t kind = kValueTextArray) {
  if (kind == kValueUnicodeArray)
    ASSERT_EQ(NewUnicodeTextArrayValue(a.cell, 0), 0);
  else if (kind == kValueStringArray)
    ASSERT_EQ(NewStringArrayValue(a.cell, 20, 0), 0);
  else
    ASSERT_EQ(NewTextArrayValue(a.cell, 0), 0);
  for (const std::string& v : values) ASSERT_EQ(AppendVStringToArrayValue(a.cell, mosa::VString(v.c_str())), 0);
}

std::vector<int32_t> LongsOf(const ValueCell& a) {
  std::vector<int32_t> out;
  for (int32_t i = 1; i <= GetArrayValueCount(a); ++i) out.push_back(GetNumericArrayElementAsLong(a, i));
  return out;
}

std::vector<std::string> TextsOf(const ValueCell& a) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= GetArrayValueCount(a); ++i) {
    mosa::VString s;
    GetTextArrayElement(a, i, s);
    out.push_back(s.ToUTF8());
  }
  return out;
}

// Sorts the arrays together by the levels (array number, ascending).
int16_t SortTogether(std::vector<ValueCell*> arrays, std::vector<MultiSortLevel> levels, bool live = false,
                     const mosa::VCollator* collator = nullptr, int32_t failAfter = -1) {
  Handle heads = NewHandle(Size(sizeof(ArrayHeader) * arrays.size()));
  for (size_t i = 0; i < arrays.size(); ++i)
    std::memcpy(*heads + sizeof(ArrayHeader) * i, &arrays[i]->array, sizeof(ArrayHeader));
  MultiSortRecord record;
  record.collator = collator;
  record.arrayCount = int32_t(arrays.size());
  record.heads = heads;
  record.levelCount = int32_t(levels.size());
  record.levels = levels.data();
  if (live) record.cells = arrays.data();
  if (failAfter >= 0) MacMemorySetFailAfter(failAfter);
  int16_t err = SortArraysTogether(record);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(record.index, nullptr);
  DisposeHandle(heads);
  return err;
}

MultiSortLevel Level(int32_t array, bool ascending) {
  MultiSortLevel l;
  l.array = array;
  l.ascending = ascending ? 1 : 0;
  return l;
}

class MultiArraySortTest : public ValuesTest {};

TEST_F(MultiArraySortTest, ArraysSortTogetherByTheirLevels) {
  OwnedArray numbers, letters;
  Longs(numbers, {3, 1, 2});
  Texts(letters, {"c", "a", "b"});
  ASSERT_EQ(SortTogether({&numbers.cell, &letters.cell}, {Level(0, true)}), 0);
  EXPECT_EQ(LongsOf(numbers.cell), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(TextsOf(letters.cell), (std::vector<std::string>{"a", "b", "c"}));

  // Two levels: the second decides between equal firsts; equal on both keep their order (tags).
  OwnedArray first, second, tags;
  Longs(first, {2, 1, 2, 1, 1});
  Texts(second, {"b", "x", "a", "x", "W"});
  Longs(tags, {1, 2, 3, 4, 5});
  ASSERT_EQ(SortTogether({&first.cell, &second.cell, &tags.cell}, {Level(0, true), Level(1, true)}), 0);
  EXPECT_EQ(LongsOf(first.cell), (std::vector<int32_t>{1, 1, 1, 2, 2}));
  EXPECT_EQ(TextsOf(second.cell), (std::vector<std::string>{"W", "x", "x", "a", "b"}));
  EXPECT_EQ(LongsOf(tags.cell), (std::vector<int32_t>{5, 2, 4, 3, 1}));

  // Descending first level, ascending second.
  ASSERT_EQ(SortTogether({&first.cell, &second.cell, &tags.cell}, {Level(0, false), Level(1, true)}), 0);
  EXPECT_EQ(LongsOf(tags.cell), (std::vector<int32_t>{3, 1, 5, 2, 4}));
}

// One array of each kind sorted alone, with a tag array telling where each element went.
TEST_F(MultiArraySortTest, EachKindHasItsOrder) {
  struct Case {
    const char* name;
    std::function<void(OwnedArray&)> make;
    bool ascending;
    std::vector<int32_t> order;  // the tags after the sort
  };
  auto reals = [](OwnedArray& a) {
    ASSERT_EQ(NewRealArrayValue(a.cell, 0), 0);
    for (double v : {2.5, -1.0, 2.25, 0.0}) AppendRealToArrayValue(a.cell, v);
  };
  auto integers = [](OwnedArray& a) {
    ASSERT_EQ(NewIntegerArrayValue(a.cell, 0), 0);
    for (int16_t v : {5, -3, 5, 0}) AppendLongToArrayValue(a.cell, v);
  };
  auto dates = [](OwnedArray& a) {
    ASSERT_EQ(NewDateArrayValue(a.cell, 0), 0);
    AppendDateToArrayValue(a.cell, DateValue{1, 2, 2020});
    AppendDateToArrayValue(a.cell, DateValue{31, 1, 2020});
    AppendDateToArrayValue(a.cell, DateValue{1, 1, 2021});
    AppendDateToArrayValue(a.cell, DateValue{0, 0, 0});
  };
  auto booleans = [](OwnedArray& a) {
    ASSERT_EQ(NewBooleanArrayValue(a.cell, 0), 0);
    for (bool v : {true, false, true, false}) AppendBooleanToArrayValue(a.cell, v);
  };
  auto texts = [](OwnedArray& a) { Texts(a, {"b", "", "B", "a"}); };
  auto strings = [](OwnedArray& a) { Texts(a, {"b", "", "ab", "a"}, kValueStringArray); };
  auto unicode = [](OwnedArray& a) { Texts(a, {"f", "\xC3\xA9", "e", ""}, kValueUnicodeArray); };
  auto long8 = [](OwnedArray& a) {
    ASSERT_EQ(NewArrayValue(a.cell, kValueLong8Array, 0, 0), 0);
    for (int64_t v : {int64_t(1) << 40, int64_t(-7), int64_t(3), int64_t(-7)}) AppendLong8ToArrayValue(a.cell, v);
  };
  auto times = [](OwnedArray& a) {
    ASSERT_EQ(NewArrayValue(a.cell, kValueTimeArray, 0, 0), 0);
    for (int32_t v : {3600, 60, 86400, 0}) AppendTimeToArrayValue(a.cell, v);
  };
  auto pointers = [](OwnedArray& a) { ASSERT_EQ(NewPointerArrayValue(a.cell, 4), 0); };
  const std::vector<Case> cases = {
      {"reals", reals, true, {2, 4, 3, 1}},
      {"reals descending", reals, false, {1, 3, 4, 2}},
      {"integers", integers, true, {2, 4, 1, 3}},
      {"integers descending (stable)", integers, false, {1, 3, 4, 2}},
      {"dates", dates, true, {4, 2, 1, 3}},
      {"booleans: false first", booleans, true, {2, 4, 1, 3}},
      {"booleans descending", booleans, false, {1, 3, 2, 4}},
      {"texts: no text first, case ignored", texts, true, {2, 4, 1, 3}},
      {"strings: empty first", strings, true, {2, 4, 3, 1}},
      {"unicode by the collator", unicode, true, {4, 3, 2, 1}},
      {"64-bit integers numerically", long8, true, {2, 4, 3, 1}},
      {"times numerically", times, true, {4, 2, 1, 3}},
      {"pointers keep their order", pointers, true, {1, 2, 3, 4}},
  };
  mosa::VICUCollator* collator = mosa::VICUCollator::Create(1033);
  ASSERT_NE(collator, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedArray array, tags;
    c.make(array);
    Longs(tags, {1, 2, 3, 4});
    ASSERT_EQ(GetArrayValueCount(array.cell), 4);
    ASSERT_EQ(SortTogether({&array.cell, &tags.cell}, {Level(0, c.ascending)}, false, collator), 0);
    EXPECT_EQ(LongsOf(tags.cell), c.order);
  }
  collator->Release();
}

TEST_F(MultiArraySortTest, ElementsMoveWithoutCopiesAndOthersStay) {
  OwnedArray keys, texts, shorter, longer;
  Longs(keys, {3, 1, 2});
  Texts(texts, {"three", "one", "two"});
  Longs(shorter, {30, 10});
  Longs(longer, {300, 100, 200, 400, 500});
  // Element 0 never moves.
  ASSERT_TRUE(SetTextArrayElementFromVString(texts.cell, 0, mosa::VString("zero")));
  Handle one;
  std::memcpy(&one, ArrayElementAddress(texts.cell, 2) + offsetof(TextElement, handle), sizeof one);
  int64_t handles = MacMemoryLiveHandles();
  ASSERT_EQ(SortTogether({&keys.cell, &texts.cell, &shorter.cell, &longer.cell}, {Level(0, true)}), 0);
  EXPECT_EQ(MacMemoryLiveHandles(), handles);
  EXPECT_EQ(TextsOf(texts.cell), (std::vector<std::string>{"one", "two", "three"}));
  Handle moved;
  std::memcpy(&moved, ArrayElementAddress(texts.cell, 1) + offsetof(TextElement, handle), sizeof moved);
  EXPECT_EQ(moved, one);  // the same text handle, not a copy
  mosa::VString zero;
  GetTextArrayElement(texts.cell, 0, zero);
  EXPECT_EQ(zero.ToUTF8(), "zero");
  EXPECT_EQ(LongsOf(shorter.cell), (std::vector<int32_t>{30, 10}));
  EXPECT_EQ(LongsOf(longer.cell), (std::vector<int32_t>{100, 200, 300, 400, 500}));
}

TEST_F(MultiArraySortTest, SortArrayValueSortsOneArrayOfAnyKind) {
  OwnedArray texts;
  Texts(texts, {"pear", "apple", "fig"}, kValueUnicodeArray);
  SortArrayValue(texts.cell, true, nullptr);
  EXPECT_EQ(TextsOf(texts.cell), (std::vector<std::string>{"apple", "fig", "pear"}));
  SortArrayValues(texts.cell, false, nullptr);
  EXPECT_EQ(TextsOf(texts.cell), (std::vector<std::string>{"pear", "fig", "apple"}));
  OwnedArray rows;  // two-dimensional arrays have no order: nothing moves, nothing breaks
  ASSERT_EQ(NewTwoDimensionalArrayValue(rows.cell, kValueLongArray, 0), 0);
  ASSERT_EQ(InsertArrayElements(rows.cell, 1, 3), 0);
  SortArrayValue(rows.cell, true, nullptr);
  EXPECT_EQ(GetArrayValueCount(rows.cell), 3);
  ValueCell notArray = values_test::Long(4);
  SortArrayValue(notArray, true, nullptr);
  EXPECT_EQ(notArray.longint.value, 4);
}

// A scheduler whose yield runs another process's change once.
class OneChangeScheduler : public mosa::VObject, public mosa::IFiberScheduler {
 public:
  explicit OneChangeScheduler(std::function<void()> change) : fChange(std::move(change)) {}
  void YieldIfDue() override {}
  void Yield() override {
    ++fYields;
    if (fChange) {
      fChange();
      fChange = nullptr;
    }
  }
  void WaitFlag(int32_t*, int32_t) override {}
  void WaitFlagWithTimeout(int32_t*, int32_t, int32_t) override {}
  void EnableSwitching(bool) override {}
  void DrawPendingUpdates() override {}
  void EnableCurrentProcessDrawing(bool) override {}
  void DeferWindowUpdate(WindowRef) override {}
  void SetRunLoopPolling(bool) override {}
  bool IsOffMainTask() override { return false; }
  void EnableMessageHandling(bool) override {}
  int32_t fYields = 0;

 private:
  std::function<void()> fChange;
};

TEST_F(MultiArraySortTest, ArraysShrunkDuringAYieldAreNotReadPastTheirBlock) {
  constexpr int32_t n = 5000;
  OwnedArray keys, shrunk, texts;
  ASSERT_EQ(NewLongArrayValue(keys.cell, 0), 0);
  ASSERT_EQ(NewLongArrayValue(shrunk.cell, 0), 0);
  ASSERT_EQ(NewTextArrayValue(texts.cell, 0), 0);
  for (int32_t i = 0; i < n; ++i) {
    AppendInt32ToArrayValue(keys.cell, n - i);
    AppendInt32ToArrayValue(shrunk.cell, i);
    AppendVStringToArrayValue(texts.cell, mosa::VString(std::to_string(n - i).c_str()));
  }
  auto* scheduler = new OneChangeScheduler([&] {
    // Another process empties one array and trims its block, and shrinks the text array.
    DeleteArrayElements(shrunk.cell, 1, n);
    TrimArrayHandle(shrunk.cell);
    DeleteArrayElements(texts.cell, 10, n - 9);
    TrimArrayHandle(texts.cell);
  });
  mosa::VTaskMgr::Get()->SetFiberScheduler(scheduler);
  int16_t err = SortTogether({&keys.cell, &shrunk.cell, &texts.cell}, {Level(0, true), Level(2, true)}, true);
  int32_t yields = scheduler->fYields;
  mosa::VTaskMgr::Get()->SetFiberScheduler(nullptr);
  scheduler->Release();
  ASSERT_EQ(err, 0);
  EXPECT_GT(yields, 0);
  EXPECT_LT(yields, n / 1000 * 2);
  std::vector<int32_t> sorted = LongsOf(keys.cell);
  ASSERT_EQ(int32_t(sorted.size()), n);
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(sorted[size_t(i)], i + 1);
  EXPECT_EQ(GetArrayValueCount(shrunk.cell), 0);
  EXPECT_EQ(GetArrayValueCount(texts.cell), 9);
  EXPECT_EQ(TextsOf(texts.cell)[0], std::to_string(n));
}

TEST_F(MultiArraySortTest, MemoryShortageIsAnsweredAndLeavesTheArrays) {
  OwnedArray keys;
  Longs(keys, {3, 1, 2});
  for (int32_t after : {0, 1}) {  // the index, then the reordering copy
    SCOPED_TRACE(after);
    EXPECT_EQ(SortTogether({&keys.cell}, {Level(0, true)}, false, nullptr, after), memFullErr);
    EXPECT_EQ(LongsOf(keys.cell), (std::vector<int32_t>{3, 1, 2}));
  }
}

}  // namespace
