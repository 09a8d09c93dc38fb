// Save-dialog filters read from 'FPUT' resources, whole and damaged.
#include "core/base/files/VFileDialogFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VPath.h"
#include "core/base/resources/VMacResFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/tests/StringTestSupport.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace oldmosa {
namespace {

constexpr uint32_t kFPUT = MacFourCC("FPUT");

void Put16(std::string& out, size_t at, int16_t v) { std::memcpy(&out[at], &v, 2); }
void Put32(std::string& out, size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); }
void PutText(std::string& out, size_t at, const std::string& text) {
  out[at] = char(text.size());
  std::memcpy(&out[at + 1], text.data(), std::min<size_t>(text.size(), 31));
}

// Head with message "Save as", current index 2, and the entries (name, override, type).
std::string MakePut(int16_t count, const std::vector<std::tuple<std::string, uint32_t, uint32_t>>& entries) {
  std::string out(42 + 44 * entries.size(), '\0');
  Put16(out, 0, 1 | 4);
  Put16(out, 2, 10);
  Put16(out, 4, 20);
  PutText(out, 6, "Save as");
  Put16(out, 38, 2);
  Put16(out, 40, count);
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t at = 42 + 44 * i;
    PutText(out, at, std::get<0>(entries[i]));
    Put32(out, at + 32, std::get<1>(entries[i]));
    Put32(out, at + 36, std::get<2>(entries[i]));
    Put32(out, at + 40, 'ttxt');
  }
  return out;
}

class VPutFileDialogFilterTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_NE(IntlInit(1033), nullptr);
    refNum_ = CreateResourceFile(u"put.rsrc");
    ASSERT_NE(refNum_, -1);
    file_ = std::make_unique<VMacResFile>(refNum_);
  }
  void TearDown() override {
    file_.reset();
    if (refNum_ != -1) CloseResFile(refNum_);
    TempFolderTest::TearDown();
  }
  void Add(int16_t id, const std::string& data) {
    ASSERT_NE(file_->AddResource(kFPUT, id, nullptr, data.data(), int32_t(data.size())), 0);
  }

  test::IntlEnvironmentScope fScope;
  ResFileRefNum refNum_ = -1;
  std::unique_ptr<VMacResFile> file_;
};

TEST_F(VPutFileDialogFilterTest, ReadsHeadAndEntries) {
  Add(128, MakePut(2, {{"Text", 0, kAnyFileType}, {"Plain", 'TEXT', kAnyFileType}}));
  VPutFileDialogFilter dialog(file_.get(), 128, true);
  ASSERT_EQ(dialog.CountFilters(), 2);
  int16_t left = 0, top = 0;
  dialog.GetLocation(left, top);
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 20);
  EXPECT_EQ(PathUnits(dialog.fMessage), u"Save as");
  EXPECT_EQ(dialog.fTranslate, 1);
  EXPECT_EQ(dialog.fAllTypes, 0);
  EXPECT_EQ(dialog.fNoTypeMenuForOne, 1);
  EXPECT_EQ(dialog.fOpenPackages, 1);
  EXPECT_EQ(dialog.fSupportPackages, 1);
  EXPECT_EQ(dialog.fCurrentIndex, 2);
  EXPECT_EQ(dialog.GetFilter(1)->GetDefaultType(), kAnyFileType);
  EXPECT_EQ(dialog.GetFilter(2)->GetDefaultType(), uint32_t('TEXT'));
  VText name;
  dialog.GetFilter(2)->GetName(name);
  EXPECT_EQ(PathUnits(name), u"Plain");
}

TEST_F(VPutFileDialogFilterTest, MissingOrDamagedResourceLeavesItEmpty) {
  std::string overlong = MakePut(1, {{"Text", 0, kAnyFileType}});
  overlong[6] = char(200);  // message length past its field
  std::string badEntry = MakePut(2, {{"Text", 0, kAnyFileType}, {"B", 0, kAnyFileType}});
  badEntry[42 + 44] = char(40);  // second name past its field: the list stops there
  Add(1, MakePut(3, {{"Text", 0, kAnyFileType}}));  // count past the data
  Add(2, MakePut(-1, {}));
  Add(3, std::string(41, '\0'));  // shorter than the head
  Add(4, overlong);
  Add(5, badEntry);

  for (int16_t id : {int16_t(1), int16_t(2), int16_t(3), int16_t(4), int16_t(99)}) {
    VPutFileDialogFilter dialog(file_.get(), id, false);
    EXPECT_EQ(dialog.CountFilters(), 0) << id;
    EXPECT_EQ(dialog.fOpenPackages, 0) << id;
  }
  VPutFileDialogFilter partial(file_.get(), 5, false);
  EXPECT_EQ(partial.CountFilters(), 1);
  EXPECT_EQ(partial.fCurrentIndex, 2);
}

}  // namespace
}  // namespace oldmosa
