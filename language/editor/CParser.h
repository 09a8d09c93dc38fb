// The code parser: one line of method or formula text becomes tokenised code, a styled copy of
// the line (a style marker in front of each token) and the array of its tokens with their
// places in that copy. Names are resolved against the current table, the structure, the
// commands, project methods, plug-in commands, control keywords and constants.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/strings/VSharedUniText.h"
#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VZkDatabase;
class VDBZkTableProxy;
}  // namespace oldmosa
class ACommandEnabler;
class CLex;
class VZkPluginList;
class ITipInfoArray;

// Parse results.
enum : int32_t {
  kParseClean = 0,
  kParseQuestionMark = 1,      // the line held a "?" (dropped)
  kParseBadReference = 2,      // "[" not at the start of a word, or no "]"
  kParseNameRefused = 3,       // a name too long, or a project method the enabler refuses
};

// Codes of multi-character operators that ClassifyChar gives (other characters stand for
// themselves).
enum : char16_t {
  kCodeAssign = 1,           // ":="
  kCodeTimesPlus = 2,        // "*+"
  kCodeTimesSlash = 3,       // "*/"
  kCodeArrow = 4,            // "->"
  kCodeLessEqual = 5,        // "<="
  kCodeGreaterEqual = 6,     // ">="
  kCodeCaretBar = 7,         // "^|"
  kCodeShiftRight = 8,       // ">>"
  kCodeShiftLeft = 11,       // "<<" (and two backslashes)
  kCodeBitSet = 12,          // "?+"
  kCodeBitClear = 14,        // "?-"
  kCodeBitTest = 15,         // "??"
  kCodeBackslash = 16,       // a single backslash
  kCodeComment = 17,         // "//"
};

// Style categories of the styled text.
enum : int16_t {
  kStylePlain = 0, kStyleField = 1, kStyleTable = 2, kStyleProcessVariable = 3, kStyleMethod = 4,
  kStyleCommand = 5, kStyleKeyword = 6, kStylePluginCommand = 7, kStyleUnresolved = 8, kStyleComment = 9,
  kStyleLocalVariable = 10, kStyleParameter = 11, kStyleInterprocess = 12, kStyleConstant = 13,
  kStyleRawSQL = 14,
};

// What the parser asks of the database bridge about a database: its project methods, its
// plug-in list and the name cache of its compiled-mode language root. The bridge installs it;
// without it a database has no method, no plug-in and no cache.
struct ParserMethodInfo {
  mosa::VString name;
  bool available = true;          // the method's code exists and it is not flagged
  bool restrictedAllowed = false;  // carries the attribute that restricted parsing requires
};
class IParserNameCache {
 public:
  virtual ~IParserNameCache() = default;
  virtual bool Lookup(const mosa::VString& name, TokenItem& item) = 0;
  // Keeps a copy of the item (the cache refuses field references and unresolved tokens).
  virtual void Store(const mosa::VString& name, const TokenItem& item) = 0;
};
class IParserDatabaseServices {
 public:
  virtual ~IParserDatabaseServices() = default;
  virtual bool FindProjectMethod(oldmosa::VZkDatabase* database, const mosa::VString& name, ParserMethodInfo& out) {
    return false;
  }
  virtual VZkPluginList* GetPluginList(oldmosa::VZkDatabase* database) { return nullptr; }
  // The cache when the database's language root is of the compiled-mode kind, else null.
  virtual IParserNameCache* GetNameCache(oldmosa::VZkDatabase* database) { return nullptr; }
};
// Not owned; null restores the default.
void SetParserDatabaseServices(IParserDatabaseServices* services);
IParserDatabaseServices& GetParserDatabaseServices();

class CToken : public mosa::VObject {
 public:
  int32_t fStart = 0;  // position of its style marker in the styled text
  int32_t fEnd = 0;    // styled length after it
  std::unique_ptr<oldmosa::VSharedUniText> fText;  // null when empty
  TokenItem fItem{};
};

class CTokenArray : public mosa::VObject {
 public:
  int32_t Count() const { return int32_t(fTokens.size()); }
  CToken* Get(int32_t index) const {
    return index >= 0 && index < Count() ? fTokens[size_t(index)].get() : nullptr;
  }
  void Push(std::unique_ptr<CToken> token) { fTokens.push_back(std::move(token)); }
  void Clear() { fTokens.clear(); }

 private:
  std::vector<std::unique_ptr<CToken>> fTokens;
};

class CParser : public mosa::VObject {
 public:
  // database: null for the current database.
  CParser(bool acceptAllMethods, oldmosa::VZkDatabase* database, bool useStructureNames);
  ~CParser() override;
  CParser(const CParser&) = delete;
  CParser& operator=(const CParser&) = delete;

  virtual void SetQualifyFields() { fQualifyFields = true; }
  virtual int32_t ParseString(oldmosa::VDBZkTableProxy* table, const mosa::VString& text, bool kept,
                              ACommandEnabler* enabler, bool noStyleMarkers);
  virtual void GetTextString(mosa::VString& out, int32_t* position, bool fromTokens, bool styleMarkers,
                             bool taggedReferences);
  virtual oldmosa::VSharedUniText GetText(int32_t* position, bool fromTokens, bool styleMarkers,
                                          bool taggedReferences);
  // Parses the text into a fresh token handle, styled text and token array; the result.
  virtual int32_t Parse(oldmosa::VDBZkTableProxy* table, const oldmosa::VSharedUniText& text, bool kept,
                        ACommandEnabler* enabler, bool noStyleMarkers);
  virtual uint8_t GetFirstItemType() const;
  virtual int16_t GetTokenCount() const;
  virtual int32_t FindTokenIndex(int32_t position, bool exact) const;
  virtual void SetUseStructureNames(bool use) { fUseStructureNames = use; }

  CToken* GetToken(int32_t index) const { return fTokenArray.Get(index); }
  const CTokenArray& GetTokenArray() const { return fTokenArray; }
  const oldmosa::VSharedUniText& GetStyledText() const { return fStyledText; }
  int32_t GetResult() const { return fResult; }
  // The token handle of the last parse; after TakeTokens the caller owns it.
  TokenizedCode GetTokens() const { return fTokens; }
  TokenizedCode TakeTokens();

  // Lexer services (they read the parser's lexer).
  char16_t ClassifyChar(char16_t character);
  int32_t LookupSymbolCode(char16_t character);
  // The character in the system 8-bit set appended to the length-prefixed string; false (the
  // string untouched) when length + bytes + 1 would pass the limit.
  static bool AppendCharToPString(char16_t character, uint8_t* pstring, int32_t limit);

  // Set before Parse: only methods carrying the restricted-parsing attribute are accepted.
  bool fRestrictedMethods = false;

  // ---- Line checks (over the last parse)
  // before: the change for this line itself (-1, -2 or 0); else for the lines after it.
  int32_t GetIndentChange(bool before) const;
  // The first item opens a block.
  bool OpensBlock() const;
  // True when the line is well formed (message emptied); else the message of list 872. position
  // above 0 collects the syntax of the command open there; wantSyntax puts it in the message.
  bool CheckLine(mosa::VString& message, int32_t position, bool& syntaxGiven, bool wantSyntax);
  // "a:=b" becomes "b:=a" in the token handle and the styled text (a trailing comment stays
  // last); nothing changes without an assignment after the first token.
  void SwapAssignment();
  // The text is one name: its first character may start a name and no word break follows.
  bool IsPlainName(const mosa::VString& text);
  // Marks (flag 2) the tokens at the given 1-based indexes and rebuilds the token handle;
  // answers how many indexes repeat the previous one.
  int32_t MarkLineJoins(const std::vector<int16_t>& indexes);

 protected:
  friend class CSQLParser;

 private:
  void Dispatch(char16_t code);
  void EmitItem(const TokenItem& item);
  void EmitEmpty(uint8_t type);
  void EmitOperator(uint8_t code);
  void EmitText(uint8_t type, const uint8_t* bytes, int32_t length);
  void ScanWord(char16_t first);
  void ScanString();
  void ScanComment(uint8_t type);
  void ScanDate();
  void ScanTime();
  void ScanQuotedReference();
  TokenItem ResolveName(const std::u16string& word);
  bool ResolveFieldReference(const std::u16string& word, int16_t& table, int16_t& field);
  bool ResolveSubtablePath(const std::u16string& word, TokenItem& item);
  int16_t FieldOfCurrentTable(const std::u16string& name) const;
  int16_t CurrentTableNumber() const;
  int16_t StyleOfItem(const TokenItem& item) const;

  oldmosa::VSharedUniText fSource;
  oldmosa::VSharedUniText fStyledText;
  ACommandEnabler* fEnabler = nullptr;
  oldmosa::VZkDatabase* fDatabase = nullptr;
  std::unique_ptr<CLex> fLexer;
  oldmosa::VDBZkTableProxy* fCurrentTable = nullptr;
  TokenizedCode fTokens = nullptr;
  int16_t fSpare1 = 0, fSpare2 = 0;
  int32_t fTokenStart = 0;
  int32_t fResult = 0;
  CTokenArray fTokenArray;
  ITipInfoArray* fSuggestions = nullptr;
  bool fKept = false;
  bool fUseStructureNames = false;
  bool fAcceptAllMethods = false;
  bool fQualifyFields = false;
  bool fNoStyleMarkers = false;
};

// Keyword number (1 to 12, from string list 34) of a control keyword word, 0 when none; the
// map is built once, on first use, from any thread.
int32_t FindControlKeyword(const mosa::VString& word);
// Item type of keyword k (1 to 12); 8 outside.
uint8_t ControlKeywordItemType(int32_t keyword);

// The item name of plug-in command n of the list: the 5-byte reference form when its plug-in's
// identifier lies between 10000 and 14999, else its name cut to 31 characters.
void PluginCommandItemName(const VZkPluginList* list, int32_t number, TokenItem& item);

// 1-based position of a length-prefixed pattern in a length-prefixed text, never inside a
// two-byte character of a double-byte script; 0 when absent (or the pattern is empty).
int32_t FindPStringInPString(const uint8_t* pattern, const uint8_t* text);

// IsPlainName of a parser of the current database that accepts all methods.
bool IsPlainNameText(const mosa::VString& text);
// The localised syntax ("cmd" + number) and description ("desc" + number) of a command; with
// number, the syntax is prefixed by "(" number ") ".
void CommandSyntaxText(int32_t command, mosa::VString& out, bool withNumber);
void CommandDescriptionText(int32_t command, mosa::VString& out);

// Codes of the check of stored tokenised code.
enum : int16_t {
  kCodeCheckOK = 0,
  kCodeCheckUnreadable = 32700,
  kCodeCheckBadCommand = 32701,
  kCodeCheckBadItemType = 32702,
  kCodeCheckBadOperator = 32703,
  kCodeCheckBadLiteral = 32704,
  kCodeCheckBadField = 32705,
  kCodeCheckBadParameter = 32706,
  kCodeCheckNoLine = 32707,
};
// Checks code from outside: every item readable and naming what exists.
int16_t ValidateTokenizedCode(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* defaultTable,
                              TokenizedCode code);

// The formula parsing service of the language values (text to code, code names): installed
// at start-up.
void InstallCodeParserServices();
