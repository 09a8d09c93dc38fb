// Pictures of a database's structure: a library entry stored, the database closed and opened
// again, drawn through a reference proxy.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/graphics/VPictureLibrary.h"
#include "core/graphics/VZkPictureManager.h"
#include "core/graphics/VZkPictureProxy.h"
#include "database/DatabaseServices.h"
#include "database/PictureServices.h"
#include "database/tests/DatabaseTestSupport.h"
#include "platform/mosa/graphics/VPictureCodec.h"
#include "platform/mosa/graphics/VPictureData.h"

namespace dbtest {
namespace {

// The picture as a PNG file.
std::vector<uint8_t> PictureAsPNG(const mosa::VPicture& picture) {
  std::vector<uint8_t> png;
  mosa::VPictureData* data = picture.RetainPictDataForDisplay();
  cairo_surface_t* surface = data != nullptr ? data->NewImageSurface() : nullptr;
  if (data != nullptr) data->Release();
  if (surface == nullptr) return png;
  cairo_surface_flush(surface);
  mosa::VBitmapImage image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  for (int32_t y = 0; y < image.height; ++y) {
    std::memcpy(&image.pixels[size_t(y) * size_t(image.width)],
                cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface),
                size_t(image.width) * 4);
  }
  cairo_surface_destroy(surface);
  const mosa::VPictureCodec* codec = mosa::VPictureCodecFactory::Get().FindByExtension("png");
  if (codec != nullptr) codec->Encode(image, png);
  return png;
}

class PictureLibraryDatabaseTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    oldmosa::InstallDatabaseServices();
  }
  void TearDown() override {
    oldmosa::UninstallDatabaseServices();
    TempFolderTest::TearDown();
  }
};

TEST_F(PictureLibraryDatabaseTest, StoredEntryIsDrawnThroughAReferenceAfterReopening) {
  std::vector<uint8_t> description = Description(4444, 18);
  MakeStructureFile(Path("Pictures.ZkB"), &description);
  std::vector<uint32_t> pixels(40 * 30);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 40) < 20 ? 0xFFFF0000 : 0xFF0000FF;
  mosa::VPictureData* data = mosa::VPictureData::NewBitmap(40, 30, pixels.data());
  mosa::VPicture picture(data);
  data->Release();
  {
    TestDatabase db(Path("Pictures.ZkB"));
    oldmosa::VZkPictureManager* manager = oldmosa::GetPictureManager(&db);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->GetPictureLibrary(), nullptr);
    int32_t number = 1;
    ASSERT_EQ(manager->GetPictureLibrary()->StorePicture(nullptr, number, mosa::VString("Flag"), picture, 0),
              mosa::VE_OK);
  }
  TestDatabase db(Path("Pictures.ZkB"));
  oldmosa::VZkPictureProxy* proxy = oldmosa::NewPictureProxyFromReference(&db, nullptr, mosa::VString("?1"));
  ASSERT_NE(proxy, nullptr);
  EXPECT_TRUE(proxy->Synchronize());
  mosa::VString name;
  proxy->GetSourceName(name);
  EXPECT_EQ(name.ToUTF8(), "Flag");
  std::vector<uint8_t> shown = PictureAsPNG(proxy->GetPicture());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown, PictureAsPNG(picture));
  delete proxy;
}

TEST_F(PictureLibraryDatabaseTest, MaintenanceWashesUnusedBlocks) {
  std::vector<uint8_t> description = Description(4444, 18);
  MakeStructureFile(Path("Wash.ZkB"), &description);
  TestDatabase db(Path("Wash.ZkB"));
  oldmosa::VPictureLibrary* library = oldmosa::GetPictureManager(&db)->GetPictureLibrary();
  ASSERT_NE(library, nullptr);
  std::vector<uint32_t> pixels(4, 0xFF00FF00);
  mosa::VPictureData* data = mosa::VPictureData::NewBitmap(2, 2, pixels.data());
  mosa::VPicture picture(data);
  data->Release();
  int32_t number = 3;
  ASSERT_EQ(library->StorePicture(nullptr, number, mosa::VString("Dot"), picture, 0), mosa::VE_OK);
  mosa::VPicture held;
  ASSERT_TRUE(library->GetPicture(3, held));
  EXPECT_EQ(library->GetPictureCache()->CountBlocks(), 1);
  oldmosa::WashDatabasePictures(&db);
  EXPECT_EQ(library->GetPictureCache()->CountBlocks(), 1);  // still in use
  held.Clear();
  oldmosa::WashDatabasePictures(&db);
  EXPECT_EQ(library->GetPictureCache()->CountBlocks(), 0);
  oldmosa::RefreshRemotePictureLibrary(&db);  // a local database: nothing to follow
  EXPECT_TRUE(library->HasEntry(3));
}

}  // namespace
}  // namespace dbtest
