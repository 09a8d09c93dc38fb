// Formulas, query lines, sort lines and settings turned into engine queries, sorts and options.
#include <gtest/gtest.h>

#include <functional>

#include "database/queries/EngineQueries.h"
#include "database/queries/VQueryLines.h"
#include "database/queries/VSortLines.h"
#include "database/tests/EngineTestSupport.h"
#include "language/values/ValueText.h"
#include "platform/dbmg/core/DBZkColumnComputation.h"
#include "platform/dbmg/core/DBZkQuery.h"

namespace dbtest {
namespace {

// The predicate as text: C(field comparator value) for comparisons, X for an expression,
// J for a join, and(..), or(..), not(..).
std::string Describe(const dbmg::DBZkPredicate& p) {
  switch (p.kind) {
    case dbmg::DBZkPredicate::kCompare: {
      std::string v = p.value.IsNull() ? "null"
                      : p.value.GetValueKind() == mosa::VK_STRING
                          ? "'" + mosa::VString(std::u16string_view(p.value.GetString())).ToUTF8() + "'"
                      : p.value.GetValueKind() == mosa::VK_REAL ? std::to_string(p.value.GetReal())
                                                                : std::to_string(p.value.GetLong8());
      return "C(" + std::to_string(p.field) + " " + std::to_string(p.comparator) + " " + v + ")";
    }
    case dbmg::DBZkPredicate::kExpression: return "X";
    case dbmg::DBZkPredicate::kColumns: return "J";
    case dbmg::DBZkPredicate::kExists: return "E(" + (p.children.empty() ? "" : Describe(p.children[0])) + ")";
    case dbmg::DBZkPredicate::kAnd: return "and(" + Describe(p.children[0]) + "," + Describe(p.children[1]) + ")";
    case dbmg::DBZkPredicate::kOr: return "or(" + Describe(p.children[0]) + "," + Describe(p.children[1]) + ")";
    case dbmg::DBZkPredicate::kAndNot:
      return "not(" + Describe(p.children[0]) + "," + Describe(p.children[1]) + ")";
    default: return "?" + std::to_string(int(p.kind));
  }
}

class EngineQueriesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddRecords(4);
  }
  // The query of a formula as text; "none" when no query is made.
  std::string Build(const std::function<void(Code&)>& build, int32_t count = 0, ValueCell* cells = nullptr) {
    Code code;
    build(code);
    Ref<dbmg::CDBZkQuery> q(BuildQueryFromFormula(lang_, code, count, cells, Table()));
    if (!q) return "none";
    dbmg::DBZkPredicate p;
    EXPECT_EQ(q->BuildPredicate(&p), mosa::VE_OK);
    return Describe(p);
  }
  int64_t Found(const std::function<void(Code&)>& build) {
    Code code;
    build(code);
    Ref<dbmg::CDBZkQuery> q(BuildQueryFromFormula(lang_, code, 0, nullptr, Table()));
    if (!q) return -1;
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkSelection> s(Table()->SelectByQuery(q.Get(), Ctx(), nullptr, nullptr, &err));
    return s ? s->Count() : -2;
  }
};

TEST_F(EngineQueriesTest, FormulasBecomeCriteria) {
  struct Case {
    const char* what;
    std::function<void(Code&)> build;
    const char* query;
  } cases[] = {
      {"field = string", [](Code& c) { c.Field(kTableA, kT).Op(kEqual).Str("t2"); }, "C(2 13 't2')"},
      {"(a) or (b)",
       [](Code& c) {
         c.Open().Field(kTableA, kL).Op(kEqual).Long(10).Close().Op(kOr);
         c.Open().Field(kTableA, kL).Op(kEqual).Long(30).Close();
       },
       "or(C(1 13 10),C(1 13 30))"},
      {"a and b",
       [](Code& c) { c.Field(kTableA, kL).Op(kGreater).Long(10).Op(kAnd).Field(kTableA, kL).Op(kLess).Long(40); },
       "and(C(1 15 10),C(1 17 40))"},
      {"doubled equal", [](Code& c) { c.Field(kTableA, kL).Op(kEqual).Op(kEqual).Long(20); }, "C(1 13 20)"},
      {"computed once", [](Code& c) { c.Field(kTableA, kL).Op(kEqual).Long(15).Op(kPlus).Long(5); },
       "C(1 13 20)"},
      {"keyword on a text", [](Code& c) { c.Field(kTableA, kT).Op(kModKeyword).Str("t1"); }, "C(2 19 't1')"},
      {"keyword on a number", [](Code& c) { c.Field(kTableA, kL).Op(kModKeyword).Long(3).Op(kEqual).Long(1); }, "X"},
      {"right side reads a field",
       [](Code& c) { c.Field(kTableA, kL).Op(kEqual).Field(kTableA, kR).Op(kPlus).Long(1); }, "X"},
      {"two fields of one table", [](Code& c) { c.Field(kTableA, kL).Op(kEqual).Field(kTableA, kLink); }, "X"},
      {"exclusive or",
       [](Code& c) {
         c.Open().Field(kTableA, kL).Op(kEqual).Long(10).Close().Op(kXor);
         c.Open().Field(kTableA, kL).Op(kEqual).Long(20).Close();
       },
       "X"},
      {"trailing conjunction", [](Code& c) { c.Field(kTableA, kL).Op(kEqual).Long(10).Op(kAnd); }, "none"},
      {"unbalanced", [](Code& c) { c.Open().Field(kTableA, kL).Op(kEqual).Long(10); }, "none"},
      {"closed first", [](Code& c) { c.Close().Field(kTableA, kL).Op(kEqual).Long(10).Open(); }, "none"},
      {"single item", [](Code& c) { c.Field(kTableA, kFlag); }, "none"},
      {"single variable", [](Code& c) { c.Var("v"); }, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(c.build), c.query) << c.what;
}

TEST_F(EngineQueriesTest, TheCriteriaFindWhatTheFormulaSays) {
  EXPECT_EQ(Found([](Code& c) {
              c.Open().Field(kTableA, kL).Op(kEqual).Long(10).Close().Op(kOr);
              c.Open().Field(kTableA, kL).Op(kEqual).Long(30).Close();
            }),
            2);
  EXPECT_EQ(Found([](Code& c) { c.Field(kTableA, kL).Op(kModKeyword).Long(20).Op(kEqual).Long(10); }), 2);
  EXPECT_EQ(Found([](Code& c) { c.Field(kTableA, kT).Op(kEqual).Str("t3"); }), 1);
}

TEST_F(EngineQueriesTest, ParametersAndJoinsFollowTheSettings) {
  ValueCell cells[2];
  cells[1].SetKind(kValueLong);
  cells[1].longint.value = 30;
  EXPECT_EQ(Build([](Code& c) { c.Field(kTableA, kL).Op(kEqual).Param(1); }, 1, cells), "C(1 13 30)");
  // A parameter outside the list is no value: the expression reads it per record.
  EXPECT_EQ(Build([](Code& c) { c.Field(kTableA, kL).Op(kEqual).Param(2); }, 1, cells), "X");
  auto join = [](Code& c) { c.Field(kTableA, kLink).Op(kEqual).Field(kTableB, kId); };
  auto other = [](Code& c) { c.Field(kTableB, kName).Op(kEqual).Str("x"); };
  base_->SetJoinsOverride(2);
  EXPECT_NE(Build(join), "X");
  EXPECT_EQ(Build(other), "E(C(2 13 'x'))");
  base_->SetJoinsOverride(1);
  EXPECT_EQ(Build(join), "X");
  EXPECT_EQ(Build(other), "X");
}

TEST_F(EngineQueriesTest, QueryLinesBecomeCriteria) {
  VQueryLines lines;
  ValueCell text;
  ASSERT_EQ(SetUnicodeTextValue(mosa::VString("2"), text), 0);
  ValueCell ten;
  ten.SetKind(kValueLong);
  ten.longint.value = 10;
  // The first line's conjunction is not used.
  lines.AddLine(0, kT, kQueryOpContains, kQueryConjOr, text);
  lines.AddLine(0, kL, kQueryOpGreater, kQueryConjOr, ten);
  lines.AddLine(0, kL, kQueryOpEqual, kQueryConjExcept, ten);
  ClearValueCell(text);
  Ref<dbmg::CDBZkQuery> q(BuildQueryFromQueryLines(lines, Table()));
  ASSERT_TRUE(q);
  dbmg::DBZkPredicate p;
  ASSERT_EQ(q->BuildPredicate(&p), mosa::VE_OK);
  EXPECT_EQ(Describe(p), "not(or(C(2 13 '@2@'),C(1 15 10)),C(1 13 10))");
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkSelection> s(Table()->SelectByQuery(q.Get(), Ctx(), nullptr, nullptr, &err));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Count(), 3);  // 20, 30, 40

  for (uint8_t refused : {kQueryOpNone, kQueryOpNoComparison}) {
    VQueryLines bad;
    bad.AddLine(0, kL, refused, 0, ten);
    EXPECT_FALSE(Ref<dbmg::CDBZkQuery>(BuildQueryFromQueryLines(bad, Table()))) << int(refused);
  }
  VQueryLines badConjunction;
  badConjunction.AddLine(0, kL, kQueryOpEqual, 0, ten);
  badConjunction.AddLine(0, kL, kQueryOpEqual, 4, ten);
  EXPECT_FALSE(Ref<dbmg::CDBZkQuery>(BuildQueryFromQueryLines(badConjunction, Table())));
}

TEST_F(EngineQueriesTest, SettingsBecomeOptions) {
  VQuerySettings settings;
  Ref<dbmg::CDBZkSelection> sel(Table()->NewSelection(3));
  Ref<dbmg::CDBZkQueryOptions> o(BuildQueryOptions(settings, Table(), sel.Get(), false));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetSourceSelection(), nullptr);
  EXPECT_LT(o->GetRecordLimit(), 0);  // no limit
  EXPECT_EQ(o->GetLoadMode(), 0);
  EXPECT_TRUE(o->IsWritable());
  EXPECT_EQ(o->GetDestination(), dbmg::kDestinationSelection);
  EXPECT_TRUE(o->WantsFirstRecord());
  settings.fRecordLimit = 5;
  settings.fLock = 1;
  settings.fInSelection = 1;
  settings.SetDestinationSet(mosa::VString("s"));
  o = Ref<dbmg::CDBZkQueryOptions>(BuildQueryOptions(settings, Table(), sel.Get(), true));
  EXPECT_EQ(o->GetSourceSelection(), sel.Get());
  EXPECT_EQ(o->GetRecordLimit(), 5);
  EXPECT_EQ(o->GetLoadMode(), 3);
  EXPECT_TRUE(o->WantsLockedSet());
  EXPECT_FALSE(o->IsWritable());
  EXPECT_EQ(o->GetDestination(), dbmg::kDestinationSet);
  EXPECT_FALSE(o->WantsFirstRecord());
  PointerRecord variable;
  ClearPointerRecord(variable);
  settings.SetDestinationVariable(variable);
  o = Ref<dbmg::CDBZkQueryOptions>(BuildQueryOptions(settings, Table(), sel.Get(), true));
  EXPECT_EQ(o->GetDestination(), dbmg::kDestinationCount);
}

TEST_F(EngineQueriesTest, SortLinesBecomeFieldsAndExpressions) {
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkSelection> s(Table()->SelectAllRecords(Ctx(), &err));
  // Link descending (1, 2, 0, 1 for records 1..4), then L descending by a formula.
  Code formula;
  formula.Field(kTableA, kL).Op(kPlus).Long(0);
  VSortLines lines;
  ASSERT_TRUE(lines.AddFieldLine(Proxy(), kLink, false, 0));
  ASSERT_TRUE(lines.AddFormulaLine(db_.get(), formula.Take(), false, 0));
  ASSERT_TRUE(lines.HasFormulaLine());
  bool plain = false;
  Ref<dbmg::CDBZkSortCriteria> criteria(BuildSortCriteria(lines, Proxy(), &plain));
  ASSERT_TRUE(criteria);
  EXPECT_TRUE(plain);
  EXPECT_EQ(criteria->Count(), 2);
  ASSERT_EQ(criteria->SortSelection(s.Get(), Ctx(), nullptr), mosa::VE_OK);
  std::vector<int32_t> order;
  for (int64_t i = 1; i <= s->Count(); ++i) order.push_back(s->GetRecordNumberAt(i));
  EXPECT_EQ(order, (std::vector<int32_t>{numbers_[1], numbers_[3], numbers_[0], numbers_[2]}));
  // No table: nothing, and plain.
  plain = false;
  EXPECT_FALSE(Ref<dbmg::CDBZkSortCriteria>(BuildSortCriteria(lines, nullptr, &plain)));
  EXPECT_TRUE(plain);
}

}  // namespace
}  // namespace dbtest
