// Catalogue elements made from a structure definition bag: all of them or none.
#include <gtest/gtest.h>

#include "platform/dbmg/tests/DBZkTestSupport.h"
#include "platform/mosa/xml/VBagXML.h"

namespace dbmg::test {
namespace {

const char* kDefinition =
    "<base>"
    "<table name=\"Customers\" id=\"1\" uuid=\"00112233445566778899AABBCCDDEEFF\">"
    "<field name=\"Name\" type=\"10\" limiting_length=\"80\" id=\"1\" not_null=\"true\"/>"
    "<field name=\"Code\" type=\"4\" unique=\"true\"><field_extra visible=\"false\"/></field>"
    "<field name=\"Since\" type=\"8\"/>"
    "<field name=\"Notes\" type=\"14\"/>"
    "<field name=\"Photo\" type=\"12\"/>"
    "<field name=\"Data\" type=\"18\"/>"
    "<table_extra trashed=\"false\"/>"
    "</table>"
    "<table name=\"Invoices\">"
    "<field name=\"Customer\" type=\"4\"/>"
    "<field name=\"Total\" type=\"6\"/>"
    "<field name=\"Paid\" type=\"1\"/>"
    "</table>"
    "<index unique_keys=\"false\"><field_ref name=\"Customer\"><table_ref name=\"Invoices\"/></field_ref></index>"
    "<relation name_Nto1=\"InvoiceCustomer\" auto_load_Nto1=\"true\" auto_load_1toN=\"false\">"
    "<related_field kind=\"source\"><field_ref name=\"Customer\"><table_ref name=\"Invoices\"/></field_ref></related_field>"
    "<related_field kind=\"destination\"><field_ref name=\"Code\"><table_ref name=\"Customers\"/></field_ref></related_field>"
    "</relation>"
    "</base>";

Ref<mosa::VValueBag> ReadDefinition(const std::string& xml) {
  return Ref<mosa::VValueBag>(mosa::ReadBagFromXML(xml, "base"));
}

class DBZkDefinition : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder.Ok()); }
  Ref<CDBZkBase> Create(const std::string& name) {
    VError err = VE_OK;
    Ref<CDBZkBase> base(mgr->CreateBase(folder.File(name), 0, nullptr, &err));
    EXPECT_EQ(err, VE_OK);
    return base;
  }
  Ref<CDBZkBase> Reopen(const std::string& name) {
    VError err = VE_OK;
    Ref<CDBZkBase> base(mgr->OpenBase(folder.File(name), 0, &err, true));
    EXPECT_EQ(err, VE_OK);
    return base;
  }
  TempFolder folder;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
};

TEST_F(DBZkDefinition, TablesFieldsIndexesAndRelationsSurviveReopening) {
  {
    Ref<CDBZkBase> base = Create("a.ZkB");
    Ref<mosa::VValueBag> def = ReadDefinition(kDefinition);
    ASSERT_TRUE(def);
    ASSERT_EQ(base->CreateElementsFromBag(*def, nullptr, nullptr), VE_OK);
    EXPECT_EQ(base->CountTables(), 2);
    Ref<CDBZkTable> invoices(base->RetainTableByName(u"Invoices"));
    ASSERT_TRUE(invoices);
    Ref<CDBZkField>(invoices->RetainFieldByName(u"Total"));
    base->CloseBase(true);
  }
  Ref<CDBZkBase> base = Reopen("a.ZkB");
  ASSERT_EQ(base->CountTables(), 2);
  Ref<CDBZkTable> customers(base->RetainNthTable(1));
  EXPECT_EQ(customers->GetName(), u"Customers");
  EXPECT_EQ(customers->GetUUID()[1], 0x11);
  struct Expected {
    std::u16string name;
    DBZkValueKind kind;
    int32_t width;
    bool unique, mandatory;
  } expected[] = {{u"Name", VK_STRING, 80, false, true},   {u"Code", VK_LONG, 0, true, false},
                  {u"Since", VK_TIME, 0, false, false},   {u"Notes", VK_TEXT, 0, false, false},
                  {u"Photo", VK_IMAGE, 0, false, false},  {u"Data", VK_BLOB_FIELD, 0, false, false}};
  ASSERT_EQ(customers->CountFields(), 6);
  for (int32_t n = 1; n <= 6; ++n) {
    const Expected& x = expected[n - 1];
    Ref<CDBZkField> f(customers->RetainField(n));
    EXPECT_EQ(f->GetName(), x.name);
    EXPECT_EQ(f->GetValueKind(), x.kind) << n;
    EXPECT_EQ(f->GetRealKind(), x.kind == VK_BLOB_FIELD ? VK_BLOB : x.kind) << n;
    EXPECT_EQ(f->GetWidth(), x.width) << n;
    EXPECT_EQ(f->IsUnique(), x.unique) << n;
    EXPECT_EQ(f->IsMandatory(), x.mandatory) << n;
  }
  Ref<CDBZkField> code(customers->RetainField(2));
  EXPECT_EQ(Attr(code->RetainExtraProperties(), "visible"), "false");
  EXPECT_EQ(Attr(customers->RetainExtraProperties(), "trashed"), "false");
  Ref<CDBZkTable> invoices(base->RetainNthTable(2));
  Ref<CDBZkField> customer(invoices->RetainField(1));
  EXPECT_TRUE(customer->IsIndexed());
  ASSERT_EQ(base->CountRelations(), 1);
  Ref<CDBZkRelation> relation(base->RetainNthRelation(1));
  EXPECT_EQ(relation->GetName(), u"InvoiceCustomer");
  EXPECT_TRUE(relation->IsAutoLoadOne(nullptr));
  EXPECT_FALSE(relation->IsAutoLoadMany(nullptr));
  Ref<CDBZkField> source(relation->RetainSource()), dest(relation->RetainDestination());
  EXPECT_EQ(source->GetName(), u"Customer");
  EXPECT_EQ(dest->GetName(), u"Code");
  // The tables take data: a data file made now has their rows.
  ASSERT_EQ(base->CreateData(folder.File("a.ZkD"), 2), VE_OK);
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  VError err = VE_OK;
  Ref<CDBZkRecord> r(invoices->NewRecord(ctx.Get(), &err));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Save(&err)) << err;
  EXPECT_EQ(invoices->CountRecords(ctx.Get()), 1);
}

TEST_F(DBZkDefinition, ARefusedElementLeavesTheStructureAsItWas) {
  struct Case {
    const char* what;
    const char* xml;
    int32_t error;
  } cases[] = {
      {"unknown type", "<base><table name=\"T\"><field name=\"a\" type=\"4\"/><field name=\"b\" type=\"99\"/></table></base>",
       kErrBadArgument},
      {"no type", "<base><table name=\"T\"><field name=\"a\"/></table></base>", kErrBadArgument},
      {"duplicate field", "<base><table name=\"T\"><field name=\"a\" type=\"4\"/><field name=\"A\" type=\"6\"/></table></base>",
       kErrFieldNameDuplicate},
      {"duplicate table", "<base><table name=\"T\"/><table name=\"t\"/></base>", kErrTableNameDuplicate},
      {"bad table name", "<base><table name=\"1T\"/></base>", kErrTableNameInvalid},
      {"id out of place", "<base><table name=\"T\" id=\"3\"/></base>", kErrBadArgument},
      {"negative length", "<base><table name=\"T\"><field name=\"a\" type=\"10\" limiting_length=\"-1\"/></table></base>",
       kErrBadArgument},
      {"unknown relation field",
       "<base><table name=\"T\"><field name=\"a\" type=\"4\"/></table><relation name_Nto1=\"r\">"
       "<related_field kind=\"source\"><field_ref name=\"a\"><table_ref name=\"T\"/></field_ref></related_field>"
       "<related_field kind=\"destination\"><field_ref name=\"z\"><table_ref name=\"T\"/></field_ref></related_field>"
       "</relation></base>",
       kErrBadArgument},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "b" + std::to_string(++n) + ".ZkB";
    {
      Ref<CDBZkBase> base = Create(name);
      Ref<mosa::VValueBag> def = ReadDefinition(c.xml);
      ASSERT_TRUE(def);
      EXPECT_EQ(base->CreateElementsFromBag(*def, nullptr, nullptr), DBZkError(c.error));
      EXPECT_EQ(base->CountTables(), 0);
      EXPECT_EQ(base->CountRelations(), 0);
      // The structure still takes elements after the refusal.
      Ref<mosa::VValueBag> good = ReadDefinition("<base><table name=\"Kept\"><field name=\"x\" type=\"4\"/></table></base>");
      EXPECT_EQ(base->CreateElementsFromBag(*good, nullptr, nullptr), VE_OK);
      base->CloseBase(true);
    }
    Ref<CDBZkBase> base = Reopen(name);
    ASSERT_EQ(base->CountTables(), 1);
    Ref<CDBZkTable> kept(base->RetainNthTable(1));
    EXPECT_EQ(kept->GetName(), u"Kept");
    EXPECT_EQ(kept->CountFields(), 1);
  }
  ClearLastDBZkError();
}

TEST_F(DBZkDefinition, RefusedWithADataFileOpen) {
  Ref<CDBZkBase> base = Create("c.ZkB");
  ASSERT_EQ(base->CreateData(folder.File("c.ZkD"), 2), VE_OK);
  Ref<mosa::VValueBag> def = ReadDefinition("<base><table name=\"T\"/></base>");
  EXPECT_EQ(base->CreateElementsFromBag(*def, nullptr, nullptr), DBZkError(kErrNotSupported));
  EXPECT_EQ(base->CountTables(), 0);
  ClearLastDBZkError();
}

}  // namespace
}  // namespace dbmg::test
