#include "platform/mosa/core/VUUID.h"

#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <set>

#include "platform/mosa/core/VPtrStream.h"

namespace {

using mosa::VString;
using mosa::VUUID;

TEST(VUUID, TextForm) {
  VUUID fixed("19D215C0388445afA17314F5CCD73C49");
  EXPECT_FALSE(fixed.IsNull());
  VString s;
  fixed.GetString(s);
  EXPECT_EQ(s.ToUTF8(), "19D215C0388445AFA17314F5CCD73C49");
  EXPECT_EQ(fixed.GetBytes()[0], 0x19);
  EXPECT_EQ(fixed.GetBytes()[15], 0x49);
  VUUID dashed("19d215c0-3884-45af-a173-14f5ccd73c49");
  EXPECT_TRUE(dashed.EqualToSameKind(&fixed, true));
  for (const char* bad : {"", "19D215C0388445afA17314F5CCD73C4", "19D215C0388445afA17314F5CCD73CXX",
                          "19d215c0-3884-45af-a173x14f5ccd73c49"}) {
    VUUID u(bad);
    EXPECT_TRUE(u.IsNull()) << bad;
    EXPECT_FALSE(u.FromText(VString(bad))) << bad;
  }
  EXPECT_TRUE(VUUID().IsNull());
}

TEST(VUUID, GeneratedIdsAreVersion4AndDistinct) {
  std::set<VUUID> seen;
  for (int i = 0; i < 200; ++i) {
    VUUID u(true);
    EXPECT_FALSE(u.IsNull());
    EXPECT_EQ(u.GetBytes()[6] >> 4, 4);
    EXPECT_EQ(u.GetBytes()[8] >> 6, 2);
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(VUUID, StreamRoundTripWithKind) {
  VUUID u(true);
  mosa::VPtrStream s;
  s.SetNeedSwap(true);  // the bytes go as they are in either order
  ASSERT_EQ(s.OpenWriting(), mosa::VE_OK);
  s.PutValue(u);
  ASSERT_EQ(s.CloseWriting(), mosa::VE_OK);
  EXPECT_EQ(s.GetDataSize(), 2 + 16);
  EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(s.GetDataPtr()) + 2, u.GetBytes().data(), 16), 0);
  ASSERT_EQ(s.OpenReading(), mosa::VE_OK);
  std::unique_ptr<mosa::VValue> v(s.GetValue());
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->GetValueKind(), mosa::VK_UUID);
  EXPECT_EQ(*static_cast<VUUID*>(v.get()), u);
  EXPECT_EQ(s.CloseReading(), mosa::VE_OK);
  // Raw form refuses short data.
  uint8_t raw[16];
  EXPECT_EQ(u.WriteToPtr(raw), raw + 16);
  VUUID back;
  EXPECT_EQ(back.LoadFromPtr(raw, raw + 15), nullptr);
  EXPECT_EQ(back.LoadFromPtr(raw, raw + 16), raw + 16);
  EXPECT_EQ(back, u);
}

}  // namespace
