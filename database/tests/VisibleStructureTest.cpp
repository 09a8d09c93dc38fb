// Visible tables and fields and the field trees of the field choosers, over a structure whose
// relations make a cycle: Orders.Part -> Parts.Code, Parts.Maker -> Makers.Id and
// Makers.Best -> Parts.Code. Parts holds the subtable Lines; Hidden is marked invisible.
#include <gtest/gtest.h>

#include <string>

#include "core/base/system/LibraryHelpers.h"
#include "core/base/system/StructureIterators.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/system/VisibleStructure.h"
#include "core/base/tree/VTree.h"
#include "database/DatabaseServices.h"
#include "database/tests/DatabaseTestSupport.h"
#include "platform/mosa/core/VValueBag.h"

namespace dbtest {
namespace {

using oldmosa::VDBZkTableProxy;
using oldmosa::VVirtualStructure;

constexpr int16_t kParts = 1, kMakers = 2, kOrders = 3, kHidden = 4, kLines = 5;
constexpr int16_t kPartName = 2, kPartLines = 5;

// The test database keeps the two virtual structures as the application's does.
class VirtualStructureDatabase : public TestDatabase {
 public:
  using TestDatabase::TestDatabase;
  VVirtualStructure* GetVirtualStructure(bool second) override { return second ? &fSecond : &fFirst; }
  VVirtualStructure fFirst, fSecond;
};

// A process numbered 7 is running.
class ProcessSevenHost : public oldmosa::IToolboxHost {
 public:
  bool HasCurrentProcess() override { return true; }
  int32_t GetCurrentProcessNumber() override { return 7; }
};

void SetVisible(dbmg::CDBZkField* field, bool visible) {
  Ref<mosa::VValueBag> props(new mosa::VValueBag());
  props->SetBool("visible", visible);
  ASSERT_EQ(field->SetExtraProperties(props.Get()), mosa::VE_OK);
}

class VisibleStructureTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("s.ZkB"), nullptr, [](dbmg::CDBZkBase* base) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkTable> parts(base->CreateTable(u"Parts", &err));
      Ref<dbmg::CDBZkTable> makers(base->CreateTable(u"Makers", &err));
      Ref<dbmg::CDBZkTable> orders(base->CreateTable(u"Orders", &err));
      Ref<dbmg::CDBZkTable> hidden(base->CreateTable(u"Hidden", &err));
      Ref<dbmg::CDBZkTable> lines(base->CreateTable(u"Lines", &err));
      ASSERT_TRUE(parts && makers && orders && hidden && lines);
      Ref<dbmg::CDBZkField> code(parts->AddField(u"Code", mosa::VK_STRING, 20, dbmg::kFieldIndexed, &err));
      Ref<dbmg::CDBZkField> name(parts->AddField(u"Name", mosa::VK_STRING, 20, 0, &err));
      Ref<dbmg::CDBZkField> maker(parts->AddField(u"Maker", mosa::VK_LONG, 0, 0, &err));
      Ref<dbmg::CDBZkField>(parts->AddField(u"Photo", mosa::VK_IMAGE, 0, 0, &err));
      Ref<dbmg::CDBZkField> items(parts->AddField(u"Lines", mosa::VK_SUBTABLE, 0, 0, &err));
      Ref<dbmg::CDBZkField> id(makers->AddField(u"Id", mosa::VK_LONG, 0, dbmg::kFieldIndexed, &err));
      Ref<dbmg::CDBZkField> best(makers->AddField(u"Best", mosa::VK_STRING, 20, 0, &err));
      Ref<dbmg::CDBZkField> part(orders->AddField(u"Part", mosa::VK_STRING, 20, 0, &err));
      Ref<dbmg::CDBZkField>(orders->AddField(u"Qty", mosa::VK_LONG, 0, 0, &err));
      Ref<dbmg::CDBZkField> secret(hidden->AddField(u"Secret", mosa::VK_LONG, 0, 0, &err));
      Ref<dbmg::CDBZkField>(lines->AddField(u"Count", mosa::VK_LONG, 0, 0, &err));
      Ref<dbmg::CDBZkField> link(lines->AddField(u"Link", mosa::VK_SUBTABLE_KEY, 0, dbmg::kFieldIndexed, &err));
      ASSERT_TRUE(Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"Lines", link.Get(), items.Get(), &err))) << err;
      ASSERT_TRUE(Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"Order_Part", part.Get(), code.Get(), &err)));
      ASSERT_TRUE(Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"Part_Maker", maker.Get(), id.Get(), &err)));
      ASSERT_TRUE(Ref<dbmg::CDBZkRelation>(base->CreateRelation(u"Maker_Best", best.Get(), code.Get(), &err)));
      SetVisible(name.Get(), false);
      Ref<mosa::VValueBag> props(new mosa::VValueBag());
      props->SetBool("visible", false);
      hidden->SetExtraProperties(props.Get());
    });
    previousHost_ = &oldmosa::GetToolboxHost();
    oldmosa::InstallDatabaseServices();
    db_ = std::make_unique<VirtualStructureDatabase>(Path("s.ZkB"));
    ASSERT_TRUE(db_->BuildTableProxies());
    oldmosa::VZkDatabase::SetCurrentDatabase(db_.get());
  }
  void TearDown() override {
    oldmosa::SetDesignatedProcessNumber(-1);
    oldmosa::SetToolboxHost(previousHost_);
    oldmosa::VZkDatabase::SetCurrentDatabase(nullptr);
    oldmosa::UninstallDatabaseServices();
    db_.reset();
    TempFolderTest::TearDown();
  }

  VDBZkTableProxy* P(int16_t t) { return oldmosa::GetTableProxy(t); }
  VVirtualStructure& First() { return db_->fFirst; }
  // Titles for the tables given, in that order.
  void Titles(std::initializer_list<std::pair<const char*, int16_t>> titles) {
    std::vector<VVirtualStructure::TableTitle> entries;
    for (auto [name, table] : titles) entries.push_back({mosa::VString(name), P(table)});
    ASSERT_TRUE(First().SetVirtualTables(entries));
  }

  // The tree as text: name, then the children in brackets when there are any.
  static std::string Render(const oldmosa::VTree* tree) {
    std::string out;
    oldmosa::VTreeItemIterator it(tree);
    for (oldmosa::VTreeItem* item = it.Next(); item != nullptr; item = it.Next()) {
      if (!out.empty()) out += ",";
      out += item->GetText().ToUTF8();
      if (item->HasSubItems()) out += "[" + Render(item->GetSubTree()) + "]";
    }
    return out;
  }
  std::string Tree(int16_t table, bool subtables, bool relations, bool useVirtual, const uint8_t* excluded = nullptr,
                   int16_t structure = 0) {
    Ref<oldmosa::VTree> tree(new oldmosa::VTree(nullptr));
    oldmosa::BuildFieldTree(P(table), tree.Get(), subtables, relations, useVirtual, false, excluded, nullptr, structure);
    return Render(tree.Get());
  }

  std::unique_ptr<VirtualStructureDatabase> db_;
  oldmosa::IToolboxHost* previousHost_ = nullptr;
};

TEST_F(VisibleStructureTest, FieldTreesFollowRelationsOncePerPathThroughTheCycle) {
  // From each table of the cycle, the walk comes back to its start and stops there; a table
  // reached twice on different paths is shown on each.
  const struct {
    int16_t table;
    bool subtables, relations;
    const char* tree;
  } cases[] = {
      {kParts, false, true, "Code,Name,Maker[Id,Best],Photo,Lines"},
      {kMakers, false, true, "Id,Best[Code,Name,Maker,Photo,Lines]"},
      {kOrders, false, true, "Part[Code,Name,Maker[Id,Best],Photo,Lines],Qty"},
      {kOrders, true, true, "Part[Code,Name,Maker[Id,Best],Photo,Lines[Count,Link]],Qty"},
      {kParts, true, false, "Code,Name,Maker,Photo,Lines[Count,Link]"},
      {kOrders, false, false, "Part,Qty"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tree(c.table, c.subtables, c.relations, false), c.tree) << c.table << c.subtables << c.relations;
  }
  // Leaving out long integers (type 9, byte 10): Maker and its branch go, as does Qty.
  const uint8_t noLongs[] = {10, 0};
  EXPECT_EQ(Tree(kOrders, false, true, false, noLongs), "Part[Code,Name,Photo,Lines]");
}

TEST_F(VisibleStructureTest, FieldTreeItemsCarryTableFieldStyleAndNumber) {
  Ref<oldmosa::VTree> tree(new oldmosa::VTree(nullptr));
  int32_t counter = 100;
  oldmosa::BuildFieldTree(P(kMakers), tree.Get(), true, true, false, false, nullptr, &counter, 0);
  ASSERT_EQ(tree->CountItems(), 2);
  oldmosa::VTreeItem* id = tree->GetItem(1);
  oldmosa::VTreeItem* best = tree->GetItem(2);
  EXPECT_EQ(id->GetData(), P(kMakers));
  EXPECT_EQ(id->GetFontStyle(), oldmosa::kFieldTreeIndexedStyle);
  EXPECT_EQ(best->GetFontStyle(), 0);
  // The related Parts' five fields (and the Lines subtable's two) are numbered before Best.
  EXPECT_EQ(id->GetID(), 100);
  EXPECT_EQ(best->GetID(), 108);
  EXPECT_EQ(counter, 109);
  int32_t x = 0;
  ASSERT_TRUE(oldmosa::ReadLongFromBag(best->GetCustomBagAddress(), mosa::VString("X"), x));
  EXPECT_EQ(x, 2);
  oldmosa::VTree* parts = best->GetSubTree();
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->CountItems(), 5);
  oldmosa::VTreeItem* lines = parts->GetItem(kPartLines);
  EXPECT_EQ(lines->GetData(), P(kParts));
  EXPECT_EQ(lines->GetFontStyle(), oldmosa::kFieldTreeSubtableStyle);
  ASSERT_TRUE(lines->HasSubItems());
  EXPECT_EQ(lines->GetSubTree()->GetItem(1)->GetData(), P(kParts)->GetSubtableProxy(kPartLines));
}

TEST_F(VisibleStructureTest, FieldTreesThroughTheVirtualStructure) {
  // Before titles: the real structure, less the invisible Name.
  EXPECT_EQ(Tree(kOrders, false, true, true), "Part[Code,Maker[Id,Best],Photo,Lines],Qty");
  Titles({{"Fabricants", kMakers}, {"Pieces", kParts}});
  oldmosa::VectorOfStVirtualField fields = {{mosa::VString("Ref"), 1}, {mosa::VString("Nom"), kPartName},
                                            {mosa::VString("Fab"), 3}};
  ASSERT_TRUE(First().SetVirtualFields(P(kParts), fields));
  // Orders has no title: no fields. Parts shows its list (Name still invisible).
  EXPECT_EQ(Tree(kOrders, false, true, true), "");
  EXPECT_EQ(Tree(kMakers, false, true, true), "Id,Best[Ref,Fab]");
  EXPECT_EQ(Tree(kParts, true, true, true), "Ref,Fab[Id,Best]");
  // Structure 1 holds no title: the real structure. Without the virtual structure, real names.
  EXPECT_EQ(Tree(kMakers, false, true, true, nullptr, 1), "Id,Best[Code,Maker,Photo,Lines]");
  EXPECT_EQ(Tree(kMakers, false, true, false), "Id,Best[Code,Name,Maker,Photo,Lines]");
}

TEST_F(VisibleStructureTest, VisibleTablesAndFields) {
  std::vector<int16_t> numbers, fields;
  oldmosa::CollectVisibleTableNumbers(numbers, true);
  EXPECT_EQ(numbers, (std::vector<int16_t>{kParts, kMakers, kOrders, kLines})) << "Hidden is left out";
  oldmosa::CollectVisibleFields(P(kParts), fields, false);
  EXPECT_EQ(fields, (std::vector<int16_t>{1, 3, 4, 5}));
  EXPECT_TRUE(oldmosa::IsTableVisibleInDatabase(P(kParts), true));
  EXPECT_FALSE(oldmosa::IsTableVisibleInDatabase(P(kHidden), false));
  EXPECT_FALSE(oldmosa::IsTableVisibleInDatabase(nullptr, false));

  // The designated process sees everything; another process does not.
  ProcessSevenHost host;
  oldmosa::SetToolboxHost(&host);
  for (int32_t designated : {7, 8, -1}) {
    oldmosa::SetDesignatedProcessNumber(designated);
    oldmosa::CollectVisibleTableNumbers(numbers, false);
    oldmosa::CollectVisibleFields(P(kParts), fields, false);
    EXPECT_EQ(numbers.size(), designated == 7 ? 5u : 4u) << designated;
    EXPECT_EQ(fields.size(), designated == 7 ? 5u : 4u) << designated;
  }

  // Titles: only titled tables, in the titles' order; a table whose shown fields are all
  // invisible has no visible field.
  Titles({{"Fabricants", kMakers}, {"Pieces", kParts}, {"Cache", kHidden}});
  oldmosa::CollectVisibleTableNumbers(numbers, true);
  EXPECT_EQ(numbers, (std::vector<int16_t>{kMakers, kParts}));
  oldmosa::CollectVisibleTableNumbers(numbers, false);
  EXPECT_EQ(numbers, (std::vector<int16_t>{kParts, kMakers, kOrders, kLines}));
  EXPECT_FALSE(oldmosa::IsTableVisibleInDatabase(P(kOrders), false));
  EXPECT_TRUE(oldmosa::IsTableVisible(nullptr, P(kOrders), false));
  ASSERT_TRUE(First().SetVirtualFields(P(kParts), {{mosa::VString("Nom"), kPartName}}));
  EXPECT_TRUE(oldmosa::IsTableVisibleInDatabase(P(kParts), false));
  EXPECT_FALSE(oldmosa::IsTableVisibleInDatabase(P(kParts), true));
  oldmosa::CollectVisibleFields(P(kParts), fields, true);
  EXPECT_TRUE(fields.empty());
}

}  // namespace
}  // namespace dbtest
