// The internal dialog database over classic resource files, and the database services that the
// lower layers reach (names, strings, choice lists).
#include <gtest/gtest.h>

#include "core/base/system/ToolboxHost.h"
#include "core/base/tree/TreeHost.h"
#include "core/base/tree/VTree.h"
#include "database/CommandParameterServices.h"
#include "database/DatabaseServices.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/runtime/CodeGenerator.h"
#include "language/runtime/CommandServices.h"
#include "language/values/VZkTokens.h"
#include "resources/localisation/VResourceChain.h"

namespace dbtest {
namespace {

constexpr ResType kCode = MacFourCC("CCZk");
constexpr ResType kForm = MacFourCC("FOZk");

class DialogDatabaseTest : public TempFolderTest {
 protected:
  void TearDown() override {
    oldmosa::SetDialogDatabase(nullptr);
    oldmosa::VZkDatabase::SetCurrentDatabase(nullptr);
    for (ResFileRefNum r : opened_) CloseResFile(r);
    TempFolderTest::TearDown();
  }
  ResFileRefNum Make(const std::u16string& name) {
    ResFileRefNum r = CreateResourceFile(name);
    opened_.push_back(r);
    return r;
  }
  static void Add(ResFileRefNum file, ResType type, int16_t id, const std::string& bytes, const char* name = nullptr) {
    ResFileRefNum saved = CurResFile();
    UseResFile(file);
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    Str255 pname = {0};
    if (name != nullptr) {
      pname[0] = uint8_t(std::strlen(name));
      std::memcpy(pname + 1, name, pname[0]);
    }
    AddResource(h, type, id, pname);
    ASSERT_EQ(ResError(), noErr);
    UseResFile(saved);
  }
  std::vector<ResFileRefNum> opened_;
};

TEST_F(DialogDatabaseTest, MethodTokensAreReadOnceAndMissingOnesAnswerMinus5) {
  ResFileRefNum file = Make(u"Dialogs");
  Add(file, kCode, 7, "code7");
  Ref<VResourceChain> chain(new VResourceChain());
  chain->AddResFile(file, false);
  Ref<oldmosa::VZkDatabase_dialzk> db(oldmosa::NewDialogDatabase(chain.Get(), nullptr));
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->IsDialogDatabase());
  EXPECT_EQ(db->GetHostDatabase(), db.Get());
  ASSERT_NE(db->GetLanguageRoot(), nullptr);
  int16_t code = 0;
  for (int32_t id : {40000, -40000, 0, 8}) {
    code = 0;
    EXPECT_EQ(db->GetMethodTokens(id, &code), nullptr) << id;
    EXPECT_EQ(code, -5) << id;
  }
  Ref<VZkTokens> first(db->GetMethodTokens(7, &code));
  ASSERT_TRUE(first);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->GetData()), size_t(first->GetSize())), "code7");
  Ref<VZkTokens> second(db->GetMethodTokens(7, &code));
  EXPECT_EQ(second.Get(), first.Get());  // the cached tokens
  EXPECT_EQ(code, 0);
  mosa::VString name;
  db->GetReferenceName(name);
  EXPECT_EQ(name.ToUTF8(), "/dialzk");
  void* record = reinterpret_cast<void*>(1);
  EXPECT_EQ(db->LoadFormDefinition(nullptr, 40000, 0, &record), -5);
  EXPECT_EQ(record, nullptr);
}

TEST_F(DialogDatabaseTest, TheMethodListComesFromTheOldTableOfTheChain) {
  ResFileRefNum file = Make(u"Methods");
  std::string old(44 * 2, '\0');
  const char* names[] = {"Dlg_OK", "Dlg_Hidden"};
  for (int i = 0; i < 2; ++i) {
    old[size_t(44 * i)] = char(std::strlen(names[i]));
    std::memcpy(&old[size_t(44 * i + 1)], names[i], std::strlen(names[i]));
    int16_t id = int16_t(3000 + i);
    uint16_t flags = uint16_t(i == 1 ? 0x0009 : 0x0008);
    std::memcpy(&old[size_t(44 * i + 32)], &id, 2);
    std::memcpy(&old[size_t(44 * i + 34)], &flags, 2);
  }
  Add(file, MacFourCC("TPZk"), 0, old);
  Ref<VResourceChain> chain(new VResourceChain());
  chain->AddResFile(file, false);
  Ref<oldmosa::VZkDatabase_dialzk> db(oldmosa::NewDialogDatabase(chain.Get(), nullptr));
  ASSERT_TRUE(db);
  oldmosa::VMethodList* list = db->GetMethodList();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->IsWritable());
  EXPECT_EQ(list->GetMethodID(mosa::VString("dlg_ok")), 3000);
  EXPECT_EQ(list->GetRecord(2)->invisible, 1);
  EXPECT_FALSE(list->AddMethod(mosa::VString("More"), 1));
  // Without a table in the chain: an empty list.
  Ref<VResourceChain> empty(new VResourceChain());
  Ref<oldmosa::VZkDatabase_dialzk> bare(oldmosa::NewDialogDatabase(empty.Get(), nullptr));
  ASSERT_TRUE(bare && bare->GetMethodList());
  EXPECT_EQ(bare->GetMethodList()->Count(), 0);
}

TEST_F(DialogDatabaseTest, TheFormListHoldsTheNamedFormsOfTheChain) {
  Ref<VResourceChain> empty(new VResourceChain());
  Handle none = oldmosa::BuildFormListFromResources(empty.Get());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(BytesOf(none), std::vector<uint8_t>(12, 0));
  DisposeHandle(none);

  ResFileRefNum file = Make(u"Forms");
  Add(file, kForm, 3, "FORM....", "Ask");
  Add(file, kForm, 4, "FORM....");  // no name: left out
  Add(file, kForm, 5, "FORM....", "Confirm");
  Add(file, kCode, 5, "c");
  Ref<VResourceChain> chain(new VResourceChain());
  chain->AddResFile(file, false);
  Handle h = oldmosa::BuildFormListFromResources(chain.Get());
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), 12 + 2 * 282);
  VFormList list(h);  // owns the handle
  ASSERT_EQ(list.Count(), 2);
  Ref<VFormInfo> confirm(list.FindFormByName(mosa::VString("conf@")));
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->GetFormID(), 5);
  EXPECT_EQ(confirm->GetMethodID(), 5);
  Ref<VFormInfo> ask(list.FindFormByID(3));
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->GetMethodID(), 0);
  mosa::VString name;
  ask->GetName(name);
  EXPECT_EQ(name.ToUTF8(), "Ask");
  EXPECT_EQ(list.GetFormIndex(4), -1);
  EXPECT_EQ(list.GetFormIDAt(3), 0);
}

// The string lists of the code writers and the clipboard form come from the program's dialog
// database once it is set.
TEST_F(DialogDatabaseTest, TheProgramsDialogDatabaseServesItsResourcesAndForms) {
  ResFileRefNum file = Make(u"Lists");
  const std::string list("\x00\x02\x03one\x03two", 10);
  Add(file, kStringListType, 42, list);
  Ref<VResourceChain> chain(new VResourceChain());
  chain->AddResFile(file, false);
  Ref<oldmosa::VZkDatabase_dialzk> db(oldmosa::NewDialogDatabase(chain.Get(), nullptr));
  ASSERT_TRUE(db);
  EXPECT_EQ(oldmosa::ReadInternalResource(kStringListType, 42), nullptr) << "not the program's yet";
  oldmosa::SetDialogDatabase(db.Get());
  EXPECT_EQ(GetProgramDialogDatabase(), db.Get());
  Handle copy = oldmosa::ReadInternalResource(kStringListType, 42);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(BytesOf(copy), std::vector<uint8_t>(list.begin(), list.end()));
  DisposeHandle(copy);
  EXPECT_EQ(oldmosa::ReadInternalResource(kStringListType, 43), nullptr);

  SetInternalResourceReader(&oldmosa::ReadInternalResource);
  ClearCodeGeneratorCaches();
  uint8_t item[256] = {};
  ASSERT_TRUE(GetResourceListString(kStringListType, 42, 2, item));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 1), item[0]), "two");
  SetInternalResourceReader(nullptr);
  ClearCodeGeneratorCaches();

  oldmosa::SetDialogDatabase(nullptr);
  EXPECT_EQ(GetProgramDialogDatabase(), nullptr);
}

TEST_F(DialogDatabaseTest, ThePseudoResourcesAreTheCurrentDatabasesOnlyWhileOneIsOpen) {
  Ref<VResourceChain> chain(new VResourceChain());
  Ref<oldmosa::VZkDatabase_dialzk> db(oldmosa::NewDialogDatabase(chain.Get(), nullptr));
  ASSERT_TRUE(db);
  oldmosa::SetDialogDatabase(db.Get());
  EXPECT_EQ(db->GetPseudoResManager(), nullptr);
  MakeStructureFile(Path("s.ZkB"), nullptr);
  TestDatabase app(Path("s.ZkB"));
  oldmosa::VZkDatabase::SetCurrentDatabase(&app);
  EXPECT_EQ(db->GetPseudoResManager(), app.GetPseudoResManager());
  // Another dialog database (a plug-in's) has none.
  Ref<oldmosa::VZkDatabase_dialzk> plugin(oldmosa::NewDialogDatabase(chain.Get(), nullptr));
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->GetPseudoResManager(), nullptr);
}

class ServicesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    oldmosa::InstallDatabaseServices();
  }
  void TearDown() override {
    oldmosa::UninstallDatabaseServices();
    TempFolderTest::TearDown();
  }
};

TEST_F(ServicesTest, ToolboxAndTreeHostsReachTheDatabase) {
  std::vector<uint8_t> description = Description(4444, 18);
  MakeStructureFile(Path("Stock.ZkB"), &description);
  TestDatabase db(Path("Stock.ZkB"));
  oldmosa::IToolboxHost& host = oldmosa::GetToolboxHost();
  mosa::VString name;
  host.GetDatabaseName(&db, name);
  EXPECT_EQ(name.ToUTF8(), "Stock");
  host.GetDatabaseName(nullptr, name);
  EXPECT_EQ(name.ToUTF8(), "unknown");
  host.GetDatabaseLocalizedString(&db, 1, 1, name);
  EXPECT_TRUE(name.IsEmpty());  // no localisation manager
  host.LoadStructureDescription(&db);
  EXPECT_EQ(BytesOf(db.GetStructureDescription()), description);

  // Choice lists stored by name come back by name and id.
  oldmosa::ITreeHost& tree = oldmosa::GetTreeHost();
  EXPECT_EQ(tree.FindChoiceListByName(&db, mosa::VString("Colours")), 0);
  EXPECT_EQ(tree.LoadChoiceList(&db, 1), nullptr);
  auto* colours = new oldmosa::VTree(&db);
  colours->AddItem(mosa::VString("Red"), 1, 0, nullptr, -1)->Release();  // the item is the caller's
  colours->AddItem(mosa::VString("Blue"), 2, 0, nullptr, -1)->Release();  // the item is the caller's
  EXPECT_EQ(tree.StoreChoiceList(&db, colours, mosa::VString("Colours"), 0), 0);
  int32_t id = tree.FindChoiceListByName(&db, mosa::VString("Colours"));
  EXPECT_NE(id, 0);
  oldmosa::VTree* loaded = tree.LoadChoiceList(&db, id);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->CountItems(), 2);
  // Storing again under the same name keeps the id.
  colours->AddItem(mosa::VString("Green"), 3, 0, nullptr, -1)->Release();  // the item is the caller's
  EXPECT_EQ(tree.StoreChoiceList(&db, colours, mosa::VString("Colours"), 0), 0);
  EXPECT_EQ(tree.FindChoiceListByName(&db, mosa::VString("Colours")), id);
  loaded->Release();
  colours->Release();
  mosa::VString localized;
  EXPECT_FALSE(tree.LocalizeReference(&db, mosa::VString(":xliff:key"), localized));
}

}  // namespace
}  // namespace dbtest
