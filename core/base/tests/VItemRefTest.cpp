// Multiple values with sub-lists and the item reference's moves through the opened tree.
#include "core/base/values/VValueMultiple.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/base/containers/VListOf.h"

namespace oldmosa {
namespace {

// A list of `count` elements; `subs` gives sub-lists by element index. (A std::pair would need
// Shape complete where it is declared.)
struct SubShape;
struct Shape {
  int32_t count;
  std::vector<SubShape> subs;
};
struct SubShape {
  int32_t index;
  Shape shape;
};

// Builds and owns a tree of array lists with their sub-list tables.
class Tree {
 public:
  explicit Tree(const Shape& shape) { fRoot = Build(shape); }
  ~Tree() {
    for (auto& t : fTables) t->SetSubLists(nullptr);
  }
  VListOf<int32_t>* Root() const { return fRoot; }

 private:
  VListOf<int32_t>* Build(const Shape& shape) {
    fLists.push_back(std::make_unique<VArrayListOf<int32_t>>());
    VListOf<int32_t>* list = fLists.back().get();
    for (int32_t i = 1; i <= shape.count; ++i) list->Add(i);
    if (!shape.subs.empty()) {
      fEntries.push_back(std::make_unique<VArrayListOf<VSubListEntry>>());
      VSubListTable* table = fEntries.back().get();
      for (const auto& [index, sub] : shape.subs) table->Add(VSubListEntry{index, Build(sub)});
      list->SetSubLists(table);
      fTables.push_back(list);
    }
    return list;
  }

  VListOf<int32_t>* fRoot;
  std::vector<std::unique_ptr<VArrayListOf<int32_t>>> fLists;
  std::vector<std::unique_ptr<VArrayListOf<VSubListEntry>>> fEntries;
  std::vector<VListOf<int32_t>*> fTables;
};

// The path of indexes from the top cursor down to the deepest.
std::vector<int32_t> Path(const VItemRef* ref) {
  std::vector<int32_t> path;
  for (; ref != nullptr; ref = ref->GetChild()) path.push_back(ref->GetIndex());
  return path;
}

using Paths = std::vector<std::vector<int32_t>>;

const Shape kThreeWithSubOnSecond{3, {{2, Shape{2, {}}}}};

TEST(VValueMultiple, TotalCountAndFlatPositions) {
  Tree tree(kThreeWithSubOnSecond);
  VListOf<int32_t>* top = tree.Root();
  EXPECT_EQ(top->GetCount(), 3);
  EXPECT_EQ(top->GetTotalCount(), 5);
  EXPECT_EQ(top->CompareTo(*top), kValuesNotComparable);
  EXPECT_EQ(top->GetValueKind(), kValueKind_Empty);
  EXPECT_EQ(top->Clone(), nullptr);

  const Paths expected = {{1}, {2}, {2, 1}, {2, 2}, {3}};
  for (int32_t flat = 1; flat <= 5; ++flat) {
    SCOPED_TRACE(flat);
    std::unique_ptr<VItemRef> ref(top->NewItemRefAt(flat, kItemMove_ToFlatPosition));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Path(ref.get()), expected[flat - 1]);
    EXPECT_EQ(ref->GetLevel(), int16_t(expected[flat - 1].size()));
    EXPECT_FALSE(ref->GetDeepest()->IsOutOfRange());
  }
  // Positions outside the rows clamp at this level and say so.
  for (int32_t flat : {0, -4}) {
    std::unique_ptr<VItemRef> ref(top->NewItemRefAt(flat, kItemMove_ToFlatPosition));
    EXPECT_EQ(Path(ref.get()), std::vector<int32_t>{1});
    EXPECT_TRUE(ref->IsOutOfRange());
  }
  std::unique_ptr<VItemRef> past(top->NewItemRefAt(9, kItemMove_ToFlatPosition));
  EXPECT_EQ(Path(past.get()), std::vector<int32_t>{3});
  EXPECT_TRUE(past->IsOutOfRange());
}

// Walking rows forwards and backwards meets every flat position in order, for trees of
// several shapes, and stops with the flag at either end.
TEST(VItemRef, RowWalksMatchFlatPositions) {
  const Shape shapes[] = {
      kThreeWithSubOnSecond,
      Shape{1, {}},
      Shape{2, {{1, Shape{2, {{2, Shape{1, {}}}}}}, {2, Shape{1, {}}}}},  // sub-lists on the first and last rows
      Shape{3, {{1, Shape{0, {}}}, {3, Shape{2, {{1, Shape{3, {}}}}}}}},  // an empty sub-list is skipped
  };
  for (const Shape& shape : shapes) {
    Tree tree(shape);
    VListOf<int32_t>* top = tree.Root();
    int32_t total = top->GetTotalCount();
    SCOPED_TRACE(total);
    Paths flat;
    for (int32_t i = 1; i <= total; ++i) {
      std::unique_ptr<VItemRef> ref(top->NewItemRefAt(i, kItemMove_ToFlatPosition));
      flat.push_back(Path(ref.get()));
    }

    std::unique_ptr<VItemRef> ref(top->NewItemRefAt(1, kItemMove_ToFlatPosition));
    Paths forward{Path(ref.get())};
    for (int32_t step = 0; step < total + 2; ++step) {
      ref->Move(0, kItemMove_NextRow);
      if (ref->GetDeepest()->IsOutOfRange()) break;
      forward.push_back(Path(ref.get()));
    }
    EXPECT_EQ(forward, flat);
    EXPECT_TRUE(ref->IsOutOfRange());

    ref.reset(top->NewItemRefAt(total, kItemMove_ToFlatPosition));
    Paths backward{Path(ref.get())};
    for (int32_t step = 0; step < total + 2; ++step) {
      ref->Move(0, kItemMove_PreviousRow);
      if (ref->GetDeepest()->IsOutOfRange()) break;
      backward.push_back(Path(ref.get()));
    }
    EXPECT_EQ(Paths(backward.rbegin(), backward.rend()), flat);
    EXPECT_EQ(Path(ref.get()), flat.front());
  }
}

TEST(VItemRef, MovesAtOneLevelClampAndFlag) {
  Tree tree(kThreeWithSubOnSecond);
  std::unique_ptr<VItemRef> ref(tree.Root()->NewItemRefAt(3, kItemMove_ToFlatPosition));
  ref->Move(0, kItemMove_Next);  // forwarded to the sub-list cursor: to its second element
  EXPECT_EQ(Path(ref.get()), (std::vector<int32_t>{2, 2}));
  EXPECT_TRUE(ref->GetChild()->IsLast());
  ref->Move(0, kItemMove_Next);  // past the last element of the sub-list
  EXPECT_EQ(Path(ref.get()), (std::vector<int32_t>{2, 2}));
  EXPECT_TRUE(ref->GetChild()->IsOutOfRange());

  ref->Move(0, kItemMove_NextClimbingOut);  // out of the sub-list to the third element
  EXPECT_EQ(Path(ref.get()), std::vector<int32_t>{3});
  EXPECT_FALSE(ref->IsOutOfRange());

  for (int32_t n : {0, -3}) {
    ref->Move(n, kItemMove_ToIndex);
    EXPECT_EQ(ref->GetIndex(), 1);
    EXPECT_TRUE(ref->IsOutOfRange());
  }
  ref->Move(0, kItemMove_Previous);
  EXPECT_EQ(ref->GetIndex(), 1);
  EXPECT_TRUE(ref->IsOutOfRange());
  ref->Move(0, kItemMove_LastDeepest);
  EXPECT_TRUE(ref->IsLast());

  // Opening and closing by hand; a row without a sub-list cannot be opened.
  ref->Move(2, kItemMove_ToIndex);
  EXPECT_TRUE(ref->HasSubList());
  ref->Move(0, kItemMove_OpenSubListAtLast);
  EXPECT_EQ(Path(ref.get()), (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(ref->GetElementKind(), -1);
  ref->Move(0, kItemMove_CloseDeepest);
  EXPECT_EQ(Path(ref.get()), std::vector<int32_t>{2});
  ref->Move(0, kItemMove_CloseDeepest);
  EXPECT_TRUE(ref->IsOutOfRange());
  ref->Move(1, kItemMove_ToIndex);
  ref->Move(0, kItemMove_OpenSubList);
  EXPECT_TRUE(ref->IsOutOfRange());
  EXPECT_EQ(ref->GetChild(), nullptr);
}

TEST(VItemRef, DeepestCodesActOnTheOpenSubList) {
  Tree tree(Shape{3, {{2, Shape{3, {{3, Shape{2, {}}}}}}}});
  std::unique_ptr<VItemRef> ref(tree.Root()->NewItemRefAt(3, kItemMove_ToFlatPosition));
  ASSERT_EQ(Path(ref.get()), (std::vector<int32_t>{2, 1}));
  ref->Move(3, kItemMove_ToIndexDeepest);
  EXPECT_EQ(Path(ref.get()), (std::vector<int32_t>{2, 3}));
  EXPECT_TRUE(ref->HasSubList());
  ref->Move(0, kItemMove_FirstDeepest);
  EXPECT_EQ(Path(ref.get()), (std::vector<int32_t>{2, 1}));
  ref->Move(4, kItemMove_ToFlatPositionDeepest);  // flat 4 of the sub-list: first row of its own sub-list
  EXPECT_EQ(Path(ref.get()), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(ref->GetLevel(), 3);
  ref->Move(0, kItemMove_PreviousClimbingOut);  // out of the deepest sub-list, then back one
  EXPECT_EQ(Path(ref.get()), (std::vector<int32_t>{2, 2}));
  ref->Move(0, kItemMove_Reset);
  EXPECT_EQ(Path(ref.get()), std::vector<int32_t>{1});
  EXPECT_TRUE(ref->IsFirst());
}

TEST(VItemRef, CloneCopiesTheWholeChain) {
  Tree tree(kThreeWithSubOnSecond);
  std::unique_ptr<VItemRef> ref(tree.Root()->NewItemRefAt(4, kItemMove_ToFlatPosition));
  std::unique_ptr<VItemRef> copy(ref->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Path(copy.get()), Path(ref.get()));
  EXPECT_EQ(copy->GetLevel(), 2);
  EXPECT_NE(copy->GetChild(), ref->GetChild());
  ref->Move(0, kItemMove_NextRow);  // the copy is independent
  EXPECT_EQ(Path(copy.get()), (std::vector<int32_t>{2, 2}));
}

}  // namespace
}  // namespace oldmosa
