// Table and field proxies over the engine's catalogue, as the database owns them and the
// structure provider numbers them.
#include <gtest/gtest.h>

#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/StructureIterators.h"
#include "database/DatabaseServices.h"
#include "database/tests/DatabaseTestSupport.h"

namespace dbtest {
namespace {

using oldmosa::VDBZkTableProxy;

class TableProxyTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("s.ZkB"), nullptr, [](dbmg::CDBZkBase* base) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkTable> orders(base->CreateTable(u"Orders", &err));
      Ref<dbmg::CDBZkTable> lines(base->CreateTable(u"Lines", &err));
      Ref<dbmg::CDBZkTable> invoices(base->CreateTable(u"Invoices", &err));
      ASSERT_TRUE(orders && lines && invoices);
      Ref<dbmg::CDBZkField>(orders->AddField(u"Total", mosa::VK_REAL, 0, 0, &err));
      Ref<dbmg::CDBZkField> items(orders->AddField(u"Items", mosa::VK_SUBTABLE, 0, 0, &err));
      Ref<dbmg::CDBZkField>(orders->AddField(u"Totals", mosa::VK_STRING, 20, 0, &err));
      Ref<dbmg::CDBZkField>(lines->AddField(u"Qty", mosa::VK_LONG, 0, 0, &err));
      Ref<dbmg::CDBZkField> link(lines->AddField(u"Link", mosa::VK_SUBTABLE_KEY, 0, dbmg::kFieldIndexed, &err));
      ASSERT_TRUE(Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"Items", link.Get(), items.Get(), &err))) << err;
      Ref<dbmg::CDBZkField>(invoices->AddField(u"Total", mosa::VK_REAL, 0, 0, &err));
      Ref<dbmg::CDBZkField>(invoices->AddField(u"Note", mosa::VK_TEXT, 0, 0, &err));
      Ref<dbmg::CDBZkField>(invoices->AddField(u"Code", mosa::VK_STRING, 255, 0, &err));
      Ref<dbmg::CDBZkField>(invoices->AddField(u"Long", mosa::VK_STRING, 256, 0, &err));
      Ref<dbmg::CDBZkField>(invoices->AddField(u"Picture", mosa::VK_IMAGE, 0, 0, &err));
      Ref<mosa::VValueBag> props(new mosa::VValueBag());
      props->SetBool("trigger_update", true);
      props->SetBool("visible", false);
      invoices->SetExtraProperties(props.Get());
    });
    oldmosa::InstallDatabaseServices();
    db_ = std::make_unique<TestDatabase>(Path("s.ZkB"));
    ASSERT_TRUE(db_->BuildTableProxies());
    oldmosa::VZkDatabase::SetCurrentDatabase(db_.get());
  }
  void TearDown() override {
    oldmosa::VZkDatabase::SetCurrentDatabase(nullptr);
    oldmosa::UninstallDatabaseServices();
    db_.reset();
    TempFolderTest::TearDown();
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(TableProxyTest, NamesAndReferencesOfTablesFieldsAndSubtables) {
  VDBZkTableProxy* orders = oldmosa::GetTableProxy(1);
  VDBZkTableProxy* invoices = oldmosa::GetTableProxy(3);
  ASSERT_TRUE(orders && invoices);
  mosa::VString s;
  invoices->GetBracketedName(s);
  EXPECT_EQ(s.ToUTF8(), "[Invoices]");
  invoices->GetFieldReference(1, s);
  EXPECT_EQ(s.ToUTF8(), "[Invoices]Total");
  invoices->GetFieldReference(0, s);
  EXPECT_EQ(s.ToUTF8(), "[Invoices]");

  VDBZkTableProxy* view = orders->GetSubtableProxy(int16_t(2));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(VDBZkTableProxy::GetSubtableProxy(orders, 2), view);
  EXPECT_EQ(orders->GetSubtableProxy(int16_t(0)), orders);
  EXPECT_EQ(orders->GetSubtableProxy(int16_t(1)), nullptr);
  EXPECT_EQ(view->GetTableNumber(), 0);
  EXPECT_EQ(view->GetRootTableNumber(), 1);
  int16_t field = 0;
  EXPECT_EQ(view->GetParentTableProxy(&field), orders);
  EXPECT_EQ(field, 2);
  view->GetBracketedName(s);
  EXPECT_EQ(s.ToUTF8(), "[Orders]Items");
  view->GetFieldReference(1, s);
  EXPECT_EQ(s.ToUTF8(), "[Orders]Items'Qty");
  EXPECT_EQ(oldmosa::GetTableProxy(2)->GetTwin(), view);
  EXPECT_TRUE(orders->IsSubtableField(2));
  EXPECT_FALSE(orders->IsSubtableField(1));

  // Field search takes the highest match, table search the lowest.
  ASSERT_EQ(orders->CountFields(), 3);
  EXPECT_EQ(orders->FindFieldByName(mosa::VString("Tot@")), 3);
  EXPECT_EQ(orders->FindFieldByName(mosa::VString("total")), 1);
  EXPECT_EQ(oldmosa::FindTableByName(mosa::VString("@s")), 1);
  EXPECT_EQ(oldmosa::FindTableByName(mosa::VString("Nothing")), 0);

  // Numbering through the provider.
  EXPECT_EQ(oldmosa::CountTables(), 3);
  for (int16_t n : {0, -1, 4}) EXPECT_EQ(oldmosa::GetTableProxy(n), nullptr) << n;
  std::vector<int16_t> walk;
  for (oldmosa::VTableIterator it; it.GetCurrent() != 0; it.Next()) walk.push_back(it.GetCurrent());
  EXPECT_EQ(walk, (std::vector<int16_t>{1, 2, 3}));

  // Attributes from the table's extra properties.
  EXPECT_TRUE(invoices->HasTrigger(oldmosa::kTriggerUpdate));
  EXPECT_FALSE(invoices->HasTrigger(oldmosa::kTriggerInsert));
  EXPECT_FALSE(invoices->IsVisible());
  EXPECT_TRUE(invoices->SetTrashed(true, nullptr));
  EXPECT_TRUE(invoices->IsTrashed());

  // Renames without an engine table fail with the framework's error 1.
  VDBZkTableProxy bare;
  EXPECT_EQ(bare.SetName(mosa::VString("X"), nullptr, nullptr), mosa::VE_MOSA_UNKNOWN_ERROR);
  EXPECT_EQ(bare.SetFieldName(1, mosa::VString("X"), nullptr, nullptr), mosa::VE_MOSA_UNKNOWN_ERROR);
}

TEST_F(TableProxyTest, TheTypeMapOfEngineFields) {
  VDBZkTableProxy* invoices = oldmosa::GetTableProxy(3);
  struct Case {
    int16_t field;
    uint8_t type;
    int32_t length;
    uint8_t valueType;
  };
  const Case cases[] = {
      {1, oldmosa::kFieldReal, 0, oldmosa::kFieldReal},
      {2, oldmosa::kFieldText, 0, oldmosa::kFieldUnicodeText},
      {3, oldmosa::kFieldAlpha, 255, oldmosa::kFieldUnicodeText},
      {4, oldmosa::kFieldText, 0, oldmosa::kFieldUnicodeText},
      {5, oldmosa::kFieldPicture, 0, oldmosa::kFieldPictureValue},
      {9, oldmosa::kFieldUndefined, 0, oldmosa::kFieldUndefined},
  };
  for (const Case& c : cases) {
    int32_t length = -1;
    EXPECT_EQ(invoices->GetFieldType(c.field, &length, false), c.type) << c.field;
    EXPECT_EQ(length, c.length) << c.field;
    EXPECT_EQ(invoices->GetFieldType(c.field, nullptr, true), c.valueType) << c.field;
  }
  EXPECT_EQ(oldmosa::GetTableProxy(1)->GetFieldKind(2), oldmosa::kFieldSubtable);
}

TEST_F(TableProxyTest, SynchronizingFollowsTheEnginesDefinitionStamps) {
  VDBZkTableProxy* invoices = oldmosa::GetTableProxy(3);
  bool changed = true;
  int32_t counter = 0;
  invoices->Synchronize(false, &changed, &counter);
  EXPECT_FALSE(changed);
  Ref<dbmg::CDBZkTable> table(invoices->RetainTable());
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkField>(table->AddField(u"Added", mosa::VK_BOOLEAN, 0, 0, &err));
  Ref<dbmg::CDBZkField> total(table->RetainField(1));
  ASSERT_EQ(total->SetName(u"Amount"), mosa::VE_OK);
  invoices->Synchronize(false, &changed, &counter);
  EXPECT_TRUE(changed);
  EXPECT_EQ(invoices->CountFields(), 6);
  EXPECT_EQ(invoices->GetFieldKind(6), oldmosa::kFieldBoolean);
  mosa::VString name;
  invoices->GetFieldName(1, name);
  EXPECT_EQ(name.ToUTF8(), "Amount");
  EXPECT_EQ(counter, 0);  // no kind changed
  std::vector<int32_t> stamps;
  invoices->GetFieldStamps(stamps);
  ASSERT_EQ(stamps.size(), 6u);
  EXPECT_EQ(stamps[0], total->GetDefinitionStamp());
}

}  // namespace
}  // namespace dbtest

namespace dbtest {
namespace {

TEST(FieldTypeMapTest, EngineKindsGiveTheLanguageTypes) {
  struct Case {
    int32_t kind, realKind, length;
    uint8_t type;
    int32_t alpha;
    uint8_t valueType;
  };
  const Case cases[] = {
      {10, 10, 255, 0, 255, 33}, {10, 10, 256, 2, 0, 33}, {10, 10, 0, 2, 0, 33},  {10, 13, 40, 0, 0, 33},
      {14, 14, 80, 0, 80, 33},   {14, 13, 0, 2, 0, 33},   {7, 7, 0, 35, 0, 1},    {12, 12, 0, 3, 0, 10},
      {15, 15, 0, 7, 0, 7},      {13, 13, 0, 5, 0, 5},    {11, 11, 0, 5, 0, 5},   {18, 11, 0, 30, 0, 30},
      {2, 2, 0, 9, 0, 9},        {3, 3, 0, 8, 0, 8},      {5, 5, 0, 25, 0, 25},   {9, 9, 0, 11, 0, 11},
      {19, 19, 0, 5, 0, 5},      {0, 0, 0, 5, 0, 5},
  };
  for (const Case& c : cases) {
    int32_t alpha = -1;
    EXPECT_EQ(oldmosa::LanguageTypeOfEngineKind(c.kind, c.realKind, c.length, &alpha, false), c.type) << c.kind;
    EXPECT_EQ(alpha, c.alpha) << c.kind << "/" << c.length;
    EXPECT_EQ(oldmosa::LanguageTypeOfEngineKind(c.kind, c.realKind, c.length, &alpha, true), c.valueType) << c.kind;
  }
  // Type names: 24 reads as alpha, 33 as text, 5 has none.
  EXPECT_EQ(oldmosa::FieldTypeNameIndex(24), oldmosa::FieldTypeNameIndex(0));
  EXPECT_EQ(oldmosa::FieldTypeNameIndex(33), 1);
  EXPECT_EQ(oldmosa::FieldTypeNameIndex(5), -1);
  mosa::VString name("kept");
  oldmosa::GetFieldTypeName(5, name);
  EXPECT_EQ(name.ToUTF8(), "kept");
}

TEST_F(TableProxyTest, FieldEntryOptionsCommentsAndTheFlagWord) {
  VDBZkTableProxy* invoices = oldmosa::GetTableProxy(3);
  ASSERT_NE(invoices, nullptr);
  // Without extra properties: enterable, modifiable, visible, not mandatory, no choice list.
  EXPECT_TRUE(invoices->IsFieldEnterable(3));
  EXPECT_TRUE(invoices->IsFieldModifiable(3));
  EXPECT_TRUE(invoices->IsFieldVisible(3));
  EXPECT_FALSE(invoices->IsFieldMandatory(3));
  int32_t id = 0;
  EXPECT_FALSE(invoices->GetFieldEnumerationID(3, &id));
  EXPECT_EQ(id, -1);
  EXPECT_TRUE(invoices->IsFieldVisible(99));  // an invalid number reads the defaults
  EXPECT_EQ(invoices->GetFieldAttributeFlags(3), 0x0C00);
  // Multi-line: text by default, alpha only when asked.
  EXPECT_TRUE(invoices->IsFieldMultiLine(2));
  EXPECT_FALSE(invoices->IsFieldMultiLine(3));

  // Indexed: 0x8C00; a choice list of id 0 counts.
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkField> code(invoices->RetainField(3));
  ASSERT_TRUE(code);
  Ref<dbmg::CDBZkTable> table(invoices->RetainTable());
  Ref<dbmg::CDBZkIndex> index(table->CreateIndexOnOneField(code.Get(), 1, false, u"Code", &err));
  ASSERT_TRUE(index) << err;
  EXPECT_EQ(invoices->GetFieldAttributeFlags(3), 0x8C00);
  Ref<mosa::VValueBag> props(new mosa::VValueBag());
  props->SetLong("enumeration_id", 0);
  props->SetBool("mandatory", true);
  props->SetBool("visible", false);
  props->SetString("multi_line", mosa::VString("true"));
  ASSERT_EQ(code->SetExtraProperties(props.Get()), mosa::VE_OK);
  EXPECT_TRUE(invoices->GetFieldEnumerationID(3, &id));
  EXPECT_EQ(id, 0);
  EXPECT_EQ(invoices->GetFieldAttributeFlags(3), 0x8C00 | 0x1000 | 0x2000 | 0x0100);
  EXPECT_EQ(invoices->GetFirstVisibleField(), 1);

  EXPECT_TRUE(invoices->IsFieldMultiLine(3));

  // Comments: set twice, one element per format.
  mosa::VString text;
  EXPECT_FALSE(invoices->GetFieldComment(1, text));
  invoices->SetFieldComment(1, mosa::VString("{\\rtf one}"), mosa::VString("one"), nullptr);
  invoices->SetFieldComment(1, mosa::VString("{\\rtf two}"), mosa::VString("two"), nullptr);
  ASSERT_TRUE(invoices->GetFieldComment(1, text));
  EXPECT_EQ(text.ToUTF8(), "{\\rtf two}");
  Ref<mosa::VValueBag> stored(invoices->RetainFieldExtraProperties(1));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->GetElementsCount("comment"), 2);
  invoices->SetComment(mosa::VString("{\\rtf t}"), mosa::VString("t"), nullptr);
  ASSERT_TRUE(invoices->GetComment(text));
  EXPECT_EQ(text.ToUTF8(), "{\\rtf t}");
  // The table is invisible: not shown.
  EXPECT_FALSE(invoices->IsTableShown(false));
  EXPECT_TRUE(oldmosa::GetTableProxy(1)->IsTableShown(true));
}

TEST_F(TableProxyTest, ClassicAndLengthPrefixedForms) {
  const uint8_t pattern[] = {3, 'L', 'i', '@'};
  EXPECT_EQ(oldmosa::FindTableByPString(pattern), 2);
  EXPECT_EQ(oldmosa::FindTableByPString(nullptr), 0);
  EXPECT_FALSE(oldmosa::TableStubQuery());
  VDBZkTableProxy* view = oldmosa::GetTableProxy(1)->GetSubtableProxy(int16_t(2));
  ASSERT_NE(view, nullptr);
  oldmosa::VText text;
  mosa::VString s;
  view->GetFieldReferenceClassic(1, text);
  oldmosa::VStringFromClassicText(text, s);
  EXPECT_EQ(s.ToUTF8(), "[Orders]Items'Qty");
  oldmosa::GetTableProxy(3)->GetNameClassic(text);
  oldmosa::VStringFromClassicText(text, s);
  EXPECT_EQ(s.ToUTF8(), "Invoices");
  oldmosa::GetTableProxy(3)->GetFieldNameClassic(99, text);
  oldmosa::VStringFromClassicText(text, s);
  EXPECT_TRUE(s.IsEmpty());
}

TEST_F(TableProxyTest, RelationsGiveTheirDestinationAndChoiceField) {
  VDBZkTableProxy* lines = oldmosa::GetTableProxy(2);
  VDBZkTableProxy* orders = oldmosa::GetTableProxy(1);
  ASSERT_TRUE(lines && orders);
  EXPECT_TRUE(lines->HasFieldRelation(2));
  EXPECT_FALSE(lines->HasFieldRelation(1));
  VDBZkTableProxy* proxy = nullptr;
  int16_t field = -1;
  ASSERT_TRUE(lines->GetRelatedOneField(2, &proxy, &field));
  EXPECT_EQ(proxy, orders);
  EXPECT_EQ(field, 2);
  EXPECT_FALSE(lines->GetRelatedOneField(1, &proxy, &field));
  EXPECT_EQ(proxy, nullptr);
  EXPECT_EQ(field, 0);

  EXPECT_FALSE(lines->GetRelatedChoiceField(2, &proxy, &field));  // "choice_field" 0
  EXPECT_FALSE(lines->IsRelationAutoFill(2));
  Ref<dbmg::CDBZkRelation> relation(lines->RetainFieldRelation(2));
  ASSERT_TRUE(relation);
  for (int32_t choice : {1, 9}) {
    Ref<mosa::VValueBag> props(new mosa::VValueBag());
    props->SetLong("choice_field", choice);
    props->SetBool("entry_autofill", true);
    ASSERT_EQ(relation->SetExtraProperties(props.Get()), mosa::VE_OK);
    EXPECT_EQ(lines->GetRelatedChoiceField(2, &proxy, &field), choice == 1) << choice;
    EXPECT_EQ(field, choice == 1 ? 1 : 0);
    EXPECT_TRUE(lines->IsRelationAutoFill(2));
  }
}

}  // namespace
}  // namespace dbtest
