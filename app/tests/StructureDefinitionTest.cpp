// Creating structure files, empty or from a structure definition.
#include <gtest/gtest.h>

#include "app/tests/AppTestSupport.h"
#include "app/utilities/StructureDefinition.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VUUID.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/PseudoResXML.h"

namespace {

using zkapp::test::PackageTest;
namespace fs = std::filesystem;

class StructureDefinitionTest : public PackageTest {
protected:
  void SetUp() override {
    PackageTest::SetUp();
    SetStructureElementsCreator([this](dbmg::CDBZkBase*, const mosa::VValueBag& definition) {
      if (fSeen != nullptr) fSeen->Release();
      fSeen = definition.Clone();
      return true;
    });
  }
  void TearDown() override {
    SetStructureElementsCreator(nullptr);
    if (fSeen != nullptr) fSeen->Release();
    PackageTest::TearDown();
  }
  // The created structure's UUID and collation options.
  void Inspect(const fs::path& path, mosa::VUUID::Bytes& uuid, uint8_t& options) {
    dbmg::CDBZkManager* engine = dbmg::CDBZkManager::New();
    dbmg::VError err = mosa::VE_OK;
    dbmg::CDBZkBase* base = engine->OpenBase(path.string(), 0, &err, true);
    ASSERT_NE(base, nullptr) << err;
    uuid = base->GetUUID();
    options = base->GetIntlManager()->GetCollationOptions();
    base->CloseBase(true);
    base->Release();
    engine->Release();
  }
  bool Create(const std::string& name, const std::string& definitionXML) {
    mosa::VFile structure{mosa::VFilePath((fRoot / name).string())};
    if (definitionXML.empty()) return CreateStructureFile(structure, nullptr, nullptr, false);
    WriteFile(fRoot / (name + ".xml"), definitionXML);
    mosa::VFile definition{mosa::VFilePath((fRoot / (name + ".xml")).string())};
    return CreateStructureFile(structure, &definition, nullptr, false);
  }
  mosa::VValueBag* fSeen = nullptr;
};

TEST_F(StructureDefinitionTest, UUIDsEnumerationsAndCollation) {
  const char* uuidText = "0123456789ABCDEF0123456789ABCDEF";
  ASSERT_TRUE(Create("a.ZkB", std::string("<base uuid=\"") + uuidText +
                                  "\" collation_locale=\"ja\"><table name=\"T\">"
                                  "<field name=\"f1\"><field_extra enumeration_id=\"12\"/></field>"
                                  "<field name=\"f2\"/>"
                                  "<field name=\"f3\"><field_extra enumeration_id=\"7\" other=\"1\"/></field>"
                                  "</table></base>"));
  mosa::VUUID::Bytes uuid{};
  uint8_t options = 0;
  Inspect(fRoot / "a.ZkB", uuid, options);
  mosa::VUUID expected;
  expected.FromString(mosa::VString(uuidText));
  EXPECT_EQ(uuid, expected.GetBytes());
  EXPECT_EQ(options, 0x5D);
  ASSERT_NE(fSeen, nullptr);
  const mosa::VBagArray* fields = fSeen->GetUniqueElement("table")->GetElements("field");
  ASSERT_EQ(fields->GetCount(), 3);
  int32_t id = 0;
  EXPECT_TRUE(fields->GetNth(1)->GetUniqueElement("field_extra")->GetLong("enumeration_id", id));
  EXPECT_EQ(id, -1);
  EXPECT_EQ(fields->GetNth(2)->GetUniqueElement("field_extra"), nullptr);
  EXPECT_TRUE(fields->GetNth(3)->GetUniqueElement("field_extra")->GetLong("enumeration_id", id));
  EXPECT_EQ(id, -1);

  // Without "uuid", a fresh one each time; collation flags give options 3 and 35.
  ASSERT_TRUE(Create("b.ZkB", "<base collator_ignores_middle_wildchar=\"true\"/>"));
  ASSERT_TRUE(Create("c.ZkB", "<base collator_ignores_middle_wildchar=\"true\" "
                              "consider_only_dead_chars_for_keywords=\"true\"/>"));
  mosa::VUUID::Bytes b{}, c{};
  uint8_t ob = 0, oc = 0;
  Inspect(fRoot / "b.ZkB", b, ob);
  Inspect(fRoot / "c.ZkB", c, oc);
  EXPECT_NE(b, mosa::VUUID::Bytes{});
  EXPECT_NE(b, c);
  EXPECT_EQ(ob, 3);
  EXPECT_EQ(oc, 35);
}

TEST_F(StructureDefinitionTest, MalformedDefinitionStillCreatesTheStructure) {
  Create("m.ZkB", "<base><table></base>");
  EXPECT_EQ(CountAlerts("XmlStruct_FailedToParseDefinition") + CountAlerts("could not be read"), 1);
  EXPECT_EQ(fSeen, nullptr);  // no elements
  mosa::VUUID::Bytes uuid{};
  uint8_t options = 0;
  Inspect(fRoot / "m.ZkB", uuid, options);
  EXPECT_EQ(options, 1);
  EXPECT_NE(uuid, mosa::VUUID::Bytes{});
}

// Every record of the structure's "Resources" table, in type and id order, as text.
std::vector<std::string> ResourceRecords(const fs::path& path) {
  std::vector<std::string> rows;
  mosa::VRefPtr<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<dbmg::CDBZkBase> base(engine->OpenBase(path.string(), 0, &err, true));
  if (!base) return rows;
  {
    mosa::VRefPtr<dbmg::CDBZkBase> structure(base->RetainStructureBase());
    mosa::VRefPtr<dbmg::CDBZkTable> table(structure->RetainTableByName(u"Resources"));
    mosa::VRefPtr<dbmg::CDBZkBaseContext> context(structure->NewContext(nullptr));
    mosa::VRefPtr<dbmg::CDBZkSelection> all(table->SelectAllRecords(context.Get(), &err));
    all->Sort({{1, true}, {2, true}}, context.Get(), nullptr);
    for (int64_t i = 1; i <= all->Count(); ++i) {
      mosa::VRefPtr<dbmg::CDBZkRecord> r(all->LoadRecordAt(i, false, context.Get(), &err));
      std::string row;
      for (int32_t f = 1; f <= 9; ++f) {
        mosa::VValue* v = r->GetFieldValue(f, false);
        mosa::VString text;
        if (auto* blob = dynamic_cast<mosa::VBlob*>(v)) {
          std::string bytes(size_t(blob->GetSize()), '\0');
          if (!bytes.empty()) blob->GetData(bytes.data(), int64_t(bytes.size()), 0);
          row += "[" + bytes + "]";
        } else if (auto* single = dynamic_cast<mosa::VValueSingle*>(v); single != nullptr && !single->IsNull()) {
          single->GetString(text);
          row += "[" + text.ToUTF8() + "]";
        } else {
          row += f == 5 || f == 6 ? "[0]" : "[null]";  // a null stamp or options travels as 0
        }
      }
      rows.push_back(row);
    }
  }
  base->CloseBase(true);
  return rows;
}

TEST_F(StructureDefinitionTest, EmptyStructureAndImportedResources) {
  EXPECT_TRUE(Create("e.ZkB", ""));
  EXPECT_TRUE(fs::exists(fRoot / "e.ZkB"));
  // Its pseudo-resources exported, then a structure made from a definition and the export.
  {
    mosa::VRefPtr<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    mosa::VRefPtr<dbmg::CDBZkBase> base(engine->OpenBase((fRoot / "e.ZkB").string(), 0, &err, true));
    ASSERT_TRUE(base);
    mosa::VRefPtr<dbmg::CDBZkBase> structure(base->RetainStructureBase());
    auto* store = new CPseudoResDBZk(nullptr, true, nullptr, structure.Get(), false);
    ASSERT_EQ(store->Open(false, true, false), 0);
    ASSERT_TRUE(ExportPseudoResources(store, mosa::VFolder(mosa::VFilePath((fRoot / "export").string() + "/", true))));
    store->Close(false);
    structure = {};
    base->CloseBase(true);
  }
  const std::vector<std::string> exported = ResourceRecords(fRoot / "e.ZkB");
  ASSERT_GE(exported.size(), 2u);  // the bookkeeping at least
  WriteFile(fRoot / "d.xml", "<base/>");
  mosa::VFile definition{mosa::VFilePath((fRoot / "d.xml").string())};
  mosa::VFile exportFile{mosa::VFilePath((fRoot / "export" / "AllResources.xml").string())};
  mosa::VFile structure{mosa::VFilePath((fRoot / "i.ZkB").string())};
  EXPECT_TRUE(CreateStructureFile(structure, &definition, &exportFile, false));
  EXPECT_EQ(ResourceRecords(fRoot / "i.ZkB"), exported);
  EXPECT_EQ(CountAlerts("XmlStruct_CannotImportResources") + CountAlerts("could not be imported"), 0);

  // A missing export: the structure is made, the import alerts and the answer is false.
  mosa::VFile missing{mosa::VFilePath((fRoot / "none" / "AllResources.xml").string())};
  mosa::VFile other{mosa::VFilePath((fRoot / "m.ZkB").string())};
  EXPECT_FALSE(CreateStructureFile(other, nullptr, &missing, false));
  EXPECT_TRUE(fs::exists(fRoot / "m.ZkB"));
  EXPECT_EQ(CountAlerts("XmlStruct_CannotImportResources") + CountAlerts("could not be imported"), 1);
}

// With the engine's creator (installed with the application's database services), a
// definition's tables and fields are made; a refused element makes none of them and alerts.
class EngineStructureDefinitionTest : public StructureDefinitionTest {
 protected:
  void SetUp() override {
    StructureDefinitionTest::SetUp();
    InstallStructureElementsCreator();
  }
};

TEST_F(EngineStructureDefinitionTest, TablesAndFieldsOfTheDefinitionAreMade) {
  ASSERT_TRUE(Create("d.ZkB",
                     "<base><table name=\"People\" id=\"1\">"
                     "<field name=\"Name\" type=\"10\" limiting_length=\"60\" id=\"1\"/>"
                     "<field name=\"Born\" type=\"8\" id=\"2\"/>"
                     "<field name=\"Height\" type=\"6\" id=\"3\"/>"
                     "<field name=\"Code\" type=\"4\" id=\"4\" unique=\"true\"><field_extra enumeration_id=\"3\"/></field>"
                     "</table><table name=\"Notes\" id=\"2\">"
                     "<field name=\"Text\" type=\"14\"/><field name=\"Done\" type=\"1\"/><field name=\"Scan\" type=\"12\"/>"
                     "</table></base>"));
  EXPECT_EQ(CountAlerts("XmlStruct_FailedToCreateElements") + CountAlerts("could not be created"), 0);
  dbmg::CDBZkManager* engine = dbmg::CDBZkManager::New();
  dbmg::VError err = mosa::VE_OK;
  dbmg::CDBZkBase* base = engine->OpenBase((fRoot / "d.ZkB").string(), 0, &err, false);
  ASSERT_NE(base, nullptr) << err;
  ASSERT_EQ(base->CountTables(), 2);
  struct Field {
    int32_t table, number;
    std::u16string name;
    mosa::ValueKind kind;
  } expected[] = {{1, 1, u"Name", mosa::VK_STRING}, {1, 2, u"Born", mosa::VK_TIME},  {1, 3, u"Height", mosa::VK_REAL},
                  {1, 4, u"Code", mosa::VK_LONG},   {2, 1, u"Text", mosa::VK_TEXT},  {2, 2, u"Done", mosa::VK_BOOLEAN},
                  {2, 3, u"Scan", mosa::VK_IMAGE}};
  for (const Field& x : expected) {
    mosa::VRefPtr<dbmg::CDBZkTable> table(base->RetainNthTable(x.table));
    mosa::VRefPtr<dbmg::CDBZkField> field(table->RetainField(x.number));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetName(), x.name);
    EXPECT_EQ(field->GetValueKind(), x.kind);
  }
  mosa::VRefPtr<dbmg::CDBZkTable> people(base->RetainNthTable(1));
  EXPECT_EQ(people->GetName(), u"People");
  mosa::VRefPtr<dbmg::CDBZkField> code(people->RetainField(4));
  EXPECT_TRUE(code->IsUnique());
  // The field's extra properties come from "field_extra", its enumeration cleared.
  mosa::VRefPtr<mosa::VValueBag> extra(code->RetainExtraProperties());
  int32_t enumeration = 0;
  ASSERT_TRUE(extra && extra->GetLong("enumeration_id", enumeration));
  EXPECT_EQ(enumeration, -1);
  base->CloseBase(true);
  base->Release();
  engine->Release();
}

TEST_F(EngineStructureDefinitionTest, ARefusedElementMakesNoneAndAlerts) {
  const char* bad[] = {
      "<base><table name=\"T\"><field name=\"a\" type=\"4\"/><field name=\"b\" type=\"77\"/></table></base>",
      "<base><table name=\"T\"><field name=\"a\" type=\"4\"/><field name=\"a\" type=\"6\"/></table></base>",
      "<base><table name=\"T\"/><table name=\"T\"/></base>",
  };
  int n = 0;
  for (const char* xml : bad) {
    SCOPED_TRACE(xml);
    const std::string name = "bad" + std::to_string(++n) + ".ZkB";
    const int before = CountAlerts("XmlStruct_FailedToCreateElements") + CountAlerts("could not be created");
    // The structure is still made (with the new structure's resources), without the elements.
    EXPECT_TRUE(Create(name, xml));
    EXPECT_EQ(CountAlerts("XmlStruct_FailedToCreateElements") + CountAlerts("could not be created"), before + 1);
    dbmg::CDBZkManager* engine = dbmg::CDBZkManager::New();
    dbmg::VError err = mosa::VE_OK;
    dbmg::CDBZkBase* base = engine->OpenBase((fRoot / name).string(), 0, &err, false);
    ASSERT_NE(base, nullptr) << err;
    EXPECT_EQ(base->CountTables(), 0);
    base->CloseBase(true);
    base->Release();
    engine->Release();
  }
}

}  // namespace
