// Colour icons found by id or name in a resource file, or through the open resource chain.
#include <gtest/gtest.h>

#include <vector>

#include "core/base/resources/VMacResFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/tests/StringTestSupport.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VRect.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace oldmosa {
namespace {

// A one-bit 'cicn' of w x h pixels (big-endian, as stored), colour table of two entries.
std::vector<uint8_t> OneBitCicn(int16_t w, int16_t h) {
  std::vector<uint8_t> b;
  auto u16 = [&](int32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  };
  const int16_t row = int16_t(((w + 15) / 16) * 2);
  u16(0), u16(0), u16(0x8000 | row), u16(0), u16(0), u16(h), u16(w);
  for (int i = 0; i < 18; ++i) u16(i == 9 || i == 10 || i == 11 ? 1 : 0);  // pixel size, count, size 1
  for (int i = 0; i < 2; ++i) u16(0), u16(0), u16(row), u16(0), u16(0), u16(h), u16(w);
  u16(0), u16(0);
  for (int i = 0; i < 2 * row * h; ++i) b.push_back(0xFF);
  u16(0), u16(0), u16(0), u16(1);
  for (int i = 0; i < 2; ++i) u16(i), u16(0), u16(0), u16(0);
  for (int i = 0; i < row * h; ++i) b.push_back(0x55);
  return b;
}

class IconResources : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_NE(IntlInit(1033), nullptr);
    HFSUniStr255 fork;
    FSGetResourceForkName(&fork);
    const std::u16string name = u"icons.rsrc";
    FSRef ref{};
    ASSERT_EQ(FSCreateResourceFile(&dirRef_, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr,
                                   fork.length, fork.unicode, &ref, nullptr),
              noErr);
    ASSERT_EQ(FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdWrPerm, &refNum), noErr);
  }
  void TearDown() override {
    CloseResFile(refNum);
    TempFolderTest::TearDown();
  }
  test::IntlEnvironmentScope fScope;
  ResFileRefNum refNum = -1;
};

TEST_F(IconResources, ByIdByNameAndThroughTheChain) {
  VMacResFile file(refNum);
  const std::vector<uint8_t> data = OneBitCicn(16, 16);
  VStr<255> name("Arrow");
  ASSERT_EQ(file.AddResource(kColorIconResourceType, 130, &name, data.data(), int32_t(data.size())), 130);

  VIcon byId(&file, 130);
  EXPECT_TRUE(byId.IsLoaded());
  EXPECT_EQ(byId.GetResourceID(), 130);
  EXPECT_TRUE(byId.IsEqual(VRect(0, 0, 16, 16)));
  EXPECT_EQ(uint16_t(reinterpret_cast<const PixMap*>(*byId.GetPixels())->rowBytes), 0x8010);

  VIcon byName(&file, name);
  EXPECT_TRUE(byName.IsLoaded());
  EXPECT_EQ(byName.GetResourceID(), 130);

  VIcon chain(nullptr, 130);  // no file: the open resource chain
  EXPECT_TRUE(chain.IsLoaded());

  VIcon missing(&file, 131);
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_TRUE(missing.IsEqual(VRect(0, 0, 0, 0)));
  VStr<255> other("Nothing");
  VIcon unnamed(&file, other);
  EXPECT_FALSE(unnamed.IsLoaded());
  EXPECT_EQ(unnamed.GetResourceID(), -1);
}

}  // namespace
}  // namespace oldmosa
