// Copying an array's fields: its own duplicate of the data, outside the source's group.
#include <gtest/gtest.h>

#include <vector>

#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayValue.h"

namespace oldmosa {
namespace {

class ProbeArray : public VArrayLong {
 public:
  using VArrayValue::CopyFields;
};

std::vector<int32_t> Longs(const VArrayValue& a) {
  std::vector<int32_t> out;
  for (int32_t i = 1; i <= a.GetCount(); ++i) out.push_back(a.GetLong(i));
  return out;
}

TEST(VArrayCopyFields, TakesFieldsAndOwnDataButNotTheGroup) {
  ProbeArray source;
  for (int32_t v : {30, 10, 20}) source.AppendLong(v, false);
  source.SetSorted(true);
  source.SetCurrentIndex(2);
  VArrayLong partner;
  source.SynchronizeWith(&partner);
  partner.AppendLong(1, false);

  ProbeArray copy;
  copy.AppendLong(99, false);  // replaced
  copy.CopyFields(source);
  EXPECT_EQ(Longs(copy), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_TRUE(copy.IsSorted());
  EXPECT_EQ(copy.GetCurrentIndex(), 2);
  EXPECT_EQ(copy.GetCapacity(), source.GetCapacity());
  EXPECT_EQ(copy.GetGroup(), nullptr);
  EXPECT_NE(copy.GetDataHandle(), source.GetDataHandle());
  copy.FromLong(5, 1);
  EXPECT_EQ(source.GetLong(1), 10);
  source.SynchronizeWith(nullptr);
}

}  // namespace
}  // namespace oldmosa
