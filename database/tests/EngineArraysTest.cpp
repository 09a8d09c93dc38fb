// Arrays of values tested by the engine, their stream forms, and the array collection of
// selection-to-array transfers.
#include <gtest/gtest.h>

#include <cmath>

#include "database/engine/VDBZkArrays.h"
#include "database/tests/EngineTestSupport.h"
#include "language/runtime/Accessors.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/TextCharacters.h"
#include "platform/dbmg/core/DBZkIntlManager.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VTime.h"

namespace dbtest {
namespace {

struct Array {
  ValueCell cell;
  explicit Array(uint8_t kind) { EXPECT_EQ(NewArrayValue(cell, kind, 0, 0), 0); }
  ~Array() { ClearValueCell(cell); }
  Array& Real(double v) { EXPECT_EQ(AppendRealToArrayValue(cell, v), 0); return *this; }
  Array& Long(int32_t v) { EXPECT_EQ(AppendInt32ToArrayValue(cell, v), 0); return *this; }
  Array& Word(int16_t v) { EXPECT_EQ(AppendLongToArrayValue(cell, v), 0); return *this; }
  Array& Bool(bool v) { EXPECT_EQ(AppendBooleanToArrayValue(cell, v), 0); return *this; }
  Array& Date(int16_t d, int16_t m, int16_t y) { EXPECT_EQ(AppendDateToArrayValue(cell, DateValue{d, m, y}), 0); return *this; }
  Array& Text(const char* s) { EXPECT_EQ(AppendVStringToArrayValue(cell, mosa::VString(s)), 0); return *this; }
};

template <class A>
Ref<A> Adopt(A* a) {
  return Ref<A>(a);
}

dbmg::DBZkCompareOptions Epsilon(double e) {
  dbmg::DBZkCompareOptions o;
  o.epsilon = e;
  return o;
}

TEST(ArraysOfValues, CompactFormsAreChosenByFieldAndArrayKind) {
  struct Case {
    uint8_t field, array;
    bool compact;
  } cases[] = {
      {mosa::VK_REAL, kValueRealArray, true},     {mosa::VK_LONG, kValueRealArray, false},
      {mosa::VK_WORD, kValueIntegerArray, true},  {mosa::VK_LONG, kValueIntegerArray, false},
      {mosa::VK_LONG, kValueLongArray, true},     {mosa::VK_DURATION, kValueLongArray, true},
      {mosa::VK_TIME, kValueDateArray, true},     {mosa::VK_BOOLEAN, kValueBooleanArray, true},
      {mosa::VK_LONG8, kValueLong8Array, true},   {mosa::VK_LONG, kValueTextArray, true},
      {mosa::VK_STRING, kValueStringArray, true}, {mosa::VK_TEXT, kValueUnicodeArray, true},
      {mosa::VK_LONG, kValuePictureArray, false}, {mosa::VK_LONG, kValuePointerArray, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanUseCompactArray(c.field, c.array), c.compact) << int(c.field) << "/" << int(c.array);
}

TEST(ArraysOfValues, RealsMatchWithinTheEpsilon) {
  Array a(kValueRealArray);
  a.Real(3.5).Real(1.0).Real(-2);
  auto cv = Adopt(new VDBZkDataSourceArray_cv(a.cell, mosa::VK_REAL));
  mosa::VReal near(1.0000001), far(1.00001);
  EXPECT_TRUE(cv->ContainsValue(&near, Epsilon(0.000001)));
  EXPECT_FALSE(cv->ContainsValue(&near, Epsilon(0)));
  EXPECT_FALSE(cv->ContainsValue(&far, Epsilon(0.000001)));
  double raw = 3.5;
  EXPECT_TRUE(cv->ContainsRawValue(&raw, Epsilon(0)));
  EXPECT_EQ(cv->GetCount(), 3);
  EXPECT_EQ(static_cast<const double*>(cv->GetDataPointer())[0], -2.0);  // sorted
}

TEST(ArraysOfValues, BooleansAnswerForTheValuesPresent) {
  Array trues(kValueBooleanArray);
  trues.Bool(true).Bool(true);
  Array empty(kValueBooleanArray);
  mosa::VBoolean t(true), f(false);
  auto onlyTrue = Adopt(new VDBZkDataSourceArray_cv(trues.cell, mosa::VK_BOOLEAN));
  EXPECT_TRUE(onlyTrue->ContainsValue(&t, {}));
  EXPECT_FALSE(onlyTrue->ContainsValue(&f, {}));
  auto none = Adopt(new VDBZkDataSourceArray_cv(empty.cell, mosa::VK_BOOLEAN));
  EXPECT_FALSE(none->ContainsValue(&t, {}));
  EXPECT_FALSE(none->ContainsValue(&f, {}));
}

TEST(ArraysOfValues, DatesAndDurationsCompareAsTheFieldHoldsThem) {
  Array dates(kValueDateArray);
  dates.Date(14, 7, 2021).Date(1, 1, 2000);
  auto cv = Adopt(new VDBZkDataSourceArray_cv(dates.cell, mosa::VK_TIME));
  mosa::VTime midnight, noon;
  midnight.FromUTCTime(2021, 7, 14);
  noon.FromUTCTime(2021, 7, 14, 12);
  EXPECT_TRUE(cv->ContainsValue(&midnight, {}));
  EXPECT_FALSE(cv->ContainsValue(&noon, {}));

  Array seconds(kValueLongArray);
  seconds.Long(90).Long(5);
  auto durations = Adopt(new VDBZkDataSourceArray_cv(seconds.cell, mosa::VK_DURATION));
  mosa::VDuration ninety;
  ninety.FromNbSeconds(90);
  mosa::VLong plain(90);
  EXPECT_TRUE(durations->ContainsValue(&ninety, {}));
  auto longs = Adopt(new VDBZkDataSourceArray_cv(seconds.cell, mosa::VK_LONG));
  EXPECT_TRUE(longs->ContainsValue(&plain, {}));
  mosa::VLong missing(91);
  EXPECT_FALSE(longs->ContainsValue(&missing, {}));
}

TEST(ArraysOfValues, TextsTravelWithElementZeroAndKeepTheirLookups) {
  RegisterEngineCreators();
  Array texts(kValueTextArray);
  texts.Text("pear").Text("apple").Text("fig");
  ASSERT_TRUE(SetTextArrayElementFromVString(texts.cell, 0, mosa::VString("zero")));
  auto cv = Adopt(new VDBZkDataSourceArray_cv(texts.cell, mosa::VK_STRING));
  EXPECT_EQ(cv->GetArrayKind(), kValueUnicodeArray);
  mosa::VPtrStream out;
  out.OpenWriting();
  ASSERT_EQ(cv->WriteToStream(&out), mosa::VE_OK);
  out.CloseWriting();
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(out.GetDataPtr()),
                             static_cast<const uint8_t*>(out.GetDataPtr()) + out.GetDataSize());
  // Header, then n + 1 strings.
  mosa::VPtrStream count(bytes.data(), int64_t(bytes.size()));
  count.OpenReading();
  EXPECT_EQ(count.GetByte(), mosa::VK_STRING);
  EXPECT_EQ(count.GetLong(), 3);
  EXPECT_EQ(count.GetByte(), kValueUnicodeArray);
  int32_t strings = 0;
  for (mosa::VString s; s.ReadFromStream(&count) == mosa::VE_OK; ++strings) {}
  EXPECT_EQ(strings, 4);

  Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  mosa::VPtrStream in(bytes.data(), int64_t(bytes.size()));
  in.OpenReading();
  dbmg::VError err = 1;
  Ref<dbmg::DBZkArrayOfValues> read(mgr->ReadArrayOfValues(kCompactArraySignature, &in, &err));
  ASSERT_TRUE(read) << err;
  auto* back = dynamic_cast<VDBZkDataSourceArray_cv*>(read.Get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetArrayKind(), cv->GetArrayKind());
  EXPECT_EQ(back->GetCount(), 3);
  EXPECT_EQ(back->GetText(0)->ToUTF8(), "zero");
  for (const char* s : {"pear", "apple", "fig", "kiwi", "zero"}) {
    mosa::VString v(s);
    EXPECT_EQ(back->ContainsValue(&v, {}), cv->ContainsValue(&v, {})) << s;
  }
  mosa::VString apple("apple");
  EXPECT_TRUE(back->ContainsValue(&apple, {}));

  // A damaged or lying stream gives an error, never a partial object.
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    mosa::VPtrStream damaged(bytes.data(), int64_t(cut));
    damaged.OpenReading();
    EXPECT_FALSE(Ref<dbmg::DBZkArrayOfValues>(mgr->ReadArrayOfValues(kCompactArraySignature, &damaged, &err)));
  }
  std::vector<uint8_t> huge = bytes;
  int32_t lie = 0x7fffffff;
  std::memcpy(huge.data() + 1, &lie, 4);
  mosa::VPtrStream lying(huge.data(), int64_t(huge.size()));
  lying.OpenReading();
  EXPECT_FALSE(Ref<dbmg::DBZkArrayOfValues>(mgr->ReadArrayOfValues(kCompactArraySignature, &lying, &err)));
  std::vector<uint8_t> badKind = bytes;
  badKind[0] = mosa::VK_BLOB;
  mosa::VPtrStream wrong(badKind.data(), int64_t(badKind.size()));
  wrong.OpenReading();
  EXPECT_FALSE(Ref<dbmg::DBZkArrayOfValues>(mgr->ReadArrayOfValues(kCompactArraySignature, &wrong, &err)));
  EXPECT_EQ(err, mosa::VE_MOSA_MEMORY_FULL);
}

TEST(ArraysOfValues, NumbersTravelInBothForms) {
  RegisterEngineCreators();
  Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  Array longs(kValueLongArray);
  longs.Long(7).Long(-3).Long(12);
  Ref<dbmg::DBZkArrayOfValues> forms[] = {
      Ref<dbmg::DBZkArrayOfValues>(new VDBZkDataSourceArray_cv(longs.cell, mosa::VK_LONG)),
      Ref<dbmg::DBZkArrayOfValues>(new VDBZkDataSourceArray_vvalue(longs.cell, mosa::VK_LONG))};
  for (auto& a : forms) {
    mosa::VPtrStream out;
    out.OpenWriting();
    ASSERT_EQ(a->WriteToStream(&out), mosa::VE_OK);
    out.CloseWriting();
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(out.GetDataPtr()),
                               static_cast<const uint8_t*>(out.GetDataPtr()) + out.GetDataSize());
    mosa::VPtrStream in(bytes.data(), int64_t(bytes.size()));
    in.OpenReading();
    dbmg::VError err = 1;
    Ref<dbmg::DBZkArrayOfValues> back(mgr->ReadArrayOfValues(a->GetSignature(), &in, &err));
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->GetCount(), 3);
    for (int32_t v : {7, -3, 12, 8}) {
      mosa::VLong value(v);
      EXPECT_EQ(back->ContainsValue(&value, {}), v != 8) << v;
    }
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      mosa::VPtrStream damaged(bytes.data(), int64_t(cut));
      damaged.OpenReading();
      EXPECT_FALSE(Ref<dbmg::DBZkArrayOfValues>(mgr->ReadArrayOfValues(a->GetSignature(), &damaged, &err)));
    }
  }
  mosa::VPtrStream none(nullptr, 0);
  dbmg::VError err = 0;
  EXPECT_EQ(mgr->ReadArrayOfValues(mosa::FourCC("none"), &none, &err), nullptr);
  EXPECT_EQ(err, dbmg::DBZkError(dbmg::kErrNotSupported));
}

// Values of several kinds have no order a lookup can rely on (a present value was not found):
// the value form refuses them.
TEST(ArraysOfValues, TheValueFormRefusesValuesOfSeveralKinds) {
  RegisterEngineCreators();
  Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  struct Case {
    std::vector<mosa::VValueSingle*> values;
    bool read;
  };
  mosa::VLong one(1), five(5), eight(8);
  mosa::VString a("a"), b("b");
  mosa::VReal half(0.5);
  const Case cases[] = {
      {{&five, &one, &eight}, true},
      {{&b, &a}, true},
      {{&b, &five, &a, &one}, false},
      {{&one, &half}, false},
  };
  for (const Case& c : cases) {
    mosa::VPtrStream out;
    out.OpenWriting();
    out.PutLong(int32_t(c.values.size()));
    for (auto* v : c.values) ASSERT_EQ(out.PutValue(*v, true), mosa::VE_OK);
    out.CloseWriting();
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(out.GetDataPtr()),
                               static_cast<const uint8_t*>(out.GetDataPtr()) + out.GetDataSize());
    mosa::VPtrStream in(bytes.data(), int64_t(bytes.size()));
    in.OpenReading();
    dbmg::VError err = 0;
    Ref<dbmg::DBZkArrayOfValues> back(mgr->ReadArrayOfValues(kValueArraySignature, &in, &err));
    ASSERT_EQ(bool(back), c.read) << c.values.size();
    if (!c.read) {
      EXPECT_NE(err, mosa::VE_OK);
      continue;
    }
    for (auto* v : c.values) EXPECT_TRUE(back->ContainsValue(v, {}));
  }
}

TEST(ArraysOfValues, IndexUseStopsAtAWildcardInsideAText) {
  Ref<dbmg::CDBZkIntlManager> intl(dbmg::CDBZkIntlManager::New("root"));
  Array texts(kValueTextArray);
  texts.Text("abc@").Text("x");
  EXPECT_TRUE(Adopt(new VDBZkDataSourceArray_cv(texts.cell, mosa::VK_STRING))->CanUseIndexForAll(intl.Get()));
  texts.Text("a@c");
  EXPECT_FALSE(Adopt(new VDBZkDataSourceArray_cv(texts.cell, mosa::VK_STRING))->CanUseIndexForAll(intl.Get()));
  EXPECT_FALSE(Adopt(new VDBZkDataSourceArray_vvalue(texts.cell, mosa::VK_STRING))->CanUseIndexForAll(intl.Get()));
}

// ---- The collection over a table

class CollectionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddRecords(4);
  }
};

TEST_F(CollectionTest, SelectionsFillArraysAndArraysFillRecords) {
  VDataSource_array l(kValueLongArray, 0), t(kValueTextArray, 0), n(kValueLongArray, 0);
  VArrayBindingList columns{{&l, Proxy(), kL}, {&t, Proxy(), kT}, {&n, Proxy(), 0}};
  auto coll = Adopt(new VCollection_ArraySources(columns));
  EXPECT_EQ(coll->GetColumnCount(), 3);
  EXPECT_EQ(coll->GetColumnField(3), Table()->GetRecordNumberColumn());
  EXPECT_EQ(coll->GetSignature(), kArrayCollectionSignature);
  EXPECT_EQ(coll->WriteToStream(nullptr), dbmg::DBZkError(dbmg::kErrNotSupported));
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkSelection> all(Table()->SelectAllRecords(Ctx(), &err));
  ASSERT_EQ(all->ToArrays(coll.Get(), Ctx(), 2, 3, nullptr), mosa::VE_OK);
  ASSERT_EQ(coll->GetRowCount(), 2);
  EXPECT_EQ(GetNumericArrayElementAsLong(l.Cell(), 1), 20);
  EXPECT_EQ(GetNumericArrayElementAsLong(l.Cell(), 2), 30);
  mosa::VString text;
  GetTextArrayElement(t.Cell(), 2, text);
  EXPECT_EQ(text.ToUTF8(), "t3");
  EXPECT_EQ(GetNumericArrayElementAsLong(n.Cell(), 1), numbers_[1]);

  // Back: row 1 changes the record at position 2's selection position 1.
  Ref<dbmg::CDBZkSelection> two(Table()->NewSelection(3));
  two->FromRecordNumbers({numbers_[1], numbers_[2]});
  ValueCell ninetyNine;
  ninetyNine.SetKind(kValueLong);
  ninetyNine.longint.value = 99;
  ASSERT_EQ(l.SetElementValue(1, ninetyNine, kValueWriteConvert), 0);
  ASSERT_EQ(two->FromArrays(coll.Get(), Ctx(), 0, 0, nullptr, nullptr), mosa::VE_OK);
  Ref<dbmg::CDBZkRecord> r = Load(numbers_[1]);
  EXPECT_EQ(dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(kL, false))->GetLong(), 99);
}

TEST_F(CollectionTest, RawValuesReadWriteAndEmptyElements) {
  VDataSource_array l(kValueLongArray, 0);
  l.AppendNumber(5);
  l.AppendNumber(6);
  VArrayBindingList columns{{&l, Proxy(), kL}};
  auto coll = Adopt(new VCollection_ArraySources(columns));
  bool isNull = true;
  dbmg::VError err = 1;
  EXPECT_EQ(coll->GetRawValueSize(1, 1, mosa::VK_LONG, &isNull, &err), 4);
  EXPECT_FALSE(isNull);
  int32_t raw = 0;
  coll->GetRawValue(2, 1, &raw, mosa::VK_LONG, &isNull, &err);
  EXPECT_EQ(raw, 6);
  int32_t seven = 7;
  EXPECT_EQ(coll->SetRawValue(1, 1, &seven, mosa::VK_LONG, &isNull), mosa::VE_OK);
  EXPECT_EQ(GetNumericArrayElementAsLong(l.Cell(), 1), 7);
  // No data empties the element; a kind without raw form changes nothing.
  EXPECT_EQ(coll->SetRawValue(1, 1, nullptr, mosa::VK_LONG, &isNull), mosa::VE_OK);
  EXPECT_EQ(GetNumericArrayElementAsLong(l.Cell(), 1), 0);
  EXPECT_EQ(coll->SetRawValue(2, 1, &seven, mosa::VK_BLOB, &isNull), mosa::VE_OK);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(GetNumericArrayElementAsLong(l.Cell(), 2), 6);
  mosa::VValue* v = nullptr;
  bool made = false;
  EXPECT_EQ(coll->GetValue(2, 1, &v, &made), mosa::VE_OK);
  EXPECT_TRUE(made);
  std::unique_ptr<mosa::VValue> owned(v);
  EXPECT_EQ(dynamic_cast<mosa::VValueSingle*>(v)->GetLong(), 6);
  mosa::VLong nine(9);
  EXPECT_EQ(coll->AppendValue(1, nine), mosa::VE_OK);
  EXPECT_EQ(coll->GetRowCount(), 3);
  EXPECT_EQ(coll->SetValue(1, 7, nine), mosa::VE_MOSA_MEMORY_FULL);  // no such column
}

}  // namespace
}  // namespace dbtest
