// SQL text of the SQL server component: statements split at ";", language references taken out as
// numbered parameters, the trailing INTO clause, the statement kind.
//
// Dialect: a statement ends at ";" outside '...', "..." and [...] ("''", "\"\"" and "]]" doubled)
// and outside -- and /* */ comments. References: ":name", ":$name", ":<>name", ":[text]",
// ":table.field" (each part plain or bracketed) and "<<text>>"; outside the INTO clause each becomes
// the parameter "?N" (N its place in text order), so that no value ever enters the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbmg/core/DBZkTypes.h"

namespace dbmg {

// Statement kinds.
constexpr int32_t kSQLKindExecuteImmediate = 0;
constexpr int32_t kSQLKindReplicate = 1;
constexpr int32_t kSQLKindSynchronize = 2;
constexpr int32_t kSQLKindStructure = 5;
constexpr int32_t kSQLKindOther = 6;

// Parse results that are no errors: the text is empty, or holds only comments.
constexpr int32_t kErrSQLEmptyText = 1417;
constexpr int32_t kErrSQLOnlyComments = 1607;
// The text cannot be parsed (an unclosed quote, bracket or comment, a bad reference).
constexpr int32_t kErrSQLSyntax = 1301;

struct DBZkSQLStatement {
  std::u16string text;                 // as written, trimmed
  std::u16string sql;                  // what runs: references as ?N, no INTO clause
  int32_t kind = kSQLKindOther;
  std::vector<std::u16string> inputs;  // reference items in text order
  std::vector<std::u16string> outputs; // INTO items
  int32_t inputTable = -1;
  int32_t outputTable = -1;
};

// Splits and describes the statements of the text. Empty text: kErrSQLEmptyText; comments only:
// kErrSQLOnlyComments (no statement either way). errorPos: offset of a syntax error, else -1.
int32_t ParseSQLText(std::u16string_view text, std::vector<DBZkSQLStatement>* out, int32_t* errorPos);

// Whether the SQL gathered so far ends a statement: a ";" outside quotes, brackets and comments,
// followed by nothing but white space and comments.
bool IsSQLStatementComplete(std::u16string_view text);

// Tokens of a statement's SQL as it runs (?N parameters allowed), for the component's rewriting.
enum class DBZkSQLTokenKind { kWord, kName, kString, kNumber, kParam, kPunct };
struct DBZkSQLToken {
  DBZkSQLTokenKind kind;
  size_t begin, end;      // span in the text
  std::u16string value;   // words upper-cased; names unquoted
};
bool TokenizeSQL(std::u16string_view sql, std::vector<DBZkSQLToken>* out);

// A name for SQLite: in double quotes, quotes inside doubled.
std::u16string QuoteSQLName(std::u16string_view name);
// A name in the component's own dialect: in brackets, "]" inside doubled.
std::u16string BracketSQLName(std::u16string_view name);

}  // namespace dbmg
