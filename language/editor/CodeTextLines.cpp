// Method code from text and back, and the parser of SQL block lines.
#include "language/editor/CodeTextLines.h"

#include <cstring>

#include "core/base/memory/HandleRoutines.h"
#include "language/editor/CLex.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/text/TokenText.h"
#include "resources/swap/SwapRecords.h"
#include "platform/mac/memory/MacMemory.h"

using mosa::VString;
using oldmosa::VDBZkTableProxy;
using oldmosa::VSharedUniText;

namespace {

constexpr int32_t kCommandOpenSQLBlock = 948;
constexpr int32_t kCommandCloseSQLBlock = 949;
constexpr char16_t kCarriageReturn = 13;

SQLStatementCompleteHook gStatementComplete = nullptr;

bool StartsWithName(const VString& text, const VString& name) {
  const int32_t n = name.GetLength();
  if (n == 0 || text.GetLength() < n) return false;
  VString head;
  head.FromUniChars(text.GetCPointer(), n);
  return head.CompareToString(name, false) == mosa::CR_EQUAL;
}

uint8_t FirstItemType(TokenizedCode code) {
  TokenItem item{};
  int16_t position = 0;
  ReadTokenItem(code, item, position);
  return item.Type();
}

// The SQL bookkeeping of one stored line: the first raw SQL item of a line tells whether a new
// statement begins there (sub-type 1) or the line goes on with the previous one (0).
void TrackSQLStatementLines(TokenizedCode line, const VString& text, VString& sqlText, bool& statementStarts) {
  switch (FirstItemType(line)) {
    case kTokenBeginSQL:
      sqlText.Clear();
      statementStarts = true;
      break;
    case kTokenSQLLine:
      if (TokenizedCodeReadable(line) > 1) (*line)[kTokenizedCodeHeaderSize + 1] = statementStarts ? 1 : 0;
      sqlText.AppendString(text);
      if (gStatementComplete != nullptr && gStatementComplete(sqlText)) {
        statementStarts = true;
        sqlText.Clear();
      } else {
        statementStarts = false;
      }
      break;
    case kTokenEndSQL: sqlText.Clear(); break;
    default: break;
  }
}

// Code of version 12 and above keeps the backslash line joins of its source.
bool JoinsByVersion(int16_t version) { return version > 11; }

void LineText(TokenizedCode line, VDBZkTableProxy* table, bool lineJoins, VString& out) {
  out.Clear();
  TokenTextOptions options;
  options.lineJoins = lineJoins;
  if (line != nullptr) TokensToText(line, table, out, options);
}

}  // namespace

void SetSQLStatementCompleteHook(SQLStatementCompleteHook hook) { gStatementComplete = hook; }

bool MatchSQLBlockCommand(const VString& text, uint8_t& item, int32_t& length) {
  static const VString openName = [] {
    VString s;
    gLegacyLanguage.GetCommandName(kCommandOpenSQLBlock, s);
    return s;
  }();
  static const VString closeName = [] {
    VString s;
    gLegacyLanguage.GetCommandName(kCommandCloseSQLBlock, s);
    return s;
  }();
  if (StartsWithName(text, openName)) {
    item = kTokenBeginSQL;
    length = openName.GetLength();
    return true;
  }
  if (StartsWithName(text, closeName)) {
    item = kTokenEndSQL;
    length = closeName.GetLength();
    return true;
  }
  return false;
}

int32_t CSQLParser::Parse(VDBZkTableProxy* table, const VSharedUniText& text, bool kept, ACommandEnabler* enabler,
                          bool noStyleMarkers) {
  fNoStyleMarkers = noStyleMarkers;
  fEnabler = enabler;
  fKept = kept;
  fTokenArray.Clear();
  fCurrentTable = table;
  fSource = text;
  fLexer = std::make_unique<CLex>(fSource);
  if (fTokens != nullptr) DisposeHandle(fTokens);
  fTokens = NewBufferedTokenizedCode();
  fResult = kParseClean;
  fStyledText.Clear();
  fTokenStart = 0;

  const VSharedUniText plain = fSource.StripControlRuns();
  VString plainText;
  plainText.FromUniChars(plain.GetUnits(), plain.GetLength());
  uint8_t item = 0;
  int32_t length = 0;
  if (MatchSQLBlockCommand(plainText, item, length) && item == kTokenEndSQL) {
    fLexer->Skip(length);
    EmitEmpty(kTokenEndSQL);
  } else if (plain.GetLength() > 0) {
    ScanComment(kTokenSQLLine);
  }
  fLexer.reset();
  if (fTokens != nullptr) FinishBufferedTokenizedCode(fTokens);
  return 0;
}

bool ParseCodeTextToLines(VDBZkTableProxy* currentTable, const VString& text, std::vector<TokenizedCode>& lines) {
  FreeTokenLines(lines);
  lines.reserve(64);
  CParser parser(true, nullptr, false);
  CSQLParser sqlParser;
  bool sqlMode = false, pending = false, statementStarts = false, failed = false;
  std::vector<int16_t> joins;
  VString sqlText;
  VSharedUniText all;
  all.FromUniChars(text.GetCPointer(), text.GetLength());
  VSharedUniText logical;
  const int32_t length = all.GetLength();
  const char16_t* units = all.GetUnits();

  auto parse = [&](const VSharedUniText& line) -> CParser& {
    CParser& p = sqlMode ? static_cast<CParser&>(sqlParser) : parser;
    oldmosa::LastToolboxError = 0;
    p.Parse(currentTable, line, true, nullptr, false);
    // Items dropped for want of memory would store a short line.
    if (oldmosa::LastToolboxError != 0 || p.GetTokens() == nullptr) failed = true;
    const uint8_t first = p.GetFirstItemType();
    if (sqlMode && first == kTokenEndSQL) sqlMode = false;
    else if (!sqlMode && first == kTokenBeginSQL) sqlMode = true;
    return p;
  };
  auto store = [&](CParser& p, const VSharedUniText& source) {
    if (int32_t(lines.size()) >= kTokenLinesMax) {
      failed = true;
      return;
    }
    TokenizedCode line = p.TakeTokens();
    if (line == nullptr) {
      failed = true;
      return;
    }
    VString sourceText;
    sourceText.FromUniChars(source.GetUnits(), source.GetLength());
    TrackSQLStatementLines(line, sourceText, sqlText, statementStarts);
    lines.push_back(line);
  };
  auto storeEmpty = [&]() {
    CParser& p = parse(VSharedUniText());
    store(p, VSharedUniText());
  };

  for (int32_t b = 0; b <= length && !failed;) {
    int32_t c = b;
    while (c < length && units[c] != kCarriageReturn) ++c;
    VSharedUniText physical = all.Mid(b, c - b);
    bool continued = false;
    if (physical.GetLength() > 0 && physical.GetUnits()[physical.GetLength() - 1] == u'\\') {
      physical = physical.Mid(0, physical.GetLength() - 1);
      if (pending) logical.Append(physical);
      else logical = physical;
      pending = true;
      continued = true;
    } else if (pending) {
      logical.Append(physical);
      pending = false;
    } else {
      logical = physical;
    }
    CParser& p = parse(logical);
    if (continued && c < length) {
      if (p.GetTokenCount() == 0) storeEmpty();
      else joins.push_back(int16_t(p.GetTokenCount() - 1));
    } else {
      const int32_t extra = joins.empty() ? 0 : p.MarkLineJoins(joins);
      store(p, logical);
      for (int32_t i = 0; i < extra && !failed; ++i) storeEmpty();
      joins.clear();
    }
    b = c + 1;
  }
  if (failed) FreeTokenLines(lines);
  return !failed;
}

VZkTokens* NewTokensFromText(VDBZkTableProxy* currentTable, const VString& text) {
  std::vector<TokenizedCode> lines;
  if (!ParseCodeTextToLines(currentTable, text, lines)) return nullptr;
  return new VZkTokens(std::move(lines), kTokensTextVersion);
}

VZkTokens* NewTokensFromTextLines(VDBZkTableProxy* currentTable, const std::vector<VString>& lines) {
  VString text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.AppendUniChar(kCarriageReturn);
    text.AppendString(lines[i]);
  }
  return NewTokensFromText(currentTable, text);
}

void TokenLinesToText(const TokenizedCode* lines, int32_t count, VDBZkTableProxy* currentTable, int16_t version,
                      VString& text) {
  text.Clear();
  VString line;
  for (int32_t i = 0; i < count && lines != nullptr; ++i) {
    if (i > 0) text.AppendUniChar(kCarriageReturn);
    LineText(lines[i], currentTable, JoinsByVersion(version), line);
    text.AppendString(line);
  }
}

void TokensToTextLines(const VZkTokens* tokens, VDBZkTableProxy* currentTable, std::vector<VString>& strings,
                       std::vector<int32_t>* lineNumbers) {
  strings.clear();
  if (lineNumbers != nullptr) lineNumbers->clear();
  if (tokens == nullptr) return;
  VString line;
  for (int32_t i = 0; i < tokens->GetLineCount(); ++i) {
    LineText(tokens->GetLine(i), currentTable, JoinsByVersion(tokens->GetVersion()), line);
    const UniChar* u = line.GetCPointer();
    const int32_t n = line.GetLength();
    int32_t start = 0;
    for (int32_t k = 0; k <= n; ++k) {
      if (k < n && u[k] != kCarriageReturn) continue;
      VString piece;
      piece.FromUniChars(u + start, k - start);
      strings.push_back(piece);
      if (lineNumbers != nullptr) lineNumbers->push_back(i + 1);
      start = k + 1;
    }
  }
}

void TokensToStrings(const VZkTokens* tokens, VDBZkTableProxy* currentTable, std::vector<VString>& strings) {
  strings.clear();
  if (tokens == nullptr) return;
  VString line;
  for (int32_t i = 0; i < tokens->GetLineCount(); ++i) {
    LineText(tokens->GetLine(i), currentTable, false, line);
    strings.push_back(line);
  }
}

void StoredCodeToText(Handle code, VDBZkTableProxy* currentTable, VString& text) {
  text.Clear();
  if (code == nullptr || *code == nullptr) return;
  const int32_t size = int32_t(GetHandleSize(code));
  SwapFormulaList(true, size, *code);
  VZkTokens* tokens = NewTokensFromData(*code, size, nullptr);
  if (tokens == nullptr) return;
  TokenLinesToText(tokens->GetLines(), tokens->GetLineCount(), currentTable, tokens->GetVersion(), text);
  tokens->Release();
}

int16_t ValidateMethodCode(oldmosa::VZkDatabase* database, VDBZkTableProxy* defaultTable, int32_t method,
                           int32_t& failingLine) {
  failingLine = 0;
  int16_t error = 0;
  VZkTokens* tokens = GetLanguageRuntimeHost().GetMethodTokens(database, method, &error);
  if (tokens == nullptr) return kCodeCheckUnreadable;
  int16_t result = error != 0 ? kCodeCheckUnreadable : kCodeCheckOK;
  for (int32_t i = 0; result == kCodeCheckOK && i < tokens->GetLineCount(); ++i) {
    TokenizedCode line = tokens->GetLine(i);
    result = line == nullptr ? kCodeCheckNoLine : ValidateTokenizedCode(database, defaultTable, line);
    if (result != kCodeCheckOK) failingLine = i + 1;
  }
  tokens->Release();
  return result;
}
