// Record locks between contexts, nested transactions and the undo log after a killed process.
#include <signal.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dbmg/sqlite/DBZkSqliteStore.h"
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
    int32_t recno = InsertNumbered(table.Get(), ctx, v, &err);
    EXPECT_GE(recno, 0) << err;
    return recno;
  }
  VError Update(CDBZkBaseContext* ctx, int32_t recno, int64_t v) { return UpdateNumbered(table.Get(), ctx, recno, v); }
  // Runs work on the base in a child process that is killed once work is done (its files left as
  // they are then); answers work's answer, or -2 when the child did not report.
  template <class Work>
  int32_t RunAndKill(Work work) {
    int ready[2];
    if (pipe(ready) != 0) return -2;
    pid_t child = fork();
    if (child < 0) return -2;
    if (child == 0) {
      close(ready[0]);
      Open(false);
      int32_t out = work();
      if (write(ready[1], &out, sizeof out) != sizeof out) _exit(2);
      for (int i = 0; i < 3000; ++i) usleep(10000);  // waits to be killed, bounded
      _exit(3);
    }
    close(ready[1]);
    int32_t out = -2;
    if (read(ready[0], &out, sizeof out) != sizeof out) out = -2;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status));
    return out;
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

  int32_t ok = RunAndKill([&] {
    bool done = a->StartTransaction() == VE_OK && Update(a.Get(), r1, 100) == VE_OK &&
                table->DeleteRecord(r2, a.Get()) == VE_OK && a->StartTransaction() == VE_OK &&
                Update(a.Get(), r3, 300) == VE_OK;
    Insert(a.Get(), 4);
    return done ? 1 : 0;
  });
  EXPECT_EQ(1, ok);

  Open(false);
  EXPECT_EQ(before, Contents());
  EXPECT_EQ(4, Insert(a.Get(), 5)) << "the number the killed process used is not given again";
  Close();
  Open(false);
  EXPECT_EQ(4u, Contents().size()) << "recovery ran once";
}

// Saves inside a transaction share one backend transaction: whatever the process dies at, the
// transaction is there whole or not at all.
TEST_F(Txn, AKillAtAnyStatementOfATransactionLeavesNoneOrAllOfIt) {
  std::vector<int32_t> rows;
  for (int64_t v = 1; v <= 4; ++v) rows.push_back(Insert(a.Get(), v));
  Close();
  auto work = [&] {
    bool ok = a->StartTransaction() == VE_OK;
    for (int64_t v = 10; v < 20; ++v) ok = ok && Insert(a.Get(), v) >= 0;  // number reservations between
    ok = ok && Update(a.Get(), rows[0], 100) == VE_OK && table->DeleteRecord(rows[1], a.Get()) == VE_OK;
    ok = ok && a->StartTransaction() == VE_OK && Update(a.Get(), rows[2], 300) == VE_OK && Insert(a.Get(), 30) >= 0;
    ok = ok && a->ValidateTransaction() == VE_OK;
    ok = ok && a->StartTransaction() == VE_OK && Update(a.Get(), rows[3], 400) == VE_OK;
    ok = ok && a->CancelTransaction() == VE_OK && a->ValidateTransaction() == VE_OK;
    return ok;
  };
  TempFolder origin;
  for (const char* f : {"s.ZkB", "s.ZkD"}) std::filesystem::copy_file(dir.File(f), origin.File(f));
  auto restore = [&] {
    for (const char* f : {"s.ZkB", "s.ZkD"}) {
      std::filesystem::copy_file(origin.File(f), dir.File(f), std::filesystem::copy_options::overwrite_existing);
    }
    for (const char* f : {"s.ZkB-wal", "s.ZkD-wal", "s.ZkB-shm", "s.ZkD-shm"}) std::filesystem::remove(dir.File(f));
  };
  DBZkSqliteStore::KillAtStatement(0);  // counts the statements of stores opened from now on
  Open(false);
  const std::map<int32_t, int64_t> before = Contents();
  DBZkSqliteStore::KillAtStatement(0);
  ASSERT_TRUE(work());
  const int64_t statements = DBZkSqliteStore::StatementsRun();
  const std::map<int32_t, int64_t> after = Contents();
  ASSERT_EQ(before.size() + 10, after.size());
  ASSERT_GT(statements, 20);
  Close();
  for (int64_t n = 1; n <= statements; ++n) {
    SCOPED_TRACE("killed at statement " + std::to_string(n));
    restore();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Open(false);
      DBZkSqliteStore::KillAtStatement(n);
      work();
      _exit(3);  // not reached: the seam kills first
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    DBZkSqliteStore::KillAtStatement(0);
    Open(false);
    std::map<int32_t, int64_t> state = Contents();
    EXPECT_TRUE(state == before || state == after) << state.size();
    Close();
  }
}

TEST_F(Txn, AKillInsideAnOpenTransactionLeavesNoneOfItsSaves) {
  std::vector<int32_t> rows;
  for (int64_t v = 1; v <= 3; ++v) rows.push_back(Insert(a.Get(), v));
  const std::map<int32_t, int64_t> before = Contents();
  Close();
  int32_t last = RunAndKill([&] {
    int32_t latest = -1;
    bool ok = a->StartTransaction() == VE_OK;
    for (int64_t v = 0; v < 300 && ok; ++v) ok = (latest = Insert(a.Get(), 1000 + v)) >= 0;
    ok = ok && Update(a.Get(), rows[0], 100) == VE_OK && table->DeleteRecord(rows[1], a.Get()) == VE_OK;
    ok = ok && a->StartTransaction() == VE_OK && Update(a.Get(), rows[2], 300) == VE_OK;
    for (int64_t v = 0; v < 20 && ok; ++v) ok = (latest = Insert(a.Get(), 2000 + v)) >= 0;
    ok = ok && a->ValidateTransaction() == VE_OK;  // the outer level stays open
    return ok ? latest : -1;
  });
  ASSERT_GT(last, 0);

  Open(false);
  EXPECT_EQ(before, Contents());
  EXPECT_GT(Insert(a.Get(), 5), last) << "the numbers the killed process used are not given again";
}

// Savepoints cancel a level alone while nothing else wrote; once another context wrote between,
// the undo entries do it, and the other context's writes stay.
TEST_F(Txn, NestedLevelsCancelAndValidateWithAndWithoutOtherWritersBetween) {
  struct Case {
    const char* label;
    bool otherWritesInside;  // b writes while a's inner level is open
  };
  for (const Case& k : {Case{"alone", false}, Case{"another context writes between", true}}) {
    SCOPED_TRACE(k.label);
    Close();
    TempFolder fresh;
    for (const char* f : {"s.ZkB-wal", "s.ZkD-wal", "s.ZkB-shm", "s.ZkD-shm", "s.ZkB", "s.ZkD"}) {
      std::filesystem::remove(dir.File(f));
    }
    Open(true);
    int32_t kept = Insert(a.Get(), 1), changed = Insert(a.Get(), 2);
    ASSERT_EQ(VE_OK, a->StartTransaction());
    int32_t outerNew = Insert(a.Get(), 10);
    ASSERT_EQ(VE_OK, Update(a.Get(), changed, 20));
    ASSERT_EQ(VE_OK, a->StartTransaction());
    int32_t innerNew = Insert(a.Get(), 30);
    ASSERT_EQ(VE_OK, Update(a.Get(), changed, 21));
    int32_t other = -1;
    if (k.otherWritesInside) {
      other = Insert(b.Get(), 50);
      ASSERT_EQ(VE_OK, Update(b.Get(), kept, 11));
    }
    ASSERT_EQ(VE_OK, Update(a.Get(), outerNew, 12));
    ASSERT_EQ(VE_OK, table->DeleteRecord(kept, a.Get()));
    ASSERT_EQ(VE_OK, a->CancelTransaction());
    std::map<int32_t, int64_t> outer{{kept, k.otherWritesInside ? 11 : 1}, {changed, 20}, {outerNew, 10}};
    if (k.otherWritesInside) outer[other] = 50;
    EXPECT_EQ(outer, Contents());
    // A second inner level, validated, belongs to the outer one.
    ASSERT_EQ(VE_OK, a->StartTransaction());
    ASSERT_EQ(VE_OK, Update(a.Get(), changed, 22));
    int32_t lastNew = Insert(a.Get(), 40);
    ASSERT_EQ(VE_OK, a->ValidateTransaction());
    outer[changed] = 22;
    outer[lastNew] = 40;
    EXPECT_EQ(outer, Contents());
    ASSERT_EQ(VE_OK, a->CancelTransaction());
    std::map<int32_t, int64_t> none{{kept, k.otherWritesInside ? 11 : 1}, {changed, 2}};
    if (k.otherWritesInside) none[other] = 50;
    EXPECT_EQ(none, Contents()) << "cancelling the outer level undoes the validated inner one";
    Close();
    Open(false);
    EXPECT_EQ(none, Contents());
    EXPECT_GT(Insert(a.Get(), 60), std::max(innerNew, lastNew));
  }
}

TEST_F(Txn, AFailedSaveInsideATransactionKeepsTheSavesBeforeIt) {
  VError err = VE_OK;
  {
    Ref<CDBZkField> v(table->RetainField(1, &err));
    ASSERT_TRUE(Ref<CDBZkIndex>(table->CreateIndexOnOneField(v.Get(), 1, true, u"v", &err))) << err;
  }
  int32_t first = Insert(a.Get(), 1);
  ASSERT_EQ(VE_OK, a->StartTransaction());
  int32_t second = Insert(a.Get(), 2);
  ASSERT_EQ(VE_OK, Update(a.Get(), first, 3));
  Ref<CDBZkRecord> dup(table->NewRecord(a.Get(), &err));
  V(dup->GetFieldValue(1, true))->FromLong8(2);
  EXPECT_FALSE(dup->Save(&err));
  EXPECT_EQ(DBZkError(kErrDuplicateKey), err);
  const std::map<int32_t, int64_t> inside{{first, 3}, {second, 2}};
  EXPECT_EQ(inside, Contents());
  ASSERT_EQ(VE_OK, a->ValidateTransaction());
  dup = Ref<CDBZkRecord>();
  Close();
  Open(false);
  EXPECT_EQ(inside, Contents());
}

// Another connection to the file (a reader of the WAL) sees the committed rows only.
TEST_F(Txn, AReaderOfTheFileSeesAnOpenTransactionOnlyOnceValidated) {
  int32_t r1 = Insert(a.Get(), 1);
  auto seenByReader = [&] {
    VError err = VE_OK;
    sqlite3* db = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(dir.File("s.ZkD").c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT sum(f_1) FROM d_1", -1, &st, nullptr));
    int64_t sum = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    (void)err;
    return sum;
  };
  EXPECT_EQ(1, seenByReader());
  ASSERT_EQ(VE_OK, a->StartTransaction());
  Insert(a.Get(), 10);
  ASSERT_EQ(VE_OK, Update(a.Get(), r1, 2));
  EXPECT_EQ(1, seenByReader());
  EXPECT_EQ(12, [&] {
    int64_t sum = 0;
    for (const auto& kv : Contents()) sum += kv.second;
    return sum;
  }()) << "contexts of this base read what the transaction wrote";
  ASSERT_EQ(VE_OK, a->ValidateTransaction());
  EXPECT_EQ(12, seenByReader());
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
