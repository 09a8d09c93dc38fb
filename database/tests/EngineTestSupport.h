// Test support of the engine call-backs and queries: a database with two related tables, a
// process (base context with its language context) and code built item by item.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/engine/VDBLanguageExpression.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/RuntimeHost.h"
#include "language/runtime/tests/TokenCode.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/EvaluatorHost.h"
#include "platform/dbmg/core/DBZkCatalogue.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mosa/xml/VBagXML.h"
#include "tools/testsupport/ProgramPaths.h"

namespace dbtest {

using token_code::Code;

// Operator codes of the language.
enum : uint8_t { kLess = 4, kGreater = 5, kEqual = 6, kNotEqual = 7, kAnd = 8, kOr = 9, kPlus = 0, kModKeyword = 17,
                 kXor = 18 };

// Field items read the current record of the process's table context.
class FieldReadingHost : public IEvaluatorHost {
 public:
  explicit FieldReadingHost(IEvaluatorHost& inner) : fInner(inner) {}
  double GetRealComparisonPrecision(VDBLanguageContext* c) override { return fInner.GetRealComparisonPrecision(c); }
  bool IsUnicodeMode(VDBLanguageContext* c) override { return fInner.IsUnicodeMode(c); }
  bool LookupVariable(VDBLanguageContext* c, uint8_t s, const uint8_t* n, int32_t o, ValueCell* v, bool* d) override {
    return fInner.LookupVariable(c, s, n, o, v, d);
  }
  int16_t AssignVariable(VDBLanguageContext* c, uint8_t s, const uint8_t* n, int32_t o, ValueCell* v) override {
    return fInner.AssignVariable(c, s, n, o, v);
  }
  int16_t StoreVariable(VDBLanguageContext* c, uint8_t s, const uint8_t* n, int32_t o, ValueCell* v,
                        int32_t m) override {
    return fInner.StoreVariable(c, s, n, o, v, m);
  }
  int32_t GetOwnerForScope(VDBLanguageContext* c, uint8_t s) override { return fInner.GetOwnerForScope(c, s); }
  int16_t ReadField(VDBLanguageContext* c, const TokenItem& field, oldmosa::VDBZkTableProxy*, ValueCell& out) override {
    ++reads;
    VDBBaseContext* base = c != nullptr ? c->GetBaseContext() : nullptr;
    VDBTableContext* t = base != nullptr ? base->GetTableContextByNumber(field.Table(), true) : nullptr;
    if (t == nullptr) return -1;
    return int16_t(t->GetCurrentRecord()->GetFieldValue(field.Field(), false, out));
  }
  IEvaluatorHost& fInner;
  int32_t reads = 0;
};

// The demo database's structure, read from its definition: Customers (ID, Name, City, ...) and
// Invoices (Number, Customer_ID, ...), one relation Invoices.Customer_ID -> Customers.ID.
inline void BuildDemoStructure(dbmg::CDBZkBase* base) {
  std::ifstream in(ZK_DEMO_DEFINITION);
  std::stringstream text;
  text << in.rdbuf();
  Ref<mosa::VValueBag> definition(mosa::ReadBagFromXML(text.str(), "base"));
  ASSERT_TRUE(definition);
  ASSERT_EQ(base->CreateElementsFromBag(*definition, nullptr, nullptr), mosa::VE_OK);
}

constexpr int16_t kTableA = 1, kTableB = 2;
constexpr int16_t kL = 1, kT = 2, kR = 3, kLink = 4, kFlag = 5, kPic = 6;
constexpr int16_t kId = 1, kName = 2;

class EngineTest : public TempFolderTest {
 protected:
  // Records of A: L = 10 * i, T = "t<i>", R = i / 2, Link = i % 3 (i from 1), Flag = i even.
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
    InstallValueCellServices();
    InstallLanguageRuntimeServices();
    fFields = std::make_unique<FieldReadingHost>(GetEvaluatorHost());
    SetEvaluatorHost(fFields.get());
    MakeStructureFile(Path("s.ZkB"), nullptr, [this](dbmg::CDBZkBase* base) { BuildStructure(base); });
    db_ = std::make_unique<TestDatabase>(Path("s.ZkB"));
    ASSERT_TRUE(db_->BuildTableProxies());
    oldmosa::VZkDatabase::SetCurrentDatabase(db_.get());
    ASSERT_EQ(db_->GetEngineBase()->CreateData(Path("s.ZkD"), 0), mosa::VE_OK);
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    user_ = Ref<dbmg::CDBZkUser>(mgr->NewUser(nullptr));
    base_ = Ref<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
    other_ = Ref<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
    root_ = CreateInterpretedRoot(db_.get(), nullptr);
    mosa::VIntlMgr settings(1033);
    lang_ = NewLanguageContext(root_, base_.Get(), nullptr, &settings);
    ASSERT_NE(lang_, nullptr);
    AttachLanguageContext(Ctx(), lang_);
  }
  void TearDown() override {
    if (lang_ != nullptr) lang_->Release();
    if (root_ != nullptr) root_->Release();
    base_ = Ref<VDBBaseContext_dbzk>();
    other_ = Ref<VDBBaseContext_dbzk>();
    oldmosa::VZkDatabase::SetCurrentDatabase(nullptr);
    db_.reset();
    SetEvaluatorHost(&fFields->fInner);
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    TempFolderTest::TearDown();
  }

  // The tables A and B and their relation; fixtures of other structures replace it.
  virtual void BuildStructure(dbmg::CDBZkBase* base) {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkTable> a(base->CreateTable(u"A", &err));
    Ref<dbmg::CDBZkField> l(a->AddField(u"L", mosa::VK_LONG, 0, dbmg::kFieldIndexed, &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"T", mosa::VK_STRING, 0, dbmg::kFieldIndexed, &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"R", mosa::VK_REAL, 0, 0, &err));
    Ref<dbmg::CDBZkField> link(a->AddField(u"Link", mosa::VK_LONG, 0, 0, &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"Flag", mosa::VK_BOOLEAN, 0, 0, &err));
    Ref<dbmg::CDBZkField>(a->AddField(u"Pic", mosa::VK_IMAGE, 0, 0, &err));
    Ref<dbmg::CDBZkTable> b(base->CreateTable(u"B", &err));
    Ref<dbmg::CDBZkField> id(b->AddField(u"Id", mosa::VK_LONG, 0, 0, &err));
    Ref<dbmg::CDBZkField>(b->AddField(u"Name", mosa::VK_STRING, 0, 0, &err));
    Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"AB", link.Get(), id.Get(), &err));
    Ref<mosa::VValueBag> bag(new mosa::VValueBag());
    bag->SetBool("trigger_delete", true);
    a->SetExtraProperties(bag.Get());
  }

  dbmg::CDBZkBaseContext* Ctx() { return base_->GetEngineContext(); }
  oldmosa::VDBZkTableProxy* Proxy(int16_t t = kTableA) { return db_->GetTableProxy(t); }
  dbmg::CDBZkTable* Table(int16_t t = kTableA) {
    tables_.push_back(Ref<dbmg::CDBZkTable>(Proxy(t)->RetainTable()));
    return tables_.back().Get();
  }
  VDBTableContext_dbzk_Table* Context(VDBBaseContext* base = nullptr, int16_t t = kTableA) {
    return dynamic_cast<VDBTableContext_dbzk_Table*>((base ? base : base_.Get())->GetTableContext(Proxy(t), true));
  }

  void AddRecords(int32_t n) {
    dbmg::CDBZkTable* t = Table();
    for (int32_t i = 1; i <= n; ++i) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkRecord> r(t->NewRecord(Ctx(), &err));
      ASSERT_TRUE(r);
      Set(r.Get(), kL)->FromLong(10 * i);
      Set(r.Get(), kT)->FromString(mosa::VString(("t" + std::to_string(i)).c_str()));
      Set(r.Get(), kR)->FromReal(i / 2.0);
      Set(r.Get(), kLink)->FromLong(i % 3);
      Set(r.Get(), kFlag)->FromBoolean(i % 2 == 0);
      ASSERT_TRUE(r->Save(&err)) << err;
      numbers_.push_back(r->GetRecordNumber());
    }
  }
  static mosa::VValueSingle* Set(dbmg::CDBZkRecord* r, int16_t field) {
    return dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(field, true));
  }
  Ref<dbmg::CDBZkRecord> Load(int32_t recno) {
    dbmg::VError err = mosa::VE_OK;
    return Ref<dbmg::CDBZkRecord>(Table()->LoadRecord(recno, false, Ctx(), &err));
  }

  oldmosa::test::IntlEnvironmentScope fScope;
  std::unique_ptr<FieldReadingHost> fFields;
  std::unique_ptr<TestDatabase> db_;
  Ref<dbmg::CDBZkUser> user_;
  Ref<VDBBaseContext_dbzk> base_;
  Ref<VDBBaseContext_dbzk> other_;
  VDBLanguageRoot* root_ = nullptr;
  VDBLanguageContext* lang_ = nullptr;
  std::vector<Ref<dbmg::CDBZkTable>> tables_;
  std::vector<int32_t> numbers_;
};

}  // namespace dbtest
