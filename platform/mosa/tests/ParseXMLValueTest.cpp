#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

using namespace mosa;

enum class Want { String, Real, Boolean, Long, Long8, UUID, Infinite, NaN };

struct Row {
  const char* text;
  Want want;
  double number = 0;  // the real, integer or boolean expected
};

std::string Text(const VValueSingle& v) {
  VString s;
  v.GetString(s);
  return s.ToUTF8();
}

TEST(ParseXMLValue, TypesOfAttributeTexts) {
  const VUUID expectedUUID("19D215C0388445afA17314F5CCD73C49");
  ASSERT_FALSE(expectedUUID.IsNull());
  VString maxLong, minusMaxLong, beyondLong, minLong;
  VLong(2147483647).GetString(maxLong);
  VLong(-2147483647).GetString(minusMaxLong);
  VLong8(2147483648LL).GetString(beyondLong);
  VLong8(-2147483648LL).GetString(minLong);
  const std::string maxText = maxLong.ToUTF8(), minusMaxText = minusMaxLong.ToUTF8();
  const std::string beyondText = beyondLong.ToUTF8(), minText = minLong.ToUTF8();

  const Row rows[] = {
      {"hello world!", Want::String},
      {"  -trap1", Want::String},
      {"-+321", Want::String},
      {"1ef2", Want::String},
      {"e2", Want::String},
      {"1e 2", Want::String},
      {"1E 2", Want::String},
      {"1,1", Want::String},
      {"1e1000", Want::String},
      {"1E2", Want::Real, 100},
      {"-1E2", Want::Real, -100},
      {"1.654", Want::Real, 1.654},
      {" -1.654e-0", Want::Real, -1.654},
      {"0.0e-0", Want::Real, 0},
      {"1000.001e3", Want::Real, 1000001},
      {"fAlSe", Want::String},
      {"TRUE", Want::String},
      {"false", Want::Boolean, 0},
      {"true", Want::Boolean, 1},
      {"   true    ", Want::Boolean, 1},
      {"-NaN", Want::String},
      {"inf", Want::String},
      {"-INF", Want::Infinite},
      {"NaN", Want::NaN},
      {"{8-4-4-4-12}", Want::String},
      {"{19D215C0-3884-45af-A173-14F5CCD73C49", Want::String},
      {"-19D215C0-3884-45af-A173-14F5CCD73C49", Want::String},
      {"{19D215C0-3884-45af-A173-14F5CCD73C490}", Want::String},
      {"{19D215C0-3884-45af-A173-14F5CCD73C4}", Want::String},
      {"{19D215C0-3884-45Zf-A173-14F5CCD73C49}", Want::String},
      {"{19D215C0-3884-45af-A173-14F5CCD73C49}", Want::UUID},
      {"19D215C0388445afA17314F5CCD73C49  ", Want::UUID},
      {"  19D215C0-3884-45af-A173-14F5CCD73C49", Want::UUID},
      {"0", Want::Long, 0},
      {maxText.c_str(), Want::Long, 2147483647.0},
      {minusMaxText.c_str(), Want::Long, -2147483647.0},
      {" -42 ", Want::Long, -42},
      {"004200", Want::Long, 4200},
      {beyondText.c_str(), Want::Long8, 2147483648.0},
      {minText.c_str(), Want::Long8, -2147483648.0},
      // Beyond the table: underflow reads as 0, a 32-digit decimal is an identifier.
      {"1e-1000", Want::Real, 0},
      {"+7", Want::Long, 7},
      {"99999999999999999999", Want::Real, 1e20},
      {"", Want::String},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("text \"") + r.text + "\"");
    std::unique_ptr<VValueSingle> v(ParseXMLValue(VString(r.text)));
    ASSERT_NE(v, nullptr);
    switch (r.want) {
      case Want::String: {
        auto* s = dynamic_cast<VString*>(v.get());
        ASSERT_NE(s, nullptr) << "got " << Text(*v);
        EXPECT_TRUE(s->EqualToString(VString(r.text), true));
        EXPECT_EQ(s->GetLength(), VString(r.text).GetLength());
        break;
      }
      case Want::Real: {
        auto* d = dynamic_cast<VReal*>(v.get());
        ASSERT_NE(d, nullptr) << "got " << Text(*v);
        EXPECT_LT(std::fabs(d->Get() - r.number), 1e-6);
        break;
      }
      case Want::Infinite: {
        auto* d = dynamic_cast<VReal*>(v.get());
        ASSERT_NE(d, nullptr) << "got " << Text(*v);
        EXPECT_TRUE(std::isinf(d->Get()));
        break;
      }
      case Want::NaN: {
        auto* d = dynamic_cast<VReal*>(v.get());
        ASSERT_NE(d, nullptr) << "got " << Text(*v);
        EXPECT_TRUE(std::isnan(d->Get()));
        break;
      }
      case Want::Boolean: {
        auto* b = dynamic_cast<VBoolean*>(v.get());
        ASSERT_NE(b, nullptr) << "got " << Text(*v);
        EXPECT_EQ(b->Get(), r.number != 0);
        break;
      }
      case Want::Long: {
        auto* l = dynamic_cast<VLong*>(v.get());
        ASSERT_NE(l, nullptr) << "got " << Text(*v);
        EXPECT_EQ(l->Get(), int32_t(r.number));
        break;
      }
      case Want::Long8: {
        auto* l = dynamic_cast<VLong8*>(v.get());
        ASSERT_NE(l, nullptr) << "got " << Text(*v);
        EXPECT_EQ(l->Get(), int64_t(r.number));
        break;
      }
      case Want::UUID: {
        auto* u = dynamic_cast<VUUID*>(v.get());
        ASSERT_NE(u, nullptr) << "got " << Text(*v);
        EXPECT_TRUE(u->EqualToSameKind(&expectedUUID, true));
        break;
      }
    }
  }
}

TEST(ParseXMLValue, DecimalIdentifierTextIsAUUID) {
  std::unique_ptr<VValueSingle> v(ParseXMLValue(VString("12345678901234567890123456789012")));
  EXPECT_NE(dynamic_cast<VUUID*>(v.get()), nullptr);
}

}  // namespace
