// The per-process base context: table contexts, table flags, the read-only set, triggers, idle.
#include <gtest/gtest.h>

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/tests/DatabaseTestSupport.h"
#include "platform/mosa/core/VPtrStream.h"

namespace dbtest {
namespace {

using oldmosa::VDBZkTableProxy;

uint32_t gTicks = 0;
uint32_t TestTicks() { return gTicks; }

class BaseContextTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("s.ZkB"), nullptr, [](dbmg::CDBZkBase* base) {
      dbmg::VError err = mosa::VE_OK;
      for (const char16_t* name : {u"A", u"B"}) {
        Ref<dbmg::CDBZkTable> t(base->CreateTable(name, &err));
        ASSERT_TRUE(t);
        Ref<dbmg::CDBZkField>(t->AddField(u"F", mosa::VK_LONG, 0, 0, &err));
      }
    });
    db_ = std::make_unique<TestDatabase>(Path("s.ZkB"));
    ASSERT_TRUE(db_->BuildTableProxies());
    ASSERT_EQ(db_->GetEngineBase()->CreateData(Path("s.ZkD"), 0), mosa::VE_OK);
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    user_ = Ref<dbmg::CDBZkUser>(mgr->NewUser(nullptr));
    ctx_ = Ref<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
    ASSERT_NE(ctx_->GetEngineContext(), nullptr);
  }
  void TearDown() override {
    ctx_ = Ref<VDBBaseContext_dbzk>();
    db_.reset();
    TempFolderTest::TearDown();
  }
  VDBZkTableProxy* Proxy(int16_t n) { return db_->GetTableProxy(n); }
  std::unique_ptr<TestDatabase> db_;
  Ref<dbmg::CDBZkUser> user_;
  Ref<VDBBaseContext_dbzk> ctx_;
};

TEST_F(BaseContextTest, TableContextsAreMadeOnceOnlyWhenAskedTo) {
  EXPECT_EQ(ctx_->GetTableContext(nullptr, true), nullptr);
  EXPECT_EQ(ctx_->GetTableContext(Proxy(2), false), nullptr);
  EXPECT_EQ(ctx_->CountTableContexts(), 0);
  VDBTableContext* b = ctx_->GetTableContext(Proxy(2), true);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->IsNullContext());
  EXPECT_EQ(b->GetTableNumber(), 2);
  EXPECT_EQ(ctx_->GetTableContext(Proxy(2), false), b);
  EXPECT_EQ(ctx_->GetTableContextByNumber(2, false), b);
  EXPECT_EQ(ctx_->GetHighestTable(), 2);
  // A proxy without engine table gets a null context, kept like any other.
  VDBZkTableProxy orphan;
  VDBTableContext* none = ctx_->GetTableContext(&orphan, true);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->IsNullContext());
  EXPECT_EQ(ctx_->GetTableContext(&orphan, false), none);
  EXPECT_EQ(ctx_->CountTableContexts(), 2);
  ctx_->ReleaseDependencies();
  EXPECT_EQ(ctx_->CountTableContexts(), 0);
}

TEST_F(BaseContextTest, TableFlagsCoverATableAddedAfterTheCountWasTaken) {
  ctx_->GetTableContext(Proxy(1), true)->SetReadOnly(true);
  ctx_->GuardRelations(ctx_->GetTableContext(Proxy(2), true), true);
  // Table 3 comes after the database read its tables: its context has the highest number.
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkTable> c(db_->GetEngineBase()->CreateTable(u"C", &err));
  ASSERT_TRUE(c);
  VDBZkTableProxy late(c.Get());
  ctx_->GetTableContext(&late, true)->SetReadOnly(true);
  ASSERT_EQ(db_->CountTableSlots(), 2);
  std::vector<uint8_t> flags;
  ASSERT_EQ(ctx_->BuildTableFlags(flags), mosa::VE_OK);
  EXPECT_EQ(flags, (std::vector<uint8_t>{0, 255, 0}));
  ctx_->SetNoTableFlags(1);
  ASSERT_EQ(ctx_->BuildTableFlags(flags), mosa::VE_OK);
  EXPECT_TRUE(flags.empty());
  ctx_->ReleaseDependencies();  // before the proxy goes
}

TEST_F(BaseContextTest, AllTablesReadOnlyMakesEveryContext) {
  ctx_->SetAllTablesReadOnly(true);
  EXPECT_EQ(ctx_->CountTableContexts(), 2);
  std::vector<uint8_t> flags;
  ASSERT_EQ(ctx_->BuildTableFlags(flags), mosa::VE_OK);
  EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0}));
  ctx_->SetAllTablesReadOnly(false);
  ASSERT_EQ(ctx_->BuildTableFlags(flags), mosa::VE_OK);
  EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1}));
}

std::vector<uint8_t> Written(VDBBaseContext& ctx, bool* changed) {
  mosa::VPtrStream stream;
  stream.OpenWriting();
  *changed = ctx.WriteReadOnlyTablesIfChanged(&stream);
  stream.CloseWriting();
  const uint8_t* p = static_cast<const uint8_t*>(stream.GetDataPtr());
  return std::vector<uint8_t>(p, p + stream.GetDataSize());
}

TEST_F(BaseContextTest, TheReadOnlySetIsWrittenOnceUntilItChanges) {
  ctx_->GetTableContext(Proxy(2), true)->SetReadOnly(true);
  bool changed = false;
  std::vector<uint8_t> first = Written(*ctx_, &changed);
  EXPECT_TRUE(changed);
  ASSERT_EQ(first.size(), 5u);  // a count of 1, then the byte
  int32_t count = 0;
  std::memcpy(&count, first.data(), 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(first[4], 0x02);
  std::vector<uint8_t> second = Written(*ctx_, &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(second, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(BaseContextTest, ReadOnlyBitsReadOnlyWhatTheSetHolds) {
  auto read = [&](std::vector<uint8_t> bytes) {
    mosa::VPtrStream stream(bytes.data(), int64_t(bytes.size()));
    stream.OpenReading();
    ctx_->ReadReadOnlyTables(&stream);
    stream.CloseReading();
  };
  read({1, 0, 0, 0, 0xFF});
  EXPECT_TRUE(ctx_->IsTableReadOnlyBit(8));
  EXPECT_FALSE(ctx_->IsTableReadOnlyBit(9));  // one byte only
  EXPECT_FALSE(ctx_->IsTableReadOnlyBit(0));
  read({2, 0, 0, 0, 0x00, 0x01});
  EXPECT_TRUE(ctx_->IsTableReadOnlyBit(9));
  EXPECT_FALSE(ctx_->IsTableReadOnlyBit(10));
  EXPECT_FALSE(ctx_->IsTableReadOnlyBit(8));
  read({0, 0, 0, 0});  // a count of 0 leaves the set
  EXPECT_TRUE(ctx_->IsTableReadOnlyBit(9));
  read({0xFF, 0xFF, 0xFF, 0x7F});  // a count the stream does not hold leaves it too
  EXPECT_TRUE(ctx_->IsTableReadOnlyBit(9));
}

TEST_F(BaseContextTest, IdleNotifiesTheEngineOnlyAfterMoreThanSixtyTicks) {
  VDBBaseContext_dbzk::SetTickSource(&TestTicks);
  gTicks = 1000;
  ctx_->MarkEngineUse();
  dbmg::CDBZkBase* base = db_->GetEngineBase();
  gTicks = 1060;
  ctx_->Idle();
  EXPECT_EQ(base->CountIdleNotifications(), 0);
  gTicks = 1061;
  ctx_->Idle();
  EXPECT_EQ(base->CountIdleNotifications(), 1);
  gTicks = 2000;
  ctx_->Idle();  // the mark was cleared
  EXPECT_EQ(base->CountIdleNotifications(), 1);
  VDBBaseContext_dbzk::SetTickSource(nullptr);
}

TEST_F(BaseContextTest, TransactionsAndAutomaticRelationsGoToTheEngineContext) {
  EXPECT_FALSE(ctx_->IsInTransaction());
  EXPECT_TRUE(ctx_->StartTransaction());
  EXPECT_TRUE(ctx_->StartTransaction());
  EXPECT_EQ(ctx_->GetTransactionLevel(), 2);
  EXPECT_TRUE(ctx_->CancelTransaction());
  EXPECT_TRUE(ctx_->ValidateTransaction());
  EXPECT_FALSE(ctx_->ValidateTransaction());
  ctx_->SetAutomaticRelations(true, false);
  EXPECT_TRUE(ctx_->GetEngineContext()->GetAutomaticRelations(1));
  EXPECT_FALSE(ctx_->GetEngineContext()->GetAutomaticRelations(0));
}

TEST_F(BaseContextTest, ATriggerThatMovesItsTableRaisesItem118) {
  VDBTableContext* a = ctx_->GetTableContext(Proxy(1), true);
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkTable> table(Proxy(1)->RetainTable());
  Ref<dbmg::CDBZkRecord> engineRecord(table->NewRecord(ctx_->GetEngineContext(), &err));
  ASSERT_TRUE(engineRecord) << err;
  ASSERT_TRUE(engineRecord->Save(&err)) << err;
  Ref<VDBRecord> record(new VDBRecord_dbzk(a, engineRecord.Get()));

  bool move = false;
  int runs = 0;
  db_->hasTrigger = [](VDBZkTableProxy*, uint8_t event) { return event == oldmosa::kTriggerInsert; };
  db_->runTrigger = [&](VDBZkTableProxy*, uint8_t event, int16_t* result) -> int16_t {
    ++runs;
    int16_t t = 0;
    uint8_t e = 0;
    int32_t r = 0;
    EXPECT_FALSE(ctx_->GetTriggerFrame(0, &t, &e, &r));
    EXPECT_TRUE(ctx_->GetTriggerFrame(1, &t, &e, &r));
    EXPECT_EQ(t, 1);
    EXPECT_EQ(e, event);
    EXPECT_EQ(r, record->GetRecordNumber());
    EXPECT_FALSE(ctx_->GetTriggerFrame(2, &t, &e, &r));
    EXPECT_EQ(ctx_->GetCurrentTriggerEvent(), event);
    EXPECT_EQ(a->GetCurrentRecord(), record.Get());
    if (move) a->UnloadRecord(false);
    *result = 0;
    return 0;
  };

  mosa::StErrorContextInstaller errors(false);
  EXPECT_EQ(ctx_->CallTrigger(nullptr, record.Get(), oldmosa::kTriggerInsert), 0);
  EXPECT_EQ(errors.GetLastError(), mosa::VE_OK);
  EXPECT_EQ(ctx_->CallTrigger(nullptr, record.Get(), oldmosa::kTriggerUpdate), 0);  // no trigger for it
  EXPECT_EQ(runs, 1);
  move = true;
  EXPECT_EQ(ctx_->CallTrigger(nullptr, record.Get(), oldmosa::kTriggerInsert), 0);
  EXPECT_EQ(errors.GetLastError(), mosa::MakeVError(mosa::FourCC("ZkRT"), kTriggerMovedRecordCode));
  const mosa::VValueBag* bag = errors.GetContext()->GetLast()->GetBag();
  ASSERT_NE(bag, nullptr);
  int32_t item = 0, tableNumber = 0;
  bag->GetLong("item", item);
  bag->GetLong("table", tableNumber);
  EXPECT_EQ(item, 118);
  EXPECT_EQ(tableNumber, 1);
  // The record stack is back as it was, and no trigger runs any more.
  EXPECT_EQ(a->GetCurrentRecord(), a->GetNullRecord());
  EXPECT_EQ(a->CountStackedRecords(), 0);
  EXPECT_EQ(ctx_->GetCurrentTriggerEvent(), 0);
  ctx_->SetTriggersOff(1);
  EXPECT_EQ(ctx_->CallTrigger(nullptr, record.Get(), oldmosa::kTriggerInsert), 0);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace dbtest
