// Colour values: the two packed forms, comparison and the bag form.
#include <gtest/gtest.h>

#include "core/base/system/VZkColor.h"

namespace {

using oldmosa::VZkColor;

TEST(ZkColorTest, PackedFormsRoundTripAndIndexesStayIndexes) {
  VZkColor c;
  c.SetFromColorRef(0x000080FF);
  EXPECT_EQ(c.GetColor(), (mosa::VColor{255, 128, 0, 255}));
  EXPECT_EQ(c.ToColorRef(), 0x000080FFu);
  EXPECT_EQ(c.ToLongColor(), 0xFF8000);

  c.SetFromLong(0x123456);
  EXPECT_EQ(c.GetIndex(), 0);
  EXPECT_EQ(c.GetColor(), (mosa::VColor{0x12, 0x34, 0x56, 255}));
  EXPECT_EQ(c.ToLongColor(), 0x123456);

  c.SetFromLong(-1);
  EXPECT_EQ(c.ToLongColor(), -1);
  EXPECT_EQ(c.GetColor(), (mosa::VColor{0, 0, 0, 255}));
  for (int16_t index : {int16_t(-1), int16_t(-2), int16_t(-52), int16_t(-32768)})
    EXPECT_EQ(VZkColor(index).ToColorRef(), 0xFF000001u) << index;
}

TEST(ZkColorTest, IndexedColoursCompareByIndexRgbColoursByValue) {
  EXPECT_EQ(VZkColor(mosa::VColor{1, 2, 3, 255}, -2), VZkColor(mosa::VColor{9, 9, 9, 255}, -2));
  EXPECT_NE(VZkColor(mosa::VColor{1, 2, 3, 255}, -1), VZkColor(mosa::VColor{1, 2, 3, 255}, -2));
  EXPECT_EQ(VZkColor(mosa::VColor{1, 2, 3, 255}, 0), VZkColor(mosa::VColor{1, 2, 3, 255}, 0));
  EXPECT_NE(VZkColor(mosa::VColor{1, 2, 3, 255}, 0), VZkColor(mosa::VColor{1, 2, 3, 254}, 0));
  EXPECT_EQ(VZkColor::AutoBackground().GetIndex(), -2);
  EXPECT_EQ(VZkColor::White().ToLongColor(), 0xFFFFFF);
}

TEST(ZkColorTest, BagFormReadsBackAndMissingAutoMeansRgb) {
  mosa::VValueBag bag;
  mosa::VString kind;
  VZkColor rgb(mosa::VColor{10, 20, 30, 40}, 0);
  ASSERT_EQ(rgb.SaveToBag(bag, kind), mosa::VE_OK);
  int16_t stored = 7;
  ASSERT_TRUE(bag.GetWord("auto", stored));
  EXPECT_EQ(stored, 0);

  VZkColor back(-5);
  ASSERT_EQ(back.LoadFromBag(bag), mosa::VE_OK);
  EXPECT_EQ(back, rgb);

  VZkColor indexed(mosa::VColor{1, 1, 1, 255}, -2);
  mosa::VValueBag indexedBag;
  indexed.SaveToBag(indexedBag, kind);
  VZkColor loaded;
  ASSERT_EQ(loaded.LoadFromBag(indexedBag), mosa::VE_OK);
  EXPECT_EQ(loaded.GetIndex(), -2);

  // Without "auto" the colour reads as RGB.
  mosa::VValueBag noAuto;
  noAuto.SetWord("red", 200);
  noAuto.SetWord("green", 100);
  noAuto.SetWord("blue", 50);
  VZkColor automatic(-2);
  ASSERT_EQ(automatic.LoadFromBag(noAuto), mosa::VE_OK);
  EXPECT_EQ(automatic.GetIndex(), 0);
  EXPECT_EQ(automatic.GetColor(), (mosa::VColor{200, 100, 50, 255}));

  // A colour that cannot be read leaves the index alone.
  mosa::VValueBag broken;
  broken.SetWord("auto", 0);
  VZkColor untouched(-2);
  EXPECT_NE(untouched.LoadFromBag(broken), mosa::VE_OK);
  EXPECT_EQ(untouched.GetIndex(), -2);
}

TEST(ZkColorTest, UnresolvedIndexesDrawBlackThemeGreysAreTinted) {
  mosa::VColor out{1, 1, 1, 1};
  VZkColor(-77).Resolve(out);
  EXPECT_EQ(out, (mosa::VColor{0, 0, 0, 255}));
  EXPECT_EQ(oldmosa::GetColorForIndex(-77), (mosa::VColor{0, 0, 0, 255}));
  mosa::VColor light, dark;
  VZkColor(-52).Resolve(light);
  VZkColor(-51).Resolve(dark);
  EXPECT_NE(light, (mosa::VColor{0, 0, 0, 255}));
  EXPECT_LT(dark.red, light.red);  // more of the darker highlight
}

}  // namespace
