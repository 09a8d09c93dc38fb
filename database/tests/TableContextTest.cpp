// Table contexts: the null context, moving through a selection, locks between two processes,
// saving and deleting, and the records' field operations.
#include <gtest/gtest.h>

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/values/LanguageErrors.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkCatalogue.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VString.h"

namespace dbtest {
namespace {

using oldmosa::VDBZkTableProxy;

constexpr int16_t kLong = 1;
constexpr int16_t kText = 2;
constexpr int16_t kBlob = 3;
constexpr int16_t kUnique = 4;
constexpr int16_t kMandatory = 5;

mosa::VValueSingle* Value(dbmg::CDBZkRecord* r, int16_t field) {
  return dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(field, true));
}

class TableContextTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("s.ZkB"), nullptr, [](dbmg::CDBZkBase* base) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkTable> t(base->CreateTable(u"A", &err));
      ASSERT_TRUE(t);
      Ref<dbmg::CDBZkField>(t->AddField(u"L", mosa::VK_LONG, 0, 0, &err));
      Ref<dbmg::CDBZkField>(t->AddField(u"T", mosa::VK_STRING, 0, 0, &err));
      Ref<dbmg::CDBZkField>(t->AddField(u"B", mosa::VK_BLOB, 0, 0, &err));
      Ref<dbmg::CDBZkField>(t->AddField(u"U", mosa::VK_LONG, 0, dbmg::kFieldUnique | dbmg::kFieldIndexed, &err));
      Ref<dbmg::CDBZkField>(t->AddField(u"M", mosa::VK_LONG, 0, dbmg::kFieldMandatory, &err));
    });
    db_ = std::make_unique<TestDatabase>(Path("s.ZkB"));
    ASSERT_TRUE(db_->BuildTableProxies());
    ASSERT_EQ(db_->GetEngineBase()->CreateData(Path("s.ZkD"), 0), mosa::VE_OK);
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    user_ = Ref<dbmg::CDBZkUser>(mgr->NewUser(nullptr));
    one_ = Ref<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
    two_ = Ref<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
    // Records 0..n-1 with L = 10 * (i + 1), U = i, M = 1.
    Ref<dbmg::CDBZkTable> table(Proxy()->RetainTable());
    for (int32_t i = 0; i < 4; ++i) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkRecord> r(table->NewRecord(one_->GetEngineContext(), &err));
      ASSERT_TRUE(r);
      Value(r.Get(), kLong)->FromLong(10 * (i + 1));
      Value(r.Get(), kUnique)->FromLong(i);
      Value(r.Get(), kMandatory)->FromLong(1);
      ASSERT_TRUE(r->Save(&err)) << err;
      numbers_.push_back(r->GetRecordNumber());
    }
  }
  void TearDown() override {
    one_ = Ref<VDBBaseContext_dbzk>();
    two_ = Ref<VDBBaseContext_dbzk>();
    db_.reset();
    TempFolderTest::TearDown();
  }
  VDBZkTableProxy* Proxy() { return db_->GetTableProxy(1); }
  VDBTableContext_dbzk_Table* Table(VDBBaseContext* base) {
    return dynamic_cast<VDBTableContext_dbzk_Table*>(base->GetTableContext(Proxy(), true));
  }
  int32_t LongOf(VDBTableContext* t) {
    ValueCell c;
    EXPECT_EQ(t->GetCurrentRecord()->GetFieldValue(kLong, false, c), 0);
    int32_t v = c.head.kind == kValueLong ? c.longint.value : -999;
    ClearValueCell(c);
    return v;
  }
  std::unique_ptr<TestDatabase> db_;
  Ref<dbmg::CDBZkUser> user_;
  Ref<VDBBaseContext_dbzk> one_;
  Ref<VDBBaseContext_dbzk> two_;
  std::vector<int32_t> numbers_;
};

TEST_F(TableContextTest, TheNullContextAnswersWithoutEngine) {
  VDBZkTableProxy orphan;
  VDBTableContext* none = one_->GetTableContext(&orphan, true);
  ASSERT_NE(none, nullptr);
  ASSERT_TRUE(none->IsNullContext());
  EXPECT_EQ(none->GetSelectedRecordIndex(), -1);
  EXPECT_EQ(none->CountRecordsInSelection(), 0);
  EXPECT_TRUE(none->IsAfterLastRecord());
  EXPECT_TRUE(none->GotoSelectedRecord(-1, 0));
  EXPECT_FALSE(none->GotoSelectedRecord(0, 0));
  EXPECT_TRUE(none->SaveRecord(0));
  ValueCell value, out;
  InitValueCell(kValueLong, 0, value);
  int32_t record = 5;
  EXPECT_TRUE(none->FindInField(1, value, true, &out, &record));
  EXPECT_EQ(record, -1);
  EXPECT_EQ(none->GetCurrentRecordNumber(), -1);
  EXPECT_EQ(none->GetCurrentRecord(), none->GetNullRecord());
  EXPECT_EQ(none->GetBaseContext(), one_.Get());
}

TEST_F(TableContextTest, NextOnTheLastRecordGoesAfterItAndStays) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  ASSERT_NE(t, nullptr);
  t->SelectAllRecords(0);
  ASSERT_EQ(t->CountRecordsInSelection(), 4);
  EXPECT_EQ(t->GetSelectedRecordIndex(), 0);
  EXPECT_EQ(LongOf(t), 10);
  EXPECT_TRUE(t->GotoLastRecord(0));
  EXPECT_EQ(LongOf(t), 40);
  EXPECT_TRUE(t->GotoNextRecord(0));
  EXPECT_EQ(t->GetSelectedRecordIndex(), 4);
  EXPECT_TRUE(t->IsAfterLastRecord());
  EXPECT_FALSE(t->HasCurrentRecord());
  EXPECT_TRUE(t->GotoNextRecord(0));
  EXPECT_EQ(t->GetSelectedRecordIndex(), 4);
  EXPECT_TRUE(t->GotoPreviousRecord(0));
  EXPECT_EQ(t->GetSelectedRecordIndex(), 3);
  // Out of range indexes change nothing; -1 leaves no record and position 0.
  EXPECT_FALSE(t->GotoSelectedRecord(4, 0));
  EXPECT_EQ(t->GetSelectedRecordIndex(), 3);
  t->GotoSelectedRecord(-1, 0);
  EXPECT_EQ(t->GetPosition(), 0);
  EXPECT_EQ(t->GetSelectedRecordIndex(), -1);
  EXPECT_EQ(t->GetCurrentRecordNumber(), -1);
}

TEST_F(TableContextTest, GotoRecordOutsideTheSelectionKeepsThePosition) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  t->ReduceSelection(2);
  ASSERT_TRUE(t->GotoSelectedRecord(1, 0));
  EXPECT_TRUE(t->GotoRecord(numbers_[3], 0));
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[3]);
  EXPECT_EQ(t->GetSelectedRecordIndex(), 1);
  EXPECT_EQ(t->FindRecordIndex(numbers_[3]), -1);
  // A record that does not exist: false, no record, the position kept.
  EXPECT_FALSE(t->GotoRecord(numbers_[3] + 100, kLoadSilent));
  EXPECT_EQ(t->GetCurrentRecordNumber(), -1);
  EXPECT_EQ(t->GetSelectedRecordIndex(), 1);
}

TEST_F(TableContextTest, TheSameRecordHeldWritableKeepsItsObjectHeldReadOnlyIsLoadedAgain) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  VDBRecord* first = t->GetCurrentRecord();
  uint16_t stamp = t->GetRecordStamp();
  EXPECT_TRUE(t->GotoRecord(numbers_[0], 0));
  EXPECT_EQ(t->GetCurrentRecord(), first);
  EXPECT_EQ(t->GetRecordStamp(), stamp);
  // Read-only: loaded again, new object and stamp.
  EXPECT_TRUE(t->GotoRecord(numbers_[1], kLoadReadOnly));
  VDBRecord* readOnly = t->GetCurrentRecord();
  uint16_t readOnlyStamp = t->GetRecordStamp();
  EXPECT_NE(readOnlyStamp, stamp);
  EXPECT_TRUE(t->IsRecordLocked());
  EXPECT_TRUE(t->GotoRecord(numbers_[1], 0));
  EXPECT_NE(t->GetRecordStamp(), readOnlyStamp);
  EXPECT_FALSE(t->IsRecordLocked());
  (void)readOnly;
}

TEST_F(TableContextTest, CreateRecordKeepsThePositionAndLockInfoNeedsARecord) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  ASSERT_TRUE(t->GotoSelectedRecord(2, 0));
  EXPECT_TRUE(t->CreateRecord(0));
  EXPECT_TRUE(t->IsCurrentRecordNew());
  EXPECT_EQ(t->GetSelectedRecordIndex(), 2);
  t->UnloadRecord(true);
  int32_t process = 9, user = 9;
  EXPECT_EQ(t->GetLockInfo(&process, &user, nullptr, nullptr, nullptr), kLockInfoNoRecord);
  EXPECT_EQ(process, 0);
  EXPECT_EQ(user, 0);
}

TEST_F(TableContextTest, ARecordLockedByTheOtherLoadsReadOnlyAndIsNotWritten) {
  VDBTableContext_dbzk_Table* a = Table(one_.Get());
  VDBTableContext_dbzk_Table* b = Table(two_.Get());
  ASSERT_TRUE(a->GotoRecord(numbers_[0], 0));
  EXPECT_FALSE(a->IsRecordLocked());
  ASSERT_TRUE(b->GotoRecord(numbers_[0], 0));
  EXPECT_TRUE(b->IsRecordLocked());
  EXPECT_NE(b->GetLockInfo(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ValueCell c;
  InitValueCell(kValueLong, 0, c);
  c.longint.value = 77;
  b->GetCurrentRecord()->SetFieldValue(kLong, c, 0);
  EXPECT_TRUE(b->SaveRecord(0));
  // Released by a, b reads the stored value: nothing was written.
  a->UnloadRecord(false);
  ASSERT_TRUE(b->GotoRecord(numbers_[0], 0));
  EXPECT_FALSE(b->IsRecordLocked());
  EXPECT_EQ(LongOf(b), 10);
}

TEST_F(TableContextTest, DeleteSelectionReadOnlyPutsEveryRecordInTheLockedSet) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  t->SetReadOnly(true);
  EXPECT_TRUE(t->DeleteSelection(nullptr));
  EXPECT_EQ(t->CountRecordsInSelection(), 0);
  dbmg::CDBZkSet* locked = one_->GetNamedSet(u"LockedSet", 1);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->Count(), 4);
  EXPECT_EQ(t->CountRecordsInTable(), 4);
  // Writable, everything goes and the locked set is empty.
  t->SetReadOnly(false);
  t->SelectAllRecords(0);
  EXPECT_TRUE(t->DeleteSelection(nullptr));
  EXPECT_EQ(t->CountRecordsInTable(), 0);
  EXPECT_EQ(one_->GetNamedSet(u"LockedSet", 1)->Count(), 0);
}

TEST_F(TableContextTest, ANewRecordSavedWithFlagOneIsTheWholeSelection) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  ASSERT_TRUE(t->CreateRecord(0));
  ValueCell c;
  InitValueCell(kValueLong, 0, c);
  c.longint.value = 99;
  EXPECT_EQ(t->GetCurrentRecord()->SetFieldValue(kUnique, c, 0), 0);
  c.longint.value = 1;
  EXPECT_EQ(t->GetCurrentRecord()->SetFieldValue(kMandatory, c, 0), 0);
  EXPECT_TRUE(t->SaveRecord(1));
  EXPECT_EQ(t->CountRecordsInSelection(), 1);
  EXPECT_EQ(t->GetSelectedRecordIndex(), 0);
  EXPECT_EQ(t->GetRecordNumberAt(0), t->GetCurrentRecordNumber());
  EXPECT_EQ(t->CountRecordsInTable(), 5);
}

TEST_F(TableContextTest, EngineSaveErrorsBecomeLanguageErrors) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  struct Case {
    int16_t field;
    int32_t value;
    int16_t code;
  };
  // A duplicate unique value; a mandatory field left null.
  for (const Case& k : {Case{kUnique, 0, -9998}, Case{kLong, 5, -9999}}) {
    ASSERT_TRUE(t->CreateRecord(0));
    ValueCell c;
    InitValueCell(kValueLong, 0, c);
    c.longint.value = k.value;
    t->GetCurrentRecord()->SetFieldValue(k.field, c, 0);
    if (k.field == kUnique) {
      c.longint.value = 1;
      t->GetCurrentRecord()->SetFieldValue(kMandatory, c, 0);
    } else {
      c.longint.value = 50;
      t->GetCurrentRecord()->SetFieldValue(kUnique, c, 0);
    }
    mosa::StErrorContextInstaller errors(false);
    EXPECT_FALSE(t->SaveRecord(0)) << k.code;
    EXPECT_EQ(errors.GetLastError(), mosa::MakeVError(kCOMPONENT_LANGUAGE, k.code));
    t->UnloadRecord(false);
  }
}

TEST_F(TableContextTest, DeleteRecordsOfSetLeavesTheLockedRecordInTheSet) {
  VDBTableContext_dbzk_Table* a = Table(one_.Get());
  VDBTableContext_dbzk_Table* b = Table(two_.Get());
  ASSERT_TRUE(b->GotoRecord(numbers_[1], 0));  // b holds record 2
  a->SelectAllRecords(0);
  Ref<dbmg::CDBZkSet> set(a->GetSelection()->ToSet());
  one_->StoreNamedSet(u"S", 1, set.Get());
  int32_t count = 0;
  EXPECT_FALSE(a->DeleteRecordsOfSet(nullptr, mosa::VString(u"S"), &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(a->CountRecordsInTable(), 1);
  dbmg::CDBZkSet* left = one_->GetNamedSet(u"S", 1);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->RecordNumbers(), std::vector<int32_t>{numbers_[1]});
  EXPECT_EQ(a->CountRecordsInSelection(), 1);
  EXPECT_EQ(a->GetRecordNumberAt(0), numbers_[1]);
}

TEST_F(TableContextTest, TheNullRecordGivesEmptyValuesOfTheFieldTypes) {
  VDBTableContext* t = Table(one_.Get());
  VDBRecord* null = t->GetCurrentRecord();
  ASSERT_EQ(null, t->GetNullRecord());
  ValueCell c;
  EXPECT_EQ(null->GetFieldValue(kLong, false, c), 0);
  EXPECT_EQ(c.head.kind, kValueLong);
  EXPECT_EQ(c.longint.value, 0);
  ClearValueCell(c);
  EXPECT_EQ(null->GetFieldValue(kText, false, c), 0);
  EXPECT_EQ(c.head.kind, kValueUnicode);
  mosa::VString text(u"x");
  EXPECT_EQ(null->GetFieldString(kText, false, text), 0);
  EXPECT_EQ(text.GetLength(), 0);
  ClearValueCell(c);
  EXPECT_EQ(null->GetFieldValue(99, false, c), kRecordNoField);
  EXPECT_EQ(null->SetBlobSize(kBlob, 3, false, 0), kRecordNullRecord);
  EXPECT_EQ(null->GetFieldElement(kText, 1, c, false), kRecordOutOfRange);
  EXPECT_EQ(null->GetFieldElement(kLong, 1, c, false), kRecordWrongKind);
}

TEST_F(TableContextTest, BlobBytesAreReadAndWrittenByIndex) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  ASSERT_TRUE(t->GotoRecord(numbers_[0], 0));
  VDBRecord* r = t->GetCurrentRecord();
  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_EQ(r->SetBlobData(kBlob, bytes, 3), 0);
  ValueCell c;
  EXPECT_EQ(r->GetFieldElement(kBlob, 3, c, false), 0);
  EXPECT_EQ(c.head.kind, kValueLong);
  EXPECT_EQ(c.longint.value, 3);
  EXPECT_EQ(r->GetFieldElement(kBlob, 4, c, false), kRecordOutOfRange);
  EXPECT_EQ(c.longint.value, 0);
  EXPECT_EQ(r->GetFieldElement(kBlob, 0, c, false), kRecordOutOfRange);
  ValueCell v;
  InitValueCell(kValueLong, 0, v);
  v.longint.value = 300;
  EXPECT_EQ(r->SetFieldElement(kBlob, 1, v, false), 0);
  EXPECT_EQ(r->GetFieldElement(kBlob, 1, c, false), 0);
  EXPECT_EQ(c.longint.value, 44);
  InitValueCell(kValueBoolean, 0, v);
  EXPECT_EQ(r->SetFieldElement(kBlob, 1, v, false), kRecordWrongKind);
  EXPECT_TRUE(r->IsFieldTouched(kBlob));

  // 2 bytes grown to 5 with the fill byte.
  ASSERT_EQ(r->SetBlobSize(kBlob, 2, false, 0), 0);
  ASSERT_EQ(r->SetBlobSize(kBlob, 5, true, 0xFF), 0);
  int64_t size = 0;
  EXPECT_EQ(r->GetBlobSize(kBlob, &size), 0);
  EXPECT_EQ(size, 5);
  std::vector<int32_t> got;
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(r->GetFieldElement(kBlob, i, c, false), 0);
    got.push_back(c.longint.value);
  }
  EXPECT_EQ(got, (std::vector<int32_t>{44, 2, 255, 255, 255}));
  EXPECT_EQ(r->GetBlobSize(kLong, &size), kRecordWrongKind);
  // Saved and read again.
  EXPECT_TRUE(t->SaveRecord(0));
  t->UnloadRecord(false);
  ASSERT_TRUE(t->GotoRecord(numbers_[0], 0));
  EXPECT_EQ(t->GetCurrentRecord()->GetBlobSize(kBlob, &size), 0);
  EXPECT_EQ(size, 5);
}

TEST_F(TableContextTest, ARealIntoALongFieldIsConvertedAndTheFieldSourceReadsIt) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  ASSERT_TRUE(t->GotoRecord(numbers_[0], 0));
  ValueCell c;
  InitValueCell(kValueReal, 0, c);
  c.real.value = 3.7;
  EXPECT_EQ(t->WriteField(kLong, c, kRecordTakeValue), 0);
  EXPECT_TRUE(t->GetCurrentRecord()->IsFieldTouched(kLong));
  ValueCell out;
  EXPECT_EQ(t->ReadField(kLong, out), 0);
  EXPECT_EQ(out.head.kind, kValueLong);
  EXPECT_EQ(out.longint.value, 4);
  EXPECT_TRUE(t->IsRecordModified(false));
}

TEST_F(TableContextTest, PushedRecordsComeBackWithTheirPositionAndStamp) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  ASSERT_TRUE(t->GotoSelectedRecord(1, 0));
  VDBRecord* record = t->GetCurrentRecord();
  uint16_t stamp = t->GetRecordStamp();
  ASSERT_TRUE(t->PushCurrentRecord());
  EXPECT_EQ(t->GetCurrentRecord(), t->GetNullRecord());
  EXPECT_NE(t->GetRecordStamp(), stamp);
  ASSERT_TRUE(t->GotoSelectedRecord(3, 0));
  ASSERT_TRUE(t->SwapPushedRecord());
  EXPECT_EQ(t->GetCurrentRecord(), record);
  EXPECT_EQ(t->GetSelectedRecordIndex(), 1);
  ASSERT_TRUE(t->SwapPushedRecord());
  EXPECT_EQ(t->GetSelectedRecordIndex(), 3);
  ASSERT_TRUE(t->PopCurrentRecord());
  EXPECT_EQ(t->GetCurrentRecord(), record);
  EXPECT_EQ(t->GetSelectedRecordIndex(), 1);
  EXPECT_EQ(t->GetRecordStamp(), stamp);
  EXPECT_EQ(t->CountStackedRecords(), 0);
  EXPECT_FALSE(t->PopCurrentRecord());
  EXPECT_FALSE(t->DropPushedRecord());
}

TEST_F(TableContextTest, DeletingARecordLoadedByNumberWithModeTwoEmptiesTheSelection) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  t->ReduceSelection(2);
  ASSERT_TRUE(t->GotoRecord(numbers_[3], 0));
  EXPECT_TRUE(t->DeleteCurrentRecord(2));
  EXPECT_FALSE(t->RecordExists(numbers_[3]));
  EXPECT_EQ(t->CountRecordsInSelection(), 0);
  EXPECT_EQ(t->GetCurrentRecordNumber(), -1);
  // From the selection with mode 1: the record leaves it.
  t->SelectAllRecords(0);
  ASSERT_TRUE(t->GotoSelectedRecord(0, 0));
  EXPECT_TRUE(t->DeleteCurrentRecord(1));
  EXPECT_EQ(t->CountRecordsInSelection(), 2);
  EXPECT_EQ(t->CountRecordsInTable(), 2);
}

}  // namespace
}  // namespace dbtest
