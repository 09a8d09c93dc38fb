// Colon paths <-> POSIX paths: the table of forms, refusals, and round trips.
#include "platform/mac/files/ColonPath.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* colon;
  OSErr err;
  const char* posix;
};

TEST(ColonPath, ColonToPosixTable) {
  const Case cases[] = {
      {"Disk:", noErr, "/"},
      {"Disk", noErr, "/"},
      {"Disk:Users:me:file", noErr, "/Users/me/file"},
      {"Disk:Users:me:", noErr, "/Users/me"},
      {"Disk:a/b:c", noErr, "/a:b/c"},           // '/' in a name is ':' on the host
      {"Disk:caf\xc3\xa9:\xe6\x97\xa5", noErr, "/caf\xc3\xa9/\xe6\x97\xa5"},
      {"Disk:a:b::c", noErr, "/a/c"},           // "::" climbs one folder
      {"Disk:a:b:::c", noErr, "/c"},
      {"Disk:a::", noErr, "/"},
      {":Sub:File", noErr, "Sub/File"},
      {":", noErr, "."},
      {"name", noErr, "name"},                  // bare name: in the working folder
      {"Disk::", bdNamErr, nullptr},            // above the root
      {"Disk:a:::", bdNamErr, nullptr},
      {"::x", bdNamErr, nullptr},               // above a relative start
      {":a:::x", bdNamErr, nullptr},
      {"Disk:..:etc", bdNamErr, nullptr},       // host names that climb are refused
      {"Disk:a:.", bdNamErr, nullptr},
      {":..", bdNamErr, nullptr},
      {"..", bdNamErr, nullptr},
      {"", bdNamErr, nullptr},
      {"Other:x", nsvErr, nullptr},
      {"disk:x", nsvErr, nullptr},
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(MacColonToPOSIXPath(c.colon, &out), c.err) << c.colon;
    EXPECT_EQ(out, c.posix ? c.posix : "unchanged") << c.colon;
  }
  std::string longName(256, 'x');
  std::string out;
  EXPECT_EQ(MacColonToPOSIXPath("Disk:" + longName, &out), bdNamErr);
  EXPECT_EQ(MacColonToPOSIXPath("Disk:" + longName.substr(1), &out), noErr);
  EXPECT_EQ(MacColonToPOSIXPath(std::string("Disk:a\0b", 8), &out), bdNamErr);
}

TEST(ColonPath, PosixToColonTable) {
  struct P {
    const char* posix;
    bool folder;
    OSErr err;
    const char* colon;
  };
  const P cases[] = {
      {"/", false, noErr, "Disk:"},
      {"/", true, noErr, "Disk:"},
      {"/Users/me/file", false, noErr, "Disk:Users:me:file"},
      {"/Users/me", true, noErr, "Disk:Users:me:"},
      {"//Users/./me/", true, noErr, "Disk:Users:me:"},
      {"/a:b/c", false, noErr, "Disk:a/b:c"},
      {"Sub/File", false, noErr, ":Sub:File"},
      {".", true, noErr, ":"},
      {"/a/../etc", false, bdNamErr, nullptr},
      {"", false, bdNamErr, nullptr},
  };
  for (const P& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(MacPOSIXToColonPath(c.posix, c.folder, &out), c.err) << c.posix;
    EXPECT_EQ(out, c.colon ? c.colon : "unchanged") << c.posix;
  }
}

TEST(ColonPath, RoundTripsNamesWithSeparatorsAndUtf8) {
  const char* names[] = {"plain", "a/b", "a:b", "/lead", "trail/", "..x", "x..", "...",
                         "caf\xc3\xa9", "\xf0\x9f\x93\x81 folder", " space "};
  for (const char* name : names) {
    for (bool folder : {false, true}) {
      std::string colon = std::string("Disk:top:") + name + (folder ? ":" : "");
      std::string posix, back;
      ASSERT_EQ(MacColonToPOSIXPath(colon, &posix), noErr) << colon;
      EXPECT_EQ(posix.rfind("/top/", 0), 0u) << posix;  // stays inside its folder
      ASSERT_EQ(MacPOSIXToColonPath(posix, folder, &back), noErr) << posix;
      EXPECT_EQ(back, colon);
      std::string relative = std::string(":") + name, rposix, rback;
      ASSERT_EQ(MacColonToPOSIXPath(relative, &rposix), noErr);
      ASSERT_EQ(MacPOSIXToColonPath(rposix, false, &rback), noErr);
      EXPECT_EQ(rback, relative);
    }
  }
}

TEST(ColonPath, RootVolumeNameIsConfigurable) {
  EXPECT_FALSE(MacSetRootVolumeName("A:B"));
  EXPECT_FALSE(MacSetRootVolumeName("A/B"));
  EXPECT_EQ(MacRootVolumeName(), "Disk");
  ASSERT_TRUE(MacSetRootVolumeName("Macintosh HD"));
  std::string out;
  EXPECT_EQ(MacColonToPOSIXPath("Macintosh HD:tmp", &out), noErr);
  EXPECT_EQ(out, "/tmp");
  EXPECT_EQ(MacColonToPOSIXPath("Disk:tmp", &out), nsvErr);
  EXPECT_EQ(MacPOSIXToColonPath("/tmp", true, &out), noErr);
  EXPECT_EQ(out, "Macintosh HD:tmp:");
  MacSetRootVolumeName("");
  EXPECT_EQ(MacRootVolumeName(), "Disk");
}

}  // namespace
