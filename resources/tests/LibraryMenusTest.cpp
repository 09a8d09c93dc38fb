// The class library's compiled menus, read in native order once the flippers are installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/resources/VMacResFile.h"
#include "core/base/strings/VUniString.h"
#include "core/controls/VTextMenu.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/resources/ResourceManager.h"
#include "resources/swap/SwapResourceTypes.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

std::string LibraryMenuText(const oldmosa::VString& s) {
  std::string out;
  for (int32_t i = 1; i <= s.GetLength(); ++i) out += char(s.GetUniChar(i));
  return out;
}

TEST(LibraryMenus, TheLineWidthMenuIsReadFromItsCompiledRecord) {
  ASSERT_EQ(InstallResourceFlippers(), noErr);
  const ResFileRefNum saved = CurResFile();
  const std::string path = std::string(ZK_APP_RESOURCES_DIR) + "/ClassLibrary.rsrc";
  FSRef ref{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
  ResFileRefNum refNum = -1;
  ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum), noErr);
  {
    oldmosa::VMacResFile file(refNum, false, false);
    oldmosa::VTextMenu menu(static_cast<oldmosa::VFrame*>(nullptr), nullptr, 0, &file, 9000);
    EXPECT_EQ(LibraryMenuText(menu.GetTitle()), "Line Width");
    ASSERT_EQ(menu.CountItems(), 8);
    EXPECT_TRUE(menu.Item(2)->IsSeparator());
    std::vector<int32_t> tags;
    for (int16_t n = 1; n <= 8; ++n) tags.push_back(menu.Item(n)->GetTag());
    EXPECT_EQ(tags, (std::vector<int32_t>{0, -1, 1, 2, 3, 4, 6, 8}));
    EXPECT_TRUE(menu.Item(3)->IsCheckable());
    oldmosa::VStr<31> text;
    menu.Item(3)->GetText(text);
    EXPECT_EQ(LibraryMenuText(text), "1 pt");
    oldmosa::VTextMenu sizes(static_cast<oldmosa::VFrame*>(nullptr), nullptr, 0, &file, 9001);
    EXPECT_EQ(sizes.CountItems(), 6);
  }
  CloseResFile(refNum);
  UseResFile(saved);
}

}  // namespace
