// Array search, statistics and the JSON forms of arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "language/values/ArrayElements.h"
#include "language/values/ArraySearch.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VJSONArray.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VValue.h"

using values_test::Long;
using values_test::Real;
using values_test::Text;
using values_test::ValuesTest;

namespace {

ValueCell Reals(std::vector<double> values) {
  ValueCell a;
  NewRealArrayValue(a, int32_t(values.size()));
  for (size_t i = 0; i < values.size(); ++i) std::memcpy(ArrayElementAddress(a, int32_t(i + 1)), &values[i], 8);
  return a;
}

ValueCell Longs(std::vector<int32_t> values) {
  ValueCell a;
  NewLongArrayValue(a, int32_t(values.size()));
  for (size_t i = 0; i < values.size(); ++i) std::memcpy(ArrayElementAddress(a, int32_t(i + 1)), &values[i], 4);
  return a;
}

ValueCell Texts(std::vector<const char*> values) {
  ValueCell a;
  NewTextArrayValue(a, int32_t(values.size()));
  for (size_t i = 0; i < values.size(); ++i) SetTextArrayElementFromVString(a, int32_t(i + 1), mosa::VString(values[i]));
  return a;
}

double Statistic(const ValueCell& array, int32_t code, int16_t expectedStatus = 0) {
  mosa::VValueSingle* out = nullptr;
  EXPECT_EQ(ComputeArrayStatistic(array, code, &out), expectedStatus);
  std::unique_ptr<mosa::VValueSingle> held(out);
  return out != nullptr ? out->GetReal() : -12345;
}

std::u16string Json(const ValueCell& array) {
  mosa::VJSONArrayWriter writer;
  EXPECT_EQ(ArrayToJSON(array, writer), 0);
  return std::u16string(writer.GetText().View());
}

}  // namespace

TEST_F(ValuesTest, RealSearchHasATolerancePluginSearchDoesNot) {
  ValueCell a = Reals({1.0, 0.3});
  int32_t element = 0;
  ValueCell wanted = Real(0.3000001);
  EXPECT_EQ(FindValueInArray(a, wanted, 1, &element, nullptr, nullptr), 0);
  EXPECT_EQ(element, 2);
  EXPECT_EQ(FindRealInArray(a, 0.3000001, 1), -1);
  EXPECT_EQ(FindRealInArray(a, 0.3, 0), 2);
  // Numbers and booleans do not convert into each other; a negative start is refused.
  ValueCell flag = values_test::Bool(true);
  EXPECT_EQ(FindValueInArray(a, flag, 1, &element, nullptr, nullptr), kValueWrongKind);
  EXPECT_EQ(element, -1);
  EXPECT_EQ(FindValueInArray(a, wanted, -1, &element, nullptr, nullptr), kValueOutOfRange);
  ClearValueCell(a);
}

TEST_F(ValuesTest, SearchCountsMatchesAndStartsWhereAsked) {
  ValueCell a = Texts({"apple", "pear", "apricot"});
  ASSERT_TRUE(SetTextArrayElementFromVString(a, 0, mosa::VString("apple")));
  ValueCell wanted = Text("ap@");
  int32_t element = 0, count = 0;
  EXPECT_EQ(FindValueInArray(a, wanted, 1, &element, &count, nullptr), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(element, 3);
  EXPECT_EQ(FindValueInArray(a, wanted, 1, &element, nullptr, nullptr), 0);
  EXPECT_EQ(element, 1);
  // Start 0 looks at element 0; the text searches never do.
  ValueCell apple = Text("apple");
  EXPECT_EQ(FindValueInArray(a, apple, 0, &element, nullptr, nullptr), 0);
  EXPECT_EQ(element, 0);
  EXPECT_EQ(FindVStringInTextArray(a, mosa::VString("APPLE"), 0, nullptr), 1);
  EXPECT_EQ(FindVStringInTextArray(a, mosa::VString("plum"), 0, nullptr), -1);
  // An empty element matches only an empty value.
  ValueCell empty = Text("");
  EXPECT_EQ(FindValueInArray(a, empty, 1, &element, nullptr, nullptr), 0);
  EXPECT_EQ(element, -1);
  ClearValueCell(wanted);
  ClearValueCell(apple);
  ClearValueCell(empty);
  ClearValueCell(a);
}

TEST_F(ValuesTest, IntegerElementsMatchTheLowWordOfTheValue) {
  ValueCell a;
  ASSERT_EQ(NewIntegerArrayValue(a, 2), 0);
  int16_t v = -25536;
  std::memcpy(ArrayElementAddress(a, 2), &v, 2);
  int32_t element = 0;
  ValueCell wanted = Long(40000);
  EXPECT_EQ(FindValueInArray(a, wanted, 1, &element, nullptr, nullptr), 0);
  EXPECT_EQ(element, 2);
  EXPECT_EQ(FindIntegerInArray(a, -25536, 1), 2);
  EXPECT_EQ(FindLongInArray(a, 40000, 1), -1);
  ClearValueCell(a);
}

TEST_F(ValuesTest, StatisticsOfNumericAndBooleanArrays) {
  ValueCell longs = Longs({100000, 100001});
  EXPECT_DOUBLE_EQ(Statistic(longs, kStatisticVariance), 0.5);
  EXPECT_DOUBLE_EQ(Statistic(longs, kStatisticStandardDeviation), std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(Statistic(longs, kStatisticSum), 200001);
  EXPECT_DOUBLE_EQ(Statistic(longs, kStatisticMinimum), 100000);
  EXPECT_DOUBLE_EQ(Statistic(longs, kStatisticSumOfSquares), 100000.0 * 100000 + 100001.0 * 100001);
  ClearValueCell(longs);

  ValueCell empty = Reals({});
  EXPECT_TRUE(std::isnan(Statistic(empty, kStatisticAverage)));
  EXPECT_EQ(Statistic(empty, kStatisticMaximum), 0);
  EXPECT_EQ(Statistic(empty, kStatisticCount), 0);
  ClearValueCell(empty);
  ValueCell one = Reals({4});
  EXPECT_TRUE(std::isnan(Statistic(one, kStatisticVariance)));
  ClearValueCell(one);

  ValueCell flags;
  ASSERT_EQ(NewBooleanArrayValue(flags, 2), 0);
  SetBooleanBit(flags.array.block, 1, true);
  EXPECT_EQ(Statistic(flags, kStatisticSum), 1);
  EXPECT_EQ(Statistic(flags, kStatisticMaximum), 1);
  EXPECT_EQ(Statistic(flags, kStatisticMinimum), 0);
  EXPECT_EQ(Statistic(flags, kStatisticAverage, kValueWrongKind), 0);
  ClearValueCell(flags);

  ValueCell texts = Texts({"a", "b", "c"});
  EXPECT_EQ(Statistic(texts, kStatisticCount), 3);
  EXPECT_EQ(Statistic(texts, kStatisticSum), -12345);  // no value, status 0
  ClearValueCell(texts);
  ValueCell notArray = Long(3);
  EXPECT_EQ(Statistic(notArray, kStatisticCount, kValueWrongKind), -12345);
}

TEST_F(ValuesTest, DateStatisticsGiveTheLatestAndEarliestDate) {
  ValueCell dates;
  ASSERT_EQ(NewDateArrayValue(dates, 3), 0);
  DateValue d[] = {{5, 3, 2020}, {1, 1, 2021}, {31, 12, 2019}};
  for (int i = 0; i < 3; ++i) std::memcpy(ArrayElementAddress(dates, i + 1), &d[i], sizeof(DateValue));
  for (auto [code, year] : {std::pair{kStatisticMaximum, 2021}, std::pair{kStatisticMinimum, 2019}}) {
    mosa::VValueSingle* out = nullptr;
    ASSERT_EQ(ComputeArrayStatistic(dates, code, &out), 0);
    auto* time = dynamic_cast<mosa::VTime*>(out);
    ASSERT_NE(time, nullptr);
    int32_t y, m, day, h, mi, s, ms;
    time->GetUTCTime(y, m, day, h, mi, s, ms);
    EXPECT_EQ(y, year);
    delete out;
  }
  mosa::VValueSingle* out = nullptr;
  EXPECT_EQ(ComputeArrayStatistic(dates, kStatisticSum, &out), kValueWrongKind);
  EXPECT_EQ(out, nullptr);
  // JSON writes each element's own date and reads it back.
  std::u16string text = Json(dates);
  ValueCell back;
  ASSERT_EQ(NewDateArrayValue(back, 0), 0);
  ASSERT_EQ(FillArrayFromJSON(mosa::VString(std::u16string_view(text)), back), 0);
  ASSERT_EQ(back.array.count, 3);
  for (int i = 0; i < 3; ++i) {
    DateValue e;
    std::memcpy(&e, ArrayElementAddress(back, i + 1), sizeof e);
    EXPECT_EQ(e.year, d[i].year);
    EXPECT_EQ(e.month, d[i].month);
    EXPECT_EQ(e.day, d[i].day);
  }
  ClearValueCell(back);
  ClearValueCell(dates);
}

TEST_F(ValuesTest, JsonRoundTripsAndRejectedTextsLeaveTheArray) {
  ValueCell longs = Longs({1, -2, 300});
  EXPECT_EQ(Json(longs), u"[1,-2,300]");
  ValueCell texts = Texts({"a\"b", ""});
  EXPECT_EQ(Json(texts), u"[\"a\\\"b\",\"\"]");
  ValueCell notArray = Long(1);
  EXPECT_EQ(Json(notArray), u"[]");

  ValueCell reals = Reals({9.5});
  ASSERT_EQ(FillArrayFromJSON(mosa::VString("[1.5, 2, \"3.25\", true, null]"), reals), 0);
  ASSERT_EQ(reals.array.count, 5);
  double got[5];
  std::memcpy(got, ArrayElementAddress(reals, 1), sizeof got);
  EXPECT_EQ(std::vector<double>(got, got + 5), (std::vector<double>{1.5, 2, 3.25, 1, 0}));
  {
    mosa::StErrorContextInstaller errors(false);
    for (const char* bad : {"[1,", "{\"a\":1}", "[[1]]", "[1] x", "[01]"}) {
      EXPECT_EQ(FillArrayFromJSON(mosa::VString(bad), reals), -4) << bad;
      EXPECT_EQ(reals.array.count, 5) << bad;
    }
    EXPECT_NE(errors.GetLastError(), mosa::VE_OK);
  }
  ValueCell pictures;
  ASSERT_EQ(NewPictureArrayValue(pictures, 2), 0);
  EXPECT_EQ(FillArrayFromJSON(mosa::VString("[1]"), pictures), kValueWrongKind);
  EXPECT_EQ(pictures.array.count, 2);

  ASSERT_EQ(FillArrayFromJSON(mosa::VString("[\"x\",\"\\u00e9\"]"), texts), 0);
  mosa::VString second;
  GetTextArrayElement(texts, 2, second);
  EXPECT_EQ(second.View(), u"\u00e9");
  ClearValueCell(pictures);
  ClearValueCell(reals);
  ClearValueCell(texts);
  ClearValueCell(longs);
}

TEST_F(ValuesTest, DisplayTextOfElements) {
  ValueCell longs = Longs({42});
  mosa::VString out;
  GetArrayElementDisplayText(longs, 1, out, 0, nullptr);
  EXPECT_EQ(out.View(), u"42");
  GetArrayElementDisplayText(longs, 2, out, 0, nullptr);
  EXPECT_TRUE(out.IsEmpty());
  ClearValueCell(longs);
  ValueCell blobs;
  ASSERT_EQ(NewArrayValue(blobs, kValueBlobArray, 0, 1), 0);
  GetArrayElementDisplayText(blobs, 1, out, 0, nullptr);
  EXPECT_EQ(out.View(), u"<NULL>");
  ClearValueCell(blobs);
}
