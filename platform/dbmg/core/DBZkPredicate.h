// A record predicate as the row store runs it: comparisons on the current table's columns, record
// number sets, related rows (EXISTS through a relation link) and their combinations.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/dbmg/core/DBZkTypes.h"

namespace dbmg {

class CDBZkIntlManager;
class DBZkArrayOfValues;
class DBZkLanguageExpression;

// Query comparators.
constexpr int32_t kCompDoubledEqual = 1;
constexpr int32_t kCompDoubledNotEqual = 2;
constexpr int32_t kCompEqual = 13;
constexpr int32_t kCompNotEqual = 14;
constexpr int32_t kCompGreater = 15;
constexpr int32_t kCompGreaterOrEqual = 16;
constexpr int32_t kCompLess = 17;
constexpr int32_t kCompLessOrEqual = 18;
constexpr int32_t kCompKeyword = 19;

struct DBZkPredicate {
  enum Kind {
    kAll,         // every row
    kCompare,     // field comparator value
    kColumns,     // field comparator field2 of the row `up` levels above (0: same row)
    kInSet,       // the row's record number is in set
    kExists,      // some row of table with relatedField = outerField of this row satisfies children[0]
    kAnd,         // children[0] and children[1]
    kOr,
    kAndNot,      // children[0] and not children[1]
    kExpression,  // evaluated record by record only
    kArray,       // evaluated record by record; the row store gets it as a set
  };
  Kind kind = kAll;
  int32_t field = 0;
  int32_t comparator = kCompEqual;
  DBZkCell value;
  int32_t field2 = 0;
  int32_t up = 0;
  const std::unordered_set<int32_t>* set = nullptr;
  int32_t table = 0;         // kExists: the related table
  int32_t relatedField = 0;  // kExists
  int32_t outerField = 0;    // kExists
  DBZkLanguageExpression* expression = nullptr;
  DBZkArrayOfValues* array = nullptr;
  std::vector<DBZkPredicate> children;

  bool NeedsRecords() const;  // holds an expression
};

// Normalised comparator: doubled forms as their plain ones.
inline int32_t PlainComparator(int32_t c) {
  return c == kCompDoubledEqual ? kCompEqual : (c == kCompDoubledNotEqual ? kCompNotEqual : c);
}

// Whether the text holds a word matching the pattern word (wildcard allowed). Words are runs of
// letters and digits.
bool DBZkKeywordMatch(const CDBZkIntlManager* intl, const std::u16string& text, const std::u16string& word);

}  // namespace dbmg
