// File filters and the file-type registry as files, folders and iterators use it.
#include "core/base/files/VFileFilter.h"
#include "core/base/files/VFile.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VFolder.h"
#include "core/base/tests/FileTestSupport.h"

#include <memory>

using namespace oldmosa;

namespace {

// Two library codes: 'txt ' for Mac 'TEXT', 'tpl ' for Mac 'TEXT' as stationery.
class TwoTypeRegistry : public VFileTypeRegistry {
 public:
  bool IsRegistered(uint32_t code) override { return code == 'txt ' || code == 'tpl '; }
  uint32_t GetMacType(uint32_t code) override { return IsRegistered(code) ? 'TEXT' : 0; }
  bool IsStationery(uint32_t code) override { return code == 'tpl '; }
  uint32_t GetCodeOfMacType(uint32_t macType, bool stationery, const VString*) override {
    if (macType != 'TEXT') return 0;
    return stationery ? 'tpl ' : 'txt ';
  }
  uint32_t GetExtensionCode(uint32_t) override { return 0; }
  uint32_t GetExtensionCodeOfName(const VString&) override { return 0; }
};

class VFileFilterTest : public FileClassTest {
 protected:
  void SetUp() override {
    FileClassTest::SetUp();
    SetFileTypeRegistry(&registry_);
  }
  void TearDown() override {
    SetFileTypeRegistry(nullptr);
    FileClassTest::TearDown();
  }
  TwoTypeRegistry registry_;
};

TEST_F(VFileFilterTest, TypesKnownToTheRegistryOnly) {
  VFileFilter none("none", 0, 0);
  EXPECT_EQ(none.CountTypes(), 0);
  EXPECT_TRUE(none.AcceptsType('anyt'));

  VFileFilter unknown("unknown", 'ZZZZ', 0);
  EXPECT_EQ(unknown.CountTypes(), 0);
  EXPECT_EQ(unknown.GetDefaultType(), 0u);

  VFileFilter text("text", 'txt ', 'ttxt');
  text.AddType('tpl ', 'ttxt');
  EXPECT_EQ(text.CountTypes(), 2);
  EXPECT_EQ(text.GetDefaultType(), uint32_t('txt '));
  EXPECT_TRUE(text.AcceptsType('tpl '));
  EXPECT_FALSE(text.AcceptsType('BINA'));
  text.SetExtension('tpl ', Text("tpl"));
  EXPECT_EQ(text.GetTypeForExtension(Text("tpl")), uint32_t('tpl '));
  EXPECT_EQ(text.GetTypeForExtension(Text("doc")), 0u);

  text.AddIdentifier(Text("public.plain-text"));
  VText id;
  EXPECT_TRUE(text.GetIdentifier(1, id));
  EXPECT_EQ(Utf8(id), "public.plain-text");
  EXPECT_FALSE(text.GetIdentifier(2, id));
}

TEST_F(VFileFilterTest, FilesCarryRegistryTypesThroughCreationAndIteration) {
  std::filesystem::create_directory(Path("f"));
  for (auto [name, type] : {std::pair{"plain", uint32_t('txt ')}, std::pair{"form", uint32_t('tpl ')}}) {
    VFile file(Colon(std::string("f:") + name), type, 'ttxt');
    EXPECT_EQ(file.IsStationery(), type == 'tpl ');
    ASSERT_EQ(file.Create(false), 0);
    ASSERT_EQ(file.Close(true), 0);
    FSSpec spec;
    ASSERT_EQ(file.GetFSSpec(spec), 0);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, uint32_t('TEXT'));  // the Mac type of the library code
    EXPECT_EQ((info.fdFlags & kIsStationery) != 0, type == 'tpl ');
  }
  VFolder folder(Colon("f:"));
  for (auto [type, expected] : {std::pair{uint32_t('tpl '), "form"}, std::pair{uint32_t('txt '), "plain"}}) {
    VFileIterator_Mac iterator(folder, kIterateFiles, type);
    std::unique_ptr<VPath> item(iterator.First());
    ASSERT_NE(item, nullptr);
    VText name;
    item->GetName(name);
    EXPECT_EQ(Utf8(name), expected);
    EXPECT_EQ(static_cast<VFile*>(item.get())->GetType(), type);
    EXPECT_EQ(iterator.Next(), nullptr);
  }
  // A type the registry does not know filters nothing out.
  VFileIterator_Mac all(folder, kIterateFiles, 'ZZZZ');
  std::unique_ptr<VPath> a(all.First()), b(all.Next());
  EXPECT_NE(b, nullptr);
}

}  // namespace
