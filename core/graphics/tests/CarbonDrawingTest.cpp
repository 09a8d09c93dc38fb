// The pattern table, the scrap operations and package information.
#include "core/graphics/CarbonDrawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "PictureFixtures.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

TEST(CarbonDrawing, PatternTableIsFilledOnce) {
  InitQDPatterns();
  ASSERT_TRUE(QDPatternsFilled());
  Pattern black;
  GetQDGlobalsBlack(&black);
  EXPECT_EQ(std::memcmp(GetQDBlackPattern(), &black, sizeof black), 0);
  Pattern grey;
  GetQDGlobalsGray(&grey);
  EXPECT_EQ(std::memcmp(GetQDGrayPattern(), &grey, sizeof grey), 0);
  // A second call leaves what the table holds.
  const Pattern* white = GetQDWhitePattern();
  Pattern* writable = const_cast<Pattern*>(white);
  writable->pat[0] = 0x5A;
  InitQDPatterns();
  EXPECT_EQ(GetQDWhitePattern()->pat[0], 0x5A);
  writable->pat[0] = 0x00;
}

TEST(CarbonDrawing, ScrapFlavours) {
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  RememberCurrentScrap();
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  ASSERT_EQ(PutScrapFlavor(scrap, 'TEXT', kScrapFlavorMaskNone, 5, "hello"), noErr);
  EXPECT_TRUE(ScrapHasFlavor('TEXT'));
  EXPECT_FALSE(ScrapHasFlavor('PICT'));
  // Without a handle: the size, nothing read.
  EXPECT_EQ(GetScrapFlavor(nullptr, 'TEXT'), 5);
  Handle h = NewHandle(2);
  EXPECT_EQ(GetScrapFlavor(h, 'TEXT'), 5);
  ASSERT_EQ(GetHandleSize(h), 5);
  EXPECT_EQ(std::string(*h, 5), "hello");
  // An absent flavour: the error, and the handle left empty.
  EXPECT_EQ(GetScrapFlavor(h, 'PICT'), noTypeErr);
  EXPECT_EQ(GetHandleSize(h), 0);
  DisposeHandle(h);
  // A scrap cleared since it was remembered answers the scrap error.
  ClearCurrentScrap();
  EXPECT_EQ(GetScrapFlavor(nullptr, 'TEXT'), noScrapErr);
  RememberCurrentScrap();
  EXPECT_EQ(GetScrapFlavor(nullptr, 'TEXT'), noTypeErr);
}

TEST(CarbonDrawing, PackageTypeAndCreator) {
  OSType type = 1, creator = 1;
  EXPECT_FALSE(GetBundlePackageInfo(nullptr, &type, &creator));
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(creator, 0u);
  const std::string dir = picturetest::MakeTempDir();
  const std::string withInfo = dir + "/A.app", withPlist = dir + "/B.app", plain = dir + "/C";
  std::filesystem::create_directories(withInfo + "/Contents");
  std::filesystem::create_directories(withPlist + "/Contents");
  std::filesystem::create_directories(plain);
  const std::string info = "APPLZkAp";
  ASSERT_TRUE(picturetest::WriteFile(withInfo + "/Contents/PkgInfo", std::vector<uint8_t>(info.begin(), info.end())));
  const std::string plist =
      "<plist><dict><key>CFBundlePackageType</key><string>APPL</string>"
      "<key>CFBundleSignature</key><string>Zk4D</string></dict></plist>";
  ASSERT_TRUE(picturetest::WriteFile(withPlist + "/Contents/Info.plist", std::vector<uint8_t>(plist.begin(), plist.end())));
  struct Case {
    std::string path;
    bool ok;
    OSType type, creator;
  } cases[] = {{withInfo, true, 'APPL', 'ZkAp'}, {withPlist, true, 'APPL', 'Zk4D'}, {plain, false, 0, 0}};
  for (const Case& c : cases) {
    FSRef ref{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(c.path.c_str()), &ref, nullptr), noErr);
    type = creator = 1;
    EXPECT_EQ(GetBundlePackageInfo(&ref, &type, &creator), c.ok) << c.path;
    EXPECT_EQ(type, c.type) << c.path;
    EXPECT_EQ(creator, c.creator) << c.path;
  }
  picturetest::RemoveTree(dir);
}

}  // namespace
}  // namespace oldmosa
