// Pictures as the web sends them, and the numbers of a picture field's URL.
#include <gtest/gtest.h>

#include "platform/mosa/graphics/VPicture.h"
#include "platform/mosa/graphics/VPictureCodec.h"
#include "server/web/VWebMessage.h"

namespace {

std::vector<uint8_t> SmallPNG() {
  mosa::VBitmapImage image;
  image.width = 3;
  image.height = 2;
  image.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF000000, 0x00000000};
  std::vector<uint8_t> bytes;
  const mosa::VPictureCodec* png = mosa::VPictureCodecFactory::Get().FindByExtension("png");
  EXPECT_TRUE(png != nullptr && png->Encode(image, bytes));
  return bytes;
}

TEST(WebPictureTest, StoredPNGGoesOutByteIdenticalUnlessTransformed) {
  const std::vector<uint8_t> png = SmallPNG();
  ASSERT_FALSE(png.empty());
  mosa::VPicture picture;
  picture.FromBytes(png.data(), int64_t(png.size()));
  std::string bytes;
  mosa::VString mime;
  ASSERT_TRUE(EncodePictureForWeb(picture, "", bytes, mime));
  EXPECT_EQ(bytes, std::string(png.begin(), png.end()));
  EXPECT_EQ(mime.ToUTF8(), "image/png");

  // Transformed: encoded again in the stored file's kind.
  mosa::VPictureDrawSettings settings;
  settings.transform.Scale(2, 2);
  picture.SetSettings(settings);
  ASSERT_TRUE(EncodePictureForWeb(picture, "", bytes, mime));
  EXPECT_EQ(mime.ToUTF8(), "image/png");
  mosa::VBitmapImage decoded;
  const mosa::VPictureCodec* codec = mosa::VPictureCodecFactory::Get().FindByExtension("png");
  ASSERT_TRUE(codec->Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded));
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);
}

TEST(WebPictureTest, OtherPicturesAreEncodedAsJPEGOrTheFormatAsked) {
  const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  mosa::VPictureData* data = mosa::VPictureData::NewBitmap(2, 2, pixels);
  ASSERT_NE(data, nullptr);
  mosa::VPicture picture(data);
  data->Release();
  std::string bytes;
  mosa::VString mime;
  ASSERT_TRUE(EncodePictureForWeb(picture, "", bytes, mime));
  EXPECT_EQ(mime.ToUTF8(), "image/jpeg");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
  EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
  ASSERT_TRUE(EncodePictureForWeb(picture, "gif", bytes, mime));
  EXPECT_EQ(mime.ToUTF8(), "image/gif");
  EXPECT_EQ(bytes.rfind("GIF", 0), 0u);

  mosa::VPicture empty;
  EXPECT_FALSE(EncodePictureForWeb(empty, "", bytes, mime));
  EXPECT_TRUE(bytes.empty());
}

TEST(WebPictureTest, PictureFieldURLNumbers) {
  struct Case {
    const char* url;
    int16_t table, field;
    int32_t record;
  } cases[] = {
      {"/zkimgfield/2.5.17-123", 2, 5, 17},
      {"/ZkImgField/12.1.0-9", 12, 1, 0},
      {"/zkimgfield/2.5-1", 2, 0, 0},        // the record's "." is missing: the dash comes first
      {"/zkimgfield/x.5.17-1", 0, 5, 17},
      {"/zkimgfield/2.5.17", 2, 5, 0},        // no dash
      {"/zkimgfield/99999.5.4000000000-1", 0, 5, 0},
  };
  for (const Case& c : cases) {
    int16_t table = -1, field = -1;
    int32_t record = -1;
    ParsePictureFieldURL(mosa::VString(c.url), table, field, record);
    EXPECT_EQ(table, c.table) << c.url;
    EXPECT_EQ(field, c.field) << c.url;
    EXPECT_EQ(record, c.record) << c.url;
  }
}

}  // namespace
