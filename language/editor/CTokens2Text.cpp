// Tokens to text: the converter, literal texts, field item names and plug-in command item names.
#include "language/editor/CTokens2Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/ValueToText.h"
#include "core/text/intl/CharacterByteType.h"
#include "language/editor/CParser.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/values/PointerRecord.h"
#include "language/values/constants/Constants.h"
#include "language/values/dialogs/ADialZk.h"
#include "language/values/text/LanguageTerms.h"
#include "language/values/text/TokenText.h"
#include "platform/mac/memory/MacMemory.h"
#include "plugins/host/VZkPluginList.h"

using mosa::VString;
using oldmosa::PStringBytes;
using oldmosa::VDBZkTableProxy;
using oldmosa::VSharedUniText;

namespace {

constexpr int32_t kPieceMax = 255;
constexpr int32_t kLiteralWritten = 251;  // bytes written inside a cut string literal
constexpr int32_t kPluginNameMax = 31;
constexpr int16_t kCommandOpenSQL = 948;
constexpr int16_t kCommandCloseSQL = 949;

std::string Symbol(int32_t n) { return PStringBytes(LanguageTerm(n)); }
std::string Word(int32_t n) { return PStringBytes(OperatorWord(n)); }
std::string Separator() { return PStringBytes(TermSeparator()); }

std::string Cut(const std::string& bytes, size_t max) { return bytes.size() > max ? bytes.substr(0, max) : bytes; }

void ToPString(const std::string& bytes, uint8_t* out, int32_t size) {
  if (out == nullptr || size <= 0) return;
  const int32_t n = std::min<int32_t>({int32_t(bytes.size()), size - 1, 255});
  out[0] = uint8_t(n);
  if (n > 0) std::memcpy(out + 1, bytes.data(), size_t(n));
}

// Symbol of each operator code 0 to 17 (codes 8 and 9 spaced), then operator words (18 to 24).
constexpr int8_t kOperatorSymbols[18] = {16, 17, 19, 18, 21, 22, 23, 25, 26, 27, 20, 28, 29, 24, 30, 31, 35, 36};

std::string OperatorBytes(uint8_t code) {
  std::string text;
  bool spaced = false;
  if (code <= 17) {
    text = Symbol(kOperatorSymbols[code]);
    spaced = code == 8 || code == 9;
  } else if (code <= 24) {
    text = Word(code - 17);
    spaced = code != 19;
  }
  if (text.empty()) return text;
  return spaced ? Separator() + text + Separator() : text;
}

int32_t KeywordEntry(uint8_t type) {
  switch (type) {
    case kTokenIf: return 1;
    case kTokenElse: return 2;
    case kTokenEndIf: return 3;
    case kTokenWhile: return 4;
    case kTokenEndWhile: return 5;
    case kTokenCaseOf: return 6;
    case kTokenCaseBranch: return 7;
    case kTokenEndCase: return 8;
    case kTokenFor: return 9;
    case kTokenEndFor: return 10;
    case kTokenRepeat: return 11;
    case kTokenUntil: return 12;
    default: return 0;
  }
}

// The escaped bytes of a string; copying stops once limit bytes are written (0: no limit).
std::string EscapedString(const uint8_t* pstring, size_t limit) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const int32_t n = pstring[0];
  for (int32_t i = 1; i <= n && (limit == 0 || out.size() < limit); ++i) {
    const uint8_t c = pstring[i];
    const int16_t byteType = oldmosa::CharacterByteType(pstring + 1, i - 1, -2);
    if (byteType != oldmosa::smSingleByte) {
      out.push_back(char(c));  // part of a two-byte character
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(char(c));
    } else if (c < 32) {
      out += "\\x";
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    } else {
      out.push_back(char(c));
    }
  }
  return out;
}

// A literal's text: string literals whole, or cut as the fixed buffer form does.
std::string LiteralBytes(const TokenItem& item, bool cutStrings) {
  if (!cutStrings) return LiteralItemText(item, &StringLiteralBytes);
  return LiteralItemText(item, [](const uint8_t* pstring) {
    uint8_t buffer[256] = {};
    StringLiteralToText(pstring, buffer);
    return PStringBytes(buffer);
  });
}

VString Bracketed(const VDBZkTableProxy* proxy) {
  VString out;
  if (proxy == nullptr) return out;
  VString name;
  proxy->GetName(name);
  out.AppendUniChar(u'[');
  out.AppendString(name);
  out.AppendUniChar(u']');
  return out;
}

// The walk of a field designation: start table (0: the default one), field, levels. path
// receives the names of the subtable fields passed through.
bool ResolveDesignation(const VDBZkTableProxy* defaultTable, int16_t table, int16_t field, int32_t count,
                        const int16_t* levels, const VDBZkTableProxy*& proxy, int16_t& outField,
                        const VDBZkTableProxy** top, VString* path) {
  proxy = nullptr;
  outField = 0;
  const VDBZkTableProxy* current = nullptr;
  if (table != 0) {
    if (!oldmosa::IsValidTableNumber(table)) return false;
    current = oldmosa::GetTableProxy(table);
  } else {
    current = defaultTable;
  }
  if (top != nullptr) *top = current;
  int16_t currentField = field;
  for (int32_t i = 0; i < count && current != nullptr; ++i) {
    const VDBZkTableProxy* sub = VDBZkTableProxy::GetSubtableProxy(current, currentField);
    if (sub == nullptr) return false;
    if (path != nullptr) {
      VString name;
      VDBZkTableProxy::GetFieldName(current, currentField, name);
      path->AppendString(name);
      path->AppendUniChar(u'\'');
    }
    current = sub;
    currentField = levels[i];
  }
  proxy = current;
  outField = currentField;
  return proxy != nullptr;
}

bool ResolveItem(const VDBZkTableProxy* defaultTable, const TokenItem& item, const VDBZkTableProxy*& proxy,
                 int16_t& field, const VDBZkTableProxy** top, VString* path) {
  const int32_t count = std::clamp<int32_t>(item.LevelCount(), 0, kTokenMaxLevels);
  int16_t levels[kTokenMaxLevels];
  for (int32_t i = 0; i < count; ++i) levels[i] = item.Level(i);
  return ResolveDesignation(defaultTable, item.Table(), item.Field(), count, levels, proxy, field, top, path);
}

// The loaded plug-ins' command table of the current database (null when none).
const VZkPluginList* PluginList() {
  return GetParserDatabaseServices().GetPluginList(oldmosa::GetStructureProvider()->GetCurrentDatabase());
}

// The name of command index (from 1) of the plug-in with that identifier: its first global
// number, and the entry at first + index - 1, which must belong to the same plug-in.
bool FindPluginCommandName(int16_t pluginId, int16_t index, VString& name) {
  const VZkPluginList* list = PluginList();
  if (list == nullptr || index < 1) return false;
  int32_t first = 0;
  for (int32_t n = 1; n <= list->CountCommands() && first == 0; ++n)
    if (list->GetCommand(n)->pluginId == pluginId) first = n;
  if (first == 0) return false;
  const VZkPluginList::Command* command = list->GetCommand(first + index - 1);
  if (command == nullptr || command->pluginId != pluginId) return false;
  name = command->name;
  return true;
}

bool IsReferenceForm(const uint8_t* name) { return name[0] == 5 && name[1] == 2; }

int16_t Read16(const uint8_t* at) {
  int16_t v;
  std::memcpy(&v, at, 2);
  return v;
}

}  // namespace

// ---- The converter

CTokens2Text::CTokens2Text(TokenizedCode tokens, const VDBZkTableProxy* defaultTable, bool styleMarkers,
                           bool taggedReferences, bool lineJoins)
    : fTokens(tokens),
      fDefaultTable(defaultTable),
      fStyleMarkers(styleMarkers),
      fTaggedReferences(taggedReferences),
      fLineJoins(lineJoins) {
  if (fTokens != nullptr) {
    TokenItem first;
    int16_t position = 0;
    ReadTokenItem(fTokens, first, position);
    fFirstItemType = first.Type();
  }
}

CTokens2Text::CTokens2Text(const VDBZkTableProxy* defaultTable, bool styleMarkers)
    : CTokens2Text(nullptr, defaultTable, styleMarkers, false, false) {}

void CTokens2Text::ConvertAll() {
  if (fConverted) return;
  fCommentPrefixWritten = false;
  if (fTokens != nullptr) {
    int16_t position = 0;
    for (;;) {
      TokenItem item;
      ReadTokenItem(fTokens, item, position);
      if (item.Type() == kTokenEnd) break;
      WriteItem(item);
    }
  }
  fConverted = true;
}

VSharedUniText CTokens2Text::GetText() {
  ConvertAll();
  return fText;
}

void CTokens2Text::GetTextInto(VString& out) {
  ConvertAll();
  const VSharedUniText plain = fText.StripControlRuns();
  out.FromUniChars(plain.GetUnits(), plain.GetLength());
}

void CTokens2Text::ItemToText(const TokenItem& item, VString& out) {
  fText.Clear();
  WriteItem(item);
  const VSharedUniText plain = fText.StripControlRuns();
  out.FromUniChars(plain.GetUnits(), plain.GetLength());
}

VSharedUniText CTokens2Text::ItemToStyledText(const TokenItem& item) {
  fText.Clear();
  WriteItem(item);
  return fText;
}

void CTokens2Text::SetStyle(int32_t category) {
  if (fStyleMarkers) {
    fText.AppendUniChar(1);
    fText.AppendUniChar(char16_t(category + 1));
    fText.AppendUniChar(1);
  }
  fCurrentStyle = category;
}

void CTokens2Text::AppendPString(const uint8_t* pstring) {
  if (pstring != nullptr) AppendString(oldmosa::PStringToVString(pstring));
}

void CTokens2Text::AppendString(const VString& text) {
  if (text.GetLength() == 0) return;
  VSharedUniText units;
  units.FromUniChars(text.GetCPointer(), text.GetLength());
  fText.Append(units);
}

void CTokens2Text::AppendBytes(const std::string& bytes) {
  if (!bytes.empty())
    AppendString(oldmosa::MacBytesToVString(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())));
}

void CTokens2Text::Piece(int32_t category, const std::string& bytes) {
  if (bytes.empty()) return;
  SetStyle(category);
  AppendBytes(bytes);
}

void CTokens2Text::PieceString(int32_t category, const VString& text) {
  if (text.GetLength() == 0) return;
  SetStyle(category);
  AppendString(text);
}

void CTokens2Text::WriteField(const TokenItem& item) {
  const int16_t table = item.Table();
  if (table != 0 && !oldmosa::IsValidTableNumber(table)) {
    fCurrentStyle = kStyleTable;
    return;
  }
  const VDBZkTableProxy* proxy = table != 0 ? oldmosa::GetTableProxy(table) : fDefaultTable;
  VString text;
  int32_t category = kStyleTable;
  if (IsValidFieldNumber(proxy, item.Field())) {
    category = kStyleField;
    GetFieldItemReferenceInStructure(item, fDefaultTable, text, fStructureNames);
  } else {
    text = Bracketed(proxy);
  }
  fCurrentStyle = category;
  PieceString(category, text);
}

void CTokens2Text::WriteComment(const TokenItem& item) {
  std::string text = PStringBytes(item.LongText());
  if (!fLineJoins) {
    // A comment must not read as a second marker or end in what reads as a line join.
    if (!text.empty() && text[0] == '/') text.insert(text.begin(), ' ');
    if (!text.empty() && text.back() == '\\') {
      if (text.size() < size_t(kPieceMax)) text.push_back(' ');
      else text.back() = ' ';
    }
  }
  std::string piece;
  if (!fCommentPrefixWritten) {
    piece = Separator() + Separator() + Symbol(11);
    fCommentPrefixWritten = true;
  }
  SetStyle(kStyleComment);
  AppendBytes(piece + text);
}

void CTokens2Text::WriteConstant(const TokenItem& item) {
  VString text;
  VZkConstantsManager* constants = VZkConstantsManager::Get();
  if (constants != nullptr) {
    if (fTaggedReferences) constants->GetConstantTokenText(item, text);
    else constants->GetConstantName(item, text);
  } else if (item.IsNumbered()) {
    // No constants at all: the coded reference the parser reads back.
    text.AppendUniChar(u'\u2018');
    text.AppendCString(("k" + std::to_string(item.NumberedFirst()) + ";" + std::to_string(item.NumberedSecond()))
                           .c_str());
    text.AppendUniChar(u'\u2018');
  } else {
    text = oldmosa::PStringToVString(item.Name());
  }
  PieceString(kStyleConstant, text);
}

void CTokens2Text::WriteItem(const TokenItem& item) {
  const uint8_t type = item.Type();
  uint8_t buffer[256] = {};
  switch (type) {
    case kTokenOperator:
      Piece(kStylePlain, OperatorBytes(item.OperatorCode()));
      break;
    case kTokenCommand:
      if (item.Number() <= 0) break;
      if (fTaggedReferences) {
        TaggedCommandReference(item.Number(), buffer);
        Piece(kStyleCommand, PStringBytes(buffer));
      } else {
        VString name;
        gLegacyLanguage.GetCommandName(item.Number(), name);
        PieceString(kStyleCommand, name);
      }
      break;
    case kTokenLiteral:
      Piece(kStylePlain, LiteralBytes(item, false));
      break;
    case kTokenField:
      if (fTaggedReferences) {
        VString text;
        int16_t category = kStyleTable;
        TaggedFieldReference(*this, item, text, category);
        PieceString(category, text);
      } else {
        WriteField(item);
      }
      break;
    case kTokenOpenParen: Piece(kStylePlain, Symbol(7)); break;
    case kTokenCloseParen: Piece(kStylePlain, Symbol(8)); break;
    case kTokenSeparator: Piece(kStylePlain, Symbol(1)); break;
    case kTokenAssign: Piece(kStylePlain, Symbol(15)); break;
    case kTokenProcessVariable: Piece(kStyleProcessVariable, PStringBytes(item.Name())); break;
    case kTokenMethodCall: Piece(kStyleMethod, PStringBytes(item.Name()) + Separator()); break;
    case kTokenRejected: Piece(kStylePlain, Symbol(14)); break;
    case kTokenParameter:
      SetStyle(kStyleParameter);
      AppendBytes(Symbol(12));
      if (item.Number() != -1) AppendBytes(std::to_string(item.Number()));
      break;
    case kTokenWhile: case kTokenEndWhile: case kTokenIf: case kTokenElse: case kTokenEndIf: case kTokenCaseOf:
    case kTokenCaseBranch: case kTokenEndCase: case kTokenFor: case kTokenEndFor: case kTokenRepeat:
    case kTokenUntil: {
      GetLanguageKeyword(KeywordEntry(type), buffer);
      const std::string keyword = Cut(PStringBytes(buffer), kPieceMax);
      if (!keyword.empty()) Piece(kStyleKeyword, keyword + Separator());
      break;
    }
    case kTokenPluginCommand:
      if (fTaggedReferences && IsReferenceForm(item.Name())) {
        TaggedPluginCommandReference(item.Name(), buffer);
        Piece(kStylePluginCommand, PStringBytes(buffer));
      } else {
        // A name item is written as its name also when tagged: writing nothing would drop the
        // call from the text.
        PluginCommandItemText(buffer, item.Name());
        if (buffer[0] != 0) Piece(kStylePluginCommand, PStringBytes(buffer) + Separator());
      }
      break;
    case kTokenComment:
      WriteComment(item);
      break;
    case kTokenOpenBrace: Piece(kStylePlain, Symbol(9)); break;
    case kTokenCloseBrace: Piece(kStylePlain, Symbol(10)); break;
    case kTokenLocalVariable:
      SetStyle(kStyleLocalVariable);
      AppendBytes(Symbol(12));
      AppendPString(item.Name());
      break;
    case kTokenInvalidText: Piece(kStyleUnresolved, PStringBytes(item.LongText())); break;
    case kTokenPointerOperator: Piece(kStylePlain, Word(8)); break;
    case kTokenOpenBracket: Piece(kStylePlain, Symbol(33)); break;
    case kTokenCloseBracket: Piece(kStylePlain, Symbol(34)); break;
    case kTokenInterprocessVariable:
      SetStyle(kStyleInterprocess);
      AppendBytes(Symbol(39));
      AppendPString(item.Name());
      break;
    case kTokenConstant:
      WriteConstant(item);
      break;
    case kTokenBeginSQL:
    case kTokenEndSQL: {
      const int16_t command = type == kTokenBeginSQL ? kCommandOpenSQL : kCommandCloseSQL;
      if (fTaggedReferences) {
        TaggedCommandReference(command, buffer);
        Piece(kStyleCommand, PStringBytes(buffer));
      } else {
        VString name;
        gLegacyLanguage.GetCommandName(command, name);
        PieceString(kStyleCommand, name);
      }
      break;
    }
    case kTokenSQLLine:
      SetStyle(kStyleRawSQL);
      AppendPString(item.LongText());
      break;
    case kTokenPeriodName:
      Piece(kStyleProcessVariable, "." + PStringBytes(item.Name()));
      break;
    default:
      break;  // 8, 10, 40 and unknown types write nothing
  }
  if (fLineJoins && type != kTokenEnd && (item.Flags() & kTokenFlagContinued) != 0) {
    SetStyle(kStyleComment);
    AppendBytes("\\\r");
  }
}

// ---- Literals

void StringLiteralToText(const uint8_t* pstring, uint8_t* out) {
  const std::string quote = Symbol(5);
  ToPString(quote + EscapedString(pstring, kLiteralWritten) + quote, out, 256);
}

std::string StringLiteralBytes(const uint8_t* pstring) {
  const std::string quote = Symbol(5);
  return quote + EscapedString(pstring, 0) + quote;
}

void LiteralToText(const TokenItem& item, uint8_t* out, int32_t size) {
  ToPString(LiteralBytes(item, true), out, size);
}

// ---- Field items

bool ResolveFieldItem(const VDBZkTableProxy* defaultTable, const TokenItem& item, const VDBZkTableProxy*& proxy,
                      int16_t& field) {
  return ResolveItem(defaultTable, item, proxy, field, nullptr, nullptr);
}

void GetFieldItemReferenceInStructure(const TokenItem& item, const VDBZkTableProxy* defaultTable, VString& out,
                                      bool structureNames) {
  // The structure view shows the stored names until it has names of its own.
  (void)structureNames;
  out.Clear();
  const VDBZkTableProxy* proxy = nullptr;
  const VDBZkTableProxy* top = nullptr;
  int16_t field = 0;
  VString path;
  if (!ResolveItem(defaultTable, item, proxy, field, &top, &path) || field == 0) return;
  VString name;
  VDBZkTableProxy::GetFieldName(proxy, field, name);
  if (item.Table() != 0 || proxy != defaultTable) {
    out = Bracketed(top);
    out.AppendString(path);
  }
  out.AppendString(name);
}

void GetFieldItemReference(const TokenItem& item, const VDBZkTableProxy* defaultTable, VString& out) {
  GetFieldItemReferenceInStructure(item, defaultTable, out, false);
}

bool ResolvePointerField(const PointerRecord& record, const VDBZkTableProxy*& proxy, int16_t& field) {
  proxy = nullptr;
  field = 0;
  if (record.PointerKind() != 0) return false;
  const int32_t count = std::clamp<int32_t>(record.PathLength(), 0, kPointerPathSteps);
  int16_t levels[kPointerPathSteps];
  for (int32_t i = 0; i < count; ++i) levels[i] = record.PathStep(i);
  const bool found =
      ResolveDesignation(nullptr, record.Table(), record.Field(), count, levels, proxy, field, nullptr, nullptr);
  if (proxy == nullptr) field = 0;
  return found;
}

void TaggedFieldReference(const CTokens2Text& converter, const TokenItem& item, VString& out, int16_t& category) {
  const bool nested = item.LevelCount() == 1;
  std::string head = nested ? "%%S" : "%%D";
  head += std::to_string(item.Table()) + ";" + std::to_string(item.Field());
  if (nested) head += ";" + std::to_string(item.Level(0));
  head += ":";
  out = VString(head.c_str());
  const int16_t table = item.Table();
  if (table != 0 && !oldmosa::IsValidTableNumber(table)) {
    category = kStyleTable;
  } else {
    const VDBZkTableProxy* proxy = table != 0 ? oldmosa::GetTableProxy(table) : converter.GetDefaultTable();
    VString reference;
    if (IsValidFieldNumber(proxy, item.Field())) {
      category = kStyleField;
      GetFieldItemReferenceInStructure(item, converter.GetDefaultTable(), reference, converter.UsesStructureNames());
    } else {
      category = kStyleTable;
      reference = Bracketed(proxy);
    }
    out.AppendString(reference);
  }
  out.AppendString(VString("%%"));
}

// ---- Plug-in and command items

void PluginCommandItemText(uint8_t* out, const uint8_t* itemName) {
  out[0] = 0;
  if (itemName == nullptr) return;
  if (!IsReferenceForm(itemName)) {
    ToPString(Cut(PStringBytes(itemName), kPluginNameMax), out, 256);
    return;
  }
  const int16_t plugin = Read16(itemName + 2), index = Read16(itemName + 4);
  VString name;
  if (FindPluginCommandName(plugin, index, name)) {
    ToPString(oldmosa::VStringToMacBytes(name, kPluginNameMax), out, 256);
    return;
  }
  const std::string coded =
      Symbol(38) + std::to_string(plugin) + Symbol(1) + std::to_string(index) + Symbol(38);
  ToPString(Cut(coded, kPluginNameMax), out, 256);
}

void TaggedPluginCommandReference(const uint8_t* itemName, uint8_t* out) {
  out[0] = 0;
  if (itemName == nullptr || !IsReferenceForm(itemName)) return;
  const int16_t plugin = Read16(itemName + 2), index = Read16(itemName + 4);
  std::string text = "%%P" + std::to_string(plugin) + ";" + std::to_string(index) + ":";
  VString name;
  if (FindPluginCommandName(plugin, index, name)) text += oldmosa::VStringToMacBytes(name, kPieceMax);
  text += "%%";
  ToPString(text, out, 256);
}

void TaggedCommandReference(int32_t number, uint8_t* out) {
  std::string text = "%%C" + std::to_string(number) + ":";
  if (number > 0) {
    VString name;
    gLegacyLanguage.GetCommandName(number, name);
    text += oldmosa::VStringToMacBytes(name, kPieceMax);
  }
  text += "%%";
  ToPString(text, out, 256);
}

// ---- Single items

bool ParseSingleItem(const VString& text, TokenItem& item) {
  item = TokenItem::Make(kTokenEnd);
  TokenizedCode code = ParseFormulaText(nullptr, text, nullptr, false, false);
  if (code == nullptr) return false;
  int16_t position = 0;
  ReadTokenItem(code, item, position);
  DisposeHandle(code);
  // The words at 2, 4 and 6 are cleared where they carry nothing of the item; items whose
  // operands start there (operators, commands, literals, parameters, names, texts) keep them.
  switch (item.Type()) {
    case kTokenOperator: case kTokenCommand: case kTokenLiteral: case kTokenField: case kTokenProcessVariable:
    case kTokenMethodCall: case kTokenParameter: case kTokenPluginCommand: case kTokenComment:
    case kTokenLocalVariable: case kTokenInvalidText: case kTokenInterprocessVariable: case kTokenConstant:
    case kTokenSQLLine: case kTokenPeriodName:
      break;
    default:
      std::memset(item.bytes + 2, 0, 6);
      break;
  }
  return item.Type() != kTokenEnd;
}

void ConvertTokensToText(TokenizedCode code, const VDBZkTableProxy* table, VString& target,
                         const TokenTextOptions& options) {
  CTokens2Text converter(code, table, options.styleMarkers, options.taggedReferences, options.lineJoins);
  converter.SetStructureNames(options.virtualNames);
  VString text;
  if (options.styleMarkers) {
    const VSharedUniText styled = converter.GetText();
    text.FromUniChars(styled.GetUnits(), styled.GetLength());
  } else {
    converter.GetTextInto(text);
  }
  target.AppendString(text);
}
