// Strings filled from a resource file's string lists, by id or by the list's name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/base/resources/VMacResFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/tests/StringTestSupport.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace oldmosa {
namespace {

class VStringFromIndStringTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_NE(IntlInit(1033), nullptr);
    refNum_ = CreateResourceFile(u"lists.rsrc");
    ASSERT_NE(refNum_, -1);
    file_ = std::make_unique<VMacResFile>(refNum_, false, true);
    VStr<255> listName("Messages");
    const std::string list("\2\0\5first\6second", 15);  // count in native order
    ASSERT_EQ(file_->AddResource(MacFourCC("STR#"), 200, &listName, list.data(), int32_t(list.size())), 200);
  }
  void TearDown() override {
    file_.reset();
    TempFolderTest::TearDown();
  }
  static std::string Text(const VString& s) {
    std::string out;
    for (char16_t u : test::Units(s)) out.push_back(char(u));
    return out;
  }

  test::IntlEnvironmentScope fScope;
  ResFileRefNum refNum_ = -1;
  std::unique_ptr<VMacResFile> file_;
};

TEST_F(VStringFromIndStringTest, ByIdAndByName) {
  VText s;
  s.FromCString("old", 0);
  s.SetNull(true, -1);
  s.FromIndString(*file_, 200, 2, nullptr);
  EXPECT_EQ(Text(s), "second");
  EXPECT_FALSE(s.IsNull(-1));
  VStr<255> name("messages");  // names match without regard to case
  VStr<31> small;
  small.FromIndString(*file_, 0, 1, &name);
  EXPECT_EQ(Text(small), "first");

  struct Case {
    int16_t id;
    int16_t item;
    const char* name;
  } missing[] = {{200, 3, nullptr}, {201, 1, nullptr}, {-1, 1, nullptr}, {200, 1, "Nothing"}};
  for (const Case& c : missing) {
    s.FromCString("old", 0);
    s.SetNull(true, -1);
    VStr<255> n(c.name != nullptr ? c.name : "");
    s.FromIndString(*file_, c.id, c.item, c.name != nullptr ? &n : nullptr);
    EXPECT_EQ(Text(s), "") << c.id << " " << c.item;
    EXPECT_FALSE(s.IsNull(-1));
  }
}

}  // namespace
}  // namespace oldmosa
