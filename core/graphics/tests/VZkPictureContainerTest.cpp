// The picture container: settings, copies sharing data, the stream form, drawing.
#include "core/graphics/VZkPictureContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VPtrStream.h"
#include "core/base/values/VScalarValues.h"
#include "core/graphics/PictureQDBridge.h"
#include "core/graphics/VRect.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

mosa::VPicture Solid(int32_t w, int32_t h, uint32_t argb) {
  std::vector<uint32_t> px(size_t(w) * size_t(h), argb);
  mosa::VPictureData* data = mosa::VPictureData::NewBitmap(w, h, px.data());
  mosa::VPicture picture(data);
  data->Release();
  return picture;
}

TEST(PictureContainer, SettingsAsStored) {
  VZkPictureContainer box;
  EXPECT_EQ(box.GetTypeCode(), 110);
  EXPECT_EQ(box.CompareTo(box), -1000);
  oldmosa::VLong five(5);
  EXPECT_EQ(box.CompareTo(five), -1000);
  EXPECT_FALSE(box.IsConvertible());
  EXPECT_EQ(box.GetDisplayMode(), 5);
  EXPECT_EQ(box.GetAlpha(), 100);
  EXPECT_EQ(box.GetOption2(), 1);

  box.SetBlend(150);
  EXPECT_EQ(box.GetAlpha(), 100);
  EXPECT_EQ(box.GetDrawingMode(), 2);
  box.SetBlend(40);
  EXPECT_EQ(box.GetAlpha(), 40);

  box.SetTransparentColor(0x00332211);  // alpha byte 0
  EXPECT_EQ(box.GetDrawingMode(), 1);
  EXPECT_EQ(box.GetTransparentColor(), 0xFF332211u);
  box.SetNormalMode();
  EXPECT_EQ(box.GetDrawingMode(), 0);
  EXPECT_EQ(box.GetTransparentColor(), 0xFF332211u);
  EXPECT_EQ(box.GetAlpha(), 40);
  box.SetTransparentColor(0xFFFFFFFF);
  EXPECT_EQ(box.GetTransparentColor(), 0xFFFFFFFFu);

  // The origin translates the picture transform every time it is set.
  box.SetOrigin(3, 4);
  box.SetOrigin(3, 4);
  int32_t x = 0, y = 0;
  box.GetOrigin(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(box.GetSettings().pictureTransform.tx, -6);
  EXPECT_EQ(box.GetSettings().pictureTransform.ty, -8);

  // Drawn size: the picture's through the transform; an empty picture gives the translation.
  EXPECT_EQ(box.GetDrawnWidth(), 0);
  mosa::VAffineTransform t;
  t.Translate(7, 0);
  box.SetTransform(t);
  EXPECT_EQ(box.GetDrawnWidth(), 7);
  VZkPictureContainer sized(Solid(30, 20, 0xFF000000));
  t = mosa::VAffineTransform();
  t.Scale(1.5f, 0.5f);
  sized.SetTransform(t);
  EXPECT_EQ(sized.GetDrawnWidth(), 45);
  EXPECT_EQ(sized.GetDrawnHeight(), 10);
}

TEST(PictureContainer, CopiesShareDataNotSettings) {
  mosa::VPicture picture = Solid(4, 4, 0xFF00FF00);
  VZkPictureContainer box(&picture);
  std::unique_ptr<oldmosa::VValue> clone(box.Clone());
  auto* copy = static_cast<VZkPictureContainer*>(clone.get());
  mosa::VPictureData* a = box.GetPicture().RetainPictDataForDisplay();
  mosa::VPictureData* b = copy->GetPicture().RetainPictDataForDisplay();
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
  copy->SetBlend(10);
  EXPECT_EQ(box.GetAlpha(), 100);

  VZkPictureContainer other;
  other.SetDisplayMode(3);
  oldmosa::VLong notPicture(1);
  other.AssignValue(notPicture, -1);
  EXPECT_EQ(other.GetDisplayMode(), 3);
  EXPECT_TRUE(other.GetPicture().IsEmpty());
  other.AssignValue(*copy, -1);
  EXPECT_EQ(other.GetAlpha(), 10);
  EXPECT_EQ(other.GetDisplayMode(), 5);
  EXPECT_EQ(other.GetPicture().GetWidth(), 4);
}

TEST(PictureContainer, StoredFormIsLengthThenBlob) {
  VZkPictureContainer box(Solid(3, 2, 0xFF112233));
  box.SetBlend(30);
  Handle h = nullptr;
  {
    oldmosa::VHandleStream out(&h);
    out.OpenWriting();
    EXPECT_EQ(box.WriteToStream(&out, 0), 0);
    out.CloseWriting(true);
  }
  const Size size = GetHandleSize(h);
  uint32_t length = 0;
  std::memcpy(&length, *h, 4);
  EXPECT_EQ(Size(length) + 4, size);
  mosa::VBlobWithPtr blob;
  box.GetPicture().SaveToBlob(blob);
  ASSERT_EQ(int64_t(length), blob.GetSize());
  EXPECT_EQ(std::memcmp(*h + 4, blob.GetDataPtr(), length), 0);

  VZkPictureContainer other;
  other.SetDisplayMode(7);
  {
    oldmosa::VHandleStream in(&h);
    in.OpenReading();
    EXPECT_EQ(other.ReadFromStream(&in, 0), 0);
    in.CloseReading();
  }
  EXPECT_EQ(other.GetPicture().GetWidth(), 3);
  EXPECT_EQ(other.GetDisplayMode(), 7);  // its own settings kept
  EXPECT_EQ(other.GetAlpha(), 100);

  // A length one beyond the bytes left answers 100 and keeps the picture.
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + size);
  const uint32_t tooLong = length + 1;
  std::memcpy(bytes.data(), &tooLong, 4);
  oldmosa::VPtrStream bad(bytes.data(), int32_t(bytes.size()));
  bad.OpenReading();
  EXPECT_EQ(other.ReadFromStream(&bad, 0), 100);
  EXPECT_EQ(other.GetPicture().GetWidth(), 3);
  const uint32_t huge = 0xFFFFFFF0u;
  std::memcpy(bytes.data(), &huge, 4);
  oldmosa::VPtrStream worse(bytes.data(), int32_t(bytes.size()));
  worse.OpenReading();
  EXPECT_EQ(other.ReadFromStream(&worse, 0), 100);
  DisposeHandle(h);

  // Through the kind tag and the kind factory.
  Handle tagged = nullptr;
  {
    oldmosa::VHandleStream out(&tagged);
    out.OpenWriting();
    EXPECT_EQ(box.WriteToStream(&out, oldmosa::kValueStreamTag), 0);
    out.CloseWriting(true);
  }
  {
    oldmosa::VHandleStream in(&tagged);
    in.OpenReading();
    std::unique_ptr<oldmosa::VValue> value(oldmosa::NewValueOfKind(in.ReadLong()));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->ReadFromStream(&in, 0), 0);
    EXPECT_EQ(static_cast<VZkPictureContainer*>(value.get())->GetPicture().GetHeight(), 2);
    in.CloseReading();
  }
  DisposeHandle(tagged);
}

class ContainerInPort : public testing::Test {
 protected:
  void SetUp() override {
    InitPictureBridge();
    Rect r{0, 0, 100, 100};
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
  }
  void TearDown() override {
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(world);
    SetPrintPortQuery(nullptr);
  }
  static bool Red(int16_t h, int16_t v) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return c.red == 65535 && c.green == 0 && c.blue == 0;
  }
  GWorldPtr world = nullptr;
};

TEST_F(ContainerInPort, DrawsInTheShapeAndKeepsItsPrintingFlag) {
  VZkPictureContainer box(Solid(2, 2, 0xFFFF0000));
  box.DrawInPort(world, oldmosa::VRect(10, 10, 20, 20), true);
  EXPECT_TRUE(Red(10, 10));
  EXPECT_TRUE(Red(29, 29));
  EXPECT_FALSE(Red(30, 30));
  EXPECT_EQ(box.GetSettings().printingFlag, 0);

  SetPrintPortQuery([] { return true; });
  box.DrawInCurrentPort(oldmosa::VRect(50, 50, 10, 10));
  EXPECT_TRUE(Red(55, 55));
  EXPECT_EQ(box.GetSettings().printingFlag, 0);

  VZkPictureContainer empty;
  empty.DrawInCurrentPort(oldmosa::VRect(0, 0, 100, 100));
  EXPECT_FALSE(Red(0, 0));
  EXPECT_EQ(empty.NewPicHandleForRecording(), nullptr);

  PicHandle recorded = box.NewPicHandleForRecording();
  ASSERT_NE(recorded, nullptr);
  Rect frame;
  QDGetPictureBounds(recorded, &frame);
  EXPECT_EQ(frame.right, 2);
  EXPECT_EQ(frame.bottom, 2);
  KillPicture(recorded);
}

}  // namespace
