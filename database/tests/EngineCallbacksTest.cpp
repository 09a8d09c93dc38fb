// Language expressions and triggers the engine calls back: the process check, evaluation on the
// engine's record, the relation scan, the stream form with its creator, and the trigger bridge.
#include <gtest/gtest.h>

#include "database/engine/VBZkTriggerManager.h"
#include "database/engine/VDBZkArrays.h"
#include "database/tests/EngineTestSupport.h"
#include "language/values/LanguageErrors.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueText.h"
#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/mosa/core/VPtrStream.h"

namespace dbtest {
namespace {

class ExpressionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddRecords(3);
  }
  VDBLanguageExpression* Make(Code& code, int32_t count = 0, ValueCell* cells = nullptr) {
    return new VDBLanguageExpression(mosa::VString("s"), code.Take(), count, cells);
  }
};

TEST_F(ExpressionTest, EvaluatesOnTheEnginesRecordAndRestoresTheCurrentRecord) {
  Code equal;
  equal.Field(kTableA, kL).Op(kEqual).Long(20);
  VDBLanguageExpression* e = Make(equal);
  VDBTableContext_dbzk_Table* t = Context();
  VDBRecord* before = t->GetCurrentRecord();
  dbmg::VError err = 1;
  EXPECT_TRUE(e->EvaluateToBoolean(Ctx(), 0, Load(numbers_[1]).Get(), &err));
  EXPECT_EQ(err, mosa::VE_OK);
  EXPECT_FALSE(e->EvaluateToBoolean(Ctx(), 0, Load(numbers_[0]).Get(), &err));
  EXPECT_EQ(t->GetCurrentRecord(), before);
  EXPECT_EQ(base_->GetNoTableFlags(), 0);
  e->Release();

  // A number is no boolean: false without error; as a value it is the number.
  Code sum;
  sum.Field(kTableA, kL).Op(kPlus).Long(1);
  e = Make(sum);
  err = 1;
  EXPECT_FALSE(e->EvaluateToBoolean(Ctx(), 0, Load(numbers_[1]).Get(), &err));
  EXPECT_EQ(err, mosa::VE_OK);
  std::unique_ptr<mosa::VValue> v(e->EvaluateToValue(Ctx(), 0, Load(numbers_[1]).Get(), &err, nullptr));
  ASSERT_TRUE(v);
  EXPECT_EQ(dynamic_cast<mosa::VValueSingle*>(v.get())->GetLong(), 21);
  e->Release();
}

TEST_F(ExpressionTest, AnotherProcessesContextRunsNothing) {
  Code equal;
  equal.Field(kTableA, kL).Op(kEqual).Long(20);
  VDBLanguageExpression* e = Make(equal);
  Ref<dbmg::CDBZkRecord> r = Load(numbers_[1]);
  // No language context, then one whose base context has another engine context.
  for (bool attach : {false, true}) {
    if (attach) AttachLanguageContext(other_->GetEngineContext(), lang_);
    int32_t reads = fFields->reads;
    dbmg::VError err = 1;
    EXPECT_FALSE(e->EvaluateToBoolean(other_->GetEngineContext(), 0, r.Get(), &err));
    EXPECT_EQ(err, mosa::VE_OK);
    EXPECT_EQ(fFields->reads, reads);
    EXPECT_EQ(LanguageContextOfEngineContext(other_->GetEngineContext()), nullptr);
  }
  EXPECT_EQ(LanguageContextOfEngineContext(Ctx()), lang_);
  e->Release();
}

TEST_F(ExpressionTest, RelationsAreScannedOncePerExpression) {
  struct Case {
    const char* what;
    void (*build)(Code&);
    bool one;
  } cases[] = {
      {"command 63", [](Code& c) { c.Command(63).Op(kEqual).Long(1); }, true},
      {"command 1007", [](Code& c) { c.Command(1007).Op(kEqual).Long(1); }, true},
      {"field of the one table", [](Code& c) { c.Field(kTableB, kName).Op(kEqual).Str("x"); }, true},
      {"own field only", [](Code& c) { c.Field(kTableA, kL).Op(kEqual).Long(1); }, false},
  };
  for (const Case& c : cases) {
    Code code;
    c.build(code);
    VDBLanguageExpression* e = Make(code);
    int32_t scans = VDBLanguageExpression::CountScans();
    dbmg::VError err = mosa::VE_OK;
    for (int32_t recno : numbers_) e->EvaluateToBoolean(Ctx(), 0, Load(recno).Get(), &err);
    EXPECT_EQ(VDBLanguageExpression::CountScans(), scans + 1) << c.what;
    EXPECT_EQ(e->NeedsOne(), c.one) << c.what;
    EXPECT_FALSE(e->NeedsMany()) << c.what;  // nothing points at A
    e->Release();
    mosa::VErrorTaskContext::GetCurrent()->Flush();
  }
  // A related-record list from the engine replaces the scan.
  Code code;
  code.Command(63).Op(kEqual).Long(1);
  VDBLanguageExpression* e = Make(code);
  dbmg::RelatedRecordList related;
  dbmg::VError err = mosa::VE_OK;
  std::unique_ptr<mosa::VValue>(e->EvaluateToValue(Ctx(), 0, Load(numbers_[0]).Get(), &err, &related));
  EXPECT_FALSE(e->IsAnalysed());
  e->Release();
}

TEST_F(ExpressionTest, AnExecutionErrorIsPushedAndReturned) {
  Code bad;
  bad.Str("a").Op(kEqual).Long(1).Op(kPlus);  // a text and a number do not compare
  VDBLanguageExpression* e = Make(bad);
  VDBTableContext_dbzk_Table* t = Context();
  VDBRecord* before = t->GetCurrentRecord();
  dbmg::VError err = mosa::VE_OK;
  EXPECT_FALSE(e->EvaluateToBoolean(Ctx(), 0, Load(numbers_[0]).Get(), &err));
  EXPECT_EQ(mosa::ComponentFromVError(err), mosa::FourCC("ZkRT"));
  EXPECT_NE(mosa::NumberFromVError(err), 0);
  EXPECT_EQ(t->GetCurrentRecord(), before);
  e->Release();
}

TEST_F(ExpressionTest, AFailedRunDoesNotSpoilTheNext) {
  Code bad;
  bad.Str("a").Op(kEqual).Long(1).Op(kPlus);
  Code good;
  good.Field(kTableA, kL).Op(kEqual).Long(10);
  VDBLanguageExpression* failing = Make(bad);
  VDBLanguageExpression* passing = Make(good);
  dbmg::VError err = mosa::VE_OK;
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(failing->EvaluateToBoolean(Ctx(), 0, Load(numbers_[0]).Get(), &err));
    EXPECT_NE(err, mosa::VE_OK);
    // An error left by the engine's caller is none of the expression's.
    mosa::_ThrowError(dbmg::DBZkError(dbmg::kErrRecordNotFound));
    EXPECT_TRUE(passing->EvaluateToBoolean(Ctx(), 0, Load(numbers_[0]).Get(), &err)) << round;
    EXPECT_EQ(err, mosa::VE_OK);
    EXPECT_EQ(mosa::VErrorTaskContext::GetCurrent()->GetLast()->GetError(),
              dbmg::DBZkError(dbmg::kErrRecordNotFound));
    mosa::VErrorTaskContext::GetCurrent()->Flush();
  }
  failing->Release();
  passing->Release();
}

TEST_F(ExpressionTest, BorrowedParametersStayTheCallers) {
  ValueCell cells[2];
  ASSERT_EQ(SetUnicodeTextValue(mosa::VString("kept"), cells[1]), 0);
  Code code;
  code.Param(1).Op(kEqual).Str("kept");
  VDBLanguageExpression* e = Make(code, 1, cells);
  EXPECT_FALSE(e->OwnsParameters());
  dbmg::VError err = mosa::VE_OK;
  EXPECT_TRUE(e->EvaluateToBoolean(Ctx(), 0, Load(numbers_[0]).Get(), &err)) << err;
  e->Release();
  mosa::VString text;
  ASSERT_TRUE(GetValueCellText(cells[1], text));
  EXPECT_EQ(text.ToUTF8(), "kept");
  ClearValueCell(cells[1]);
}

TEST_F(ExpressionTest, TheStreamFormRebuildsTheSameExpression) {
  RegisterEngineCreators();
  Code code;
  code.Param(1).Op(kPlus).Field(kTableA, kL);
  auto* e = new VDBLanguageExpression(mosa::VString("comp"), code.Take());
  VLanguageParameterList list(2);
  InitValueCell(kValueLong, 0, *list.GetCell(1));
  list.GetCell(1)->longint.value = 5;
  e->GetParameters().Swap(list);

  mosa::VPtrStream out;
  out.OpenWriting();
  ASSERT_EQ(e->WriteToStream(&out), mosa::VE_OK);
  out.CloseWriting();
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(out.GetDataPtr()),
                             static_cast<const uint8_t*>(out.GetDataPtr()) + out.GetDataSize());
  Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  mosa::VPtrStream in(bytes.data(), int64_t(bytes.size()));
  in.OpenReading();
  dbmg::VError err = 1;
  auto* back = static_cast<VDBLanguageExpression*>(mgr->ReadLanguageExpression(&in, &err));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(err, mosa::VE_OK);
  EXPECT_EQ(back->GetDatabaseName().ToUTF8(), "comp");
  EXPECT_TRUE(back->OwnsParameters());
  ASSERT_EQ(back->GetParameters().GetCount(), 2);
  EXPECT_EQ(back->GetParameters().GetCell(1)->longint.value, 5);
  ASSERT_EQ(GetHandleSize(back->GetCode()), GetHandleSize(e->GetCode()));
  EXPECT_EQ(std::memcmp(*back->GetCode(), *e->GetCode(), size_t(GetHandleSize(e->GetCode()))), 0);
  for (VDBLanguageExpression* x : {e, back}) {
    std::unique_ptr<mosa::VValue> v(x->EvaluateToValue(Ctx(), 0, Load(numbers_[1]).Get(), &err, nullptr));
    ASSERT_TRUE(v) << err;
    EXPECT_EQ(dynamic_cast<mosa::VValueSingle*>(v.get())->GetLong(), 25);
  }
  back->Release();

  // Every cut of the stream is refused whole.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    mosa::VPtrStream damaged(bytes.data(), int64_t(cut));
    damaged.OpenReading();
    EXPECT_EQ(mgr->ReadLanguageExpression(&damaged, &err), nullptr) << cut;
  }
  // Code marked unusable is not written.
  int16_t minusOne = -1;
  std::memcpy(*e->GetCode() + 2, &minusOne, 2);
  mosa::VPtrStream refused;
  refused.OpenWriting();
  EXPECT_EQ(e->WriteToStream(&refused), dbmg::DBZkError(dbmg::kErrNotSupported));
  EXPECT_EQ(refused.GetDataSize(), 0);
  std::memset(*e->GetCode() + 2, 0, 2);
  e->Release();
}

TEST_F(ExpressionTest, TheEngineRunsExpressionCriteriaInTheProcess) {
  Code code;
  code.Field(kTableA, kL).Op(kGreater).Long(15);
  VDBLanguageExpression* e = Make(code);
  Ref<dbmg::CDBZkQuery> q(Table()->NewQuery());
  ASSERT_EQ(q->AddExpressionCriterion(e, 0), mosa::VE_OK);
  e->Release();
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkSelection> s(Table()->SelectByQuery(q.Get(), Ctx(), nullptr, nullptr, &err));
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->Count(), 2);
}

// ---- Triggers

class TriggerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddRecords(2);
  }
  void TearDown() override {
    UninstallTriggerManager(db_.get());
    EngineTest::TearDown();
  }
};

TEST_F(TriggerTest, FlagsOfTheTableAnswerByEvent) {
  InstallTriggerManager(db_.get());
  dbmg::DBZkTriggerManager* m = db_->GetEngineBase()->SetTriggerManager(nullptr);
  db_->GetEngineBase()->SetTriggerManager(m);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->HasTrigger(1, kTableA));
  EXPECT_FALSE(m->HasTrigger(2, kTableA));
  EXPECT_TRUE(m->HasTrigger(3, kTableA));
  EXPECT_FALSE(m->HasTrigger(4, kTableA));
  EXPECT_FALSE(m->HasTrigger(3, kTableB));
  EXPECT_FALSE(m->HasTrigger(3, 99));
}

TEST_F(TriggerTest, InstallingTwiceDeletesTheFirstManager) {
  int32_t live = VBZkTriggerManager::CountLive();
  InstallTriggerManager(db_.get());
  InstallTriggerManager(db_.get());
  EXPECT_EQ(VBZkTriggerManager::CountLive(), live + 1);
  UninstallTriggerManager(db_.get());
  EXPECT_EQ(VBZkTriggerManager::CountLive(), live);
  EXPECT_EQ(db_->GetEngineBase()->SetTriggerManager(nullptr), nullptr);
  UninstallTriggerManager(nullptr);  // no database: nothing happens
}

TEST_F(TriggerTest, TheTriggersAnswerDecidesTheEnginesOperation) {
  InstallTriggerManager(db_.get());
  int16_t answer = 0;
  int32_t runs = 0;
  db_->hasTrigger = [](oldmosa::VDBZkTableProxy* t, uint8_t e) { return t->HasTrigger(e); };
  db_->runTrigger = [&](oldmosa::VDBZkTableProxy*, uint8_t event, int16_t* result) -> int16_t {
    ++runs;
    EXPECT_EQ(event, 3);
    *result = answer;
    return 0;
  };
  // Accepted: deleted, no error.
  EXPECT_EQ(Table()->DeleteRecord(numbers_[0], Ctx()), mosa::VE_OK);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(mosa::VErrorTaskContext::GetCurrent()->GetLast(), nullptr);
  // Refused: the trigger's number travels as 'ZkRT' and the record stays.
  answer = -15001;
  dbmg::VError e = Table()->DeleteRecord(numbers_[1], Ctx());
  EXPECT_EQ(e, mosa::MakeVError(mosa::FourCC("ZkRT"), -15001));
  EXPECT_EQ(Table()->CountRecords(Ctx()), 1);
  EXPECT_EQ(runs, 2);
}

TEST_F(TriggerTest, AContextWithoutLanguageRunsNoTrigger) {
  VBZkTriggerManager m(db_->GetEngineBase(), db_.get());
  Ref<dbmg::CDBZkRecord> r = Load(numbers_[0]);
  EXPECT_EQ(m.ExecuteTrigger(3, r.Get(), other_->GetEngineContext()), mosa::VE_MOSA_INVALID_PARAMETER);
  mosa::VErrorTaskContext::GetCurrent()->Flush();
}

}  // namespace
}  // namespace dbtest
