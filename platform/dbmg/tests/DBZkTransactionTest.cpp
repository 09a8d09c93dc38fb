// Record locks between contexts, nested transactions and the undo log after a killed process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dbmg/tests/DBZkTestSupport.h"

namespace dbmg::test {
namespace {

struct Txn : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  Ref<CDBZkBase> base;
  Ref<CDBZkTable> table;
  Ref<CDBZkBaseContext> a, b;

  void SetUp() override { Open(true); }
  void Open(bool create) {
    a = b = Ref<CDBZkBaseContext>();
    table = Ref<CDBZkTable>();
    base = Ref<CDBZkBase>();
    VError err = VE_OK;
    if (create) {
      base = Ref<CDBZkBase>(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
      ASSERT_TRUE(base) << err;
      table = Ref<CDBZkTable>(base->CreateTable(u"T", &err));
      ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"v", VK_LONG, 0, 0, &err)));
      ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"s", VK_TEXT, 0, 0, &err)));
      ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
    } else {
      base = Ref<CDBZkBase>(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
      ASSERT_TRUE(base) << err;
      ASSERT_EQ(VE_OK, base->OpenData(dir.File("s.ZkD"), true));
      table = Ref<CDBZkTable>(base->RetainNthTable(1));
    }
    a = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
    b = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
  }
  void Close() {
    a = b = Ref<CDBZkBaseContext>();
    table = Ref<CDBZkTable>();
    base = Ref<CDBZkBase>();
  }
  int32_t Insert(CDBZkBaseContext* ctx, int64_t v) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(table->NewRecord(ctx, &err));
    V(r->GetFieldValue(1, true))->FromLong8(v);
    SetText(r->GetFieldValue(2, true), u"row " + std::u16string(1, char16_t(u'0' + v % 10)));
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  }
  VError Update(CDBZkBaseContext* ctx, int32_t recno, int64_t v) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(table->LoadRecord(recno, true, ctx, &err));
    if (!r) return err;
    if (r->IsReadOnly()) return DBZkError(kErrLocked);
    V(r->GetFieldValue(1, true))->FromLong8(v);
    return r->Save(&err) ? VE_OK : err;
  }
  // Record number -> value of every record, as another context reads them.
  std::map<int32_t, int64_t> Contents() {
    std::map<int32_t, int64_t> out;
    VError err = VE_OK;
    Ref<CDBZkBaseContext> reader(base->NewContext(nullptr));
    Ref<CDBZkSelection> all(table->SelectAllRecords(reader.Get(), &err));
    for (int64_t i = 1; i <= all->Count(); ++i) {
      Ref<CDBZkRecord> r(all->LoadRecordAt(i, false, reader.Get(), &err));
      out[r->GetRecordNumber()] = V(r->GetFieldValue(1, false))->GetLong8();
    }
    return out;
  }
};

TEST_F(Txn, LockedRecordLoadsReadOnlyWithTheHoldersBag) {
  int32_t recno = Insert(a.Get(), 1);
  a->GetExtraData()->SetInfoBag(Bag("task_name", "Worker").Get());
  VError err = VE_OK;
  Ref<CDBZkRecord> held(table->LoadRecord(recno, true, a.Get(), &err));
  ASSERT_TRUE(held && !held->IsReadOnly());
  {
    Ref<CDBZkRecord> second(table->LoadRecord(recno, true, a.Get(), &err));
    EXPECT_FALSE(second->IsReadOnly()) << "the holder may load its record again";
  }
  Ref<CDBZkRecord> seen(table->LoadRecord(recno, true, b.Get(), &err));
  ASSERT_TRUE(seen) << err;
  EXPECT_EQ(VE_OK, err) << "a refused lock is not an error";
  EXPECT_TRUE(seen->IsReadOnly());
  EXPECT_FALSE(seen->GetFieldValue(1, true, &err));
  EXPECT_EQ(DBZkError(kErrRecordReadOnly), err);
  EXPECT_FALSE(seen->Save(&err));
  EXPECT_EQ(DBZkError(kErrRecordReadOnly), err);
  EXPECT_EQ(DBZkError(kErrRecordNotDeleted), table->DeleteRecord(recno, b.Get()));
  EXPECT_EQ(DBZkError(kErrRecordNotDeleted), table->Truncate(b.Get(), nullptr));

  int32_t state = -1;
  mosa::VValueBag* bag = nullptr;
  ASSERT_EQ(VE_OK, table->GetLockInfo(recno, b.Get(), &state, &bag));
  EXPECT_EQ(kLockByOther, state);
  EXPECT_EQ("Worker", Attr(bag, "task_name"));
  ASSERT_EQ(VE_OK, table->GetLockInfo(recno, a.Get(), &state, &bag));
  EXPECT_EQ(kLockBySelf, state);
  Ref<mosa::VValueBag> own(bag);

  held = Ref<CDBZkRecord>();  // the last record object of the holder goes: the lock goes
  ASSERT_EQ(VE_OK, table->GetLockInfo(recno, b.Get(), &state, &bag));
  EXPECT_EQ(kLockNone, state);
  EXPECT_FALSE(bag);
  EXPECT_EQ(VE_OK, Update(b.Get(), recno, 2));
}

TEST_F(Txn, CancellingTheInnerLevelRestoresRowsAndValidatingTheOuterKeepsThem) {
  int32_t keep = Insert(a.Get(), 10), change = Insert(a.Get(), 20), drop = Insert(a.Get(), 30);
  int32_t untouched = Insert(a.Get(), 70);
  ASSERT_EQ(VE_OK, a->StartTransaction());
  int32_t outerNew = Insert(a.Get(), 40);
  ASSERT_EQ(VE_OK, Update(a.Get(), change, 21));
  ASSERT_EQ(VE_OK, table->DeleteRecord(drop, a.Get()));
  const std::map<int32_t, int64_t> afterOuter{{keep, 10}, {change, 21}, {untouched, 70}, {outerNew, 40}};
  EXPECT_EQ(afterOuter, Contents());

  ASSERT_EQ(VE_OK, a->StartTransaction());
  EXPECT_EQ(2, a->GetTransactionLevel());
  int32_t innerNew = Insert(a.Get(), 50);
  ASSERT_EQ(VE_OK, Update(a.Get(), change, 22));
  ASSERT_EQ(VE_OK, Update(a.Get(), change, 23));
  ASSERT_EQ(VE_OK, Update(a.Get(), outerNew, 41));
  ASSERT_EQ(VE_OK, table->DeleteRecord(keep, a.Get()));
  ASSERT_EQ(VE_OK, a->CancelTransaction());
  EXPECT_EQ(1, a->GetTransactionLevel());
  EXPECT_EQ(afterOuter, Contents());

  // Rows written in the open transaction stay locked for others, even with no record object left.
  EXPECT_EQ(DBZkError(kErrLocked), Update(b.Get(), change, 99));
  EXPECT_EQ(DBZkError(kErrRecordNotDeleted), table->DeleteRecord(outerNew, b.Get()));
  EXPECT_EQ(DBZkError(kErrLocked), Update(b.Get(), keep, 99)) << "held to the end, though its level was cancelled";
  EXPECT_EQ(VE_OK, Update(b.Get(), untouched, 71)) << "an untouched row is free";

  ASSERT_EQ(VE_OK, a->ValidateTransaction());
  EXPECT_EQ(0, a->GetTransactionLevel());
  EXPECT_EQ(DBZkError(kErrTransaction), a->ValidateTransaction());
  EXPECT_EQ(VE_OK, Update(b.Get(), change, 24)) << "validation releases the locks";
  EXPECT_EQ(VE_OK, Update(b.Get(), keep, 11));
  const std::map<int32_t, int64_t> committed{{keep, 11}, {change, 24}, {untouched, 71}, {outerNew, 40}};
  EXPECT_EQ(committed, Contents());
  Close();
  Open(false);
  EXPECT_EQ(committed, Contents());
  // The numbers given inside the cancelled level stay used.
  EXPECT_GT(Insert(a.Get(), 60), innerNew);
}

TEST_F(Txn, CancellingTheOuterLevelRestoresEverythingAndAContextEndingCancels) {
  int32_t r1 = Insert(a.Get(), 1), r2 = Insert(a.Get(), 2);
  const std::map<int32_t, int64_t> before{{r1, 1}, {r2, 2}};
  ASSERT_EQ(VE_OK, a->StartTransaction());
  ASSERT_EQ(VE_OK, a->StartTransaction());
  ASSERT_EQ(VE_OK, Update(a.Get(), r1, 100));
  ASSERT_EQ(VE_OK, a->ValidateTransaction());  // inner changes now belong to the outer level
  ASSERT_EQ(VE_OK, table->DeleteRecord(r2, a.Get()));
  Insert(a.Get(), 3);
  ASSERT_EQ(VE_OK, a->CancelTransaction());
  EXPECT_EQ(before, Contents());
  EXPECT_EQ(DBZkError(kErrTransaction), a->CancelTransaction());

  ASSERT_EQ(VE_OK, b->StartTransaction());
  ASSERT_EQ(VE_OK, Update(b.Get(), r1, 7));
  b = Ref<CDBZkBaseContext>();  // a context that ends cancels what it left open
  EXPECT_EQ(before, Contents());
  EXPECT_EQ(VE_OK, Update(a.Get(), r1, 8)) << "and frees its locks";
}

TEST_F(Txn, LeftoverUndoOfAKilledProcessIsRolledBackAtOpen) {
  int32_t r1 = Insert(a.Get(), 1), r2 = Insert(a.Get(), 2), r3 = Insert(a.Get(), 3);
  const std::map<int32_t, int64_t> before{{r1, 1}, {r2, 2}, {r3, 3}};
  Close();

  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    Open(false);
    bool ok = a->StartTransaction() == VE_OK && Update(a.Get(), r1, 100) == VE_OK &&
              table->DeleteRecord(r2, a.Get()) == VE_OK && a->StartTransaction() == VE_OK &&
              Update(a.Get(), r3, 300) == VE_OK;
    Insert(a.Get(), 4);
    char c = ok ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    for (int i = 0; i < 3000; ++i) usleep(10000);  // waits to be killed, bounded
    _exit(3);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  close(ready[0]);
  EXPECT_EQ('y', c);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status));

  Open(false);
  EXPECT_EQ(before, Contents());
  EXPECT_EQ(4, Insert(a.Get(), 5)) << "the number the killed process used is not given again";
  Close();
  Open(false);
  EXPECT_EQ(4u, Contents().size()) << "recovery ran once";
}

}  // namespace
}  // namespace dbmg::test

#include "platform/mosa/core/VErrorBase.h"

namespace dbmg::test {
namespace {

TEST_F(Txn, FailuresArePushedOnTheTaskErrorContextAndARefusedLockIsNot) {
  int32_t recno = Insert(a.Get(), 1);
  VError err = VE_OK;
  Ref<CDBZkRecord> held(table->LoadRecord(recno, true, a.Get(), &err));
  mosa::StErrorContextInstaller errors(false);
  Ref<CDBZkRecord> seen(table->LoadRecord(recno, true, b.Get(), &err));
  ASSERT_TRUE(seen);
  EXPECT_TRUE(errors.GetContext()->IsEmpty());
  EXPECT_FALSE(seen->Save());
  EXPECT_EQ(DBZkError(kErrRecordReadOnly), errors.GetLastError());
  EXPECT_FALSE(Ref<CDBZkRecord>(table->LoadRecord(recno + 50, false, b.Get(), nullptr)));
  EXPECT_EQ(DBZkError(kErrRecordNotFound), GetLastDBZkError());
  EXPECT_EQ(2u, errors.GetContext()->GetErrorCount());
}

}  // namespace
}  // namespace dbmg::test
