// Named selections and named sets of processes over the engine: scopes, using and clearing,
// combining, and the sets that table operations leave.
#include <gtest/gtest.h>

#include "database/VDBTableContext.h"
#include "database/sets/NamedSetOperations.h"
#include "database/tests/EngineTestSupport.h"
#include "language/runtime/LanguageContexts.h"
#include "platform/dbmg/core/DBZkEngine.h"

namespace dbtest {
namespace {

mosa::VString N(const char16_t* s) { return mosa::VString(s); }

class NamedSetOperationsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    mosa::VIntlMgr settings(1033);
    second_ = NewLanguageContext(root_, other_.Get(), nullptr, &settings);
    ASSERT_NE(second_, nullptr);
    AttachLanguageContext(other_->GetEngineContext(), second_);
    AddRecords(6);
  }
  void TearDown() override {
    if (second_ != nullptr) {
      DetachLanguageContext(other_->GetEngineContext(), second_);
      second_->Release();
    }
    EngineTest::TearDown();
  }
  // A set of table A holding the records of the given indexes of numbers_.
  void StoreSet(VDBLanguageContext* lang, const char16_t* name, std::initializer_list<int> indexes,
                int16_t table = kTableA) {
    Ref<dbmg::CDBZkSet> set(Table(table)->NewSet());
    for (int i : indexes) set->Add(numbers_[size_t(i)]);
    ASSERT_EQ(StoreNamedSet(lang, N(name), table, set.Get(), -1, -1), 0);
  }
  std::vector<int32_t> Records(VDBLanguageContext* lang, const char16_t* name) {
    Ref<VNamedSet> set(FindNamedSet(lang, N(name)));
    return set && set->GetSet() != nullptr ? set->GetSet()->RecordNumbers() : std::vector<int32_t>{-1};
  }
  std::vector<int32_t> Numbers(std::initializer_list<int> indexes) {
    std::vector<int32_t> out;
    for (int i : indexes) out.push_back(numbers_[size_t(i)]);
    return out;
  }
  VDBLanguageContext* second_ = nullptr;
};

TEST_F(NamedSetOperationsTest, ScopesTellWhichListKeepsAName) {
  StoreSet(lang_, u"<>x", {0});
  // The lozenge names the same interprocess set, seen from the other process too.
  Ref<VNamedSet> fromOther(FindNamedSet(second_, N(u"\u25CAx")));
  ASSERT_TRUE(fromOther);
  EXPECT_EQ(fromOther->GetSet()->RecordNumbers(), Numbers({0}));
  EXPECT_EQ(fromOther->GetName().View(), u"x");
  // Process names are the process's own; "$" is part of the name on a local database.
  StoreSet(lang_, u"$orders", {1});
  EXPECT_FALSE(Ref<VNamedSet>(FindNamedSet(second_, N(u"$orders"))));
  Ref<VNamedSet> orders(FindNamedSet(lang_, N(u"$orders")));
  ASSERT_TRUE(orders);
  EXPECT_EQ(orders->GetName().View(), u"$orders");
  EXPECT_FALSE(Ref<VNamedSet>(FindNamedSet(lang_, N(u"orders"))));
  StoreSet(lang_, u"<x", {2});
  EXPECT_EQ(Records(lang_, u"<x"), Numbers({2}));
  EXPECT_EQ(Records(lang_, u"<>x"), Numbers({0}));
  // No operation of this database goes to a server.
  int32_t count = 0;
  EXPECT_EQ(CountRecordsInNamedSet(lang_, N(u"<>x"), &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(NamedSetOperationsTest, MissingSetsAndOtherTables) {
  VNamedSetList* list = lang_->GetCurrentSetList(true);
  const int32_t before = list->GetChangeCounter();
  EXPECT_EQ(ClearNamedSet(lang_, N(u"nothing")), kNamedSetMissing);
  EXPECT_EQ(list->GetChangeCounter(), before + 1);
  StoreSet(lang_, u"A", {0, 1});
  StoreSet(lang_, u"B", {}, kTableB);
  EXPECT_EQ(CombineNamedSets(lang_, kCombineUnion, N(u"A"), N(u"B"), N(u"R")), kNamedSetOtherTable);
  EXPECT_EQ(CombineNamedSets(lang_, kCombineUnion, N(u"missing"), N(u"A"), N(u"R")), kNamedSetMissing);
  EXPECT_EQ(AddRecordToNamedSet(lang_, N(u"A"), kTableB, 1, 1), kNamedSetOtherTable);
  EXPECT_EQ(EmptyNamedSet(lang_, N(u"missing"), kTableA), kNamedSetMissing);
  bool in = true;
  EXPECT_EQ(IsRecordInNamedSet(lang_, N(u"missing"), &in), kNamedSetMissing);
  EXPECT_FALSE(in);
  EXPECT_EQ(ClearNamedSet(lang_, N(u"A")), 0);
  EXPECT_EQ(ClearNamedSelection(lang_, N(u"A")), kNamedSelectionNotCleared);
}

TEST_F(NamedSetOperationsTest, CombiningIntoANewSetAndInPlace) {
  StoreSet(lang_, u"A", {0, 1, 2});
  StoreSet(lang_, u"B", {1, 2, 3});
  ASSERT_EQ(CombineNamedSets(lang_, kCombineIntersection, N(u"A"), N(u"B"), N(u"R")), 0);
  EXPECT_EQ(Records(lang_, u"R"), Numbers({1, 2}));
  EXPECT_EQ(Records(lang_, u"A"), Numbers({0, 1, 2})) << "operands unchanged";
  ASSERT_EQ(CombineNamedSets(lang_, kCombineUnion, N(u"A"), N(u"B"), N(u"R")), 0);
  EXPECT_EQ(Records(lang_, u"R"), Numbers({0, 1, 2, 3}));
  // The difference of A and B stored into B: the records of A that were not in B.
  Ref<VNamedSet> b(FindNamedSet(lang_, N(u"B")));
  const uint32_t stamp = b->GetStamp();
  ASSERT_EQ(CombineNamedSets(lang_, kCombineDifference, N(u"A"), N(u"B"), N(u"B")), 0);
  EXPECT_EQ(Records(lang_, u"B"), Numbers({0}));
  EXPECT_EQ(b->GetStamp(), stamp + 1) << "the same object, one change";
  // Into A itself.
  ASSERT_EQ(CombineNamedSets(lang_, kCombineDifference, N(u"A"), N(u"B"), N(u"A")), 0);
  EXPECT_EQ(Records(lang_, u"A"), Numbers({1, 2}));
}

TEST_F(NamedSetOperationsTest, CopyingAndAddingToSets) {
  VDBTableContext_dbzk_Table* t = Context();
  t->SelectAllRecords(0);
  ASSERT_EQ(CreateNamedSetFromCollection(lang_, N(u"all"), kTableA, t->GetSelection(), numbers_[0], 0), 0);
  ASSERT_EQ(CopyNamedSet(lang_, N(u"all"), N(u"<>copy")), 0);
  ASSERT_EQ(AddRecordToNamedSet(lang_, N(u"all"), kTableA, numbers_[0], 0), 0);
  EXPECT_EQ(Records(second_, u"<>copy").size(), 6u) << "the copy has bits of its own";
  EXPECT_EQ(CopyNamedSet(lang_, N(u"none"), N(u"x")), kNamedSetMissing);
  ASSERT_EQ(CreateEmptyNamedSet(lang_, N(u"e"), kTableA), 0);
  ASSERT_EQ(AddSelectionToNamedSet(lang_, N(u"e"), kTableA, nullptr, 1, 2), 0);
  EXPECT_EQ(Records(lang_, u"e"), Numbers({1, 2}));
  ASSERT_EQ(EmptyNamedSet(lang_, N(u"e"), kTableA), 0);
  EXPECT_EQ(Records(lang_, u"e"), std::vector<int32_t>{});
  // The current record of the set's table is looked for.
  ASSERT_TRUE(t->GotoSelectedRecord(0, 0));
  bool in = true;
  EXPECT_EQ(IsRecordInNamedSet(lang_, N(u"all"), &in), 0);
  EXPECT_FALSE(in);
  ASSERT_TRUE(t->GotoSelectedRecord(1, 0));
  EXPECT_EQ(IsRecordInNamedSet(lang_, N(u"all"), &in), 0);
  EXPECT_TRUE(in);
}

TEST_F(NamedSetOperationsTest, UsingASetFindsItsRecordAgain) {
  VDBTableContext_dbzk_Table* t = Context();
  t->SelectAllRecords(0);
  ASSERT_TRUE(t->GotoSelectedRecord(3, 0));
  ASSERT_EQ(CreateNamedSetFromCollection(lang_, N(u"s"), kTableA, t->GetSelection(), t->GetCurrentRecordNumber(),
                                         t->GetSelectedRecordIndex()),
            0);
  ASSERT_EQ(AddRecordToNamedSet(lang_, N(u"s"), kTableA, numbers_[0], 0), 0);
  int16_t table = 0;
  int32_t position = -9;
  ASSERT_EQ(UseNamedSet(lang_, N(u"s"), true, &table, &position), 0);
  EXPECT_EQ(table, kTableA);
  EXPECT_EQ(position, 2) << "the remembered record moved up one place";
  EXPECT_EQ(t->CountRecordsInSelection(), 5);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[3]);
  // Its remembered record gone from the set: the first record becomes current.
  ASSERT_EQ(AddRecordToNamedSet(lang_, N(u"s"), kTableA, numbers_[3], 0), 0);
  ASSERT_EQ(UseNamedSet(lang_, N(u"s"), true, &table, &position), 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[1]);
}

TEST_F(NamedSetOperationsTest, NamedSelectionsCopiedAndCut) {
  VDBTableContext_dbzk_Table* t = Context();
  t->SelectAllRecords(0);
  ASSERT_TRUE(t->GotoSelectedRecord(2, 0));
  ASSERT_EQ(CopyNamedSelection(lang_, N(u"copy"), kTableA), 0);
  ASSERT_EQ(CutNamedSelection(lang_, N(u"cut"), kTableA), 0);
  EXPECT_EQ(t->GetSelection(), nullptr) << "a cut leaves the table without selection";
  Ref<VNamedSelection> cut(FindNamedSelection(lang_, N(u"cut")));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->IsCut());
  EXPECT_EQ(cut->GetPosition(), 2);
  EXPECT_EQ(cut->GetRecordNumberAt(5), numbers_[5]);
  EXPECT_EQ(cut->GetRecordNumberAt(6), -1);
  cut = Ref<VNamedSelection>();
  ASSERT_EQ(UseNamedSelection(lang_, N(u"cut"), true), 0);
  EXPECT_EQ(t->CountRecordsInSelection(), 6);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[2]);
  EXPECT_EQ(UseNamedSelection(lang_, N(u"cut"), true), kNamedSelectionMissing);
  // A copy stays and can be used again; changing the table's selection leaves it as it was.
  t->ReduceSelection(1);
  ASSERT_EQ(UseNamedSelection(lang_, N(u"copy"), false), 0);
  ASSERT_EQ(UseNamedSelection(lang_, N(u"copy"), false), 0);
  EXPECT_EQ(t->CountRecordsInSelection(), 6);
  EXPECT_EQ(ClearNamedSelection(lang_, N(u"copy")), 0);
  EXPECT_EQ(UseNamedSelection(lang_, N(u"copy"), false), kNamedSelectionMissing);
  // Naming no selection is refused.
  EXPECT_EQ(NameSelection(lang_, N(u"n"), kTableA, nullptr, 0, false), kNamedEngineFailed);
}

TEST_F(NamedSetOperationsTest, DeletingWhileAnotherProcessHoldsARecordLeavesTheLockedSet) {
  VDBTableContext_dbzk_Table* mine = Context(base_.Get());
  VDBTableContext_dbzk_Table* theirs = Context(other_.Get());
  ASSERT_TRUE(theirs->GotoRecord(numbers_[4], 0));
  ASSERT_TRUE(theirs->IsRecordLocked() == false);
  mine->SelectAllRecords(0);
  mine->DeleteSelection(nullptr);
  int32_t count = -1;
  EXPECT_EQ(CountRecordsInNamedSet(lang_, N(u"LockedSet"), &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Records(lang_, u"LockedSet"), Numbers({4}));
  EXPECT_FALSE(Ref<VNamedSet>(FindNamedSet(second_, N(u"LockedSet"))));
  VNamedSetList* theirList = second_->GetCurrentSetList(false);
  EXPECT_TRUE(theirList == nullptr || theirList->GetNames().empty());
}

}  // namespace
}  // namespace dbtest
