// Automatic relations of table contexts: states, related records following a move, the relation
// guard, walks of a relation graph with a cycle and the one record of a value typed in record entry.
#include <functional>

#include "database/VDBTableContextRelations.h"
#include "database/tests/EngineTestSupport.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

namespace dbtest {
namespace {

// Scripted "Select Record" dialog: answers the position given (0: cancel) and notes what it saw.
class ScriptedChooser : public ISelectRecordChooser {
 public:
  explicit ScriptedChooser(int64_t answer) : fAnswer(answer) { SetSelectRecordChooser(this); }
  ~ScriptedChooser() override { SetSelectRecordChooser(nullptr); }
  bool Choose(dbmg::CDBZkBaseContext*, dbmg::CDBZkSelection* selection, int16_t oneField, int16_t chooserField,
              VFormContext*, int64_t* position) override {
    ++calls;
    shown = selection->RecordNumbers();
    fields = {oneField, chooserField};
    if (onChoose) onChoose();
    *position = fAnswer;
    return fAnswer > 0;
  }
  int64_t fAnswer;
  int32_t calls = 0;
  std::vector<int32_t> shown;
  std::pair<int16_t, int16_t> fields;
  std::function<void()> onChoose;
};

ValueCell RelLong(int32_t value) {
  ValueCell cell;
  cell.SetKind(kValueLong);
  cell.longint.value = value;
  return cell;
}

std::string RelText(VDBTableContext* t, int16_t field) {
  mosa::VString s;
  t->GetCurrentRecord()->GetFieldString(field, false, s);
  return s.ToUTF8();
}

// ---- The demo database: Customers and Invoices, one relation Invoices.Customer_ID -> Customers.ID

class DemoRelationsTest : public EngineTest {
 protected:
  static constexpr int16_t kCustomers = 1, kInvoices = 2;
  static constexpr int16_t kCustomerId = 1, kCustomerName = 2;
  static constexpr int16_t kInvoiceNumber = 1, kInvoiceCustomer = 2;

  void BuildStructure(dbmg::CDBZkBase* base) override { BuildDemoStructure(base); }
  void SetUp() override {
    EngineTest::SetUp();
    for (int32_t id = 1; id <= 3; ++id) customers_.push_back(NewRecord(kCustomers, {{kCustomerId, id}}));
    // Invoices 10, 11 of customer 1, 12 of customer 2.
    const int32_t owners[] = {1, 1, 2};
    for (int32_t i = 0; i < 3; ++i)
      invoices_.push_back(NewRecord(kInvoices, {{kInvoiceNumber, 10 + i}, {kInvoiceCustomer, owners[i]}}));
  }
  int32_t NewRecord(int16_t table, std::vector<std::pair<int16_t, int32_t>> values) {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkRecord> r(Table(table)->NewRecord(Ctx(), &err));
    EXPECT_TRUE(r);
    if (!r) return -1;
    for (auto [field, value] : values) Set(r.Get(), field)->FromLong(value);
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  }
  Ref<dbmg::CDBZkRelation> Relation() { return Ref<dbmg::CDBZkRelation>(db_->GetEngineBase()->RetainNthRelation(1)); }
  VDBTableContext_dbzk_Table* Customers() { return Context(nullptr, kCustomers); }
  VDBTableContext_dbzk_Table* Invoices() { return Context(nullptr, kInvoices); }
  std::vector<int32_t> Selected(VDBTableContext* t) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < t->CountRecordsInSelection(); ++i) out.push_back(t->GetRecordNumberAt(i));
    return out;
  }
  std::vector<int32_t> customers_, invoices_;
};

TEST_F(DemoRelationsTest, MovesLoadTheRelatedOneAndManyRecords) {
  VDBTableContext_dbzk_Table* invoices = Invoices();
  VDBTableContext_dbzk_Table* customers = Customers();
  ASSERT_TRUE(invoices && customers);
  ASSERT_TRUE(invoices->GotoRecord(invoices_[2], kLoadRelatedOne | kLoadRelatedMany));
  EXPECT_EQ(customers->GetCurrentRecordNumber(), customers_[1]);

  ASSERT_TRUE(customers->GotoRecord(customers_[0], kLoadRelatedOne | kLoadRelatedMany));
  EXPECT_EQ(Selected(invoices), (std::vector<int32_t>{invoices_[0], invoices_[1]}));
  // Without the relate flags nothing follows.
  ASSERT_TRUE(customers->GotoRecord(customers_[2], 0));
  EXPECT_EQ(Selected(invoices), (std::vector<int32_t>{invoices_[0], invoices_[1]}));
  customers->RelateAllMany();
  EXPECT_TRUE(Selected(invoices).empty()) << "customer 3 has no invoice";
  ASSERT_TRUE(customers->GotoRecord(customers_[1], 0));
  customers->RelateManyOfField(kCustomerId, 0);
  EXPECT_EQ(Selected(invoices), (std::vector<int32_t>{invoices_[2]}));
  customers->RelateManyOfField(kCustomerName, 0);  // no relation ends there: nothing changes
  EXPECT_EQ(Selected(invoices), (std::vector<int32_t>{invoices_[2]}));

  // RelateOneOfField: the invoice's customer, or the one of the value given.
  ASSERT_TRUE(invoices->GotoRecord(invoices_[0], 0));
  invoices->RelateOneOfField(kInvoiceCustomer, nullptr);
  EXPECT_EQ(customers->GetCurrentRecordNumber(), customers_[0]);
  EXPECT_EQ(Selected(customers), (std::vector<int32_t>{customers_[0]}));
  mosa::VLong three(3), none(42);
  invoices->RelateOneOfField(kInvoiceCustomer, &three);
  EXPECT_EQ(customers->GetCurrentRecordNumber(), customers_[2]);
  invoices->RelateOneOfField(kInvoiceCustomer, &none);
  EXPECT_EQ(customers->GetCurrentRecordNumber(), -1);
  EXPECT_EQ(customers->CountRecordsInSelection(), 0);
  int16_t oneField = 0;
  EXPECT_EQ(invoices->GetRelatedOneContext(kInvoiceCustomer, &oneField), customers);
  EXPECT_EQ(oneField, kCustomerId);
  EXPECT_EQ(invoices->GetRelatedOneContext(kInvoiceNumber, &oneField), nullptr);
}

TEST_F(DemoRelationsTest, LanguageStatesReachTheEngineAndComeBack) {
  VDBTableContext_dbzk_Table* invoices = Invoices();
  Ref<dbmg::CDBZkRelation> relation(Relation());
  struct Case {
    int32_t language;
    uint8_t engine;
  } cases[] = {{2, dbmg::kRelationStateManual}, {3, dbmg::kRelationStateAutomatic}, {1, dbmg::kRelationStateDefault}};
  for (const Case& c : cases) {
    EXPECT_TRUE(invoices->SetRelationStates(kInvoiceCustomer, c.language, c.language));
    EXPECT_EQ(Ctx()->GetRelationOneState(relation.Get()), c.engine) << c.language;
    EXPECT_EQ(Ctx()->GetRelationManyState(relation.Get()), c.engine) << c.language;
    EXPECT_EQ(invoices->GetOneRelationState(kInvoiceCustomer), c.language);
    EXPECT_EQ(invoices->GetManyRelationState(kInvoiceCustomer), c.language);
  }
  // 0 leaves a side unchanged; a field without relation answers 0.
  EXPECT_TRUE(invoices->SetRelationStates(kInvoiceCustomer, 3, 0));
  EXPECT_EQ(invoices->GetOneRelationState(kInvoiceCustomer), 3);
  EXPECT_EQ(invoices->GetManyRelationState(kInvoiceCustomer), 1);
  EXPECT_EQ(invoices->GetOneRelationState(kInvoiceNumber), 0);
  EXPECT_FALSE(invoices->IsAutoOneRelation(kInvoiceNumber));

  // SetAllRelationStates(0, 2): the one-to-many relations of the table become manual, its many-to-one
  // relations stay as they were.
  Invoices()->SetAllRelationStates(0, 2);
  EXPECT_EQ(invoices->GetManyRelationState(kInvoiceCustomer), 1) << "a many-to-one relation of Invoices";
  Customers()->SetAllRelationStates(0, 2);
  EXPECT_EQ(invoices->GetManyRelationState(kInvoiceCustomer), 2);
  EXPECT_EQ(invoices->GetOneRelationState(kInvoiceCustomer), 3);
}

TEST_F(DemoRelationsTest, AutomaticSidesFollowStatesDefaultsAndTheProcessOverrides) {
  VDBTableContext_dbzk_Table* invoices = Invoices();
  VDBTableContext_dbzk_Table* customers = Customers();
  Ref<dbmg::CDBZkRelation> relation(Relation());
  // Structure default: the relation's own setting (the demo's is manual on both sides).
  EXPECT_FALSE(invoices->IsAutoOneRelation(kInvoiceCustomer));
  EXPECT_FALSE(invoices->IsAutoManyRelation(kInvoiceCustomer));
  EXPECT_FALSE(customers->HasAutoManyRelation(kCustomerId));
  invoices->SetRelationStates(kInvoiceCustomer, 3, 3);
  EXPECT_TRUE(invoices->IsAutoOneRelation(kInvoiceCustomer));
  EXPECT_TRUE(customers->HasAutoManyRelation(kCustomerId));
  EXPECT_FALSE(customers->HasAutoManyRelation(kCustomerName));
  invoices->SetRelationStates(kInvoiceCustomer, 2, 2);
  EXPECT_FALSE(invoices->IsAutoManyRelation(kInvoiceCustomer));
  EXPECT_FALSE(customers->HasAutoManyRelation(kCustomerId));
  // The all-many-sides override answers true for a manual relation.
  base_->SetAutomaticRelations(false, true);
  EXPECT_TRUE(invoices->IsAutoManyRelation(kInvoiceCustomer));
  EXPECT_TRUE(customers->HasAutoManyRelation(kCustomerId));
  EXPECT_FALSE(invoices->IsAutoOneRelation(kInvoiceCustomer));
  base_->SetAutomaticRelations(true, false);
  EXPECT_TRUE(invoices->IsAutoOneRelation(kInvoiceCustomer));
  EXPECT_FALSE(invoices->IsAutoManyRelation(kInvoiceCustomer));
  base_->SetAutomaticRelations(false, false);
  // With the states back to the structure default, the relation's own setting decides.
  invoices->SetRelationStates(kInvoiceCustomer, 1, 1);
  ASSERT_EQ(relation->SetAutoLoad(false, true), mosa::VE_OK);
  EXPECT_FALSE(invoices->IsAutoOneRelation(kInvoiceCustomer));
  EXPECT_TRUE(invoices->IsAutoManyRelation(kInvoiceCustomer));
}

TEST_F(DemoRelationsTest, AGuardedContextIsLeftAloneAndFlagged255) {
  VDBTableContext_dbzk_Table* invoices = Invoices();
  VDBTableContext_dbzk_Table* customers = Customers();
  ASSERT_TRUE(customers->GotoRecord(customers_[2], 0));
  std::vector<uint8_t> flags;
  {
    StRelationGuard guard(customers);
    EXPECT_TRUE(customers->IsRelationGuarded());
    ASSERT_EQ(base_->BuildTableFlags(flags), mosa::VE_OK);
    ASSERT_GE(flags.size(), 2u);
    EXPECT_EQ(flags[kCustomers - 1], 255);
    EXPECT_EQ(flags[kInvoices - 1], 1);
    ASSERT_TRUE(invoices->GotoRecord(invoices_[0], kLoadRelatedOne));
    EXPECT_EQ(customers->GetCurrentRecordNumber(), customers_[2]) << "the engine skipped the guarded table";

    // ApplyRelatedRecordList hands nothing to it either.
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkRecord> first(Table(kCustomers)->LoadRecord(customers_[0], false, Ctx(), &err));
    std::vector<dbmg::DBZkRelatedRecord> list{{kCustomers, first.Get(), nullptr}};
    VDBTableContext_dbzk_Table::ApplyRelatedRecordList(base_.Get(), list);
    EXPECT_EQ(customers->GetCurrentRecordNumber(), customers_[2]);
    {
      StRelationGuard nested(customers);
      EXPECT_TRUE(customers->IsRelationGuarded());
    }
    EXPECT_TRUE(customers->IsRelationGuarded()) << "guards count";
  }
  EXPECT_FALSE(customers->IsRelationGuarded());
  ASSERT_EQ(base_->BuildTableFlags(flags), mosa::VE_OK);
  EXPECT_EQ(flags[kCustomers - 1], 1);
  ASSERT_TRUE(invoices->GotoRecord(invoices_[0], kLoadRelatedOne));
  EXPECT_EQ(customers->GetCurrentRecordNumber(), customers_[0]);
}

TEST_F(DemoRelationsTest, RecordEntryFindsTheOneRecordOfTheTypedValue) {
  VDBTableContext_dbzk_Table* invoices = Invoices();
  VDBTableContext_dbzk_Table* customers = Customers();
  ASSERT_TRUE(customers->GotoRecord(customers_[2], 0));
  customers->OneRecordSelect();
  ASSERT_TRUE(invoices->GotoRecord(invoices_[0], 0));
  VDBRecord* record = invoices->GetCurrentRecord();
  ValueCell typed = RelLong(99);
  ASSERT_EQ(record->SetFieldValue(kInvoiceCustomer, typed, kRecordTakeValue), kRecordOK);
  record->SetFieldTouched(kInvoiceCustomer, false);

  EXPECT_FALSE(invoices->RelateOneByValue(false, kInvoiceCustomer, 0, 0, false, nullptr)) << "no customer 99";
  EXPECT_EQ(customers->GetCurrentRecordNumber(), customers_[2]);
  EXPECT_EQ(Selected(customers), (std::vector<int32_t>{customers_[2]}));
  EXPECT_FALSE(record->IsFieldTouched(kInvoiceCustomer));
  EXPECT_FALSE(invoices->IsRelationGuarded());

  typed = RelLong(2);
  ASSERT_EQ(record->SetFieldValue(kInvoiceCustomer, typed, kRecordTakeValue), kRecordOK);
  record->SetFieldTouched(kInvoiceCustomer, false);
  EXPECT_TRUE(invoices->RelateOneByValue(true, kInvoiceCustomer, 0, 0, false, nullptr));
  EXPECT_EQ(customers->GetCurrentRecordNumber(), customers_[1]);
  EXPECT_EQ(Selected(customers), (std::vector<int32_t>{customers_[1]}));
  EXPECT_TRUE(record->IsFieldTouched(kInvoiceCustomer));
  EXPECT_FALSE(invoices->IsRelationGuarded());
  EXPECT_FALSE(customers->IsRelationGuarded());
  // A field that starts no relation: nothing to find.
  EXPECT_TRUE(invoices->RelateOneByValue(false, kInvoiceNumber, 0, 0, false, nullptr));
}

// ---- A graph with a cycle and a one side whose key is not unique:
// Orders.Part -> Parts.Code, Parts.Maker -> Makers.Id, Makers.Best -> Parts.Code.

class RelationGraphTest : public EngineTest {
 protected:
  static constexpr int16_t kParts = 1, kMakers = 2, kOrders = 3;
  static constexpr int16_t kPartCode = 1, kPartName = 2, kPartMaker = 3;
  static constexpr int16_t kMakerId = 1, kMakerBest = 2;
  static constexpr int16_t kOrderPart = 1, kOrderQty = 2;

  void BuildStructure(dbmg::CDBZkBase* base) override {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkTable> parts(base->CreateTable(u"Parts", &err));
    Ref<dbmg::CDBZkTable> makers(base->CreateTable(u"Makers", &err));
    Ref<dbmg::CDBZkTable> orders(base->CreateTable(u"Orders", &err));
    ASSERT_TRUE(parts && makers && orders);
    Ref<dbmg::CDBZkField> code(parts->AddField(u"Code", mosa::VK_STRING, 0, dbmg::kFieldIndexed, &err));
    Ref<dbmg::CDBZkField>(parts->AddField(u"Name", mosa::VK_STRING, 0, 0, &err));
    Ref<dbmg::CDBZkField> maker(parts->AddField(u"Maker", mosa::VK_LONG, 0, 0, &err));
    Ref<dbmg::CDBZkField> id(makers->AddField(u"Id", mosa::VK_LONG, 0, dbmg::kFieldUnique | dbmg::kFieldIndexed, &err));
    Ref<dbmg::CDBZkField> best(makers->AddField(u"Best", mosa::VK_STRING, 0, 0, &err));
    Ref<dbmg::CDBZkField> part(orders->AddField(u"Part", mosa::VK_STRING, 0, 0, &err));
    Ref<dbmg::CDBZkField>(orders->AddField(u"Qty", mosa::VK_LONG, 0, 0, &err));
    Ref<dbmg::CDBZkRelation> orderPart(base->CreateRelation(u"Order_Part", part.Get(), code.Get(), &err));
    ASSERT_TRUE(orderPart) << err;
    ASSERT_TRUE(Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"Part_Maker", maker.Get(), id.Get(), &err)));
    ASSERT_TRUE(Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"Maker_Best", best.Get(), code.Get(), &err)));
    Ref<mosa::VValueBag> extra(new mosa::VValueBag());
    extra->SetLong("choice_field", kPartName);
    ASSERT_EQ(orderPart->SetExtraProperties(extra.Get()), mosa::VE_OK);
  }
  void SetUp() override {
    EngineTest::SetUp();
    parts_ = {Add(kParts, {{kPartCode, "P1"}, {kPartName, "bolt"}}, {{kPartMaker, 1}}),
              Add(kParts, {{kPartCode, "P1"}, {kPartName, "nut"}}, {{kPartMaker, 2}}),
              Add(kParts, {{kPartCode, "P2"}, {kPartName, "gear"}}, {{kPartMaker, 1}})};
    makers_ = {Add(kMakers, {{kMakerBest, "P2"}}, {{kMakerId, 1}}), Add(kMakers, {{kMakerBest, "P1"}}, {{kMakerId, 2}})};
    orders_ = {Add(kOrders, {{kOrderPart, "P1"}}, {{kOrderQty, 5}}), Add(kOrders, {{kOrderPart, "P2"}}, {{kOrderQty, 1}})};
  }
  int32_t Add(int16_t table, std::vector<std::pair<int16_t, const char*>> texts,
              std::vector<std::pair<int16_t, int32_t>> longs) {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkRecord> r(Table(table)->NewRecord(Ctx(), &err));
    EXPECT_TRUE(r);
    if (!r) return -1;
    for (auto [field, text] : texts) Set(r.Get(), field)->FromString(mosa::VString(text));
    for (auto [field, value] : longs) Set(r.Get(), field)->FromLong(value);
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  }
  VDBTableContext_dbzk_Table* T(int16_t table) { return Context(nullptr, table); }
  void Type(VDBTableContext* t, int16_t field, const char* text) {
    ASSERT_EQ(t->GetCurrentRecord()->SetFieldString(field, mosa::VString(text)), kRecordOK);
    t->GetCurrentRecord()->SetFieldTouched(field, false);
  }
  std::vector<int32_t> parts_, makers_, orders_;
};

TEST_F(RelationGraphTest, WalksVisitEachTableOnceThroughACycle) {
  std::vector<VDBTableContext*> found;
  T(kOrders)->CollectOneTables(found);
  EXPECT_EQ(found, (std::vector<VDBTableContext*>{T(kParts), T(kMakers)}));
  T(kParts)->CollectOneTables(found);
  EXPECT_EQ(found, (std::vector<VDBTableContext*>{T(kMakers)})) << "the start is never collected";
  T(kParts)->CollectManyTables(found);
  EXPECT_EQ(found, (std::vector<VDBTableContext*>{T(kOrders), T(kMakers)}));
  {
    StRelationGuard guard(T(kMakers));
    T(kOrders)->CollectOneTables(found);
    EXPECT_EQ(found, (std::vector<VDBTableContext*>{T(kParts)})) << "guarded contexts are skipped";
  }
  // The base class only empties the set.
  oldmosa::VDBZkTableProxy orphan;
  VDBTableContext* none = base_->GetTableContext(&orphan, true);
  none->CollectManyTables(found);
  EXPECT_TRUE(found.empty());
}

TEST_F(RelationGraphTest, SaveRelatedOneRecordsSavesEachOneTableOnce) {
  ASSERT_TRUE(T(kOrders)->GotoRecord(orders_[0], 0));
  ASSERT_TRUE(T(kParts)->GotoRecord(parts_[0], 0));
  ASSERT_TRUE(T(kMakers)->GotoRecord(makers_[1], 0));
  ASSERT_EQ(T(kParts)->GetCurrentRecord()->SetFieldString(kPartName, mosa::VString("bolt 2")), kRecordOK);
  ASSERT_EQ(T(kMakers)->GetCurrentRecord()->SetFieldString(kMakerBest, mosa::VString("P2")), kRecordOK);
  EXPECT_TRUE(T(kOrders)->SaveRelatedOneRecords());
  EXPECT_FALSE(T(kParts)->IsRecordModified(false));
  EXPECT_FALSE(T(kMakers)->IsRecordModified(false));
  ASSERT_TRUE(T(kParts)->GotoRecord(parts_[1], 0));
  ASSERT_TRUE(T(kParts)->GotoRecord(parts_[0], 0));
  EXPECT_EQ(RelText(T(kParts), kPartName), "bolt 2");
  // From Parts the cycle comes back to Parts: the start is not saved by the walk.
  ASSERT_EQ(T(kParts)->GetCurrentRecord()->SetFieldString(kPartName, mosa::VString("bolt 4")), kRecordOK);
  ASSERT_EQ(T(kMakers)->GetCurrentRecord()->SetFieldString(kMakerBest, mosa::VString("P1")), kRecordOK);
  EXPECT_TRUE(T(kParts)->SaveRelatedOneRecords());
  EXPECT_FALSE(T(kMakers)->IsRecordModified(false));
  EXPECT_TRUE(T(kParts)->IsRecordModified(false));

  // A failing save (a duplicate unique key) ends the walk with false; SaveRecord with flag 2 answers it.
  ASSERT_EQ(T(kParts)->GetCurrentRecord()->SetFieldString(kPartName, mosa::VString("bolt 3")), kRecordOK);
  ValueCell one = RelLong(1);
  ASSERT_EQ(T(kMakers)->GetCurrentRecord()->SetFieldValue(kMakerId, one, kRecordTakeValue), kRecordOK);
  EXPECT_FALSE(T(kParts)->SaveRelatedOneRecords());
  one = RelLong(7);
  ASSERT_EQ(T(kOrders)->GetCurrentRecord()->SetFieldValue(kOrderQty, one, kRecordTakeValue), kRecordOK);
  EXPECT_FALSE(T(kOrders)->SaveRecord(2));
  mosa::VErrorTaskContext::GetCurrent()->Flush();
}

TEST_F(RelationGraphTest, SeveralMatchesOpenTheChooserAndACancelLoadsNothing) {
  ASSERT_TRUE(T(kParts)->GotoRecord(parts_[2], 0));
  T(kParts)->OneRecordSelect();
  ASSERT_TRUE(T(kOrders)->GotoRecord(orders_[1], 0));
  Type(T(kOrders), kOrderPart, "P1");
  {
    ScriptedChooser cancel(0);
    EXPECT_FALSE(T(kOrders)->RelateOneByValue(false, kOrderPart, 0, kPartName, false, nullptr));
    EXPECT_EQ(cancel.calls, 1);
    EXPECT_EQ(cancel.shown, (std::vector<int32_t>{parts_[0], parts_[1]}));
    EXPECT_EQ(cancel.fields, (std::pair<int16_t, int16_t>{kPartCode, kPartName}));
    EXPECT_EQ(T(kParts)->GetCurrentRecordNumber(), parts_[2]) << "nothing loaded";
    EXPECT_FALSE(T(kOrders)->GetCurrentRecord()->IsFieldTouched(kOrderPart));
  }
  // Without a dialog installed the choice is cancelled.
  EXPECT_FALSE(T(kOrders)->RelateOneByValue(false, kOrderPart, 0, kPartName, false, nullptr));
  EXPECT_EQ(T(kParts)->GetCurrentRecordNumber(), parts_[2]);
  {
    ScriptedChooser second(2);
    std::vector<uint8_t> flags;
    second.onChoose = [&] { base_->BuildTableFlags(flags); };
    EXPECT_TRUE(T(kOrders)->RelateOneByValue(false, kOrderPart, 0, kPartName, true, nullptr));
    ASSERT_GE(flags.size(), size_t(kOrders));
    EXPECT_EQ(flags[kOrders - 1], 255) << "the many table is guarded while the dialog runs";
    EXPECT_EQ(T(kParts)->GetCurrentRecordNumber(), parts_[1]);
    EXPECT_EQ(T(kParts)->CountRecordsInSelection(), 1);
    // recurse: the nut's maker (2) follows.
    EXPECT_EQ(T(kMakers)->GetCurrentRecordNumber(), makers_[1]);
    EXPECT_TRUE(T(kOrders)->GetCurrentRecord()->IsFieldTouched(kOrderPart));
  }
  {
    // relate many: the makers whose best part is the chosen one's code become the Makers selection.
    ScriptedChooser first(1);
    Type(T(kOrders), kOrderPart, "P1");
    EXPECT_TRUE(T(kOrders)->RelateOneByValue(true, kOrderPart, 0, kPartName, false, nullptr));
    EXPECT_EQ(T(kParts)->GetCurrentRecordNumber(), parts_[0]);
    EXPECT_EQ(T(kMakers)->CountRecordsInSelection(), 1);
    EXPECT_EQ(T(kMakers)->GetRecordNumberAt(0), makers_[1]);
  }
  for (int16_t t : {kParts, kMakers, kOrders}) EXPECT_FALSE(T(t)->IsRelationGuarded()) << t;
}

TEST_F(RelationGraphTest, TheManyFieldTakesTheOneRecordsStoredValue) {
  ASSERT_TRUE(T(kOrders)->GotoRecord(orders_[0], 0));
  // The engine flag 1 compares as queries do (case aside): "p2" finds "P2", and the order keeps "P2".
  Type(T(kOrders), kOrderPart, "p2");
  EXPECT_TRUE(T(kOrders)->RelateOneByValue(false, kOrderPart, 1, 0, false, nullptr));
  EXPECT_EQ(T(kParts)->GetCurrentRecordNumber(), parts_[2]);
  EXPECT_EQ(RelText(T(kOrders), kOrderPart), "P2");
  EXPECT_TRUE(T(kOrders)->GetCurrentRecord()->IsFieldTouched(kOrderPart));
}

TEST_F(RelationGraphTest, AnErrorInsideRecordEntryLeavesNoContextGuarded) {
  // No current order: the engine refuses the look-up; the answer goes on and the guard is gone.
  T(kOrders)->UnloadRecord(false);
  ASSERT_TRUE(T(kParts)->GotoRecord(parts_[0], 0));
  T(kOrders)->RelateOneByValue(true, kOrderPart, 0, 0, true, nullptr);
  EXPECT_EQ(T(kParts)->GetCurrentRecordNumber(), parts_[0]);
  for (int16_t t : {kParts, kMakers, kOrders}) EXPECT_FALSE(T(t)->IsRelationGuarded()) << t;
  std::vector<uint8_t> flags;
  ASSERT_EQ(base_->BuildTableFlags(flags), mosa::VE_OK);
  for (uint8_t f : flags) EXPECT_NE(f, 255);
  mosa::VErrorTaskContext::GetCurrent()->Flush();
}

}  // namespace
}  // namespace dbtest
