// Method code and text: the parser of the lines inside an SQL block, the making of a method's
// token lines from source text (lines split at carriage returns, joined after a backslash, SQL
// statement starts marked) and the lines back to text.
#pragma once

#include <cstdint>
#include <vector>

#include "language/editor/CParser.h"
#include "language/values/VZkTokens.h"

// Lines inside an SQL block: the closing command, or raw SQL text (type 39).
class CSQLParser : public CParser {
 public:
  CSQLParser() : CParser(true, nullptr, false) {}
  int32_t Parse(oldmosa::VDBZkTableProxy* table, const oldmosa::VSharedUniText& text, bool kept,
                ACommandEnabler* enabler, bool noStyleMarkers) override;
};

// The line begins with the name of the opening (item 37) or closing (38) SQL block command.
bool MatchSQLBlockCommand(const mosa::VString& text, uint8_t& item, int32_t& length);

// Whether an SQL text is a complete statement: the SQL component installs it; without it no
// statement is ever complete.
using SQLStatementCompleteHook = bool (*)(const mosa::VString& sql);
void SetSQLStatementCompleteHook(SQLStatementCompleteHook hook);

// The lines of a method's text, or false (lines empty) when memory is short, a line lost items
// or the text has more than 32,000 lines.
bool ParseCodeTextToLines(oldmosa::VDBZkTableProxy* currentTable, const mosa::VString& text,
                          std::vector<TokenizedCode>& lines);
// A new object (reference count 1, version 12), or null (see ParseCodeTextToLines).
VZkTokens* NewTokensFromText(oldmosa::VDBZkTableProxy* currentTable, const mosa::VString& text);
VZkTokens* NewTokensFromTextLines(oldmosa::VDBZkTableProxy* currentTable, const std::vector<mosa::VString>& lines);

// Lines to text, a carriage return between lines.
void TokenLinesToText(const TokenizedCode* lines, int32_t count, oldmosa::VDBZkTableProxy* currentTable,
                      int16_t version, mosa::VString& text);
// One string per physical line (cut at carriage returns) with its 1-based line number.
void TokensToTextLines(const VZkTokens* tokens, oldmosa::VDBZkTableProxy* currentTable,
                       std::vector<mosa::VString>& strings, std::vector<int32_t>* lineNumbers);
// One string per line.
void TokensToStrings(const VZkTokens* tokens, oldmosa::VDBZkTableProxy* currentTable,
                     std::vector<mosa::VString>& strings);


// The text of a stored method-code block held in file byte order (swapped in place first);
// empty when the block cannot be read.
void StoredCodeToText(Handle code, oldmosa::VDBZkTableProxy* currentTable, mosa::VString& text);

// Checks every line of a method's stored code; the 1-based failing line (0 when none).
int16_t ValidateMethodCode(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* defaultTable, int32_t method,
                           int32_t& failingLine);
