// Collections of 32-bit numbers as the storage engine fills them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mosa/core/VLong.h"
#include "resources/pseudo/LongCollections.h"

namespace {

TEST(SimpleLongCollection, RowsFromOneAndAppending) {
  std::vector<int32_t> values;
  SimpleLongCollection c(&values);
  EXPECT_EQ(c.AppendValue(1, mosa::VLong(42)), mosa::VE_OK);
  EXPECT_EQ(values, std::vector<int32_t>{42});
  EXPECT_EQ(c.SetRowCount(3, true), mosa::VE_OK);  // the flag is ignored
  EXPECT_EQ(values, (std::vector<int32_t>{42, 0, 0}));
  EXPECT_EQ(c.SetValue(3, 1, mosa::VLong(-7)), mosa::VE_OK);
  for (int64_t row : {int64_t(0), int64_t(4), int64_t(-1)})
    EXPECT_EQ(c.SetValue(row, 1, mosa::VLong(9)), mosa::VE_MOSA_UNKNOWN_ERROR) << row;
  EXPECT_EQ(values, (std::vector<int32_t>{42, 0, -7}));
  EXPECT_EQ(c.GetColumnCount(), 0);
  EXPECT_EQ(c.SetRawValue(1, 1, nullptr, dbmg::DBZkValueKind(0), nullptr), mosa::VE_MOSA_UNIMPLEMENTED);
  SimpleLongCollection none(nullptr);
  EXPECT_EQ(none.SetRowCount(1, false), mosa::VE_MOSA_UNKNOWN_ERROR);
  EXPECT_EQ(none.AppendValue(1, mosa::VLong(1)), mosa::VE_MOSA_UNKNOWN_ERROR);
  c.Retain();
  c.Release();
  c.Release();  // reaching zero leaves the caller's object alone
}

TEST(VCollection_sLONG, SizingWithAndWithoutClearing) {
  auto* c = new VCollection_sLONG(nullptr, 2);
  EXPECT_EQ(c->GetColumnCount(), 1);
  EXPECT_EQ(c->GetColumnField(1), nullptr);
  ASSERT_EQ(c->SetRowCount(5, false), mosa::VE_OK);
  for (int64_t row = 1; row <= 5; ++row) c->SetValue(row, 1, mosa::VLong(int32_t(row * 10)));
  EXPECT_EQ(c->SetValue(6, 1, mosa::VLong(99)), mosa::VE_OK);  // outside: nothing changes
  ASSERT_EQ(c->SetRowCount(3, false), mosa::VE_OK);
  EXPECT_EQ(c->GetValues(), (std::vector<int32_t>{10, 20, 30}));
  ASSERT_EQ(c->SetRowCount(5, false), mosa::VE_OK);
  ASSERT_EQ(c->SetRowCount(3, true), mosa::VE_OK);
  EXPECT_EQ(c->GetValues(), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(c->AppendValue(1, mosa::VLong(1)), mosa::VE_MOSA_MEMORY_FULL);
  c->Release();
}

}  // namespace
