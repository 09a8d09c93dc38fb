// Character-set conversions, pattern matching and identifiers.
#include "language/commands/data/tests/DataCommandsFixture.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"

using namespace data_commands_test;

namespace {

class EncodingCommandsTest : public DataCommandsFixture {
 protected:
  int32_t OK() {
    ValueCell* ok = Value("OK");
    return ok->Kind() == kValueLong ? ok->longint.value : (ok->Kind() == kValueReal ? int32_t(ok->real.value) : -99);
  }
  std::string BlobBytes(const std::string& name) {
    ValueCell* blob = Value(name);
    if (blob->Kind() != kValueBlob || blob->blob.handle == nullptr) return {};
    return std::string(*blob->blob.handle, size_t(blob->blob.size));
  }
  bool Match(std::vector<ValueCell*> parameters) {
    ValueCell* r = Run(1019, std::move(parameters));
    EXPECT_EQ(r->Kind(), kValueBoolean);
    return r->boolean.value != 0;
  }
};

TEST_P(EncodingCommandsTest, TextToBlobAndBack) {
  ASSERT_EQ(Error(1011, {Text(u"h\u00e9"), Long(106), Variable("b1")}), 0);
  EXPECT_EQ(OK(), 1);
  ASSERT_EQ(Error(1011, {Text(u"h\u00e9"), Text(u"UTF-8"), Variable("b2")}), 0);
  EXPECT_EQ(BlobBytes("b1"), "h\xc3\xa9");
  EXPECT_EQ(BlobBytes("b2"), BlobBytes("b1"));

  ASSERT_EQ(Error(1011, {Text(u""), Text(u"UTF-8"), Variable("b3")}), 0);
  EXPECT_EQ(OK(), 0);
  EXPECT_EQ(BlobBytes("b3"), "");
  EXPECT_EQ(Error(1011, {Text(u"x"), Text(u"no-such-set"), Variable("b4")}), -10512);
  EXPECT_EQ(OK(), 0);
  // The memory-address form reads no memory.
  ASSERT_EQ(Error(1011, {Text(u"0x1000:16"), Text(u"com.zk.memory_address"), Variable("b5")}), 0);
  EXPECT_EQ(OK(), 0);
  EXPECT_EQ(BlobBytes("b5"), "");

  // Back to text; a byte-order mark is skipped and its set wins.
  ASSERT_EQ(RunText(1012, {Variable("b1"), Text(u"UTF-8")}), u"h\u00e9");
  EXPECT_EQ(OK(), 1);
  ASSERT_EQ(Error(1011, {Text(u"\ufeffok"), Text(u"UTF-8"), Variable("bom")}), 0);
  EXPECT_EQ(RunText(1012, {Variable("bom"), Text(u"ISO-8859-1")}), u"ok");
  EXPECT_EQ(RunText(1012, {Variable("b3"), Text(u"UTF-8")}), u"");
  EXPECT_EQ(OK(), 0);
}

TEST_P(EncodingCommandsTest, MatchingWholeTextsGroupsAndTheCache) {
  EXPECT_TRUE(Match({Text(u"a+b"), Text(u"aaab")}));
  EXPECT_FALSE(Match({Text(u"a+"), Text(u"aaab")}));  // a part only
  EXPECT_TRUE(Match({Text(u"b"), Text(u"aaab"), Long(1)}));
  EXPECT_FALSE(Match({Text(u"b"), Text(u"aaab"), Long(1), Star()}));  // must begin at the start
  EXPECT_FALSE(Match({Text(u"(unclosed"), Text(u"x"), Long(1)}));

  ASSERT_TRUE(Match({Text(u"(\\d+)-(\\d+)"), Text(u"ab 12-345"), Long(1), Variable("pos"), Variable("len")}));
  ValueCell* pos = Value("pos");
  ASSERT_EQ(pos->Kind(), kValueLongArray);
  ASSERT_EQ(GetArrayValueCount(*pos), 2);
  const int32_t* p = reinterpret_cast<const int32_t*>(ArrayElementAddress(*pos, 0));
  EXPECT_EQ(p[0], 4);
  EXPECT_EQ(p[1], 4);
  EXPECT_EQ(p[2], 7);
  ValueCell* len = Value("len");
  const int32_t* l = reinterpret_cast<const int32_t*>(ArrayElementAddress(*len, 0));
  EXPECT_EQ(l[0], 6);
  EXPECT_EQ(l[2], 3);
  // A failed match empties the arrays.
  ASSERT_FALSE(Match({Text(u"(\\d+)-(\\d+)"), Text(u"none"), Long(1), Variable("pos"), Variable("len")}));
  EXPECT_EQ(GetArrayValueCount(*Value("pos")), 0);

  const int64_t before = CountPatternCompilations();
  for (int i = 0; i < 5; ++i) Match({Text(u"x+y"), Text(u"xxy")});
  EXPECT_EQ(CountPatternCompilations() - before, 1);
}

TEST_P(EncodingCommandsTest, IdentifiersAreNew) {
  const std::u16string a = RunText(1066, {}), b = RunText(1066, {});
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
}

TEST_P(EncodingCommandsTest, WordsOfAText) {
  ASSERT_EQ(Error(1141, {Text(u"The cat, the dog; the cat."), Variable("w")}), 0);
  EXPECT_EQ(Texts("w"), (std::vector<std::u16string>{u"The", u"cat", u"the", u"dog", u"the", u"cat"}));
  ASSERT_EQ(Error(1141, {Text(u"The cat, the dog; the cat."), Variable("w"), Star()}), 0);
  EXPECT_EQ(Texts("w"), (std::vector<std::u16string>{u"The", u"cat", u"dog"}));  // the language ignores case
}

INSTANTIATE_TEST_SUITE_P(Modes, EncodingCommandsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Unicode" : "EightBit"; });

}  // namespace
