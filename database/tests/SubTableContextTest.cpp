// Subtable contexts: the sub-records of the parent's current record.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/system/StructureServices.h"
#include "database/DatabaseServices.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/tests/DatabaseTestSupport.h"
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

}  // namespace
}  // namespace dbtest
