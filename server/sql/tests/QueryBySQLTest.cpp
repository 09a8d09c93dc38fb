// Query by SQL (942) through the dispatcher on a database of 1,000 people, with the condition's
// references bound as values; binding checks, statement rows and errors.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "database/DatabaseServices.h"
#include "database/tests/EngineTestSupport.h"
#include "language/editor/CParser.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/ArrayValues.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/LanguageErrorHost.h"
#include "platform/dbmg/core/DBZkSQLServer.h"
#include "language/values/LanguageErrors.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/mosa/sql/VSQLZkConnector.h"
#include "server/sql/QueryBySQL.h"
#include "server/sql/SQLAddresses.h"
#include "server/sql/SQLErrors.h"
#include "server/sql/SQLSessions.h"

namespace server_sql {
namespace {

template <class T>
using Ref = mosa::VRefPtr<T>;

class QuietSQLErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

constexpr int16_t kPeople = 1, kName = 1, kAge = 2;

class QueryBySQLTest : public dbtest::EngineTest {
 protected:
  void SetUp() override {
    dbtest::EngineTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    oldmosa::InstallDatabaseServices();
    InstallCodeParserServices();
    fServer = Ref<dbmg::CDBZkSQLServer>(new dbmg::CDBZkSQLServer());
    InstallSQLCommands(fServer.Get());
    fBlock = std::make_unique<calcblock>(lang_, nullptr, -1, nullptr);
    lang_->SetDefaultTable(kPeople);
    AddPeople(1000);
  }
  void TearDown() override {
    for (ValueCell& c : fCells) ClearValueCell(c);
    InstallSQLCommands(nullptr);
    ClearCommandImplementations();
    fBlock.reset();
    SetLanguageErrorHost(nullptr);
    oldmosa::UninstallDatabaseServices();
    fServer = Ref<dbmg::CDBZkSQLServer>();
    dbtest::EngineTest::TearDown();
  }
  void BuildStructure(dbmg::CDBZkBase* base) override {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkTable> people(base->CreateTable(u"People", &err));
    Ref<dbmg::CDBZkField>(people->AddField(u"Name", mosa::VK_STRING, 0, 0, &err));
    Ref<dbmg::CDBZkField>(people->AddField(u"Age", mosa::VK_LONG, 0, dbmg::kFieldIndexed, &err));
  }
  // Person i (from 1) is "p<i>", aged i % 100.
  void AddPeople(int32_t n) {
    dbmg::CDBZkTable* t = Table(kPeople);
    for (int32_t i = 1; i <= n; ++i) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkRecord> r(t->NewRecord(Ctx(), &err));
      ASSERT_TRUE(r);
      Set(r.Get(), kName)->FromString(mosa::VString(("p" + std::to_string(i)).c_str()));
      Set(r.Get(), kAge)->FromLong(i % 100);
      ASSERT_TRUE(r->Save(&err)) << err;
      numbers_.push_back(r->GetRecordNumber());
    }
  }

  CommandCallBlock Call(std::vector<ValueCell*> parameters) {
    fParameters = std::move(parameters);
    CommandCallBlock call;
    call.result = Cell();
    call.block = fBlock.get();
    call.parameters = fParameters.data();
    call.count = int32_t(fParameters.size());
    call.number = 942;
    return call;
  }
  ValueCell* Cell() {
    fCells.emplace_back();
    return &fCells.back();
  }
  ValueCell* Text(const char16_t* s) {
    ValueCell* c = Cell();
    CommandCallBlock call;
    call.result = c;
    call.block = fBlock.get();
    call.SetTextResult(mosa::VString(s));
    return c;
  }
  VDataSource_variable Variable(const char* name) {
    return VDataSource_variable(lang_, kScopeProcess, runtime_test::PName(name), kSourceConvert);
  }
  void SetLongVariable(const char* name, int32_t v) { ASSERT_EQ(0, Variable(name).SetLong(v)) << name; }
  void SetTextVariable(const char* name, const char16_t* v) {
    ASSERT_EQ(0, Variable(name).SetString(mosa::VString(v))) << name;
  }
  // Element k is first + step * (k - 1).
  void SetLongArray(const char* name, int32_t n, int32_t first = 10, int32_t step = 10) {
    VDataSource_variable v = Variable(name);
    VDataSource_array array(&v);
    ASSERT_EQ(0, array.Resize(n, kValueLong, 0, true)) << name;
    for (int32_t k = 1; k <= n; ++k) {
      ValueCell e = runtime_test::LongCell(first + step * (k - 1));
      ASSERT_EQ(0, array.SetElementValue(k, e, 0));
    }
    array.Flush();
  }
  int32_t OK() {
    int32_t ok = -1;
    Variable("OK").GetLong(ok);
    return ok;
  }
  // Runs 942 on People with the condition: the SQL error raised (0 none), its message, OK and
  // the selection's count.
  struct Outcome {
    int32_t error;
    std::string message;
    int32_t ok;
    int64_t selected;
  };
  Outcome Query(const char16_t* condition) {
    CommandCallBlock call = Call({Text(condition)});
    int32_t status = ExecuteCommand(call);
    Outcome o{0, {}, OK(), Selected()};
    const mosa::VErrorContext* kept = lang_->GetKeptErrors();
    if (status != 0 && kept != nullptr && kept->GetLast() != nullptr) {
      o.error = mosa::NumberFromVError(kept->GetLastError());
      mosa::VString text;
      kept->GetLast()->GetErrorDescription(text);
      o.message = text.ToUTF8();
    }
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    return o;
  }
  int64_t Selected() {
    VDBTableContext_dbzk_Table* t = Context(nullptr, kPeople);
    return t != nullptr && t->GetSelection() != nullptr ? t->GetSelection()->Count() : -1;
  }
  int64_t CountAgeAbove(int32_t age) {
    int64_t n = 0;
    for (int32_t i = 1; i <= 1000; ++i) n += i % 100 > age ? 1 : 0;
    return n;
  }

  QuietSQLErrors fQuiet;
  Ref<dbmg::CDBZkSQLServer> fServer;
  std::unique_ptr<calcblock> fBlock;
  std::vector<ValueCell*> fParameters;
  std::deque<ValueCell> fCells;
};

TEST_F(QueryBySQLTest, SelectsWithTheConditionsVariablesBoundAsValues) {
  SetLongVariable("vMin", 40);
  Outcome o = Query(u"Age > :vMin");
  EXPECT_EQ(0, o.error) << o.message;
  EXPECT_EQ(1, o.ok);
  EXPECT_EQ(CountAgeAbove(40), o.selected);
  VDBTableContext_dbzk_Table* t = Context(nullptr, kPeople);
  for (int64_t k = 1; k <= t->GetSelection()->Count(); ++k) {
    Ref<dbmg::CDBZkRecord> r = Load(t->GetSelection()->GetRecordNumberAt(k));
    auto* age = r ? dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(kAge, false)) : nullptr;
    ASSERT_NE(age, nullptr);
    EXPECT_GT(age->GetLong(), 40);
  }
  // The variable's value at the time of the call is what is bound.
  SetLongVariable("vMin", 97);
  EXPECT_EQ(CountAgeAbove(97), Query(u"  Age > :vMin  ").selected);

  // A hostile text is only ever a value: nothing matches, nothing changes.
  SetTextVariable("vName", u"x' OR 1=1 --");
  o = Query(u"Name = :vName");
  EXPECT_EQ(0, o.error) << o.message;
  EXPECT_EQ(1, o.ok);
  EXPECT_EQ(0, o.selected);
  EXPECT_EQ(1000, Table(kPeople)->CountRecords(Ctx()));
  EXPECT_EQ(10, Query(u"Name = :vName OR Age = 0").selected);
  SetTextVariable("vName", u"p7");
  EXPECT_EQ(1, Query(u"Name = :vName").selected);
}

// The SQL server component refuses the record-number read of a SELECT without WHERE ("not
// authorized"), so a blank condition gives 1428 until the component is mended.
TEST_F(QueryBySQLTest, BlankConditionSelectsEveryRecord) {
  Outcome o = Query(u"   ");
  EXPECT_EQ(0, o.error) << o.message;
  EXPECT_EQ(1, o.ok);
  EXPECT_EQ(1000, o.selected);
}

TEST_F(QueryBySQLTest, ErrorsLeaveOKZeroAndTheSelectionUnchanged) {
  SetLongVariable("vMin", 90);
  ASSERT_EQ(CountAgeAbove(90), Query(u"Age > :vMin").selected);
  const int64_t before = Selected();
  SetLongArray("aAges", 3);
  struct Case {
    const char16_t* condition;
    int32_t error;
    const char* message;
  } cases[] = {
      {u"Age > :aAges", 1414, "Columns and arrays as parameters are not allowed."},
      {u"Age > :vUnknown", 1430, "Input parameter validation failed."},
      {u"Age > 1; SELECT * FROM [People]", 1422, "Parsing failed."},
      {u"Age > 'open", 1301, "Syntax error."},
  };
  for (const Case& c : cases) {
    Outcome o = Query(c.condition);
    EXPECT_EQ(c.error, o.error) << mosa::VString(c.condition).ToUTF8();
    EXPECT_EQ(c.message, o.message) << mosa::VString(c.condition).ToUTF8();
    EXPECT_EQ(0, o.ok) << mosa::VString(c.condition).ToUTF8();
    EXPECT_EQ(before, o.selected) << mosa::VString(c.condition).ToUTF8();
  }
  // The query's sessions end on every way out.
  EXPECT_EQ(nullptr, GetSQLTaskSlot(SQLTaskSlot::kQuerySession));
  InstallSQLCommands(nullptr);
  Outcome o = Query(u"Age > 1");
  EXPECT_EQ(1007, o.error);
  EXPECT_EQ("SQL Server is not available.", o.message);
  EXPECT_EQ(0, o.ok);
  EXPECT_EQ(before, o.selected);
}


TEST_F(QueryBySQLTest, BindingChecksArraysPlaceholdersColumnsAndMissingVariables) {
  SetLongArray("aThree", 3);
  SetLongArray("aFour", 4);
  SetLongVariable("vOne", 1);
  CommandCallBlock call = Call({});
  {
    SQLServerSession s(nullptr);
    EXPECT_EQ(SQLError(1414), ValidateSQLBindings(call, 6, {mosa::VString("aThree"), mosa::VString("aFour")}, s, -1,
                                                  nullptr, false));
    SQLServerSession out(nullptr);
    EXPECT_EQ(0, ValidateSQLBindings(call, 6, {mosa::VString("aThree"), mosa::VString("aFour")}, out, -1, nullptr, true));
    EXPECT_EQ(3, out.arrayRowCount);
    EXPECT_TRUE(out.HasArrayRows());
  }
  {
    // Placeholders take the entries in order; one beyond them fails.
    SQLServerSession s(nullptr);
    auto entry = std::make_unique<SQLParameterEntry>();
    entry->value = new mosa::VLong(5);
    s.parameterEntries.push_back(std::move(entry));
    EXPECT_EQ(SQLError(1415), ValidateSQLBindings(call, 6, {mosa::VString(), mosa::VString()}, s, -1, nullptr, false));
    EXPECT_EQ(0, ValidateSQLBindings(call, 6, {mosa::VString()}, s, -1, nullptr, false));
  }
  {
    SQLServerSession s(nullptr);
    mosa::VString text;
    EXPECT_EQ(SQLError(1430), ValidateSQLBindings(call, 6, {mosa::VString("x")}, s, -1, &text, false));
    EXPECT_EQ("Variable 'x' does not exist.", text.ToUTF8());
  }
  {
    // A column and a scalar do not go together.
    SQLServerSession s(nullptr);
    auto column = std::make_unique<SQLParameterEntry>();
    column->table = kPeople;
    column->field = kAge;
    s.parameterEntries.push_back(std::move(column));
    EXPECT_EQ(SQLError(1414), ValidateSQLBindings(call, 6, {mosa::VString(), mosa::VString("vOne")}, s, -1, nullptr,
                                                  false));
    EXPECT_EQ(kPeople, s.columnTable);
  }
  {
    // Row r of an array is element r + 1.
    SQLServerSession s(nullptr);
    SQLValueList values;
    ASSERT_EQ(0, ComputeSQLInputValues(call, {mosa::VString("vOne"), mosa::VString("aThree")}, s, values, 1, false));
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(1, dynamic_cast<mosa::VValueSingle*>(values[0])->GetLong());
    EXPECT_EQ(20, dynamic_cast<mosa::VValueSingle*>(values[1])->GetLong());
    DeleteValueList(values);
    // A failed row leaves the values it made for the caller.
    EXPECT_EQ(SQLError(1413), ComputeSQLInputValues(call, {mosa::VString("vOne"), mosa::VString("aThree")}, s,
                                                    values, 3, false));
    EXPECT_EQ(1u, values.size());
    DeleteValueList(values);
    EXPECT_TRUE(values.empty());
  }
}

std::vector<int64_t> gYields;

TEST_F(QueryBySQLTest, StatementRunsOncePerArrayRowAndYieldsEveryTenRows) {
  SetSQLRowYieldHook([](int64_t row) { gYields.push_back(row); });
  CommandCallBlock call = Call({});
  int64_t id = -1;
  ASSERT_EQ(0, fServer->CreateSession(&id, Table(kPeople)->GetOwner(), Ctx(), true, 0, u"", u"", 0, 0, 0, 2));
  std::vector<std::u16string> inputs, outputs;
  int32_t inputTable = -1, count = 0, outputTable = -1, kind = 6, a = 0, b = 0;
  std::u16string text;
  ASSERT_EQ(0, fServer->ParseStatements(id, u"SELECT * FROM [People] WHERE Age = :aRows", &inputs, &inputTable, &count,
                                        &text, &outputs, &outputTable, 0, &kind, &a, &b));
  std::vector<mosa::VString> items{mosa::VString("aRows")};
  struct Case {
    int32_t elements;
    std::vector<int64_t> yields;
    size_t lastValues;
  } cases[] = {{25, {0, 10, 20}, 1}, {0, {}, 0}, {1, {0}, 1}};
  for (const Case& c : cases) {
    SetLongArray("aRows", c.elements);
    SQLServerSession binding(nullptr);
    ASSERT_EQ(0, ValidateSQLBindings(call, kind, items, binding, -1, nullptr, false));
    gYields.clear();
    SQLValueList values;
    int64_t rows = -1, columns = -1;
    mosa::VString error;
    EXPECT_EQ(0, ExecuteSQLStatementRows(call, fServer.Get(), id, 0, &binding, items, -1, &rows, &columns, values,
                                         &error, nullptr, 1));
    EXPECT_EQ(c.yields, gYields) << c.elements;
    EXPECT_EQ(c.lastValues, values.size()) << c.elements;
    if (c.elements == 25) {
      // The last row ran with element 25 (age 250: no record).
      EXPECT_EQ(250, dynamic_cast<mosa::VValueSingle*>(values[0])->GetLong());
      EXPECT_EQ(0, rows);
    }
    DeleteValueList(values);
  }
  SetSQLRowYieldHook(nullptr);
  fServer->CloseSession(id);
}

TEST_F(QueryBySQLTest, AnErrorOnARowStopsThereWithTheRowsBeforeItDone) {
  // Person 5 (age 5) is locked by another process: the update of row 5 (age 5) fails.
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkRecord> locked(Table(kPeople)->LoadRecord(numbers_[4], true, other_->GetEngineContext(), &err));
  ASSERT_TRUE(locked);
  SetLongArray("aAges", 10, 0, 1);
  CommandCallBlock call = Call({});
  int64_t id = -1;
  ASSERT_EQ(0, fServer->CreateSession(&id, Table(kPeople)->GetOwner(), Ctx(), true, 0, u"", u"", 0, 0, 0, 2));
  std::vector<std::u16string> inputs, outputs;
  int32_t inputTable = -1, count = 0, outputTable = -1, kind = 6, a = 0, b = 0;
  std::u16string text;
  ASSERT_EQ(0, fServer->ParseStatements(id, u"UPDATE [People] SET Name = 'done' WHERE Age = :aAges", &inputs,
                                        &inputTable, &count, &text, &outputs, &outputTable, 0, &kind, &a, &b));
  std::vector<mosa::VString> items{mosa::VString("aAges")};
  SQLServerSession binding(nullptr);
  ASSERT_EQ(0, ValidateSQLBindings(call, kind, items, binding, -1, nullptr, false));
  ASSERT_EQ(10, binding.arrayRowCount);
  SQLValueList values;
  int64_t rows = 0, columns = 0;
  mosa::VString error;
  EXPECT_NE(0, ExecuteSQLStatementRows(call, fServer.Get(), id, 0, &binding, items, -1, &rows, &columns, values,
                                       &error, nullptr, 1));
  EXPECT_TRUE(values.empty());
  fServer->CloseSession(id);
  locked = Ref<dbmg::CDBZkRecord>();
  // Ages 0 to 4 were updated (10 people each), none from 5 on.
  std::vector<int32_t> doneByAge(100, 0);
  for (size_t i = 0; i < numbers_.size(); ++i) {
    Ref<dbmg::CDBZkRecord> r = Load(numbers_[i]);
    auto* name = r ? dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(kName, false)) : nullptr;
    ASSERT_NE(name, nullptr);
    mosa::VString n;
    name->GetString(n);
    if (n.ToUTF8() == "done") ++doneByAge[(i + 1) % 100];
  }
  for (int32_t age = 0; age < 100; ++age) EXPECT_EQ(age < 5 ? 10 : 0, doneByAge[size_t(age)]) << age;
}

// ---- Sessions, errors and addresses

class FakeSQLConnection : public mosa::VSQLZkConnection {
 public:
  mosa::VSQLZkResult* ExecuteStatement(const mosa::VString&, int32_t, int32_t, int32_t, mosa::VError* err,
                                       const std::vector<const mosa::VValue*>*, void*) override {
    *err = 0;
    return nullptr;
  }
  mosa::VError Close() override { return 0; }
  mosa::VError StartServer() override { return 0; }
  mosa::VError StopServer() override { return 0; }
  void SetIdleTimeout(int64_t t) override { idle = t; }
  bool AcceptsCaseOption() const override { return true; }
  int64_t idle = -1;
};

std::vector<SQLConnectArguments> gConnects;
mosa::VError gConnectError = 0;

mosa::VSQLZkConnection* RecordConnect(const SQLConnectArguments& args, mosa::VError* err) {
  gConnects.push_back(args);
  *err = gConnectError;
  return gConnectError == 0 ? new FakeSQLConnection() : nullptr;
}

SQLAddressSettings SSLOnSettings(const CommandCallBlock&) {
  SQLAddressSettings s;
  s.enableSSL = true;
  s.serverAddress = mosa::VString("10.0.0.5:19813");
  s.serverSQLPort = 1999;
  return s;
}

class SQLSessionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gConnects.clear();
    gConnectError = 0;
    SetSQLConnectFunction(&RecordConnect);
    SetSQLAddressSettingsReader(&SSLOnSettings);
  }
  void TearDown() override {
    ForgetSQLTaskSlots(mosa::VTask::GetCurrent());
    SetSQLConnectFunction(nullptr);
    SetSQLAddressSettingsReader(nullptr);
    SetSQLServerBrowser(nullptr);
  }
  CommandCallBlock call_;
};

TEST_F(SQLSessionsTest, LocalConnectionIsMadeOnceAndRetriedAfterAFailure) {
  gConnectError = SQLError(1006);
  mosa::VError err = 0;
  EXPECT_EQ(nullptr, OpenLocalSQLConnection(call_, &err));
  EXPECT_EQ(SQLError(1006), err);
  auto* session = static_cast<BeginEndSQLSession*>(GetSQLTaskSlot(SQLTaskSlot::kBlockSession));
  ASSERT_NE(nullptr, session);
  EXPECT_EQ(kImplicitSessionMarker, session->sessionId);
  EXPECT_EQ(nullptr, session->connection);

  gConnectError = 0;
  mosa::VSQLZkConnection* first = OpenLocalSQLConnection(call_, &err);
  EXPECT_EQ(0, err);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, OpenLocalSQLConnection(call_, &err));
  ASSERT_EQ(2u, gConnects.size());
  // The local marker: the server's host without its port, its SQL port and security, own server.
  EXPECT_EQ("10.0.0.5", gConnects[1].host.ToUTF8());
  EXPECT_EQ(1999, gConnects[1].port);
  EXPECT_FALSE(gConnects[1].ssl);
  EXPECT_TRUE(gConnects[1].ownServer);
}

TEST_F(SQLSessionsTest, AddressFormsGiveHostPortAndSecurity) {
  struct Case {
    const char* address;
    const char* host;
    int32_t port;
    bool ssl;
  } cases[] = {
      {"IP:h", "h", 19812, true},
      {"IP:h:1920:ssl", "h", 1920, true},
      {"IP:h:1920:tls", "h", 1920, false},
      {"IP:h:1920", "h", 1920, true},
      {"ip:127.0.0.1:7", "127.0.0.1", 7, true},
  };
  for (const Case& c : cases) {
    gConnects.clear();
    mosa::VError err = -1;
    std::unique_ptr<mosa::VSQLZkConnection> made(
        ConnectSQLServer(call_, mosa::VString(c.address), mosa::VString("u"), mosa::VString("p"), &err));
    EXPECT_EQ(0, err) << c.address;
    ASSERT_NE(nullptr, made) << c.address;
    ASSERT_EQ(1u, gConnects.size());
    EXPECT_EQ(c.host, gConnects[0].host.ToUTF8()) << c.address;
    EXPECT_EQ(c.port, gConnects[0].port) << c.address;
    EXPECT_EQ(c.ssl, gConnects[0].ssl) << c.address;
    EXPECT_FALSE(gConnects[0].ownServer) << c.address;
  }
  mosa::VError err = -1;
  EXPECT_EQ(nullptr, ConnectSQLServer(call_, mosa::VString("TCP:h"), {}, {}, &err));
  EXPECT_EQ(0, err);
  EXPECT_TRUE(IsRemoteSQLAddress(mosa::VString("Zk:x")));
  EXPECT_FALSE(IsRemoteSQLAddress(mosa::VString(";DBZk_SQL_LOCAL;")));
  // The process's idle time-out goes to connections opened later.
  SetProcessSQLIdleTimeout(1234);
  std::unique_ptr<mosa::VSQLZkConnection> made(ConnectSQLServer(call_, mosa::VString("IP:h"), {}, {}, &err));
  EXPECT_EQ(1234, static_cast<FakeSQLConnection*>(made.get())->idle);
}

// A browser on a virtual clock that never finds the name.
class ScriptedBrowser : public ISQLServerBrowser {
 public:
  void* Open(int16_t* status) override {
    *status = 0;
    return this;
  }
  int16_t Start(void*, int32_t, int32_t) override { return 0; }
  int16_t Read(void*, std::vector<Entry>* entries) override {
    entries->push_back({"other", "192.168.0.9:19812"});
    if (publish) entries->push_back({"Sales", "192.168.0.7"});
    return 0;
  }
  void Close(void*) override { ++closed; }
  int64_t NowMs() override { return now; }
  void Sleep(int32_t ms) override { now += ms; }
  int64_t now = 1000;
  bool publish = false;
  int32_t closed = 0;
};

TEST_F(SQLSessionsTest, PublishedNamesAreLookedUpUntilTheTimeOut) {
  ScriptedBrowser browser;
  SetSQLServerBrowser(&browser);
  mosa::VError err = 0;
  EXPECT_EQ(nullptr, ConnectSQLServer(call_, mosa::VString("Zk:Sales"), {}, {}, &err));
  EXPECT_EQ(mosa::MakeVError(mosa::FourCC("sqps"), 1001), err);
  EXPECT_EQ(4000, browser.now);
  EXPECT_EQ(1, browser.closed);
  EXPECT_TRUE(gConnects.empty());

  browser.publish = true;
  std::unique_ptr<mosa::VSQLZkConnection> made(ConnectSQLServer(call_, mosa::VString("Zk:sales:1920:ssl"), {}, {}, &err));
  EXPECT_EQ(0, err);
  ASSERT_EQ(1u, gConnects.size());
  EXPECT_EQ("192.168.0.7", gConnects[0].host.ToUTF8());
  EXPECT_EQ(1920, gConnects[0].port);
  EXPECT_TRUE(gConnects[0].ssl);

  SetSQLServerBrowser(nullptr);
  EXPECT_EQ(mosa::MakeVError(mosa::FourCC("sqps"), 1002),
            ResolvePublishedServerName(mosa::VString("Sales"), 3000, nullptr));
}

TEST(SQLCommandErrors, DescriptionByNumberAndTextByCode) {
  struct Case {
    int32_t number;
    mosa::VError code;
    const char* description;
    const char* text;
  } cases[] = {
      {9922, SQLError(1001), "ODBC error 9922. Generic ODBC error", "DBZk SQL error description is not available"},
      {9918, SQLError(1403), "SQL error 9918. Generic SQL error", "Session does not exist"},
      {9918, SQLError(1402), "SQL error 9918. Generic SQL error", "Already logged in"},
      {9918, SQLError(1404), "SQL error 9918. Generic SQL error", "DBZk SQL error description is not available"},
      {9901, SQLError(1404), "ODBC error 9901. SQL error description is not available",
       "DBZk SQL error description is not available"},
  };
  for (const Case& c : cases) {
    VErrorZk_odbc* e = NewSQLCommandError(c.number, c.code, nullptr);
    mosa::VString d, t;
    EXPECT_EQ(c.description, e->GetErrorDescription(d).ToUTF8());
    EXPECT_EQ(c.text, e->GetActionDescription(t).ToUTF8());
    EXPECT_EQ(c.code, e->GetError());
    e->Release();
  }
  QuietSQLErrors quiet;
  SetLanguageErrorHost(&quiet);
  SQLServerSession session(nullptr);
  RaiseSQLCommandError(nullptr, 9918, SQLError(1408), &session, nullptr);
  EXPECT_EQ(SQLError(1408), session.lastError);
  mosa::VErrorTaskContext::GetCurrent()->Flush();
  SetLanguageErrorHost(nullptr);
  session.ResetStatement();
  EXPECT_EQ(0, session.lastError);
  EXPECT_EQ(-1, session.arrayRowCount);
}

TEST(SQLCommandErrors, ODBCErrorsArePushedWithTheirListText) {
  mosa::VErrorTaskContext* task = mosa::VErrorTaskContext::GetCurrent();
  task->Flush();
  RaiseODBCCommandError(9921);
  ASSERT_NE(nullptr, task->GetLast());
  EXPECT_EQ(9921, mosa::NumberFromVError(task->GetLast()->GetError()));
  mosa::VString action;
  task->GetLast()->GetActionDescription(action);
  EXPECT_NE(std::string::npos, action.ToUTF8().find("Zk ODBC command: internal error")) << action.ToUTF8();
  task->Flush();
}

}  // namespace
}  // namespace server_sql
