// The journal: its reader against damaged files, journaled writes, integration, crashes and the
// backup hold.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/dbmg/core/DBZkJournal.h"
#include "platform/dbmg/tests/DBZkTestSupport.h"
#include "platform/mosa/ipc/IFiberScheduler.h"
#include "platform/mosa/ipc/VTask.h"

namespace dbmg::test {
namespace {

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

struct Jrn : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  Ref<CDBZkBase> base;
  Ref<CDBZkTable> table;
  Ref<CDBZkBaseContext> a, b;

  void SetUp() override {
    VError err = VE_OK;
    base = Ref<CDBZkBase>(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
    ASSERT_TRUE(base) << err;
    table = Ref<CDBZkTable>(base->CreateTable(u"T", &err));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"v", VK_LONG8, 0, 0, &err)));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"s", VK_TEXT, 0, 0, &err)));
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
    Close();
    // A copy of the structure for bases over copies of the data.
    std::filesystem::copy_file(dir.File("s.ZkB"), dir.File("c.ZkB"));
    Open("s");
    ASSERT_EQ(VE_OK, base->OpenJournal(dir.File("j.journal")));
  }
  void Open(const std::string& name, const std::string& data = "") {
    Close();
    VError err = VE_OK;
    base = Ref<CDBZkBase>(mgr->OpenBase(dir.File(name + ".ZkB"), 0, &err, true));
    ASSERT_TRUE(base) << err;
    ASSERT_EQ(VE_OK, base->OpenData(dir.File((data.empty() ? name : data) + ".ZkD"), true));
    table = Ref<CDBZkTable>(base->RetainNthTable(1));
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
    return InsertNumbered(table.Get(), ctx, v, &err);
  }
  VError Update(CDBZkBaseContext* ctx, int32_t recno, int64_t v) { return UpdateNumbered(table.Get(), ctx, recno, v); }
  // Every record of the table with its values, in record number order.
  std::string Dump() { return DumpOf(table.Get(), a.Get()); }
  static std::string DumpOf(CDBZkTable* table, CDBZkBaseContext* ctx) {
    VError err = VE_OK;
    Ref<CDBZkSelection> all(table->SelectAllRecords(ctx, &err));
    std::ostringstream out;
    for (int64_t i = 1; all && i <= all->Count(); ++i) {
      Ref<CDBZkRecord> r(all->LoadRecordAt(i, false, ctx, &err));
      if (!r) continue;
      const int64_t v = V(r->GetFieldValue(1, false))->GetLong8();
      std::u16string s = Text(r->GetFieldValue(2, false));
      out << r->GetRecordNumber() << '=' << v << ':' << std::string(s.begin(), s.end()) << ';';
    }
    return out.str();
  }
  uint64_t JournalLast(const std::string& path) {
    Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
    EXPECT_EQ(VE_OK, r->Open(path));
    return r->LastOperation();
  }
  // A copy of the data as it stands, taken under a hold.
  void Snapshot(const std::string& name) {
    ASSERT_EQ(VE_OK, base->HoldForBackup());
    ASSERT_EQ(VE_OK, base->CopyDataTo(dir.File(name + ".ZkD"), nullptr));
    ASSERT_EQ(VE_OK, base->ReleaseHold());
  }
  // Opens a copy over the copied structure and integrates the live journal (up to upTo).
  VError IntegrateInto(const std::string& copy, uint64_t upTo = 0, const std::string& cut = "") {
    Open("c", copy);
    Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
    VError e = r->Open(dir.File("j.journal"));
    if (e != VE_OK) return e;
    return base->IntegrateJournal(r.Get(), upTo, nullptr, cut);
  }
};

TEST_F(Jrn, EveryCommitLeavesTheDataAtTheJournalsLastOperation) {
  const std::string j = dir.File("j.journal");
  struct stat sb;
  ASSERT_EQ(0, ::stat(j.c_str(), &sb));
  EXPECT_EQ(0600u, sb.st_mode & 0777);
  int32_t r1 = Insert(a.Get(), 1);
  EXPECT_EQ(JournalLast(j), base->GetLastOperationMark());
  EXPECT_EQ(1u, base->GetLastOperationMark());
  ASSERT_EQ(VE_OK, a->StartTransaction());
  Insert(a.Get(), 2);
  ASSERT_EQ(VE_OK, a->StartTransaction());
  ASSERT_EQ(VE_OK, Update(a.Get(), r1, 10));
  ASSERT_EQ(VE_OK, a->CancelTransaction());
  Insert(b.Get(), 3);  // another context's write commits on its own meanwhile
  EXPECT_EQ(JournalLast(j), base->GetLastOperationMark());
  ASSERT_EQ(VE_OK, a->ValidateTransaction());
  EXPECT_EQ(JournalLast(j), base->GetLastOperationMark());
  ASSERT_EQ(VE_OK, table->DeleteRecord(r1, b.Get()));
  EXPECT_EQ(JournalLast(j), base->GetLastOperationMark());
  ASSERT_EQ(VE_OK, table->Truncate(b.Get(), nullptr));
  EXPECT_EQ(JournalLast(j), base->GetLastOperationMark());
  // The operations read back with their bag.
  Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
  ASSERT_EQ(VE_OK, r->Open(j));
  EXPECT_TRUE(r->BelongsTo(base->GetDataUUID()));
  EXPECT_EQ(1u, r->GetHeader().sequence);
  DBZkJournalOperation op;
  ASSERT_EQ(VE_OK, r->GetOperation(1, &op));
  EXPECT_EQ(kJournalCreate, op.kind);
  EXPECT_EQ(table->GetUUID(), op.table);
  EXPECT_EQ(r1, op.recno);
  EXPECT_EQ("1", Attr(r->RetainOperationBag(1), "operation"));
  EXPECT_EQ("", Attr(r->RetainOperationBag(1), "user_name"));
  EXPECT_EQ(nullptr, r->RetainOperationBag(r->CountOperations() + 1));
}

TEST_F(Jrn, ReaderStopsAtTheFirstBadFrame) {
  for (int v = 0; v < 5; ++v) Insert(a.Get(), v);
  Close();
  const std::string j = dir.File("j.journal");
  const std::vector<uint8_t> good = ReadFileBytes(j);
  Ref<CDBZkJournalReader> whole(new CDBZkJournalReader());
  ASSERT_EQ(VE_OK, whole->Open(j));
  ASSERT_EQ(5, whole->CountOperations());
  const size_t frame = (good.size() - kJournalHeaderSize) / 5;  // frames of equal size here
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int64_t count;  // -1: not a journal
  };
  const Case cases[] = {
      {"torn tail", [&](auto& b) { b.resize(b.size() - 3); }, 4},
      {"bad CRC in frame 3", [&](auto& b) { b[kJournalHeaderSize + 2 * frame + 20] ^= 0x40; }, 2},
      {"huge length in frame 2", [&](auto& b) { b[kJournalHeaderSize + frame + 3] = 0x7F; }, 1},
      {"garbage after the end", [&](auto& b) { b.insert(b.end(), 11, 0xEE); }, 5},
      {"header only", [&](auto& b) { b.resize(kJournalHeaderSize); }, 0},
      {"damaged header", [&](auto& b) { b[13] ^= 1; }, -1},
      {"short file", [&](auto& b) { b.resize(10); }, -1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
    VError e = r->OpenBytes(bytes.data(), bytes.size());
    if (c.count < 0) {
      EXPECT_EQ(DBZkError(kErrJournalUnusable), e) << c.what;
      continue;
    }
    ASSERT_EQ(VE_OK, e) << c.what;
    EXPECT_EQ(c.count, r->CountOperations()) << c.what;
    EXPECT_EQ(uint64_t(c.count), r->LastOperation()) << c.what;
  }
  // A writer continuing a torn journal cuts the tail and numbers on from the last valid operation.
  std::vector<uint8_t> torn = good;
  torn.resize(torn.size() - 3);
  WriteFileBytes(j, torn);
  Open("s");
  EXPECT_EQ(DBZkError(kErrJournalUnusable), base->OpenJournal(j));  // the data has operation 5, the journal 4
}

TEST_F(Jrn, AnotherDataFilesJournalIsRefused) {
  Insert(a.Get(), 1);
  Close();
  VError err = VE_OK;
  Ref<CDBZkBase> other(mgr->OpenBase(dir.File("c.ZkB"), 0, &err, true));
  ASSERT_TRUE(other);
  ASSERT_EQ(VE_OK, other->CreateData(dir.File("o.ZkD"), 0));
  EXPECT_EQ(DBZkError(kErrJournalOtherData), other->OpenJournal(dir.File("j.journal")));
  Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
  ASSERT_EQ(VE_OK, r->Open(dir.File("j.journal")));
  EXPECT_EQ(DBZkError(kErrJournalOtherData), other->IntegrateJournal(r.Get(), 0, nullptr));
}

TEST_F(Jrn, IntegrationReplaysCommittedWorkOnly) {
  Snapshot("copy");
  // A random workload of two contexts: nested transactions, a fifth of them cancelled.
  std::mt19937 rng(7);
  std::vector<int32_t> live;
  CDBZkBaseContext* ctxs[2] = {a.Get(), b.Get()};
  int ops = 0;
  while (ops < 10000) {
    CDBZkBaseContext* ctx = ctxs[rng() % 2];
    const bool txn = rng() % 3 != 0;
    if (txn) ASSERT_EQ(VE_OK, ctx->StartTransaction());
    const int n = 1 + int(rng() % 8);
    for (int k = 0; k < n; ++k, ++ops) {
      const unsigned what = rng() % 10;
      if (what < 5 || live.empty()) {
        int32_t r = Insert(ctx, int64_t(rng() % 1000));
        if (r >= 0) live.push_back(r);
      } else if (what < 9) {
        Update(ctx, live[rng() % live.size()], int64_t(rng() % 1000));
      } else {
        size_t i = rng() % live.size();
        if (table->DeleteRecord(live[i], ctx) == VE_OK) live.erase(live.begin() + long(i));
      }
    }
    if (txn) {
      const bool cancel = rng() % 5 == 0;
      ASSERT_EQ(VE_OK, cancel ? ctx->CancelTransaction() : ctx->ValidateTransaction());
      if (cancel) {  // the numbers of records that no longer exist go
        std::vector<int32_t> still;
        for (int32_t r : live) {
          VError e = VE_OK;
          if (Ref<CDBZkRecord>(table->LoadRecord(r, false, ctx, &e))) still.push_back(r);
        }
        live.swap(still);
      }
    }
  }
  VError err = VE_OK;
  Ref<CDBZkSequence> seq(table->RetainSequence(&err));
  ASSERT_TRUE(seq);
  for (int k = 0; k < 3; ++k) seq->GetNextValue(a.Get(), &err);
  const std::string liveDump = Dump();
  // A transaction still open when the journal is read never reaches the copy.
  ASSERT_EQ(VE_OK, a->StartTransaction());
  ASSERT_GE(Insert(a.Get(), 424242), 0);
  const uint64_t last = JournalLast(dir.File("j.journal"));
  Ref<CDBZkBase> copy(mgr->OpenBase(dir.File("c.ZkB"), 0, &err, true));
  ASSERT_TRUE(copy) << err;
  ASSERT_EQ(VE_OK, copy->OpenData(dir.File("copy.ZkD"), true));
  Ref<CDBZkTable> copyTable(copy->RetainNthTable(1));
  Ref<CDBZkBaseContext> copyCtx(copy->NewContext(nullptr));
  for (int time = 0; time < 2; ++time) {  // twice: the same
    Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
    ASSERT_EQ(VE_OK, r->Open(dir.File("j.journal")));
    ASSERT_EQ(VE_OK, copy->IntegrateJournal(r.Get(), 0, nullptr));
    EXPECT_EQ(liveDump, DumpOf(copyTable.Get(), copyCtx.Get()));
    EXPECT_EQ(last, copy->GetLastOperationMark());
  }
  // The table's sequence goes on from where the live one is.
  Ref<CDBZkSequence> copySeq(copyTable->RetainSequence(&err));
  EXPECT_EQ(seq->GetNextValue(a.Get(), &err), copySeq->GetNextValue(copyCtx.Get(), &err));
  ASSERT_EQ(VE_OK, a->ValidateTransaction());
}

TEST_F(Jrn, IntegratingUpToNStaysAtNAfterReopening) {
  Snapshot("copy");
  for (int v = 0; v < 20; ++v) Insert(a.Get(), v);
  ASSERT_EQ(VE_OK, base->CloseJournal(false));
  std::filesystem::copy_file(dir.File("j.journal"), dir.File("k.journal"));
  ASSERT_EQ(VE_OK, IntegrateInto("copy", 12));
  const std::string at12 = Dump();
  EXPECT_EQ(12u, base->GetLastOperationMark());
  EXPECT_EQ(12u, std::count(at12.begin(), at12.end(), ';'));
  // Integrating the same journal up to 12 and cutting it: reopened, the data keeps to 12 and the
  // journal goes on from there.
  Open("c", "copy");
  Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
  ASSERT_EQ(VE_OK, r->Open(dir.File("k.journal")));
  ASSERT_EQ(VE_OK, base->IntegrateJournal(r.Get(), 12, nullptr, dir.File("k.journal")));
  Open("c", "copy");
  EXPECT_EQ(12u, base->GetLastOperationMark());
  EXPECT_EQ(at12, Dump());
  EXPECT_EQ(VE_OK, base->OpenJournal(dir.File("k.journal")));
  EXPECT_EQ(12u, JournalLast(dir.File("k.journal")));
}

// The crash points of a journaled write, each where a helper process is killed; then the data is
// reopened: the journal is ahead of it unless the data committed, and integration reaches its end.
TEST_F(Jrn, KilledAtEachCrashPoint) {
  struct Case {
    const char* point;
    bool transaction;
    bool ahead;
  };
  const Case cases[] = {
      {"frame-written", false, true}, {"frame-synced", false, true}, {"data-committed", false, false},
      {"frame-synced", true, true},   {"data-committed", true, false},
  };
  Insert(a.Get(), 1);
  Close();
  int64_t value = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + (c.transaction ? " in a transaction" : ""));
    ++value;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Open("s");
      if (base->OpenJournal(dir.File("j.journal")) != VE_OK) _exit(2);
      if (c.transaction && a->StartTransaction() != VE_OK) _exit(2);
      if (c.transaction && Insert(a.Get(), value * 10) < 0) _exit(2);
      DBZkJournalFaults::SetCrashPoint(c.point);
      if (c.transaction) a->ValidateTransaction();
      else Insert(a.Get(), value);
      _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    Open("s");
    VError e = base->OpenJournal(dir.File("j.journal"));
    const std::string expect = "=" + std::to_string(c.transaction ? value * 10 : value) + ":";
    if (c.ahead) {
      EXPECT_EQ(DBZkError(kErrJournalAhead), e);
      EXPECT_EQ(std::string::npos, Dump().find(expect));
      Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
      ASSERT_EQ(VE_OK, r->Open(dir.File("j.journal")));
      ASSERT_EQ(VE_OK, base->IntegrateJournal(r.Get(), 0, nullptr));
      EXPECT_EQ(r->LastOperation(), base->GetLastOperationMark());
      EXPECT_EQ(VE_OK, base->OpenJournal(dir.File("j.journal")));
    } else {
      EXPECT_EQ(VE_OK, e);
    }
    EXPECT_NE(std::string::npos, Dump().find(expect));
    Close();
  }
  // A transaction open at the kill never appears, in the data or through the journal.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Open("s");
    if (base->OpenJournal(dir.File("j.journal")) != VE_OK) _exit(2);
    a->StartTransaction();
    Insert(a.Get(), 777);
    Insert(b.Get(), 778);  // another context's write commits the open transaction's rows with their undo
    DBZkJournalFaults::SetCrashPoint("frame-written");
    Insert(a.Get(), 779);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  Open("s");
  Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
  ASSERT_EQ(VE_OK, r->Open(dir.File("j.journal")));
  ASSERT_EQ(VE_OK, base->IntegrateJournal(r.Get(), 0, nullptr));
  const std::string d = Dump();
  EXPECT_EQ(std::string::npos, d.find("=777:"));
  EXPECT_EQ(std::string::npos, d.find("=779:"));
  EXPECT_NE(std::string::npos, d.find("=778:"));
}

TEST_F(Jrn, AFailedJournalWriteOrSyncLeavesTheDataAsItWas) {
  Insert(a.Get(), 1);
  const std::string before = Dump();
  for (int which = 0; which < 2; ++which) {
    if (which == 0) DBZkJournalFaults::FailWriteAt(1);
    else DBZkJournalFaults::FailSyncAt(1);
    EXPECT_EQ(-1, Insert(a.Get(), 2));
    DBZkJournalFaults::FailWriteAt(0);
    DBZkJournalFaults::FailSyncAt(0);
    EXPECT_EQ(before, Dump());
    EXPECT_EQ(JournalLast(dir.File("j.journal")), base->GetLastOperationMark());
  }
  EXPECT_GE(Insert(a.Get(), 3), 0);
  EXPECT_EQ(JournalLast(dir.File("j.journal")), base->GetLastOperationMark());
}

TEST_F(Jrn, HeldBaseLetsReadsGoAndWritesWait) {
  const int32_t r1 = Insert(a.Get(), 5);
  ASSERT_EQ(VE_OK, base->HoldForBackup());
  const std::string held = Dump();
  std::atomic<int> state{0};
  std::thread writer([&] {
    state = 1;
    Update(b.Get(), r1, 6);  // waits for the release
    state = 2;
  });
  while (state.load() == 0) std::this_thread::yield();
  VError err = VE_OK;
  Ref<CDBZkRecord> r(table->LoadRecord(r1, false, a.Get(), &err));  // answers while held
  ASSERT_TRUE(r);
  ASSERT_EQ(VE_OK, base->CopyDataTo(dir.File("copy.ZkD"), nullptr));
  EXPECT_EQ(1, state.load());  // the writer cannot be past its wait while held
  ASSERT_EQ(VE_OK, base->ReleaseHold());
  writer.join();
  EXPECT_EQ(2, state.load());
  EXPECT_EQ(DBZkError(kErrTransaction), base->ReleaseHold());
  const std::string after = Dump();
  EXPECT_NE(held, after);
  // The copy opens and holds the state of the hold, record for record.
  Open("c", "copy");
  EXPECT_EQ(held, Dump());
  struct stat sb;
  ASSERT_EQ(0, ::stat(dir.File("copy.ZkD").c_str(), &sb));
  EXPECT_EQ(0600u, sb.st_mode & 0777);
}

// Fibers on the main thread, each run once per pass by the main task; a fiber's yield goes back
// to the main task.
class JrnFibers : public mosa::IFiberScheduler {
public:
  struct Fiber {
    std::function<void()> body;
    mosa::VRefPtr<mosa::VTask> task;
  };
  static int32_t Run(mosa::VTask* t) {
    reinterpret_cast<Fiber*>(t->GetKindData())->body();
    return 0;
  }
  void Add(Fiber* f) {
    f->task = mosa::VRefPtr<mosa::VTask>(new mosa::VTask(nullptr, 512 * 1024, mosa::eTaskStyleFiber, Run));
    f->task->SetKindData(reinterpret_cast<intptr_t>(f));
    fFibers.push_back(f);
  }
  bool RunAll(int passes) {
    for (int p = 0; p < passes; ++p) {
      bool alive = false;
      for (Fiber* f : fFibers) {
        if (f->task->GetState() == mosa::eTaskStateDead) continue;
        alive = true;
        if (f->task->GetState() == mosa::eTaskStateNone) f->task->Run();  // runs to its first yield
        else mosa::VTaskMgr::Get()->YieldToFiber(f->task.Get());
      }
      if (!alive) return true;
    }
    return false;
  }
  void YieldIfDue() override { Yield(); }
  void Yield() override {
    if (mosa::VTask::GetCurrent()->IsFiber()) mosa::VTaskMgr::Get()->YieldToFiber(mosa::VTask::GetMain());
  }
  void WaitFlag(int32_t*, int32_t) override { Yield(); }
  void WaitFlagWithTimeout(int32_t*, int32_t, int32_t) override { Yield(); }
  void EnableSwitching(bool) override {}
  void DrawPendingUpdates() override {}
  void EnableCurrentProcessDrawing(bool) override {}
  void DeferWindowUpdate(WindowRef) override {}
  void SetRunLoopPolling(bool) override {}
  bool IsOffMainTask() override { return mosa::VTask::GetCurrent() != mosa::VTask::GetMain(); }
  void EnableMessageHandling(bool) override {}

private:
  std::vector<Fiber*> fFibers;
};

// The same between two language processes (fibers): the writer yields while it waits.
TEST_F(Jrn, HeldBaseMakesAWritingFiberYield) {
  const int32_t r1 = Insert(a.Get(), 5);
  JrnFibers* scheduler = new JrnFibers();
  mosa::VTaskMgr::Get()->SetFiberScheduler(scheduler);
  int state = 0;
  bool readWhileHeld = false, waitedWhileHeld = false;
  JrnFibers::Fiber backup{[&] {
    ASSERT_EQ(VE_OK, base->HoldForBackup());
    for (int k = 0; k < 5; ++k) {
      scheduler->Yield();
      VError err = VE_OK;
      readWhileHeld = Ref<CDBZkRecord>(table->LoadRecord(r1, false, a.Get(), &err)).Get() != nullptr;
      waitedWhileHeld = state == 1;
    }
    ASSERT_EQ(VE_OK, base->ReleaseHold());
  }};
  JrnFibers::Fiber writer{[&] {
    state = 1;
    EXPECT_EQ(VE_OK, Update(b.Get(), r1, 6));
    state = 2;
  }};
  scheduler->Add(&backup);
  scheduler->Add(&writer);
  EXPECT_TRUE(scheduler->RunAll(100));
  mosa::VTaskMgr::Get()->SetFiberScheduler(nullptr);
  scheduler->Release();
  EXPECT_TRUE(readWhileHeld);
  EXPECT_TRUE(waitedWhileHeld);
  EXPECT_EQ(2, state);
  EXPECT_NE(std::string::npos, Dump().find("=6:"));
}

TEST_F(Jrn, ATransactionOpenAcrossAJournalSwitchGoesOnInTheNewJournal) {
  ASSERT_EQ(VE_OK, a->StartTransaction());
  ASSERT_GE(Insert(a.Get(), 900), 0);
  ASSERT_EQ(VE_OK, a->StartTransaction());
  ASSERT_GE(Insert(a.Get(), 800), 0);
  ASSERT_EQ(VE_OK, a->CancelTransaction());  // an inner level cancelled before the switch
  ASSERT_EQ(VE_OK, base->SetJournalFile(dir.File("j2.journal")));
  EXPECT_EQ(JournalLast(dir.File("j2.journal")), base->GetLastOperationMark());
  Snapshot("copy");
  ASSERT_GE(Insert(a.Get(), 901), 0);
  ASSERT_EQ(VE_OK, a->ValidateTransaction());
  EXPECT_EQ(JournalLast(dir.File("j2.journal")), base->GetLastOperationMark());
  const std::string live = Dump();
  Open("c", "copy");
  Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
  ASSERT_EQ(VE_OK, r->Open(dir.File("j2.journal")));
  ASSERT_EQ(VE_OK, base->IntegrateJournal(r.Get(), 0, nullptr));
  EXPECT_EQ(live, Dump());
  EXPECT_NE(std::string::npos, live.find("=900:"));
  EXPECT_EQ(std::string::npos, live.find("=800:"));
}

TEST_F(Jrn, DescriptorsFolderAndMarks) {
  Insert(a.Get(), 1);
  auto fds = base->GetOpenDescriptors();
  bool data = false, journal = false;
  for (const auto& kv : fds) {
    data |= kv.first == dir.File("s.ZkD");
    journal |= kv.first == dir.File("j.journal");
  }
  EXPECT_TRUE(data);
  EXPECT_TRUE(journal);
  EXPECT_EQ(dir.File("ExternalData"), base->GetExternalDataFolder());
  EXPECT_EQ(0u, base->GetBackupOperationMark());
  ASSERT_EQ(VE_OK, base->SetBackupOperationMark(base->GetLastOperationMark()));
  EXPECT_EQ(1u, base->GetBackupOperationMark());
  EXPECT_EQ(dir.File("j.journal"), base->GetJournalPath());
  ASSERT_EQ(VE_OK, base->SetJournalFile(""));
  EXPECT_FALSE(base->IsJournalOpen());
  EXPECT_EQ("", base->GetJournalPath());
  // A second journal continues the sequence.
  ASSERT_EQ(VE_OK, base->SetJournalFile(dir.File("j2.journal")));
  Ref<CDBZkJournalReader> r(new CDBZkJournalReader());
  ASSERT_EQ(VE_OK, r->Open(dir.File("j2.journal")));
  EXPECT_EQ(2u, r->GetHeader().sequence);
  EXPECT_EQ(1u, r->GetHeader().before);
}

}  // namespace
}  // namespace dbmg::test
