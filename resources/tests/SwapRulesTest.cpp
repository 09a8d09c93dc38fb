// Byte-swap rules: primitives, the rule language, walks in both directions, overruns, the
// per-thread flag and the shipped rules text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "resources/swap/ByteSwap.h"
#include "resources/swap/VSwapMgr.h"
#include "resources/tests/SwapTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::shared_ptr<VSwapMgr> Rules(const std::string& text, int16_t* err = nullptr) {
  auto mgr = std::make_shared<VSwapMgr>(SwapTestKeywords());
  int16_t e = mgr->LoadRules(text.data(), text.size());
  if (err != nullptr) *err = e;
  return mgr;
}

TEST(SwapPrimitives, ArraysLeaveTrailingBytes) {
  Bytes w{1, 2, 3, 4, 5};
  SwapWordArray(w.data(), 5);
  EXPECT_EQ(w, (Bytes{2, 1, 4, 3, 5}));
  Bytes l{1, 2, 3, 4, 5, 6, 7};
  SwapLongArray(l.data(), 7);
  EXPECT_EQ(l, (Bytes{4, 3, 2, 1, 5, 6, 7}));
  Bytes d{1, 2, 3, 4, 5, 6, 7, 8, 9};
  SwapBytes8(d.data() + 1);  // unaligned
  EXPECT_EQ(d, (Bytes{1, 9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST(SwapRuleLanguage, CountsNamesAndKeywords) {
  struct Case {
    const char* line;
    int32_t kind, number;
    const char* name;
  };
  const Case cases[] = {
      {"word [4]", 2, 4, nullptr}, {"word[4]", 2, 4, nullptr},  {"long\t[ 3 ]", 3, 3, nullptr},
      {"word 4", 2, 1, "4"},       {"skip", 1, 1, nullptr},     {"item10 [2]", 11, 2, nullptr},
      {"bytes 7", 5, 7, nullptr},  {"long size", 3, 1, "size"},
  };
  for (const Case& c : cases) {
    auto mgr = Rules(std::string("R 5\n") + c.line + "\nend\n\n");
    const SwapRuleEntry* r = mgr->GetRule(5);
    ASSERT_NE(r, nullptr) << c.line;
    ASSERT_EQ(r->entries.size(), 1u) << c.line;
    const SwapRuleEntry& e = *r->entries[0];
    EXPECT_EQ(e.kind, c.kind) << c.line;
    EXPECT_EQ(e.number, c.number) << c.line;
    EXPECT_EQ(e.hasName, c.name != nullptr) << c.line;
    if (c.name != nullptr) {
      EXPECT_EQ(e.name, c.name) << c.line;
    }
  }
  // A keyword in another case starts a rule: "Word 6" defines rule 6 inside rule 5, and
  // rule 5 then ends at the first "end".
  auto mgr = Rules("R 5\nWord 6\nword\nend\nend\n\n");
  const SwapRuleEntry* r = mgr->GetRule(5);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->entries.size(), 1u);
  EXPECT_EQ(r->entries[0]->kind, 9);
  EXPECT_EQ(r->entries[0]->name, "Word");
}

TEST(SwapRuleLanguage, LaterRuleWinsAndFinalLineNeedsAByteAfterIt) {
  auto mgr = Rules("A 7\nword\nend\nB 7\nlong\nend\n\n");
  ASSERT_NE(mgr->GetRule(7), nullptr);
  EXPECT_EQ(mgr->GetRule(7)->name, "B");
  // "word" with nothing after its break is not read; "end" ending the text still registers.
  auto cut = Rules("A 3\nlong\nword\n");
  ASSERT_NE(cut->GetRule(3), nullptr);
  EXPECT_EQ(cut->GetRule(3)->entries.size(), 1u);
  auto ended = Rules("A 3\r\nlong\r\nend\r\n");
  ASSERT_NE(ended->GetRule(3), nullptr);
  EXPECT_EQ(ended->GetRule(3)->entries.size(), 1u);
  EXPECT_EQ(ended->GetHighestRule(), 3);
}

TEST(SwapRuleLanguage, LongLinesAndFullContainersFailTheLoad) {
  int16_t err = 0;
  Rules("A 3\nword " + std::string(260, 'x') + "\nend\n\n", &err);
  EXPECT_EQ(err, kSwapRulesBadText);
  std::string many = "A 3\n";
  for (int i = 0; i < 61; ++i) many += "word\n";
  Rules(many + "end\n\n", &err);
  EXPECT_EQ(err, kSwapRulesBadText);
  std::string sixty = "A 3\n";
  for (int i = 0; i < 60; ++i) sixty += "word\n";
  auto ok = Rules(sixty + "end\n\n", &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(ok->GetRule(3)->entries.size(), 60u);
}

// Rule 3: a word, a long, a 3-byte skip, a string; rule 4 repeats rule 3 by a field.
const char* const kWalkRules =
    "Item 3\nword\nlong\nskip [3]\npstring\nend\n"
    "List 4\nword n\nrepeat n Item\nend\n"
    "Pick 5\nword k\nswitch k\ncase 1\nlong\nendcase\ncase 2\nword [2]\nendcase\nendswitch\nend\n\n";

TEST(SwapRuleWalk, LengthsBetweenAndInsideItems) {
  auto mgr = Rules(kWalkRules);
  const Bytes item{0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 9, 9, 9, 2, 'h', 'i'};
  // Unlimited and exact: whole item.
  for (int32_t length : {-1, 12}) {
    Bytes d = item;
    int32_t used = -5;
    SwapOverrunFlag() = 1;
    EXPECT_EQ(mgr->Swap(3, d.data(), 0, &used, length, true), 0);
    EXPECT_EQ(SwapOverrunFlag(), 0);
    EXPECT_EQ(used, 12);
    EXPECT_EQ(d, (Bytes{0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 9, 9, 9, 2, 'h', 'i'}));
  }
  struct Case {
    int32_t length, used;
    int16_t err;
  };
  const Case cases[] = {
      {2, 2, 0},                   // ends between the word and the long
      {6, 6, 0},                   // between the long and the skip
      {0, 0, 0},                   // nothing
      {1, 0, kSwapRuleOverrun},    // inside the word
      {4, 2, kSwapRuleOverrun},    // inside the long: it stays as it was
      {8, 6, kSwapRuleOverrun},    // inside the skip
      {11, 9, kSwapRuleOverrun},   // inside the string
  };
  for (const Case& c : cases) {
    Bytes d = item;
    int32_t used = -5;
    EXPECT_EQ(mgr->Swap(3, d.data(), 0, &used, c.length, true), c.err) << c.length;
    EXPECT_EQ(SwapOverrunFlag(), c.err != 0 ? 1 : 0) << c.length;
    EXPECT_EQ(used, c.used) << c.length;
    if (c.length == 4) {
      EXPECT_EQ(Bytes(d.begin() + 2, d.begin() + 6), Bytes(item.begin() + 2, item.begin() + 6));
    }
  }
}

TEST(SwapRuleWalk, RepeatsAndSwitchesReadNativeValuesInBothDirections) {
  auto mgr = Rules(kWalkRules);
  // Two items after a count, in file order.
  Bytes file{0, 2, 0, 1, 0, 0, 0, 2, 9, 9, 9, 1, 'a', 0, 3, 0, 0, 0, 4, 9, 9, 9, 1, 'x'};
  Bytes d = file;
  int32_t used = 0;
  EXPECT_EQ(mgr->Swap(4, d.data(), 0, &used, int32_t(d.size()), true), 0);
  EXPECT_EQ(used, int32_t(d.size()));
  EXPECT_EQ(d[0], 2);
  EXPECT_EQ(d[2], 1);
  EXPECT_EQ(d[13], 3);
  EXPECT_EQ(d[15], 4);
  // Back to file order: the count is read before it is swapped.
  EXPECT_EQ(mgr->Swap(4, d.data(), 0, &used, int32_t(d.size()), false), 0);
  EXPECT_EQ(d, file);
  // A count of 0 or less walks nothing.
  for (uint8_t hi : {uint8_t(0), uint8_t(0xFF)}) {
    Bytes z{hi, hi, 1, 2};
    EXPECT_EQ(mgr->Swap(4, z.data(), 0, &used, 4, true), 0);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(z[2], 1);
  }
  // The switch takes the case of the value; no matching case steps over nothing.
  Bytes one{0, 1, 1, 2, 3, 4};
  EXPECT_EQ(mgr->Swap(5, one.data(), 0, &used, 6, true), 0);
  EXPECT_EQ(one, (Bytes{1, 0, 4, 3, 2, 1}));
  Bytes two{0, 2, 1, 2, 3, 4};
  EXPECT_EQ(mgr->Swap(5, two.data(), 0, &used, 6, true), 0);
  EXPECT_EQ(two, (Bytes{2, 0, 2, 1, 4, 3}));
  Bytes nine{0, 9, 1, 2, 3, 4};
  EXPECT_EQ(mgr->Swap(5, nine.data(), 0, &used, 6, true), 0);
  EXPECT_EQ(used, 2);
  EXPECT_EQ(nine, (Bytes{9, 0, 1, 2, 3, 4}));
}

TEST(SwapRuleWalk, AlignmentStepsByAddress) {
  auto mgr = Rules("A 6\nalign\nend\nE 7\neven\nend\n\n");
  alignas(8) uint8_t buffer[16] = {};
  for (int k = 0; k < 4; ++k) {
    int32_t used = -1;
    EXPECT_EQ(mgr->Swap(6, buffer + k, 0, &used, 8, true), 0);
    EXPECT_EQ(used, k) << k;
    EXPECT_EQ(mgr->Swap(7, buffer + k, 0, &used, 8, true), 0);
    EXPECT_EQ(used, k % 2) << k;
  }
  // Padding that reaches past the end is an overrun.
  int32_t used = -1;
  EXPECT_EQ(mgr->Swap(6, buffer + 3, 0, &used, 2, true), kSwapRuleOverrun);
}

TEST(SwapRuleWalk, NothingForRuleZeroUnknownRulesAndModeMinusOne) {
  auto mgr = Rules("Z 0\nword\nend\nA 2\nword\nend\n\n");
  for (auto [rule, mode] : {std::pair{0, 0}, {3, 0}, {1, 0}, {2, -1}, {-4, 0}}) {
    Bytes d{1, 2};
    int32_t used = -1;
    EXPECT_EQ(mgr->Swap(rule, d.data(), int16_t(mode), &used, 2, true), 0);
    EXPECT_EQ(d, (Bytes{1, 2}));
    EXPECT_EQ(used, 0);
  }
}

TEST(SwapRuleWalk, ConcurrentWalksKeepTheirOwnValuesAndFlags) {
  auto mgr = Rules(kWalkRules);
  auto run = [&](uint8_t count, int rounds, bool* ok) {
    for (int i = 0; i < rounds; ++i) {
      Bytes d(2 + 12 * size_t(count), 0);
      d[1] = count;
      for (size_t k = 0; k < count; ++k) d[2 + 12 * k + 9] = 2;
      int32_t used = 0;
      const int32_t length = count == 3 ? int32_t(d.size()) - 1 : int32_t(d.size());
      int16_t err = mgr->Swap(4, d.data(), 0, &used, length, true);
      const bool expectOverrun = count == 3;
      if ((err != 0) != expectOverrun || SwapOverrunFlag() != (expectOverrun ? 1 : 0)) *ok = false;
      if (!expectOverrun && used != int32_t(d.size())) *ok = false;
    }
  };
  bool ok1 = true, ok2 = true;
  std::thread a(run, uint8_t(3), 300, &ok1);
  std::thread b(run, uint8_t(5), 300, &ok2);
  a.join();
  b.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

TEST(ByteSwapRulesFile, LoadsFromThePackageWithEveryRuleTheProgramApplies) {
  ASSERT_EQ(LoadShippedSwapRules(), 0);
  auto mgr = GetSwapMgr();
  ASSERT_NE(mgr, nullptr);
  const int32_t used[] = {1,  2,  11, 13, 15, 16, 17, 19, 21,  23,  24,  25,  27,  28,  29,  30,  31,
                          32, 33, 35, 37, 38, 40, 43, 44, 45,  46,  48,  59,  107, 112, 116, 118, 120,
                          123, 125, 126, 127, 128, 129, 130, 131, 134, 135, 137, 146};
  for (int32_t r : used) EXPECT_TRUE(mgr->HasRule(r)) << r;
  // Sizes that other layouts fix.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 36},  {2, 20},  {16, 44}, {17, 18},  {24, 38},  {25, 42},
                                               {27, 68}, {28, 28}, {29, 28}, {30, 48},  {31, 16},  {32, 34},
                                               {44, 64}, {45, 326}, {46, 42}, {59, 986}, {130, 50}, {131, 44},
                                               {135, 120}};
  std::vector<uint8_t> zeros(2000, 0);
  for (auto [rule, size] : sizes) {
    int32_t n = 0;
    EXPECT_EQ(SwapDataByRule(rule, zeros.data(), 0, &n, -1), 0) << rule;
    EXPECT_EQ(n, size) << rule;
  }
  // The resource file header and map entry: 32-bit fields as 32-bit values.
  Bytes entry{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 4, 0, 5, 0, 0, 0, 6};
  EXPECT_EQ(SwapDataByRule(2, entry.data(), 0, nullptr, 20), 0);
  EXPECT_EQ(entry, (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 5, 0, 6, 0, 0, 0}));
  // Paper sizes: count, then width, height and a 32-byte name each (native here).
  Bytes papers(2 + 36 * 2, 0);
  papers[0] = 2;
  papers[2] = 7;
  papers[2 + 36 + 2] = 9;
  const Bytes native = papers;
  EXPECT_EQ(SwapNativeDataByRule(118, papers.data(), 0, nullptr, int32_t(papers.size())), 0);
  EXPECT_EQ(papers[1], 2);
  EXPECT_EQ(papers[3], 7);
  EXPECT_EQ(papers[2 + 36 + 3], 9);
  EXPECT_EQ(SwapDataByRule(118, papers.data(), 0, nullptr, int32_t(papers.size())), 0);
  EXPECT_EQ(papers, native);
}

TEST(ByteSwapRulesFile, LoadFailures) {
  EXPECT_EQ(LoadByteSwapRules("/nonexistent-folder"), kSwapRulesFolderFileMissing);
  EXPECT_EQ(LoadSwapRulesWithoutKeywords(), kSwapRulesNoKeywords);
}

}  // namespace
