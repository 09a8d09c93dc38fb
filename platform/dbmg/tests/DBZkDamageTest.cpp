// Damaged structure and data files are refused with an error, never read past their data.
#include <sqlite3.h>

#include "platform/dbmg/tests/DBZkTestSupport.h"

namespace dbmg::test {
namespace {

// Runs one statement on a closed file, as damage from outside would.
void Damage(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

struct DamageCase {
  const char* label;
  bool dataFile;
  const char* sql;
};

const DamageCase kCases[] = {
    {"unknown field kind", false, "UPDATE zk_field SET kind = 99"},
    {"field numbers with a gap", false, "UPDATE zk_field SET num = 5 WHERE num = 2"},
    {"index over a missing field", false, "UPDATE zk_index SET fields = x'09000000'"},
    {"index field list cut", false, "UPDATE zk_index SET fields = x'010000'"},
    {"relation to a missing table", false, "UPDATE zk_relation SET dtbl = 7"},
    {"undo image cut short", true, "INSERT INTO d_undo(ctx, lvl, tbl, recno, op, before) VALUES(1, 1, 1, 0, 2, x'0100')"},
    {"undo image with a huge length", true,
     "INSERT INTO d_undo(ctx, lvl, tbl, recno, op, before) VALUES(1, 1, 1, 0, 2, x'02000000020000000001ffffff7f')"},
    {"unknown undo operation", true, "INSERT INTO d_undo(ctx, lvl, tbl, recno, op, before) VALUES(1, 1, 1, 0, 9, NULL)"},
    {"data file without its structure identity", true, "DELETE FROM zk_meta WHERE key = 'structure_uuid'"},
};

TEST(Damage, DamagedFilesAreRefusedAndLeftAsTheyWere) {
  for (const DamageCase& c : kCases) {
    SCOPED_TRACE(c.label);
    TempFolder dir;
    Ref<CDBZkManager> mgr(CDBZkManager::New());
    VError err = VE_OK;
    {
      Ref<CDBZkBase> base(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
      Ref<CDBZkTable> t(base->CreateTable(u"T", &err));
      Ref<CDBZkField> a(t->AddField(u"a", VK_LONG, 0, kFieldIndexed, &err));
      Ref<CDBZkField> b(t->AddField(u"b", VK_TEXT, 0, 0, &err));
      Ref<CDBZkRelation> r(base->CreateRelation(u"R", a.Get(), a.Get(), &err));
      ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
      Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
      Ref<CDBZkRecord> rec(t->NewRecord(ctx.Get(), &err));
      V(rec->GetFieldValue(1, true))->FromLong8(42);
      ASSERT_TRUE(rec->Save(&err));
    }
    Damage(dir.File(c.dataFile ? "s.ZkD" : "s.ZkB"), c.sql);
    Ref<CDBZkBase> base(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
    if (!c.dataFile) {
      EXPECT_FALSE(base);
      EXPECT_EQ(DBZkError(kErrDataDamaged), err);
      continue;
    }
    ASSERT_TRUE(base) << err;
    EXPECT_EQ(DBZkError(kErrDataDamaged), base->OpenData(dir.File("s.ZkD"), true));
    EXPECT_FALSE(base->HasData());
    // The failed recovery changed nothing: the row is still there for a repair tool.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(dir.File("s.ZkD").c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT count(*) FROM d_1", -1, &st, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
    EXPECT_EQ(1, sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

}  // namespace
}  // namespace dbmg::test
