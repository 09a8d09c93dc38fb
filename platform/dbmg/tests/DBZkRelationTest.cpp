// Triggers around save and delete, related records of a record, selections related to selections.
#include "platform/dbmg/tests/DBZkQueryFixture.h"

namespace dbmg::test {
namespace {

// Refuses lines whose quantity is negative and deletions of invoice 100; stamps customers' city.
struct Triggers : DBZkTriggerManager {
  ThreeTables* t;
  std::vector<std::pair<int32_t, int32_t>> seen;  // (event, table)
  explicit Triggers(ThreeTables* owner) : t(owner) {}
  bool HasTrigger(int32_t event, int16_t table) override {
    return (table == ThreeTables::kLines && event != kTriggerDelete) ||
           (table == ThreeTables::kInvoices && event == kTriggerDelete) ||
           (table == ThreeTables::kCustomers && event == kTriggerInsert);
  }
  VError ExecuteTrigger(int32_t event, CDBZkRecord* r, CDBZkBaseContext* ctx) override {
    seen.emplace_back(event, r->GetTableNumber());
    if (r->GetTableNumber() == ThreeTables::kLines) {
      if (V(r->GetFieldValue(ThreeTables::kLineQty, false))->GetLong8() < 0) return mosa::MakeVError(mosa::FourCC("ZkRT"), 7);
      // The trigger reads other records while the save waits.
      VError err = VE_OK;
      Ref<CDBZkRecord> inv(t->invoices->LoadRecord(t->inv[0], false, ctx, &err));
      return inv ? VE_OK : err;
    }
    if (r->GetTableNumber() == ThreeTables::kInvoices) {
      return V(r->GetFieldValue(ThreeTables::kInvNum, false))->GetLong8() == 100 ? mosa::MakeVError(mosa::FourCC("ZkRT"), 9)
                                                                                : VE_OK;
    }
    SetText(r->GetFieldValue(ThreeTables::kCustCity, true), u"Set by trigger");
    return VE_OK;
  }
};

TEST_F(ThreeTables, TriggersRefuseOrChangeTheOperation) {
  Triggers trig(this);
  EXPECT_EQ(nullptr, base->SetTriggerManager(&trig));
  const VError refusedLine = mosa::MakeVError(mosa::FourCC("ZkRT"), 7);
  int64_t before = lines->CountRecords(ctx.Get());
  VError err = VE_OK;
  {
    Ref<CDBZkRecord> r(lines->NewRecord(ctx.Get(), &err));
    V(r->GetFieldValue(kLineQty, true))->FromLong8(-1);
    EXPECT_FALSE(r->Save(&err));
    EXPECT_EQ(refusedLine, err);
    EXPECT_EQ(before, lines->CountRecords(ctx.Get())) << "no row for a refused insert";
    EXPECT_TRUE(r->IsNew());
    V(r->GetFieldValue(kLineQty, true))->FromLong8(4);
    EXPECT_TRUE(r->Save(&err)) << err;
  }
  {
    Ref<CDBZkRecord> r(lines->LoadRecord(line[0], true, ctx.Get(), &err));
    V(r->GetFieldValue(kLineQty, true))->FromLong8(-5);
    EXPECT_FALSE(r->Save(&err));
    EXPECT_EQ(refusedLine, err);
    Ref<CDBZkRecord> again(lines->LoadRecord(line[0], false, ctx.Get(), &err));
    EXPECT_EQ(3, V(again->GetFieldValue(kLineQty, false))->GetLong8());
  }
  EXPECT_EQ(mosa::MakeVError(mosa::FourCC("ZkRT"), 9), invoices->DeleteRecord(inv[0], ctx.Get()));
  EXPECT_TRUE(Ref<CDBZkRecord>(invoices->LoadRecord(inv[0], false, ctx.Get(), &err)));
  EXPECT_EQ(VE_OK, invoices->DeleteRecord(inv[1], ctx.Get()));
  // A selection's deletion reports the refused record and deletes the others.
  Ref<CDBZkSelection> sel(invoices->NewSelection(3));
  sel->FromRecordNumbers({inv[0], inv[2]});
  Ref<CDBZkSet> kept(invoices->NewSet());
  EXPECT_NE(VE_OK, sel->DeleteRecords(ctx.Get(), kept.Get(), nullptr));
  EXPECT_EQ(std::vector<int32_t>{inv[0]}, kept->RecordNumbers());

  int32_t c = Cust(6, u"New", u"Rome", 1);
  Ref<CDBZkRecord> nc(customers->LoadRecord(c, false, ctx.Get(), &err));
  EXPECT_EQ(u"Set by trigger", Text(nc->GetFieldValue(kCustCity, false))) << "the trigger's change is saved";
  // Updates of customers have no trigger: not called.
  size_t calls = trig.seen.size();
  Ref<CDBZkRecord> upd(customers->LoadRecord(c, true, ctx.Get(), &err));
  SetText(upd->GetFieldValue(kCustCity, true), u"Oslo");
  EXPECT_TRUE(upd->Save(&err));
  EXPECT_EQ(calls, trig.seen.size());
  EXPECT_EQ(&trig, base->SetTriggerManager(nullptr));
}

TEST_F(ThreeTables, RelateFollowsRelationsAndHonoursTableFlags) {
  VError err = VE_OK;
  Ref<CDBZkRecord> l(lines->LoadRecord(line[2], false, ctx.Get(), &err));  // invoice 101 of customer 1
  std::vector<DBZkRelatedRecord> list;
  ASSERT_EQ(VE_OK, lines->RelateOne(l.Get(), ctx.Get(), {}, &list));
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(kInvoices, list[0].table);
  EXPECT_EQ(inv[1], list[0].record->GetRecordNumber());
  EXPECT_FALSE(list[0].record->IsReadOnly());
  EXPECT_EQ(kCustomers, list[1].table);
  EXPECT_EQ(cust[0], list[1].record->GetRecordNumber());
  DBZkReleaseRelatedRecords(&list);

  struct Case {
    std::vector<uint8_t> flags;
    size_t entries;
    bool invoiceReadOnly;
  } cases[] = {
      {{1, 1, 1}, 2, false},
      {{255, 0, 1}, 1, true},   // customers skipped, invoice read-only
      {{1, 255, 1}, 0, false},  // invoices skipped: the walk stops there
  };
  for (const auto& c : cases) {
    ASSERT_EQ(VE_OK, lines->RelateOne(l.Get(), ctx.Get(), c.flags, &list));
    EXPECT_EQ(c.entries, list.size());
    if (!list.empty()) EXPECT_EQ(c.invoiceReadOnly, list[0].record->IsReadOnly());
    DBZkReleaseRelatedRecords(&list);
  }

  // A dangling key gives an entry without record.
  Ref<CDBZkRecord> dangling(invoices->LoadRecord(inv[3], false, ctx.Get(), &err));
  ASSERT_EQ(VE_OK, invoices->RelateOneAndMany(dangling.Get(), ctx.Get(), {}, &list));
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(nullptr, list[0].record);
  EXPECT_EQ(0, list[1].selection->Count());
  DBZkReleaseRelatedRecords(&list);

  Ref<CDBZkRecord> c1(customers->LoadRecord(cust[0], false, ctx.Get(), &err));
  ASSERT_EQ(VE_OK, customers->RelateMany(c1.Get(), ctx.Get(), {}, &list));
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(Recnos(inv, {0, 1}), list[0].selection->RecordNumbers());
  DBZkReleaseRelatedRecords(&list);
  ASSERT_EQ(VE_OK, customers->RelateMany(c1.Get(), ctx.Get(), {1, 255}, &list));
  EXPECT_TRUE(list.empty());
}

TEST_F(ThreeTables, SelectionsRelatedToTablesAndFields) {
  VError err = VE_OK;
  Ref<CDBZkSelection> ls(lines->NewSelection(3));
  ls->FromRecordNumbers({line[3], line[4], line[5]});  // invoices 102, 104 and a ghost
  Ref<CDBZkSelection> cs(base->RelateSelectionToTable(ls.Get(), customers.Get(), ctx.Get(), &err));
  ASSERT_TRUE(cs) << err;
  EXPECT_EQ(Recnos(cust, {2, 4}), cs->RecordNumbers());
  Ref<CDBZkSelection> back(base->RelateSelectionToTable(cs.Get(), lines.Get(), ctx.Get(), &err));
  EXPECT_EQ(Recnos(line, {3, 4}), back->RecordNumbers());

  Ref<CDBZkSelection> one(customers->NewSelection(3));
  one->FromRecordNumbers({cust[0]});
  Ref<CDBZkSelection> many(base->RelateSelectionByField(one.Get(), F(customers.Get(), kCustId), ctx.Get(), &err));
  ASSERT_TRUE(many) << err;
  EXPECT_EQ(Recnos(inv, {0, 1}), many->RecordNumbers());
  EXPECT_FALSE(Ref<CDBZkSelection>(base->RelateSelectionByField(one.Get(), F(customers.Get(), kCustName), ctx.Get(), &err)));
  EXPECT_EQ(DBZkError(kErrNotSupported), err);
}

TEST_F(ThreeTables, RelationStatesAreKeptPerContext) {
  Ref<CDBZkRelation> rel(base->RetainNthRelation(1));
  ASSERT_TRUE(rel);
  Ref<CDBZkBaseContext> other(base->NewContext(nullptr));
  EXPECT_EQ(kRelationStateDefault, ctx->GetRelationOneState(rel.Get()));
  EXPECT_EQ(kRelationStateDefault, ctx->GetRelationManyState(rel.Get()));
  EXPECT_EQ(VE_OK, ctx->SetRelationOneState(rel.Get(), kRelationStateManual));
  EXPECT_EQ(VE_OK, ctx->SetRelationManyState(rel.Get(), kRelationStateAutomatic));
  EXPECT_EQ(kRelationStateManual, ctx->GetRelationOneState(rel.Get()));
  EXPECT_EQ(kRelationStateAutomatic, ctx->GetRelationManyState(rel.Get()));
  EXPECT_EQ(kRelationStateDefault, other->GetRelationOneState(rel.Get())) << "another context keeps its own";
  for (uint8_t bad : {0, 4, 255}) {
    EXPECT_EQ(DBZkError(kErrBadArgument), ctx->SetRelationOneState(rel.Get(), bad));
    EXPECT_EQ(kRelationStateManual, ctx->GetRelationOneState(rel.Get()));
  }
  EXPECT_EQ(DBZkError(kErrBadArgument), ctx->SetRelationManyState(nullptr, kRelationStateManual));

  // The relation's own setting, kept in the catalogue.
  EXPECT_FALSE(rel->IsAutoLoadOne(ctx.Get()));
  EXPECT_FALSE(rel->IsAutoLoadMany(ctx.Get()));
  ASSERT_EQ(VE_OK, rel->SetAutoLoad(true, false));
  EXPECT_TRUE(rel->IsAutoLoadOne(ctx.Get()));
  EXPECT_FALSE(rel->IsAutoLoadMany(ctx.Get()));
  Ref<CDBZkRelation> second(base->RetainNthRelation(2));
  EXPECT_FALSE(second->IsAutoLoadOne(ctx.Get()));
}

TEST_F(ThreeTables, RelationListsOfTablesAndFields) {
  std::vector<mosa::VRefPtr<CDBZkRelation>> list;
  auto numbers = [&] {
    std::vector<int32_t> n;
    for (auto& r : list) n.push_back(r->GetRelationNumber());
    return n;
  };
  ASSERT_EQ(VE_OK, invoices->GetManyToOneRelations(list, 0, ctx.Get()));
  EXPECT_EQ(std::vector<int32_t>{1}, numbers());
  ASSERT_EQ(VE_OK, invoices->GetOneToManyRelations(list, 1, ctx.Get()));
  EXPECT_EQ(std::vector<int32_t>{2}, numbers());
  ASSERT_EQ(VE_OK, customers->GetManyToOneRelations(list, 1, ctx.Get()));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(VE_OK, F(customers.Get(), kCustId)->GetRelations(list, 0, ctx.Get()));
  EXPECT_EQ(std::vector<int32_t>{1}, numbers());
  ASSERT_EQ(VE_OK, F(customers.Get(), kCustId)->GetRelations(list, 1, ctx.Get()));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(VE_OK, F(invoices.Get(), kInvCust)->GetRelations(list, 1, ctx.Get()));
  EXPECT_EQ(std::vector<int32_t>{1}, numbers());
  ASSERT_EQ(VE_OK, F(customers.Get(), kCustName)->GetRelations(list, 0, ctx.Get()));
  EXPECT_TRUE(list.empty());
}

TEST_F(ThreeTables, OneRecordsOfAManyRecord) {
  VError err = VE_OK;
  int32_t twin = Inv(100, 2, 1.0, nullptr);  // a second invoice numbered 100
  Ref<CDBZkRelation> lineInvoice(base->RetainNthRelation(2));
  struct Case {
    int line;
    std::vector<int32_t> found;
  } cases[] = {{0, {inv[0], twin}}, {2, {inv[1]}}, {5, {}}};
  for (const auto& c : cases) {
    Ref<CDBZkRecord> l(lines->LoadRecord(line[size_t(c.line)], false, ctx.Get(), &err));
    for (int32_t flag : {0, 1}) {
      CDBZkSelection* sel = nullptr;
      ASSERT_EQ(VE_OK, lineInvoice->FindRelatedOne(l.Get(), &sel, ctx.Get(), flag, 0));
      ASSERT_NE(nullptr, sel);
      EXPECT_EQ(c.found, sel->RecordNumbers()) << "line " << c.line << " flag " << flag;
      EXPECT_EQ(invoices.Get(), sel->GetTable());
      sel->Release();
    }
  }
  // The record of another table is refused.
  Ref<CDBZkRecord> customer(customers->LoadRecord(cust[0], false, ctx.Get(), &err));
  CDBZkSelection* none = nullptr;
  EXPECT_EQ(DBZkError(kErrBadArgument), lineInvoice->FindRelatedOne(customer.Get(), &none, ctx.Get(), 0, 0));
  EXPECT_EQ(nullptr, none);

  // LoadOneSelection: the record's key, or the value given; the first record locked when writable.
  Ref<CDBZkRelation> invoiceCustomer(base->RetainNthRelation(1));
  Ref<CDBZkRecord> i1(invoices->LoadRecord(inv[1], false, ctx.Get(), &err));
  Ref<CDBZkQueryOptions> options(base->NewQueryOptions());
  options->SetWritable(true);
  CDBZkQueryResult* result = nullptr;
  ASSERT_EQ(VE_OK, invoiceCustomer->LoadOneSelection(i1.Get(), options.Get(), &result, ctx.Get(), nullptr, 1));
  ASSERT_NE(nullptr, result);
  EXPECT_EQ(std::vector<int32_t>{cust[0]}, result->GetSelection()->RecordNumbers());
  ASSERT_NE(nullptr, result->GetFirstRecord());
  EXPECT_EQ(cust[0], result->GetFirstRecord()->GetRecordNumber());
  EXPECT_FALSE(result->GetFirstRecord()->IsReadOnly());
  result->Release();
  mosa::VLong five(5);
  options->SetWritable(false);
  ASSERT_EQ(VE_OK, invoiceCustomer->LoadOneSelection(i1.Get(), options.Get(), &result, ctx.Get(), &five, 1));
  EXPECT_EQ(std::vector<int32_t>{cust[4]}, result->GetSelection()->RecordNumbers());
  EXPECT_TRUE(result->GetFirstRecord()->IsReadOnly());
  result->Release();
  mosa::VLong missing(77);
  ASSERT_EQ(VE_OK, invoiceCustomer->LoadOneSelection(i1.Get(), options.Get(), &result, ctx.Get(), &missing, 1));
  EXPECT_EQ(0, result->GetSelection()->Count());
  EXPECT_EQ(nullptr, result->GetFirstRecord());
  result->Release();
}

TEST_F(ThreeTables, RelateManyThroughOneField) {
  VError err = VE_OK;
  Ref<CDBZkRecord> c1(customers->LoadRecord(cust[0], false, ctx.Get(), &err));
  std::vector<DBZkRelatedRecord> list;
  ASSERT_EQ(VE_OK, customers->RelateMany(c1.Get(), ctx.Get(), {}, &list, F(customers.Get(), kCustId), 0, false, true));
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(Recnos(inv, {0, 1}), list[0].selection->RecordNumbers());
  DBZkReleaseRelatedRecords(&list);
  ASSERT_EQ(VE_OK, customers->RelateMany(c1.Get(), ctx.Get(), {}, &list, F(customers.Get(), kCustName), 0, false, true));
  EXPECT_TRUE(list.empty()) << "no relation ends at the name";
  EXPECT_EQ(DBZkError(kErrBadArgument),
            customers->RelateMany(c1.Get(), ctx.Get(), {}, &list, F(invoices.Get(), kInvNum), 0, false, true));
}

}  // namespace
}  // namespace dbmg::test
