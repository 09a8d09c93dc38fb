// Structure iterators over a fake structure: holes of deleted fields, subtables, names, and
// the virtual structure's renumbering.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/base/system/StructureIterators.h"

using namespace oldmosa;

namespace {

// A database of tables by number; missing numbers are deleted tables.
class FakeStructure : public IStructureProvider {
 public:
  VZkDatabase* Database() { return reinterpret_cast<VZkDatabase*>(this); }
  VZkDatabase* GetCurrentDatabase() override { return current ? Database() : nullptr; }
  int16_t GetFirstTableNumber(VZkDatabase* db) override { return GetNextTableNumber(db, 0); }
  int16_t GetNextTableNumber(VZkDatabase* db, int16_t n) override {
    if (db != Database()) return 0;
    auto it = tables.upper_bound(n);
    return it != tables.end() ? it->first : 0;
  }
  VDBZkTableProxy* GetTableProxy(VZkDatabase* db, int16_t n) override {
    auto it = tables.find(n);
    return db == Database() && it != tables.end() ? it->second : nullptr;
  }
  std::map<int16_t, VDBZkTableProxy*> tables;
  bool current = true;
};

class StructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Table 1: fields 2 and 3 deleted; field 5 holds the subtable.
    people_.AppendField("Name");
    people_.AppendDeletedField();
    people_.AppendDeletedField();
    people_.AppendField("City");
    people_.AppendField("Children", &children_);
    children_.AppendField("First name");
    // Table 2 was deleted; table 4 has a first field deleted.
    things_.AppendDeletedField();
    things_.AppendField("Label");
    structure_.tables = {{1, &people_}, {3, &empty_}, {4, &things_}};
    SetStructureProvider(&structure_);
  }
  void TearDown() override { SetStructureProvider(nullptr); }

  static std::string Utf8(const mosa::VString& s) { return s.ToUTF8(); }
  static std::vector<int16_t> FieldWalk(VDBZkTableProxy* proxy) {
    std::vector<int16_t> out;
    VFieldIterator it(proxy);
    for (int16_t f = it.GetCurrent(); f != 0; f = VDBZkTableProxy::GetNextFieldIndex(proxy, f)) out.push_back(f);
    return out;
  }

  VDBZkTableProxy people_, children_, empty_, things_;
  FakeStructure structure_;
};

TEST_F(StructureTest, FieldWalkSkipsDeletedFields) {
  EXPECT_EQ(FieldWalk(&people_), (std::vector<int16_t>{1, 4, 5}));
  EXPECT_EQ(FieldWalk(&things_), (std::vector<int16_t>{2}));
  EXPECT_EQ(FieldWalk(&empty_), std::vector<int16_t>{});
  EXPECT_EQ(FieldWalk(nullptr), std::vector<int16_t>{});

  struct Case {
    VDBZkTableProxy* proxy;
    int16_t n;
    int16_t next;
  } cases[] = {
      {&people_, -1, 1}, {&people_, 0, 1},  {&people_, 1, 4},    {&people_, 2, 4},     {&people_, 5, 0},
      {&people_, 9, 0},  {&people_, -2, 0}, {&people_, -3, 0},   {&things_, -1, 2},    {&empty_, 0, 0},
      {nullptr, 0, 0},   {&people_, INT16_MAX, 0}, {&people_, INT16_MIN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VDBZkTableProxy::GetNextFieldIndex(c.proxy, c.n), c.next) << "after " << c.n;
  }
}

TEST_F(StructureTest, SubtablesAndNamesThroughTheCurrentDatabase) {
  EXPECT_EQ(GetSubtableProxyOfField(1, 5), &children_);
  EXPECT_EQ(GetSubtableProxyOfField(1, 4), nullptr);  // not a subtable field
  EXPECT_EQ(GetSubtableProxyOfField(1, 0), nullptr);
  EXPECT_EQ(GetSubtableProxyOfField(2, 1), nullptr);  // deleted table

  struct Case {
    int16_t table, field;
    int32_t size;
    std::string expected;
  } cases[] = {
      {1, 4, 81, "City"}, {1, 4, 4, "Cit"}, {1, 2, 81, ""},  // deleted field
      {1, 6, 81, ""},     {1, -1, 81, ""},  {9, 1, 81, ""},  // no such table
  };
  for (const Case& c : cases) {
    uint8_t buffer[90];
    std::memset(buffer, 0xEE, sizeof buffer);
    GetFieldNameOfTable(c.table, c.field, buffer, c.size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]), c.expected) << c.table << "/" << c.field;
    EXPECT_EQ(buffer[c.size], 0xEE);  // nothing past the buffer
  }
  uint8_t untouched = 0xEE;
  GetFieldNameOfTable(1, 1, &untouched, 0);
  EXPECT_EQ(untouched, 0xEE);

  mosa::VString name("stale");
  VDBZkTableProxy::GetFieldName(&people_, 3, name);
  EXPECT_TRUE(name.IsEmpty());
  VDBZkTableProxy::GetFieldName(nullptr, 1, name);
  EXPECT_TRUE(name.IsEmpty());

  structure_.current = false;  // no database: nothing is found
  EXPECT_EQ(GetTableProxy(1), nullptr);
  EXPECT_EQ(GetFirstTableNumber(), 0);
  EXPECT_EQ(VTableIterator().GetCurrent(), 0);
}

TEST_F(StructureTest, VirtualTableWalkFallsBackToTheRealTables) {
  std::vector<int16_t> real;
  for (VTableIterator it; it.GetCurrent() != 0; it.Next()) real.push_back(it.GetCurrent());
  EXPECT_EQ(real, (std::vector<int16_t>{1, 3, 4}));
  EXPECT_EQ(VTableIterator(structure_.Database()).GetCurrent(), 1);

  VVirtualStructure inactive;
  inactive.AppendTable(new VVirtualTable(&things_));
  for (VVirtualStructure* s : {&inactive, static_cast<VVirtualStructure*>(nullptr)}) {
    std::vector<int16_t> walked;
    std::vector<VDBZkTableProxy*> proxies;
    VVirtualTableIterator it(s);
    EXPECT_EQ(it.GetStructure(), nullptr);
    for (; it.GetCurrent() != 0; it.Next()) {
      walked.push_back(it.GetCurrent());
      proxies.push_back(it.GetProxy());
    }
    EXPECT_EQ(walked, real);
    EXPECT_EQ(proxies, (std::vector<VDBZkTableProxy*>{&people_, &empty_, &things_}));
    EXPECT_EQ(it.GetProxy(), nullptr);
  }

  VVirtualStructure active;
  active.AppendTable(new VVirtualTable(&things_));
  active.AppendTable(new VVirtualTable(&people_));
  active.SetActive(true);
  std::vector<VDBZkTableProxy*> proxies;
  std::vector<int16_t> numbers;
  for (VVirtualTableIterator it(&active); it.GetCurrent() != 0; it.Next()) {
    numbers.push_back(it.GetCurrent());
    proxies.push_back(it.GetProxy());
  }
  EXPECT_EQ(numbers, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(proxies, (std::vector<VDBZkTableProxy*>{&things_, &people_}));
  EXPECT_EQ(active.GetTableProxy(0), nullptr);
  EXPECT_EQ(active.GetTableProxy(3), nullptr);
  EXPECT_EQ(active.GetNextTable(-1), 0);

  VVirtualStructure none;
  none.SetActive(true);
  EXPECT_EQ(VVirtualTableIterator(&none).GetCurrent(), 0);
}

TEST_F(StructureTest, VirtualFieldsRenumberAndRenameTheRealFields) {
  VVirtualStructure active;
  auto* renamed = new VVirtualTable(&people_);
  renamed->SetFields({{"Ville", 4}, {"Nom", 1}});
  active.AppendTable(renamed);
  active.AppendTable(new VVirtualTable(&things_));  // no list of its own
  active.SetActive(true);

  struct Step {
    int16_t current, real;
    std::string name;
  };
  auto walk = [](VDBZkTableProxy* proxy, VVirtualStructure* s) {
    std::vector<Step> out;
    for (VVirtualFieldIterator it(proxy, s); it.GetCurrent() != 0; it.Next()) {
      mosa::VString name;
      it.GetFieldName(name);
      out.push_back({it.GetCurrent(), it.GetRealField(), name.ToUTF8()});
    }
    return out;
  };
  auto same = [](const std::vector<Step>& a, const std::vector<Step>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].current != b[i].current || a[i].real != b[i].real || a[i].name != b[i].name) return false;
    return true;
  };
  EXPECT_TRUE(same(walk(&people_, &active), {{1, 4, "Ville"}, {2, 1, "Nom"}}));
  EXPECT_TRUE(same(walk(&things_, &active), {{2, 2, "Label"}}));
  EXPECT_TRUE(same(walk(&people_, nullptr), {{1, 1, "Name"}, {4, 4, "City"}, {5, 5, "Children"}}));
  EXPECT_TRUE(same(walk(&children_, &active), {{1, 1, "First name"}}));  // not in the structure
  active.SetActive(false);
  EXPECT_TRUE(same(walk(&people_, &active), {{1, 1, "Name"}, {4, 4, "City"}, {5, 5, "Children"}}));

  // The iterator holds its own reference to the virtual table.
  const int32_t before = renamed->GetRefCount();
  active.SetActive(true);
  {
    VVirtualFieldIterator it(&people_, &active);
    EXPECT_EQ(it.GetVirtualTable(), renamed);
    EXPECT_EQ(renamed->GetRefCount(), before + 1);
    while (it.GetCurrent() != 0) it.Next();
    EXPECT_EQ(it.GetRealField(), 0);
  }
  EXPECT_EQ(renamed->GetRefCount(), before);

  mosa::VString name("stale");
  renamed->GetFieldName(5, name);  // no entry holds real field 5
  EXPECT_TRUE(name.IsEmpty());
}

TEST_F(StructureTest, TitlesDecideWhichTablesShowFields) {
  auto fieldsOf = [](VDBZkTableProxy* proxy, VVirtualStructure* s) {
    std::vector<int16_t> out;
    for (VVirtualFieldIterator it(proxy, s); it.GetCurrent() != 0; it.Next()) out.push_back(it.GetRealField());
    return out;
  };
  people_.SetName(mosa::VString("People"));
  VVirtualStructure structure;
  // Before titles: the real structure.
  EXPECT_EQ(fieldsOf(&people_, &structure), (std::vector<int16_t>{1, 4, 5}));
  EXPECT_EQ(fieldsOf(&empty_, &structure), std::vector<int16_t>{});

  // Field titles of a table without a table title: a virtual table with an empty name.
  ASSERT_TRUE(structure.SetVirtualFields(&people_, {{"Ville", 4}}));
  ASSERT_EQ(structure.CountTables(), 1);
  mosa::VString shown;
  structure.GetTable(1)->GetShownName(shown);
  EXPECT_EQ(shown.ToUTF8(), "People");
  EXPECT_FALSE(structure.IsDefined());

  // Table titles keep the field list of a table that had one.
  ASSERT_TRUE(structure.SetVirtualTables({{mosa::VString("Gens"), &people_}}));
  EXPECT_TRUE(structure.IsDefined());
  ASSERT_EQ(structure.CountTables(), 1);
  structure.GetTable(1)->GetShownName(shown);
  EXPECT_EQ(shown.ToUTF8(), "Gens");
  EXPECT_EQ(fieldsOf(&people_, &structure), std::vector<int16_t>{4});
  // A table without title shows no fields; a subtable without title its real ones.
  EXPECT_EQ(fieldsOf(&things_, &structure), std::vector<int16_t>{});
  EXPECT_EQ(fieldsOf(&children_, &structure), std::vector<int16_t>{1});

  ASSERT_TRUE(structure.SetVirtualTables({{mosa::VString("Gens"), &people_}, {mosa::VString("Choses"), &things_}}));
  ASSERT_EQ(structure.CountTables(), 2);
  EXPECT_EQ(fieldsOf(&people_, &structure), std::vector<int16_t>{4});
  EXPECT_EQ(fieldsOf(&things_, &structure), std::vector<int16_t>{2});  // no list: its real fields

  // Field titles replace the list in place, under the same title; an empty list shows nothing.
  ASSERT_TRUE(structure.SetVirtualFields(&things_, {}));
  ASSERT_EQ(structure.CountTables(), 2);
  structure.GetTable(2)->GetShownName(shown);
  EXPECT_EQ(shown.ToUTF8(), "Choses");
  EXPECT_EQ(fieldsOf(&things_, &structure), std::vector<int16_t>{});
}

}  // namespace
