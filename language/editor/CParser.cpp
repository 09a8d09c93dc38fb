// The code parser: dispatch of characters, the scanners of words, literals, comments and
// references, name resolution, and the styled text and tokens of a parse.
#include "language/editor/CParser.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/text-conversion/TextToValue.h"
#include "core/text/intl/CharacterByteType.h"
#include "language/editor/ACommandEnabler.h"
#include "language/editor/CLex.h"
#include "language/editor/CTokens2Text.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/values/constants/Constants.h"
#include "language/values/dialogs/ADialZk.h"
#include "language/values/text/TokenText.h"
#include "platform/mac/memory/MacMemory.h"
#include "plugins/host/VZkPluginList.h"

using mosa::VString;
using oldmosa::VDBZkTableProxy;
using oldmosa::VSharedUniText;

namespace {

constexpr int32_t kPStringLimit = 252;       // at most 251 bytes in literals and comments
constexpr int32_t kMaxWordForNames = 255;    // longer words are unresolved
constexpr int32_t kMaxTableOrFieldName = 254;
constexpr int32_t kRejectedNameMax = 80;
constexpr int32_t kDateTimeTextMax = 12;
constexpr int32_t kQuotedReferenceMax = 80;
constexpr int16_t kCommandOpenSQL = 948;
constexpr int16_t kCommandCloseSQL = 949;
constexpr int16_t kKeywordList = 34;

IParserDatabaseServices gDefaultDatabaseServices;
IParserDatabaseServices* gDatabaseServices = &gDefaultDatabaseServices;

VString ToVString(const std::u16string& s) { return VString(std::u16string_view(s)); }

// The characters in the system 8-bit set, at most maxBytes bytes (whole characters).
std::string ToMacBytes(const std::u16string& s, int32_t maxBytes) {
  return oldmosa::VStringToMacBytes(ToVString(s), maxBytes);
}

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t DecimalSeparator() {
  const std::u16string& s = oldmosa::GetTextConversionSettings().fDecimalSeparator;
  return s.empty() ? u'.' : s[0];
}

bool IsDoubleByteText() { return oldmosa::GetTextConversionSettings().fDoubleByteScript; }

// A symbol of the symbol list as bytes; the fixed spelling when the list has none.
std::string SymbolBytes(int32_t number, const char* fallback) {
  uint8_t buffer[16] = {};
  gLegacyLanguage.GetSymbol(number, buffer, int32_t(sizeof buffer));
  if (buffer[0] == 0) return fallback;
  return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

bool SameName(const VString& a, const VString& b) { return a.CompareToString(b, false) == mosa::CR_EQUAL; }

// Field number of the field of that name in the proxy, 0 when none.
int16_t FieldByName(const VDBZkTableProxy* proxy, const VString& name) {
  if (proxy == nullptr || name.GetLength() > kMaxTableOrFieldName) return 0;
  VString fieldName;
  for (int16_t f = VDBZkTableProxy::GetNextFieldIndex(proxy, 0); f > 0; f = VDBZkTableProxy::GetNextFieldIndex(proxy, f)) {
    VDBZkTableProxy::GetFieldName(proxy, f, fieldName);
    if (SameName(fieldName, name)) return f;
  }
  return 0;
}

// Number of the first table whose name matches (wildcard comparison), 0 when none.
int16_t FindTableByName(oldmosa::VZkDatabase* database, const VString& name) {
  if (name.GetLength() > kMaxTableOrFieldName || name.IsEmpty()) return 0;
  oldmosa::IStructureProvider* provider = oldmosa::GetStructureProvider();
  VString tableName;
  for (int16_t n = provider->GetFirstTableNumber(database); n > 0; n = provider->GetNextTableNumber(database, n)) {
    const VDBZkTableProxy* proxy = provider->GetTableProxy(database, n);
    if (proxy == nullptr) continue;
    proxy->GetName(tableName);
    if (tableName.EqualToString_Like(name, false)) return n;
  }
  return 0;
}

bool IsSubtableField(const VDBZkTableProxy* proxy, int16_t field) {
  return VDBZkTableProxy::GetSubtableProxy(proxy, field) != nullptr;
}

// The symbol number of the double-byte table to the code it gives (0: the character itself).
char16_t SymbolCode(int32_t symbol) {
  static const char16_t kCodes[47] = {
      0,       u';',     u'[',     u']',     u'!',     u'"',     u'\'',    u'(',     u')',     u'{',
      u'}',    u'`',     u'$',     0,        u'\u00A7', 1,       u'+',     u'-',     u'*',     u'/',
      u'^',    u'<',     u'>',     u'=',     u'\u00B1', u'#',    u'&',     u'|',     5,        6,
      2,       3,        4,        u'\u2264', u'\u2265', 16,     u'%',     u'\u2020', u'\u2018', u'\u25CA',
      7,       u'~',     8,        11,       12,       14,       15};
  return symbol >= 1 && symbol <= 46 ? kCodes[symbol] : 0;
}

void FillLiteral(TokenItem& item, const ValueCell& cell, uint8_t flags) {
  SetTokenLiteral(item, cell);
  item.SetLiteralCache(flags);
}

// The keyword map: list 34's twelve texts to their numbers.
struct KeywordLess {
  bool operator()(const VString& a, const VString& b) const { return a.CompareToString(b, false) == mosa::CR_SMALLER; }
};
std::once_flag gKeywordOnce;
std::map<VString, int32_t, KeywordLess>* gKeywords = nullptr;

}  // namespace

void SetParserDatabaseServices(IParserDatabaseServices* services) {
  gDatabaseServices = services != nullptr ? services : &gDefaultDatabaseServices;
}

IParserDatabaseServices& GetParserDatabaseServices() { return *gDatabaseServices; }

int32_t FindControlKeyword(const VString& word) {
  std::call_once(gKeywordOnce, [] {
    auto* map = new std::map<VString, int32_t, KeywordLess>();
    for (int16_t k = 1; k <= 12; ++k) {
      uint8_t text[256] = {};
      oldmosa::GetIndexedPString(text, kKeywordList, k);
      if (text[0] == 0) continue;
      map->emplace(oldmosa::PStringToVString(text), k);
    }
    gKeywords = map;  // kept until exit
  });
  const auto it = gKeywords->find(word);
  return it == gKeywords->end() ? 0 : it->second;
}

uint8_t ControlKeywordItemType(int32_t keyword) {
  static const uint8_t kTypes[12] = {16, 17, 18, 14, 15, 19, 20, 21, 29, 30, 31, 32};
  return keyword >= 1 && keyword <= 12 ? kTypes[keyword - 1] : uint8_t(kTokenEnd);
}

void PluginCommandItemName(const VZkPluginList* list, int32_t number, TokenItem& item) {
  item = TokenItem::Make(kTokenPluginCommand);
  const VZkPluginList::Command* command = list != nullptr ? list->GetCommand(number) : nullptr;
  if (command == nullptr) return;
  if (command->pluginId >= 10000 && command->pluginId <= 14999) {
    item.SetNumbered(int16_t(command->pluginId), command->commandIndex);
    return;
  }
  const std::string bytes = oldmosa::VStringToMacBytes(command->name, kTokenNameMax);
  item.SetName(bytes.data(), int32_t(bytes.size()));
}

int32_t FindPStringInPString(const uint8_t* pattern, const uint8_t* text) {
  if (pattern == nullptr || text == nullptr || pattern[0] == 0 || pattern[0] > text[0]) return 0;
  const int32_t n = text[0], m = pattern[0];
  const bool doubleByte = IsDoubleByteText();
  for (int32_t i = 0; i + m <= n;) {
    if (std::memcmp(text + 1 + i, pattern + 1, size_t(m)) == 0) return i + 1;
    // Step over a whole two-byte character so that no match starts on its second byte.
    i += doubleByte && oldmosa::CharacterByteType(text + 1, i, -2) == oldmosa::smFirstByte ? 2 : 1;
  }
  return 0;
}

// ---- Construction

CParser::CParser(bool acceptAllMethods, oldmosa::VZkDatabase* database, bool useStructureNames)
    : fDatabase(database != nullptr ? database : oldmosa::GetStructureProvider()->GetCurrentDatabase()),
      fUseStructureNames(useStructureNames),
      fAcceptAllMethods(acceptAllMethods) {}

CParser::~CParser() {
  fLexer.reset();
  if (fTokens != nullptr) DisposeHandle(fTokens);
  fTokenArray.Clear();
}

TokenizedCode CParser::TakeTokens() {
  TokenizedCode code = fTokens;
  fTokens = nullptr;
  return code;
}

int32_t CParser::ParseString(VDBZkTableProxy* table, const VString& text, bool kept, ACommandEnabler* enabler,
                             bool noStyleMarkers) {
  VSharedUniText source;
  source.FromUniChars(text.GetCPointer(), text.GetLength());
  return Parse(table, source, kept, enabler, noStyleMarkers);
}

// ---- Parsing

int32_t CParser::Parse(VDBZkTableProxy* table, const VSharedUniText& text, bool kept, ACommandEnabler* enabler,
                       bool noStyleMarkers) {
  fNoStyleMarkers = noStyleMarkers;
  fEnabler = enabler;
  fKept = kept;
  fTokenArray.Clear();
  fCurrentTable = table;
  fSource = text;
  fLexer = std::make_unique<CLex>(fSource);

  if (fTokens != nullptr) DisposeHandle(fTokens);
  fTokens = oldmosa::NewHandleKeepError(kTokenBufferStep);
  if (fTokens == nullptr) fTokens = oldmosa::NewHandleKeepError(kTokenizedCodeHeaderSize + 8);
  if (fTokens != nullptr) {
    std::memset(*fTokens, 0, size_t(GetHandleSize(fTokens)));
    SetTokenizedCodeCapacity(fTokens, int16_t(GetHandleSize(fTokens)));
  }

  fSpare1 = fSpare2 = 0;
  fResult = kParseClean;
  fStyledText.Clear();

  const int32_t length = fSource.GetLength();
  while (fLexer->GetPosition() < length) {
    fTokenStart = fLexer->GetPosition();
    char16_t character = 0;
    if (!fLexer->ReadChar(character)) break;
    Dispatch(ClassifyChar(character));
  }

  fLexer.reset();
  if (fTokens != nullptr) FinishBufferedTokenizedCode(fTokens);
  return fResult;
}

void CParser::Dispatch(char16_t code) {
  switch (code) {
    case kCodeAssign: EmitEmpty(kTokenAssign); return;
    case kCodeTimesPlus: EmitOperator(14); return;
    case kCodeTimesSlash: EmitOperator(15); return;
    case kCodeArrow: case u'\u00BB': EmitEmpty(kTokenPointerOperator); return;
    case kCodeLessEqual: EmitOperator(11); return;
    case kCodeGreaterEqual: EmitOperator(12); return;
    case kCodeCaretBar: EmitOperator(18); return;
    case kCodeShiftRight: EmitOperator(20); return;
    case u'\t': fStyledText.AppendUniChar(u' '); return;
    case kCodeShiftLeft: EmitOperator(21); return;
    case kCodeBitSet: EmitOperator(22); return;
    case kCodeBitClear: EmitOperator(23); return;
    case kCodeBitTest: EmitOperator(24); return;
    case kCodeBackslash: EmitOperator(16); return;
    case kCodeComment: case u'`': ScanComment(kTokenComment); return;
    case u' ': case u'\u00A0': fStyledText.AppendUniChar(code); return;
    case u'!': ScanDate(); return;
    case u'"': ScanString(); return;
    case u'#': EmitOperator(7); return;
    case u'%': EmitOperator(17); return;
    case u'&': EmitOperator(8); return;
    case u'(': EmitEmpty(kTokenOpenParen); return;
    case u')': EmitEmpty(kTokenCloseParen); return;
    case u'*': EmitOperator(3); return;
    case u'+': EmitOperator(0); return;
    case u'-': EmitOperator(1); return;
    case u'/': EmitOperator(2); return;
    case u';': EmitEmpty(kTokenSeparator); return;
    case u'<': EmitOperator(4); return;
    case u'=': EmitOperator(6); return;
    case u'>': EmitOperator(5); return;
    case u'?': fResult = kParseQuestionMark; return;
    case u'^': EmitOperator(10); return;
    case u'{': EmitEmpty(kTokenOpenBrace); return;
    case u'|': EmitOperator(9); return;
    case u'}': EmitEmpty(kTokenCloseBrace); return;
    case u'~': EmitOperator(19); return;
    case u'\u00A7': EmitEmpty(kTokenRejected); return;
    case u'\u00B1': EmitOperator(13); return;
    case u'\u2018': ScanQuotedReference(); return;
    case u'\u2020': ScanTime(); return;
    case u'\u2264': EmitEmpty(kTokenOpenBracket); return;
    case u'\u2265': EmitEmpty(kTokenCloseBracket); return;
    default: ScanWord(code); return;  // ":" too: a word that starts with it
  }
}

char16_t CParser::ClassifyChar(char16_t character) {
  if (fLexer == nullptr) return character;
  if (IsDoubleByteText()) {
    const std::string bytes = oldmosa::VStringToMacBytes(VString(&character, 1), 2);
    if (bytes.empty() || gLegacyLanguage.FindSymbolByCode(uint8_t(bytes[0])) == 0) return character;
    const char16_t code = SymbolCode(LookupSymbolCode(character));
    return code != 0 ? code : character;
  }
  char16_t next = 0;
  fLexer->Peek(next, 0);
  auto take = [&](char16_t code) {
    fLexer->Skip(1);
    return code;
  };
  switch (character) {
    case u'*':
      if (next == u'/') return take(kCodeTimesSlash);
      if (next == u'+') return take(kCodeTimesPlus);
      return character;
    case u'-': return next == u'>' ? take(kCodeArrow) : character;
    case u'/': return next == u'/' ? take(kCodeComment) : character;
    case u':': return next == u'=' ? take(kCodeAssign) : character;
    case u'<': {
      if (next == u'=') return take(kCodeLessEqual);
      char16_t after = 0;
      if (next == u'<' && fLexer->Peek(after, 1) != 0 && after != u'>') return take(kCodeShiftLeft);
      return character;
    }
    case u'>':
      if (next == u'=') return take(kCodeGreaterEqual);
      if (next == u'>') return take(kCodeShiftRight);
      return character;
    case u'?': case u'\u2020':
      if (next == u'-') return take(kCodeBitClear);
      if (next == character) return take(kCodeBitTest);
      if (next == u'+') return take(kCodeBitSet);
      return character;
    case u'\\': return next == u'\\' ? take(kCodeShiftLeft) : char16_t(kCodeBackslash);
    case u'^': return next == u'|' ? take(kCodeCaretBar) : character;
    default: return character;
  }
}

int32_t CParser::LookupSymbolCode(char16_t character) {
  if (fLexer == nullptr) return 0;
  uint8_t one[16] = {}, two[16] = {};
  const std::string first = oldmosa::VStringToMacBytes(VString(&character, 1), 15);
  oldmosa::SetPString(one, first, 15);
  char16_t next = 0;
  if (fLexer->Peek(next, 0) != 0) {
    const char16_t pair[2] = {character, next};
    oldmosa::SetPString(two, oldmosa::VStringToMacBytes(VString(pair, 2), 15), 15);
    const int32_t symbol = gLegacyLanguage.FindSymbolByName(two);
    if (symbol != 0) {
      fLexer->Skip(1);
      return symbol;
    }
  }
  return gLegacyLanguage.FindSymbolByName(one);
}

bool CParser::AppendCharToPString(char16_t character, uint8_t* pstring, int32_t limit) {
  if (pstring == nullptr) return false;
  const std::string bytes = oldmosa::VStringToMacBytes(VString(&character, 1), 2);
  const int32_t count = int32_t(bytes.size());
  if (count == 0) return true;
  if (pstring[0] + count + 1 > limit || pstring[0] + count > 255) return false;
  std::memcpy(pstring + 1 + pstring[0], bytes.data(), size_t(count));
  pstring[0] = uint8_t(pstring[0] + count);
  return true;
}

// ---- Emitting

int16_t CParser::CurrentTableNumber() const {
  if (fCurrentTable == nullptr) return 0;
  oldmosa::IStructureProvider* provider = oldmosa::GetStructureProvider();
  for (int16_t n = provider->GetFirstTableNumber(fDatabase); n > 0; n = provider->GetNextTableNumber(fDatabase, n))
    if (provider->GetTableProxy(fDatabase, n) == fCurrentTable) return n;
  return 0;
}

int16_t CParser::StyleOfItem(const TokenItem& item) const {
  switch (item.Type()) {
    case kTokenCommand: case kTokenBeginSQL: case kTokenEndSQL: return kStyleCommand;
    case kTokenField: {
      const int16_t table = item.Table();
      if (table == 0) return kStyleField;
      if (oldmosa::IsValidTableNumber(table) && IsValidFieldNumber(oldmosa::GetTableProxy(table), item.Field()))
        return kStyleField;
      return kStyleTable;
    }
    case kTokenProcessVariable: case kTokenPeriodName: return kStyleProcessVariable;
    case kTokenMethodCall: return kStyleMethod;
    case kTokenWhile: case kTokenEndWhile: case kTokenIf: case kTokenElse: case kTokenEndIf: case kTokenCaseOf:
    case kTokenCaseBranch: case kTokenEndCase: case kTokenFor: case kTokenEndFor: case kTokenRepeat: case kTokenUntil:
      return kStyleKeyword;
    case kTokenPluginCommand: return kStylePluginCommand;
    case kTokenInvalidText: return kStyleUnresolved;
    case kTokenComment: return kStyleComment;
    case kTokenLocalVariable: return kStyleLocalVariable;
    case kTokenParameter: return kStyleParameter;
    case kTokenInterprocessVariable: return kStyleInterprocess;
    case kTokenConstant: return kStyleConstant;
    case kTokenSQLLine: return kStyleRawSQL;
    default: return kStylePlain;
  }
}

void CParser::EmitItem(const TokenItem& item) {
  const int32_t length = fSource.GetLength();
  const int32_t end = fLexer != nullptr ? std::min(fLexer->GetPosition(), length) : length;
  const int32_t start = std::clamp(fTokenStart, 0, end);
  const int32_t styledStart = fStyledText.GetLength();
  if (!fNoStyleMarkers) {
    fStyledText.AppendUniChar(1);
    fStyledText.AppendUniChar(char16_t(StyleOfItem(item) + 1));
    fStyledText.AppendUniChar(1);
  }
  const char16_t* units = fSource.GetUnits();
  for (int32_t i = start; i < end;) {
    if (IsControlRunStart(units[i])) {
      i += int32_t(units[i]) + 2;
      continue;
    }
    fStyledText.AppendUniChar(units[i++]);
  }

  if (fTokens != nullptr) {
    const OSErr err = AppendTokenItemBuffered(fTokens, item);
    // The item is dropped; the caller finds the memory error (also for a handle that would
    // pass 32,767 used bytes).
    if (err != noErr) oldmosa::LastToolboxError = err == -1 ? int16_t(memFullErr) : err;
  }

  auto token = std::make_unique<CToken>();
  token->fStart = styledStart;
  token->fEnd = fStyledText.GetLength();
  CopyTokenItem(item, token->fItem);
  if (token->fEnd > token->fStart)
    token->fText = std::make_unique<VSharedUniText>(fStyledText.Mid(token->fStart, token->fEnd - token->fStart));
  fTokenArray.Push(std::move(token));
  if (fLexer != nullptr) fTokenStart = fLexer->GetPosition();
}

void CParser::EmitEmpty(uint8_t type) { EmitItem(TokenItem::Make(type)); }

void CParser::EmitOperator(uint8_t code) {
  TokenItem item = TokenItem::Make(kTokenOperator);
  item.bytes[2] = code;
  item.bytes[3] = 0;
  EmitItem(item);
}

void CParser::EmitText(uint8_t type, const uint8_t* bytes, int32_t length) {
  TokenItem item = TokenItem::Make(type);
  item.SetLongText(reinterpret_cast<const char*>(bytes), length);
  EmitItem(item);
}

// ---- Scanners

void CParser::ScanWord(char16_t first) {
  enum { kPlain, kDollar, kInterprocess } kind = kPlain;
  std::u16string word;
  bool numberCandidate = false;
  if (first == u'$') {
    kind = kDollar;
  } else if (first == u'\u25CA') {
    kind = kInterprocess;
  } else {
    word.push_back(first);
    numberCandidate = IsDecimalDigit(first) || first == DecimalSeparator();
  }
  // In a number, the first "e" or "E" lets one sign directly after it into the word.
  size_t firstExponent = std::u16string::npos;
  bool signTaken = false;
  char16_t next = 0;
  while (fLexer->Peek(next, 0) != 0) {
    const bool afterExponent = numberCandidate && !signTaken && firstExponent != std::u16string::npos &&
                               firstExponent + 1 == word.size();
    if (afterExponent && (next == u'-' || next == u'+')) {
      signTaken = true;
    } else if (fLexer->IsWordBreak(next, 0)) {
      break;
    }
    fLexer->Skip(1);
    const char16_t code = ClassifyChar(next);
    if (numberCandidate && (code == u'e' || code == u'E') && firstExponent == std::u16string::npos)
      firstExponent = word.size();
    word.push_back(code);
  }
  TrimCodeText(word);

  if (kind == kDollar) {
    if (word.empty()) {
      char16_t stop = 0;
      fLexer->Peek(stop, 0);
      TokenItem item = TokenItem::Make(kTokenParameter);
      item.SetNumber(stop == u'{' ? -1 : 0);
      EmitItem(item);
      return;
    }
    if (std::all_of(word.begin(), word.end(), IsDecimalDigit)) {
      int32_t number = 0;
      for (char16_t c : word) number = std::min<int32_t>(number * 10 + (c - u'0'), INT16_MAX);
      TokenItem item = TokenItem::Make(kTokenParameter);
      item.SetNumber(int16_t(number));
      EmitItem(item);
      return;
    }
    TokenItem item = TokenItem::Make(kTokenLocalVariable);
    const std::string bytes = ToMacBytes(word, kTokenNameMax);
    item.SetName(bytes.data(), int32_t(bytes.size()));
    EmitItem(item);
    return;
  }
  if (kind == kInterprocess) {
    TokenItem item = TokenItem::Make(kTokenInterprocessVariable);
    const std::string bytes = ToMacBytes(word, kTokenNameMax);
    item.SetName(bytes.data(), int32_t(bytes.size()));
    EmitItem(item);
    return;
  }
  if (word.empty()) return;
  EmitItem(ResolveName(word));
}

namespace {

int32_t HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return 10 + (c - u'a');
  if (c >= u'A' && c <= u'F') return 10 + (c - u'A');
  return -1;
}

// After a backslash: "x" and two hexadecimal digits are consumed and give the character of
// that byte of the system 8-bit set; false (nothing consumed) otherwise.
bool ReadHexEscape(CLex& lexer, char16_t& character) {
  char16_t x = 0, high = 0, low = 0;
  if (lexer.Peek(x, 0) == 0 || x != u'x' || lexer.Peek(high, 1) == 0 || lexer.Peek(low, 2) == 0) return false;
  const int32_t h = HexDigit(high), l = HexDigit(low);
  if (h < 0 || l < 0) return false;
  const uint8_t byte = uint8_t(h * 16 + l);
  const VString converted = oldmosa::MacBytesToVString(&byte, 1);
  if (converted.GetLength() != 1) return false;
  character = converted[0];
  lexer.Skip(3);
  return true;
}

}  // namespace

void CParser::ScanString() {
  uint8_t literal[256] = {};
  auto emit = [&]() {
    ValueCell cell;
    cell.SetKind(kValueString);
    std::memcpy(cell.str.chars, literal, size_t(literal[0]) + 1);
    TokenItem item = TokenItem::Make(kTokenLiteral);
    FillLiteral(item, cell, 0);
    EmitItem(item);
  };
  char16_t c = 0;
  while (fLexer->NextChar(c)) {
    if (c == u'"') break;
    if (c == u'\\') {
      char16_t following = 0;
      if (fLexer->Peek(following, 0) != 0) {
        char16_t replaced = 0;
        switch (following) {
          case u'n': case u'N': replaced = 10; break;
          case u't': case u'T': replaced = 9; break;
          case u'r': case u'R': replaced = 13; break;
          case u'\\': case u'"': case u'\'': case u'?': replaced = following; break;
          default: break;
        }
        if (replaced != 0) {
          fLexer->Skip(1);
          c = replaced;
        } else if (ReadHexEscape(*fLexer, c)) {
          // "\x" and two hexadecimal digits: that byte (what the code-to-text converter writes
          // for control bytes).
        }
      }
    }
    if (!AppendCharToPString(c, literal, kPStringLimit)) {
      emit();
      EmitOperator(0);
      literal[0] = 0;
      AppendCharToPString(c, literal, kPStringLimit);
    }
  }
  emit();
}

void CParser::ScanComment(uint8_t type) {
  uint8_t text[256] = {};
  char16_t c = 0;
  while (fLexer->NextChar(c)) {
    if (!AppendCharToPString(c, text, kPStringLimit)) {
      EmitText(type, text + 1, text[0]);
      text[0] = 0;
      AppendCharToPString(c, text, kPStringLimit);
    }
  }
  EmitText(type, text + 1, text[0]);
}

namespace {

// Space, the given punctuation and the digits of the three digit sets.
CBitMask MakeLiteralMask(const char16_t* punctuation) {
  CBitMask mask(65536);
  mask.SetBit(u' ');
  for (const char16_t* p = punctuation; *p != 0; ++p) mask.SetBit(*p);
  const auto& settings = oldmosa::GetTextConversionSettings();
  for (char16_t zero : settings.fDigitZeros)
    for (int32_t d = 0; d < 10; ++d) mask.SetBit(int32_t(zero) + d);
  for (char16_t d = u'0'; d <= u'9'; ++d) mask.SetBit(d);
  return mask;
}

}  // namespace

void CParser::ScanDate() {
  const CBitMask mask = MakeLiteralMask(u"/-.");
  std::u16string text;
  bool valid = true;
  char16_t c = 0;
  while (int32_t(text.size()) < kDateTimeTextMax && fLexer->NextChar(c)) {
    // Only the delimiter is consumed by its classification: "->" or "//" inside the literal
    // keep both characters.
    const int32_t before = fLexer->GetPosition();
    if (ClassifyChar(c) == u'!') break;
    fLexer->SetPosition(before);
    text.push_back(c);
    if (!mask.TestBit(c)) valid = false;
  }
  if (int32_t(text.size()) >= kDateTimeTextMax) valid = false;
  const std::string bytes = ToMacBytes(text, 255);
  if (valid) {
    uint8_t pstring[256] = {};
    oldmosa::SetPString(pstring, bytes, 255);
    oldmosa::VDayMonthYear date;
    oldmosa::TextToDate(pstring, &date);
    ValueCell cell;
    cell.SetKind(kValueDate);
    cell.date.value = DateValue{date.day, date.month, date.year};
    TokenItem item = TokenItem::Make(kTokenLiteral);
    FillLiteral(item, cell, 0);
    EmitItem(item);
    return;
  }
  const std::string rejected = SymbolBytes(4, "!") + bytes;
  EmitText(kTokenInvalidText, reinterpret_cast<const uint8_t*>(rejected.data()), int32_t(rejected.size()));
}

void CParser::ScanTime() {
  const CBitMask mask = MakeLiteralMask(u":");
  std::u16string text;
  bool valid = true;
  char16_t c = 0;
  while (int32_t(text.size()) < kDateTimeTextMax && fLexer->NextChar(c)) {
    c = fLexer->TranslateDigraph(c);
    if (c == u'?' || c == u'\u2020') break;
    text.push_back(c);
    if (!mask.TestBit(c)) valid = false;
  }
  if (int32_t(text.size()) >= kDateTimeTextMax) valid = false;
  const std::string bytes = ToMacBytes(text, 255);
  if (valid) {
    uint8_t pstring[256] = {};
    oldmosa::SetPString(pstring, bytes, 255);
    int32_t seconds = 0;
    oldmosa::TextToTime(pstring, &seconds);
    ValueCell cell;
    cell.SetKind(kValueTime);
    cell.longint.value = seconds;
    TokenItem item = TokenItem::Make(kTokenLiteral);
    FillLiteral(item, cell, 0);
    EmitItem(item);
    return;
  }
  const std::string rejected = SymbolBytes(37, "\xA0") + bytes;
  EmitText(kTokenInvalidText, reinterpret_cast<const uint8_t*>(rejected.data()), int32_t(rejected.size()));
}

void CParser::ScanQuotedReference() {
  std::u16string text;
  char16_t c = 0;
  while (int32_t(text.size()) < kQuotedReferenceMax && fLexer->NextChar(c)) {
    if (fLexer->TranslateDigraph(c) == u'\u2018') break;
    text.push_back(c);
  }
  uint8_t reference[256] = {};
  oldmosa::SetPString(reference, ToMacBytes(text, kQuotedReferenceMax), kQuotedReferenceMax);

  // "k" first ";" second, or first ";" second; without ";" the whole text is the first number.
  uint8_t k[2] = {1, 'k'};
  uint8_t separator[16] = {};
  oldmosa::SetPString(separator, SymbolBytes(1, ";"), 15);
  const int32_t kAt = FindPStringInPString(k, reference);
  const int32_t separatorAt = FindPStringInPString(separator, reference);
  const int32_t firstFrom = kAt > 0 ? kAt + 1 : 1;  // 1-based first character of the first number
  const int32_t firstTo = separatorAt > 0 ? separatorAt - 1 : reference[0];
  uint8_t part[256] = {};
  auto number = [&](int32_t from, int32_t to) {
    const int32_t n = std::max(0, to - from + 1);
    part[0] = uint8_t(n);
    if (n > 0) std::memcpy(part + 1, reference + from, size_t(n));
    // The 16-bit field keeps the low 16 bits of the number read.
    return int16_t(uint16_t(uint32_t(oldmosa::TextToLong(part)) & 0xFFFFu));
  };
  const int16_t first = number(firstFrom, firstTo);
  const int16_t second = separatorAt > 0 ? number(separatorAt + separator[0], reference[0]) : 0;
  TokenItem item = TokenItem::Make(kAt > 0 ? kTokenConstant : kTokenPluginCommand);
  item.SetNumbered(first, second);
  EmitItem(item);
}

// ---- Names

int16_t CParser::FieldOfCurrentTable(const std::u16string& name) const {
  if (fCurrentTable == nullptr || int32_t(name.size()) > kMaxTableOrFieldName) return 0;
  return FieldByName(fCurrentTable, ToVString(name));
}

bool CParser::ResolveFieldReference(const std::u16string& word, int16_t& table, int16_t& field) {
  table = field = 0;
  const size_t open = word.find(u'[');
  if (open == std::u16string::npos) {
    field = FieldOfCurrentTable(word);
    if (field == 0) return false;
    table = fQualifyFields ? CurrentTableNumber() : 0;
    return true;
  }
  const size_t close = word.find(u']', open + 1);
  if (open != 0 || close == std::u16string::npos) {
    fResult = kParseBadReference;
    return false;
  }
  const std::u16string tableName = word.substr(1, close - 1);
  if (int32_t(tableName.size()) > kMaxTableOrFieldName) return false;
  const int16_t number = FindTableByName(fDatabase, ToVString(tableName));
  if (number == 0) return false;
  const std::u16string fieldName = word.substr(close + 1);
  if (fieldName.empty()) {
    table = number;
    return true;
  }
  const VDBZkTableProxy* proxy = oldmosa::GetStructureProvider()->GetTableProxy(fDatabase, number);
  const int16_t f = FieldByName(proxy, ToVString(fieldName));
  if (f == 0) return false;
  table = number;
  field = f;
  return true;
}

bool CParser::ResolveSubtablePath(const std::u16string& word, TokenItem& item) {
  const size_t apostrophe = word.find(u'\'');
  int16_t table = 0, field = 0;
  if (!ResolveFieldReference(word.substr(0, apostrophe), table, field) || field == 0) return false;
  const VDBZkTableProxy* proxy =
      table == 0 ? fCurrentTable : oldmosa::GetStructureProvider()->GetTableProxy(fDatabase, table);
  if (!IsSubtableField(proxy, field)) return false;
  item = TokenItem::Make(kTokenField);
  item.SetField(field, table);
  const VDBZkTableProxy* sub = VDBZkTableProxy::GetSubtableProxy(proxy, field);
  std::vector<std::u16string> parts;
  for (size_t from = apostrophe + 1;;) {
    const size_t next = word.find(u'\'', from);
    parts.push_back(word.substr(from, next == std::u16string::npos ? std::u16string::npos : next - from));
    if (next == std::u16string::npos) break;
    from = next + 1;
  }
  bool endsOnSubtable = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const int16_t f = FieldByName(sub, ToVString(parts[i]));
    if (f == 0) continue;
    const bool last = i + 1 == parts.size();
    const bool subtable = IsSubtableField(sub, f);
    if (last == subtable) return false;
    if (!item.AddLevel(f)) return false;
    endsOnSubtable = subtable;
    if (subtable) sub = VDBZkTableProxy::GetSubtableProxy(sub, f);
  }
  return !endsOnSubtable;
}

TokenItem CParser::ResolveName(const std::u16string& word) {
  const VString name = ToVString(word);
  IParserNameCache* cache = GetParserDatabaseServices().GetNameCache(fDatabase);
  TokenItem item = TokenItem::Make(kTokenEnd);
  if (cache != nullptr && cache->Lookup(name, item)) return item;

  auto rejected = [&](int32_t maxChars) {
    TokenItem r = TokenItem::Make(kTokenInvalidText);
    const std::string bytes = ToMacBytes(word, maxChars);
    r.SetLongText(bytes.data(), int32_t(bytes.size()));
    return r;
  };
  auto resolve = [&]() -> TokenItem {
    // A subtable field path.
    if (word.find(u'\'') != std::u16string::npos) {
      TokenItem path;
      if (ResolveSubtablePath(word, path)) return path;
      return rejected(kTokenLongTextMax);
    }
    if (word.find(u'[') != std::u16string::npos) {
      int16_t table = 0, field = 0;
      if (!ResolveFieldReference(word, table, field)) return rejected(kTokenLongTextMax);
      TokenItem r = TokenItem::Make(kTokenField);
      r.SetField(field, table);
      return r;
    }
    // A field of the current table wins over every other name.
    if (const int16_t field = FieldOfCurrentTable(word); field != 0) {
      TokenItem r = TokenItem::Make(kTokenField);
      r.SetField(field, fQualifyFields ? CurrentTableNumber() : 0);
      return r;
    }
    for (auto [command, type] : {std::pair<int16_t, uint8_t>{kCommandOpenSQL, kTokenBeginSQL}, {kCommandCloseSQL, kTokenEndSQL}}) {
      VString commandName;
      gLegacyLanguage.GetCommandName(command, commandName);
      const int32_t n = commandName.GetLength();
      if (n > 0 && int32_t(word.size()) >= n && SameName(ToVString(word.substr(0, size_t(n))), commandName))
        return TokenItem::Make(type);
    }
    if (int32_t(word.size()) > kMaxWordForNames) return rejected(kMaxWordForNames);
    // Exact command names only: "@" is a wildcard of the table's look-up, not of code.
    if (word.find(u'@') == std::u16string::npos) {
      if (const int32_t command = gLegacyLanguage.FindCommandNumber(name); command > 0) {
        if (fEnabler != nullptr && !fEnabler->IsCommandAllowed(command)) return rejected(kTokenLongTextMax);
        TokenItem r = TokenItem::Make(kTokenCommand);
        r.SetNumber(int16_t(command));
        return r;
      }
    }
    ParserMethodInfo method;
    if (GetParserDatabaseServices().FindProjectMethod(fDatabase, name, method)) {
      const bool taken = (fAcceptAllMethods || method.available) && (!fRestrictedMethods || method.restrictedAllowed);
      if (taken) {
        const VString& methodName = method.name.IsEmpty() ? name : method.name;
        if (methodName.GetLength() > kTokenNameMax || !IsMethodAllowed(fEnabler, methodName)) {
          fResult = kParseNameRefused;
          return rejected(kRejectedNameMax);
        }
        TokenItem r = TokenItem::Make(kTokenMethodCall);
        const std::string bytes = oldmosa::VStringToMacBytes(methodName, kTokenNameMax);
        r.SetName(bytes.data(), int32_t(bytes.size()));
        return r;
      }
    }
    if (const VZkPluginList* plugins = GetParserDatabaseServices().GetPluginList(fDatabase); plugins != nullptr) {
      if (const int32_t number = plugins->GetCommandNames(name); number > 0) {
        if (fEnabler != nullptr) return rejected(kTokenLongTextMax);
        TokenItem r;
        PluginCommandItemName(plugins, number, r);
        return r;
      }
    }
    if (const int32_t keyword = FindControlKeyword(name); keyword > 0) return TokenItem::Make(ControlKeywordItemType(keyword));
    if (VZkConstantsManager* constants = VZkConstantsManager::Get(); constants != nullptr) {
      TokenItem r;
      if (constants->MakeConstantItem(name, r)) return r;
    }
    if ((IsDecimalDigit(word[0]) || word[0] == DecimalSeparator()) && IsNumberText(word, true)) {
      TokenItem r = TokenItem::Make(kTokenLiteral);
      ValueCell cell;
      if (word.size() >= 2 && word[0] == u'0' && (word[1] == u'x' || word[1] == u'X')) {
        // Hexadecimal digits accumulate modulo 2^32; "," and "." are skipped.
        uint32_t value = 0;
        for (size_t i = 2; i < word.size(); ++i) {
          const char16_t c = word[i];
          uint32_t digit;
          if (c >= u'0' && c <= u'9') digit = c - u'0';
          else if (c >= u'A' && c <= u'F') digit = 10 + (c - u'A');
          else if (c >= u'a' && c <= u'f') digit = 10 + (c - u'a');
          else continue;
          value = (value << 4) | digit;
        }
        cell.SetKind(kValueLong);
        cell.longint.value = int32_t(value);
        FillLiteral(r, cell, 1);
      } else {
        uint8_t pstring[256] = {};
        oldmosa::SetPString(pstring, ToMacBytes(word, 255), 255);
        double real = 0;
        oldmosa::TextToReal(pstring, &real, false);
        cell.SetKind(kValueReal);
        cell.real.value = real;
        FillLiteral(r, cell, 0);
      }
      return r;
    }
    if (word.size() > size_t(kTokenNameMax)) {
      fResult = kParseNameRefused;
      return rejected(kRejectedNameMax);
    }
    TokenItem r = TokenItem::Make(kTokenProcessVariable);
    const std::string bytes = ToMacBytes(word, kTokenNameMax);
    r.SetName(bytes.data(), int32_t(bytes.size()));
    return r;
  };
  item = resolve();
  if (cache != nullptr && item.Type() != kTokenField && item.Type() != kTokenInvalidText) cache->Store(name, item);
  return item;
}

// ---- Results

uint8_t CParser::GetFirstItemType() const {
  const CToken* token = fTokenArray.Get(0);
  return token != nullptr ? token->fItem.Type() : uint8_t(kTokenEnd);
}

int16_t CParser::GetTokenCount() const { return int16_t(std::min<int32_t>(fTokenArray.Count(), INT16_MAX)); }

int32_t CParser::FindTokenIndex(int32_t position, bool exact) const {
  for (int32_t i = fTokenArray.Count() - 1; i >= 0; --i) {
    const int32_t start = fTokenArray.Get(i)->fStart;
    if (start < position || (exact && start == position)) return i;
  }
  return -1;
}

VSharedUniText CParser::GetText(int32_t* position, bool fromTokens, bool styleMarkers, bool taggedReferences) {
  if (fromTokens) {
    CTokens2Text converter(fTokens, fCurrentTable, styleMarkers, taggedReferences, false);
    converter.SetStructureNames(fUseStructureNames);
    return converter.GetText();
  }
  if (position != nullptr) {
    const int32_t sourceLength = fSource.GetLength(), styledLength = fStyledText.GetLength();
    int32_t wanted = *position;
    if (wanted < 0) wanted = 0;
    if (wanted > sourceLength) {
      *position = styledLength;
    } else {
      const char16_t* s = fSource.GetUnits();
      const char16_t* t = fStyledText.GetUnits();
      auto skip = [](const char16_t* units, int32_t length, int32_t i) {
        while (i < length && IsControlRunStart(units[i])) i += int32_t(units[i]) + 2;
        return std::min(i, length);
      };
      int32_t i = skip(s, sourceLength, 0), j = skip(t, styledLength, 0);
      while (i < wanted && i < sourceLength && j < styledLength) {
        i = skip(s, sourceLength, i + 1);
        j = skip(t, styledLength, j + 1);
      }
      *position = j;
    }
  }
  return fStyledText;
}

void CParser::GetTextString(VString& out, int32_t* position, bool fromTokens, bool styleMarkers,
                            bool taggedReferences) {
  const VSharedUniText text = GetText(position, fromTokens, styleMarkers, taggedReferences).StripControlRuns();
  out.FromUniChars(text.GetUnits(), text.GetLength());
}

// ---- The formula parsing service

namespace {

class CodeParserServices : public ITokenTextServices {
 public:
  TokenizedCode ParseFormula(void*, const VString& source, oldmosa::VZkDatabase* database, bool methodsOnlyPermitted,
                             bool virtualNames) override {
    CParser parser(true, database, virtualNames);
    parser.fRestrictedMethods = methodsOnlyPermitted;
    parser.ParseString(nullptr, source, true, nullptr, true);
    return parser.TakeTokens();
  }
  bool GetPluginCommandName(int16_t plugin, int16_t command, VString& name) override {
    const VZkPluginList* list =
        GetParserDatabaseServices().GetPluginList(oldmosa::GetStructureProvider()->GetCurrentDatabase());
    if (list == nullptr) return false;
    for (int32_t n = 1; n <= list->CountCommands(); ++n) {
      const VZkPluginList::Command* c = list->GetCommand(n);
      if (c->pluginId == plugin && c->commandIndex == command) {
        name = c->name;
        return true;
      }
    }
    return false;
  }
  void TokensToText(TokenizedCode code, const VDBZkTableProxy* table, VString& target,
                    const TokenTextOptions& options) override {
    ConvertTokensToText(code, table, target, options);
  }
  bool GetConstantName(int16_t list, int16_t constant, VString& name) override {
    VZkConstantsManager* constants = VZkConstantsManager::Get();
    return constants != nullptr && constants->GetConstantNameByNumber(list, constant, name);
  }
};

}  // namespace

void InstallCodeParserServices() {
  static CodeParserServices services;
  SetTokenTextServices(&services);
}
