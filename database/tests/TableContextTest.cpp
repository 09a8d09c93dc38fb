// Table contexts: the null context, moving through a selection, locks between two processes,
// saving and deleting, and the records' field operations.
#include <gtest/gtest.h>

#include "core/base/system/StructureServices.h"
#include "core/text/intl/VIntlMgr.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VFormList.h"
#include "database/engine/VDBLanguageExpression.h"
#include "database/sets/NamedSetOperations.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/LanguageErrors.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkCatalogue.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"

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
    // The language context of the first process, found through its engine context.
    processRoot_ = CreateInterpretedRoot(db_.get(), nullptr);
    mosa::VIntlMgr settings(1033);
    process_ = NewLanguageContext(processRoot_, one_.Get(), nullptr, &settings);
    ASSERT_NE(process_, nullptr);
    AttachLanguageContext(one_->GetEngineContext(), process_);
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
    if (process_ != nullptr) {
      DetachLanguageContext(one_->GetEngineContext(), process_);
      process_->Release();
    }
    if (processRoot_ != nullptr) processRoot_->Release();
    one_ = Ref<VDBBaseContext_dbzk>();
    two_ = Ref<VDBBaseContext_dbzk>();
    db_.reset();
    TempFolderTest::TearDown();
  }
  // The set of that name in the first process's list (retained), or null.
  Ref<VNamedSet> ProcessSet(const char* name) { return Ref<VNamedSet>(FindNamedSet(process_, mosa::VString(name))); }
  void StoreProcessSet(const char* name, dbmg::CDBZkSet* set) {
    ASSERT_EQ(StoreNamedSet(process_, mosa::VString(name), 1, set, -1, -1), 0);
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
  VDBLanguageRoot* processRoot_ = nullptr;
  VDBLanguageContext* process_ = nullptr;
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
  Ref<VNamedSet> locked = ProcessSet("LockedSet");
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->GetSet()->Count(), 4);
  EXPECT_EQ(t->CountRecordsInTable(), 4);
  // Writable, everything goes and the locked set is empty.
  t->SetReadOnly(false);
  t->SelectAllRecords(0);
  EXPECT_TRUE(t->DeleteSelection(nullptr));
  EXPECT_EQ(t->CountRecordsInTable(), 0);
  EXPECT_EQ(ProcessSet("LockedSet")->GetSet()->Count(), 0);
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
  StoreProcessSet("S", set.Get());
  const uint32_t stamp = ProcessSet("S")->GetStamp();
  int32_t count = 0;
  EXPECT_FALSE(a->DeleteRecordsOfSet(nullptr, mosa::VString(u"S"), &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(a->CountRecordsInTable(), 1);
  Ref<VNamedSet> left = ProcessSet("S");
  ASSERT_TRUE(left);
  EXPECT_EQ(left->GetSet()->RecordNumbers(), std::vector<int32_t>{numbers_[1]});
  EXPECT_EQ(left->GetStamp(), stamp + 1);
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

// ---- Records: framework values, text lengths, the BLOB field's type

TEST_F(TableContextTest, FrameworkValuesAndTextLengthsOfRecords) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  // The null record makes a value the caller frees; an engine record lends its own.
  mosa::VValueSingle* value = nullptr;
  bool owned = false;
  ASSERT_EQ(t->GetCurrentRecord()->GetFieldVValue(kLong, false, &value, &owned), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(owned);
  EXPECT_EQ(value->GetLong(), 0);
  delete value;
  int32_t length = 9;
  EXPECT_EQ(t->GetCurrentRecord()->GetTextLength(kText, &length, true), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(t->GetCurrentRecord()->GetTextLength(kLong, &length, true), kRecordWrongKind);
  EXPECT_EQ(t->GetCurrentRecord()->GetFieldVValue(99, false, &value, &owned), kRecordNoField);
  EXPECT_EQ(value, nullptr);

  ASSERT_TRUE(t->GotoRecord(numbers_[1], 0));
  VDBRecord* r = t->GetCurrentRecord();
  ASSERT_EQ(r->GetFieldVValue(kLong, true, &value, &owned), 0);
  EXPECT_FALSE(owned);
  EXPECT_EQ(value, Value(r->GetEngineRecord(), kLong));
  EXPECT_EQ(value->GetLong(), 20);
  ASSERT_EQ(r->SetFieldString(kText, mosa::VString(u"na\u00EFve")), 0);
  for (bool unicode : {true, false}) {
    length = 0;
    EXPECT_EQ(r->GetTextLength(kText, &length, unicode), 0);
    EXPECT_EQ(length, 5) << unicode;
  }
  length = 9;
  EXPECT_EQ(r->GetTextLength(kBlob, &length, false), kRecordWrongKind);
  EXPECT_EQ(length, 0);

  // A BLOB field reports engine kind 18 and the language's BLOB type.
  Ref<dbmg::CDBZkField> blob(Proxy()->RetainField(kBlob));
  EXPECT_EQ(int32_t(blob->GetValueKind()), 18);
  EXPECT_EQ(Proxy()->GetFieldType(kBlob), oldmosa::kFieldBlob);
  ValueCell c;
  EXPECT_EQ(r->GetFieldValue(kBlob, false, c), 0);
  EXPECT_EQ(c.head.kind, kValueBlob);
  ClearValueCell(c);
  // The null record knows the BLOB field too.
  t->UnloadRecord(false);
  int64_t size = 7;
  EXPECT_EQ(t->GetCurrentRecord()->GetBlobSize(kBlob, &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(t->GetCurrentRecord()->GetFieldElement(kBlob, 1, c, false), kRecordOutOfRange);
}

TEST_F(TableContextTest, EngineSaveErrorsMapToLanguageCodes) {
  struct Case {
    int32_t engine;
    int16_t language;
  };
  for (const Case& k : {Case{1115, -9998}, Case{1120, -9987}, Case{1153, -9999}, Case{1066, 0}}) {
    EXPECT_EQ(VDBTableContext_dbzk_Table::LanguageCodeOfSaveError(mosa::MakeVError(mosa::FourCC("dbmg"), k.engine)),
              k.language)
        << k.engine;
  }
  EXPECT_EQ(VDBTableContext_dbzk_Table::LanguageCodeOfSaveError(mosa::MakeVError(mosa::FourCC("mosa"), 1115)), 0);
}

// ---- Access groups, linked records

int16_t gRefusedGroup = 0;
TableAccess gRefusedAccess = TableAccess::kRead;
int16_t RefusingProvider(int16_t, TableAccess access) { return access == gRefusedAccess ? gRefusedGroup : 0; }

TEST_F(TableContextTest, AccessGroupsRefuseDeletingASetAndCreatingALinkedRecord) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  Ref<dbmg::CDBZkSet> set(t->GetSelection()->ToSet());
  StoreProcessSet("S", set.Get());
  SetTableAccessGroupProvider(&RefusingProvider);
  gRefusedGroup = 5;  // no process user here belongs to it
  gRefusedAccess = TableAccess::kDelete;
  {
    mosa::StErrorContextInstaller errors(false);
    int32_t count = 9;
    EXPECT_FALSE(t->DeleteRecordsOfSet(nullptr, mosa::VString(u"S"), &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(errors.GetLastError(), mosa::MakeVError(mosa::FourCC("ZkRT"), -9991));
  }
  EXPECT_EQ(t->CountRecordsInTable(), 4);
  EXPECT_EQ(ProcessSet("S")->GetSet()->Count(), 4);
  gRefusedAccess = TableAccess::kAdd;
  EXPECT_FALSE(t->CreateLinkedRecord());
  EXPECT_EQ(t->CountRecordsInTable(), 4);
  // Group 0 passes for everyone.
  gRefusedGroup = 0;
  EXPECT_TRUE(MayAccessTable(1, TableAccess::kAdd));
  SetTableAccessGroupProvider(nullptr);
}

TEST_F(TableContextTest, ALinkedRecordThatCannotBeSavedIsDropped) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  t->SelectAllRecords(0);
  ASSERT_TRUE(t->GotoSelectedRecord(1, 0));
  // The mandatory and unique fields need values: the save fails and nothing is kept.
  EXPECT_FALSE(t->CreateLinkedRecord());
  EXPECT_EQ(t->GetCurrentRecordNumber(), -1);
  EXPECT_EQ(t->CountRecordsInTable(), 4);
  EXPECT_EQ(t->CountRecordsInSelection(), 4);
  mosa::VErrorTaskContext::GetCurrent()->Flush();
}

// ---- Record loaders and related-record lists

class ListLoader : public dbmg::CDBZkRecordLoader {
 public:
  ListLoader(dbmg::CDBZkTable* table, dbmg::CDBZkBaseContext* ctx, std::vector<int32_t> numbers)
      : fTable(table), fContext(ctx), fNumbers(std::move(numbers)) {}
  dbmg::VError Load(int32_t index, dbmg::CDBZkRecord** record, dbmg::RelatedRecordList* related) override {
    if (index < 0 || size_t(index) >= fNumbers.size()) return mosa::MakeVError(mosa::FourCC("dbmg"), 1066);
    dbmg::VError err = mosa::VE_OK;
    *record = fTable->LoadRecord(fNumbers[size_t(index)], true, fContext, &err);
    (void)related;
    return err;
  }

 private:
  dbmg::CDBZkTable* fTable;
  dbmg::CDBZkBaseContext* fContext;
  std::vector<int32_t> fNumbers;
};

TEST_F(TableContextTest, ARecordLoaderPlacesItsRecordAtTheIndex) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  Ref<dbmg::CDBZkTable> table(Proxy()->RetainTable());
  ListLoader loader(table.Get(), one_->GetEngineContext(), {numbers_[3], numbers_[1]});
  EXPECT_EQ(t->LoadFromRecordLoader(nullptr, 0), mosa::MakeVError(mosa::FourCC("mosa"), 3));
  ASSERT_EQ(t->LoadFromRecordLoader(&loader, 1), mosa::VE_OK);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[1]);
  EXPECT_EQ(t->GetPosition(), 2);
  // A failed load changes nothing.
  EXPECT_NE(t->LoadFromRecordLoader(&loader, 5), mosa::VE_OK);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[1]);
  // Outside the engine table contexts: not implemented.
  VDBZkTableProxy orphan;
  EXPECT_EQ(one_->GetTableContext(&orphan, true)->LoadFromRecordLoader(&loader, 0),
            mosa::MakeVError(mosa::FourCC("mosa"), 2));
}

TEST_F(TableContextTest, RelatedRecordListsReplaceSelectionAndRecordButKeepAWritableOne) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  Ref<dbmg::CDBZkTable> table(Proxy()->RetainTable());
  ASSERT_TRUE(t->GotoRecord(numbers_[0], 0));
  VDBRecord* writable = t->GetCurrentRecord();
  dbmg::VError err = mosa::VE_OK;
  // The same record read-only (another context) with a two-record selection: the writable record stays.
  Ref<dbmg::CDBZkRecord> same(table->LoadRecord(numbers_[0], true, two_->GetEngineContext(), &err));
  ASSERT_TRUE(same && same->IsReadOnly());
  Ref<dbmg::CDBZkSelection> two(table->NewSelection(1));
  ASSERT_EQ(two->FromRecordNumbers({numbers_[0], numbers_[2]}), mosa::VE_OK);
  dbmg::RelatedRecordList list{{1, same.Get(), two.Get()}};
  VDBTableContext_dbzk_Table::ApplyRelatedRecordList(one_.Get(), list);
  EXPECT_EQ(t->GetCurrentRecord(), writable);
  EXPECT_EQ(t->GetPosition(), 1);
  EXPECT_EQ(t->CountRecordsInSelection(), 2);
  // Another record becomes current at position 1; none unloads to position 0.
  Ref<dbmg::CDBZkRecord> other(table->LoadRecord(numbers_[2], false, one_->GetEngineContext(), &err));
  list = {{1, other.Get(), nullptr}};
  VDBTableContext_dbzk_Table::ApplyRelatedRecordList(one_.Get(), list);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[2]);
  EXPECT_EQ(t->CountRecordsInSelection(), 0);
  // A guarded context is left alone.
  one_->GuardRelations(t, true);
  list = {{1, nullptr, two.Get()}};
  VDBTableContext_dbzk_Table::ApplyRelatedRecordList(one_.Get(), list);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[2]);
  one_->GuardRelations(t, false);
  VDBTableContext_dbzk_Table::ApplyRelatedRecordList(one_.Get(), list);
  EXPECT_EQ(t->GetCurrentRecordNumber(), -1);
  EXPECT_EQ(t->GetPosition(), 0);
  EXPECT_EQ(t->CountRecordsInSelection(), 2);
}

// ---- What a process tells the others

TEST_F(TableContextTest, ContextInformationReachesTheProcessThatMeetsTheLock) {
  VDBTableContext_dbzk_Table* a = Table(one_.Get());
  VDBTableContext_dbzk_Table* b = Table(two_.Get());
  mosa::VString name(u"Worker");
  VDBTableContext_dbzk_Table::ProcessInformation info;
  info.processNumber = 7;
  info.processName = &name;
  info.userId = 0;  // the default: not stored
  // Nothing without the three.
  VDBTableContext_dbzk_Table::StampContextInformation(one_->GetEngineContext(), db_.get(), nullptr, false);
  EXPECT_FALSE(Ref<mosa::VValueBag>(one_->GetEngineContext()->GetExtraData()->RetainInfoBag()));
  VDBTableContext_dbzk_Table::StampContextInformation(one_->GetEngineContext(), db_.get(), &info, false);
  Ref<mosa::VValueBag> bag(one_->GetEngineContext()->GetExtraData()->RetainInfoBag());
  ASSERT_TRUE(bag);
  int32_t id = 0;
  EXPECT_TRUE(bag->GetLong("task_id", id));
  EXPECT_EQ(id, 7);
  EXPECT_FALSE(bag->GetLong("userzk_id", id));
  EXPECT_FALSE(bag->GetLong("client_version", id));
  mosa::VString text;
  EXPECT_TRUE(bag->GetString("host_name", text));
  // Only if missing: a bag is there, nothing changes.
  info.processNumber = 8;
  VDBTableContext_dbzk_Table::StampContextInformation(one_->GetEngineContext(), db_.get(), &info, true);
  EXPECT_EQ(Ref<mosa::VValueBag>(one_->GetEngineContext()->GetExtraData()->RetainInfoBag()).Get(), bag.Get());

  ASSERT_TRUE(a->GotoRecord(numbers_[0], 0));
  ASSERT_TRUE(b->GotoRecord(numbers_[0], 0));
  ASSERT_TRUE(b->IsRecordLocked());
  int32_t process = 0, user = 9;
  mosa::VString processName;
  EXPECT_NE(b->GetLockInfo(&process, &user, nullptr, nullptr, &processName), 0);
  EXPECT_EQ(process, 7);
  EXPECT_EQ(user, 0);
  EXPECT_EQ(processName.ToUTF8(), "Worker");
}

// ---- The remote kind's state stream

struct StateBytes {
  std::vector<uint8_t> bytes;
  StateBytes& Byte(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  template <class T>
  StateBytes& Put(T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
    return *this;
  }
};

TEST_F(TableContextTest, TheRemoteKindReadsItsStateFromTheStream) {
  Ref<VDBTableContext_dbzk_Table_remote> t(new VDBTableContext_dbzk_Table_remote(one_.Get(), Proxy()));
  StateBytes full;
  full.Byte('s').Put<int64_t>(2).Put<int32_t>(numbers_[2]).Put<int32_t>(numbers_[3]);
  full.Byte('r').Put<int32_t>(numbers_[3]).Byte(0);
  {
    mosa::VConstPtrStream stream(full.bytes.data(), int64_t(full.bytes.size()));
    ASSERT_EQ(stream.OpenReading(), mosa::VE_OK);
    EXPECT_EQ(t->ReadFromStream(&stream, true, 1), mosa::VE_OK);
    stream.CloseReading();
  }
  EXPECT_EQ(t->CountRecordsInSelection(), 2);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[3]);
  EXPECT_EQ(t->GetSelectedRecordIndex(), 1);
  // 'r' without 's': no selection, the record loaded with no position.
  StateBytes recordOnly;
  recordOnly.Byte('r').Put<int32_t>(numbers_[0]).Byte(0);
  {
    mosa::VConstPtrStream stream(recordOnly.bytes.data(), int64_t(recordOnly.bytes.size()));
    ASSERT_EQ(stream.OpenReading(), mosa::VE_OK);
    EXPECT_EQ(t->ReadFromStream(&stream, true, -1), mosa::VE_OK);
    stream.CloseReading();
  }
  EXPECT_EQ(t->CountRecordsInSelection(), 0);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[0]);
  EXPECT_EQ(t->GetPosition(), 0);
  // Damaged states change nothing: a count beyond the bytes, a cut record number, an unknown record.
  StateBytes huge, cut, unknown;
  huge.Byte('s').Put<int64_t>(int64_t(1) << 40).Put<int32_t>(1);
  cut.Byte('s').Put<int64_t>(1).Put<int32_t>(numbers_[1]).Byte('r').Byte(1);
  unknown.Byte('r').Put<int32_t>(numbers_[3] + 100).Byte(0);
  for (StateBytes* bad : {&huge, &cut, &unknown}) {
    mosa::StErrorContextInstaller errors(false);
    mosa::VConstPtrStream stream(bad->bytes.data(), int64_t(bad->bytes.size()));
    ASSERT_EQ(stream.OpenReading(), mosa::VE_OK);
    EXPECT_NE(t->ReadFromStream(&stream, true, 0), mosa::VE_OK);
    stream.CloseReading();
    EXPECT_EQ(t->CountRecordsInSelection(), 0);
    EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[0]);
  }
  // Without load the selection is taken and the record left as it is.
  {
    mosa::VConstPtrStream stream(full.bytes.data(), int64_t(full.bytes.size()));
    ASSERT_EQ(stream.OpenReading(), mosa::VE_OK);
    EXPECT_EQ(t->ReadFromStream(&stream, false, 0), mosa::VE_OK);
    stream.CloseReading();
  }
  EXPECT_EQ(t->CountRecordsInSelection(), 2);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[0]);
  // The local kind does not read states.
  mosa::VConstPtrStream stream(full.bytes.data(), int64_t(full.bytes.size()));
  EXPECT_EQ(Table(one_.Get())->ReadFromStream(&stream, true, 0), mosa::MakeVError(mosa::FourCC("mosa"), 2));
  t->ReleaseDependencies();
}

// ---- The user set and where queries by formula run

TEST_F(TableContextTest, UserSetAndQueryPlacement) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  VUserSet* users = t->GetUserSet(false);
  ASSERT_NE(users, nullptr);
  EXPECT_EQ(users->Count(), 0);
  EXPECT_EQ(users->GetName().View(), u"UserSet");
  EXPECT_EQ(t->GetUserSet(true), users);
  // Every change of the bits counts in the stamp; its records become the selection.
  const uint32_t stamp = users->GetStamp();
  users->AddRecord(numbers_[2]);
  users->AddRecord(numbers_[0]);
  users->RemoveRecord(numbers_[0]);
  EXPECT_EQ(users->GetStamp(), stamp + 3);
  EXPECT_TRUE(users->Contains(numbers_[2]));
  t->SelectAllRecords(0);
  users->FillFromSelection(t->GetSelection());
  EXPECT_EQ(users->Count(), 4);
  dbmg::CDBZkSet* old = users->SwapForEmpty();
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->Count(), 4);
  EXPECT_EQ(users->Count(), 0);
  EXPECT_TRUE(users->ReplaceBits(*old));
  old->Release();
  users->RemoveRecord(numbers_[3]);
  ASSERT_TRUE(t->UseUserSet());
  EXPECT_EQ(t->CountRecordsInSelection(), 3);
  users->Reset();
  EXPECT_EQ(users->Count(), 0);
  EXPECT_EQ(t->GetQueryPlacement(), 0);
  EXPECT_TRUE(t->ShouldQueryByFormulaOnServer());  // the preference's default
  EXPECT_TRUE(t->SetQueryPlacement(1));
  EXPECT_FALSE(t->ShouldQueryByFormulaOnServer());
  EXPECT_TRUE(t->SetQueryPlacement(2));
  EXPECT_TRUE(t->ShouldQueryByFormulaOnServer());
  EXPECT_FALSE(t->SetQueryPlacement(3));
  EXPECT_EQ(t->GetQueryPlacement(), 2);
  EXPECT_FALSE(t->IsRemoteDatabase());
}

// ---- Code applied to the selection

VDBTableContext* gRunTable = nullptr;
int32_t gRuns = 0;
int32_t gFailAt = -1;
// Adds 1 to field L of the current record; fails on run gFailAt.
int16_t AddOne(calcblock&, Handle, ValueCell*) {
  if (gRuns++ == gFailAt) return 12;
  ValueCell c;
  gRunTable->ReadField(kLong, c);
  c.longint.value += 1;
  gRunTable->WriteField(kLong, c, 0);
  return 0;
}

class ApplyTest : public TableContextTest {
 protected:
  void SetUp() override {
    TableContextTest::SetUp();
    root_ = CreateInterpretedRoot(db_.get(), nullptr);
    mosa::VIntlMgr settings(1033);
    language_ = NewLanguageContext(root_, one_.Get(), nullptr, &settings);
    ASSERT_NE(language_, nullptr);
    SetInterpretedCodeRunner(&AddOne);
    code_ = NewHandleClear(16);
    gRuns = 0;
    gFailAt = -1;
  }
  void TearDown() override {
    SetInterpretedCodeRunner(nullptr);
    DisposeHandle(code_);
    language_->Release();
    root_->Release();
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    TableContextTest::TearDown();
  }
  VDBLanguageRoot* root_ = nullptr;
  VDBLanguageContext* language_ = nullptr;
  Handle code_ = nullptr;
};

TEST_F(ApplyTest, EveryRecordIsChangedAndSavedALockedOneGoesToTheLockedSet) {
  VDBTableContext_dbzk_Table* t = Table(one_.Get());
  VDBTableContext_dbzk_Table* other = Table(two_.Get());
  ASSERT_TRUE(other->GotoRecord(numbers_[1], 0));  // held by the other process
  gRunTable = t;
  t->SelectAllRecords(0);
  EXPECT_TRUE(t->ApplyToSelection(language_, code_));
  EXPECT_EQ(gRuns, 4);
  EXPECT_EQ(t->GetCurrentRecordNumber(), -1);
  EXPECT_EQ(t->GetSelectedRecordIndex(), 3);  // unloaded, position kept
  Ref<VNamedSet> locked(FindNamedSet(language_, mosa::VString("LockedSet")));
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->GetSet()->RecordNumbers(), std::vector<int32_t>{numbers_[1]});
  EXPECT_FALSE(ProcessSet("LockedSet")) << "the language context given is the one that gets it";
  other->UnloadRecord(false);
  std::vector<int32_t> values;
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(t->GotoSelectedRecord(i, 0));
    values.push_back(LongOf(t));
  }
  EXPECT_EQ(values, (std::vector<int32_t>{11, 20, 31, 41}));
  // An error of the code stops the walk: false, the records after it untouched.
  t->UnloadRecord(false);
  gRuns = 0;
  gFailAt = 1;
  EXPECT_FALSE(t->ApplyToSelection(language_, code_));
  EXPECT_EQ(gRuns, 2);
  values.clear();
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(t->GotoSelectedRecord(i, 0));
    values.push_back(LongOf(t));
  }
  EXPECT_EQ(values, (std::vector<int32_t>{12, 20, 31, 41}));
  // The null context has nothing to do.
  VDBZkTableProxy orphan;
  EXPECT_TRUE(one_->GetTableContext(&orphan, true)->ApplyToSelection(language_, code_));
  EXPECT_FALSE(t->ApplyToSelection(nullptr, code_));
}

// ---- The current forms start as the defaults of the table's form list

TEST_F(TableContextTest, TheCurrentFormsStartAsTheDefaultsOfTheFormList) {
  // Two forms, ids 7 and 9; the input default is the second, the output default a position past the end.
  std::vector<uint8_t> bytes(size_t(kFormListHeaderSize + 2 * kFormListEntrySize), 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
  put(0, 2);
  put(4, 2);
  put(8, 3);
  put(size_t(kFormListHeaderSize + kFormEntryID), 7);
  put(size_t(kFormListHeaderSize + kFormListEntrySize + kFormEntryID), 9);
  VDBTableContext* before = Table(one_.Get());
  Proxy()->SetFormList(new VFormList(HandleOf(bytes)));  // the proxy owns it
  Ref<VDBBaseContext_dbzk> three(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
  VDBTableContext* t = three->GetTableContext(Proxy(), true);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->GetInputForm().IsDefined());
  EXPECT_EQ(t->GetInputForm().GetFormID(), 9);
  Ref<VFormInfo> info(t->GetInputForm().RetainFormInfo());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetFormID(), 9);
  EXPECT_FALSE(t->GetOutputForm().IsDefined());
  // A new designation counts as a change; 0 clears it.
  int32_t changes = t->GetOutputForm().GetChangeCount();
  mosa::VString second(u"detail");
  t->GetOutputForm().SetForm(7, &second);
  EXPECT_EQ(t->GetOutputForm().GetFormID(), 7);
  EXPECT_EQ(t->GetOutputForm().GetSecondName().ToUTF8(), "detail");
  EXPECT_GT(t->GetOutputForm().GetChangeCount(), changes);
  t->GetOutputForm().SetForm(0, nullptr);
  EXPECT_FALSE(t->GetOutputForm().IsDefined());
  EXPECT_FALSE(Ref<VFormInfo>(t->GetOutputForm().RetainFormInfo()));
  // The contexts made before the list came keep no form.
  EXPECT_FALSE(before->GetInputForm().IsDefined());
}

}  // namespace
}  // namespace dbtest
