// Sort lines: field and formula lines, refusals (formulas always taken or freed), the
// formula of every line, copies; a table context sorted through its lines orders the demo
// structure's Customers as the engine's own criteria do.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "database/queries/EngineQueries.h"
#include "database/queries/VSortLines.h"
#include "database/tests/EngineTestSupport.h"
#include "tools/testsupport/ProgramPaths.h"
#include "language/values/eval/Operators.h"
#include "platform/dbmg/core/DBZkColumnComputation.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/xml/VBagXML.h"

namespace dbtest {
namespace {

class SortLinesTest : public EngineTest {
 protected:
  // A new formula of one field of A.
  static TokenizedCode OneField(int16_t table, int16_t field) {
    Code code;
    code.Field(table, field);
    return code.Take();
  }
  static TokenizedCode Sum(int16_t field) {
    Code code;
    code.Field(kTableA, field).Op(kPlus).Long(1);
    return code.Take();
  }
  struct Seen {
    oldmosa::VDBZkTableProxy* table;
    int16_t field;
    TokenizedCode formula;
    bool ascending;
    std::string database;
  };
  static Seen LineOf(const VSortLines& lines, int32_t n) {
    Seen s{};
    mosa::VString name("x");
    EXPECT_TRUE(lines.GetLine(n, &s.table, &s.field, &s.formula, &s.ascending, &name));
    s.database = name.ToUTF8();
    return s;
  }
};

TEST_F(SortLinesTest, FieldLinesAreInsertedOrRefused) {
  VSortLines lines;
  ASSERT_TRUE(lines.AddFieldLine(Proxy(), kL, true, 0));
  lines.SetState(1);
  ASSERT_TRUE(lines.AddFieldLine(Proxy(), kT, false, 0));  // 0 appends
  EXPECT_EQ(lines.GetState(), 0);
  ASSERT_TRUE(lines.AddFieldLine(Proxy(), kR, true, 1));   // before line 1
  ASSERT_TRUE(lines.AddFieldLine(Proxy(), kFlag, true, 9));  // beyond the end appends
  EXPECT_EQ(lines.CountLines(), 4);
  EXPECT_EQ(lines.FindFieldLine(Proxy(), kL), 2);
  EXPECT_EQ(lines.FindFieldLine(Proxy(), kT), 3);
  EXPECT_EQ(lines.FindFieldLine(Proxy(), kLink), -1);
  EXPECT_EQ(lines.FindFieldLine(Proxy(kTableB), kL), -1);

  lines.SetState(1);
  EXPECT_FALSE(lines.AddFieldLine(Proxy(), kPic, true, 0));  // pictures cannot be sorted on
  EXPECT_FALSE(lines.AddFieldLine(Proxy(), 0, true, 0));
  EXPECT_FALSE(lines.AddFieldLine(nullptr, kL, true, 0));
  EXPECT_EQ(lines.CountLines(), 4);
  EXPECT_EQ(lines.GetState(), 1);  // refusals change nothing

  Seen s = LineOf(lines, 3);
  EXPECT_EQ(s.table, Proxy());
  EXPECT_EQ(s.field, kT);
  EXPECT_EQ(s.formula, nullptr);
  EXPECT_FALSE(s.ascending);
  EXPECT_EQ(s.database, "");
  s = LineOf(lines, 5);  // out of range: empty outputs
  EXPECT_EQ(s.table, nullptr);
  EXPECT_EQ(s.field, 0);

  EXPECT_TRUE(lines.AllFieldsOfTable(Proxy()));
  EXPECT_FALSE(lines.AllFieldsOfTable(Proxy(kTableB)));
  EXPECT_FALSE(lines.HasFormulaLine());
  EXPECT_TRUE(VSortLines().AllFieldsOfTable(Proxy(kTableB)));

  EXPECT_TRUE(lines.SetLineOrder(1, false));
  EXPECT_FALSE(lines.GetAscending(1));
  EXPECT_TRUE(lines.SetLastLineOrder(false));
  EXPECT_FALSE(lines.GetAscending(4));
  EXPECT_FALSE(lines.SetAscending(5, true));
  bool ascending = true;
  EXPECT_FALSE(lines.GetLineOrder(0, &ascending));
  lines.RemoveLine(1);
  lines.RemoveLine(7);
  EXPECT_EQ(lines.FindFieldLine(Proxy(), kL), 1);
}

TEST_F(SortLinesTest, FormulasAreTakenOverOrFreed) {
  int64_t handles = MacMemoryLiveHandles();
  {
    VSortLines lines;
    // One field alone becomes a field line: no formula, empty database name.
    ASSERT_TRUE(lines.AddFormulaLine(db_.get(), OneField(kTableA, kT), false, 0));
    Seen s = LineOf(lines, 1);
    EXPECT_EQ(s.table, Proxy());
    EXPECT_EQ(s.field, kT);
    EXPECT_EQ(s.formula, nullptr);
    EXPECT_EQ(s.database, "");
    EXPECT_FALSE(s.ascending);

    ASSERT_TRUE(lines.InsertFormulaLine(db_.get(), Sum(kL), true, 1));
    s = LineOf(lines, 1);
    EXPECT_EQ(s.table, nullptr);
    EXPECT_EQ(s.field, 0);
    EXPECT_NE(s.formula, nullptr);
    EXPECT_TRUE(lines.HasFormulaLine());
    EXPECT_FALSE(lines.AllFieldsOfTable(Proxy()));
    EXPECT_EQ(lines.FindFieldLine(Proxy(), kT), 2);

    // Refusals free the formula: an empty one, a missing one, a bad position.
    EXPECT_FALSE(lines.AddFormulaLine(db_.get(), NewTokenizedCode(), true, 0));
    EXPECT_FALSE(lines.AddFormulaLine(db_.get(), nullptr, true, 0));
    EXPECT_FALSE(lines.ReplaceLine(3, Sum(kR), db_.get()));
    EXPECT_FALSE(lines.ReplaceLine(0, Sum(kR), db_.get()));
    EXPECT_FALSE(lines.ReplaceLine(1, NewTokenizedCode(), db_.get()));
    EXPECT_EQ(lines.CountLines(), 2);

    // Replacing: a field line takes a formula, a formula line becomes a field line.
    ASSERT_TRUE(lines.ReplaceLineFormula(2, db_.get(), Sum(kR)));
    EXPECT_NE(LineOf(lines, 2).formula, nullptr);
    EXPECT_FALSE(LineOf(lines, 2).ascending);  // the direction stays
    ASSERT_TRUE(lines.ReplaceLine(1, OneField(kTableA, kLink), db_.get()));
    EXPECT_EQ(lines.FindFieldLine(Proxy(), kLink), 1);

    // The formula of each line: a duplicate, or one field item in the current database.
    oldmosa::VZkDatabase* database = nullptr;
    TokenizedCode formula = nullptr;
    ASSERT_TRUE(lines.GetLineFormula(1, &database, &formula));
    EXPECT_EQ(database, db_.get());
    int16_t position = 0;
    TokenItem item;
    ReadTokenItem(formula, item, position);
    EXPECT_EQ(item.Type(), kTokenField);
    EXPECT_EQ(item.Table(), kTableA);
    EXPECT_EQ(item.Field(), kLink);
    EXPECT_EQ(position, TokenizedCodeUsed(formula));
    DisposeHandle(formula);
    ASSERT_TRUE(lines.GetLineFormula(2, &database, &formula));
    EXPECT_NE(formula, LineOf(lines, 2).formula);
    EXPECT_EQ(GetHandleSize(formula), GetHandleSize(LineOf(lines, 2).formula));
    DisposeHandle(formula);
    EXPECT_FALSE(lines.GetLineFormula(3, &database, &formula));
    EXPECT_EQ(formula, nullptr);

    // Copies duplicate the formulas and start with a reset state.
    lines.SetState(1);
    VSortLines copy;
    copy.CopyFrom(lines);
    EXPECT_EQ(copy.GetState(), 0);
    ASSERT_EQ(copy.CountLines(), 2);
    EXPECT_NE(LineOf(copy, 2).formula, LineOf(lines, 2).formula);
    lines.Clear();
    EXPECT_EQ(lines.CountLines(), 0);
    EXPECT_NE(LineOf(copy, 2).formula, nullptr);
  }
  EXPECT_EQ(MacMemoryLiveHandles(), handles);
}

TEST_F(SortLinesTest, BuildSortCriteriaReadsTheLines) {
  AddRecords(6);
  // T is "t1".."t6"; Link descending (1 2 0 1 2 0), then L + 1 descending.
  VSortLines lines;
  ASSERT_TRUE(lines.AddFieldLine(Proxy(), kLink, false, 0));
  ASSERT_TRUE(lines.AddFormulaLine(db_.get(), Sum(kL), false, 0));
  VDBTableContext* t = Context();
  t->SelectAllRecords(0);
  t->GetSortLines().CopyFrom(lines);
  ASSERT_TRUE(t->SortSelection(t->GetSortLines()));
  std::vector<int32_t> order;
  for (int32_t i = 0; i < t->CountRecordsInSelection(); ++i) order.push_back(t->GetRecordNumberAt(i));
  EXPECT_EQ(order, (std::vector<int32_t>{numbers_[4], numbers_[1], numbers_[3], numbers_[0], numbers_[5],
                                         numbers_[2]}));
  // A field of another table becomes an expression too; no table proxy: nothing.
  VSortLines other;
  ASSERT_TRUE(other.AddFieldLine(Proxy(kTableB), kName, true, 0));
  bool plain = false;
  Ref<dbmg::CDBZkSortCriteria> criteria(BuildSortCriteria(other, Proxy(), &plain));
  ASSERT_TRUE(criteria);
  EXPECT_EQ(criteria->Count(), 1);
  EXPECT_FALSE(Ref<dbmg::CDBZkSortCriteria>(BuildSortCriteria(other, nullptr, &plain)));
}

// The demo database's structure, read from its definition.
class DemoCustomersTest : public EngineTest {
 protected:
  static constexpr int16_t kCustomers = 1, kCustomerId = 1, kCustomerName = 2, kCustomerCity = 3;
  void BuildStructure(dbmg::CDBZkBase* base) override { BuildDemoStructure(base); }
  void AddCustomer(int32_t id, const char* name, const char* city) {
    dbmg::CDBZkTable* t = Table(kCustomers);
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkRecord> r(t->NewRecord(Ctx(), &err));
    ASSERT_TRUE(r);
    Set(r.Get(), kCustomerId)->FromLong(id);
    Set(r.Get(), kCustomerName)->FromString(mosa::VString(name));
    Set(r.Get(), kCustomerCity)->FromString(mosa::VString(city));
    ASSERT_TRUE(r->Save(&err)) << err;
    ids_[r->GetRecordNumber()] = id;
  }
  std::vector<int32_t> Ids(dbmg::CDBZkSelection* s) {
    std::vector<int32_t> out;
    for (int64_t i = 1; i <= s->Count(); ++i) out.push_back(ids_[s->GetRecordNumberAt(i)]);
    return out;
  }
  // 1000 - ID: a formula that orders by the ID, reversed.
  static TokenizedCode Reversed() {
    Code code;
    code.Long(1000).Op(kOpSubtract).Field(kCustomers, kCustomerId);
    return code.Take();
  }
  std::map<int32_t, int32_t> ids_;
};

TEST_F(DemoCustomersTest, TableContextSortsAsTheEngineCriteriaDo) {
  const char* cities[] = {"Paris", "Lyon", "Paris", "Nice", "Lyon", "Paris", "Brest"};
  const char* names[] = {"Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus"};
  for (int32_t i = 0; i < 7; ++i) AddCustomer(i + 1, names[i], cities[i]);

  VDBTableContext* t = Context(nullptr, kCustomers);
  ASSERT_NE(t, nullptr);
  t->SelectAllRecords(0);
  VSortLines& lines = t->GetSortLines();
  ASSERT_TRUE(lines.AddFieldLine(Proxy(kCustomers), kCustomerCity, false, 0));
  ASSERT_TRUE(lines.AddFormulaLine(db_.get(), Reversed(), true, 0));
  ASSERT_TRUE(t->SortSelection(lines));
  std::vector<int32_t> byLines = Ids(t->GetSelection());

  // The same sort through the engine's criteria, built by hand.
  dbmg::VError err = mosa::VE_OK;
  dbmg::CDBZkTable* table = Table(kCustomers);
  Ref<dbmg::CDBZkSelection> all(table->SelectAllRecords(Ctx(), &err));
  Ref<dbmg::CDBZkSortCriteria> criteria(table->NewSortCriteria());
  Ref<dbmg::CDBZkField> city(table->RetainField(kCustomerCity));
  ASSERT_EQ(criteria->AddSortField(city.Get(), false), mosa::VE_OK);
  auto* expression = new VDBLanguageExpression(mosa::VString(), Reversed());
  ASSERT_EQ(criteria->AddSortExpression(expression, true), mosa::VE_OK);
  expression->Release();
  ASSERT_EQ(criteria->SortSelection(all.Get(), Ctx(), nullptr), mosa::VE_OK);

  EXPECT_EQ(byLines, Ids(all.Get()));
  EXPECT_EQ(byLines, (std::vector<int32_t>{6, 3, 1, 4, 5, 2, 7}));
}

}  // namespace
}  // namespace dbtest
