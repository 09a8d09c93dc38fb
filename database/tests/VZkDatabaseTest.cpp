// The database object: the structure description and its recovery, the structure's extra
// properties, components and object libraries.
#include <gtest/gtest.h>

#include "database/DatabaseServices.h"
#include "database/VFormList.h"
#include "database/tests/DatabaseTestSupport.h"
#include "platform/mosa/core/VErrorBase.h"

namespace dbtest {
namespace {

using oldmosa::kStructureDescriptionType;
using oldmosa::VZkDatabase;

class DatabaseTest : public TempFolderTest {
 protected:
  std::unique_ptr<TestDatabase> Open(const std::string& name, const std::vector<uint8_t>* description,
                                     const std::function<void(dbmg::CDBZkBase*)>& build = nullptr) {
    MakeStructureFile(Path(name), description, build);
    auto db = std::make_unique<TestDatabase>(Path(name));
    EXPECT_NE(db->GetEngineBase(), nullptr);
    return db;
  }
  static void Put(TestDatabase& db, int32_t id, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(db.GetContainer()->AddResourceData(bytes.data(), int32_t(bytes.size()), kStructureDescriptionType, id,
                                                 nullptr, nullptr, 0),
              0);
  }
  static std::vector<uint8_t> Stored(TestDatabase& db, int32_t id) {
    int16_t err = 0;
    return BytesOf(db.GetContainer()->GetResource(kStructureDescriptionType, id, &err));
  }
};

// ---- Structure description

TEST_F(DatabaseTest, AValidDescriptionPassesWithoutAnyAlert) {
  std::vector<uint8_t> good = Description(4444, 18);
  auto db = Open("s.ZkB", &good);
  ScriptedAlerts alerts;
  db->LoadStructureDescription();
  ASSERT_NE(db->GetStructureDescription(), nullptr);
  EXPECT_EQ(BytesOf(db->GetStructureDescription()), good);
  EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(DatabaseTest, ADamagedDescriptionOffersThePreviousVersion) {
  std::vector<uint8_t> damaged = Description(1234, 18);
  std::vector<uint8_t> previous = Description(4444, 17, 118);
  struct Case {
    const char* name;
    bool withPrevious;
    std::vector<uint8_t> previousBytes;
    int32_t answer;  // 1 yes, 2 no
    std::vector<std::string> alerts;
    bool restored;
  };
  const Case cases[] = {
      {"no answers no", true, previous, 2, {oldmosa::kAlertDescriptionDamaged}, false},
      {"yes restores", true, previous, 1, {oldmosa::kAlertDescriptionDamaged}, true},
      {"no previous", false, {}, 1, {oldmosa::kAlertDescriptionNoPrevious}, false},
      {"both damaged", true, Description(7, 18), 1, {oldmosa::kAlertDescriptionBothDamaged}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = std::string(c.name) + ".ZkB";
    for (char& ch : file) ch = ch == ' ' ? '_' : ch;
    auto db = Open(file, &damaged);
    if (c.withPrevious) Put(*db, 1, c.previousBytes);
    ScriptedAlerts alerts({c.answer});
    db->LoadStructureDescription();
    EXPECT_EQ(alerts.messages, c.alerts);
    Handle h = db->GetStructureDescription();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(BytesOf(h), c.restored ? previous : damaged);
    // What the store holds follows the handle.
    EXPECT_EQ(Stored(*db, 0), c.restored ? previous : damaged);
  }
}

TEST_F(DatabaseTest, SavingKeepsThePreviousVersionAndNeverWritesADamagedDescription) {
  std::vector<uint8_t> good = Description(4444, 18);
  auto db = Open("s.ZkB", &good);
  db->LoadStructureDescription();
  Handle h = db->GetStructureDescription();
  ASSERT_NE(h, nullptr);
  (*h)[10] = 42;
  db->SaveStructureDescription();
  std::vector<uint8_t> saved = BytesOf(h);
  EXPECT_EQ(Stored(*db, 1), saved);
  EXPECT_EQ(Stored(*db, 0), saved);
  // Damaged in memory: an alert, nothing written.
  int16_t bad = 99;
  std::memcpy(*h, &bad, 2);
  ScriptedAlerts alerts;
  db->SaveStructureDescription();
  EXPECT_EQ(alerts.messages, std::vector<std::string>{oldmosa::kAlertDescriptionDamagedInMemory});
  EXPECT_EQ(Stored(*db, 1), saved);
  // Reload is skipped while reloading is not allowed.
  db->SetReloadAllowed(false);
  db->SetDescription(nullptr);
  db->LoadStructureDescription();
  EXPECT_EQ(db->GetStructureDescription(), nullptr);
}

// ---- Extra properties

TEST_F(DatabaseTest, StructureStampNeverBecomesZero) {
  auto db = Open("s.ZkB", nullptr);
  auto stamp = [&] {
    Ref<mosa::VValueBag> bag(db->RetainStructureExtraProperties());
    int32_t v = -100;
    if (bag) bag->GetLong("source_code_stamp", v);
    return v;
  };
  db->IncrementStructureStamp();  // missing
  EXPECT_EQ(stamp(), 1);
  db->IncrementStructureStamp();
  EXPECT_EQ(stamp(), 2);
  Ref<mosa::VValueBag> bag(db->RetainStructureExtraPropertiesCopy());
  bag->SetLong("source_code_stamp", -1);
  db->SetStructureExtraProperties(bag.Get());
  db->IncrementStructureStamp();
  EXPECT_EQ(stamp(), 1);
}

TEST_F(DatabaseTest, CompiledCodeStateFollowsSourceAvailabilityAndStamps) {
  auto db = Open("s.ZkB", nullptr);
  struct Case {
    const char* name;
    int32_t available;  // -1 missing
    int32_t source, intel, mode;
    int32_t state, out;
  };
  const Case cases[] = {
      {"both stamps 0", -1, 0, 0, 3, 0, 0},
      {"no source, stamps differ", 0, 5, 9, 3, 1, 1},
      {"no source, stamps equal", 0, 5, 5, 3, 1, 1},
      {"up to date", 1, 5, 5, 3, 2, 3},
      {"out of date", 1, 5, 4, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<mosa::VValueBag> bag(new mosa::VValueBag());
    if (c.available >= 0) bag->SetBool("source_code_available", c.available != 0);
    bag->SetLong("source_code_stamp", c.source);
    bag->SetLong("intel_code_stamp", c.intel);
    bag->SetLong("last_opening_mode", c.mode);
    db->SetStructureExtraProperties(bag.Get());
    int32_t out = -7;
    EXPECT_EQ(db->GetCompiledCodeState(&out), c.state);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(db->IsCompiledCodeUpToDate(), c.intel != 0 && c.intel == c.source);
  }
  db->SetJournalEnabled(true);
  EXPECT_TRUE(db->IsJournalEnabled());
  db->SetJournalEnabled(false);
  EXPECT_FALSE(db->IsJournalEnabled());
}

// ---- Components

class ComponentTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    std::vector<uint8_t> hostDescription = Description(4444, 18);
    host_ = Open("Host.ZkB", &hostDescription);
    std::filesystem::create_directories(Path("A"));
    std::filesystem::create_directories(Path("B"));
  }
  mosa::VFile* Component(const std::string& relative, int32_t version, const std::vector<int32_t>& shared = {}) {
    std::vector<uint8_t> d = Description(4444, version);
    std::vector<uint8_t> methods = MethodTable({{"Run", 11}, {"Setup", 12}, {"Apply", 13}}, shared);
    MakeStructureFile(Path(relative), &d, nullptr, &methods);
    files_.emplace_back(new mosa::VFile(mosa::VFilePath(Path(relative))));
    return files_.back().Get();
  }
  std::unique_ptr<TestDatabase> host_;
  std::vector<Ref<mosa::VFile>> files_;
};

TEST_F(ComponentTest, ComponentsLoadOnceAndNamesStayUniquePerFolderKind) {
  mosa::StErrorContextInstaller errors(false);
  EXPECT_TRUE(host_->LoadComponentFile(1, Component("A/Tools.ZkB", 18)));
  ASSERT_EQ(host_->CountComponents(), 1);
  VZkDatabase* tools = host_->GetComponentDatabase(1);
  EXPECT_TRUE(tools->IsComponent());
  EXPECT_EQ(tools->GetHostDatabase(), host_.get());
  mosa::VString name;
  tools->GetName(name, false);
  EXPECT_EQ(name.ToUTF8(), "Tools");
  EXPECT_EQ(host_->FindComponentByName(mosa::VString("tools")), tools);
  EXPECT_EQ(host_->GetComponentDatabase(2), nullptr);
  EXPECT_EQ(host_->GetComponentDatabase(0), nullptr);
  EXPECT_EQ(errors.GetLastError(), mosa::VE_OK);
  // Its method list by name and by id.
  EXPECT_EQ(tools->CountMethods(), 3);
  EXPECT_EQ(tools->FindMethodNumber(mosa::VString("setup")), 12);
  EXPECT_EQ(tools->FindMethodNumber(mosa::VString("S@")), 12);
  EXPECT_EQ(tools->FindMethodNumber(mosa::VString("Missing")), 0);
  EXPECT_EQ(host_->FindMethodNumber(mosa::VString("Run")), -1);  // no list
  EXPECT_FALSE(host_->HasMethods());

  // The same name from another folder of the same kind: 'zkcm' 11 naming it.
  EXPECT_FALSE(host_->LoadComponentFile(1, Component("B/Tools.ZkB", 18)));
  ASSERT_EQ(errors.GetLastError(), oldmosa::kErrorComponentNameInUse);
  const mosa::VValueBag* bag = errors.GetContext()->GetLast()->GetBag();
  ASSERT_NE(bag, nullptr);
  mosa::VString dbName;
  EXPECT_TRUE(bag->GetString("db_name", dbName));
  EXPECT_EQ(dbName.ToUTF8(), "Tools");
  errors.Flush();
  // From another folder kind: refused without error.
  EXPECT_FALSE(host_->LoadComponentFile(2, files_.back().Get()));
  EXPECT_EQ(errors.GetLastError(), mosa::VE_OK);
  EXPECT_EQ(host_->CountComponents(), 1);

  // The host's own structure file and a loaded component's file: true, nothing made.
  EXPECT_TRUE(host_->LoadComponentFile(1, host_->GetStructureFile()));
  EXPECT_EQ(host_->CountComponents(), 1);
  host_->ReleaseComponents();
  EXPECT_EQ(host_->CountComponents(), 0);
}

TEST_F(ComponentTest, SharedMethodsOfComponentsCount) {
  mosa::StErrorContextInstaller errors(false);
  ASSERT_TRUE(host_->LoadComponentFile(1, Component("A/Plain.ZkB", 18)));
  EXPECT_FALSE(host_->HasMethods());
  ASSERT_TRUE(host_->LoadComponentFile(1, Component("A/Shared.ZkB", 18, {13})));
  EXPECT_TRUE(host_->HasMethods());
  EXPECT_TRUE(host_->GetComponentDatabase(1)->HasMethods());  // its own list
}

TEST_F(ComponentTest, AStructureVersionOutside17To19IsRefused) {
  for (int32_t version : {16, 17, 19, 20}) {
    SCOPED_TRACE(version);
    mosa::StErrorContextInstaller errors(false);
    std::string file = "A/V" + std::to_string(version) + ".ZkB";
    bool ok = host_->LoadComponentFile(1, Component(file, version));
    bool expected = version >= 17 && version <= 19;
    EXPECT_EQ(ok, expected);
    if (!expected) {
      EXPECT_EQ(mosa::NumberFromVError(errors.GetLastError()), oldmosa::kErrorComponentNotOpened);
    }
  }
  EXPECT_EQ(host_->CountComponents(), 2);
}

TEST_F(ComponentTest, AnInterpretedOnlyComponentIsRefusedByACompiledHost) {
  mosa::StErrorContextInstaller errors(false);
  host_->SetCompiledMode(1);
  EXPECT_FALSE(host_->LoadComponentFile(1, Component("A/Plain.ZkB", 18)));
  bool compiledOnlyRaised = false;
  for (mosa::VErrorBase* e : errors.GetContext()->GetErrorStack()) {
    compiledOnlyRaised = compiledOnlyRaised || e->GetError() == oldmosa::kErrorComponentCompiledOnly;
  }
  EXPECT_TRUE(compiledOnlyRaised);
}

// ---- Object library

TEST_F(DatabaseTest, ALibraryDescriptionGrowsToItsTablesAndRefusesMoreTablesThanTheEngine) {
  auto twoTables = [](dbmg::CDBZkBase* base) {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkTable> a(base->CreateTable(u"A", &err));
    Ref<dbmg::CDBZkTable> b(base->CreateTable(u"B", &err));
    ASSERT_TRUE(a && b);
  };
  struct Case {
    const char* file;
    int16_t recorded;
    bool opens;
  };
  for (const Case& c : {Case{"fewer.ZkB", 1, true}, Case{"equal.ZkB", 2, true}, Case{"more.ZkB", 3, false}}) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> d = Description(4444, 18);
    std::memcpy(d.data() + 2, &c.recorded, 2);
    MakeStructureFile(Path(c.file), &d, twoTables);
    Ref<mosa::VFile> file(new mosa::VFile(mosa::VFilePath(Path(c.file))));
    Ref<oldmosa::VZkDatabase_Library> library(oldmosa::OpenLibraryDatabase(file.Get(), false));
    EXPECT_EQ(bool(library), c.opens);
    if (!library) continue;
    Handle h = library->GetStructureDescription();
    ASSERT_EQ(GetHandleSize(h), 94 + 24 * 2);
    int16_t count = 0;
    std::memcpy(&count, *h + 2, 2);
    EXPECT_EQ(count, 2);
    // Each table has a form list whose id the description keeps, and so has the project.
    for (int16_t t = 1; t <= 2; ++t) {
      oldmosa::VDBZkTableProxy* proxy = library->GetTableProxy(t);
      ASSERT_NE(proxy, nullptr);
      ASSERT_NE(proxy->GetFormList(), nullptr);
      int32_t id = 0;
      std::memcpy(&id, *h + 94 + 24 * (t - 1) + 20, 4);
      EXPECT_EQ(id, proxy->GetFormList()->GetResourceID());
      EXPECT_EQ(library->GetTableFormList(proxy), proxy->GetFormList());
      EXPECT_EQ(proxy->GetFormList()->Count(), 0);
    }
    ASSERT_NE(library->GetFormList(), nullptr);
    int32_t projectID = 0;
    std::memcpy(&projectID, *h + 16, 4);
    EXPECT_EQ(projectID, library->GetFormList()->GetResourceID());
    mosa::VString libName;
    library->GetReferenceName(libName);
    EXPECT_EQ(libName.ToUTF8(), std::string(c.file).substr(0, std::string(c.file).size() - 4));
  }
}

// ---- Notifications and named routines

TEST_F(DatabaseTest, NotificationsReachTheListenersOfTheirKindOnly) {
  auto db = Open("s.ZkB", nullptr);
  std::vector<std::string> got;
  EXPECT_FALSE(db->ConnectNotification(mosa::VString("PictureLibrary"), [&](VZkDatabase*, mosa::VValueBag*) {}));
  db->RegisterNotificationKind(mosa::VString("PictureLibrary"));
  ASSERT_TRUE(db->ConnectNotification(mosa::VString("PictureLibrary"), [&](VZkDatabase* d, mosa::VValueBag* b) {
    EXPECT_EQ(d, db.get());
    EXPECT_GE(b->GetRefCount(), 2);  // retained for the delivery
    got.push_back("picture");
  }));
  Ref<mosa::VValueBag> other(new mosa::VValueBag());
  other->SetString("kind", mosa::VString("res_folder_change"));
  db->DispatchNotification(other.Get());
  EXPECT_TRUE(got.empty());
  Ref<mosa::VValueBag> picture(new mosa::VValueBag());
  picture->SetString("kind", mosa::VString("PictureLibrary"));
  db->DispatchNotification(picture.Get());
  EXPECT_EQ(got, std::vector<std::string>{"picture"});
  EXPECT_EQ(picture->GetRefCount(), 1);

  auto routine = +[](CommandCallBlock*) {};
  db->SetNamedObject(mosa::VString("$GENERATE"), routine);
  EXPECT_EQ(db->GetNamedObject(mosa::VString("$GENERATE")), routine);
  db->SetNamedObject(mosa::VString("$GENERATE"), nullptr);
  EXPECT_EQ(db->GetNamedObject(mosa::VString("$GENERATE")), nullptr);
  EXPECT_TRUE(db->DeleteMethodResources(0));

  mosa::VString s("Base.ZkB");
  VZkDatabase::StripStructureExtension(s);
  EXPECT_EQ(s.ToUTF8(), "Base");
  s = mosa::VString("Base.ZkC");
  VZkDatabase::StripStructureExtension(s);
  EXPECT_EQ(s.ToUTF8(), "Base");
  s = mosa::VString("Base.txt");
  VZkDatabase::StripStructureExtension(s);
  EXPECT_EQ(s.ToUTF8(), "Base.txt");
}

}  // namespace
}  // namespace dbtest
