// Token items as source text. One switch writes both forms: parts go into a TextSink as Mac
// bytes or framework text, so the framework form and the byte form give the same words.
#include "language/values/text/TokenText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/ValueToText.h"
#include "core/text/intl/CharacterByteType.h"
#include "language/values/text/LanguageTerms.h"
#include "language/values/text/TextSink.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VStream.h"

namespace {

using oldmosa::PStringBytes;
using oldmosa::VDBZkTableProxy;

ITokenTextServices gDefaultServices;
ITokenTextServices* gServices = &gDefaultServices;
TokenizedCodeSwappers gSwappers;

std::string Term(int32_t n) { return PStringBytes(LanguageTerm(n)); }
std::string Word(int32_t n) { return PStringBytes(OperatorWord(n)); }
std::string Separator() { return PStringBytes(TermSeparator()); }

// Term of each operator sub-type (0 to 17), then operator words 1 to 7 (18 to 24).
constexpr int8_t kOperatorTerms[18] = {16, 17, 19, 18, 21, 22, 23, 25, 26, 27, 20, 28, 29, 24, 30, 31, 35, 36};

std::string OperatorText(uint8_t subType) {
  if (subType <= 17) {
    std::string term = Term(kOperatorTerms[subType]);
    return subType == 8 || subType == 9 ? Separator() + term + Separator() : term;
  }
  if (subType <= 24) {
    std::string word = Word(subType - 17);
    return subType == 19 ? word : Separator() + word + Separator();
  }
  return {};
}

// Entry of the keyword list by item type.
int32_t KeywordEntry(uint8_t type) {
  switch (type) {
    case 16: return 1;
    case 17: return 2;
    case 18: return 3;
    case 14: return 4;
    case 15: return 5;
    case 19: return 6;
    case 20: return 7;
    case 21: return 8;
    case 29: return 9;
    case 30: return 10;
    case 31: return 11;
    case 32: return 12;
    default: return 0;
  }
}

// A string literal between term-5 quotes, escaped, at most 251 bytes inside.
std::string StringLiteral(const uint8_t* pstring) {
  constexpr size_t kInside = 251;
  std::string inside;
  int32_t n = pstring[0];
  for (int32_t i = 1; i <= n && inside.size() < kInside; ++i) {
    uint8_t c = pstring[i];
    std::string piece;
    int16_t byteType = oldmosa::CharacterByteType(pstring + 1, i - 1, -2);
    if (byteType == oldmosa::smFirstByte && i < n) {
      piece = std::string(1, char(c)) + char(pstring[i + 1]);  // a two-byte character, whole
      ++i;
    } else if (byteType != oldmosa::smSingleByte) {
      piece.assign(1, char(c));
    } else if (c == '\t') {
      piece = "\\t";
    } else if (c == '\n') {
      piece = "\\n";
    } else if (c == '\r') {
      piece = "\\r";
    } else if (c == '"' || c == '\\') {
      piece = std::string("\\") + char(c);
    } else if (c < 32) {
      static const char kDigits[] = "0123456789abcdef";
      piece = std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
    } else {
      piece.assign(1, char(c));
    }
    if (inside.size() + piece.size() > kInside) break;
    inside += piece;
  }
  return Term(5) + inside + Term(5);
}

std::string LiteralText(const TokenItem& item) { return LiteralItemText(item, &StringLiteral); }

mosa::VString FieldName(const VDBZkTableProxy* table, int16_t field) {
  mosa::VString name;
  VDBZkTableProxy::GetFieldName(table, field, name);
  return name;
}

// Field reference (type 3): the style it gives.
int16_t WriteField(const VDBZkTableProxy* defaultTable, const TokenItem& item, TextSink& out) {
  const VDBZkTableProxy* table = nullptr;
  int16_t style = kTokenStyleField;
  if (item.Table() == 0) {
    table = defaultTable;
    if (table != nullptr) out.Text(FieldName(table, item.Field()));
  } else if (!oldmosa::IsValidTableNumber(item.Table())) {
    return kTokenStyleTable;
  } else {
    table = oldmosa::GetTableProxy(item.Table());
    mosa::VString tableName;
    table->GetName(tableName);
    out.Bytes(Term(2));
    out.Text(tableName);
    out.Bytes(Term(3));
    if (item.Field() >= 1 && item.Field() <= table->CountFieldSlots()) {
      out.Text(FieldName(table, item.Field()));
    } else {
      style = kTokenStyleTable;
    }
  }
  int32_t levels = std::clamp<int32_t>(item.LevelCount(), 0, kTokenMaxLevels);
  if (levels == 0) return style;
  const VDBZkTableProxy* current = VDBZkTableProxy::GetSubtableProxy(table, item.Field());
  for (int32_t i = 0; i < levels && current != nullptr; ++i) {
    int16_t step = item.Level(i);
    out.Bytes(Term(6));
    out.Text(FieldName(current, step));
    if (i + 1 < levels) current = VDBZkTableProxy::GetSubtableProxy(current, step);
  }
  return style;
}

// A coded reference written when its plug-in or command is unknown.
void WritePluginCommand(const TokenItem& item, TextSink& out) {
  if (item.IsNumbered()) {
    mosa::VString name;
    if (gServices->GetPluginCommandName(item.NumberedFirst(), item.NumberedSecond(), name)) {
      out.Text(name);
    } else {
      out.Bytes(Term(38) + std::to_string(item.NumberedFirst()) + Term(1) + std::to_string(item.NumberedSecond()) +
                Term(38));
    }
  } else {
    out.PString(item.Name());
  }
  out.Bytes(" ");
}

void WriteConstant(const TokenItem& item, TextSink& out) {
  mosa::VString name;
  if (item.IsNumbered()) {
    if (gServices->GetConstantName(item.NumberedFirst(), item.NumberedSecond(), name)) {
      out.Text(name);
    } else {
      mosa::VString coded;
      coded.AppendUniChar(u'\u2018');
      coded.AppendCString(("k" + std::to_string(item.NumberedFirst()) + ";" + std::to_string(item.NumberedSecond()))
                              .c_str());
      coded.AppendUniChar(u'\u2018');
      out.Text(coded);
    }
  } else {
    out.PString(item.Name());
  }
  out.Bytes(" ");
}

// The one switch: writes the item, sets the style, answers the name class.
uint8_t WriteItem(const VDBZkTableProxy* table, const TokenItem& item, TextSink& out, int16_t& style) {
  style = kTokenStylePlain;
  uint8_t type = item.Type();
  switch (type) {
    case 0:
      out.Bytes(OperatorText(item.OperatorCode()));
      return kTokenNameNone;
    case 1:
      style = kTokenStyleCommand;
      if (item.Number() >= 1) out.Text(oldmosa::GetCommandName(item.Number()));
      return kTokenNameCommand;
    case 2:
      out.Bytes(LiteralText(item));
      return kTokenNameNone;
    case 3:
      style = WriteField(table, item, out);
      return kTokenNameNone;
    case 4: out.Bytes(Term(7)); return kTokenNameNone;
    case 5: out.Bytes(Term(8)); return kTokenNameNone;
    case 6: out.Bytes(Term(1)); return kTokenNameNone;
    case 7: out.Bytes(Term(15)); return kTokenNameNone;
    case 9:
      style = kTokenStyleProcessVariable;
      out.PString(item.Name());
      return kTokenNameNone;
    case 11:
      style = kTokenStyleMethod;
      out.PString(item.Name());
      out.Bytes(" ");
      return kTokenNameMethod;
    case 12: out.Bytes(Term(14)); return kTokenNameNone;
    case 13:
      style = kTokenStyleParameter;
      if (out.Framework()) {
        mosa::VString prefix = oldmosa::PStringToVString(LanguageTerm(12));
        if (prefix.GetLength() > 0) out.fText.AppendUniChar(prefix[0]);
      } else {
        out.Bytes(Term(12));
      }
      if (item.Number() != -1) out.Bytes(std::to_string(item.Number()));
      return kTokenNameNone;
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21:
    case 29: case 30: case 31: case 32: {
      style = kTokenStyleKeyword;
      uint8_t keyword[256];
      GetLanguageKeyword(KeywordEntry(type), keyword);
      out.PString(keyword);
      out.Bytes(" ");
      return kTokenNameCommand;
    }
    case 22:
      style = kTokenStylePluginCommand;
      WritePluginCommand(item, out);
      return kTokenNamePluginCommand;
    case 23:
      style = kTokenStyleComment;
      out.Bytes(Separator() + Separator() + Term(11) + PStringBytes(item.LongText()));
      return kTokenNameNone;
    case 24: out.Bytes(Term(9)); return kTokenNameNone;
    case 25: out.Bytes(Term(10)); return kTokenNameNone;
    case 26:
      style = kTokenStyleLocalVariable;
      if (out.Framework()) {
        mosa::VString prefix = oldmosa::PStringToVString(LanguageTerm(12));
        if (prefix.GetLength() > 0) out.fText.AppendUniChar(prefix[0]);
      } else {
        out.Bytes(Term(12));
      }
      out.PString(item.Name());
      return kTokenNameNone;
    case 27:
      style = kTokenStyleRejected;
      out.Bytes(Separator() + Term(13) + PStringBytes(item.LongText()) + Term(13) + Separator());
      return kTokenNameNone;
    case 28: out.Bytes(Word(8)); return kTokenNameNone;
    case 33: out.Bytes(Term(33)); return kTokenNameNone;
    case 34: out.Bytes(Term(34)); return kTokenNameNone;
    case 35:
      style = kTokenStyleInterprocess;
      if (out.Framework()) out.Text(InterprocessPrefix());
      else out.Bytes(Term(39));
      out.PString(item.Name());
      return kTokenNameNone;
    case 36:
      style = kTokenStyleConstant;
      WriteConstant(item, out);
      return kTokenNameConstant;
    case 37:
    case 38:
      style = kTokenStyleCommand;
      out.Text(oldmosa::GetCommandName(type == 37 ? 948 : 949));
      return kTokenNameNone;
    case 39:
      style = kTokenStyleRawText;
      out.PString(item.LongText());
      return kTokenNameNone;
    case 41:
      style = kTokenStyleInterprocess;
      out.Bytes(".");
      out.PString(item.Name());
      return kTokenNameNone;
    default:
      return kTokenNameNone;
  }
}

}  // namespace

std::string LiteralItemText(const TokenItem& item, std::string (*writeString)(const uint8_t* pstring)) {
  ValueCell cell;
  if (!GetTokenLiteral(item, cell)) return {};
  uint8_t buf[256];
  switch (cell.Kind()) {
    case kValueString:
      return writeString(cell.str.chars);
    case kValueFixedString:
      return writeString(cell.fixed.chars);
    case kValueReal: {
      uint8_t real[oldmosa::kRealPStringSize];
      double v = cell.real.value;
      oldmosa::RealToPStringForDatabase(&v, real, true);
      return PStringBytes(real);
    }
    case kValueDate: {
      oldmosa::VDayMonthYear date;
      date.day = cell.date.value.day;
      date.month = cell.date.value.month;
      date.year = cell.date.value.year;
      oldmosa::DateToPString(date, buf, 7);
      return Term(4) + PStringBytes(buf) + Term(4);
    }
    case kValueLong:
      if (cell.raw[1] == 1) {
        oldmosa::LongToHexPString(uint32_t(cell.longint.value), buf, true);
        return PStringBytes(buf);
      }
      return std::to_string(cell.longint.value);
    case kValueTime:
      oldmosa::TimeToPString(cell.longint.value, buf, 1);
      return Term(37) + PStringBytes(buf) + Term(37);
    case kValueLong8:
      return std::to_string(cell.long8.value);  // the whole 64-bit value
    default:
      return {};
  }
}

uint8_t TokenItemToText(const VDBZkTableProxy* table, const TokenItem& item, mosa::VString& target,
                        uint8_t* nameClass, int16_t* style) {
  TextSink out(true);
  int16_t itemStyle = kTokenStylePlain;
  uint8_t name = WriteItem(table, item, out, itemStyle);
  if (!out.Empty()) target = out.fText;
  if (nameClass != nullptr) *nameClass = name;
  if (style != nullptr) *style = itemStyle;
  return name;
}

uint8_t TokenItemToPString(const VDBZkTableProxy* table, const TokenItem& item, uint8_t* out, int32_t size,
                           uint8_t* nameClass, int16_t* style) {
  if (out != nullptr && size > 0) out[0] = 0;
  TextSink text(false);
  int16_t itemStyle = kTokenStylePlain;
  uint8_t name = WriteItem(table, item, text, itemStyle);
  CutToPString(text.fBytes, out, size);
  if (nameClass != nullptr) *nameClass = name;
  if (style != nullptr) *style = itemStyle;
  return name;
}

void SetTokenTextServices(ITokenTextServices* services) {
  gServices = services != nullptr ? services : &gDefaultServices;
}

ITokenTextServices& GetTokenTextServices() { return *gServices; }

void TokensToText(TokenizedCode code, const VDBZkTableProxy* table, mosa::VString& target, bool virtualNames) {
  TokenTextOptions options;
  options.virtualNames = virtualNames;
  TokensToText(code, table, target, options);
}

void TokensToText(TokenizedCode code, const VDBZkTableProxy* table, mosa::VString& target,
                  const TokenTextOptions& options) {
  target.Clear();
  if (code == nullptr) return;
  gServices->TokensToText(code, table, target, options);
}

namespace {

void TextHandle(const VDBZkTableProxy* table, TokenizedCode code, Handle* out, int16_t* size, bool virtualNames) {
  std::string bytes;
  if (code != nullptr) {
    mosa::VString text;
    TokensToText(code, table, text, virtualNames);
    bytes = oldmosa::VStringToMacBytes(text, INT32_MAX);
    bytes.push_back('\0');
  }
  Handle h = NewHandle(Size(bytes.size()));
  if (h != nullptr && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  if (out != nullptr) *out = h;
  else if (h != nullptr) DisposeHandle(h);
  if (size != nullptr) *size = h != nullptr ? int16_t(std::min<Size>(GetHandleSize(h), INT16_MAX)) : 0;
}

}  // namespace

void TokensToTextHandle(const VDBZkTableProxy* table, TokenizedCode code, Handle* out, int16_t* size) {
  TextHandle(table, code, out, size, true);
}

void TokensToTextHandleStored(const VDBZkTableProxy* table, TokenizedCode code, Handle* out, int16_t* size) {
  TextHandle(table, code, out, size, false);
}

TokenizedCode ParseFormulaText(void* callingParser, const mosa::VString& source, oldmosa::VZkDatabase* database,
                               bool methodsFlag, bool virtualNames) {
  if (database == nullptr) database = oldmosa::GetStructureProvider()->GetCurrentDatabase();
  return gServices->ParseFormula(callingParser, source, database, methodsFlag, virtualNames);
}

TokenizedCode ParseFormulaBytes(void* callingParser, const void* bytes, int32_t count, oldmosa::VZkDatabase* database,
                                bool methodsFlag, bool virtualNames) {
  mosa::VString source =
      count > 0 && bytes != nullptr ? oldmosa::MacBytesToVString(static_cast<const uint8_t*>(bytes), count)
                                    : mosa::VString();
  return ParseFormulaText(callingParser, source, database, methodsFlag, virtualNames);
}

TokenizedCode ParseFormulaHandle(void* callingParser, Handle bytes, oldmosa::VZkDatabase* database, bool methodsFlag,
                                 bool virtualNames) {
  if (bytes == nullptr || *bytes == nullptr) return nullptr;
  return ParseFormulaBytes(callingParser, *bytes, int32_t(GetHandleSize(bytes)), database, methodsFlag,
                           virtualNames);
}

uint8_t ParseSingleItemFormula(oldmosa::VZkDatabase* database, const mosa::VString& source, uint8_t* name,
                               int32_t size) {
  if (name != nullptr && size > 0) name[0] = 0;
  TokenizedCode code = ParseFormulaText(nullptr, source, database, false, false);
  if (code == nullptr) return kTokenEnd;
  TokenItem item, next;
  int16_t position = 0;
  ReadTokenItem(code, item, position);
  ReadTokenItem(code, next, position);
  uint8_t type = kTokenEnd;
  if (item.Type() != kTokenEnd && next.Type() == kTokenEnd) {
    type = item.Type();
    if ((type == kTokenProcessVariable || type == kTokenInterprocessVariable) && name != nullptr)
      CutToPString(PStringBytes(item.Name()), name, size);
  }
  DisposeHandle(code);
  return type;
}

void SetTokenizedCodeSwappers(const TokenizedCodeSwappers& swappers) { gSwappers = swappers; }

namespace {

// No handle of code comes near this: its items are at most 32767 bytes.
constexpr int32_t kMaxCodeBytes = 65536;

bool CanSwap() { return gSwappers.swapHeader != nullptr && gSwappers.swapItems != nullptr; }

// Swaps code bytes (header then items): to native reads the length after the header swap,
// to file order before it. False when the header or the items do not hold together.
bool SwapCodeBytes(uint8_t* bytes, int32_t count, bool fileToNative) {
  if (count < kTokenizedCodeHeaderSize) return false;
  int16_t used = 0;
  if (!fileToNative) std::memcpy(&used, bytes + 2, 2);
  gSwappers.swapHeader(bytes, fileToNative);
  if (fileToNative) std::memcpy(&used, bytes + 2, 2);
  if (used < 0 || used > count - kTokenizedCodeHeaderSize) return false;
  return !gSwappers.swapItems(fileToNative, used, bytes + kTokenizedCodeHeaderSize);
}

}  // namespace

mosa::VError ReadTokenizedCode(mosa::VStream& stream, Handle* out) {
  *out = nullptr;
  int32_t count = 0;
  mosa::VError err = stream.Get(count);
  if (err != mosa::VE_OK) return err;
  if (count < 0 || count > kMaxCodeBytes) return mosa::VE_MOSA_STREAM_BAD_DATA;
  Handle h = NewHandle(count);
  if (h == nullptr) return mosa::VE_MOSA_MEMORY_FULL;
  if (count > 0) err = stream.GetData(*h, count);
  if (err == mosa::VE_OK && count > 0 && stream.NeedSwap()) {
    if (!CanSwap()) err = mosa::VE_MOSA_UNIMPLEMENTED;
    else if (!SwapCodeBytes(reinterpret_cast<uint8_t*>(*h), count, true)) err = mosa::VE_MOSA_STREAM_BAD_DATA;
  }
  if (err != mosa::VE_OK) {
    DisposeHandle(h);
    return err;
  }
  *out = h;
  return mosa::VE_OK;
}

mosa::VError WriteTokenizedCode(mosa::VStream& stream, Handle code) {
  int32_t count = code != nullptr && *code != nullptr ? int32_t(GetHandleSize(code)) : 0;
  if (count == 0) return stream.Put(int32_t(0));
  if (!stream.NeedSwap()) {
    mosa::VError err = stream.Put(count);
    return err != mosa::VE_OK ? err : stream.PutData(*code, count);
  }
  if (!CanSwap()) return mosa::VE_MOSA_UNIMPLEMENTED;
  // The stream may yield while writing: a swapped copy is written, the caller's code stays.
  std::vector<uint8_t> copy(static_cast<size_t>(count));
  std::memcpy(copy.data(), *code, size_t(count));
  if (!SwapCodeBytes(copy.data(), count, false)) return mosa::VE_MOSA_STREAM_BAD_DATA;
  mosa::VError err = stream.Put(count);
  return err != mosa::VE_OK ? err : stream.PutData(copy.data(), count);
}
