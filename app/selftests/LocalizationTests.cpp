// Built-in suite of the localisation manager: look-ups by key, STR# codes and object keys, the
// language of a file, precedence, ordered groups and the automatic update of a scanned folder.
// Its data is the package's test-data folder "Localization".
#include <cppunit/TestFixture.h>
#include <cppunit/TestAssert.h>
#include <cppunit/extensions/HelperMacros.h>

#include <vector>

#include "app/selftests/SelfTestFrame.h"
#include "platform/mosa/core/ILocalizer.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/xml/VLocalizationManager.h"

extern const int kLocalizationSuiteLinked = 1;

namespace {

// The object-key separator between the table part, the form name and the object name.
const wchar_t* const kObjectKeySeparator = L"#}[{@";

mosa::VString ObjectKey(const char* form, const char* object) {
  mosa::VString key("[Table1]");
  key.AppendString(mosa::VString(kObjectKeySeparator));
  key.AppendCString(form);
  key.AppendString(mosa::VString(kObjectKeySeparator));
  key.AppendCString(object);
  return key;
}

// The web address of STR# (1001, 50) and the phrase of "A great resname" in the test data.
const char* const kTestDataAddress = "http://www.example.fr";
const char* const kTestDataPhrase = "Un produit de base de données";

}  // namespace

class LocalizationTests : public CppUnit::TestFixture {
  CPPUNIT_TEST_SUITE(LocalizationTests);
  CPPUNIT_TEST(testFileLoading);
  CPPUNIT_TEST(testXLFOOSyntax);
  CPPUNIT_TEST(testXLFXLIFFSyntax);
  CPPUNIT_TEST(testXLFStrSharpSyntax);
  CPPUNIT_TEST(testReadPriorities);
  CPPUNIT_TEST(testLanguages);
  CPPUNIT_TEST(testAutomaticUpdate);
  CPPUNIT_TEST(testGroups);
  CPPUNIT_TEST_SUITE_END();

public:
  void setUp() override {
    localizationManagerFrancais = new mosa::VLocalizationManager(1036);
    localizationManagerEnglish = new mosa::VLocalizationManager(1033);
    resourcesFolder = RetainTestDataFolder(mosa::VString("Localization"));
  }

  void tearDown() override {
    Release(localizationManagerFrancais);
    Release(localizationManagerEnglish);
    Release(resourcesFolder);
  }

  void testFileLoading() {
    if (resourcesFolder == nullptr) CPPUNIT_FAIL("Resources folder doesn't exist");
    Held<mosa::VFile> frenchXLFTestFile(File("tests.xlf"));
    CPPUNIT_ASSERT(frenchXLFTestFile->Exists());
    CPPUNIT_ASSERT_NO_THROW(localizationManagerFrancais->LoadFile(frenchXLFTestFile, false));
  }

  void testXLFOOSyntax() {
    if (resourcesFolder == nullptr) CPPUNIT_FAIL("Resources folder doesn't exist");
    Held<mosa::VFile> frenchXLFTestFile(File("tests.xlf"));
    CPPUNIT_ASSERT_MESSAGE("tests.xlf coulnd't be loaded",
                           localizationManagerFrancais->LoadFile(frenchXLFTestFile, false) == mosa::VE_OK);
    const mosa::VString greatObjectKey = ObjectKey("Form 7", "My great object");
    const mosa::VString anotherGreatObjectKey = ObjectKey("Form 7", "Another great object");
    const mosa::VString coolTextFieldKey = ObjectKey("Form 7", "Cool Textfield");
    const mosa::VString niceObjectKey = ObjectKey("Form 7", "Nice Object");
    const mosa::VString lastObjectKey = ObjectKey("Form 15", "Last Object");
    const mosa::VString wrongObjectKey = ObjectKey("Form 15", "Garbage$^$`ù$^$^");
    mosa::VString localizedString;

    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(greatObjectKey, localizedString));
    CPPUNIT_ASSERT(localizedString == "Le texte de mon super objet!");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(anotherGreatObjectKey, localizedString));
    CPPUNIT_ASSERT(localizedString == "Un autre texte!!");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(coolTextFieldKey, localizedString));
    CPPUNIT_ASSERT(localizedString == "Ce champ texte pierres!");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(niceObjectKey, localizedString));
    CPPUNIT_ASSERT(localizedString == "Texte a traduire");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(lastObjectKey, localizedString));
    CPPUNIT_ASSERT(localizedString == "Dernier objet de cette table");
    localizedString.Clear();
    CPPUNIT_ASSERT_ASSERTION_FAIL_MESSAGE(
        "This key shouldn't exist and thus shouldn't be found",
        CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(wrongObjectKey, localizedString)));
  }

  void testXLFXLIFFSyntax() {
    if (resourcesFolder == nullptr) CPPUNIT_FAIL("Resources folder doesn't exist");
    Held<mosa::VFile> frenchXLFTestFile(File("tests.xlf"));
    CPPUNIT_ASSERT_MESSAGE("tests.xlf coulnd't be loaded",
                           localizationManagerFrancais->LoadFile(frenchXLFTestFile, false) == mosa::VE_OK);
    mosa::VString localizedString;

    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(mosa::VString("object1"), localizedString));
    CPPUNIT_ASSERT(localizedString == "A propos de...");
    localizedString.Clear();
    CPPUNIT_ASSERT_ASSERTION_FAIL_MESSAGE(
        "The localization manager is not case sensitive though it should be",
        CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(mosa::VString("Object1"), localizedString)));
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(mosa::VString("object2"), localizedString));
    CPPUNIT_ASSERT_ASSERTION_FAIL(CPPUNIT_ASSERT(localizedString == "Informations sur le programme"));
    CPPUNIT_ASSERT(localizedString == "Nom du programme :");
    localizedString.Clear();
    CPPUNIT_ASSERT(
        localizationManagerFrancais->LocalizeStringWithKey(mosa::VString("A great resname"), localizedString));
    CPPUNIT_ASSERT_ASSERTION_FAIL(CPPUNIT_ASSERT(localizedString == "Informations sur le volume"));
    CPPUNIT_ASSERT(localizedString == kTestDataPhrase);
  }

  void testXLFStrSharpSyntax() {
    if (resourcesFolder == nullptr) CPPUNIT_FAIL("Resources folder doesn't exist");
    Held<mosa::VFile> frenchXLFTestFile(File("tests.xlf"));
    CPPUNIT_ASSERT_MESSAGE("tests.xlf coulnd't be loaded",
                           localizationManagerFrancais->LoadFile(frenchXLFTestFile, false) == mosa::VE_OK);
    mosa::VString localizedString;

    localizedString.Clear();
    CPPUNIT_ASSERT(
        localizationManagerFrancais->LocalizeStringWithSTRSharpCodes(mosa::STRSharpCodes(1001, 1), localizedString));
    CPPUNIT_ASSERT(localizedString == "A propos de...");
    localizedString.Clear();
    CPPUNIT_ASSERT(
        localizationManagerFrancais->LocalizeStringWithSTRSharpCodes(mosa::STRSharpCodes(1001, 2), localizedString));
    CPPUNIT_ASSERT(localizedString == "Informations sur le programme");
    localizedString.Clear();
    CPPUNIT_ASSERT(
        localizationManagerFrancais->LocalizeStringWithSTRSharpCodes(mosa::STRSharpCodes(1001, 3), localizedString));
    CPPUNIT_ASSERT(localizedString == "Nom du programme :");
    localizedString.Clear();
    CPPUNIT_ASSERT(
        localizationManagerFrancais->LocalizeStringWithSTRSharpCodes(mosa::STRSharpCodes(1001, 50), localizedString));
    CPPUNIT_ASSERT(localizedString == kTestDataAddress);
    const mosa::STRSharpCodes missing[] = {{1001, 0}, {1001, -100}, {-1001, 1}, {0, 0}};
    for (const mosa::STRSharpCodes& codes : missing) {
      localizedString.Clear();
      CPPUNIT_ASSERT_ASSERTION_FAIL_MESSAGE(
          "This STR# code should not exist",
          CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithSTRSharpCodes(codes, localizedString)));
    }
  }

  void testReadPriorities() {
    if (resourcesFolder == nullptr) CPPUNIT_FAIL("Resources folder doesn't exist");
    Held<mosa::VFile> frenchXLFTestFile(File("tests.xlf"));
    Held<mosa::VFile> canadianXLFTestFile(File("testsCA.xlf"));
    CPPUNIT_ASSERT_MESSAGE("tests.xlf coulnd't be loaded",
                           localizationManagerFrancais->LoadFile(frenchXLFTestFile, false) == mosa::VE_OK);
    CPPUNIT_ASSERT_MESSAGE("testsCA.xlf coulnd't be loaded",
                           localizationManagerFrancais->LoadFile(canadianXLFTestFile, false) == mosa::VE_OK);
    const mosa::VString greatObjectKey = ObjectKey("Form 7", "My great object");
    const mosa::VString anotherGreatObjectKey = ObjectKey("Form 7", "Another great object");
    const mosa::VString canadianObjectKey = ObjectKey("Form 15", "Canadian object");
    mosa::VString localizedString;

    localizedString.Clear();
    CPPUNIT_ASSERT(
        localizationManagerFrancais->LocalizeStringWithSTRSharpCodes(mosa::STRSharpCodes(1001, 1), localizedString));
    CPPUNIT_ASSERT_ASSERTION_FAIL(CPPUNIT_ASSERT(localizedString == "A propos de... (CA)"));
    CPPUNIT_ASSERT(localizedString == "A propos de...");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(mosa::VString("object1"), localizedString));
    CPPUNIT_ASSERT_ASSERTION_FAIL(CPPUNIT_ASSERT(localizedString == "A propos de... (CA)"));
    CPPUNIT_ASSERT(localizedString == "A propos de...");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(greatObjectKey, localizedString));
    CPPUNIT_ASSERT_ASSERTION_FAIL_MESSAGE("The translation should not be canadian french",
                                          CPPUNIT_ASSERT(localizedString == "Le texte de mon super objet! Calice!"));
    CPPUNIT_ASSERT(localizedString == "Le texte de mon super objet!");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(anotherGreatObjectKey, localizedString));
    CPPUNIT_ASSERT_ASSERTION_FAIL_MESSAGE("The translation should not be canadian french",
                                          CPPUNIT_ASSERT(localizedString == "Un autre texte!! (mais du quebec)"));
    CPPUNIT_ASSERT(localizedString == "Un autre texte!!");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(canadianObjectKey, localizedString));
    CPPUNIT_ASSERT(localizedString == "Le sirop d'erable c'est crisse de bon taberouech.");
  }

  void testLanguages() {
    if (resourcesFolder == nullptr) CPPUNIT_FAIL("Resources folder doesn't exist");
    Held<mosa::VFile> frenchXLFTestFile(File("tests.xlf"));
    CPPUNIT_ASSERT_MESSAGE("tests.xlf coulnd't be loaded",
                           localizationManagerEnglish->LoadFile(frenchXLFTestFile, false) == mosa::VE_OK);
    AssertNothingServed(localizationManagerEnglish);
  }

  void testAutomaticUpdate() {
    if (resourcesFolder == nullptr) CPPUNIT_FAIL("Resources folder doesn't exist");
    mosa::VFilePath autoUpdatePath = resourcesFolder->GetPath();
    autoUpdatePath.ToSubFolder(mosa::VString("AutoUpdate"));
    Held<mosa::VFolder> autoUpdateFolder(new mosa::VFolder(autoUpdatePath));
    if (autoUpdateFolder->Exists())
      autoUpdateFolder->DeleteContents(true);
    else
      autoUpdateFolder->Create();
    CPPUNIT_ASSERT(localizationManagerFrancais->ScanAndLoadFolder(autoUpdateFolder, false) == mosa::VE_OK);
    AssertNothingServed(localizationManagerFrancais);

    Held<mosa::VFile> frenchXLFTestFile(File("tests.xlf"));
    frenchXLFTestFile->CopyTo(autoUpdatePath, nullptr, 0);
    localizationManagerFrancais->UpdateIfNeeded();
    mosa::VString localizedString;
    localizedString.Clear();
    CPPUNIT_ASSERT(
        localizationManagerFrancais->LocalizeStringWithSTRSharpCodes(mosa::STRSharpCodes(1001, 1), localizedString));
    CPPUNIT_ASSERT(localizedString == "A propos de...");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(mosa::VString("object1"), localizedString));
    CPPUNIT_ASSERT(localizedString == "A propos de...");
    localizedString.Clear();
    CPPUNIT_ASSERT(localizationManagerFrancais->LocalizeStringWithKey(ObjectKey("Form 7", "My great object"),
                                                                       localizedString));
    CPPUNIT_ASSERT(localizedString == "Le texte de mon super objet!");

    if (autoUpdateFolder->Exists()) {
      mosa::VFilePath copyPath = autoUpdatePath;
      copyPath.ToSubFile(mosa::VString("tests.xlf"));
      mosa::VFile copy(copyPath);
      copy.Delete();
    }
    localizationManagerFrancais->UpdateIfNeeded();
    AssertNothingServed(localizationManagerFrancais);
    autoUpdateFolder->Delete(true);
  }

  void testGroups() {
    if (resourcesFolder == nullptr) CPPUNIT_FAIL("Resources folder doesn't exist");
    Held<mosa::VFile> frenchXLFTestFile(File("tests.xlf"));
    CPPUNIT_ASSERT_MESSAGE("tests.xlf coulnd't be loaded",
                           localizationManagerFrancais->LoadFile(frenchXLFTestFile, false) == mosa::VE_OK);
    std::vector<mosa::VString> strings;
    localizationManagerFrancais->GetOrderedStringsOfGroup(mosa::VString("UnorderedGroup"), strings);
    CPPUNIT_ASSERT(strings.size() >= 6);
    mosa::VString localizedString;
    localizedString = strings[0];
    CPPUNIT_ASSERT(localizedString == "Objet X");
    localizedString = strings[1];
    CPPUNIT_ASSERT(localizedString == "Objet 1");
    localizedString = strings[2];
    CPPUNIT_ASSERT(localizedString == "Objet 2");
    localizedString = strings[3];
    CPPUNIT_ASSERT(localizedString == "Object 3");
    localizedString = strings[4];
    CPPUNIT_ASSERT(localizedString == "Objet 5");
    localizedString = strings[5];
    CPPUNIT_ASSERT(localizedString == "Objet 17");
  }

private:
  // A retained object released when the scope ends, also through a failed assertion.
  template <class T>
  class Held {
  public:
    explicit Held(T* object) : fObject(object) {}
    ~Held() {
      if (fObject != nullptr) fObject->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return fObject; }
    operator T*() const { return fObject; }

  private:
    T* fObject;
  };

  template <class T>
  static void Release(T*& member) {
    T* object = member;
    member = nullptr;
    if (object != nullptr) object->Release();
  }

  mosa::VFile* File(const char* name) const {
    mosa::VFilePath path = resourcesFolder->GetPath();
    path.ToSubFile(mosa::VString(name));
    return new mosa::VFile(path);
  }

  // The three look-ups that a manager serving no French entry fails.
  void AssertNothingServed(mosa::VLocalizationManager* manager) {
    const mosa::VString greatObjectKey = ObjectKey("Form 7", "My great object");
    mosa::VString localizedString;
    localizedString.Clear();
    CPPUNIT_ASSERT_ASSERTION_FAIL_MESSAGE(
        "This STR# code should not be translated",
        CPPUNIT_ASSERT(manager->LocalizeStringWithSTRSharpCodes(mosa::STRSharpCodes(1001, 1), localizedString)));
    localizedString.Clear();
    CPPUNIT_ASSERT_ASSERTION_FAIL_MESSAGE(
        "This :xliff: syntax code should not be translated",
        CPPUNIT_ASSERT(manager->LocalizeStringWithKey(mosa::VString("object1"), localizedString)));
    localizedString.Clear();
    CPPUNIT_ASSERT_ASSERTION_FAIL_MESSAGE("This OO syntax code should not be translated",
                                          CPPUNIT_ASSERT(manager->LocalizeStringWithKey(greatObjectKey, localizedString)));
  }

  mosa::VLocalizationManager* localizationManagerFrancais = nullptr;
  mosa::VLocalizationManager* localizationManagerEnglish = nullptr;
  mosa::VFolder* resourcesFolder = nullptr;
};

CPPUNIT_REGISTRY_ADD("LocalizationUnitTests", "LocalizationTests");
CPPUNIT_TEST_SUITE_NAMED_REGISTRATION(LocalizationTests, "LocalizationUnitTests");
