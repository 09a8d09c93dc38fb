// SQL sessions: parsing, hostile values, reads matching engine queries, writes through records,
// locks, triggers, transactions, and the in-process connector.
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/dbmg/core/DBZkSQLServer.h"
#include "platform/dbmg/tests/DBZkTestSupport.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"

namespace dbmg::test {
namespace {

TEST(SQLText, ParsesStatementsReferencesAndIntoClause) {
  std::vector<DBZkSQLStatement> st;
  int32_t pos = 0;
  ASSERT_EQ(0, ParseSQLText(u"SELECT a FROM [T] WHERE b=:v INTO :x, :y", &st, &pos));
  ASSERT_EQ(1u, st.size());
  EXPECT_EQ(kSQLKindOther, st[0].kind);
  EXPECT_EQ(std::vector<std::u16string>{u"v"}, st[0].inputs);
  EXPECT_EQ((std::vector<std::u16string>{u"x", u"y"}), st[0].outputs);
  EXPECT_EQ(-1, st[0].inputTable);
  EXPECT_EQ(-1, st[0].outputTable);
  EXPECT_EQ(u"SELECT a FROM \"T\" WHERE b=?1", st[0].sql);

  struct Case {
    const char16_t* text;
    int32_t result;
    size_t count;
  } cases[] = {
      {u"", kErrSQLEmptyText, 0},
      {u"  \n", kErrSQLEmptyText, 0},
      {u"-- nothing here\n/* nor here */", kErrSQLOnlyComments, 0},
      {u"SELECT 1; SELECT 2", 0, 2},
      {u"SELECT ';'; SELECT [a;b] FROM t;", 0, 2},
      {u"SELECT 'it''s'", 0, 1},
      {u"SELECT 'open", kErrSQLSyntax, 0},
      {u"SELECT ? FROM t", kErrSQLSyntax, 0},
      {u"SELECT :\u00E9 FROM t", kErrSQLSyntax, 0},  // SQLite's own parameter forms are refused
      {u"SELECT #a, $b FROM t", kErrSQLSyntax, 0},
      {u"SELECT a$b FROM t", 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, ParseSQLText(c.text, &st, &pos)) << mosa::VString(c.text).ToUTF8();
    EXPECT_EQ(c.count, st.size()) << mosa::VString(c.text).ToUTF8();
  }

  ASSERT_EQ(0, ParseSQLText(u"SELECT :$a, :<>b, :[my ]]x], :[T].[F], <<[P]Q>>, c<<2 FROM t", &st, &pos));
  EXPECT_EQ((std::vector<std::u16string>{u"$a", u"<>b", u"my ]x", u"T.F", u"[P]Q"}), st[0].inputs);
  ASSERT_EQ(0, ParseSQLText(u"SELECT a FROM t WHERE b = 'x INTO :y'", &st, &pos));
  EXPECT_TRUE(st[0].outputs.empty());
  ASSERT_EQ(0, ParseSQLText(u"SELECT a FROM t xINTO :y", &st, &pos));
  EXPECT_TRUE(st[0].outputs.empty());
  EXPECT_EQ(std::vector<std::u16string>{u"y"}, st[0].inputs);
  // A reference never runs into what follows it.
  ASSERT_EQ(0, ParseSQLText(u"SELECT <<x>>5, :a LIMIT 1", &st, &pos));
  EXPECT_EQ(u"SELECT ?1 5, ?2 LIMIT 1", st[0].sql);

  struct KindCase {
    const char16_t* text;
    int32_t kind;
  } kinds[] = {{u"EXECUTE IMMEDIATE :t", kSQLKindExecuteImmediate}, {u"REPLICATE a FROM t", kSQLKindReplicate},
               {u"synchronize t", kSQLKindSynchronize},           {u"CREATE TABLE x (a INT)", kSQLKindStructure},
               {u"drop table x", kSQLKindStructure},              {u"UPDATE t SET a = 1", kSQLKindOther}};
  for (const KindCase& k : kinds) {
    ASSERT_EQ(0, ParseSQLText(k.text, &st, &pos));
    EXPECT_EQ(k.kind, st[0].kind) << mosa::VString(k.text).ToUTF8();
  }
}

TEST(SQLText, StatementCompleteOnlyAtASemicolonOutsideQuotes) {
  EXPECT_TRUE(IsSQLStatementComplete(u"SELECT 1;"));
  EXPECT_TRUE(IsSQLStatementComplete(u"SELECT 1; -- done\n"));
  EXPECT_FALSE(IsSQLStatementComplete(u"SELECT ';'"));
  EXPECT_FALSE(IsSQLStatementComplete(u"SELECT [a;"));
  EXPECT_FALSE(IsSQLStatementComplete(u"SELECT 1"));
  EXPECT_FALSE(IsSQLStatementComplete(u"SELECT 1; SELECT 2"));
  EXPECT_EQ(u"[A]]B]", BracketSQLName(u"A]B"));
  // A bracketed name with "]" doubled reaches SQLite as that one name.
  std::vector<DBZkSQLStatement> st;
  int32_t pos = 0;
  ASSERT_EQ(0, ParseSQLText(u"SELECT [x]]y] FROM " + BracketSQLName(u"A]B"), &st, &pos));
  EXPECT_EQ(u"SELECT \"x]y\" FROM \"A]B\"", st[0].sql);
  ASSERT_EQ(0, ParseSQLText(u"SELECT [a\"b]", &st, &pos));
  EXPECT_EQ(u"SELECT \"a\"\"b\"", st[0].sql);
}

// A trigger manager refusing inserts into one table.
struct RefusingTriggers : DBZkTriggerManager {
  int16_t table = 0;
  int calls = 0;
  VError ExecuteTrigger(int32_t event, CDBZkRecord*, CDBZkBaseContext*) override {
    ++calls;
    return event == 1 ? DBZkError(77) : VE_OK;
  }
  bool HasTrigger(int32_t event, int16_t t) override { return event == 1 && t == table; }
};

struct SQLSession : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  Ref<CDBZkBase> base;
  Ref<CDBZkTable> people, odd;
  Ref<CDBZkBaseContext> ctx, other;
  Ref<CDBZkSQLServer> server{new CDBZkSQLServer()};
  int64_t id = 0;

  void SetUp() override {
    VError err = VE_OK;
    base = Ref<CDBZkBase>(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
    ASSERT_TRUE(base) << err;
    people = Ref<CDBZkTable>(base->CreateTable(u"People", &err));
    ASSERT_TRUE(Ref<CDBZkField>(people->AddField(u"Name", VK_STRING, 80, 0, &err)));
    ASSERT_TRUE(Ref<CDBZkField>(people->AddField(u"Age", VK_LONG, 0, 0, &err)));
    odd = Ref<CDBZkTable>(base->CreateTable(u"Odd Name", &err));
    ASSERT_TRUE(odd) << err;
    ASSERT_TRUE(Ref<CDBZkField>(odd->AddField(u"x y", VK_LONG, 0, 0, &err)));
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
    ctx = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
    other = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
    const std::pair<const char16_t*, int32_t> rows[] = {{u"Ann", 30}, {u"Bob", 45}, {u"Cy", 52}, {u"Di", 40}, {u"Ed", 61}};
    for (auto [name, age] : rows) {
      Ref<CDBZkRecord> r(people->NewRecord(ctx.Get(), &err));
      SetText(r->GetFieldValue(1, true), name);
      V(r->GetFieldValue(2, true))->FromLong(age);
      ASSERT_TRUE(r->Save(&err)) << err;
    }
    ASSERT_EQ(VE_OK, server->CreateSession(&id, base.Get(), ctx.Get(), true, 0, u"", u"", 0, 0, 0, kSQLSessionBlocks));
  }

  // Parses the text and runs its first statement.
  VError Run(const std::u16string& text, std::vector<const mosa::VValue*> values = {}, int64_t* rows = nullptr,
             uint8_t caseByte = 0) {
    int32_t count = 0;
    VError e = server->ParseStatements(id, text, nullptr, nullptr, &count, nullptr, nullptr, nullptr, 1, nullptr,
                                       nullptr, nullptr);
    if (e != VE_OK) return e;
    int64_t r = 0;
    int32_t c = 0;
    std::u16string error;
    e = server->ExecuteStatement(id, 0, u"", values, &r, &c, -1, -1, nullptr, caseByte, &error, nullptr, 0, nullptr,
                                 nullptr, nullptr);
    if (rows) *rows = r;
    return e;
  }
  int64_t Count(CDBZkTable* t) { return t->CountRecords(ctx.Get()); }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> out;
    EXPECT_EQ(VE_OK, Run(u"SELECT [Name] FROM [People] ORDER BY [Name]"));
    for (int64_t r = 0;; ++r) {
      const mosa::VValue* v = server->ReadResultValue(id, server->OpenResultReader(id), r, 0);
      if (!v) break;
      out.push_back(Text(const_cast<mosa::VValue*>(v)));
    }
    return out;
  }
};

TEST_F(SQLSession, ParseReportsCountsKindAndItems) {
  std::vector<std::u16string> in, out;
  int32_t inTable = 0, outTable = 0, count = 0, kind = 0;
  EXPECT_EQ(VE_OK, server->ParseStatements(id, u"SELECT a FROM [T] WHERE b=:v INTO :x, :y", &in, &inTable, &count, nullptr,
                                           &out, &outTable, 1, &kind, nullptr, nullptr));
  EXPECT_EQ(1, count);
  EXPECT_EQ(kSQLKindOther, kind);
  EXPECT_EQ(std::vector<std::u16string>{u"v"}, in);
  EXPECT_EQ((std::vector<std::u16string>{u"x", u"y"}), out);
  EXPECT_EQ(-1, inTable);
  EXPECT_EQ(-1, outTable);
  // INTO fields of one table name it as the output table.
  struct IntoCase {
    const char16_t* text;
    int32_t table;
  } intos[] = {{u"SELECT 1, 2 INTO :[People].[Name], <<[People]Age>>", people->GetTableNumber()},
               {u"SELECT 1 INTO :People.Name", people->GetTableNumber()},
               {u"SELECT 1, 2 INTO :[People].[Name], :x", -1},
               {u"SELECT 1 INTO :[Nowhere].[Name]", -1}};
  for (const IntoCase& c : intos) {
    EXPECT_EQ(VE_OK, server->ParseStatements(id, c.text, &in, &inTable, &count, nullptr, &out, &outTable, 1, &kind, nullptr, nullptr));
    EXPECT_EQ(c.table, outTable) << mosa::VString(c.text).ToUTF8();
  }
  for (const char16_t* blank : {u"", u"/* only */"}) {
    VError e = server->ParseStatements(id, blank, &in, &inTable, &count, nullptr, &out, &outTable, 1, &kind, nullptr, nullptr);
    EXPECT_TRUE(e == SQLServerError(kErrSQLEmptyText) || e == SQLServerError(kErrSQLOnlyComments));
    EXPECT_EQ(0, count);
  }
  EXPECT_EQ(VE_OK, server->ParseStatements(id, u"SELECT 1; SELECT 2;", nullptr, nullptr, &count, nullptr, nullptr, nullptr, 1,
                                           nullptr, nullptr, nullptr));
  EXPECT_EQ(2, count);
  EXPECT_TRUE(server->IsStatementComplete(u"SELECT 1;"));
  EXPECT_FALSE(server->IsStatementComplete(u"SELECT ';'"));
}

TEST_F(SQLSession, HostileValueIsStoredAsTextAndOddNamesAreReached) {
  const std::u16string hostile = u"x'); DELETE FROM [People]; --";
  mosa::VString v(hostile);
  int64_t rows = 0;
  ASSERT_EQ(VE_OK, Run(u"INSERT INTO [People] ([Name], [Age]) VALUES (:vName, 7)", {&v}, &rows));
  EXPECT_EQ(1, rows);
  EXPECT_EQ(6, Count(people.Get()));
  Ref<CDBZkRecord> r(people->LoadRecord(5, false, ctx.Get(), nullptr));
  ASSERT_TRUE(r);
  EXPECT_EQ(hostile, Text(r->GetFieldValue(1, false)));
  EXPECT_EQ(7, V(r->GetFieldValue(2, false))->GetLong());

  // A table and field whose names need quoting (the engine refuses "]" in names; the quoting of
  // "]" itself is checked with the parser).
  mosa::VLong8 n(12);
  ASSERT_EQ(VE_OK, Run(u"INSERT INTO [Odd Name] ([x y]) VALUES (:n)", {&n}));
  EXPECT_EQ(1, Count(odd.Get()));
  ASSERT_EQ(VE_OK, Run(u"SELECT [x y] FROM " + BracketSQLName(u"Odd Name")));
  EXPECT_EQ(12, V(const_cast<mosa::VValue*>(server->ReadResultValue(id, 1, 0, 0)))->GetLong8());

  // Nothing but reads reach SQLite, and only the views.
  for (const char16_t* refused : {u"SELECT * FROM d_1", u"PRAGMA writable_schema = 1", u"ATTACH 'x' AS y",
                                  u"SELECT * FROM zk_meta", u"REINDEX", u"SELECT zk_rows(1)", u"SELECT zk_want(1)",
                                  u"SELECT name FROM sqlite_master", u"VACUUM", u"SELECT count(*) FROM d_1",
                                  u"WITH People AS (SELECT * FROM zk_meta) SELECT * FROM People",
                                  u"WITH x AS (SELECT * FROM d_1) SELECT * FROM x",
                                  u"SELECT count(*) FROM [People], d_2",
                                  u"SELECT [People].[Name] FROM [People], d_1 WHERE d_1.rowid = 1"}) {
    EXPECT_NE(VE_OK, Run(refused)) << mosa::VString(refused).ToUTF8();
  }
  EXPECT_EQ(6, Count(people.Get()));
}

TEST_F(SQLSession, ResultSelectionMatchesTheEngineQueryAndRowsLoadIntoATable) {
  mosa::VLong v(40);
  int64_t rows = 0;
  ASSERT_EQ(VE_OK, Run(u"SELECT * FROM [People] WHERE [Age] > :v", {&v}, &rows));
  EXPECT_EQ(3, rows);
  EXPECT_EQ((std::vector<std::u16string>{u"Name", u"Age"}), server->GetResultColumnNames(id));
  // Fields keep their kinds; expressions take SQLite's.
  EXPECT_EQ(VK_STRING, server->ReadResultValue(id, 1, 0, 0)->GetValueKind());
  EXPECT_EQ(VK_LONG, server->ReadResultValue(id, 1, 0, 1)->GetValueKind());
  VError err = VE_OK;
  Ref<CDBZkSelection> sel(server->GetResultSelection(id, 0, &err));
  ASSERT_TRUE(sel) << err;
  Ref<CDBZkQuery> q(people->NewQuery());
  mosa::VLong forty(40);
  q->AddCriterionByNumber(people->GetTableNumber(), 2, 15, &forty, 0);
  Ref<CDBZkSelection> expected(people->SelectByQuery(q.Get(), ctx.Get(), nullptr, nullptr, &err));
  ASSERT_TRUE(expected) << err;
  EXPECT_EQ(expected->RecordNumbers(), sel->RecordNumbers());

  // A reference in the column list the selection leaves out: the others still bind in place.
  mosa::VString label(u"x");
  ASSERT_EQ(VE_OK, Run(u"SELECT :label, [Name] FROM [People] WHERE [Age] > :v", {&label, &v}));
  Ref<CDBZkSelection> again(server->GetResultSelection(id, 0, &err));
  ASSERT_TRUE(again) << err;
  EXPECT_EQ(expected->RecordNumbers(), again->RecordNumbers());
  ASSERT_EQ(VE_OK, Run(u"SELECT * FROM [People] WHERE [Age] > :v", {&v}));

  // Rows into a table: 3 rows make 3 records.
  const int32_t fields[] = {1, 2};
  ASSERT_EQ(VE_OK, server->LoadRowsIntoTable(id, 0, base.Get(), people->GetTableNumber(), fields, 2, -1, 0, nullptr));
  EXPECT_EQ(8, Count(people.Get()));

  // No column of the table read: the record numbers alone, and a count through the view.
  int64_t all = Count(people.Get());
  for (const char16_t* every : {u"SELECT * FROM [People] ", u"SELECT * FROM [People] WHERE 1", u"SELECT * FROM [people] ORDER BY 1"}) {
    ASSERT_EQ(VE_OK, Run(every)) << mosa::VString(every).ToUTF8();
    Ref<CDBZkSelection> each(server->GetResultSelection(id, 0, &err));
    ASSERT_TRUE(each) << err;
    EXPECT_EQ(all, int64_t(each->RecordNumbers().size())) << mosa::VString(every).ToUTF8();
  }
  ASSERT_EQ(VE_OK, Run(u"SELECT count(*) FROM [People]"));
  EXPECT_EQ(all, V(const_cast<mosa::VValue*>(server->ReadResultValue(id, 1, 0, 0)))->GetLong8());

  // After a write there is no selection: null with an error.
  ASSERT_EQ(VE_OK, Run(u"UPDATE [People] SET [Age] = [Age] + 1 WHERE [Name] = 'Ann'"));
  err = VE_OK;
  EXPECT_FALSE(Ref<CDBZkSelection>(server->GetResultSelection(id, 0, &err)));
  EXPECT_NE(VE_OK, err);
}

TEST_F(SQLSession, WritesHonourLocksTriggersAndTransactions) {
  // A record locked by another context: the update fails and nothing changes.
  {
    Ref<CDBZkRecord> held(people->LoadRecord(3, true, other.Get(), nullptr));
    ASSERT_TRUE(held && !held->IsReadOnly());
    EXPECT_NE(VE_OK, Run(u"UPDATE [People] SET [Age] = 0"));
    EXPECT_NE(VE_OK, Run(u"DELETE FROM [People] WHERE [Age] > 10"));
  }
  Ref<CDBZkSelection> all(people->SelectAllRecords(ctx.Get(), nullptr));
  EXPECT_EQ(5, all->Count());
  ASSERT_EQ(VE_OK, Run(u"SELECT COUNT(*) FROM [People] WHERE [Age] = 0"));
  EXPECT_EQ(0, V(const_cast<mosa::VValue*>(server->ReadResultValue(id, 1, 0, 0)))->GetLong8());

  // An insert trigger answering non-zero fails the statement.
  RefusingTriggers triggers;
  triggers.table = int16_t(people->GetTableNumber());
  DBZkTriggerManager* previous = base->SetTriggerManager(&triggers);
  EXPECT_NE(VE_OK, Run(u"INSERT INTO [People] ([Name]) VALUES ('Zed'), ('Yan')"));
  EXPECT_GE(triggers.calls, 1);
  EXPECT_EQ(5, Count(people.Get()));
  base->SetTriggerManager(previous);

  // Writes inside the caller's transaction vanish when it is cancelled.
  ASSERT_EQ(VE_OK, ctx->StartTransaction());
  ASSERT_EQ(VE_OK, Run(u"INSERT INTO [People] ([Name], [Age]) VALUES ('Fay', 20)"));
  ASSERT_EQ(VE_OK, Run(u"UPDATE [People] SET [Age] = 99 WHERE [Name] = 'Ann'"));
  ASSERT_EQ(VE_OK, Run(u"DELETE FROM [People] WHERE [Name] = 'Bob'"));
  EXPECT_EQ((std::vector<std::u16string>{u"Ann", u"Cy", u"Di", u"Ed", u"Fay"}), Names());
  ASSERT_EQ(VE_OK, ctx->CancelTransaction());
  EXPECT_EQ((std::vector<std::u16string>{u"Ann", u"Bob", u"Cy", u"Di", u"Ed"}), Names());
  ASSERT_EQ(VE_OK, Run(u"SELECT [Age] FROM [People] WHERE [Name] = 'Ann'"));
  EXPECT_EQ(30, V(const_cast<mosa::VValue*>(server->ReadResultValue(id, 1, 0, 0)))->GetLong8());
}

TEST_F(SQLSession, CaseBytePicksTheCollationOfTextComparisons) {
  mosa::VString upper(u"ANN");
  for (uint8_t caseByte : {0, 1}) {
    ASSERT_EQ(VE_OK, Run(u"SELECT COUNT(*) FROM [People] WHERE [Name] = :v", {&upper}, nullptr, caseByte));
    EXPECT_EQ(caseByte ? 0 : 1, V(const_cast<mosa::VValue*>(server->ReadResultValue(id, 1, 0, 0)))->GetLong8());
    // Writes select their records the same way.
    int64_t rows = -1;
    ASSERT_EQ(VE_OK, Run(u"UPDATE [People] SET [Age] = [Age] WHERE [Name] = 'ANN'", {}, &rows, caseByte));
    EXPECT_EQ(caseByte ? 0 : 1, rows);
  }
}

TEST_F(SQLSession, ReplaceStatementByTextCountsWhatItAdds) {
  int32_t count = 0, added = 0;
  ASSERT_EQ(VE_OK, server->ParseStatements(id, u"SELECT 0", nullptr, nullptr, &count, nullptr, nullptr, nullptr, 1, nullptr,
                                           nullptr, nullptr));
  EXPECT_EQ(VE_OK, server->ReplaceStatementByText(id, 0, u"SELECT 1; SELECT 2", &added, nullptr, nullptr, nullptr));
  EXPECT_EQ(2, added);
  std::u16string text;
  EXPECT_EQ(VE_OK, server->DescribeStatement(id, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &text));
  EXPECT_EQ(u"SELECT 2", text);
  VError e = server->ReplaceStatementByText(id, 0, u"", &added, nullptr, nullptr, nullptr);
  EXPECT_TRUE(e == SQLServerError(kErrSQLEmptyText) || e == SQLServerError(kErrSQLOnlyComments));
  EXPECT_EQ(0, added);
}

TEST_F(SQLSession, ScriptsRunStatementByStatementAndStopOrGoOnByTheErrorAction) {
  const std::string path = dir.File("script.sql");
  {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs("\xEF\xBB\xBFINSERT INTO [People] ([Name]) VALUES ('S1');\n-- a comment; with a semicolon\n"
          "INSERT INTO [Nowhere] ([Name]) VALUES ('x');\nINSERT INTO [People] ([Name]) VALUES ('S\xC3\xA9');\n", f);
    fclose(f);
  }
  EXPECT_NE(VE_OK, server->ExecuteScript(path, base.Get(), ctx.Get(), 0, 0, 0, false, false, 0, nullptr));
  EXPECT_EQ(6, Count(people.Get()));
  EXPECT_NE(VE_OK, server->ExecuteScript(path, base.Get(), ctx.Get(), 0, 0, 0, false, false, 1, nullptr));
  EXPECT_EQ(8, Count(people.Get()));
  ASSERT_EQ(VE_OK, Run(u"SELECT COUNT(*) FROM [People] WHERE [Name] = 'S\u00E9'"));
  EXPECT_EQ(1, V(const_cast<mosa::VValue*>(server->ReadResultValue(id, 1, 0, 0)))->GetLong8());
  EXPECT_NE(VE_OK, server->ExecuteScript(dir.File("missing.sql"), base.Get(), ctx.Get(), 0, 0, 0, false, false, 0, nullptr));
}

TEST_F(SQLSession, StructureChangesGoThroughTheCatalogue) {
  ASSERT_EQ(VE_OK, Run(u"CREATE TABLE [Pets] ([Name] VARCHAR(20) NOT NULL, Born TIMESTAMP, [Weight] REAL)"));
  Ref<CDBZkTable> pets(base->RetainTableByName(u"Pets"));
  ASSERT_TRUE(pets);
  ASSERT_EQ(3, pets->CountFields());
  EXPECT_EQ(VK_STRING, Ref<CDBZkField>(pets->RetainField(1))->GetValueKind());
  EXPECT_TRUE(Ref<CDBZkField>(pets->RetainField(1))->IsMandatory());
  EXPECT_EQ(VK_TIME, Ref<CDBZkField>(pets->RetainField(2))->GetValueKind());
  EXPECT_EQ(VE_OK, Run(u"CREATE TABLE IF NOT EXISTS [pets] ([x] INT)"));
  EXPECT_NE(VE_OK, Run(u"CREATE TABLE [Pets] ([x] INT)"));
  EXPECT_NE(VE_OK, Run(u"CREATE TABLE [Bad] ([x] NOSUCHTYPE)"));
  EXPECT_FALSE(Ref<CDBZkTable>(base->RetainTableByName(u"Bad")));
  ASSERT_EQ(VE_OK, Run(u"ALTER TABLE [Pets] ADD COLUMN [Legs] INT"));
  EXPECT_EQ(4, pets->CountFields());
  // The new table and field are at once reachable by SQL.
  mosa::VReal w(4.5);
  ASSERT_EQ(VE_OK, Run(u"INSERT INTO [Pets] ([Name], [Weight], [Legs]) VALUES ('Rex', :w, 4)", {&w}));
  ASSERT_EQ(VE_OK, Run(u"SELECT [Weight], [Legs] FROM [Pets]"));
  EXPECT_EQ(VK_REAL, server->ReadResultValue(id, 1, 0, 0)->GetValueKind());
  EXPECT_EQ(4, V(const_cast<mosa::VValue*>(server->ReadResultValue(id, 1, 0, 1)))->GetLong8());
  EXPECT_NE(VE_OK, Run(u"DROP TABLE [Pets]"));
  // A table named like one of the engine's own is not reached by SQL, and the engine keeps working
  // when it makes the row table of that name afterwards.
  ASSERT_EQ(VE_OK, Run(u"CREATE TABLE [d_5] ([v] INT)"));
  EXPECT_NE(VE_OK, Run(u"SELECT * FROM [d_5]"));
  ASSERT_EQ(VE_OK, Run(u"CREATE TABLE [Later] ([v] INT)"));
  Ref<CDBZkTable> later(base->RetainTableByName(u"Later"));
  ASSERT_TRUE(later);
  VError err = VE_OK;
  Ref<CDBZkRecord> r(later->NewRecord(ctx.Get(), &err));
  V(r->GetFieldValue(1, true))->FromLong(3);
  EXPECT_TRUE(r->Save(&err)) << err;
  ASSERT_EQ(VE_OK, Run(u"SELECT [v] FROM [Later]"));
  EXPECT_EQ(3, V(const_cast<mosa::VValue*>(server->ReadResultValue(id, 1, 0, 0)))->GetLong8());
}

TEST_F(SQLSession, InProcessConnectorReadsWhatTheComponentReads) {
  mosa::SQLZkConnector connector;
  VError err = VE_OK;
  std::unique_ptr<mosa::VSQLZkConnection> c(connector.Connect(mosa::VString("127.0.0.1"), 19812, false, mosa::VString("u"),
                                                              mosa::VString(""), true, {}, {}, base->GetUUID(), nullptr, &err));
  ASSERT_TRUE(c) << err;
  mosa::VLong v(44);
  std::vector<const mosa::VValue*> values{&v};
  Ref<mosa::VSQLZkResult> result(c->ExecuteStatement(mosa::VString("SELECT [Name], [Age] FROM [People] WHERE [Age] > :v ORDER BY [Age]"),
                                                     0, 0, 2, &err, &values, nullptr));
  ASSERT_TRUE(result) << err;
  mosa::VSQLZkResultSet* set = result->GetResultSet(0);
  ASSERT_TRUE(set);
  EXPECT_EQ(3, set->GetRowCount());
  ASSERT_EQ(2, set->GetColumnCount());
  mosa::VString name;
  EXPECT_EQ("Name", set->GetColumnName(0, name).ToUTF8());
  EXPECT_EQ("Age", set->GetColumnName(1, name).ToUTF8());
  std::vector<std::u16string> names;
  do {
    const mosa::VValue* value = set->GetValue(0, &err);
    ASSERT_TRUE(value) << err;
    names.push_back(Text(const_cast<mosa::VValue*>(value)));
    EXPECT_FALSE(set->GetValue(2, &err));
    EXPECT_EQ(mosa::SQLConnectorError(mosa::kErrSQCOBadColumn), err);
  } while (set->NextRow() == VE_OK);
  EXPECT_EQ((std::vector<std::u16string>{u"Bob", u"Cy", u"Ed"}), names);
  // The query-by-SQL form carries the rows' record numbers as a selection stream.
  Ref<mosa::VSQLZkResult> query(c->ExecuteStatement(mosa::VString("SELECT * FROM [People] WHERE [Age] > :v"), 1, 0, 2, &err,
                                                    &values, nullptr));
  ASSERT_TRUE(query) << err;
  mosa::VStream* stream = query->GetResultSet(0)->GetDataStream();
  ASSERT_TRUE(stream);
  Ref<CDBZkSelection> sel(base->ReadSelectionFromStream(stream, ctx.Get(), people.Get(), &err));
  ASSERT_TRUE(sel) << err;
  EXPECT_EQ((std::vector<int32_t>{1, 2, 4}), sel->RecordNumbers());
  query->GetResultSet(0)->ReleaseDataStream();
  EXPECT_FALSE(connector.Connect(mosa::VString("127.0.0.1"), 19812, false, mosa::VString("u"), mosa::VString(""), false, {},
                                 {}, base->GetUUID(), nullptr, &err));
  EXPECT_EQ(VE_OK, c->Close());
}

}  // namespace
}  // namespace dbmg::test
