// Array commands over process variables: declarations, insert and delete, sorts and searches.
#include <cstring>
#include <string>

#include "language/commands/data/tests/DataCommandsFixture.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"

using namespace data_commands_test;

namespace {

class ArrayCommandsTest : public DataCommandsFixture {
 protected:
  std::vector<int32_t> Longs(const std::string& name) {
    ValueCell* a = Value(name);
    std::vector<int32_t> out;
    if (a->Kind() != kValueLongArray) return out;
    for (int32_t i = 1; i <= GetArrayValueCount(*a); ++i) {
      int32_t v = 0;
      std::memcpy(&v, ArrayElementAddress(*a, i), 4);
      out.push_back(v);
    }
    return out;
  }
  void SetLongs(const std::string& name, const std::vector<int32_t>& values) {
    CommandCallBlock call = Call(0, {Variable(name)}, nullptr);
    ASSERT_TRUE(call.SetLongArrayParameter(1, values));
  }
  void SetTexts(const std::string& name, const std::vector<const char*>& values) {
    std::vector<mosa::VString> texts;
    for (const char* v : values) texts.emplace_back(v);
    CommandCallBlock call = Call(0, {Variable(name)}, nullptr);
    ASSERT_TRUE(call.SetTextArrayParameter(1, texts));
  }
  void SetReals(const std::string& name, const std::vector<double>& values) {
    ASSERT_EQ(Error(219, {Variable(name), Long(int32_t(values.size()))}), 0);
    ValueCell* ref = Variable(name);
    CommandCallBlock call = Call(0, {ref}, nullptr);
    VDataSource_array_link link(call, 1);
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(link.SetRealElement(int32_t(i + 1), values[i]), 0);
    ASSERT_EQ(link.Flush(), 0);
  }
};

TEST_P(ArrayCommandsTest, DeclarationsKeepOrReplaceAndCheckTheWidth) {
  SetLongs("l", {4, 5, 6});
  ASSERT_EQ(Error(221, {Variable("l"), Long(10)}), 0);
  EXPECT_EQ(Longs("l"), (std::vector<int32_t>{4, 5, 6, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(Error(221, {Variable("l"), Long(2)}), 0);
  EXPECT_EQ(Longs("l"), (std::vector<int32_t>{4, 5}));

  SetTexts("t", {"a", "b"});
  ASSERT_EQ(Error(221, {Variable("t"), Long(3)}), 0);
  EXPECT_EQ(Longs("t"), (std::vector<int32_t>{0, 0, 0}));

  EXPECT_EQ(Error(218, {Long(0), Variable("s"), Long(2)}), 59);
  EXPECT_EQ(Error(218, {Long(256), Variable("s"), Long(2)}), 59);
  EXPECT_EQ(Error(218, {Long(255), Variable("s"), Long(2)}), 0);
  EXPECT_EQ(Value("s")->Kind(), GetParam() ? kValueUnicodeArray : kValueStringArray);
  EXPECT_EQ(RunLong(274, {Variable("s")}), 2);
  ASSERT_EQ(Error(222, {Variable("x"), Long(1)}), 0);
  EXPECT_EQ(Value("x")->Kind(), GetParam() ? kValueUnicodeArray : kValueTextArray);
  EXPECT_EQ(Error(274, {Long(3)}), 52);
}

TEST_P(ArrayCommandsTest, TwoDimensionalDeclarations) {
  ASSERT_EQ(Error(221, {Variable("m"), Long(3), Long(4)}), 0);
  ValueCell* m = Value("m");
  ASSERT_EQ(m->Kind(), kValueArray2D);
  EXPECT_EQ(GetArrayValueCount(*m), 3);
  for (int32_t i = 0; i <= 3; ++i) {
    const ValueCell row = GetArrayRowCell(*m, i);
    EXPECT_EQ(row.Kind(), kValueLongArray) << i;
    EXPECT_EQ(GetArrayValueCount(row), 4) << i;
  }
  ASSERT_EQ(Error(221, {Variable("m"), Long(1), Long(2)}), 0);
  m = Value("m");
  EXPECT_EQ(GetArrayValueCount(*m), 1);
  EXPECT_EQ(GetArrayValueCount(GetArrayRowCell(*m, 1)), 2);
  EXPECT_EQ(Error(218, {Long(300), Variable("m2"), Long(1), Long(2)}), 59);
}

TEST_P(ArrayCommandsTest, InsertAndDelete) {
  SetLongs("a", {1, 2, 3, 4, 5});
  ASSERT_EQ(Error(227, {Variable("a"), Long(100), Long(2)}), 0);
  EXPECT_EQ(Longs("a"), (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 0}));
  ASSERT_EQ(Error(227, {Variable("a"), Long(2)}), 0);
  EXPECT_EQ(Longs("a"), (std::vector<int32_t>{1, 0, 2, 3, 4, 5, 0, 0}));
  EXPECT_EQ(Error(227, {Variable("a"), Long(2), Long(-1)}), 59);

  SetLongs("b", {1, 2, 3, 4, 5});
  EXPECT_EQ(Error(228, {Variable("b"), Long(0)}), 53);
  ASSERT_EQ(Error(228, {Variable("b"), Long(4), Long(10)}), 0);
  EXPECT_EQ(Longs("b"), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(Error(228, {Variable("b"), Long(2), Long(0)}), 0);
  EXPECT_EQ(Longs("b"), (std::vector<int32_t>{1, 2, 3}));
}

TEST_P(ArrayCommandsTest, SortOneKeyCarriesTheOtherArrays) {
  SetLongs("n", {3, 1, 2});
  SetTexts("t", {"c", "a", "b"});
  ASSERT_EQ(Error(229, {Variable("n"), Variable("t")}), 0);
  EXPECT_EQ(Longs("n"), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Texts("t"), (std::vector<std::u16string>{u"a", u"b", u"c"}));

  SetLongs("d", {3, 1, 2});
  ASSERT_EQ(Error(229, {Variable("d"), Mark(4)}), 0);
  EXPECT_EQ(Longs("d"), (std::vector<int32_t>{3, 2, 1}));

  // Stable: equal keys keep their order, in the following array too.
  SetLongs("k", {2, 1, 2, 1});
  SetTexts("f", {"w", "x", "y", "z"});
  ASSERT_EQ(Error(229, {Variable("k"), Variable("f")}), 0);
  EXPECT_EQ(Texts("f"), (std::vector<std::u16string>{u"x", u"z", u"w", u"y"}));

  EXPECT_EQ(Error(229, {Long(1)}), 52);
}

TEST_P(ArrayCommandsTest, MultiKeySortChecksSizesAndMarks) {
  SetLongs("a", {1, 2, 3});
  SetLongs("b", {1, 2, 3, 4});
  EXPECT_EQ(Error(718, {Variable("a"), Mark(5), Variable("b")}), 74);
  SetLongs("c", {3, 1, 2});
  EXPECT_EQ(Error(718, {Variable("a"), Variable("c")}), 78);
  EXPECT_EQ(Error(718, {Variable("a"), Mark(6), Variable("c")}), 78);
  EXPECT_EQ(Error(718, {}), 52);

  SetLongs("k1", {2, 1, 2, 1});
  SetLongs("k2", {1, 5, 3, 4});
  ASSERT_EQ(Error(718, {Variable("k1"), Mark(5), Variable("k2"), Mark(4)}), 0);
  EXPECT_EQ(Longs("k1"), (std::vector<int32_t>{1, 1, 2, 2}));
  EXPECT_EQ(Longs("k2"), (std::vector<int32_t>{5, 4, 3, 1}));
}

TEST_P(ArrayCommandsTest, MultiKeySortThroughPointers) {
  SetLongs("k", {2, 1, 3});
  SetTexts("f", {"b", "a", "c"});
  ASSERT_EQ(Error(280, {Variable("p"), Long(2)}), 0);
  {
    ValueCell* ref = Variable("p");
    CommandCallBlock call = Call(0, {ref}, nullptr);
    VDataSource_array_link pointers(call, 1);
    int32_t i = 1;
    for (const char* name : {"f", "k"}) {
      VDataSource_variable source(fContext, kScopeProcess, runtime_test::PName(name), 0);
      PointerRecord pointer;
      ASSERT_TRUE(source.MakePointer(pointer));
      ASSERT_EQ(pointers.SetPointerElement(i++, pointer), 0);
    }
    ASSERT_EQ(pointers.Flush(), 0);
  }
  SetLongs("none", {0, 0});
  ASSERT_EQ(Error(718, {Variable("p"), Variable("none")}), 0);
  EXPECT_EQ(Longs("k"), (std::vector<int32_t>{2, 1, 3}));  // no key: nothing moves
  SetLongs("dir", {0, -1});
  ASSERT_EQ(Error(718, {Variable("p"), Variable("dir")}), 0);
  EXPECT_EQ(Longs("k"), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(Texts("f"), (std::vector<std::u16string>{u"c", u"b", u"a"}));
  SetLongs("bad", {0, 2});
  EXPECT_EQ(Error(718, {Variable("p"), Variable("bad")}), 78);
  SetLongs("short", {1});
  EXPECT_EQ(Error(718, {Variable("p"), Variable("short")}), 74);
}

TEST_P(ArrayCommandsTest, FindAndCount) {
  SetReals("r", {1, 0, 2});
  EXPECT_EQ(RunLong(230, {Variable("r"), Real(0.0000005)}), 2);
  EXPECT_EQ(RunLong(230, {Variable("r"), Real(0.000002)}), -1);
  EXPECT_EQ(RunLong(230, {Variable("r"), Real(0), Long(-1)}), -1);
  EXPECT_EQ(RunLong(907, {Variable("r"), Real(0), Long(-1)}), 0);

  SetLongs("l", {7, 8, 7, 9});
  EXPECT_EQ(RunLong(230, {Variable("l"), Long(7), Long(2)}), 3);
  EXPECT_EQ(RunLong(907, {Variable("l"), Long(7)}), 2);
  SetTexts("t", {"apple", "banana", "avocado"});
  EXPECT_EQ(RunLong(230, {Variable("t"), Text(u"banana")}), 2);
  EXPECT_EQ(RunLong(907, {Variable("t"), Text(u"a@")}), 2);
}

TEST_P(ArrayCommandsTest, AppendCreatesAndCopyIsIndependent) {
  ASSERT_EQ(Error(911, {Variable("t"), Text(u"first")}), 0);
  // 8-bit: the value is a fixed string of width 255, so a string array of that width.
  EXPECT_EQ(Value("t")->Kind(), GetParam() ? kValueUnicodeArray : kValueStringArray);
  EXPECT_EQ(Texts("t"), (std::vector<std::u16string>{u"first"}));
  ValueCell* fixed = Cell();
  InitValueCell(kValueFixedString, 20, *fixed);
  ASSERT_EQ(Error(911, {Variable("s"), fixed}), 0);
  if (!GetParam()) EXPECT_EQ(Value("s")->Kind(), kValueStringArray);
  EXPECT_EQ(RunLong(274, {Variable("s")}), 1);

  SetLongs("l", {1});
  ASSERT_EQ(Error(911, {Variable("l"), Long(2)}), 0);
  EXPECT_EQ(Longs("l"), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Error(911, {Variable("l"), Text(u"x")}), 54);

  ASSERT_EQ(Error(226, {Variable("l"), Variable("c")}), 0);
  ASSERT_EQ(Error(228, {Variable("l"), Long(1)}), 0);
  EXPECT_EQ(Longs("c"), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Longs("l"), (std::vector<int32_t>{2}));
  ASSERT_EQ(Error(226, {Variable("nothing"), Variable("c")}), 0);
  EXPECT_EQ(Longs("c"), (std::vector<int32_t>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ArrayCommandsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Unicode" : "EightBit"; });

}  // namespace
