// The application's own steps: Info.plist keys, the user preferences file, low ports, and
// taking on the user and group of the command line.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <fstream>

#include "app/startup/CommandLine.h"
#include "app/startup/HelperTool.h"
#include "app/startup/InfoPlist.h"
#include "app/startup/VZkApplication.h"
#include "app/tests/AppTestSupport.h"

namespace zkapp::test {
namespace {

class ApplicationTest : public PackageTest {
protected:
  void WritePlist(const std::string& entries) {
    WriteFile(fContents / "Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>");
  }
};

TEST_F(ApplicationTest, BuildInformationOfInfoPlist) {
  {
    WritePlist("<key>CFBundleName</key><string>Zk</string>");
    VZkApplication application;
    EXPECT_TRUE(application.ReadBuildInfoFromInfoPlist());
    EXPECT_FALSE(application.IsBuiltClient());
    EXPECT_EQ(application.GetBuildInfo().currentVersion, 0);
    EXPECT_EQ(application.GetBuildInfo().rangeMin, 0);
    EXPECT_EQ(application.GetBuildInfo().rangeMax, 0);
    EXPECT_TRUE(application.ReadDatabaseOutsidePackage());
    EXPECT_FALSE(application.IsDatabaseOutsidePackage());
    EXPECT_EQ(application.GetShortVersion(), "");
  }
  {
    WritePlist(
        "<key>BuildHardLink</key><string>server.example</string><key>BuildName</key><string>Shop</string>"
        "<key>PublishName</key><string>ShopServer</string><key>BuildCurrentVers</key><integer>7</integer>"
        "<key>BuildRangeVersMin</key><string>3</string><key>BuildRangeVersMax</key><integer>9</integer>"
        "<key>DatabaseOutsidePackage</key><true/><key>CFBundleShortVersionString</key><string>2.1</string>");
    VZkApplication application;
    application.ReadBuildInfoFromInfoPlist();
    application.ReadDatabaseOutsidePackage();
    EXPECT_TRUE(application.IsBuiltClient());
    EXPECT_EQ(application.GetBuildInfo().hardLink, "server.example");
    EXPECT_EQ(application.GetBuildInfo().buildName, "Shop");
    EXPECT_EQ(application.GetBuildInfo().publishName, "ShopServer");
    EXPECT_EQ(application.GetBuildInfo().currentVersion, 7);
    EXPECT_EQ(application.GetBuildInfo().rangeMin, 3);
    EXPECT_EQ(application.GetBuildInfo().rangeMax, 9);
    EXPECT_TRUE(application.IsDatabaseOutsidePackage());
    EXPECT_EQ(application.GetShortVersion(), "2.1");
  }
}

TEST_F(ApplicationTest, WebAreaTrackingAnyCase) {
  struct Case {
    const char* value;
    bool marshals;
  } cases[] = {{"inProcess0", true}, {"INPROCESS0", true}, {"NotInProcess0", false}, {"other", true}};
  for (const Case& c : cases) {
    WritePlist(std::string("<key>WebAreaTracking</key><string>") + c.value + "</string>");
    VZkApplication application;
    application.InitPlatformOptions();
    EXPECT_EQ(VZkApplication::GetMarshalsToMainTask(), c.marshals) << c.value;
  }
}

TEST_F(ApplicationTest, DamagedInfoPlistReadsAsNoKeys) {
  WriteFile(fContents / "Info.plist", "<plist><dict><key>BuildName</key>");
  VInfoPlist plist;
  EXPECT_FALSE(plist.Load(GetInfoPlistPath()));
  VZkApplication application;
  EXPECT_TRUE(application.ReadBuildInfoFromInfoPlist());
  EXPECT_FALSE(application.IsBuiltClient());
}

TEST_F(ApplicationTest, UserPreferencesFileName) {
  VZkApplication application;
  // Without the application's resources: the built-in name.
  mosa::VFile* file = application.RetainUserPreferencesFile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetPath().GetPosixPath(), (fPreferences / "Zk Preferences.ZkPreferences").string());
  EXPECT_TRUE(fs::is_directory(fPreferences));  // made when missing
  file->Release();
}

TEST(HelperToolTest, LowPortsNeedRootTheCapabilityOrALowPortStart) {
  struct Case {
    bool root, capability;
    int32_t start;
    bool may;
  } cases[] = {{true, false, 1024, true}, {false, true, 1024, true}, {false, false, 80, true},
               {false, false, 0, true},   {false, false, 1024, false}};
  for (const Case& c : cases) EXPECT_EQ(MayBindLowPorts(c.root, c.capability, c.start), c.may);
  EXPECT_FALSE(InstallHelperTool());
  int32_t version = -1;
  EXPECT_EQ(GetHelperToolVersion(version), IsHelperToolReady());
  EXPECT_TRUE(version == 0 || version == 3);
}

TEST(HelperToolTest, BindsItselfOrLeavesTheDescriptor) {
  int descriptor = -1;
  // Port 0 of the loopback address: any free port, no privilege needed.
  ASSERT_TRUE(BindLowNumberedPort(INADDR_LOOPBACK, 0, descriptor));
  EXPECT_GE(descriptor, 0);
  close(descriptor);
  // An address that is not this machine's cannot be bound: the descriptor stays.
  descriptor = -1;
  EXPECT_FALSE(BindLowNumberedPort(0xCB007101 /* 203.0.113.1 */, 0, descriptor));
  EXPECT_EQ(descriptor, -1);
}

TEST(PrivilegesTest, RootTakesOnTheUserAndGroupOrTheProgramEnds) {
  EXPECT_TRUE(DropPrivileges(-1, -1));
  if (geteuid() != 0) {
    EXPECT_TRUE(DropPrivileges(65534, 65534));  // not root: nothing to take on
    return;
  }
  // In a child: the change is for good.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool ok = DropPrivileges(65534, 65534);
    gid_t groups[4];
    const int count = getgroups(4, groups);
    const bool dropped = getuid() == 65534 && geteuid() == 65534 && getgid() == 65534 && count == 1 &&
                         groups[0] == 65534 && setuid(0) != 0;
    _exit(ok && dropped ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zkapp::test

namespace zkapp::test {
namespace {

// A built application whose database lies outside its package: the first start of a version
// copies the package's database and user data out and writes the start-up link; later starts
// read it; updating the link never keeps a password an older link held.
TEST_F(ApplicationTest, StartupLinkOfADatabaseOutsideThePackage) {
  const fs::path appData = fRoot / "appdata";
  mosa::VProcess::SetProductSystemFolderPath(6, appData.string() + "/");
  WritePlist(
      "<key>CFBundleName</key><string>Shop</string><key>DatabaseOutsidePackage</key><true/>"
      "<key>CFBundleShortVersionString</key><string>2.1</string>");
  WriteFile(fContents / "Database" / "Shop.ZkB", "structure");
  WriteFile(fContents / "UserData" / "Shop.ZkD", "data");
  const fs::path application = appData / "Shop";
  const std::string structure = (application / "2.1" / "Database" / "Shop.ZkB").string();
  const std::string data = (application / "UserData" / "Shop.ZkD").string();
  {
    VZkApplication first;
    ASSERT_TRUE(first.ReadDatabaseOutsidePackage());
    ASSERT_TRUE(first.IsDatabaseOutsidePackage());
    EXPECT_TRUE(first.ReadStartupLink());
    EXPECT_EQ(first.GetStartupLinkPath(), (application / "startup.zklink").string());
    EXPECT_EQ(first.GetStartupStructurePath(), structure);
    EXPECT_EQ(first.GetStartupDataPath(), data);
    EXPECT_TRUE(fs::exists(structure));
    EXPECT_TRUE(fs::exists(data));
  }
  // An older link that held a password and a digest.
  {
    std::ifstream in(application / "startup.zklink");
    std::string xml((std::istreambuf_iterator<char>(in)), {});
    const size_t root = xml.find("<database_shortcut");
    ASSERT_NE(root, std::string::npos);
    xml.insert(root + std::strlen("<database_shortcut"), " password=\"s3cret\" md5_password=\"0123abcd\"");
    std::ofstream(application / "startup.zklink") << xml;
  }
  {
    VZkApplication again;
    ASSERT_TRUE(again.ReadDatabaseOutsidePackage());
    EXPECT_TRUE(again.ReadStartupLink());
    EXPECT_EQ(again.GetStartupStructurePath(), structure);
    EXPECT_EQ(again.GetStartupDataPath(), data);
    const std::string moved = (fRoot / "Moved.ZkD").string();
    again.UpdateStartupLink(mosa::VFilePath(moved), false);
    EXPECT_EQ(again.GetStartupDataPath(), moved);
    EXPECT_EQ(again.GetStartupStructurePath(), structure);
  }
  std::ifstream in(application / "startup.zklink");
  const std::string xml((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(xml.find("Moved.ZkD"), std::string::npos);
  EXPECT_EQ(xml.find("password"), std::string::npos);
  EXPECT_EQ(xml.find("s3cret"), std::string::npos);
  mosa::VProcess::SetProductSystemFolderPath(6, "");
}

}  // namespace
}  // namespace zkapp::test
