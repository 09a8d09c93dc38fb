// The program's localisation manager: reference texts, the classic fallback, languages, the
// program-wide functions once installed, and the application's compiled XLIFF.
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/PluginResourceHost.h"
#include "core/base/values/VArrayString.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"

#include <unicode/uloc.h>

#include <cstring>
#include <map>
#include "tools/testsupport/ProgramPaths.h"

namespace {

using mosa::VString;
namespace fs = std::filesystem;

// The interprocess variables of a fake language context.
struct FakeContext {
  std::map<std::u16string, int32_t> variables;
};

bool ReadFakeVariable(VDBLanguageContext* context, const VString& name, int32_t& out) {
  auto* fake = reinterpret_cast<FakeContext*>(context);
  auto it = fake->variables.find(std::u16string(name.View()));
  if (it == fake->variables.end()) return false;
  out = it->second;
  return true;
}

std::string Xliff(const char* language, const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                     "<file original=\"zkapp\" source-language=\"en-US\" target-language=\"") +
         language + "\" datatype=\"plaintext\"><body>\n" + body + "</body></file></xliff>\n";
}

std::string Unit(const char* resname, const char* text) {
  return std::string("<trans-unit id=\"") + resname + "\" resname=\"" + resname + "\"><source>x</source><target>" +
         text + "</target></trans-unit>\n";
}

class ZkLocalizationManagerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(Path("Resources/en.lproj"));
    fs::create_directories(Path("Resources/fr.lproj"));
    WriteFile(Path("Resources/en.lproj/zkapp.xlf"),
              Xliff("en-US", "<group restype=\"x-zk-strsharp\" resname=\"12\">" + Unit("4", "twelve four") +
                                 "</group><group restype=\"x-zk-strsharp\" resname=\"-7\">" + Unit("2", "minus seven two") +
                                 "</group><group restype=\"x-zk-keys\">" + Unit("Hello", "Hello") +
                                 Unit("a,b", "comma key") + Unit("Customers#}[{@Input#}[{@bOK", "Customer OK") +
                                 Unit("[ProjectForm]#}[{@Input#}[{@bOK", "Project OK") + "</group>"));
    WriteFile(Path("Resources/fr.lproj/zkapp.xlf"),
              Xliff("fr-FR", "<group restype=\"x-zk-keys\">" + Unit("Hello", "Bonjour") + "</group>"));
    WriteFile(Path("Resources/en.lproj/Help.htm"), "help");
    fChainFile = CreateResourceFile(u"app.rsrc");
    ResFileRefNum saved = CurResFile();
    UseResFile(fChainFile);
    std::string list("\2\0\7classic\0", 11);  // count in native order
    Handle h = NewHandle(Size(list.size()));
    std::memcpy(*h, list.data(), list.size());
    AddResource(h, MacFourCC("STR#"), 500, nullptr);
    UseResFile(saved);
    fChain = new VResourceChain();
    fChain->AddResFile(fChainFile, true);
    fFolder = new mosa::VFolder(mosa::VFilePath(Path("Resources"), true));
    fManager = VZkLocalizationManager::Create(fChain, 1033, fFolder);
    SetInterprocessLongReader(ReadFakeVariable);
  }
  void TearDown() override {
    InstallApplicationLocalizationManager(nullptr);
    SetInterprocessLongReader(nullptr);
    mosa::ReleaseRefCountable(&fManager);
    mosa::ReleaseRefCountable(&fChain);
    mosa::ReleaseRefCountable(&fFolder);
    TempFolderTest::TearDown();
  }
  std::string Localize(const char* source, const std::vector<VString>* names = nullptr,
                       FakeContext* context = nullptr, bool* found = nullptr) {
    VString out("previous");
    bool ok = fManager->LocalizeString(VString(source), names, reinterpret_cast<VDBLanguageContext*>(context), out);
    if (found != nullptr) *found = ok;
    return out.ToUTF8();
  }
  ResFileRefNum fChainFile = -1;
  VResourceChain* fChain = nullptr;
  mosa::VFolder* fFolder = nullptr;
  VZkLocalizationManager* fManager = nullptr;
};

TEST_F(ZkLocalizationManagerTest, ReferenceTextsAsOneTable) {
  ASSERT_NE(fManager, nullptr);
  FakeContext context{{{u"vList", 12}, {u"vItem", 4}}};
  const std::vector<VString> customer = {VString("bOK"), VString("Input"), VString("Customers")};
  const std::vector<VString> project = {VString("bOK"), VString("Input")};
  const std::vector<VString> noForm = {VString("bOK"), VString("")};
  struct Case {
    const char* source;
    const std::vector<VString>* names;
    FakeContext* context;
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {": 12 , 4 ", nullptr, nullptr, "twelve four", true},   // spaces around the numbers
      {":12,4", nullptr, nullptr, "twelve four", true},
      {":-7,2", nullptr, nullptr, "minus seven two", true},   // a negative list is allowed
      {":12,-4", nullptr, nullptr, ":12,-4", false},          // a negative item is not
      {":0,4", nullptr, nullptr, ":0,4", false},              // list 0: no reference, source copied
      {":12,0", nullptr, nullptr, ":12,0", false},
      {":12,9", nullptr, nullptr, ":12,9", false},            // a reference to nothing: source copied
      {":500,1", nullptr, nullptr, "classic", true},          // the classic list of the chain
      {":500,2", nullptr, nullptr, ":500,2", false},          // its empty item counts as missing
      {":\u25CAvList,\u25CAvItem", nullptr, &context, "twelve four", true},
      {":<>vList,<>vItem", nullptr, &context, "twelve four", true},
      {":<>vList,<>vItem", nullptr, nullptr, ":<>vList,<>vItem", false},  // no context: both 0
      {":<>missing,<>vItem", nullptr, &context, ":<>missing,<>vItem", false},
      {":xliff:Hello", nullptr, nullptr, "Hello", true},
      {":XLIFF:Hello", nullptr, nullptr, "Hello", true},      // the prefix in any case
      {":xliff:a,b", nullptr, nullptr, "comma key", true},    // a comma belongs to the key
      {":xliff:", nullptr, nullptr, ":xliff:", false},        // the prefix alone is no reference
      {":xliff:Nope", nullptr, nullptr, ":xliff:Nope", false},
      {"OK", &customer, nullptr, "Customer OK", true},        // table, form, object
      {"OK", &project, nullptr, "Project OK", true},          // a project form
      {"OK", &noForm, nullptr, "OK", false},
      {"plain", nullptr, nullptr, "plain", false},
      {"", nullptr, nullptr, "", false},
  };
  for (const Case& c : cases) {
    bool found = false;
    EXPECT_EQ(Localize(c.source, c.names, c.context, &found), c.text) << c.source;
    EXPECT_EQ(found, c.found) << c.source;
  }
  EXPECT_EQ(VZkLocalizationManager::MakeFormObjectKey(VString(""), VString("F"), VString("o")).ToUTF8(),
            "[ProjectForm]#}[{@F#}[{@o");
}

TEST_F(ZkLocalizationManagerTest, InstalledManagerServesTheProgramWideFunctions) {
  InstallApplicationLocalizationManager(fManager);
  EXPECT_EQ(GetApplicationLanguage(), 1033);
  VString out("held before");
  oldmosa::GetLocalizedSTRString(500, 2, out);  // empty classic item: missing
  EXPECT_EQ(out.ToUTF8(), "STR# 500,2");
  out = VString("held before");
  oldmosa::GetLocalizedSTRString(306, 99, out);
  EXPECT_EQ(out.ToUTF8(), "STR# 306,99");
  oldmosa::GetLocalizedSTRString(12, 4, out);
  EXPECT_EQ(out.ToUTF8(), "twelve four");
  EXPECT_EQ(oldmosa::LocalizeXliffKey(VString("Hello")).ToUTF8(), "Hello");
  EXPECT_EQ(oldmosa::LocalizeXliffKey(VString("Unknown")).ToUTF8(), ":xliff:Unknown");
  uint8_t text[256];
  oldmosa::GetIndexedPString(text, 500, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "classic");
  InstallApplicationLocalizationManager(nullptr);
  EXPECT_EQ(GetApplicationLanguage(), -2);
  VString filled("Open {name} now");
  FillPlaceholder(filled, "name", VString("Base"));
  EXPECT_EQ(filled.ToUTF8(), "Open Base now");
  FillPlaceholder(filled, nullptr, VString("x"));
  EXPECT_EQ(filled.ToUTF8(), "Open Base now");
}

TEST_F(ZkLocalizationManagerTest, SecondaryLanguageComesAndGoes) {
  VString out;
  EXPECT_EQ(VZkLocalizationManager::Create(fChain, -2, fFolder), nullptr);
  ASSERT_TRUE(fManager->SetLanguage(1036));
  EXPECT_EQ(fManager->GetLocalizationLanguage(), 1036);
  ASSERT_TRUE(fManager->LocalizeStringWithKey(VString("Hello"), out));
  EXPECT_EQ(out.ToUTF8(), "Bonjour");
  ASSERT_TRUE(fManager->LocalizeSTRSharp(12, 4, out));  // the main localiser behind it
  EXPECT_EQ(out.ToUTF8(), "twelve four");
  EXPECT_TRUE(fManager->SetLanguage(1036));    // the same: nothing changes
  EXPECT_FALSE(fManager->SetLanguage(1031));   // no German folders: the French one stays
  EXPECT_EQ(fManager->GetLocalizationLanguage(), 1036);
  ASSERT_TRUE(fManager->LocalizeStringWithKey(VString("Hello"), out));
  EXPECT_EQ(out.ToUTF8(), "Bonjour");
  EXPECT_TRUE(fManager->SetLanguage(1033));    // the base language drops the secondary
  EXPECT_EQ(fManager->GetLocalizationLanguage(), 1033);
  ASSERT_TRUE(fManager->LocalizeStringWithKey(VString("Hello"), out));
  EXPECT_EQ(out.ToUTF8(), "Hello");
  mosa::VFile* help = fManager->RetainLocalizedFile(VString("Help.htm"));
  ASSERT_NE(help, nullptr);
  EXPECT_NE(help->GetPath().GetPosixPath().find("en.lproj"), std::string::npos);
  help->Release();
  EXPECT_EQ(fManager->RetainLocalizedFile(VString("Missing.htm")), nullptr);
  std::vector<VString> list;
  ASSERT_TRUE(fManager->GetSTRSharpList(500, list));  // from the classic list
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ToUTF8(), "classic");
}

TEST_F(ZkLocalizationManagerTest, ChoosingLanguages) {
  std::string saved = uloc_getDefault();
  UErrorCode e = U_ZERO_ERROR;
  uloc_setDefault("de_DE", &e);
  mosa::VFolder plain(mosa::VFilePath(dir_, true));  // no ".lproj" inside
  mosa::DialectCode d = 0;
  EXPECT_TRUE(VZkLocalizationManager::ChooseLanguage(&plain, 3084, d));
  EXPECT_EQ(d, 3084);  // the requested one, files or not
  EXPECT_TRUE(VZkLocalizationManager::ChooseLanguage(&plain, -2, d));
  EXPECT_EQ(d, 1031);  // the user's language ICU maps
  EXPECT_TRUE(VZkLocalizationManager::ChooseLanguage(nullptr, -2, d));
  EXPECT_EQ(d, 1031);
  uloc_setDefault("qaa", &e);  // a language without a dialect code
  EXPECT_TRUE(VZkLocalizationManager::ChooseLanguage(&plain, -2, d));
  EXPECT_EQ(d, 1033);
  // A folder with language folders: the requested dialect when it has folders, else 1033 here.
  EXPECT_TRUE(VZkLocalizationManager::ChooseLanguage(fFolder, 1036, d));
  EXPECT_EQ(d, 1036);
  EXPECT_TRUE(VZkLocalizationManager::ChooseLanguage(fFolder, 1031, d));
  EXPECT_EQ(d, 1033);
  EXPECT_TRUE(VZkLocalizationManager::GetFirstLanguageFolder(d, fFolder));
  EXPECT_EQ(d, 1033);
  // The main bundle's language: the preferred of its ".lproj" folders.
  EXPECT_FALSE(VZkLocalizationManager::GetMainBundleLanguage(d));
  EXPECT_EQ(d, -2);
  fs::create_directories(Path("App.app/Contents/Resources/fr.lproj"));
  CFBundleStandInSetMainBundlePath(Path("App.app").c_str());
  uloc_setDefault("fr_FR", &e);
  EXPECT_TRUE(VZkLocalizationManager::GetMainBundleLanguage(d));
  EXPECT_EQ(d, 1036);
  CFBundleStandInSetMainBundlePath(nullptr);
  uloc_setDefault(saved.c_str(), &e);
}

TEST_F(ZkLocalizationManagerTest, WholeListsIntoArraysAndKeysAsBytes) {
  oldmosa::VArrayString array;
  array.AppendString(oldmosa::VText(), false);
  // List 12 has no item 1 (only item 4): nothing appended, and the array was emptied.
  EXPECT_FALSE(fManager->FillArrayWithSTRSharp(12, array));
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_TRUE(fManager->FillArrayWithSTRSharp(500, array));  // item 1, then the empty item 2 ends it
  ASSERT_EQ(array.GetCount(), 1);
  oldmosa::VText first;
  array.GetString(first, nullptr, 1);
  VString text;
  oldmosa::VStringFromClassicText(first, text);
  EXPECT_EQ(text.ToUTF8(), "classic");

  InstallApplicationLocalizationManager(fManager);
  EXPECT_EQ(oldmosa::LocalizeXliffKeyCString("Hello").ToUTF8(), "Hello");
  EXPECT_EQ(oldmosa::LocalizeXliffKeyCString("Caf\xE9").ToUTF8(), ":xliff:Caf\u00E9");  // each byte one character
  InstallApplicationLocalizationManager(nullptr);
}

TEST_F(ZkLocalizationManagerTest, TheApplicationChainServesTheCoreLists) {
  // Without a manager the core classes read 'STR#' and 'THM#' lists through the chain, whatever
  // the current resource file is: here the current file is older than the chain's, so the
  // Resource Manager's own search from it would not see the chain's lists.
  ResFileRefNum other = CreateResourceFile(u"other.rsrc");
  ResFileRefNum late = CreateResourceFile(u"late.rsrc");
  auto add = [](const std::string& bytes, const char (&type)[5], int16_t id) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, MacFourCC(type), id, nullptr);
  };
  UseResFile(late);
  add(std::string("\0\1\5first", 8), "THM#", 77);
  add(std::string("\0\1\4late", 7), "STR#", 600);
  auto* chain = new VResourceChain();
  chain->AddResFile(late, true);
  UseResFile(other);
  uint8_t text[256];
  oldmosa::GetIndexedPString(text, 600, 1);
  EXPECT_EQ(text[0], 0);  // not found from the current file
  InstallApplicationResourceChain(chain);
  EXPECT_EQ(GetApplicationResourceChain(), chain);
  oldmosa::GetIndexedPString(text, 600, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "late");
  oldmosa::SetPluginRecordProvider([](int32_t n, oldmosa::VPluginResourceRecord* record) {
    record->resFile = -1;
    record->themeListId = 77;
    return n == 1;
  });
  oldmosa::SetPluginHostResFileUser([] {});
  oldmosa::GetPluginThemeName(text, 1, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "first");
  InstallApplicationResourceChain(nullptr);
  EXPECT_EQ(GetApplicationResourceChain(), nullptr);
  oldmosa::GetPluginThemeName(text, 1, 1);
  EXPECT_EQ(text[0], 0);
  oldmosa::SetPluginRecordProvider(nullptr);
  oldmosa::SetPluginHostResFileUser(nullptr);
  chain->Release();  // closes late.rsrc
  UseResFile(other);
  CloseResFile(other);
}

TEST(ApplicationXliff, TheCompiledApplicationFileServesTheManager) {
  auto* folder = new mosa::VFolder(mosa::VFilePath(ZK_APP_RESOURCES_DIR, true));
  mosa::DialectCode d = 0;
  ASSERT_TRUE(VZkLocalizationManager::GetFirstLanguageFolder(d, folder));
  EXPECT_EQ(d, 1033);
  VZkLocalizationManager* manager = VZkLocalizationManager::Create(nullptr, 1033, folder);
  ASSERT_NE(manager, nullptr);
  InstallApplicationLocalizationManager(manager);
  EXPECT_NE(oldmosa::LocalizeXliffKey(VString("CommonYes")).ToUTF8().rfind(":xliff:", 0), 0u);
  VString out;
  oldmosa::GetLocalizedSTRString(149, 1, out);
  EXPECT_NE(out.ToUTF8().rfind("STR# ", 0), 0u);
  std::vector<VString> methods;
  EXPECT_TRUE(manager->GetOrderedStringsOfGroup(VString("DatabaseMethodNames"), methods));
  EXPECT_EQ(methods.size(), 14u);
  InstallApplicationLocalizationManager(nullptr);
  manager->Release();
  folder->Release();
}

}  // namespace
