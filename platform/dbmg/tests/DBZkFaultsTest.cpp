// Faults from outside: processes killed inside structure changes, second writers through other paths
// to the same file, files that are refused, a full disk, the column limit of the backend.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "platform/dbmg/sqlite/DBZkSqliteStore.h"
#include "platform/dbmg/tests/DBZkTestSupport.h"

namespace dbmg::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

// A base "s.ZkB" / "s.ZkD": table T (a long, b text) with records whose a values repeat.
void MakeBase(const TempFolder& dir) {
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
  ASSERT_TRUE(base) << err;
  Ref<CDBZkTable> t(base->CreateTable(u"T", &err));
  Ref<CDBZkField> a(t->AddField(u"a", VK_LONG, 0, 0, &err));
  Ref<CDBZkField> b(t->AddField(u"b", VK_TEXT, 0, 0, &err));
  ASSERT_TRUE(a && b) << err;
  ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  for (int i = 0; i < 6; ++i) {
    Ref<CDBZkRecord> r(t->NewRecord(ctx.Get(), &err));
    V(r->GetFieldValue(1, true))->FromLong8(i % 3);
    SetText(r->GetFieldValue(2, true), i % 2 ? u"odd" : u"even");
    ASSERT_TRUE(r->Save(&err)) << err;
  }
}

// What a base shows of its structure and records, or why it did not open.
std::string State(const TempFolder& dir) {
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
  if (!base) return "structure refused " + std::to_string(mosa::NumberFromVError(err));
  VError e = base->OpenData(dir.File("s.ZkD"), true);
  if (e != VE_OK) return "data refused " + std::to_string(mosa::NumberFromVError(e));
  std::ostringstream out;
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  for (int32_t n = 1; n <= base->CountTables(); ++n) {
    Ref<CDBZkTable> t(base->RetainNthTable(n));
    out << mosa::VString(std::u16string_view(t->GetName())).ToUTF8() << ":";
    for (int32_t f = 1; f <= t->CountFields(); ++f) {
      Ref<CDBZkField> fld(t->RetainField(f));
      out << " " << mosa::VString(std::u16string_view(fld->GetName())).ToUTF8() << (fld->IsIndexed() ? "[i]" : "")
          << (fld->IsUnique() ? "[u]" : "");
    }
    Ref<CDBZkSelection> all(t->SelectAllRecords(ctx.Get(), &err));
    out << " |";
    for (int64_t p = 1; all && p <= all->Count(); ++p) {
      Ref<CDBZkRecord> r(all->LoadRecordAt(p, false, ctx.Get(), &err));
      out << " " << r->GetRecordNumber() << "=" << V(r->GetFieldValue(1, false))->GetLong8() << ","
          << mosa::VString(std::u16string_view(Text(r->GetFieldValue(2, false)))).ToUTF8();
    }
    out << "\n";
  }
  return out.str();
}

void CopyBase(const TempFolder& from, const TempFolder& to) {
  for (const char* f : {"s.ZkB", "s.ZkD", "s.ZkB-wal", "s.ZkD-wal"}) {
    if (Exists(from.File(f))) fs::copy_file(from.File(f), to.File(f), fs::copy_options::overwrite_existing);
  }
}

struct StructureChange {
  const char* label;
  bool refused;  // the change is refused: the structure stays the old one
  std::function<bool(CDBZkBase*)> run;
};

const StructureChange kChanges[] = {
    {"refused unique index", true,
     [](CDBZkBase* base) {
       Ref<CDBZkTable> t(base->RetainNthTable(1));
       Ref<CDBZkField> a(t->RetainField(1));
       VError err = VE_OK;
       Ref<CDBZkIndex> i(t->CreateIndexOnOneField(a.Get(), 1, true, u"a", &err));
       return !i && err == DBZkError(kErrDuplicateKey);
     }},
    {"indexed field added", false,
     [](CDBZkBase* base) {
       Ref<CDBZkTable> t(base->RetainNthTable(1));
       VError err = VE_OK;
       return bool(Ref<CDBZkField>(t->AddField(u"c", VK_STRING, 20, kFieldIndexed, &err)));
     }},
    {"catalogue rewrite", false,
     [](CDBZkBase* base) {
       Ref<CDBZkTable> t(base->RetainNthTable(1));
       return t->SetName(u"Renamed") == VE_OK;
     }},
};

TEST(Faults, AKillAtAnyStatementOfAStructureChangeLeavesTheOldOrTheNewStructure) {
  for (const StructureChange& change : kChanges) {
    SCOPED_TRACE(change.label);
    TempFolder origin;
    MakeBase(origin);
    const std::string before = State(origin);
    ASSERT_NE(std::string::npos, before.find("5=2,odd")) << before;
    // The statements of the change, counted in this process.
    int64_t statements = 0;
    std::string after;
    {
      TempFolder dir;
      CopyBase(origin, dir);
      Ref<CDBZkManager> mgr(CDBZkManager::New());
      VError err = VE_OK;
      DBZkSqliteStore::KillAtStatement(0);
      {
        Ref<CDBZkBase> base(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
        ASSERT_TRUE(base) << err;
        ASSERT_EQ(VE_OK, base->OpenData(dir.File("s.ZkD"), true));
        DBZkSqliteStore::KillAtStatement(0);
        ASSERT_TRUE(change.run(base.Get()));
        statements = DBZkSqliteStore::StatementsRun();
      }
      after = State(dir);
    }
    if (change.refused) EXPECT_EQ(before, after);
    else EXPECT_NE(before, after);
    ASSERT_GT(statements, 0);
    for (int64_t n = 1; n <= statements; ++n) {
      SCOPED_TRACE("killed at statement " + std::to_string(n));
      TempFolder dir;
      CopyBase(origin, dir);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Ref<CDBZkManager> mgr(CDBZkManager::New());
        VError err = VE_OK;
        Ref<CDBZkBase> base(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
        if (!base || base->OpenData(dir.File("s.ZkD"), true) != VE_OK) _exit(2);
        DBZkSqliteStore::KillAtStatement(n);
        change.run(base.Get());
        _exit(3);  // not reached: the seam kills first
      }
      int status = 0;
      ASSERT_EQ(child, waitpid(child, &status, 0));
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      std::string state = State(dir);
      EXPECT_TRUE(state == before || state == after) << state;
      EXPECT_EQ(state, State(dir)) << "the first opening settled it";
    }
  }
}

TEST(Faults, AFieldPastTheBackendLimitIsRefusedBeforeAnythingIsWritten) {
  TempFolder dir;
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  int32_t most = 0;
  {
    Ref<CDBZkBase> base(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
    Ref<CDBZkTable> t(base->CreateTable(u"Wide", &err));
    // The limit is SQLite's own, read at run time: 2,000 columns by default, one is the record number.
    auto store = DBZkSqliteStore::Open(dir.File("probe.db"), true, true, &err);
    ASSERT_TRUE(store);
    most = store->MaxFieldsPerTable();
    ASSERT_GT(most, 100);
    for (int32_t f = 1; f <= most; ++f) {
      Ref<CDBZkField> fld(t->AddField(u"f" + std::u16string(mosa::VString(std::to_string(f).c_str()).View()), VK_LONG, 0, 0,
                                      &err));
      ASSERT_TRUE(fld) << f << " " << err;
    }
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
    DBZkSqliteStore::KillAtStatement(0);
    EXPECT_FALSE(Ref<CDBZkField>(t->AddField(u"past", VK_LONG, 0, 0, &err)));
    EXPECT_EQ(DBZkError(kErrTooManyFields), err);
    EXPECT_EQ(0, DBZkSqliteStore::StatementsRun()) << "nothing was written";
    EXPECT_EQ(most, t->CountFields());
    Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
    Ref<CDBZkRecord> r(t->NewRecord(ctx.Get(), &err));
    V(r->GetFieldValue(most, true))->FromLong8(7);
    ASSERT_TRUE(r->Save(&err)) << err;
  }
  Ref<CDBZkBase> base(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
  ASSERT_TRUE(base) << err;
  ASSERT_EQ(VE_OK, base->OpenData(dir.File("s.ZkD"), true));
  Ref<CDBZkTable> t(base->RetainNthTable(1));
  EXPECT_EQ(most, t->CountFields());
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  Ref<CDBZkRecord> r(t->LoadRecord(0, false, ctx.Get(), &err));
  ASSERT_TRUE(r) << err;
  EXPECT_EQ(7, V(r->GetFieldValue(most, false))->GetLong8());
}

// Second writers reach the files of an open base through other paths.
struct Path {
  const char* label;
  std::string structure, data;
};

std::vector<Path> OtherPaths(const TempFolder& dir) {
  fs::create_directory(dir.File("sub"));
  fs::create_symlink(dir.File("s.ZkB"), dir.File("link.ZkB"));
  fs::create_symlink(dir.File("s.ZkD"), dir.File("link.ZkD"));
  fs::create_hard_link(dir.File("s.ZkB"), dir.File("sub/hard.ZkB"));
  fs::create_hard_link(dir.File("s.ZkD"), dir.File("sub/hard.ZkD"));
  return {{"symbolic link", dir.File("link.ZkB"), dir.File("link.ZkD")},
          {"hard link", dir.File("sub/hard.ZkB"), dir.File("sub/hard.ZkD")},
          {"dir/../file", dir.File("sub/../s.ZkB"), dir.File("sub/../s.ZkD")},
          {"same path", dir.File("s.ZkB"), dir.File("s.ZkD")}};
}

// One letter per way in: 'r' refused as in use (1011), else what happened.
std::string TrySecondWriters(const std::vector<Path>& paths, const std::string& structure) {
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  std::string out;
  for (const Path& p : paths) {
    VError err = VE_OK;
    Ref<CDBZkBase> writer(mgr->OpenBase(p.structure, 0, &err, true));
    out += !writer && err == DBZkError(kErrFileInUse) ? 'r' : 'S';
    // The data file alone, beside a reader of the structure.
    Ref<CDBZkBase> reader(mgr->OpenBase(structure, kOpenReadOnly, &err, true));
    if (!reader) {
      out += '?';
      continue;
    }
    out += reader->OpenData(p.data, true) == DBZkError(kErrFileInUse) ? 'r' : 'D';
  }
  return out;
}

TEST(Faults, OneWriterPerFileWhateverThePathFromThisProcessAndAnother) {
  TempFolder dir;
  MakeBase(dir);
  std::vector<Path> paths = OtherPaths(dir);
  const std::string refused(2 * paths.size(), 'r');
  int go[2], answer[2];
  ASSERT_EQ(0, pipe(go));
  ASSERT_EQ(0, pipe(answer));
  pid_t child = fork();  // before the writer opens: the child shares nothing of it
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    close(answer[0]);
    char c = 0;
    if (read(go[0], &c, 1) != 1) _exit(2);
    std::string got = TrySecondWriters(paths, dir.File("s.ZkB"));
    if (write(answer[1], got.data(), got.size()) != ssize_t(got.size())) _exit(2);
    _exit(0);
  }
  close(go[0]);
  close(answer[1]);

  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
  ASSERT_TRUE(base) << err;
  ASSERT_EQ(VE_OK, base->OpenData(dir.File("s.ZkD"), true));
  Ref<CDBZkTable> t(base->RetainNthTable(1));
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  ASSERT_EQ(VE_OK, ctx->StartTransaction());
  Ref<CDBZkRecord> r(t->NewRecord(ctx.Get(), &err));
  V(r->GetFieldValue(1, true))->FromLong8(100);
  ASSERT_TRUE(r->Save(&err)) << err;

  ASSERT_EQ(1, write(go[1], "g", 1));
  char buf[64] = {};
  ssize_t n = read(answer[0], buf, sizeof buf);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_EQ(refused, std::string(buf, n > 0 ? size_t(n) : 0)) << "from another process";
  EXPECT_EQ(refused, TrySecondWriters(paths, dir.File("s.ZkB"))) << "from this process";

  // The writer's transaction was not touched: it goes on and validates.
  Ref<CDBZkRecord> r2(t->NewRecord(ctx.Get(), &err));
  V(r2->GetFieldValue(1, true))->FromLong8(101);
  ASSERT_TRUE(r2->Save(&err)) << err;
  ASSERT_EQ(VE_OK, ctx->ValidateTransaction());
  r = Ref<CDBZkRecord>();
  r2 = Ref<CDBZkRecord>();
  ctx = Ref<CDBZkBaseContext>();
  t = Ref<CDBZkTable>();
  base = Ref<CDBZkBase>();
  std::string state = State(dir);
  EXPECT_NE(std::string::npos, state.find(" 6=100, 7=101,")) << state;
  // With the writer gone, a writer through a link gets in.
  Ref<CDBZkBase> again(mgr->OpenBase(dir.File("link.ZkB"), 0, &err, true));
  EXPECT_TRUE(again) << err;
}

TEST(Faults, RefusedFilesAreLeftByteForByteWithoutSideFiles) {
  TempFolder dir;
  MakeBase(dir);
  TempFolder other;
  MakeBase(other);
  // Foreign SQLite files, in rollback and in WAL mode.
  for (const char* mode : {"DELETE", "WAL"}) {
    std::string path = dir.File(std::string("foreign-") + mode + ".db");
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    std::string sql = std::string("PRAGMA journal_mode=") + mode + "; CREATE TABLE t(x); INSERT INTO t VALUES(1);";
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    sqlite3_close(db);
  }
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
  ASSERT_TRUE(base) << err;
  struct Refusal {
    std::string path;
    bool asData;
    VError expected;
  };
  const Refusal cases[] = {
      {dir.File("foreign-DELETE.db"), false, DBZkError(kErrCannotOpenFile)},
      {dir.File("foreign-WAL.db"), false, DBZkError(kErrCannotOpenFile)},
      {dir.File("foreign-DELETE.db"), true, DBZkError(kErrCannotOpenFile)},
      {dir.File("foreign-WAL.db"), true, DBZkError(kErrCannotOpenFile)},
      {other.File("s.ZkD"), true, DBZkError(kErrDataOfOtherStructure)},
      {other.File("s.ZkB"), true, DBZkError(kErrCannotOpenFile)},
      {other.File("s.ZkD"), false, DBZkError(kErrCannotOpenFile)},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.path + (c.asData ? " as data" : " as structure"));
    const std::string bytes = ReadFile(c.path);
    ASSERT_FALSE(bytes.empty());
    if (c.asData) {
      EXPECT_EQ(c.expected, base->OpenData(c.path, true));
    } else {
      EXPECT_FALSE(Ref<CDBZkBase>(mgr->OpenBase(c.path, 0, &err, true)));
      EXPECT_EQ(c.expected, err);
    }
    EXPECT_EQ(DBZkError(kErrFileInfoUnreadable) == mgr->ReadFileInfo(c.path, nullptr, nullptr, nullptr),
              c.path.find("foreign") != std::string::npos);
    EXPECT_TRUE(bytes == ReadFile(c.path)) << "the file changed";
    EXPECT_FALSE(Exists(c.path + "-wal"));
    EXPECT_FALSE(Exists(c.path + "-shm"));
  }
  EXPECT_EQ(VE_OK, base->OpenData(dir.File("s.ZkD"), true)) << "the base's own data file still opens";
}

TEST(Faults, AFullDiskIsReportedAsSuch) {
  TempFolder dir;
  VError err = VE_OK;
  auto store = DBZkSqliteStore::Open(dir.File("full.db"), true, true, &err);
  ASSERT_TRUE(store) << err;
  ASSERT_EQ(VE_OK, store->Exec("CREATE TABLE t(x BLOB)"));
  // The file may not grow past its pages: SQLite answers as for a full disk.
  ASSERT_EQ(VE_OK, store->Exec("PRAGMA max_page_count = 8"));
  EXPECT_EQ(kDBZkDiskFull, store->Exec("INSERT INTO t VALUES(zeroblob(200000))"));
  EXPECT_EQ(mosa::VE_MOSA_DISK_FULL, kDBZkDiskFull);
}

}  // namespace
}  // namespace dbmg::test
