// The project-method table: opening and checking stored tables, old tables, look-ups, edits,
// repairs, method information read through the database and the walk over components.
#include <gtest/gtest.h>

#include "database/DatabaseServices.h"
#include "database/VMethodList.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/values/VZkTokens.h"

namespace dbtest {
namespace {

using oldmosa::kMethodListType;
using oldmosa::VMethodList;
using oldmosa::VZkDatabase;

constexpr uint32_t kCodeType = 0x43435A6B;  // 'CCZk'

std::vector<int32_t> IDsOf(VMethodList* list) {
  std::vector<int32_t> ids;
  for (int32_t i = 1; i <= list->Count(); ++i) ids.push_back(list->GetRecord(i)->id);
  return ids;
}

class GroupsDatabase : public TestDatabase {
 public:
  using TestDatabase::TestDatabase;
  std::vector<int32_t> groups;
  bool HasSecurityGroup(int32_t reference) override {
    return std::find(groups.begin(), groups.end(), reference) != groups.end();
  }
  bool CanRunObject(uint32_t, int32_t, int32_t, int32_t) override { return true; }
  bool CanEditObject(uint32_t, int32_t, int32_t, int32_t) override { return true; }
};

class MethodListTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    oldmosa::InstallDatabaseServices();
  }
  void TearDown() override {
    VZkDatabase::SetCurrentDatabase(nullptr);
    db_.reset();
    oldmosa::UninstallDatabaseServices();
    TempFolderTest::TearDown();
  }
  // A structure whose 'TPZk' 0 holds the bytes (none when null), opened with its list.
  VMethodList* Open(const std::vector<uint8_t>* table, const std::string& name = "s.ZkB") {
    MakeStructureFile(Path(name), nullptr, nullptr, table);
    db_ = std::make_unique<GroupsDatabase>(Path(name));
    db_->SetMethodList(oldmosa::OpenMethodList(db_.get(), 0));
    return db_->GetMethodList();
  }
  void Reopen() {
    db_.reset();
    db_ = std::make_unique<GroupsDatabase>(Path("s.ZkB"));
    db_->SetMethodList(oldmosa::OpenMethodList(db_.get(), 0));
  }
  std::unique_ptr<GroupsDatabase> db_;
};

// ---- Opening

TEST_F(MethodListTest, StoredTablesAreCheckedBeforeUse) {
  // No table: no list.
  EXPECT_EQ(Open(nullptr), nullptr);

  // An empty table grows to an empty table with room for one record.
  std::vector<uint8_t> empty;
  VMethodList* list = Open(&empty, "e.ZkB");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 0);
  ASSERT_EQ(GetHandleSize(list->GetTable()), 84);
  int16_t format = 0;
  std::memcpy(&format, *list->GetTable(), 2);
  EXPECT_EQ(format, -1);

  // A negative count, a count one past the size and a wrong format word are refused.
  struct Case {
    const char* what;
    int32_t count;
    int16_t format;
  };
  for (const Case& c : {Case{"negative", -1, -1}, Case{"one past", 3, -1}, Case{"format", 2, 0}}) {
    std::vector<uint8_t> t = MethodTable({{"A", 1}, {"B", 2}});
    std::memcpy(t.data(), &c.format, 2);
    std::memcpy(t.data() + 4, &c.count, 4);
    EXPECT_EQ(Open(&t, std::string(c.what) + ".ZkB"), nullptr) << c.what;
  }
}

TEST_F(MethodListTest, OldTablesConvertWholeRecordsWithTheirFlags) {
  struct Old {
    const char* name;
    int16_t id;
    uint16_t flags;
    int16_t owner;
  };
  const Old olds[] = {{"Plain", 7, 0x0008, 0}, {"Pub", -3, 0x0007, -2}, {"(Gone)", 9, 0x0070, 5}};
  std::vector<uint8_t> bytes(44 * 3 + 10, 0xEE);  // 10 stray bytes after the last record
  for (size_t i = 0; i < 3; ++i) {
    uint8_t* r = bytes.data() + 44 * i;
    std::memset(r, 0, 44);
    r[0] = uint8_t(std::strlen(olds[i].name));
    std::memcpy(r + 1, olds[i].name, r[0]);
    std::memcpy(r + 32, &olds[i].id, 2);
    std::memcpy(r + 34, &olds[i].flags, 2);
    std::memcpy(r + 38, &olds[i].owner, 2);
  }
  for (int16_t version : {14, 16}) {
    Handle h = HandleOf(bytes);
    ASSERT_EQ(oldmosa::ConvertOldMethodTable(h, version), 0);
    ASSERT_EQ(GetHandleSize(h), 8 + 228);
    int32_t count = 0;
    std::memcpy(&count, *h + 4, 4);
    EXPECT_EQ(count, 3);
    VMethodList list(nullptr, nullptr, h, 0, 0, false);  // owns the handle
    const MethodRecord* plain = list.GetRecord(1);
    const MethodRecord* pub = list.GetRecord(2);
    const MethodRecord* gone = list.GetRecord(3);
    EXPECT_EQ(plain->id, 7);
    EXPECT_EQ(plain->web, 0);  // bit 3 means not on the web
    EXPECT_EQ(pub->id, -3);
    EXPECT_EQ(pub->ownerGroup, -2);
    EXPECT_EQ(pub->web + pub->invisible + pub->soap + pub->wsdl, 4);
    EXPECT_EQ(gone->trashed, version >= 15 ? 1 : 0);
    EXPECT_EQ(gone->shared, version >= 16 ? 1 : 0);
    EXPECT_EQ(gone->reserved, version >= 16 ? 1 : 0);
    EXPECT_EQ(list.GetMethodID(mosa::VString("(Gone)")), 9);
  }
}

// ---- Look-ups and edits

TEST_F(MethodListTest, LookUpsFollowEditsWithoutARebuild) {
  std::vector<uint8_t> t = MethodTable({{"Zeta", 30}, {"(Alpha)", 10}, {"Beta", 20}});
  t[8 + 76 + 48] = 1;  // trashed
  VMethodList* list = Open(&t);
  ASSERT_NE(list, nullptr);
  // A trashed method answers only to its name in parentheses.
  EXPECT_EQ(list->GetMethodID(mosa::VString("Alpha")), 0);
  EXPECT_EQ(list->GetMethodID(mosa::VString("(Alpha)")), 10);
  EXPECT_EQ(list->FindIndexByName(mosa::VString("beta")), 3);
  EXPECT_EQ(list->FindIndexByName(mosa::VString("B@")), 3);

  // Added, then found by name and id at once.
  EXPECT_EQ(list->GetMethodID(mosa::VString("Gamma")), 0);
  ASSERT_TRUE(list->AddMethod(mosa::VString("Gamma"), 40));
  EXPECT_EQ(list->GetMethodID(mosa::VString("Gamma")), 40);
  EXPECT_EQ(list->FindIndexByID(40), 4);
  mosa::VString name;
  EXPECT_TRUE(list->GetMethodName(40, name));
  EXPECT_EQ(name.ToUTF8(), "Gamma");

  ASSERT_TRUE(list->RenameMethod(20, mosa::VString("Delta")));
  EXPECT_EQ(list->GetMethodID(mosa::VString("Beta")), 0);
  EXPECT_EQ(list->GetMethodID(mosa::VString("Delta")), 20);

  MethodRecord other{};
  other.id = 99;
  other.onServer = 1;
  ASSERT_TRUE(list->ReplaceMethod(30, other));  // name and id stay
  EXPECT_EQ(list->GetMethodID(mosa::VString("Zeta")), 30);
  std::vector<int32_t> onServer;
  list->GetExecutedOnServerIDs(onServer);
  EXPECT_EQ(onServer, std::vector<int32_t>{30});

  ASSERT_TRUE(list->RemoveMethod(10));
  EXPECT_FALSE(list->RemoveMethod(10));
  EXPECT_EQ(IDsOf(list), (std::vector<int32_t>{30, 20, 40}));
  EXPECT_EQ(list->FindIndexByID(40), 3);
  EXPECT_EQ(GetHandleSize(list->GetTable()), 8 + 3 * 76);

  // Everything was written: a new list of the same structure sees it.
  Reopen();
  list = db_->GetMethodList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(IDsOf(list), (std::vector<int32_t>{30, 20, 40}));
  EXPECT_EQ(list->GetMethodID(mosa::VString("Delta")), 20);
}

TEST_F(MethodListTest, SetAttributeListsOnlyTheMethodsItChanged) {
  std::vector<uint8_t> t = MethodTable({{"WebA", 1}, {"WebB", 2}, {"Other", 3}, {"WebC", 4}}, {2});
  VMethodList* list = Open(&t);
  ASSERT_NE(list, nullptr);
  std::vector<int32_t> changed;
  ASSERT_TRUE(list->SetAttribute(kMethodShared, 1, mosa::VString("Web@"), &changed));
  EXPECT_EQ(changed, (std::vector<int32_t>{1, 4}));
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(list->IsShared(i), i != 3) << i;
  // Nothing left to change: still true, nothing listed; an unknown attribute changes nothing.
  changed.clear();
  EXPECT_TRUE(list->SetAttribute(kMethodShared, 1, mosa::VString("Web@"), &changed));
  EXPECT_TRUE(list->SetAttribute(9, 1, mosa::VString("@"), &changed));
  EXPECT_TRUE(changed.empty());
  Reopen();
  EXPECT_TRUE(db_->GetMethodList()->IsShared(4));

  // A list from resource files is read-only.
  VMethodList readOnly(db_.get(), nullptr, oldmosa::NewEmptyMethodTable(), 0, 0, false);
  EXPECT_FALSE(readOnly.AddMethod(mosa::VString("X"), 5));
  EXPECT_FALSE(readOnly.SetAttribute(kMethodShared, 1, mosa::VString("@"), nullptr));
}

TEST_F(MethodListTest, RepairsGiveMissingCodeANewIdAndFillEmptyCodeInPlace) {
  std::vector<uint8_t> t = MethodTable({{"Lost", 500}, {"Empty", 501}});
  VMethodList* list = Open(&t);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(db_->GetContainer()->AddResourceData(nullptr, 0, kCodeType, 501, nullptr, nullptr, 0), 0);
  int32_t size = -7;
  EXPECT_EQ(list->GetCodeResourceSize(1, &size), -5);
  EXPECT_EQ(list->GetCodeResourceSize(2, &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(list->GetCodeResourceSize(3, &size), -1);

  int32_t id = 0;
  EXPECT_FALSE(list->RepairMissingCode(0, &id));
  EXPECT_FALSE(list->RepairMissingCode(3, &id));
  ASSERT_TRUE(list->RepairMissingCode(1, &id));
  EXPECT_NE(id, 0);
  EXPECT_NE(id, 500);
  EXPECT_EQ(list->GetRecord(1)->id, id);
  EXPECT_TRUE(list->RepairEmptyCode(2));
  EXPECT_FALSE(list->RepairEmptyCode(2));  // no longer empty
  EXPECT_EQ(list->GetRecord(2)->id, 501);

  // Both codes hold the one comment line and the new id was written to the table.
  Reopen();
  list = db_->GetMethodList();
  EXPECT_EQ(list->GetMethodID(mosa::VString("Lost")), id);
  for (int32_t code : {id, 501}) {
    int16_t error = -1;
    Ref<VZkTokens> tokens(db_->GetMethodTokens(code, &error));
    ASSERT_TRUE(tokens) << code;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(tokens->GetLineCount(), 1);
    EXPECT_EQ(tokens->GetVersion(), 12);
  }
  Ref<VMethodInfo> info(list->GetMethodByName(mosa::VString("Lost")));
  ASSERT_TRUE(info);
  ASSERT_NE(info->GetTokens(), nullptr);
  EXPECT_EQ(info->GetTokens()->GetLineCount(), 1);
}

// ---- Method information

TEST_F(MethodListTest, StoredGroupsBecomeCurrentReferencesWhenTheGroupExists) {
  std::vector<uint8_t> t = MethodTable({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}});
  const int32_t stored[][2] = {{3, 0}, {3, 0}, {15003, 15000}, {-15000, -15001}, {0, 0}};
  for (int i = 0; i < 5; ++i) std::memcpy(t.data() + 8 + 76 * i + 36, stored[i], 8);
  VMethodList* list = Open(&t);
  ASSERT_NE(list, nullptr);
  db_->groups = {15003, 30000, -30000, -15001};
  struct Case {
    int32_t index;
    int32_t owner, access;
  };
  const Case cases[] = {{1, 15003, 0}, {3, 15003, 30000}, {4, -30000, -15001}, {5, 0, 0}};
  for (const Case& c : cases) {
    Ref<VMethodInfo> info(list->GetMethodAt(c.index));
    EXPECT_EQ(info->GetRecord().ownerGroup, c.owner) << c.index;
    EXPECT_EQ(info->GetRecord().accessGroup, c.access) << c.index;
  }
  db_->groups.clear();  // no such groups: everybody
  Ref<VMethodInfo> info(list->GetMethodAt(2));
  EXPECT_EQ(info->GetRecord().ownerGroup, 0);
}

class ComponentWalkTest : public MethodListTest {
 protected:
  void AddComponent(const std::string& name, const std::vector<std::pair<std::string, int32_t>>& methods,
                    const std::vector<int32_t>& shared) {
    std::filesystem::create_directories(Path("Components"));
    std::vector<uint8_t> d = Description(4444, 18);
    std::vector<uint8_t> t = MethodTable(methods, shared);
    const std::string path = Path("Components/" + name + ".ZkB");
    MakeStructureFile(path, &d, nullptr, &t);
    Ref<mosa::VFile> file(new mosa::VFile(mosa::VFilePath(path)));
    ASSERT_TRUE(db_->LoadComponentFile(1, file.Get()));
  }
  static std::vector<std::string> Walk(oldmosa::VMethodListIterator& it) {
    std::vector<std::string> names;
    for (int guard = 0; it.GetCurrent() != nullptr && guard < 100; ++guard, it.Next()) {
      mosa::VString name;
      it.GetCurrent()->GetDisplayName(name);
      names.push_back(name.ToUTF8());
    }
    return names;
  }
};

TEST_F(ComponentWalkTest, HostWalksItsOwnMethodsThenTheSharedOnesOfEachComponent) {
  std::vector<uint8_t> t = MethodTable({{"Main", 1}, {"(Old)", 2}});
  t[8 + 76 + 48] = 1;
  ASSERT_NE(Open(&t, "Host.ZkB"), nullptr);
  mosa::StErrorContextInstaller errors(false);
  AddComponent("First", {{"Hidden", 11}}, {});
  AddComponent("Second", {{"Own", 21}, {"Lib", 22}, {"Util", 23}}, {22, 23});
  ASSERT_EQ(db_->CountComponents(), 2);
  VZkDatabase::SetCurrentDatabase(db_.get());

  oldmosa::VMethodListIterator fromHost(db_.get(), true);
  EXPECT_EQ(Walk(fromHost), (std::vector<std::string>{"Main", "(Old)", "Lib (Second)", "Util (Second)"}));
  oldmosa::VMethodListIterator hostOnly(db_.get(), false);
  EXPECT_EQ(Walk(hostOnly).size(), 2u);
  // From a component: its own methods, then the host's shared ones (none here).
  VZkDatabase* second = db_->GetComponentDatabase(2);
  oldmosa::VMethodListIterator fromComponent(second, true);
  EXPECT_EQ(Walk(fromComponent), (std::vector<std::string>{"Own (Second)", "Lib (Second)", "Util (Second)"}));

  // Component methods can be run but never changed; the host's follow its checks.
  for (int32_t i = 1; i <= 3; ++i) {
    Ref<VMethodInfo> info(second->GetMethodList()->GetMethodAt(i));
    EXPECT_TRUE(info->CanUserAccess(0));
    EXPECT_FALSE(info->CanUserModify(0)) << i;
  }
  Ref<VMethodInfo> main(db_->GetMethodList()->GetMethodAt(1));
  EXPECT_TRUE(main->CanUserModify(0));
  EXPECT_EQ(main->GetIconID(), 602);
  Ref<VMethodInfo> old(db_->GetMethodList()->GetMethodAt(2));
  EXPECT_FALSE(old->IsAvailable(true));
  EXPECT_EQ(old->GetIconID(), 618);
}

}  // namespace
}  // namespace dbtest
