// Numbered byte-swap rules: the rule language of "ByteSwap.txt", the rule manager that loads
// it, and the walker that applies a rule in either direction.
//
// A line begins with a keyword (item k + 1 of 'STR#' 10132 is the keyword of entry kind k)
// or, when it has none, defines a rule: "Name Number", its entries on the following lines
// up to the keyword of kind 8. Entry kinds:
//    1 [N] or name: step over N bytes (1)       2 [N] or name: swap N words (1), recorded
//    3 [N] or name: swap N longs (1), recorded  4: step over a length-prefixed string
//    5 N: step over N bytes                     6 field rule: walk rule as often as field says
//    7 N rule: walk rule N times                8: end of a rule
//   11 [N] or name: step over N 10-byte reals   12 field: switch on a recorded value, cases
//   13 N: case, its entries up to kind 15       14: end of a switch        15: end of a case
//   16: step a byte at an odd address           17: step by the address modulo 4
// A count is written in brackets ("[4]" or "word[4]"); a bare number is a name.
// Field names refer to an earlier word or long entry of the same rule or case (or, inside a
// case, of the containers around it). Names of rules refer to rules loaded before.
//
// Walks keep the values they record in their own frames, so walks of one rule may run on
// several threads at once; the rules themselves do not change after loading.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mosa/core/VObject.h"

constexpr int16_t kSwapRulesFolderFileMissing = -43;   // no readable "ByteSwap.txt"
constexpr int16_t kSwapRulesMemory = -108;
constexpr int16_t kSwapRulesNoKeywords = -192;         // no 'STR#' 10132
constexpr int16_t kSwapRulesBadText = -50;             // a line over 255 bytes, over 60 entries
constexpr int16_t kSwapRuleOverrun = -193;             // the data ended inside the rule
constexpr int16_t kSwapKeywordList = 10132;
constexpr int32_t kSwapMaxEntries = 60;

struct SwapRuleEntry {
  int32_t kind = 0;
  bool hasName = false;
  std::string name;
  // Count, rule number, case value, or (kinds 6, 12) the index of the referenced field in
  // the container `level` steps out (-1: no such field).
  int32_t number = 0;
  int32_t level = 0;
  std::shared_ptr<const SwapRuleEntry> subRule;  // kinds 6 and 7
  std::vector<std::unique_ptr<SwapRuleEntry>> entries;
};

class VSwapMgr : public mosa::VObject {
 public:
  // Keywords as the string list holds them: item 1 unused, item k + 1 for kind k.
  explicit VSwapMgr(std::vector<std::string> keywords);

  // Parses a rules text; 0 when it ended normally, kSwapRulesBadText for a line over 255
  // bytes or a rule, switch or case of more than 60 entries.
  int16_t LoadRules(const void* text, size_t size);

  // Walks rule `rule` over data from offset 0 (fileToNative: the direction). length < 0 is
  // unlimited; mode -1 does nothing. 0, or kSwapRuleOverrun with SwapOverrunFlag set when
  // the data ended inside an item. *used (when given) receives the bytes walked.
  int16_t Swap(int32_t rule, void* data, int16_t mode, int32_t* used, int32_t length, bool fileToNative) const;

  int32_t GetHighestRule() const { return fHighest; }
  bool HasRule(int32_t rule) const;
  const SwapRuleEntry* GetRule(int32_t rule) const;

 private:
  int32_t KindOf(const std::string& token) const;

  std::vector<std::string> fKeywords;
  std::map<int32_t, std::shared_ptr<const SwapRuleEntry>> fRules;
  int32_t fHighest = 0;

  friend class SwapRuleParser;
};

// Reads "ByteSwap.txt" of the application's Resources folder and the keywords of 'STR#' 10132
// (through the Resource Manager's chain) into the program-wide rule manager. Start-up only.
// -43 without a readable file, -108 without memory, kSwapRulesNoKeywords without the list,
// kSwapRulesBadText for a malformed text; 0 otherwise. On success the handle-buffer reader's
// rule swapper is installed too.
int16_t LoadByteSwapRules(const std::string& resourcesFolder);
// The program-wide rule manager, or null before LoadByteSwapRules succeeded.
std::shared_ptr<const VSwapMgr> GetSwapMgr();
// Makes `manager` the program-wide one (start-up and tests).
void SetSwapMgr(std::shared_ptr<const VSwapMgr> manager);

// Data in file order made native / native data put into file order, by the program-wide
// rules (nothing happens, 0, without them).
int16_t SwapDataByRule(int32_t rule, void* data, int16_t mode, int32_t* used, int32_t length);
int16_t SwapNativeDataByRule(int32_t rule, void* data, int16_t mode, int32_t* used, int32_t length);
// The one that the direction selects.
int16_t SwapByRule(bool fileToNative, int32_t rule, void* data, int32_t* used, int32_t length);
