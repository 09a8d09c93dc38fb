// Column computations ignore nulls; sorts by expressions are stable and may use the engine.
#include "platform/dbmg/core/DBZkColumnComputation.h"
#include "platform/dbmg/tests/DBZkQueryFixture.h"

namespace dbmg::test {
namespace {

std::string Show(const mosa::VValue* v) {
  if (!v) return "<none>";
  if (v->IsNull()) return "null";
  mosa::VString s;
  static_cast<const mosa::VValueSingle*>(v)->GetString(s);
  return s.ToUTF8();
}

TEST_F(ThreeTables, ColumnComputationsIgnoreNulls) {
  VError err = VE_OK;
  Ref<CDBZkSelection> all(customers->SelectAllRecords(ctx.Get(), &err));  // scores 4.5, null, 2, 7, 4.5
  Ref<CDBZkSelection> none(customers->NewSelection(3));
  Ref<CDBZkSelection> onlyNull(customers->NewSelection(3));  // Zoë: score null, id and city set
  onlyNull->FromRecordNumbers({cust[1]});
  struct Case {
    int32_t field, computation;
    const char *all, *none, *onlyNull;
  } cases[] = {
      {kCustScore, kComputeSum, "18", "0", "0"},
      {kCustScore, kComputeAverage, "4.5", "null", "null"},
      {kCustScore, kComputeMin, "2", "null", "null"},
      {kCustScore, kComputeMax, "7", "null", "null"},
      {kCustScore, kComputeSumOfSquares, "93.5", "0", "0"},
      {kCustScore, kComputeCount, "4", "0", "0"},
      {kCustId, kComputeSum, "15", "0", "2"},
      {kCustCity, kComputeMin, "Lyon", "null", "Lyon"},  // city null for customer 4
      {kCustCity, kComputeMax, "paris", "null", "Lyon"},  // "Paris" = "paris" by the collation: the first kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " computation " << c.computation);
    Ref<CDBZkColumnComputation> comp(new CDBZkColumnComputation());
    ASSERT_EQ(VE_OK, comp->SetField(F(customers.Get(), c.field), c.computation));
    ASSERT_EQ(VE_OK, comp->Compute(all.Get(), ctx.Get(), nullptr, nullptr));
    if (c.field == kCustCity && c.computation == kComputeMax) {
      EXPECT_EQ("Paris", Show(comp->GetResult(0))) << "equal maxima keep the first record's value";
    } else {
      EXPECT_EQ(c.all, Show(comp->GetResult(0)));
    }
    ASSERT_EQ(VE_OK, comp->Compute(none.Get(), ctx.Get(), nullptr, nullptr));
    EXPECT_EQ(c.none, Show(comp->GetResult(0)));
    ASSERT_EQ(VE_OK, comp->Compute(onlyNull.Get(), ctx.Get(), nullptr, nullptr));
    EXPECT_EQ(c.onlyNull, Show(comp->GetResult(0)));
  }
  Ref<CDBZkColumnComputation> bad(new CDBZkColumnComputation());
  EXPECT_EQ(DBZkError(kErrBadArgument), bad->SetField(F(customers.Get(), kCustName), kComputeSum));
  EXPECT_EQ(DBZkError(kErrBadArgument), bad->SetField(F(customers.Get(), kCustScore), 7));
  EXPECT_EQ(nullptr, bad->GetResult(0));
}

TEST_F(ThreeTables, SortsByExpressionsAreStableAndMayUseTheEngine) {
  VError err = VE_OK;
  // Invoices by their customer's name (loaded by the expression), then by total descending.
  auto* byName = new FakeExpression([&](CDBZkRecord* r, VError* e) -> mosa::VValue* {
    Ref<CDBZkQuery> q(customers->NewQuery());
    mosa::VLong8 id(V(r->GetFieldValue(kInvCust, false))->GetLong8());
    q->AddCriterionByNumber(kCustomers, kCustId, kCompEqual, &id, 0);
    Ref<CDBZkSelection> s(customers->SelectByQuery(q.Get(), ctx.Get(), nullptr, nullptr, e));
    auto* v = new mosa::VString();
    if (s && s->Count() == 1) {
      Ref<CDBZkRecord> c(customers->LoadRecord(s->GetRecordNumberAt(1), false, ctx.Get(), e));
      *v = mosa::VString(std::u16string_view(Text(c->GetFieldValue(kCustName, false))));
    } else {
      v->SetNull(true);
    }
    return v;
  });
  Ref<CDBZkSortCriteria> sort(invoices->NewSortCriteria());
  ASSERT_EQ(VE_OK, sort->AddSortExpression(byName, true));
  byName->Release();
  ASSERT_EQ(VE_OK, sort->AddSortField(F(invoices.Get(), kInvTotal), false));
  Ref<CDBZkSelection> s(invoices->SelectAllRecords(ctx.Get(), &err));
  ASSERT_EQ(VE_OK, sort->SortSelection(s.Get(), ctx.Get(), nullptr));
  // No customer (null) first, then "a\0b", Martin, O'Brien (251, 10), x');...
  EXPECT_EQ((std::vector<int32_t>{inv[3], inv[5], inv[4], inv[1], inv[0], inv[2]}), s->RecordNumbers());

  // Equal keys keep their order, ascending or descending.
  auto* constant = new FakeExpression(BoolOf([](CDBZkRecord*) { return true; }));
  Ref<CDBZkSortCriteria> same(invoices->NewSortCriteria());
  ASSERT_EQ(VE_OK, same->AddSortExpression(constant, false));
  constant->Release();
  std::vector<int32_t> before = s->RecordNumbers();
  ASSERT_EQ(VE_OK, same->SortSelection(s.Get(), ctx.Get(), nullptr));
  EXPECT_EQ(before, s->RecordNumbers());

  struct Cancel : DBZkProgress {
    bool Progress(int64_t, int64_t) override { return false; }
  } cancel;
  Ref<CDBZkSortCriteria> byTotal(invoices->NewSortCriteria());
  auto* total = new FakeExpression([](CDBZkRecord* r, VError*) -> mosa::VValue* {
    return new mosa::VReal(V(r->GetFieldValue(kInvTotal, false))->GetReal());
  });
  byTotal->AddSortExpression(total, true);
  total->Release();
  EXPECT_EQ(DBZkError(kErrCancelled), byTotal->SortSelection(s.Get(), ctx.Get(), &cancel));
  EXPECT_EQ(before, s->RecordNumbers()) << "a cancelled sort leaves the selection as it was";
}

}  // namespace
}  // namespace dbmg::test
