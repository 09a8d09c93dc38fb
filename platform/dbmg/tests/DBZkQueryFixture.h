// Three related tables for query, relation and trigger tests:
// Customers(id, name, city, score) <- Invoices(num, custId, total, note) <- Lines(invNum, product, qty).
#pragma once

#include <functional>

#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/dbmg/core/DBZkRelationOps.h"
#include "platform/dbmg/tests/DBZkTestSupport.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"

namespace dbmg::test {

// An expression calling a function of the record.
class FakeExpression : public DBZkLanguageExpression {
public:
  explicit FakeExpression(std::function<mosa::VValue*(CDBZkRecord*, VError*)> fn) : fFn(std::move(fn)) {}
  int32_t Retain() override { return ++fCount; }
  int32_t Release() override {
    int32_t n = --fCount;
    if (n == 0) delete this;
    return n;
  }
  mosa::VValue* EvaluateToValue(CDBZkBaseContext*, int32_t, CDBZkRecord* r, VError* err, RelatedRecordList*) override {
    *err = VE_OK;
    ++calls;
    return fFn(r, err);
  }
  bool EvaluateToBoolean(CDBZkBaseContext* ctx, int32_t, CDBZkRecord* r, VError* err) override {
    std::unique_ptr<mosa::VValue> v(EvaluateToValue(ctx, 0, r, err, nullptr));
    return v && *err == VE_OK && static_cast<mosa::VValueSingle*>(v.get())->GetBoolean();
  }
  void GetText(mosa::VString&) override {}
  VError WriteToStream(mosa::VStream*) override { return DBZkError(kErrNotSupported); }
  void ResetTableRecord(CDBZkBaseContext*, int32_t, int16_t, int32_t, RelatedRecordList*) override {}
  int calls = 0;

private:
  ~FakeExpression() override = default;
  std::function<mosa::VValue*(CDBZkRecord*, VError*)> fFn;
  int32_t fCount = 1;
};

inline std::function<mosa::VValue*(CDBZkRecord*, VError*)> BoolOf(std::function<bool(CDBZkRecord*)> f) {
  return [f](CDBZkRecord* r, VError*) -> mosa::VValue* {
    auto* b = mosa::VValueInfo::NewValue(VK_BOOLEAN);
    static_cast<mosa::VValueSingle*>(b)->FromBoolean(f(r));
    return b;
  };
}

// An array of 64-bit integers.
class FakeArray : public DBZkArrayOfValues {
public:
  explicit FakeArray(std::vector<int64_t> v) : fValues(std::move(v)) {}
  bool ContainsValue(const mosa::VValue* v, const DBZkCompareOptions&) override {
    int64_t x = static_cast<const mosa::VValueSingle*>(v)->GetLong8();
    return std::find(fValues.begin(), fValues.end(), x) != fValues.end();
  }
  bool ContainsRawValue(const void*, const DBZkCompareOptions&) override { return false; }
  const void* GetDataPointer() override { return fValues.data(); }
  int32_t GetCount() override { return int32_t(fValues.size()); }
  VError WriteToStream(mosa::VStream*) override { return DBZkError(kErrNotSupported); }
  mosa::OsType GetSignature() override { return mosa::FourCC("dsvv"); }
  bool CanUseIndexForAll(CDBZkIntlManager*) override { return true; }

private:
  std::vector<int64_t> fValues;
};

struct ThreeTables : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  Ref<CDBZkBase> base;
  Ref<CDBZkTable> customers, invoices, lines;
  Ref<CDBZkBaseContext> ctx;
  // Record numbers by position in the data below.
  std::vector<int32_t> cust, inv, line;

  enum { kCustomers = 1, kInvoices = 2, kLines = 3 };
  enum { kCustId = 1, kCustName, kCustCity, kCustScore };
  enum { kInvNum = 1, kInvCust, kInvTotal, kInvNote };
  enum { kLineInv = 1, kLineProduct, kLineQty };

  void SetUp() override {
    VError err = VE_OK;
    Ref<CDBZkIntlManager> fr(CDBZkIntlManager::New("fr"));
    base = Ref<CDBZkBase>(mgr->CreateBase(dir.File("q.ZkB"), 0, fr.Get(), &err));
    ASSERT_TRUE(base) << err;
    customers = Ref<CDBZkTable>(base->CreateTable(u"Customers", &err));
    invoices = Ref<CDBZkTable>(base->CreateTable(u"Invoices", &err));
    lines = Ref<CDBZkTable>(base->CreateTable(u"Lines", &err));
    Ref<CDBZkField> id(customers->AddField(u"id", VK_LONG, 0, kFieldIndexed | kFieldUnique, &err));
    Ref<CDBZkField>(customers->AddField(u"name", VK_STRING, 0, 0, &err));
    Ref<CDBZkField>(customers->AddField(u"city", VK_STRING, 0, 0, &err));
    Ref<CDBZkField>(customers->AddField(u"score", VK_REAL, 0, 0, &err));
    Ref<CDBZkField> num(invoices->AddField(u"num", VK_LONG, 0, kFieldIndexed, &err));
    Ref<CDBZkField> custId(invoices->AddField(u"custId", VK_LONG, 0, kFieldIndexed, &err));
    Ref<CDBZkField>(invoices->AddField(u"total", VK_REAL, 0, 0, &err));
    Ref<CDBZkField>(invoices->AddField(u"note", VK_TEXT, 0, 0, &err));
    Ref<CDBZkField> invNum(lines->AddField(u"invNum", VK_LONG, 0, kFieldIndexed, &err));
    Ref<CDBZkField>(lines->AddField(u"product", VK_STRING, 0, 0, &err));
    Ref<CDBZkField>(lines->AddField(u"qty", VK_LONG, 0, 0, &err));
    ASSERT_TRUE(Ref<CDBZkRelation>(base->CreateRelation(u"Invoice_Customer", custId.Get(), id.Get(), &err))) << err;
    ASSERT_TRUE(Ref<CDBZkRelation>(base->CreateRelation(u"Line_Invoice", invNum.Get(), num.Get(), &err))) << err;
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("q.ZkD"), 0));
    ctx = Ref<CDBZkBaseContext>(base->NewContext(nullptr));

    const std::u16string nul(u"a\0b", 3);
    cust = {Cust(1, u"O'Brien", u"Paris", 4.5), Cust(2, u"Zo\u00EB", u"Lyon", -1),
            Cust(3, u"x'); DROP TABLE \"d_1\";--", u"paris", 2), Cust(4, nul.c_str(), nullptr, 7, &nul),
            Cust(5, u"Martin", u"Paris", 4.5)};
    inv = {Inv(100, 1, 10.0, u"urgent delivery"), Inv(101, 1, 250.5, u"gift wrap"), Inv(102, 3, 99.0, nullptr),
           Inv(103, 9, 5.0, u"Urgent!"), Inv(104, 5, 0.0, u"no rush"), Inv(105, 4, 1.0, u"nul")};
    line = {Line(100, u"Apple", 3), Line(100, u"Pear", 1), Line(101, u"apple pie", 2), Line(102, u"Plum", 10),
            Line(104, u"Peach", 0), Line(999, u"Ghost", 1)};
  }

  // score < 0: null. text: the exact name when it holds NUL characters.
  int32_t Cust(int64_t id, const char16_t* name, const char16_t* city, double score,
               const std::u16string* text = nullptr) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(customers->NewRecord(ctx.Get(), &err));
    V(r->GetFieldValue(kCustId, true))->FromLong8(id);
    SetText(r->GetFieldValue(kCustName, true), text ? std::u16string_view(*text) : std::u16string_view(name));
    if (city) SetText(r->GetFieldValue(kCustCity, true), city);
    if (score >= 0) V(r->GetFieldValue(kCustScore, true))->FromReal(score);
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  }
  int32_t Inv(int64_t num, int64_t cust, double total, const char16_t* note) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(invoices->NewRecord(ctx.Get(), &err));
    V(r->GetFieldValue(kInvNum, true))->FromLong8(num);
    V(r->GetFieldValue(kInvCust, true))->FromLong8(cust);
    V(r->GetFieldValue(kInvTotal, true))->FromReal(total);
    if (note) SetText(r->GetFieldValue(kInvNote, true), note);
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  }
  int32_t Line(int64_t inv, const char16_t* product, int64_t qty) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(lines->NewRecord(ctx.Get(), &err));
    V(r->GetFieldValue(kLineInv, true))->FromLong8(inv);
    SetText(r->GetFieldValue(kLineProduct, true), product);
    V(r->GetFieldValue(kLineQty, true))->FromLong8(qty);
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  }
  CDBZkField* F(CDBZkTable* t, int32_t n) {
    fFields.emplace_back(t->RetainField(n));
    return fFields.back().Get();
  }
  std::vector<int32_t> Recnos(const std::vector<int32_t>& all, std::vector<int> positions) {
    std::vector<int32_t> out;
    for (int p : positions) out.push_back(all[size_t(p)]);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<Ref<CDBZkField>> fFields;
};

}  // namespace dbmg::test
