// Regular expressions over ICU: the case flag, start positions, whole matches, bad patterns.
#include <gtest/gtest.h>

#include "platform/mosa/core/VRegexMatcher.h"

namespace mosa {
namespace {

TEST(VRegexMatcher, FindsWithTheCaseFlagAndStartPositions) {
  VError err = 1;
  VRefPtr<VRegexMatcher> m(VRegexMatcher::Create("(?i)^/zk(action|sync)/.*", &err));
  ASSERT_TRUE(m);
  EXPECT_EQ(err, VE_OK);
  struct Case {
    const char* text;
    bool found;
  } cases[] = {{"/zkaction/x", true}, {"/ZKSYNC/a", true}, {"/zkactionx", false}, {"x/zkaction/", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(m->Find(c.text), c.found) << c.text;

  VRefPtr<VRegexMatcher> tag(VRegexMatcher::Create("(?i).*.shtm(|l)$", nullptr));
  ASSERT_TRUE(tag);
  EXPECT_TRUE(tag->Find("/a/b.SHTML"));
  EXPECT_TRUE(tag->Find("/a.shtm"));
  EXPECT_FALSE(tag->Find("/a.shtml?x"));

  VRefPtr<VRegexMatcher> word(VRegexMatcher::Create("ab", nullptr));
  EXPECT_TRUE(word->Find("xxab", 3));
  EXPECT_FALSE(word->Find("xxab", 4));
  EXPECT_TRUE(word->Find("xxab", 3, false));   // anchored at the start position
  EXPECT_FALSE(word->Find("xxab", 1, false));
  EXPECT_FALSE(word->Find("ab", 0));           // positions are 1-based
  EXPECT_FALSE(word->Find("ab", 4));
  EXPECT_TRUE(word->IsSamePattern("ab"));
  EXPECT_FALSE(word->IsSamePattern("abc"));
}

TEST(VRegexMatcher, RefusesABadPattern) {
  VError err = VE_OK;
  EXPECT_EQ(VRegexMatcher::Create("(?i)(unclosed", &err), nullptr);
  EXPECT_EQ(err, VE_MOSA_REGEX_FAILED);
}

}  // namespace
}  // namespace mosa
