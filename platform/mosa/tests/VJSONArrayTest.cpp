// JSON arrays of plain values: the reader's typed blocks and strings, and the writer's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VJSONArray.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VTime.h"

namespace mosa {
namespace {

TEST(VJSONArray, ReaderGivesTypedBlocksAndStrings) {
  VJSONArrayReader reader(VString(" [ 70000, -1.9, \"12\", true, null, \"x\" ] "));
  VError error = VE_MOSA_UNKNOWN_ERROR;
  ASSERT_EQ(reader.GetCountOfElements(error), 6);
  EXPECT_EQ(error, VE_OK);
  std::vector<int16_t> shorts(6);
  reader.ToArrayShort(shorts.data());
  EXPECT_EQ(shorts, (std::vector<int16_t>{32767, -1, 12, 1, 0, 0}));
  std::vector<int32_t> longs(6);
  reader.ToArrayLong(longs.data());
  EXPECT_EQ(longs, (std::vector<int32_t>{70000, -1, 12, 1, 0, 0}));
  std::vector<uint8_t> bools(6);
  reader.ToArrayBool(bools.data());
  EXPECT_EQ(bools, (std::vector<uint8_t>{1, 1, 1, 1, 0, 0}));
  const auto& strings = reader.GetStrings();
  EXPECT_EQ(strings[0].View(), u"70000");
  EXPECT_EQ(strings[3].View(), u"true");
  EXPECT_EQ(strings[4].View(), u"");
  EXPECT_EQ(strings[5].View(), u"x");
}

TEST(VJSONArray, ReaderRefusesWhatIsNotAnArrayOfPlainValues) {
  for (const char* text : {"", "[", "[1,]", "{}", "[[]]", "[{\"a\":1}]", "[1] [2]", "[\"a]", "[1e999]", "[-]"}) {
    VJSONArrayReader reader((VString(text)));
    VError error = VE_OK;
    EXPECT_EQ(reader.GetCountOfElements(error), 0) << text;
    EXPECT_EQ(error, MakeVError(kCOMPONENT_MOSA, kJSONArraySyntaxNumber)) << text;
  }
  VJSONArrayReader empty(VString("[ ]"));
  VError error = VE_MOSA_UNKNOWN_ERROR;
  EXPECT_EQ(empty.GetCountOfElements(error), 0);
  EXPECT_EQ(error, VE_OK);
}

TEST(VJSONArray, WriterBuildsTheText) {
  VJSONArrayWriter writer;
  EXPECT_EQ(writer.GetText().View(), u"[]");
  writer.Open();
  const double reals[] = {1.5, 1.0 / 0.0};
  writer.AddReals(reals, 2);
  const uint8_t bools[] = {1, 0};
  writer.AddBools(bools, 2);
  writer.AddString(VString("a\nb"));
  writer.Add(VLong(-7));
  writer.Add(VBoolean(true));
  VTime t;
  t.FromUTCTime(2020, 3, 5);
  writer.Add(t);
  writer.Close();
  writer.AddString(VString("late"));  // closed: nothing more
  EXPECT_EQ(writer.GetText().View(), u"[1.5,null,true,false,\"a\\nb\",-7,true,\"2020-03-05T00:00:00Z\"]");
}

}  // namespace
}  // namespace mosa
