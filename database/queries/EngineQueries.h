// Engine queries and sorts built from the program's descriptions: query formulas (tokenised
// code) into engine criteria, query lines into criteria, sort lines into sort criteria, query
// settings into query options. What plain criteria cannot say goes to the engine as a language
// expression evaluated per record.
#pragma once

#include <cstdint>
#include <vector>

#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VString.h"

namespace dbmg {
class CDBZkQuery;
class CDBZkQueryOptions;
class CDBZkSelection;
class CDBZkSortCriteria;
class CDBZkTable;
class DBZkProgress;
}  // namespace dbmg
namespace oldmosa {
class VDBZkTableProxy;
}
class VDBLanguageContext;
class VQueryLines;
class VQuerySettings;
class VSortLines;

// Comparators given to the engine.
enum : int32_t {
  kComparatorDoubleEqual = 1, kComparatorDoubleNotEqual = 2, kComparatorEqual = 13, kComparatorNotEqual = 14,
  kComparatorGreater = 15, kComparatorGreaterOrEqual = 16, kComparatorLess = 17, kComparatorLessOrEqual = 18,
  kComparatorKeyword = 19
};

// The query of a formula (owned by the caller), or null when the formula is not plain enough:
// the caller then evaluates it record by record.
dbmg::CDBZkQuery* BuildQueryFromFormula(VDBLanguageContext* language, TokenizedCode code, int32_t count,
                                        ValueCell* cells, dbmg::CDBZkTable* table);
// Adds the criteria of the items in [start, end) to the query.
bool BuildQueryCriteria(dbmg::CDBZkQuery* query, VDBLanguageContext* language, TokenizedCode code, int32_t count,
                        ValueCell* cells, int16_t start, int16_t end, dbmg::CDBZkTable* table);
dbmg::CDBZkQuery* BuildQueryFromQueryLines(const VQueryLines& lines, dbmg::CDBZkTable* table);

// Field lines of the table become sort fields, every other line a language expression.
// Null with *plain true without proxy or engine table; *plain false when a formula line's code is
// marked unusable (length word -1).
dbmg::CDBZkSortCriteria* BuildSortCriteria(const VSortLines& lines,
                                           oldmosa::VDBZkTableProxy* proxy, bool* plain);
dbmg::CDBZkQueryOptions* BuildQueryOptions(const VQuerySettings& settings, dbmg::CDBZkTable* table,
                                           dbmg::CDBZkSelection* searchSelection, bool readOnly);

// Progress indicators of long operations: the installed provider's (the caller deletes it), or
// none. Kinds: 7 query, 8 query by formula, 12 sort, 20 field to array, 25 transfers.
using ProgressProvider = dbmg::DBZkProgress* (*)(int32_t kind);
void SetProgressProvider(ProgressProvider provider);
dbmg::DBZkProgress* NewProgressIfAllowed(int32_t kind);
