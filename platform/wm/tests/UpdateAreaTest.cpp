// Rectangle-set arithmetic of update areas.
#include <gtest/gtest.h>

#include "platform/wm/UpdateArea.h"

namespace wm {
namespace {

TEST(UpdateArea, UnionsAndDifferencesAreExact) {
  UpdateArea a;
  a.add({0, 0, 10, 10});
  a.add({5, 5, 15, 15});  // overlap counted once
  EXPECT_EQ(a.area(), 175);
  a.add({2, 2, 8, 8});    // inside: no change
  EXPECT_EQ(a.area(), 175);
  a.subtract({4, 4, 6, 6});  // a hole
  EXPECT_EQ(a.area(), 171);
  EXPECT_FALSE(a.contains({5, 5}));
  EXPECT_TRUE(a.contains({3, 5}));
  EXPECT_EQ(a.bounds(), Rect({0, 0, 15, 15}));
  for (size_t i = 0; i < a.rects().size(); ++i)
    for (size_t j = i + 1; j < a.rects().size(); ++j) EXPECT_FALSE(a.rects()[i].intersects(a.rects()[j]));
  a.intersect({0, 0, 5, 15});
  EXPECT_EQ(a.area(), 50 - 2);  // the hole's left column stays out
  a.offset(10, 20);
  EXPECT_EQ(a.bounds(), Rect({10, 20, 15, 30}));
  a.subtract({0, 0, 100, 100});
  EXPECT_TRUE(a.empty());
}

}  // namespace
}  // namespace wm
