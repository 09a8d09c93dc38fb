// Subtable contexts: the sub-records of the parent's current record.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/system/StructureServices.h"
#include "database/DatabaseServices.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/sets/NamedSetOperations.h"
#include "database/tests/DatabaseTestSupport.h"
#include "core/text/intl/VIntlMgr.h"
#include "language/runtime/Accessors.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkCatalogue.h"
#include "platform/dbmg/core/DBZkSubtable.h"

namespace dbtest {
namespace {

constexpr int16_t kKids = 2;
constexpr int16_t kValue = 2;  // of the subtable

class SubTableContextTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("s.ZkB"), nullptr, [](dbmg::CDBZkBase* base) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkTable> people(base->CreateTable(u"P", &err));
      Ref<dbmg::CDBZkField>(people->AddField(u"name", mosa::VK_STRING, 0, 0, &err));
      Ref<dbmg::CDBZkField> kids(people->AddField(u"kids", mosa::VK_SUBTABLE, 0, 0, &err));
      Ref<dbmg::CDBZkTable> sub(base->CreateTable(u"P_kids", &err));
      Ref<dbmg::CDBZkField> link(
          sub->AddField(u"id_added_by_converter", mosa::VK_SUBTABLE_KEY, 0, dbmg::kFieldIndexed, &err));
      Ref<dbmg::CDBZkField>(sub->AddField(u"n", mosa::VK_LONG, 0, 0, &err));
      ASSERT_TRUE(Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"kids", link.Get(), kids.Get(), &err))) << err;
    });
    oldmosa::InstallDatabaseServices();
    db_ = std::make_unique<TestDatabase>(Path("s.ZkB"));
    ASSERT_TRUE(db_->BuildTableProxies());
    ASSERT_EQ(db_->GetEngineBase()->CreateData(Path("s.ZkD"), 0), mosa::VE_OK);
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    user_ = Ref<dbmg::CDBZkUser>(mgr->NewUser(nullptr));
    base_ = Ref<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
    parent_ = dynamic_cast<VDBTableContext_dbzk_Table*>(base_->GetTableContext(db_->GetTableProxy(1), true));
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    base_ = Ref<VDBBaseContext_dbzk>();
    db_.reset();
    TempFolderTest::TearDown();
  }
  // A saved parent with sub-records holding the values; its record number.
  int32_t Parent(const std::vector<int32_t>& values) {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkTable> table(db_->GetTableProxy(1)->RetainTable());
    Ref<dbmg::CDBZkRecord> p(table->NewRecord(base_->GetEngineContext(), &err));
    EXPECT_TRUE(p->Save(&err)) << err;
    Ref<dbmg::CDBZkSubtableValue> v(dbmg::CDBZkSubtableValue::New(p.Get(), kKids, base_->GetEngineContext(), &err));
    EXPECT_TRUE(v) << err;
    for (int32_t x : values) {
      Ref<dbmg::CDBZkRecord> r(v->AddSubRecord(base_->GetEngineContext(), &err));
      dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(kValue, true))->FromLong(x);
      EXPECT_TRUE(r->Save(&err)) << err;
    }
    return p->GetRecordNumber();
  }
  VDBTableContext_dbzk_SubTable* Sub() {
    oldmosa::VDBZkTableProxy* view = db_->GetTableProxy(1)->GetSubtableProxy(kKids);
    return dynamic_cast<VDBTableContext_dbzk_SubTable*>(base_->GetTableContext(view, true));
  }
  std::unique_ptr<TestDatabase> db_;
  Ref<dbmg::CDBZkUser> user_;
  Ref<VDBBaseContext_dbzk> base_;
  VDBTableContext_dbzk_Table* parent_ = nullptr;
};

TEST_F(SubTableContextTest, ThreeSubRecordsArePositionedNotLoaded) {
  int32_t ann = Parent({10, 20, 30});
  int32_t bob = Parent({});
  VDBTableContext_dbzk_SubTable* sub = Sub();
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->IsSubTable());
  EXPECT_EQ(sub->CountRecordsInSelection(), 0);  // the parent has no record
  ASSERT_TRUE(parent_->GotoRecord(ann, 0));
  EXPECT_EQ(sub->CountRecordsInSelection(), 3);
  EXPECT_EQ(sub->GetSelectedRecordIndex(), 0);
  EXPECT_EQ(sub->GetCurrentRecordNumber(), -1);
  ASSERT_TRUE(sub->GotoSelectedRecord(2, 0));
  ValueCell c;
  EXPECT_EQ(sub->ReadField(kValue, c), 0);
  EXPECT_EQ(c.longint.value, 30);
  EXPECT_TRUE(sub->GotoNextRecord(0));
  EXPECT_EQ(sub->GetSelectedRecordIndex(), -1);
  EXPECT_TRUE(sub->IsAfterLastRecord());
  EXPECT_FALSE(sub->SaveRecord(0));
  // Another parent record: the stamp moves, no sub-records, no position.
  int32_t stamp = sub->GetSelectionStamp();
  ASSERT_TRUE(parent_->GotoRecord(bob, 0));
  EXPECT_NE(sub->GetSelectionStamp(), stamp);
  EXPECT_EQ(sub->GetSelectedRecordIndex(), -1);
  EXPECT_EQ(sub->CountRecordsInSelection(), 0);
}

TEST_F(SubTableContextTest, ColumnComputationsOverTheSubRecords) {
  ASSERT_TRUE(parent_->GotoRecord(Parent({2, 4, 4, 4, 5, 5, 7, 9}), 0));
  VDBTableContext_dbzk_SubTable* sub = Sub();
  struct Case {
    int32_t kind;
    double expected;
  };
  for (const Case& k : {Case{1, 40}, Case{2, 5}, Case{3, 9}, Case{4, 2}, Case{5, 232}, Case{7, 32.0 / 7},
                        Case{6, std::sqrt(32.0 / 7)}}) {
    ValueCell r;
    ASSERT_TRUE(sub->ComputeColumn(kValue, k.kind, nullptr, r)) << k.kind;
    ASSERT_EQ(r.head.kind, kValueReal);
    EXPECT_NEAR(r.real.value, k.expected, 1e-9) << k.kind;
  }
  ValueCell r;
  ASSERT_TRUE(sub->ComputeColumn(kValue, 6, nullptr, r));
  EXPECT_NEAR(r.real.value, 2.138, 1e-3);
  ASSERT_TRUE(sub->ComputeColumn(kValue, 8, nullptr, r));
  EXPECT_EQ(r.head.kind, kValueLong);
  EXPECT_EQ(r.longint.value, 8);
  EXPECT_FALSE(sub->ComputeColumn(9, 2, nullptr, r));  // no such field: not a number
}

TEST_F(SubTableContextTest, AQueryIntoANamedSetIsRefused) {
  ASSERT_TRUE(parent_->GotoRecord(Parent({1, 2}), 0));
  VDBTableContext_dbzk_SubTable* sub = Sub();
  int32_t stamp = sub->GetSelectionStamp();
  int settings = 1;  // any settings: a destination, a limit or the selection
  EXPECT_FALSE(sub->QueryByFormula(nullptr, nullptr, 0, nullptr, &settings));
  EXPECT_EQ(sub->GetSelectionStamp(), stamp);
  EXPECT_EQ(sub->CountRecordsInSelection(), 2);
}

TEST_F(SubTableContextTest, CreatingAndDeletingSubRecords) {
  ASSERT_TRUE(parent_->GotoRecord(Parent({1, 2}), 0));
  VDBTableContext_dbzk_SubTable* sub = Sub();
  ASSERT_TRUE(sub->CreateLinkedRecord());
  EXPECT_EQ(sub->CountRecordsInTable(), 3);
  EXPECT_EQ(sub->GetSelectedRecordIndex(), 2);
  ASSERT_TRUE(sub->GotoSelectedRecord(0, 0));
  EXPECT_TRUE(sub->DeleteCurrentRecord(0));
  EXPECT_EQ(sub->CountRecordsInTable(), 2);
  ASSERT_TRUE(sub->GotoRecord(1, 0));
  EXPECT_NE(sub->GetCurrentRecordNumber(), -1);
}

// ---- Code run on the sub-records

VDBTableContext* gSub = nullptr;
int32_t gRuns = 0;
bool gFail = false;
// A query's test: the sub-record's value is above 15. Without result cell: adds 1 to it.
int16_t SubRunner(calcblock&, Handle, ValueCell* result) {
  ++gRuns;
  if (gFail) return 9;
  ValueCell c;
  gSub->ReadField(kValue, c);
  if (result != nullptr) {
    ClearValueCell(*result);
    InitValueCell(kValueBoolean, 0, *result);
    result->boolean.value = c.longint.value > 15 ? 1 : 0;
    return 0;
  }
  c.longint.value += 1;
  gSub->WriteField(kValue, c, 0);
  return 0;
}

class SubTableCodeTest : public SubTableContextTest {
 protected:
  void SetUp() override {
    SubTableContextTest::SetUp();
    root_ = CreateInterpretedRoot(db_.get(), nullptr);
    mosa::VIntlMgr settings(1033);
    language_ = NewLanguageContext(root_, base_.Get(), nullptr, &settings);
    ASSERT_NE(language_, nullptr);
    SetInterpretedCodeRunner(&SubRunner);
    code_ = NewHandleClear(16);
    gRuns = 0;
    gFail = false;
  }
  void TearDown() override {
    SetInterpretedCodeRunner(nullptr);
    DisposeHandle(code_);
    language_->Release();
    root_->Release();
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    SubTableContextTest::TearDown();
  }
  std::vector<int32_t> Values(VDBTableContext* sub) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < sub->CountRecordsInSelection(); ++i) {
      EXPECT_TRUE(sub->GotoSelectedRecord(i, 0));
      ValueCell c;
      sub->ReadField(kValue, c);
      out.push_back(c.longint.value);
    }
    return out;
  }
  VDBLanguageRoot* root_ = nullptr;
  VDBLanguageContext* language_ = nullptr;
  Handle code_ = nullptr;
};

TEST_F(SubTableCodeTest, APlainQueryByFormulaKeepsTheMatchingSubRecords) {
  int32_t other = Parent({1});
  int32_t ann = Parent({10, 20, 5, 30});
  ASSERT_TRUE(parent_->GotoRecord(ann, 0));
  VDBTableContext_dbzk_SubTable* sub = Sub();
  gSub = sub;
  int32_t stamp = sub->GetSelectionStamp();
  ASSERT_TRUE(sub->QueryByFormula(language_, code_, 0, nullptr, nullptr));
  EXPECT_EQ(gRuns, 4);
  EXPECT_NE(sub->GetSelectionStamp(), stamp);
  EXPECT_EQ(sub->CountRecordsInSelection(), 2);
  EXPECT_EQ(sub->CountRecordsInTable(), 4);
  EXPECT_EQ(sub->GetSelectedRecordIndex(), 0);
  EXPECT_EQ(Values(sub), (std::vector<int32_t>{20, 30}));
  // An error of the code: false, the sub-selection as it was.
  gFail = true;
  EXPECT_FALSE(sub->QueryByFormula(language_, code_, 0, nullptr, nullptr));
  EXPECT_EQ(sub->CountRecordsInSelection(), 2);
  // The sub-selection belongs to the parent's record: another record, then back, selects all again.
  ASSERT_TRUE(parent_->GotoRecord(other, 0));
  EXPECT_EQ(sub->CountRecordsInSelection(), 1);
  ASSERT_TRUE(parent_->GotoRecord(ann, 0));
  EXPECT_EQ(sub->CountRecordsInSelection(), 4);
}

TEST_F(SubTableCodeTest, CodeAppliedToTheSubSelectionChangesEachSubRecord) {
  ASSERT_TRUE(parent_->GotoRecord(Parent({1, 2, 3}), 0));
  VDBTableContext_dbzk_SubTable* sub = Sub();
  gSub = sub;
  EXPECT_TRUE(sub->ApplyToSelection(language_, code_));
  EXPECT_EQ(gRuns, 3);
  EXPECT_EQ(sub->GetSelectedRecordIndex(), 0);
  EXPECT_EQ(Values(sub), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(FindNamedSet(language_, mosa::VString("LockedSet")), nullptr);  // no locked set for sub-records
  gFail = true;
  EXPECT_FALSE(sub->ApplyToSelection(language_, code_));
}

TEST_F(SubTableContextTest, ALinkedParentRecordIsSavedAndEndsTheSelection) {
  int32_t first = Parent({});
  parent_->SelectAllRecords(0);
  ASSERT_EQ(parent_->CountRecordsInSelection(), 1);
  ASSERT_TRUE(parent_->CreateLinkedRecord());
  EXPECT_FALSE(parent_->IsCurrentRecordNew());
  EXPECT_NE(parent_->GetCurrentRecordNumber(), first);
  EXPECT_EQ(parent_->CountRecordsInTable(), 2);
  EXPECT_EQ(parent_->CountRecordsInSelection(), 2);
  EXPECT_EQ(parent_->GetSelectedRecordIndex(), 1);
  EXPECT_EQ(parent_->GetRecordNumberAt(1), parent_->GetCurrentRecordNumber());
}

TEST_F(SubTableContextTest, ArraysOfSubRecordsAreEmptiedAndABindingOfAnotherTableRefused) {
  ASSERT_TRUE(parent_->GotoRecord(Parent({3, 4}), 0));
  VDBTableContext_dbzk_SubTable* sub = Sub();
  VDataSource_array values(kValueLongArray, 0);
  ASSERT_EQ(values.Resize(3, kValueLong, 0, false), 0);
  ASSERT_EQ(values.GetCount(), 3);
  oldmosa::VDBZkTableProxy* view = db_->GetTableProxy(1)->GetSubtableProxy(kKids);
  VArrayBindingList list{{&values, view, kValue}};
  // An empty range: the arrays are emptied, true.
  EXPECT_TRUE(sub->SelectionToArrays(list, 2, -1));
  EXPECT_EQ(values.GetCount(), 0);
  EXPECT_TRUE(sub->SelectionToArrays(list, -1, -1));
  // Sub-records in the range cannot be appended yet: false rather than arrays left short.
  EXPECT_FALSE(sub->SelectionToArrays(list, 0, -1));
  // A binding of the parent table ends with false.
  VArrayBindingList wrong{{&values, db_->GetTableProxy(1), 1}};
  EXPECT_FALSE(sub->SelectionToArrays(wrong, 2, -1));
}

}  // namespace
}  // namespace dbtest
