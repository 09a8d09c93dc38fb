// Method information over a record: icons, availability, names and the group references.
#include <gtest/gtest.h>

#include <cstring>

#include "design/structure/MethodInfo.h"

namespace {

class FakeMethodHost : public IMethodInfoHost {
 public:
  bool run = true;
  bool CanRun(oldmosa::VZkDatabase*, int32_t, int32_t, int32_t) override { return run; }
};

class MethodInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMethodInfoHost(&host_); }
  void TearDown() override { SetMethodInfoHost(nullptr); }
  static MethodRecord Record(const char* name) {
    MethodRecord r{};
    r.name[0] = uint8_t(std::strlen(name));
    std::memcpy(r.name + 1, name, r.name[0]);
    r.id = 7;
    return r;
  }
  FakeMethodHost host_;
};

TEST_F(MethodInfoTest, IconFollowsThePublishingBytesFirst) {
  struct Case {
    const char* what;
    uint8_t invisible, soap, wsdl, web, trashed;
    bool run;
    int16_t icon;
  };
  const Case cases[] = {
      {"invisible and WSDL only", 1, 0, 1, 0, 0, true, 618},
      {"SOAP and WSDL", 1, 1, 1, 1, 1, false, 613},
      {"SOAP", 0, 1, 0, 1, 0, true, 611},
      {"web", 1, 0, 0, 1, 0, true, 612},
      {"plain", 0, 0, 0, 0, 0, true, 602},
      {"trashed", 0, 0, 0, 0, 1, true, 618},
      {"refused", 0, 0, 0, 0, 0, false, 618},
  };
  for (const Case& c : cases) {
    MethodRecord r = Record("M");
    r.invisible = c.invisible;
    r.soap = c.soap;
    r.wsdl = c.wsdl;
    r.web = c.web;
    r.trashed = c.trashed;
    host_.run = c.run;
    VMethodInfo info(nullptr, nullptr, r);
    EXPECT_EQ(info.GetIconID(), c.icon) << c.what;
  }
}

TEST_F(MethodInfoTest, AvailabilityOfInvisibleAndTrashedMethods) {
  MethodRecord r = Record("M");
  r.invisible = 1;
  VMethodInfo invisible(nullptr, nullptr, r);
  EXPECT_TRUE(invisible.IsAvailable(true));
  EXPECT_FALSE(invisible.IsAvailable(false));
  r.invisible = 0;
  r.trashed = 1;
  VMethodInfo trashed(nullptr, nullptr, r);
  EXPECT_FALSE(trashed.IsAvailable(true));
}

TEST_F(MethodInfoTest, NamesAndCompilerMethods) {
  VMethodInfo info(nullptr, nullptr, Record("compiler_Vars"));
  EXPECT_TRUE(info.IsCompilerMethod());
  EXPECT_FALSE(VMethodInfo(nullptr, nullptr, Record("MyCompiler")).IsCompilerMethod());
  uint8_t buffer[6];
  info.GetNamePString(buffer, sizeof(buffer));
  EXPECT_EQ(buffer[0], 5);
  EXPECT_EQ(std::memcmp(buffer + 1, "compi", 5), 0);
  // A stored length past 31 reads as 31.
  MethodRecord r = Record("x");
  r.name[0] = 200;
  EXPECT_EQ(VMethodInfo(nullptr, nullptr, r).GetName().GetLength(), 31);
}

TEST(MethodGroupReferenceTest, StoredReferencesMoveOutOfTheOldRange) {
  const int32_t cases[][2] = {{0, 0},          {3, 15003},       {15000, 30000},   {15001, 15001},
                              {-1, -15001},    {-15000, -30000}, {-15001, -15001}, {1, 15001}};
  for (const auto& c : cases) EXPECT_EQ(CurrentGroupReference(c[0]), c[1]) << c[0];
}

}  // namespace
