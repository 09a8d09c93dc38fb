// Pictures with numbers, pictures and texts through the operator table.
#include <gtest/gtest.h>

#include <vector>

#include "language/values/ValueStorage.h"
#include "language/values/eval/Operators.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/graphics/VPicture.h"
#include "platform/mosa/graphics/VPictureData.h"

namespace {

class PictureOperatorsTest : public values_test::ValuesTest {
 protected:
  static ValueCell Picture(mosa::VPicture* p) {
    ValueCell c;
    c.SetKind(kValuePicture);
    c.picture.picture = p;
    return c;
  }
  static mosa::VPicture* Bitmap(int32_t w, int32_t h, uint32_t argb) {
    std::vector<uint32_t> px(size_t(w * h), argb);
    mosa::VPictureData* d = mosa::VPictureData::NewBitmap(w, h, px.data());
    auto* p = new mosa::VPicture();
    p->FromVPictureData(d);
    d->Release();
    return p;
  }
  static ValueCell Real(double v) {
    ValueCell c;
    c.SetKind(kValueReal);
    c.real.value = v;
    return c;
  }
  static int32_t Width(const ValueCell& c) {
    mosa::VPictureData* d = c.picture.picture != nullptr ? c.picture.picture->RetainPictDataForDisplay() : nullptr;
    int32_t w = d != nullptr ? d->GetWidth() : 0;
    if (d != nullptr) d->Release();
    return w;
  }
};

TEST_F(PictureOperatorsTest, PictureWithNumbers) {
  ValueCell none = Picture(nullptr), ten = Real(10), zero = Real(0), out;
  EXPECT_EQ(ApplyOperator(none, ten, kOpAdd, out, false, nullptr), 0);
  EXPECT_EQ(out.Kind(), kValuePicture);
  EXPECT_EQ(out.picture.picture, nullptr);

  ValueCell pic = Picture(Bitmap(4, 3, 0xFF000000u));
  EXPECT_EQ(ApplyOperator(pic, zero, kOpMultiply, out, false, nullptr), 0);
  ASSERT_NE(out.picture.picture, nullptr);
  EXPECT_TRUE(out.picture.picture->IsEmpty());
  ClearValueCell(out);

  // 10 plus a picture is the picture plus 10: a copy sharing the data.
  ValueCell left = Real(10);
  EXPECT_EQ(ApplyOperator(left, pic, kOpAdd, out, false, nullptr), 0);
  ASSERT_NE(out.picture.picture, nullptr);
  EXPECT_TRUE(out.picture.picture->SharesData(*pic.picture.picture));
  ClearValueCell(out);

  // A comparison gives an empty picture, no error.
  ten = Real(10);
  EXPECT_EQ(ApplyOperator(pic, ten, kOpLess, out, false, nullptr), 0);
  ASSERT_NE(out.picture.picture, nullptr);
  EXPECT_TRUE(out.picture.picture->IsEmpty());
  ClearValueCell(out);
  ClearValueCell(pic);
}

TEST_F(PictureOperatorsTest, PictureWithPictures) {
  ValueCell pic = Picture(Bitmap(4, 3, 0xFF000000u)), empty = Picture(new mosa::VPicture()), out;
  EXPECT_EQ(ApplyOperator(empty, pic, kOpOr, out, false, nullptr), 0);
  ASSERT_NE(out.picture.picture, nullptr);
  EXPECT_TRUE(out.picture.picture->SharesData(*pic.picture.picture));
  ClearValueCell(out);

  ValueCell none1 = Picture(nullptr), none2 = Picture(nullptr);
  EXPECT_EQ(ApplyOperator(none1, none2, kOpAdd, out, false, nullptr), 0);
  EXPECT_EQ(out.picture.picture, nullptr);

  // Side by side, and black over white superimposed.
  ValueCell other = Picture(Bitmap(2, 5, 0xFFFFFFFFu));
  EXPECT_EQ(ApplyOperator(pic, other, kOpAdd, out, false, nullptr), 0);
  EXPECT_EQ(Width(out), 6);
  ClearValueCell(out);
  EXPECT_EQ(ApplyOperator(pic, other, kOpOr, out, false, nullptr), 0);
  EXPECT_EQ(Width(out), 4);
  ClearValueCell(out);
  EXPECT_EQ(ApplyOperator(pic, other, kOpMultiply, out, false, nullptr), kErrPictureOperator);

  // A text and a picture: only the word search, and never with the text first.
  ValueCell text;
  text.SetKind(kValueFixedString);
  text.fixed.maxLength = 255;
  EXPECT_EQ(ApplyOperator(pic, text, kOpAdd, out, false, nullptr), kErrNumberOperator);
  EXPECT_EQ(ApplyOperator(text, pic, kOpModulo, out, false, nullptr), kErrKindsMismatch);
  ClearValueCell(pic);
  ClearValueCell(other);
  ClearValueCell(empty);
}

}  // namespace
