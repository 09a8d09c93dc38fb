// Pictures with numbers, pictures and texts.
#include "language/values/eval/Operators.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

void SetPicture(ValueCell& c, mosa::VPicture* picture) {
  c = ValueCell();
  c.SetKind(kValuePicture);
  c.picture.picture = picture;
}

bool IsEmptyPicture(const ValueCell& c) { return c.picture.picture == nullptr || c.picture.picture->IsEmpty(); }

mosa::VPicture* CopyOf(const mosa::VPicture* p) {
  auto* copy = new mosa::VPicture();
  if (p != nullptr) copy->FromVPicture_Retain(*p);
  return copy;
}

}  // namespace

int16_t PictureWithNumber(ValueCell& picture, double n, uint8_t code, ValueCell& result) {
  SetPicture(result, nullptr);
  if (picture.picture.picture == nullptr) return 0;
  switch (code) {
    case kOpAdd: case kOpSubtract: case kOpDivide: case kOpHorizontalScale: case kOpVerticalScale:
      SetPicture(result, CopyOf(picture.picture.picture));
      return 0;
    case kOpMultiply:
      SetPicture(result, n == 0 ? new mosa::VPicture() : CopyOf(picture.picture.picture));
      return 0;
    default:
      SetPicture(result, new mosa::VPicture());
      return 0;
  }
}

int16_t PictureWithPicture(ValueCell& left, ValueCell& right, uint8_t code, ValueCell& result) {
  SetPicture(result, nullptr);
  switch (code) {
    case kOpAdd: case kOpDivide:
      if (left.picture.picture == nullptr && right.picture.picture == nullptr) return 0;
      SetPicture(result, CopyOf(left.picture.picture != nullptr ? left.picture.picture : right.picture.picture));
      return 0;
    case kOpAnd: case kOpOr:
      if (IsEmptyPicture(left) && IsEmptyPicture(right)) SetPicture(result, new mosa::VPicture());
      else if (IsEmptyPicture(left)) SetPicture(result, CopyOf(right.picture.picture));
      else SetPicture(result, CopyOf(left.picture.picture));
      return 0;
    default:
      return kErrPictureOperator;
  }
}

int16_t PictureWithText(ValueCell&, ValueCell&, uint8_t code, ValueCell& result) {
  if (code != kOpModulo) return kErrNumberOperator;
  // Pictures carry no keywords here: no word is ever found.
  result = ValueCell();
  result.SetKind(kValueBoolean);
  result.boolean.value = 0;
  return 0;
}
