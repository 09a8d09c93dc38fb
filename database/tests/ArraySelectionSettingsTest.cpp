// Array-selection transfers: the kind check of each pair, errors raised on the current block
// with nothing handed to the table context, arrays into records and back; related fields filled
// from the current records of their one tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "database/queries/ArraySelectionSettings.h"
#include "database/tests/EngineTestSupport.h"
#include "language/runtime/Accessors.h"
#include "language/runtime/DataSources.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/LanguageErrors.h"
#include "platform/mosa/core/VErrorBase.h"

namespace dbtest {
namespace {

// An array variable and a data source over it (released at the end).
struct ArrayVariable {
  ValueCell cell;
  VDataSource* source = nullptr;
  ArrayVariable() { source = new VDataSource_value(&cell, 0, true); }
  ~ArrayVariable() {
    source->Release();
    ClearValueCell(cell);
  }
  ArrayVariable(const ArrayVariable&) = delete;
};

class ArraySelectionSettingsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    block_ = std::make_unique<calcblock>(lang_, nullptr, -1, nullptr);
    lang_->SetCurrentBlock(block_.get());
  }
  void TearDown() override {
    if (lang_ != nullptr) lang_->SetCurrentBlock(nullptr);
    block_.reset();
    EngineTest::TearDown();
  }
  static void Longs(ArrayVariable& a, std::vector<int32_t> values) {
    ASSERT_EQ(NewLongArrayValue(a.cell, 0), 0);
    for (int32_t v : values) AppendInt32ToArrayValue(a.cell, v);
  }
  static void Texts(ArrayVariable& a, std::vector<std::string> values) {
    ASSERT_EQ(NewTextArrayValue(a.cell, 0), 0);
    for (const std::string& v : values) AppendVStringToArrayValue(a.cell, mosa::VString(v.c_str()));
  }
  int32_t RecordsOfA() { return Context()->CountRecordsInTable(); }
  std::unique_ptr<calcblock> block_;
};

TEST_F(ArraySelectionSettingsTest, ArraysMustTakeTheirFieldsValues) {
  struct Case {
    const char* name;
    uint8_t arrayKind;  // 5: no array
    uint8_t fieldKind;
    int16_t expected;
  };
  const Case cases[] = {
      {"no array", kValueUndefined, kValueLong, 52},
      {"long array, long field", kValueLongArray, kValueLong, 0},
      {"real array, integer field", kValueRealArray, kValueInteger, 0},
      {"text array, long field", kValueTextArray, kValueLong, 73},
      {"text array, real field", kValueTextArray, kValueReal, 73},
      {"text array, pointer field", kValueTextArray, kValuePointerArray, 72},
      {"text array, date field", kValueTextArray, kValueDate, 52},
      {"picture array, BLOB field", kValuePictureArray, kValueBlob, 0},
      {"long array, BLOB field", kValueLongArray, kValueBlob, 52},
      {"text array, alpha field", kValueTextArray, kValueString, 0},
      {"boolean array, boolean field", kValueBooleanArray, kValueBoolean, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValueCell cell;
    if (c.arrayKind != kValueUndefined) ASSERT_EQ(NewArrayValue(cell, c.arrayKind, 0, 2), 0);
    VDataSource* source = new VDataSource_value(&cell, 0);
    {
      VDataSource_array array(source);
      EXPECT_EQ(CheckArrayFieldKinds(&array, c.fieldKind), c.expected);
    }
    source->Release();
    ClearValueCell(cell);
  }
  EXPECT_EQ(CheckArrayFieldKinds(nullptr, kValueLong), 52);

  VArrayToSelectionSettings settings;
  ArrayVariable texts;
  Texts(texts, {"a"});
  EXPECT_EQ(settings.AddItem(nullptr, Proxy(), kL), 52);
  EXPECT_EQ(settings.AddItem(texts.source, Proxy(), kL), 73);
  EXPECT_EQ(settings.AddItem(texts.source, Proxy(), kT), 0);
  EXPECT_EQ(settings.CountItems(), 1);
  VSelectionToArraySettings back;
  EXPECT_EQ(back.AddItem(nullptr, Proxy(), kL), 52);
  EXPECT_EQ(back.AddItem(texts.source, Proxy(), kL), 0);  // the array is retyped when run
}

TEST_F(ArraySelectionSettingsTest, ArraysOfDifferentCountsRaise74AndLeaveTheRecords) {
  ArrayVariable numbers, texts;
  Longs(numbers, {10, 20, 30});
  Texts(texts, {"a", "b"});
  VArrayToSelectionSettings& settings = base_->GetArrayToSelectionSettings();
  ASSERT_EQ(settings.AddItem(numbers.source, Proxy(), kL), 0);
  ASSERT_EQ(settings.AddItem(texts.source, Proxy(), kT), 0);
  {
    mosa::StErrorContextInstaller errors(false);
    EXPECT_FALSE(settings.Run(lang_, 0, 0));
    EXPECT_EQ(errors.GetLastError(), mosa::MakeVError(kCOMPONENT_LANGUAGE, 74));
  }
  EXPECT_EQ(RecordsOfA(), 0);
  settings.Clear();

  // Equal counts: the records are made; items of another table are skipped.
  AppendVStringToArrayValue(texts.cell, mosa::VString("c"));
  ArrayVariable other;
  Longs(other, {1});
  ASSERT_EQ(settings.AddItem(numbers.source, Proxy(), kL), 0);
  ASSERT_EQ(settings.AddItem(other.source, Proxy(kTableB), kId), 0);
  ASSERT_EQ(settings.AddItem(texts.source, Proxy(), kT), 0);
  {
    mosa::StErrorContextInstaller errors(false);
    EXPECT_TRUE(settings.Run(lang_, 0, 0));
    EXPECT_EQ(errors.GetLastError(), mosa::VE_OK);
  }
  settings.Clear();
  EXPECT_EQ(RecordsOfA(), 3);
  EXPECT_EQ(Context(nullptr, kTableB)->CountRecordsInTable(), 0);

  // And back: an array that cannot take its field's values raises 74 and is not filled.
  ArrayVariable wrong;
  Texts(wrong, {"x"});
  VSelectionToArraySettings& back = base_->GetSelectionToArraySettings();
  ASSERT_EQ(back.AddItem(wrong.source, Proxy(), kL), 0);
  Context()->SelectAllRecords(0);
  {
    mosa::StErrorContextInstaller errors(false);
    EXPECT_FALSE(back.Run(lang_, 0, -1));
    EXPECT_EQ(errors.GetLastError(), mosa::MakeVError(kCOMPONENT_LANGUAGE, 74));
  }
  back.Clear();
  EXPECT_EQ(GetArrayValueCount(wrong.cell), 1);

  // Arrays made for their fields and filled from the selection.
  ArrayVariable l, t, numbersOut;
  ASSERT_EQ(back.AddItem(l.source, Proxy(), kL), 0);
  ASSERT_EQ(back.AddItem(t.source, Proxy(), kT), 0);
  ASSERT_EQ(back.AddItem(numbersOut.source, Proxy(), 0), 0);
  Context()->SelectAllRecords(0);
  {
    mosa::StErrorContextInstaller errors(false);
    EXPECT_TRUE(back.Run(lang_, 0, -1));
    EXPECT_EQ(errors.GetLastError(), mosa::VE_OK);
  }
  back.Clear();
  ASSERT_EQ(l.cell.Kind(), kValueLongArray);
  EXPECT_EQ(GetArrayValueCount(l.cell), 3);
  EXPECT_EQ(GetNumericArrayElementAsLong(l.cell, 2), 20);
  ASSERT_EQ(t.cell.Kind(), kValueTextArray);
  mosa::VString text;
  GetTextArrayElement(t.cell, 3, text);
  EXPECT_EQ(text.ToUTF8(), "c");
  EXPECT_EQ(numbersOut.cell.Kind(), kValueLongArray);
  EXPECT_EQ(GetArrayValueCount(numbersOut.cell), 3);
}

TEST_F(ArraySelectionSettingsTest, AWrongKindIsRaisedBeforeTheTableContextIsCalled) {
  ArrayVariable texts;
  Texts(texts, {"a"});
  VArrayToSelectionSettings settings;
  ASSERT_EQ(settings.AddItem(texts.source, Proxy(), kT), 0);
  // The variable changes kind after it was added: the check runs again.
  ClearValueCell(texts.cell);
  ASSERT_EQ(NewDateArrayValue(texts.cell, 1), 0);
  mosa::StErrorContextInstaller errors(false);
  EXPECT_FALSE(settings.Run(lang_, 0, 0));
  EXPECT_EQ(errors.GetLastError(), mosa::MakeVError(kCOMPONENT_LANGUAGE, 52));
  EXPECT_EQ(RecordsOfA(), 0);
}

// A with its Link field filled on entry from B's Id through the relation AB.
class RelatedFieldsTest : public EngineTest {
 protected:
  void BuildStructure(dbmg::CDBZkBase* base) override {
    EngineTest::BuildStructure(base);
    for (auto& relation : Ref<dbmg::CDBZkTable>(base->RetainTableByName(u"A"))->GetManyToOneRelations()) {
      Ref<mosa::VValueBag> bag(new mosa::VValueBag());
      bag->SetBool("entry_autofill", autofill_);
      relation->SetExtraProperties(bag.Get());
    }
  }
  // A record of B (Id) made current, and a new record of A; A's context, or null.
  VDBTableContext* NewRecordUnderOne(int32_t id) {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkRecord> b(Table(kTableB)->NewRecord(Ctx(), &err));
    if (!b) return nullptr;
    Set(b.Get(), kId)->FromLong(id);
    if (!b->Save(&err)) return nullptr;
    VDBTableContext* one = Context(nullptr, kTableB);
    one->SelectAllRecords(0);
    VDBTableContext* many = Context();
    return one->GotoSelectedRecord(0, 0) && many->CreateRecord(0) ? many : nullptr;
  }
  bool autofill_ = true;
};

TEST_F(RelatedFieldsTest, FieldsTakeTheValueOfTheirOneRecord) {
  VDBTableContext* many = NewRecordUnderOne(77);
  ASSERT_NE(many, nullptr);
  FillRelatedFields(many);
  ValueCell value;
  ASSERT_EQ(many->ReadField(kLink, value), 0);
  EXPECT_EQ(value.longint.value, 77);
  ClearValueCell(value);
  ASSERT_EQ(many->ReadField(kL, value), 0);  // no relation: untouched
  EXPECT_EQ(value.longint.value, 0);
  ClearValueCell(value);
}

class RelatedFieldsOffTest : public RelatedFieldsTest {
 protected:
  RelatedFieldsOffTest() { autofill_ = false; }
};

TEST_F(RelatedFieldsOffTest, ARelationNotMarkedFillsNothing) {
  VDBTableContext* many = NewRecordUnderOne(77);
  ASSERT_NE(many, nullptr);
  CopyValuesFromRelatedOnes(many);
  ValueCell value;
  ASSERT_EQ(many->ReadField(kLink, value), 0);
  EXPECT_EQ(value.longint.value, 0);
  ClearValueCell(value);
}

}  // namespace
}  // namespace dbtest
