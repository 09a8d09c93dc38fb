// The framework localiser: XLIFF look-ups, languages, precedence, groups, folder updates,
// the dialect mapping and the parser's refusal of external entities.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/mosa/core/VIntlMgr.h"
#include "platform/mosa/xml/VLocalizationManager.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

using mosa::STRSharpCodes;
using mosa::VFile;
using mosa::VFilePath;
using mosa::VFolder;
using mosa::VLocalizationManager;
using mosa::VString;
namespace fs = std::filesystem;

VFilePath DataFolder() { return VFilePath(std::string(ZK_TEST_SOURCE_DIR) + "/Localization", true); }

VFile DataFile(const char* name) {
  VFilePath p = DataFolder();
  return VFile(p.ToSubFile(VString(name)));
}

VString ObjectKey(const char* form, const char* object) {
  VString key("[Table1]");
  key.AppendString(VString(L"#}[{@")).AppendCString(form).AppendString(VString(L"#}[{@")).AppendCString(object);
  return key;
}

std::string Utf8(const VString& s) { return s.ToUTF8(); }

class LocalizationManagerTest : public ::testing::Test {
 protected:
  mosa::VRefPtr<VLocalizationManager> fFrench{new VLocalizationManager(1036)};
  mosa::VRefPtr<VLocalizationManager> fEnglish{new VLocalizationManager(1033)};
};

TEST_F(LocalizationManagerTest, KeysObjectKeysAndListItemsOfTheFrenchFile) {
  VFile file = DataFile("tests.xlf");
  ASSERT_EQ(fFrench->LoadFile(&file), mosa::VE_OK);
  struct KeyCase {
    VString key;
    const char* text;  // null: not found
  };
  const KeyCase keys[] = {
      {VString("object1"), "A propos de..."},
      {VString("object2"), "Nom du programme :"},
      {VString("A great resname"), "Un produit de base de données"},
      {VString("Object1"), nullptr},  // keys are case-sensitive
      {ObjectKey("Form 7", "My great object"), "Le texte de mon super objet!"},
      {ObjectKey("Form 7", "Cool Textfield"), "Ce champ texte pierres!"},
      {ObjectKey("Form 15", "Last Object"), "Dernier objet de cette table"},
      {ObjectKey("Form 15", "Garbage$^$`ù$^$^"), nullptr},
  };
  for (const KeyCase& c : keys) {
    VString out;
    bool found = fFrench->LocalizeStringWithKey(c.key, out);
    EXPECT_EQ(found, c.text != nullptr) << Utf8(c.key);
    if (c.text != nullptr) {
      EXPECT_EQ(Utf8(out), c.text);
    }
  }
  struct ListCase {
    int32_t list, item;
    const char* text;
  };
  const ListCase items[] = {{1001, 1, "A propos de..."},         {1001, 2, "Informations sur le programme"},
                            {1001, 3, "Nom du programme :"},     {1001, 50, "http://www.example.fr"},
                            {1001, 0, nullptr},                  {1001, -100, nullptr},
                            {-1001, 1, nullptr},                 {0, 0, nullptr},
                            {1001, 4, nullptr}};
  for (const ListCase& c : items) {
    VString out;
    bool found = fFrench->LocalizeStringWithSTRSharpCodes(STRSharpCodes(c.list, c.item), out);
    EXPECT_EQ(found, c.text != nullptr) << c.list << "," << c.item;
    if (c.text != nullptr) {
      EXPECT_EQ(Utf8(out), c.text);
    }
  }
  std::vector<VString> all;
  ASSERT_TRUE(fFrench->LocalizeGroupOfStringsWithAStrSharpID(1001, all));
  ASSERT_EQ(all.size(), 50u);
  EXPECT_TRUE(all[3].IsEmpty());
  EXPECT_EQ(Utf8(all[49]), "http://www.example.fr");
}

TEST_F(LocalizationManagerTest, AFileOfAnotherLanguageLoadsAndServesNothing) {
  VFile file = DataFile("tests.xlf");
  ASSERT_EQ(fEnglish->LoadFile(&file), mosa::VE_OK);
  VString out;
  EXPECT_FALSE(fEnglish->LocalizeStringWithKey(VString("object1"), out));
  EXPECT_FALSE(fEnglish->LocalizeStringWithSTRSharpCodes(STRSharpCodes(1001, 1), out));
  EXPECT_FALSE(fEnglish->LocalizeStringWithKey(ObjectKey("Form 7", "My great object"), out));
}

TEST_F(LocalizationManagerTest, OwnDialectAnswersBeforeTheRegionalVariantWhateverTheLoadOrder) {
  VFile french = DataFile("tests.xlf"), canadian = DataFile("testsCA.xlf");
  // Canadian first: the French file still answers the entries both hold.
  ASSERT_EQ(fFrench->LoadFile(&canadian), mosa::VE_OK);
  ASSERT_EQ(fFrench->LoadFile(&french), mosa::VE_OK);
  VString out;
  ASSERT_TRUE(fFrench->LocalizeStringWithSTRSharpCodes(STRSharpCodes(1001, 1), out));
  EXPECT_EQ(Utf8(out), "A propos de...");
  ASSERT_TRUE(fFrench->LocalizeStringWithKey(ObjectKey("Form 7", "Another great object"), out));
  EXPECT_EQ(Utf8(out), "Un autre texte!!");
  ASSERT_TRUE(fFrench->LocalizeStringWithKey(ObjectKey("Form 15", "Canadian object"), out));
  EXPECT_EQ(Utf8(out), "Le sirop d'erable c'est crisse de bon taberouech.");
  // A Canadian manager prefers its own file.
  VLocalizationManager canadianManager(3084);
  ASSERT_EQ(canadianManager.LoadFile(&french), mosa::VE_OK);
  ASSERT_EQ(canadianManager.LoadFile(&canadian), mosa::VE_OK);
  ASSERT_TRUE(canadianManager.LocalizeStringWithKey(VString("object1"), out));
  EXPECT_EQ(Utf8(out), "A propos de... (CA)");
  ASSERT_TRUE(canadianManager.LocalizeStringWithKey(VString("object2"), out));
  EXPECT_EQ(Utf8(out), "Nom du programme :");
}

TEST_F(LocalizationManagerTest, OrderedGroupComesBackInItsOrder) {
  VFile file = DataFile("tests.xlf");
  ASSERT_EQ(fFrench->LoadFile(&file), mosa::VE_OK);
  std::vector<VString> texts;
  ASSERT_TRUE(fFrench->GetOrderedStringsOfGroup(VString("UnorderedGroup"), texts));
  std::vector<std::string> got;
  for (const VString& t : texts) got.push_back(Utf8(t));
  EXPECT_EQ(got, (std::vector<std::string>{"Objet X", "Objet 1", "Objet 2", "Object 3", "Objet 5", "Objet 17"}));
  texts.clear();
  EXPECT_FALSE(fFrench->GetOrderedStringsOfGroup(VString("NoSuchGroup"), texts));
}

TEST_F(LocalizationManagerTest, ScannedFolderFollowsFilesAddedAndRemoved) {
  VFilePath folderPath(testing::TempDir() + "loc_autoupdate", true);
  VFolder folder(folderPath);
  if (folder.Exists())
    ASSERT_EQ(folder.DeleteContents(true), mosa::VE_OK);
  else
    ASSERT_EQ(folder.Create(), mosa::VE_OK);
  ASSERT_EQ(fFrench->ScanAndLoadFolder(&folder), mosa::VE_OK);
  VString out;
  EXPECT_FALSE(fFrench->LocalizeStringWithKey(VString("object1"), out));
  ASSERT_EQ(DataFile("tests.xlf").CopyTo(folderPath), mosa::VE_OK);
  EXPECT_TRUE(fFrench->UpdateIfNeeded());
  ASSERT_TRUE(fFrench->LocalizeStringWithKey(VString("object1"), out));
  EXPECT_EQ(Utf8(out), "A propos de...");
  VFile copy(folder, VString("tests.xlf"));
  ASSERT_EQ(copy.Delete(), mosa::VE_OK);
  EXPECT_TRUE(fFrench->UpdateIfNeeded());
  EXPECT_FALSE(fFrench->LocalizeStringWithKey(VString("object1"), out));
  EXPECT_FALSE(fFrench->LocalizeStringWithSTRSharpCodes(STRSharpCodes(1001, 1), out));
  EXPECT_EQ(folder.Delete(true), mosa::VE_OK);
}

TEST_F(LocalizationManagerTest, ExternalEntitiesAndDamagedFilesAreRefused) {
  fs::path dir = fs::path(testing::TempDir()) / "loc_xxe";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "secret.txt") << "TOPSECRET";
  std::ofstream(dir / "xxe.xlf")
      << "<?xml version=\"1.0\"?>\n<!DOCTYPE xliff [<!ENTITY s SYSTEM \"file://" << (dir / "secret.txt").string()
      << "\">]>\n<xliff version=\"1.2\"><file target-language=\"fr-FR\"><body><group restype=\"x-zk-keys\">"
         "<trans-unit id=\"k\" resname=\"k\"><source>x</source><target>&s;</target></trans-unit>"
         "</group></body></file></xliff>\n";
  std::ofstream(dir / "broken.xlf") << "<xliff><file target-language=\"fr-FR\"><body>";
  VFile xxe(VFilePath((dir / "xxe.xlf").string())), broken(VFilePath((dir / "broken.xlf").string()));
  fFrench->LoadFile(&xxe);  // refused or loaded without the entity's text
  VString out;
  if (fFrench->LocalizeStringWithKey(VString("k"), out)) {
    EXPECT_EQ(Utf8(out).find("TOPSECRET"), std::string::npos);
  }
  EXPECT_NE(fFrench->LoadFile(&broken), mosa::VE_OK);
  VFile missing(VFilePath((dir / "missing.xlf").string()));
  EXPECT_EQ(fFrench->LoadFile(&missing), mosa::VE_MOSA_FILE_NOT_FOUND);
  fs::remove_all(dir);
}

TEST(VIntlMgr, DialectCodesOfLanguageNamesAndCodes) {
  struct Case {
    const char* name;
    mosa::DialectCode dialect;
  };
  for (const Case& c : {Case{"en", 1033}, Case{"fr", 1036}, Case{"fr-CA", 3084}, Case{"en-US", 1033},
                        Case{"de", 1031}, Case{"zh-Hans-CN", 2052}, Case{"xx", 0}, Case{"not a code", 0}, Case{"", 0}})
    EXPECT_EQ(mosa::VIntlMgr::GetDialectCodeWithLanguageFolderName(VString(c.name)), c.dialect) << c.name;
  VString code;
  ASSERT_TRUE(mosa::VIntlMgr::GetRFC3066BisLanguageCode(3084, code));
  EXPECT_EQ(Utf8(code), "fr-CA");
  EXPECT_FALSE(mosa::VIntlMgr::GetRFC3066BisLanguageCode(-2, code));
}

TEST(VIntlMgr, LanguageFoldersOfADialectOwnFirstThenRegions) {
  fs::path dir = fs::path(testing::TempDir()) / "loc_folders";
  fs::remove_all(dir);
  for (const char* f : {"fr-CA.lproj", "fr.lproj", "en.lproj", "Images"}) fs::create_directories(dir / f);
  std::ofstream(dir / "fr-CA.lproj" / "help.htm") << "aide";
  std::vector<VFilePath> folders;
  mosa::VIntlMgr::GetLocalizationFoldersWithDialect(1036, VFilePath(dir.string(), true), folders);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(Utf8(folders[0].GetName()), "fr.lproj");
  EXPECT_EQ(Utf8(folders[1].GetName()), "fr-CA.lproj");
  bool hasFolders = false;
  VFile* help = mosa::VIntlMgr::RetainLocalizationFile(VFilePath(dir.string(), true), VString("help.htm"), 1036,
                                                      &hasFolders);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(hasFolders);
  help->Release();
  EXPECT_EQ(mosa::VIntlMgr::RetainLocalizationFile(VFilePath(dir.string(), true), VString("help.htm"), 1031,
                                                   &hasFolders),
            nullptr);
  EXPECT_FALSE(hasFolders);
  // A name that would leave the folder is refused.
  EXPECT_EQ(mosa::VIntlMgr::RetainLocalizationFile(VFilePath(dir.string(), true), VString("../x"), 1036, nullptr),
            nullptr);
  fs::remove_all(dir);
}

}  // namespace
