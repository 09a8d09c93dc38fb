// Queries, sorts, computations and array transfers of table contexts: destinations, limits,
// search in the selection, record-by-record formulas with the client's record loaders.
#include <gtest/gtest.h>

#include "database/queries/VDBTableContextQueries.h"
#include "database/queries/VQueryLines.h"
#include "database/sets/NamedSetOperations.h"
#include "database/tests/EngineTestSupport.h"
#include "language/runtime/Accessors.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "platform/dbmg/core/DBZkQuery.h"

namespace dbtest {
namespace {

struct PName {
  uint8_t bytes[256] = {};
  explicit PName(const std::string& s) {
    bytes[0] = uint8_t(s.size());
    std::memcpy(bytes + 1, s.data(), s.size());
  }
};

class TableQueriesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddRecords(15);
  }
  void TearDown() override {
    SetRemoteRecordAccess(nullptr);
    EngineTest::TearDown();
  }
  // "[A]L > limit".
  static void Greater(Code& c, int32_t limit) { c.Field(kTableA, kL).Op(kGreater).Long(limit); }
  // A process variable holding -1, and the settings that count into it.
  PointerRecord CountVariable(const char* name) {
    PName n(name);
    ValueCell start;
    start.SetKind(kValueLong);
    start.longint.value = -1;
    EXPECT_EQ(lang_->AssignVariable(kScopeProcess, n.bytes, 0, &start), 0);
    PointerRecord r;
    EXPECT_TRUE(lang_->MakeVariableReference(kScopeProcess, n.bytes, -1, r));
    return r;
  }
  int32_t VariableValue(const char* name) {
    PName n(name);
    ValueCell v;
    bool declared = false;
    lang_->LookupVariable(kScopeProcess, n.bytes, 0, &v, &declared, nullptr, nullptr);
    return v.Kind() == kValueLong ? v.longint.value : v.Kind() == kValueReal ? int32_t(v.real.value) : -999;
  }
};

TEST_F(TableQueriesTest, ALimitKeepsThatManyRecordsAndCounts) {
  VDBTableContext_dbzk_Table* t = Context();
  VQuerySettings settings;
  settings.fRecordLimit = 5;
  Code code;
  Greater(code, 30);  // 12 records
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, code, 0, nullptr, settings));
  EXPECT_EQ(t->CountRecordsInSelection(), 5);
  EXPECT_EQ(t->GetCurrentRecordNumber(), numbers_[3]);

  settings.SetDestinationVariable(CountVariable("n"));
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, code, 0, nullptr, settings));
  EXPECT_EQ(VariableValue("n"), 5);
  settings.fRecordLimit = 0;
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, code, 0, nullptr, settings));
  EXPECT_EQ(VariableValue("n"), 12);

  // The same through query lines, into a named set and a named selection.
  VQueryLines lines;
  ValueCell thirty;
  thirty.SetKind(kValueLong);
  thirty.longint.value = 30;
  lines.AddLine(0, kL, kQueryOpGreater, 0, thirty);
  settings.fRecordLimit = 5;
  settings.SetDestinationSet(mosa::VString("big"));
  ASSERT_TRUE(VDBTableQueries::QueryByCriteria(t, lang_, lines, settings));
  int32_t count = 0;
  EXPECT_EQ(CountRecordsInNamedSet(lang_, mosa::VString("big"), &count), 0);
  EXPECT_EQ(count, 5);
  settings.SetDestinationNamedSelection(mosa::VString("bigsel"));
  ASSERT_TRUE(VDBTableQueries::QueryByCriteria(t, lang_, lines, settings));
  Ref<VNamedSelection> named(FindNamedSelection(lang_, mosa::VString("bigsel")));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->GetTableNumber(), kTableA);
  EXPECT_EQ(named->CountRecords(), 5);
  EXPECT_EQ(t->CountRecordsInSelection(), 5);  // the current selection stays
}

TEST_F(TableQueriesTest, InSelectionWithoutSelectionSearchesNothing) {
  VDBTableContext_dbzk_Table* t = Context();
  ASSERT_EQ(t->GetSelection(), nullptr);
  VQuerySettings settings;
  settings.fInSelection = 1;
  Code code;  // an expression criterion: it would read fields
  code.Field(kTableA, kL).Op(kModKeyword).Long(2).Op(kEqual).Long(0);
  int32_t reads = fFields->reads;
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, code, 0, nullptr, settings));
  ASSERT_NE(t->GetSelection(), nullptr);
  EXPECT_EQ(t->CountRecordsInSelection(), 0);
  EXPECT_EQ(fFields->reads, reads);

  VDBTableContext_dbzk_Table* fresh = Context(other_.Get());
  AttachLanguageContext(other_->GetEngineContext(), nullptr);
  settings.SetDestinationVariable(CountVariable("count"));
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(fresh, lang_, code, 0, nullptr, settings));
  EXPECT_EQ(VariableValue("count"), 0);
  EXPECT_EQ(fFields->reads, reads);
  VQueryLines lines;
  lines.AddLine(0, kL, kQueryOpGreater, 0, ValueCell());
  EXPECT_TRUE(VDBTableQueries::QueryByCriteria(fresh, lang_, lines, settings));
  EXPECT_EQ(VariableValue("count"), 0);
}

// A client's record loaders: the ranges asked for, records loaded from the local engine.
class FakeRemote : public IRemoteRecordAccess {
 public:
  class Loader : public dbmg::CDBZkRecordLoader {
   public:
    Loader(dbmg::CDBZkTable* t, dbmg::CDBZkSelection* s, dbmg::CDBZkBaseContext* c) : table(t), sel(s), ctx(c) {}
    ~Loader() override = default;
    dbmg::VError Load(int32_t index, dbmg::CDBZkRecord** record, dbmg::RelatedRecordList*) override {
      dbmg::VError err = mosa::VE_OK;
      *record = table->LoadRecord(sel->GetRecordNumberAt(index + 1), false, ctx, &err);
      return err;
    }
    dbmg::CDBZkTable* table;
    dbmg::CDBZkSelection* sel;
    dbmg::CDBZkBaseContext* ctx;
  };
  bool IsRemote(VDBTableContext_dbzk_Table*) override { return true; }
  bool QueryByFormulaOnServer(VDBTableContext_dbzk_Table*) override { return onServer; }
  dbmg::CDBZkRecordLoader* NewRecordLoader(VDBTableContext_dbzk_Table* t, dbmg::CDBZkSelection* s, int64_t first,
                                           int64_t last, bool, const std::vector<uint8_t>&) override {
    ranges.emplace_back(first, last);
    ++open;
    return new Loader(t->GetEngineTable(), s, t->GetEngineContext());
  }
  void EndRecordLoader(dbmg::CDBZkRecordLoader* loader) override {
    --open;
    delete static_cast<Loader*>(loader);
  }
  int32_t open = 0;
  bool onServer = false;
  std::vector<std::pair<int64_t, int64_t>> ranges;
};

TEST_F(TableQueriesTest, TheDefaultClientAnswersAreTheTableContexts) {
  VDBTableContext_dbzk_Table* t = Context();
  IRemoteRecordAccess local;
  EXPECT_FALSE(local.IsRemote(t));
  EXPECT_TRUE(local.QueryByFormulaOnServer(t));  // no database preference: on the server
  ASSERT_TRUE(t->SetQueryPlacement(1));
  EXPECT_FALSE(local.QueryByFormulaOnServer(t));
  ASSERT_TRUE(t->SetQueryPlacement(2));
  EXPECT_TRUE(local.QueryByFormulaOnServer(t));
  std::vector<uint8_t> flags;
  EXPECT_EQ(local.NewRecordLoader(t, t->GetSelection(), 0, 0, true, flags), nullptr);
}

TEST_F(TableQueriesTest, ARecordByRecordQueryFetchesRangesOfTwoHundred) {
  AddRecords(435);  // 450 records, L = 10..150 then 10..4350
  FakeRemote remote;
  SetRemoteRecordAccess(&remote);
  VDBTableContext_dbzk_Table* t = Context();
  VQuerySettings settings;
  Code code;
  Greater(code, 4000);
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, code, 0, nullptr, settings));
  EXPECT_EQ(remote.ranges,
            (std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {1, 199}, {200, 399}, {400, 449}}));
  EXPECT_EQ(t->CountRecordsInSelection(), 35);
  EXPECT_EQ(t->GetCurrentRecordNumber(), t->GetRecordNumberAt(0));
  EXPECT_EQ(remote.open, 0);  // every loader handed back

  // The server answers when it may; a pointer to a variable keeps the query on the client.
  remote.ranges.clear();
  remote.onServer = true;
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, code, 0, nullptr, settings));
  EXPECT_TRUE(remote.ranges.empty());
  ValueCell cells[2];
  PointerRecord pointer = CountVariable("p");
  Handle h = NewHandle(kPointerRecordSize);
  std::memcpy(*h, pointer.bytes, kPointerRecordSize);
  cells[1].SetKind(kValuePointer);
  cells[1].pointer.handle = h;
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, code, 1, cells, settings));
  EXPECT_EQ(remote.ranges.size(), 4u);
  DisposeHandle(h);
}

TEST_F(TableQueriesTest, AnUnplainFormulaRunsRecordByRecordWithinTheLimit) {
  VDBTableContext_dbzk_Table* t = Context();
  VQuerySettings settings;
  settings.fRecordLimit = 2;
  Code single;  // one item: no engine query
  single.Field(kTableA, kFlag);
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, single, 0, nullptr, settings));
  EXPECT_EQ(t->CountRecordsInSelection(), 2);
  EXPECT_EQ(t->GetRecordNumberAt(0), numbers_[1]);
  EXPECT_EQ(t->GetRecordNumberAt(1), numbers_[3]);
}

TEST_F(TableQueriesTest, ArraysQueryAndEmptyArraysFindNothing) {
  VDBTableContext_dbzk_Table* t = Context();
  VQuerySettings settings;
  ValueCell array;
  ASSERT_EQ(NewArrayValue(array, kValueLongArray, 0, 0), 0);
  t->SelectAllRecords(0);
  ASSERT_TRUE(VDBTableQueries::QueryWithArray(t, lang_, kL, array, settings));
  EXPECT_EQ(t->CountRecordsInSelection(), 0);
  AppendInt32ToArrayValue(array, 30);
  AppendInt32ToArrayValue(array, 110);
  AppendInt32ToArrayValue(array, 7);
  ASSERT_TRUE(VDBTableQueries::QueryWithArray(t, lang_, kL, array, settings));
  EXPECT_EQ(t->CountRecordsInSelection(), 2);
  EXPECT_FALSE(VDBTableQueries::QueryWithArray(t, lang_, 99, array, settings));
  ClearValueCell(array);
}

TEST_F(TableQueriesTest, ComputationsAndTransfersWithAndWithoutSelection) {
  VDBTableContext_dbzk_Table* t = Context();
  ValueCell result;
  // Without selection: the array stays, the bound arrays are emptied.
  VDataSource_array kept(kValueLongArray, 0), emptied(kValueLongArray, 0);
  kept.AppendNumber(1);
  emptied.AppendNumber(1);
  EXPECT_TRUE(VDBTableQueries::FieldValuesToArray(t, kL, kept));
  EXPECT_EQ(kept.GetCount(), 1);
  VArrayBindingList bindings{{&emptied, Proxy(), kL}};
  EXPECT_TRUE(VDBTableQueries::SelectionToArrays(t, bindings, 1, -1));
  EXPECT_EQ(emptied.GetCount(), 0);

  t->SelectAllRecords(0);
  EXPECT_TRUE(VDBTableQueries::FieldValuesToArray(t, kL, kept));
  EXPECT_EQ(kept.GetCount(), 15);
  EXPECT_TRUE(VDBTableQueries::SelectionToArrays(t, bindings, 2, 4));
  EXPECT_EQ(emptied.GetCount(), 3);
  EXPECT_EQ(GetNumericArrayElementAsLong(emptied.Cell(), 1), 20);

  ASSERT_TRUE(VDBTableQueries::ComputeColumn(t, kL, 1, t->GetSelection(), result));
  EXPECT_EQ(result.Kind(), kValueLong8);
  EXPECT_EQ(result.long8.value, 1200);
  ASSERT_TRUE(VDBTableQueries::ComputeColumn(t, kL, 3, t->GetSelection(), result));
  EXPECT_EQ(GetNumericArrayElementAsLong(kept.Cell(), 15), 150);
  for (int32_t kind : {6, 7}) {
    EXPECT_FALSE(VDBTableQueries::ComputeColumn(t, kL, kind, t->GetSelection(), result)) << kind;
    EXPECT_EQ(result.Kind(), kValueUndefined);
  }

  // Arrays back: two rows change, a third row adds a record.
  VDataSource_array values(kValueLongArray, 0);
  for (int32_t v : {1, 2, 3}) values.AppendNumber(v);
  VQuerySettings settings;
  Code two;
  two.Field(kTableA, kL).Op(kLess).Long(30);
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(t, lang_, two, 0, nullptr, settings));
  ASSERT_EQ(t->CountRecordsInSelection(), 2);
  VArrayBindingList back{{&values, Proxy(), kL}};
  EXPECT_TRUE(VDBTableQueries::ArraysToSelection(t, lang_, back, 0, 0));
  EXPECT_EQ(t->CountRecordsInSelection(), 3);
  EXPECT_EQ(Table()->CountRecords(Ctx()), 16);
  ClearValueCell(result);
}

// The transfers ask the table's access groups: reading for selection to arrays, adding for new rows.
TableAccess gRefused = TableAccess::kRead;
int16_t RefuseOne(int16_t, TableAccess access) { return access == gRefused ? 5 : 0; }  // no user is in group 5

TEST_F(TableQueriesTest, TransfersAreRefusedByTheTableAccessGroups) {
  VDBTableContext_dbzk_Table* t = Context();
  t->SelectAllRecords(0);
  VDataSource_array values(kValueLongArray, 0);
  values.AppendNumber(7);
  VArrayBindingList bindings{{&values, Proxy(), kL}};
  SetTableAccessGroupProvider(&RefuseOne);
  for (TableAccess refused : {TableAccess::kRead, TableAccess::kModify}) {
    gRefused = refused;
    t->SelectAllRecords(0);
    mosa::StErrorContextInstaller errors(false);
    bool read = VDBTableQueries::SelectionToArrays(t, bindings, 1, -1);
    bool written = VDBTableQueries::ArraysToSelection(t, lang_, bindings, 0, 0);
    EXPECT_EQ(read, refused != TableAccess::kRead);
    EXPECT_EQ(written, refused != TableAccess::kModify);
    EXPECT_EQ(errors.GetLastError(), mosa::MakeVError(mosa::FourCC("ZkRT"), -9991));
  }
  SetTableAccessGroupProvider(nullptr);
}

TEST_F(TableQueriesTest, FindInFieldByIndexAndByQuery) {
  VDBTableContext_dbzk_Table* t = Context();
  int32_t record = 0, value = 5;
  mosa::VLong seventy(70);
  EXPECT_TRUE(VDBTableQueries::FindInField(t, kL, seventy, false, &value, &record));
  EXPECT_EQ(record, numbers_[6]);
  mosa::VString middle("t1@2");  // wildcard inside: a query
  EXPECT_TRUE(VDBTableQueries::FindInField(t, kT, middle, false, nullptr, &record));
  EXPECT_EQ(record, numbers_[11]);
  mosa::VString end("t1@");  // wildcard at the end: the index
  EXPECT_TRUE(VDBTableQueries::FindInField(t, kT, end, false, nullptr, &record));
  EXPECT_NE(record, -1);
  mosa::VLong none(71);
  EXPECT_FALSE(VDBTableQueries::FindInField(t, kL, none, false, nullptr, &record));
  EXPECT_EQ(record, -1);
  EXPECT_FALSE(VDBTableQueries::FindInField(t, kL, seventy, true, nullptr, &record));  // no selection
}

TEST_F(TableQueriesTest, RelatedSelectionsAndLockedRecords) {
  // B holds ids 0..2; A's Link points at them.
  dbmg::VError err = mosa::VE_OK;
  for (int32_t id = 0; id < 3; ++id) {
    Ref<dbmg::CDBZkRecord> r(Table(kTableB)->NewRecord(Ctx(), &err));
    Set(r.Get(), kId)->FromLong(id);
    ASSERT_TRUE(r->Save(&err));
  }
  VDBTableContext_dbzk_Table* a = Context();
  VDBTableContext_dbzk_Table* b = Context(nullptr, kTableB);
  VQuerySettings settings;
  Code first;
  first.Field(kTableA, kL).Op(kEqual).Long(10);  // Link 1
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(a, lang_, first, 0, nullptr, settings));
  ASSERT_TRUE(VDBTableQueries::RelateOneSelection(b, lang_, kTableA, settings));
  EXPECT_EQ(b->CountRecordsInSelection(), 1);
  ASSERT_TRUE(VDBTableQueries::RelateManySelection(a, lang_, kLink, Proxy(kTableB), settings));
  EXPECT_EQ(a->CountRecordsInSelection(), 5);  // 1, 4, 7, 10, 13

  // Records another process holds go to "LockedSet".
  a->UnloadRecord(false);
  Ref<dbmg::CDBZkRecord> held(Table()->LoadRecord(numbers_[0], true, other_->GetEngineContext(), &err));
  ASSERT_TRUE(held);
  int32_t state = -1;
  ASSERT_EQ(Table()->GetLockInfo(numbers_[0], Ctx(), &state, nullptr), mosa::VE_OK);
  ASSERT_EQ(state, dbmg::kLockByOther);
  settings.fLock = 1;
  Code small;
  small.Field(kTableA, kL).Op(kLess).Long(35);
  ASSERT_TRUE(VDBTableQueries::QueryByFormula(a, lang_, small, 0, nullptr, settings));
  Ref<VNamedSet> locked(FindNamedSet(lang_, mosa::VString("LockedSet")));
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->GetTableNumber(), kTableA);
  EXPECT_EQ(locked->GetSet()->RecordNumbers(), std::vector<int32_t>{numbers_[0]});
}

TEST_F(TableQueriesTest, TheTableContextInterfaceRunsThem) {
  VDBTableContext* t = Context();
  Code code;
  Greater(code, 120);
  ASSERT_TRUE(t->QueryByFormula(lang_, static_cast<TokenizedCode>(code), 0, nullptr, nullptr));
  EXPECT_EQ(t->CountRecordsInSelection(), 3);
  VSortLines& lines = t->GetSortLines();
  ASSERT_TRUE(lines.AddFieldLine(t->GetTableProxy(), kL, false, 0));
  ASSERT_TRUE(t->SortSelection(lines));
  lines.Clear();
  EXPECT_EQ(t->GetRecordNumberAt(0), numbers_[14]);
  ValueCell sum;
  ASSERT_TRUE(t->ComputeColumnOnSelection(kL, 1, sum));
  EXPECT_EQ(sum.long8.value, 130 + 140 + 150);
  ValueCell key, out;
  key.SetKind(kValueLong);
  key.longint.value = 140;
  int32_t record = 0;
  EXPECT_TRUE(t->FindInField(kL, key, true, &out, &record));
  EXPECT_EQ(record, numbers_[13]);
  ClearValueCell(sum);
}

}  // namespace
}  // namespace dbtest
