// Built-in check of the program's own state: the internal dialog database and the open
// application database exist and each has a localisation manager.
#include <cppunit/TestFixture.h>
#include <cppunit/extensions/HelperMacros.h>

#include "app/database/VZkDatabase_application.h"
#include "app/selftests/SelfTestFrame.h"
#include "database/VZkDatabase.h"

extern const int kLocalizationZkSuiteLinked = 1;

class LocalizationZkTests : public CppUnit::TestFixture {
  CPPUNIT_TEST_SUITE(LocalizationZkTests);
  CPPUNIT_TEST(testNullity);
  CPPUNIT_TEST_SUITE_END();

public:
  void setUp() override {}
  void tearDown() override {}

  void testNullity() {
    // Named after the shell's two databases, as the failure texts show them.
    oldmosa::VZkDatabase* gDatabase_dialzk = oldmosa::GetDialogDatabase();
    oldmosa::VZkDatabase* gDatabase_application = GetCurrentApplicationDatabase();
    CPPUNIT_ASSERT_MESSAGE("The database of Zk should not be NULL", gDatabase_dialzk != NULL);
    CPPUNIT_ASSERT_MESSAGE("The localization manager of Zk should not be NULL",
                           gDatabase_dialzk->GetLocalizationManager() != NULL);
    CPPUNIT_ASSERT_MESSAGE("The application database sould not be NULL", gDatabase_application != NULL);
    CPPUNIT_ASSERT_MESSAGE("The localization manager of the application database sould not be NULL",
                           gDatabase_application->GetLocalizationManager() != NULL);
  }
};

CPPUNIT_REGISTRY_ADD("LocalizationZkTests", "LocalizationTests");
CPPUNIT_TEST_SUITE_NAMED_REGISTRATION(LocalizationZkTests, "LocalizationZkTests");
