// Queries: the SQL path and the record-by-record evaluator agree; wildcards, keywords, hostile values,
// expressions that use the engine, cancelling.
#include "platform/dbmg/tests/DBZkQueryFixture.h"

namespace dbmg::test {
namespace {

using Build = std::function<void(CDBZkQuery*, ThreeTables*)>;

mosa::VString S(std::u16string_view s) { return mosa::VString(s); }

struct QueryCase {
  const char* name;
  Build build;
  std::vector<int> invoices;  // positions in ThreeTables::inv
};

void Crit(CDBZkQuery* q, int32_t table, int32_t field, int32_t comp, const mosa::VValue& v) {
  ASSERT_EQ(VE_OK, q->AddCriterionByNumber(table, field, comp, &v, 0));
}

const std::u16string kNul(u"a\0b", 3);

const QueryCase kCases[] = {
    {"total greater", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 2, 3, kCompGreater, mosa::VReal(50)); }, {1, 2}},
    {"total not equal", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 2, 3, kCompNotEqual, mosa::VReal(10)); },
     {1, 2, 3, 4, 5}},
    {"related one, collation ignores case",
     [](CDBZkQuery* q, ThreeTables*) { Crit(q, 1, 3, kCompEqual, S(u"PARIS")); }, {0, 1, 2, 4}},
    {"quote in value", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 1, 2, kCompEqual, S(u"O'Brien")); }, {0, 1}},
    {"SQL text in value",
     [](CDBZkQuery* q, ThreeTables*) { Crit(q, 1, 2, kCompEqual, S(u"x'); DROP TABLE \"d_1\";--")); }, {2}},
    {"NUL inside value", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 1, 2, kCompEqual, S(kNul)); }, {5}},
    {"NUL does not cut the value", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 1, 2, kCompEqual, S(u"a")); }, {}},
    {"keyword", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 2, 4, kCompKeyword, S(u"urgent")); }, {0, 3}},
    {"keyword in related name",
     [](CDBZkQuery* q, ThreeTables*) { Crit(q, 1, 2, kCompKeyword, S(u"brien")); }, {0, 1}},
    {"wildcard at start", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 2, 4, kCompEqual, S(u"@wrap")); }, {1}},
    {"wildcard inside", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 2, 4, kCompEqual, S(u"gi@rap")); }, {1}},
    {"wildcard not equal", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 2, 4, kCompNotEqual, S(u"@u@")); }, {1}},
    {"related many with wildcard",
     [](CDBZkQuery* q, ThreeTables*) { Crit(q, 3, 2, kCompEqual, S(u"apple@")); }, {0, 1}},
    {"null equal", [](CDBZkQuery* q, ThreeTables*) { Crit(q, 2, 4, kCompEqual, mosa::VString()); }, {}},
    {"or across tables",
     [](CDBZkQuery* q, ThreeTables*) {
       Crit(q, 2, 3, kCompEqual, mosa::VReal(10));
       q->AddConjunction(kConjOr);
       Crit(q, 3, 3, kCompGreaterOrEqual, mosa::VLong8(10));
     },
     {0, 2}},
    {"except",
     [](CDBZkQuery* q, ThreeTables*) {
       Crit(q, 1, 3, kCompEqual, S(u"Paris"));
       q->AddConjunction(kConjExcept);
       Crit(q, 2, 3, kCompGreater, mosa::VReal(100));
     },
     {0, 2, 4}},
    {"parentheses",
     [](CDBZkQuery* q, ThreeTables*) {
       q->OpenParenthesis();
       Crit(q, 2, 3, kCompLess, mosa::VReal(50));
       q->AddConjunction(kConjOr);
       Crit(q, 2, 3, kCompGreater, mosa::VReal(200));
       q->CloseParenthesis();
       q->AddConjunction(kConjAnd);
       Crit(q, 2, 2, kCompEqual, mosa::VLong8(1));
     },
     {0, 1}},
    {"left to right without parentheses",
     [](CDBZkQuery* q, ThreeTables*) {
       Crit(q, 2, 2, kCompEqual, mosa::VLong8(5));
       q->AddConjunction(kConjOr);
       Crit(q, 2, 2, kCompEqual, mosa::VLong8(1));
       q->AddConjunction(kConjAnd);
       Crit(q, 2, 3, kCompGreater, mosa::VReal(100));
     },
     {1}},
    {"join with related field",
     [](CDBZkQuery* q, ThreeTables* t) {
       ASSERT_EQ(VE_OK, q->AddJoinCriterion(t->F(t->invoices.Get(), 3), kCompGreater, t->F(t->customers.Get(), 4)));
     },
     {0, 1, 2}},
    {"array", [](CDBZkQuery* q, ThreeTables* t) {
       Ref<FakeArray> a(new FakeArray({1, 5}));
       ASSERT_EQ(VE_OK, q->AddArrayCriterion(t->F(t->invoices.Get(), 2), kCompEqual, a.Get(), 0));
     },
     {0, 1, 4}},
    {"array on related table and field", [](CDBZkQuery* q, ThreeTables* t) {
       Ref<FakeArray> a(new FakeArray({0, 10}));
       ASSERT_EQ(VE_OK, q->AddArrayCriterion(t->F(t->lines.Get(), 3), kCompEqual, a.Get(), 0));
       q->AddConjunction(kConjOr);
       Crit(q, 2, 1, kCompEqual, mosa::VLong8(105));
     },
     {2, 4, 5}},
    {"expression with field criteria",
     [](CDBZkQuery* q, ThreeTables*) {
       Crit(q, 2, 3, kCompLess, mosa::VReal(100));
       auto* e = new FakeExpression(BoolOf([](CDBZkRecord* r) {
         return static_cast<mosa::VValueSingle*>(r->GetFieldValue(1, false))->GetLong8() % 2 == 0;
       }));
       q->AddExpressionCriterion(e, 0);
       e->Release();
     },
     {0, 2, 4}},
    {"expression on related table",
     [](CDBZkQuery* q, ThreeTables*) {
       auto* e = new FakeExpression(BoolOf([](CDBZkRecord* r) {
         return static_cast<mosa::VValueSingle*>(r->GetFieldValue(4, false))->GetReal() > 4;
       }));
       q->AddExpressionCriterion(e, 1);
       e->Release();
     },
     {0, 1, 4, 5}},
};

TEST_F(ThreeTables, BothPathsGiveTheSameRecordsForEveryQuery) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Ref<CDBZkQuery> q(invoices->NewQuery());
    c.build(q.Get(), this);
    DBZkPredicate p;
    ASSERT_EQ(VE_OK, q->BuildPredicate(&p));
    std::vector<int32_t> bySql, byRecords;
    ASSERT_EQ(VE_OK, DBZkRunQuery(invoices.Get(), p, ctx.Get(), nullptr, nullptr, DBZkQueryPath::kAuto, &bySql));
    ASSERT_EQ(VE_OK,
              DBZkRunQuery(invoices.Get(), p, ctx.Get(), nullptr, nullptr, DBZkQueryPath::kRecords, &byRecords));
    EXPECT_EQ(Recnos(inv, c.invoices), bySql);
    EXPECT_EQ(bySql, byRecords);
  }
  // The hostile values changed nothing.
  EXPECT_EQ(5, customers->CountRecords(ctx.Get()));
}

TEST_F(ThreeTables, QueryOptionsAndResults) {
  Ref<CDBZkQuery> q(invoices->NewQuery());
  Crit(q.Get(), 2, 3, kCompLess, mosa::VReal(100));
  Ref<CDBZkQueryOptions> o(base->NewQueryOptions());
  Ref<CDBZkSelection> source(invoices->NewSelection(3));
  source->FromRecordNumbers({inv[5], inv[2], inv[1], inv[0]});
  o->SetSourceSelection(source.Get());
  o->SetRecordLimit(2);
  o->SetDestination(kDestinationSelection | kDestinationSet);
  o->SetLoadFirstRecord(true);
  VError err = VE_OK;
  Ref<CDBZkQueryResult> r(invoices->ExecuteQuery(q.Get(), ctx.Get(), o.Get(), nullptr, &err));
  ASSERT_TRUE(r) << err;
  EXPECT_EQ(Recnos(inv, {0, 2}), r->GetSelection()->RecordNumbers());
  EXPECT_EQ(2, r->GetCount());
  EXPECT_EQ(2, r->GetSet()->Count());
  ASSERT_TRUE(r->GetFirstRecord());
  EXPECT_EQ(inv[0], r->GetFirstRecord()->GetRecordNumber());

  // Index order: invoices by customer id 1, 1, 3, 4, 5, 9, cut to four.
  Ref<CDBZkIndex> byId(F(invoices.Get(), kInvCust)->RetainIndex(1, ctx.Get()));
  ASSERT_TRUE(byId);
  Ref<CDBZkQueryOptions> limit(base->NewQueryOptions());
  limit->SetRecordLimit(4);
  Ref<CDBZkQueryResult> ordered(byId->QueryByKey(limit.Get(), 0, 0, ctx.Get(), &err));
  ASSERT_TRUE(ordered) << err;
  EXPECT_EQ((std::vector<int32_t>{inv[0], inv[1], inv[2], inv[5]}), ordered->GetSelection()->RecordNumbers());
  EXPECT_EQ(4, ordered->GetCount());

  // Malformed criteria are refused.
  Ref<CDBZkQuery> bad(invoices->NewQuery());
  EXPECT_EQ(DBZkError(kErrBadArgument), bad->AddConjunction(kConjOr));
  EXPECT_EQ(DBZkError(kErrBadArgument), bad->AddCriterionByNumber(2, 9, kCompEqual, nullptr, 0));
  EXPECT_EQ(DBZkError(kErrBadArgument), bad->AddCriterionByNumber(2, 1, 77, nullptr, 0));
  bad->CloseParenthesis();
  EXPECT_FALSE(Ref<CDBZkSelection>(invoices->SelectByQuery(bad.Get(), ctx.Get(), nullptr, nullptr, &err)));
  EXPECT_EQ(DBZkError(kErrBadArgument), err);
}

TEST_F(ThreeTables, WildcardAndKeywordsFollowTheIntlSettings) {
  auto run = [&](const char16_t* pattern) {
    Ref<CDBZkQuery> q(invoices->NewQuery());
    Crit(q.Get(), 2, 4, kCompEqual, S(pattern));
    DBZkPredicate p;
    EXPECT_EQ(VE_OK, q->BuildPredicate(&p));
    std::vector<int32_t> a, b;
    EXPECT_EQ(VE_OK, DBZkRunQuery(invoices.Get(), p, ctx.Get(), nullptr, nullptr, DBZkQueryPath::kAuto, &a));
    EXPECT_EQ(VE_OK, DBZkRunQuery(invoices.Get(), p, ctx.Get(), nullptr, nullptr, DBZkQueryPath::kRecords, &b));
    EXPECT_EQ(a, b) << "paths differ";
    return a;
  };
  EXPECT_EQ(Recnos(inv, {1}), run(u"gi@rap"));
  Ref<CDBZkIntlManager> ends(CDBZkIntlManager::New("fr", kWildcardOnlyAtEnds));
  ASSERT_EQ(VE_OK, base->SetIntlManager(ends.Get()));
  EXPECT_EQ(Recnos(inv, {}), run(u"gi@rap")) << "'@' inside is literal now";
  EXPECT_EQ(Recnos(inv, {1}), run(u"gift@"));
  Ref<CDBZkIntlManager> exact(CDBZkIntlManager::New("fr", kCollateCase | kCollateDiacritical));
  ASSERT_EQ(VE_OK, base->SetIntlManager(exact.Get()));
  EXPECT_EQ(Recnos(inv, {}), run(u"GIFT WRAP"));
  EXPECT_EQ(Recnos(inv, {1}), run(u"gift wrap"));
}

// Counts progress calls and cancels at the given one.
struct Canceller : DBZkProgress {
  int calls = 0, cancelAt;
  explicit Canceller(int at) : cancelAt(at) {}
  bool Progress(int64_t, int64_t) override { return ++calls != cancelAt; }
};

TEST_F(ThreeTables, ExpressionUsingTheEngineAndCancelling) {
  // The expression loads and saves a line for every invoice it sees: the engine must be free.
  auto* e = new FakeExpression([&](CDBZkRecord* r, VError* err) -> mosa::VValue* {
    Ref<CDBZkRecord> l(lines->LoadRecord(line[0], true, ctx.Get(), err));
    if (!l) return nullptr;
    auto* qty = V(l->GetFieldValue(kLineQty, true));
    qty->FromLong8(qty->GetLong8() + 1);
    if (!l->Save(err)) return nullptr;
    Ref<CDBZkQuery> inner(customers->NewQuery());
    Crit(inner.Get(), 1, 1, kCompEqual, mosa::VLong8(V(r->GetFieldValue(kInvCust, false))->GetLong8()));
    Ref<CDBZkSelection> s(customers->SelectByQuery(inner.Get(), ctx.Get(), nullptr, nullptr, err));
    auto* b = mosa::VValueInfo::NewValue(VK_BOOLEAN);
    V(b)->FromBoolean(s && s->Count() == 1);
    return b;
  });
  Ref<CDBZkQuery> q(invoices->NewQuery());
  ASSERT_EQ(VE_OK, q->AddExpressionCriterion(e, 0));
  VError err = VE_OK;
  Ref<CDBZkSelection> s(invoices->SelectByQuery(q.Get(), ctx.Get(), nullptr, nullptr, &err));
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(Recnos(inv, {0, 1, 2, 4, 5}), s->RecordNumbers()) << "invoice 103 has no customer";
  EXPECT_EQ(6, e->calls);
  Ref<CDBZkRecord> l(lines->LoadRecord(line[0], false, ctx.Get(), &err));
  EXPECT_EQ(3 + 6, V(l->GetFieldValue(kLineQty, false))->GetLong8());

  // Over 500 records: the first chunk is examined, then the indicator cancels.
  for (int i = 0; i < 700; ++i) Inv(1000 + i, 1, 1.0, nullptr);
  Canceller cancel(3);  // before the query, before the first chunk, before the second
  auto* even = new FakeExpression(BoolOf([](CDBZkRecord* r) {
    return V(r->GetFieldValue(kInvNum, false))->GetLong8() % 2 == 0;
  }));
  Ref<CDBZkQuery> q2(invoices->NewQuery());
  ASSERT_EQ(VE_OK, q2->AddExpressionCriterion(even, 0));
  even->Release();
  Ref<CDBZkSelection> part(invoices->SelectByQuery(q2.Get(), ctx.Get(), nullptr, &cancel, &err));
  EXPECT_EQ(DBZkError(kErrCancelled), err);
  ASSERT_TRUE(part);
  EXPECT_EQ(500, even->calls);
  // Matches among the first 500 records: 100, 102, 104 and the even numbers from 1000 to 1492.
  EXPECT_EQ(3 + 247, part->Count());
  e->Release();
}

}  // namespace
}  // namespace dbmg::test
