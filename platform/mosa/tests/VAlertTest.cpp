#include "platform/mosa/ui/VAlert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class VAlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetLogSink([this](const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    mosa::VAlert::SetResponder(nullptr);
    mosa::VAlert::SetLogSink(nullptr);
    mosa::VAlert::SetEchoToStandardError(true);
  }
  std::vector<std::string> lines_;
};

TEST_F(VAlertTest, AlertLogsTheMessageAndShowsItToTheScriptedUser) {
  std::vector<std::string> seen;
  mosa::VAlert::SetResponder([&](const mosa::VAlertRequest& r) {
    seen.push_back(r.message.ToUTF8());
    return 1;
  });
  mosa::VAlert::Alert(mosa::VString("Disk full"));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "alert: Disk full");
  EXPECT_EQ(seen, std::vector<std::string>{"Disk full"});
}

TEST_F(VAlertTest, AnswersStayWithinTheButtonsElseTheDefaultAnswers) {
  mosa::VAlertRequest request;
  request.buttonCount = 3;
  request.defaultButton = 2;
  EXPECT_EQ(mosa::VAlert::Ask(request), 2);  // no scripted user
  struct Case {
    int32_t answer, expected;
  } cases[] = {{1, 1}, {3, 3}, {0, 2}, {4, 2}, {-1, 2}};
  for (const Case& c : cases) {
    mosa::VAlert::SetResponder([&](const mosa::VAlertRequest&) { return c.answer; });
    EXPECT_EQ(mosa::VAlert::Ask(request), c.expected) << c.answer;
  }
  request.defaultButton = 7;  // a default outside the buttons falls back to the first
  mosa::VAlert::SetResponder(nullptr);
  EXPECT_EQ(mosa::VAlert::Ask(request), 1);
}

}  // namespace

namespace {

TEST_F(VAlertTest, YesNoAlertAnswersYesByDefaultAndNoWhenTheUserSaysSo) {
  EXPECT_TRUE(mosa::VAlert::YesNoAlert(mosa::VString("Damaged!"), mosa::VString("Use the copy?")));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "alert: Damaged! Use the copy?");
  int32_t buttons = 0;
  mosa::VAlert::SetResponder([&](const mosa::VAlertRequest& r) {
    buttons = r.buttonCount;
    return 2;
  });
  EXPECT_FALSE(mosa::VAlert::YesNoAlert(mosa::VString("Damaged!"), mosa::VString()));
  EXPECT_EQ(buttons, 2);
}

}  // namespace
