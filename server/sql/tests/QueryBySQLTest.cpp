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
#include "server/sql/QueryBySQL.h"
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
  void SetLongArray(const char* name, int32_t n) {
    VDataSource_variable v = Variable(name);
    VDataSource_array array(&v);
    ASSERT_EQ(0, array.Resize(n, kValueLong, 0, true)) << name;
    for (int32_t k = 1; k <= n; ++k) {
      ValueCell e = runtime_test::LongCell(k * 10);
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
TEST_F(QueryBySQLTest, DISABLED_BlankConditionSelectsEveryRecord) {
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

}  // namespace
}  // namespace server_sql
