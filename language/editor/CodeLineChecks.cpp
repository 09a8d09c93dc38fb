// Questions asked of a parsed line: indentation, well-formedness, the turned-around assignment,
// plain names and line joins; the check of stored tokenised code.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "language/editor/CLex.h"
#include "language/editor/CParser.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/values/text/TokenText.h"
#include "platform/mac/memory/MacMemory.h"

using mosa::VString;
using oldmosa::VDBZkTableProxy;
using oldmosa::VSharedUniText;

namespace {

constexpr int16_t kCheckLineMessages = 872;
constexpr int32_t kEarlyClose = -99999;
constexpr int32_t kMaxCheckedLevels = 5;

// One command whose parameters are being read.
struct CCurrentCommand {
  CCurrentCommand* outer = nullptr;
  int32_t depth = 0;
  int32_t start = 0;
  int16_t command = 0;
};

void CountClose(int32_t& opened, int32_t& closed) {
  ++closed;
  if (closed > opened) opened = kEarlyClose;
}

}  // namespace

int32_t CParser::GetIndentChange(bool before) const {
  if (fTokenArray.Count() == 0) return 0;
  const uint8_t type = fTokenArray.Get(0)->fItem.Type();
  if (before) {
    switch (type) {
      case kTokenEndWhile: case kTokenElse: case kTokenEndIf: case kTokenCaseBranch: case kTokenEndFor:
      case kTokenUntil: case kTokenEndSQL:
        return -1;
      case kTokenEndCase: return -2;
      default: return 0;
    }
  }
  switch (type) {
    case kTokenWhile: case kTokenIf: case kTokenElse: case kTokenCaseBranch: case kTokenFor: case kTokenRepeat:
    case kTokenBeginSQL:
      return 1;
    case kTokenCaseOf: return 2;
    default: return 0;
  }
}

bool CParser::OpensBlock() const {
  if (fTokenArray.Count() == 0) return false;
  switch (fTokenArray.Get(0)->fItem.Type()) {
    case kTokenWhile: case kTokenIf: case kTokenElse: case kTokenCaseOf: case kTokenCaseBranch: case kTokenFor:
    case kTokenRepeat: case kTokenBeginSQL:
      return true;
    default: return false;
  }
}

void CommandSyntaxText(int32_t command, VString& out, bool withNumber) {
  out = oldmosa::LocalizeXliffKey(VString(("cmd" + std::to_string(command)).c_str()));
  if (withNumber) {
    VString prefixed(("(" + std::to_string(command) + ") ").c_str());
    prefixed.AppendString(out);
    out = prefixed;
  }
}

void CommandDescriptionText(int32_t command, VString& out) {
  out = oldmosa::LocalizeXliffKey(VString(("desc" + std::to_string(command)).c_str()));
}

bool CParser::CheckLine(VString& message, int32_t position, bool& syntaxGiven, bool wantSyntax) {
  message.Clear();
  int32_t bracesOpened = 0, bracesClosed = 0, parensOpened = 0, parensClosed = 0;
  int32_t refsOpened = 0, refsClosed = 0;
  int32_t tokenIndex = -1;
  bool unresolved = false, aloneKeyword = false, notFirst = false;
  std::vector<std::unique_ptr<CCurrentCommand>> commands;  // innermost last
  VString syntax;
  auto pop = [&]() {
    if (!commands.empty()) commands.pop_back();
  };

  for (int32_t i = 0; i < fTokenArray.Count(); ++i) {
    const CToken* token = fTokenArray.Get(i);
    const uint8_t type = token->fItem.Type();
    if (type != kTokenComment) ++tokenIndex;
    switch (type) {
      case kTokenCommand: {
        auto command = std::make_unique<CCurrentCommand>();
        command->outer = commands.empty() ? nullptr : commands.back().get();
        command->start = token->fStart;
        command->command = token->fItem.Number();
        commands.push_back(std::move(command));
        break;
      }
      case kTokenOpenParen:
        if (!commands.empty()) ++commands.back()->depth;
        ++parensOpened;
        break;
      case kTokenCloseParen:
        if (!commands.empty() && int16_t(--commands.back()->depth) == 0) pop();
        CountClose(parensOpened, parensClosed);
        break;
      case kTokenSeparator:
        if (!commands.empty() && int16_t(commands.back()->depth) == 0) pop();
        break;
      case kTokenAssign: commands.clear(); break;
      case kTokenOpenBrace: ++bracesOpened; break;
      case kTokenCloseBrace: CountClose(bracesOpened, bracesClosed); break;
      case kTokenOpenBracket: ++refsOpened; break;
      case kTokenCloseBracket: CountClose(refsOpened, refsClosed); break;
      case kTokenInvalidText: unresolved = true; break;
      case kTokenEndWhile: case kTokenElse: case kTokenEndIf: case kTokenCaseOf: case kTokenEndCase:
      case kTokenEndFor: case kTokenRepeat:
        aloneKeyword = true;
        [[fallthrough]];
      case kTokenWhile: case kTokenIf: case kTokenCaseBranch: case kTokenFor: case kTokenUntil:
        if (tokenIndex > 0) notFirst = true;
        break;
      default: break;
    }
    if (position > 0 && position <= token->fEnd && !commands.empty())
      CommandSyntaxText(commands.back()->command, syntax, false);
  }
  commands.clear();

  int16_t number = 0;
  if (unresolved) number = 8;
  else if (aloneKeyword && tokenIndex > 1) number = 11;
  else if (notFirst) number = 12;
  else if (parensClosed > parensOpened || parensOpened < 0) number = 3;
  else if (parensOpened > parensClosed) number = 4;
  else if (bracesClosed > bracesOpened || bracesOpened < 0) number = 1;
  else if (bracesOpened > bracesClosed) number = 2;
  else if (refsClosed > refsOpened || refsOpened < 0) number = 5;
  else if (refsOpened > refsClosed) number = 6;
  if (number != 0) oldmosa::GetLocalizedSTRString(kCheckLineMessages, number, message);

  if (wantSyntax) {
    message = syntax;
    syntaxGiven = true;
  } else {
    syntaxGiven = false;
  }
  return message.IsEmpty();
}

void CParser::SwapAssignment() {
  int32_t assign = -1;
  for (int32_t i = 0; i < fTokenArray.Count(); ++i)
    if (fTokenArray.Get(i)->fItem.Type() == kTokenAssign) {
      assign = i;
      break;
    }
  if (assign <= 0) return;

  if (fTokens != nullptr) DisposeHandle(fTokens);
  fTokens = NewBufferedTokenizedCode();
  if (fTokens == nullptr) return;
  auto append = [&](const TokenItem& item) {
    const OSErr err = AppendTokenItemBuffered(fTokens, item);
    if (err != noErr) oldmosa::LastToolboxError = err == -1 ? int16_t(memFullErr) : err;
  };
  int32_t comment = -1;
  for (int32_t i = assign + 1; i < fTokenArray.Count(); ++i) {
    if (fTokenArray.Get(i)->fItem.Type() == kTokenComment) {
      comment = i;
      break;
    }
    append(fTokenArray.Get(i)->fItem);
  }
  append(fTokenArray.Get(assign)->fItem);
  for (int32_t i = 0; i < assign; ++i) append(fTokenArray.Get(i)->fItem);
  if (comment >= 0) append(fTokenArray.Get(comment)->fItem);
  FinishBufferedTokenizedCode(fTokens);

  // The styled text follows the new code through the code-to-text service, markers included.
  VString text;
  TokenTextOptions options;
  options.virtualNames = fUseStructureNames;
  options.styleMarkers = true;
  TokensToText(fTokens, fCurrentTable, text, options);
  fStyledText.FromUniChars(text.GetCPointer(), text.GetLength());
}

bool CParser::IsPlainName(const VString& text) {
  VSharedUniText source;
  source.FromUniChars(text.GetCPointer(), text.GetLength());
  fLexer = std::make_unique<CLex>(source);
  bool plain = false;
  char16_t first = 0;
  if (fLexer->ReadChar(first)) {
    const char16_t code = ClassifyChar(first);
    bool refused = false;
    if ((code >= 1 && code <= 9) || code == 11 || code == 12 || (code >= 14 && code <= 17)) refused = true;
    switch (code) {
      case u' ': case u'!': case u'"': case u'#': case u'%': case u'&': case u'\'': case u'(': case u')':
      case u'*': case u'+': case u'-': case u'/': case u':': case u';': case u'<': case u'=': case u'>':
      case u'?': case u'[': case u']': case u'^': case u'`': case u'{': case u'|': case u'}': case u'~':
      case u'\u00A0': case u'\u00A7': case u'\u00B1': case u'\u00BB': case u'\u2018': case u'\u2020':
      case u'\u2264': case u'\u2265':
        refused = true;
        break;
      default: break;
    }
    if (!refused) {
      plain = true;
      char16_t next = 0;
      while (fLexer->Peek(next, 0) != 0) {
        if (fLexer->IsWordBreak(next, 0)) {
          plain = false;
          break;
        }
        fLexer->Skip(1);
      }
    }
  }
  fLexer.reset();
  return plain;
}

bool IsPlainNameText(const VString& text) {
  CParser parser(true, nullptr, false);
  return parser.IsPlainName(text);
}

int32_t CParser::MarkLineJoins(const std::vector<int16_t>& indexes) {
  int32_t repeated = 0;
  for (size_t i = 0; i < indexes.size(); ++i) {
    CToken* token = fTokenArray.Get(indexes[i]);
    if (token == nullptr) continue;
    token->fItem.SetFlags(uint8_t(token->fItem.Flags() | kTokenFlagContinued));
    if (i > 0 && indexes[i] == indexes[i - 1]) ++repeated;
  }
  if (fTokens != nullptr) {
    SetTokenizedCodeCapacity(fTokens, int16_t(std::min<Size>(GetHandleSize(fTokens), INT16_MAX)));
    std::memset(*fTokens + 2, 0, 2);  // used 0
    for (int32_t i = 0; i < fTokenArray.Count(); ++i) {
      const OSErr err = AppendTokenItemBuffered(fTokens, fTokenArray.Get(i)->fItem);
      if (err != noErr) oldmosa::LastToolboxError = err == -1 ? int16_t(memFullErr) : err;
    }
  }
  return repeated;
}

// ---- Check of stored code

namespace {

bool FieldItemValid(oldmosa::VZkDatabase* database, VDBZkTableProxy* defaultTable, const TokenItem& item,
                    bool& stop) {
  const int16_t field = item.Field(), table = item.Table(), levels = item.LevelCount();
  if (field < 0 || table < 0 || levels < 0) return false;
  VDBZkTableProxy* proxy = nullptr;
  if (table > 0) {
    proxy = oldmosa::GetTableProxyOf(database, table);
    if (proxy == nullptr) return false;
  } else {
    proxy = defaultTable;
  }
  if (field > 0 && proxy != nullptr && !proxy->IsFieldDefined(field)) return false;
  if (levels == 0) return true;
  // Deeper paths than any structure holds are refused.
  if (levels > kMaxCheckedLevels) return false;
  (void)stop;
  VDBZkTableProxy* sub = VDBZkTableProxy::GetSubtableProxy(proxy, field);
  for (int16_t l = 0; l < levels; ++l) {
    if (sub == nullptr) return false;
    const int16_t n = item.Level(l);
    if (n < 0 || n > sub->CountFields()) return false;
    if (l + 1 < levels) sub = VDBZkTableProxy::GetSubtableProxy(sub, n);
  }
  return true;
}

bool LiteralKindValid(uint8_t kind) {
  switch (kind) {
    case 0: case 1: case 4: case 9: case 11: case 24: case 25: return true;
    default: return false;
  }
}

}  // namespace

int16_t ValidateTokenizedCode(oldmosa::VZkDatabase* database, VDBZkTableProxy* defaultTable, TokenizedCode code) {
  static const int32_t commandCount = gLegacyLanguage.CountCommands();
  const int32_t used = TokenizedCodeReadable(code);
  int16_t position = 0;
  TokenItem item{};
  for (;;) {
    if (position < 0) return kCodeCheckUnreadable;
    if (position >= used) return kCodeCheckOK;
    const uint8_t rawType = (*code)[kTokenizedCodeHeaderSize + position];
    if (rawType > kTokenPeriodName) return kCodeCheckBadItemType;
    // A literal's kind is checked before it is decoded (unknown kinds do not decode).
    if (rawType == kTokenLiteral && position + 2 < used &&
        !LiteralKindValid((*code)[kTokenizedCodeHeaderSize + position + 2]))
      return kCodeCheckBadLiteral;
    const int16_t before = position;
    ReadTokenItem(code, item, position);
    if (item.Type() == kTokenEnd) {
      // An item that runs past the end reads as the end without moving.
      if (rawType != kTokenEnd && position == before) return kCodeCheckUnreadable;
      if (rawType == kTokenEnd) return kCodeCheckOK;
      continue;
    }
    switch (item.Type()) {
      case kTokenOperator:
        if (item.OperatorCode() >= 25) return kCodeCheckBadOperator;
        break;
      case kTokenCommand:
        if (item.Number() > commandCount) return kCodeCheckBadCommand;
        break;
      case kTokenLiteral:
        if (!LiteralKindValid(item.LiteralKind())) return kCodeCheckBadLiteral;
        break;
      case kTokenField: {
        bool stop = false;
        if (!FieldItemValid(database, defaultTable, item, stop)) return kCodeCheckBadField;
        break;
      }
      case kTokenParameter:
        if (item.Number() < -1) return kCodeCheckBadParameter;
        break;
      default: break;
    }
  }
}
