// Line checks, the SQL block parser, method code made from text and the stored block of token
// lines, over a small command table, the control keywords and a two-table structure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/editor/CParser.h"
#include "language/editor/CodeTextLines.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/VZkTokens.h"
#include "platform/mosa/core/VFile.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"
#include "resources/swap/SwapRecords.h"
#include "language/values/text/TokenText.h"
#include "platform/mac/memory/MacMemory.h"
#include "tools/testsupport/ProgramPaths.h"

using mosa::VString;
using oldmosa::VDBZkTableProxy;
using oldmosa::VSharedUniText;
template <class T>
using Ref = mosa::VRefPtr<T>;

namespace {

std::vector<uint8_t> StringList(const std::vector<std::string>& items) {
  std::vector<uint8_t> out(2);
  const int16_t count = int16_t(items.size());
  std::memcpy(out.data(), &count, 2);
  for (const std::string& s : items) {
    out.push_back(uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

Handle ListHandle(const std::vector<std::string>& items) {
  const std::vector<uint8_t> data = StringList(items);
  Handle h = NewHandle(Size(data.size()));
  if (h != nullptr) std::memcpy(*h, data.data(), data.size());
  return h;
}

// The loader keeps its lists (the cache does not own them).
Handle Lists(int16_t listId) {
  static Handle keywords = ListHandle(
      {"If", "Else", "End if", "While", "End while", "Case of", ":", "End case", "For", "End for", "Repeat", "Until"});
  static Handle messages =
      ListHandle({"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11", "m12"});
  return listId == 34 ? keywords : listId == 872 ? messages : nullptr;
}

std::vector<std::string> Symbols() {
  return {";", "[", "]", "!", "\"", "'", "(", ")", "{", "}", "`", "$", "", "\xA4", ":=", "+", "-", "*", "/", "^",
          "<", ">", "=", "\xB1", "#", "&", "|", "<=", ">=", "*+", "*/", "->", "\xB2", "\xB3", "\\", "%", "\xA0",
          "\xD4", "\xD7", "^|", "~", ">>", "<<", "?+", "?-", "??"};
}

std::vector<TokenItem> Items(TokenizedCode code) {
  std::vector<TokenItem> out;
  int16_t position = 0;
  for (;;) {
    TokenItem item;
    ReadTokenItem(code, item, position);
    if (item.Type() == kTokenEnd) break;
    out.push_back(item);
  }
  return out;
}

std::vector<int> Types(TokenizedCode code) {
  std::vector<int> out;
  for (const TokenItem& i : Items(code)) out.push_back(i.Type());
  return out;
}

VSharedUniText Text(const std::string& s) {
  const std::u16string u(s.begin(), s.end());
  VSharedUniText t;
  t.FromUniChars(u.data(), int32_t(u.size()));
  return t;
}

// A code-to-text service that writes each item as its type (names as themselves), and, with
// line joins on, a backslash and a carriage return after an item carrying the join flag.
class FakeText : public ITokenTextServices {
 public:
  void TokensToText(TokenizedCode code, const VDBZkTableProxy*, VString& target,
                    const TokenTextOptions& options) override {
    fOptions = options;
    std::string out;
    for (const TokenItem& item : Items(code)) {
      if (!out.empty() && out.back() != '\r') out += ' ';
      if (item.Type() == kTokenProcessVariable) out += oldmosa::PStringBytes(item.Name());
      else if (item.Type() == kTokenAssign) out += ":=";
      else if (item.Type() == kTokenComment) out += "//" + oldmosa::PStringBytes(item.LongText());
      else out += std::to_string(item.Type());
      if (options.lineJoins && (item.Flags() & kTokenFlagContinued)) out += "\\\r";
    }
    target.AppendString(VString(out.c_str()));
  }
  TokenTextOptions fOptions;
};

// ";" outside double quotes ends a statement.
bool StatementComplete(const VString& sql) {
  bool quoted = false;
  for (int32_t i = 0; i < sql.GetLength(); ++i) {
    const UniChar c = sql.GetCPointer()[i];
    if (c == u'"') quoted = !quoted;
    else if (c == u';' && !quoted) return true;
  }
  return false;
}

class TestStructure : public oldmosa::IStructureProvider {
 public:
  TestStructure() {
    fLines.SetName("Lines");
    fLines.AppendField("Qty");
    fOrders.SetName("Orders");
    fOrders.AppendField("Total");
    fOrders.AppendField("Lines", &fLines);
    fPeople.SetName("People");
    fPeople.AppendField("Name");
  }
  int16_t GetFirstTableNumber(oldmosa::VZkDatabase*) override { return 1; }
  int16_t GetNextTableNumber(oldmosa::VZkDatabase*, int16_t n) override { return n < 2 ? int16_t(n + 1) : 0; }
  VDBZkTableProxy* GetTableProxy(oldmosa::VZkDatabase*, int16_t n) override {
    return n == 1 ? &fPeople : n == 2 ? &fOrders : nullptr;
  }
  int16_t CountTables(oldmosa::VZkDatabase*) override { return 2; }
  static oldmosa::VZkDatabase* Database() { return reinterpret_cast<oldmosa::VZkDatabase*>(uintptr_t(0x1000)); }
  VDBZkTableProxy fPeople, fOrders, fLines;
};

class CodeLinesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string file = "ALL RECORDS:1\nSize:1\nSum:1\n";
    for (int k = 4; k < 948; ++k) file += "@h:1\n";
    file += "Begin SQL:1\nEnd SQL:1\n";
    gLegacyLanguage.SetThemeNames({"T"});
    ASSERT_TRUE(gLegacyLanguage.ReadSyntaxBytes(file, nullptr));
    const std::vector<uint8_t> symbols = StringList(Symbols());
    gLegacyLanguage.SetSymbolList(symbols.data(), int32_t(symbols.size()));
  }
  void SetUp() override {
    oldmosa::ResetIndexedStringCache();
    oldmosa::SetIndexedStringListLoader(&Lists);
    oldmosa::SetStructureProvider(&fStructure);
    SetTokenTextServices(&fText);
    SetSQLStatementCompleteHook(&StatementComplete);
  }
  void TearDown() override {
    oldmosa::SetStructureProvider(nullptr);
    SetTokenTextServices(nullptr);
    SetSQLStatementCompleteHook(nullptr);
    oldmosa::SetIndexedStringListLoader(nullptr);
    oldmosa::ResetIndexedStringCache();
  }
  CParser& Parse(const std::string& text) {
    fParser.Parse(nullptr, Text(text), true, nullptr, false);
    return fParser;
  }

  TestStructure fStructure;
  FakeText fText;
  CParser fParser{true, nullptr, false};
};

TEST_F(CodeLinesTest, CheckLineMessages) {
  struct Case {
    const char* line;
    const char* message;  // "" when the line is correct
  } cases[] = {
      {"a:=b", ""},
      {"(a", "m4"},
      {"a)", "m3"},
      {"a)(", "m3"},  // the early close stays an error
      {"{", "m2"},
      {"}", "m1"},
      {"!zz!", "m8"},
      {"(a}!zz!", "m8"},  // an unresolved token wins over everything else
      {"End while", ""},
      {"End while;", ""},
      {"End while;a", "m11"},
      {"End while // done", ""},  // a comment does not count
      {"a;While", "m12"},
      {"If (a)", ""},
      {"a:=1;End if", "m11"},
  };
  for (const Case& c : cases) {
    Parse(c.line);
    VString message("stale");
    bool syntaxGiven = true;
    const bool ok = fParser.CheckLine(message, 0, syntaxGiven, false);
    EXPECT_EQ(ok, *c.message == 0) << c.line;
    EXPECT_EQ(message.ToUTF8(), c.message) << c.line;
    EXPECT_FALSE(syntaxGiven) << c.line;
  }
}

// Character-reference brackets "≤" and "≥" are counted like parentheses, after them.
TEST_F(CodeLinesTest, CheckLineCountsCharacterReferenceBrackets) {
  struct Case {
    std::u16string line;
    const char* message;
  } cases[] = {
      {u"a\u2264b\u2265", ""},
      {u"a\u2264b", "m6"},
      {u"a\u2265", "m5"},
      {u"a\u2265\u2264", "m5"},           // the early close stays an error
      {u"(a\u2264b", "m4"},                // parentheses first
      {u"{a\u2265", "m2"},                 // then braces
  };
  for (const Case& c : cases) {
    VSharedUniText text;
    text.FromUniChars(c.line.data(), int32_t(c.line.size()));
    fParser.Parse(nullptr, text, true, nullptr, false);
    VString message;
    bool syntaxGiven = false;
    EXPECT_EQ(fParser.CheckLine(message, 0, syntaxGiven, false), *c.message == 0) << c.message;
    EXPECT_EQ(message.ToUTF8(), c.message);
  }
}

TEST_F(CodeLinesTest, CheckLineGivesTheSyntaxOfTheOpenCommand) {
  Parse("ALL RECORDS(a");
  VString message;
  bool syntaxGiven = false;
  EXPECT_TRUE(fParser.CheckLine(message, 14, syntaxGiven, true) == message.IsEmpty());
  EXPECT_TRUE(syntaxGiven);
  EXPECT_EQ(message.ToUTF8(), oldmosa::LocalizeXliffKey(VString("cmd1")).ToUTF8());
  VString numbered;
  CommandSyntaxText(1, numbered, true);
  EXPECT_EQ(numbered.ToUTF8(), "(1) " + oldmosa::LocalizeXliffKey(VString("cmd1")).ToUTF8());
}

// The shipped syntax and description texts of the SQL block commands; a command without
// texts gives the localiser's fallback.
TEST_F(CodeLinesTest, CommandTextsFromThePackage) {
  auto* chain = new VResourceChain();
  auto* folder = new mosa::VFolder(mosa::VFilePath(ZK_APP_RESOURCES_DIR, true));
  VZkLocalizationManager* manager = VZkLocalizationManager::Create(chain, 1033, folder);
  ASSERT_NE(manager, nullptr);
  InstallApplicationLocalizationManager(manager);
  VString text;
  CommandSyntaxText(948, text, false);
  EXPECT_EQ(text.ToUTF8(), "Begin SQL");
  CommandSyntaxText(949, text, true);
  EXPECT_EQ(text.ToUTF8(), "(949) End SQL");
  CommandDescriptionText(948, text);
  EXPECT_EQ(text.ToUTF8(), "Starts a block of SQL statements sent to the SQL engine, up to End SQL.");
  CommandDescriptionText(1214, text);
  EXPECT_EQ(text.ToUTF8(), ":xliff:desc1214");
  InstallApplicationLocalizationManager(nullptr);
  mosa::ReleaseRefCountable(&manager);
  mosa::ReleaseRefCountable(&chain);
  mosa::ReleaseRefCountable(&folder);
}

TEST_F(CodeLinesTest, IndentChanges) {
  struct Case {
    const char* line;
    int before, after;
    bool opens;
  } cases[] = {
      {"Case of", 0, 2, true}, {"End case", -2, 0, false}, {"Else", -1, 1, true},  {"If (a)", 0, 1, true},
      {"End if", -1, 0, false}, {":(a)", -1, 1, true},     {"Until (a)", -1, 0, false}, {"Repeat", 0, 1, true},
      {"Begin SQL", 0, 1, true}, {"a:=1", 0, 0, false},    {"", 0, 0, false},
  };
  for (const Case& c : cases) {
    Parse(c.line);
    EXPECT_EQ(fParser.GetIndentChange(true), c.before) << c.line;
    EXPECT_EQ(fParser.GetIndentChange(false), c.after) << c.line;
    EXPECT_EQ(fParser.OpensBlock(), c.opens) << c.line;
  }
}

TEST_F(CodeLinesTest, SwapAssignment) {
  struct Case {
    const char* line;
    const char* swapped;
  } cases[] = {
      {"a:=b", "b:=a"},
      {"a:=b // note", "b:=a  ` note"},  // the comment stays last
      {":=b", ":=b"},                     // unchanged: the assignment is first
      {"a+b", "a+b"},                     // unchanged: no assignment
  };
  for (const Case& c : cases) {
    Parse(c.line);
    fParser.SwapAssignment();
    VString text;
    fParser.GetTextString(text, nullptr, true, false, false);
    EXPECT_EQ(text.ToUTF8(), c.swapped) << c.line;
  }
}

TEST_F(CodeLinesTest, PlainNames) {
  struct Case {
    const char* text;
    bool plain;
  } cases[] = {{"Customer name", true}, {"a+b", false}, {"(a)", false}, {"", false},
               {"a", true},             {"1abc", true}, {":x", false},  {"a:=b", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(fParser.IsPlainName(VString(c.text)), c.plain) << c.text;
    EXPECT_EQ(IsPlainNameText(VString(c.text)), c.plain) << c.text;
  }
}

TEST_F(CodeLinesTest, MarkLineJoins) {
  Parse("a+b+c+d");  // seven tokens
  ASSERT_EQ(fParser.GetTokenCount(), 7);
  Parse("a+b+c+");
  ASSERT_EQ(fParser.GetTokenCount(), 6);
  EXPECT_EQ(fParser.MarkLineJoins({2, 2, 5, 9, -1}), 1);
  const std::vector<TokenItem> items = Items(fParser.GetTokens());
  ASSERT_EQ(items.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ((items[size_t(i)].Flags() & kTokenFlagContinued) != 0, i == 2 || i == 5) << i;
}

TEST_F(CodeLinesTest, SQLParserLines) {
  CSQLParser sql;
  sql.Parse(nullptr, Text("SELECT * FROM t WHERE a = 1"), true, nullptr, false);
  std::vector<TokenItem> items = Items(sql.GetTokens());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Type(), kTokenSQLLine);
  EXPECT_EQ(oldmosa::PStringBytes(items[0].LongText()), "SELECT * FROM t WHERE a = 1");
  sql.Parse(nullptr, Text("End SQL and more"), true, nullptr, false);
  EXPECT_EQ(Types(sql.GetTokens()), std::vector<int>{kTokenEndSQL});
  // A line longer than 251 bytes is cut into pieces.
  sql.Parse(nullptr, Text(std::string(300, 'x')), true, nullptr, false);
  EXPECT_EQ(Types(sql.GetTokens()), (std::vector<int>{kTokenSQLLine, kTokenSQLLine}));
}

// ---- Code validation

TokenizedCode Code(const std::vector<TokenItem>& items) {
  TokenizedCode code = NewTokenizedCode();
  for (const TokenItem& item : items) EXPECT_EQ(AppendTokenItem(code, item), noErr);
  return code;
}

TokenItem Operator(uint8_t op) {
  TokenItem item = TokenItem::Make(kTokenOperator);
  item.bytes[2] = op;
  return item;
}

TokenItem Field(int16_t table, int16_t field, std::vector<int16_t> levels = {}) {
  TokenItem item = TokenItem::Make(kTokenField);
  item.SetField(field, table);
  for (int16_t l : levels) item.AddLevel(l);
  return item;
}

TEST_F(CodeLinesTest, ValidateTokenizedCode) {
  TokenItem real = TokenItem::Make(kTokenLiteral);
  ValueCell cell;
  cell.SetKind(kValueReal);
  cell.real.value = 2;
  ASSERT_TRUE(SetTokenLiteral(real, cell));
  TokenItem command = TokenItem::Make(kTokenCommand);
  command.SetNumber(949);
  TokenItem tooHigh = command;
  tooHigh.SetNumber(950);
  TokenItem parameter = TokenItem::Make(kTokenParameter);
  parameter.SetNumber(-2);
  struct Case {
    const char* name;
    std::vector<TokenItem> items;
    int16_t expected;
  } cases[] = {
      {"good", {command, Operator(24), real, Field(2, 1), Field(2, 2, {1})}, 0},
      {"operator 25", {real, Operator(25)}, 32703},
      {"command above the count", {tooHigh}, 32701},
      {"missing table", {Field(3, 1)}, 32705},
      {"missing field", {Field(1, 2)}, 32705},
      {"level past the subtable", {Field(2, 2, {2})}, 32705},
      {"levels of a plain field", {Field(2, 1, {1})}, 32705},
      {"too deep", {Field(2, 2, {1, 1, 1, 1, 1, 1})}, 32705},
      {"parameter -2", {parameter}, 32706},
  };
  for (const Case& c : cases) {
    TokenizedCode code = Code(c.items);
    EXPECT_EQ(ValidateTokenizedCode(TestStructure::Database(), nullptr, code), c.expected) << c.name;
    DisposeHandle(code);
  }
  // Bytes no writer makes: a literal of kind 6, an item type 42.
  TokenizedCode code = Code({real});
  (*code)[kTokenizedCodeHeaderSize + 2] = 6;
  EXPECT_EQ(ValidateTokenizedCode(TestStructure::Database(), nullptr, code), 32704);
  (*code)[kTokenizedCodeHeaderSize] = 42;
  EXPECT_EQ(ValidateTokenizedCode(TestStructure::Database(), nullptr, code), 32702);
  DisposeHandle(code);
  // With table 0 the field is checked in the default table.
  code = Code({Field(0, 2)});
  EXPECT_EQ(ValidateTokenizedCode(TestStructure::Database(), &fStructure.fOrders, code), 0);
  EXPECT_EQ(ValidateTokenizedCode(TestStructure::Database(), &fStructure.fPeople, code), 32705);
  DisposeHandle(code);
}

// ---- Stored block

std::vector<uint8_t> Block(int16_t count, const std::vector<std::vector<TokenItem>>& lines, bool versioned) {
  std::vector<TokenizedCode> handles;
  for (const auto& items : lines) handles.push_back(Code(items));
  std::vector<uint8_t> out;
  EXPECT_TRUE(WriteTokenLines(handles.data(), int32_t(handles.size()), versioned ? 12 : 0, out));
  FreeTokenLines(handles);
  std::memcpy(out.data() + 8, &count, 2);
  return out;
}

TEST_F(CodeLinesTest, StoredBlockReadsAndWritesBackExactly) {
  const std::vector<std::vector<TokenItem>> lines = {{Operator(1)}, {}, {Operator(2), Operator(3)}};
  std::vector<uint8_t> block = Block(-3, lines, true);
  int16_t error = 5;
  Ref<VZkTokens> tokens(NewTokensFromData(block.data(), int32_t(block.size()), &error));
  ASSERT_TRUE(tokens);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(tokens->GetLineCount(), 3);
  EXPECT_EQ(tokens->GetVersion(), 12);
  EXPECT_EQ(Items(tokens->GetLine(2)).size(), 2u);
  std::vector<uint8_t> again;
  ASSERT_TRUE(WriteTokenLines(tokens->GetLines(), tokens->GetLineCount(), tokens->GetVersion(), again));
  EXPECT_EQ(again, block);

  // A positive count reads the same; 8 zero header bytes give version 0.
  block = Block(3, lines, false);
  tokens = Ref<VZkTokens>(NewTokensFromData(block.data(), int32_t(block.size()), &error));
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->GetLineCount(), 3);
  EXPECT_EQ(tokens->GetVersion(), 0);
  uint8_t header[8];
  MakeVersionHeader(header, 12);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 6), std::string("\x45\x56\x53\x52\x4F\x49", 6));
  EXPECT_EQ(GetHeaderVersion(header), 12);
}

TEST_F(CodeLinesTest, DamagedStoredBlocksGiveNoObject) {
  const std::vector<std::vector<TokenItem>> lines = {{Operator(1)}, {Operator(2)}};
  const std::vector<uint8_t> good = Block(-2, lines, true);
  auto lengthAt = [&](std::vector<uint8_t> b, int16_t length) {
    std::memcpy(b.data() + 10, &length, 2);
    return b;
  };
  std::vector<uint8_t> claimsMore = good;
  const int16_t used = 40;  // more item bytes than the line holds
  std::memcpy(claimsMore.data() + 12 + 2, &used, 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"below 10 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
      {"length 0", lengthAt(good, 0)},
      {"negative length", lengthAt(good, -4)},
      {"line past the end", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"count past the lines", [&] { auto b = good; int16_t c = -3; std::memcpy(b.data() + 8, &c, 2); return b; }()},
      {"header claims more", claimsMore},
  };
  for (const Case& c : cases) {
    int16_t error = 0;
    EXPECT_EQ(NewTokensFromData(c.bytes.data(), int32_t(c.bytes.size()), &error), nullptr) << c.name;
    EXPECT_EQ(error, -1) << c.name;
    int16_t result = 0;
    VZkTokens raw(c.bytes.data(), int32_t(c.bytes.size()), &result);
    EXPECT_EQ(result, -1) << c.name;
    EXPECT_EQ(raw.GetLineCount(), 0) << c.name;
  }
  // A count of 0 reads as no lines: no object, but no error either.
  std::vector<uint8_t> empty = Block(0, {}, true);
  int16_t error = 5;
  EXPECT_EQ(NewTokensFromData(empty.data(), int32_t(empty.size()), &error), nullptr);
  EXPECT_EQ(error, 0);
}

// ---- From text

VString Source(const std::string& text) { return VString(text.c_str()); }

TEST_F(CodeLinesTest, JoinedLinesFromText) {
  Ref<VZkTokens> tokens(NewTokensFromText(nullptr, Source("a:=b+\\\rc\rd:=1")));
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->GetVersion(), 12);
  ASSERT_EQ(tokens->GetLineCount(), 2);
  const std::vector<TokenItem> items = Items(tokens->GetLine(0));
  ASSERT_EQ(items.size(), 5u);
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ((items[i].Flags() & kTokenFlagContinued) != 0, i == 3) << i;
  std::vector<VString> strings;
  std::vector<int32_t> numbers;
  TokensToTextLines(tokens.Get(), nullptr, strings, &numbers);
  ASSERT_EQ(strings.size(), 3u);
  EXPECT_EQ(strings[0].ToUTF8(), "a := b 0\\");
  EXPECT_EQ(strings[1].ToUTF8(), "c");
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 1, 2}));
  EXPECT_TRUE(fText.fOptions.lineJoins);
  EXPECT_FALSE(fText.fOptions.styleMarkers);
  // One string per line, without joins.
  TokensToStrings(tokens.Get(), nullptr, strings);
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].ToUTF8(), "a := b 0 c");
  // Code without a version writes no joins: one string per line.
  tokens->SetVersion(0);
  TokensToTextLines(tokens.Get(), nullptr, strings, &numbers);
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].ToUTF8(), "a := b 0 c");
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));

  // A backslash alone after tokens adds an empty line after the joined line.
  tokens = Ref<VZkTokens>(NewTokensFromText(nullptr, Source("a+\\\r\\\rb\rc")));
  ASSERT_TRUE(tokens);
  ASSERT_EQ(tokens->GetLineCount(), 3);
  EXPECT_EQ(Types(tokens->GetLine(0)), (std::vector<int>{9, 0, 9}));
  EXPECT_EQ(Types(tokens->GetLine(1)), std::vector<int>{});
  EXPECT_EQ(Types(tokens->GetLine(2)), std::vector<int>{9});
}

TEST_F(CodeLinesTest, LineCountsFromText) {
  struct Case {
    const char* text;
    int32_t lines;
  } cases[] = {{"", 1}, {"a", 1}, {"a\r", 2}, {"a\rb", 2}, {"\r\r", 3}, {"a\\", 1}};
  for (const Case& c : cases) {
    Ref<VZkTokens> tokens(NewTokensFromText(nullptr, Source(c.text)));
    ASSERT_TRUE(tokens) << c.text;
    EXPECT_EQ(tokens->GetLineCount(), c.lines) << c.text;
    // A text ending with a carriage return (or an empty text) ends with an empty line.
    const std::string text = c.text;
    if (text.empty() || text.back() == '\r') EXPECT_TRUE(Items(tokens->GetLine(c.lines - 1)).empty()) << c.text;
  }
  std::string text;
  for (int i = 0; i < 32000; ++i) text += "a\r";
  EXPECT_EQ(NewTokensFromText(nullptr, Source(text)), nullptr);  // 32,001 lines
  text.pop_back();
  Ref<VZkTokens> full(NewTokensFromText(nullptr, Source(text)));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->GetLineCount(), 32000);
}

// Whatever allocation fails, the text gives either no object or every item of every line
// (a line that lost items for want of memory is never stored short).
TEST_F(CodeLinesTest, ShortMemoryNeverStoresAShortLine) {
  std::string text = "a:=1";
  for (int i = 0; i < 300; ++i) text += "+1";  // the handle grows while the line is parsed
  Ref<VZkTokens> full(NewTokensFromText(nullptr, Source(text)));
  ASSERT_TRUE(full);
  const size_t items = Items(full->GetLine(0)).size();
  ASSERT_EQ(items, 603u);
  int failures = 0;
  for (int32_t budget = 0; budget < 200; ++budget) {
    MacMemorySetFailAfter(budget);
    VZkTokens* tokens = NewTokensFromText(nullptr, Source(text));
    MacMemorySetFailAfter(-1);
    if (tokens == nullptr) {
      ++failures;
      continue;
    }
    EXPECT_EQ(tokens->GetLineCount(), 1) << budget;
    EXPECT_EQ(Items(tokens->GetLine(0)).size(), items) << budget;
    tokens->Release();
  }
  EXPECT_GT(failures, 0);
}

TEST_F(CodeLinesTest, SQLBlockLinesMarkStatementStarts) {
  Ref<VZkTokens> tokens(
      NewTokensFromText(nullptr, Source("Begin SQL\rSELECT a\rFROM t;\rSELECT \";\" b;\rEnd SQL\ra:=1")));
  ASSERT_TRUE(tokens);
  ASSERT_EQ(tokens->GetLineCount(), 6);
  const std::vector<int> firstTypes = {37, 39, 39, 39, 38, 9};
  const std::vector<int> subTypes = {-1, 1, 0, 1, -1, -1};
  for (int i = 0; i < 6; ++i) {
    const std::vector<TokenItem> items = Items(tokens->GetLine(i));
    ASSERT_FALSE(items.empty()) << i;
    EXPECT_EQ(items[0].Type(), firstTypes[size_t(i)]) << i;
    if (subTypes[size_t(i)] >= 0) EXPECT_EQ(items[0].Flags(), subTypes[size_t(i)]) << i;
  }
  // Without the SQL component every raw line after a block's first gets 0.
  SetSQLStatementCompleteHook(nullptr);
  tokens = Ref<VZkTokens>(NewTokensFromText(nullptr, Source("Begin SQL\rSELECT a;\rSELECT b;\rEnd SQL")));
  ASSERT_TRUE(tokens);
  EXPECT_EQ(Items(tokens->GetLine(1))[0].Flags(), 1);
  EXPECT_EQ(Items(tokens->GetLine(2))[0].Flags(), 0);
}

// The editor's converter behind the code-to-text service: line joins by the code's version, and
// the swapped assignment's styled text with its style markers.
TEST_F(CodeLinesTest, TheConverterWritesJoinsByVersionAndStylesTheSwappedText) {
  InstallCodeParserServices();
  Ref<VZkTokens> tokens(NewTokensFromText(nullptr, Source("a:=b+\\\rc\rd:=x")));
  ASSERT_TRUE(tokens);
  std::vector<VString> strings;
  std::vector<int32_t> numbers;
  TokensToTextLines(tokens.Get(), nullptr, strings, &numbers);
  ASSERT_EQ(strings.size(), 3u);
  EXPECT_EQ(strings[0].ToUTF8(), "a:=b+\\");
  EXPECT_EQ(strings[1].ToUTF8(), "c");
  EXPECT_EQ(strings[2].ToUTF8(), "d:=x");
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 1, 2}));
  VString text;
  TokenLinesToText(tokens->GetLines(), tokens->GetLineCount(), nullptr, 12, text);
  EXPECT_EQ(text.ToUTF8(), "a:=b+\\\rc\rd:=x");
  TokenLinesToText(tokens->GetLines(), tokens->GetLineCount(), nullptr, 0, text);
  EXPECT_EQ(text.ToUTF8(), "a:=b+c\rd:=x");
  TokensToStrings(tokens.Get(), nullptr, strings);
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].ToUTF8(), "a:=b+c");

  Parse("a:=b");
  fParser.SwapAssignment();
  const VSharedUniText styled = fParser.GetStyledText();
  EXPECT_NE(std::u16string(styled.GetUnits(), size_t(styled.GetLength())).find(u'\u0001'), std::u16string::npos);
  const VSharedUniText plain = styled.StripControlRuns();
  EXPECT_EQ(std::u16string(plain.GetUnits(), size_t(plain.GetLength())), u"b:=a");
}

TEST_F(CodeLinesTest, TextRoundTripThroughTheStoredBlock) {
  Ref<VZkTokens> tokens(NewTokensFromText(nullptr, Source("a:=1\r\rIf (a)\rEnd if")));
  ASSERT_TRUE(tokens);
  std::vector<uint8_t> block;
  ASSERT_TRUE(WriteTokenLines(tokens->GetLines(), tokens->GetLineCount(), tokens->GetVersion(), block));
  int16_t error = 0;
  Ref<VZkTokens> back(NewTokensFromData(block.data(), int32_t(block.size()), &error));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetVersion(), 12);
  VString a, b;
  TokenLinesToText(tokens->GetLines(), tokens->GetLineCount(), nullptr, 12, a);
  TokenLinesToText(back->GetLines(), back->GetLineCount(), nullptr, 12, b);
  EXPECT_EQ(a.ToUTF8(), b.ToUTF8());
  EXPECT_EQ(a.ToUTF8(), "a := 2\r\r16 4 a 5\r18");
}

}  // namespace

namespace {

TEST_F(CodeLinesTest, IteratorWalksTheItemsOfALine) {
  TokenizedCode code = Code({Operator(1), Operator(2)});
  VZkTokenIterator it(code);
  std::vector<int> ops, positions;
  for (; it.HasItem(); it.Next()) {
    ops.push_back(it.GetItem()->OperatorCode());
    positions.push_back(it.GetPreviousPosition());
  }
  EXPECT_EQ(ops, (std::vector<int>{1, 2}));
  EXPECT_EQ(positions[0], 0);
  it.Seek(int16_t(positions[1]));
  ASSERT_TRUE(it.HasItem());
  EXPECT_EQ(it.GetItem()->OperatorCode(), 2);
  VZkTokenIterator none(nullptr);
  EXPECT_FALSE(none.HasItem());
  DisposeHandle(code);
}

}  // namespace

namespace {

class CodeHost : public ILanguageRuntimeHost {
 public:
  VZkTokens* GetMethodTokens(oldmosa::VZkDatabase*, int32_t number, int16_t* error) override {
    *error = 0;
    if (number != 3) return nullptr;
    auto* tokens = new VZkTokens();
    tokens->AddLine(Code({Operator(1)}));
    tokens->AddLine(Code({Operator(2)}));
    tokens->AddLine(Code({Operator(30)}));
    return tokens;
  }
};

TEST_F(CodeLinesTest, ValidateMethodCodeNamesTheFailingLine) {
  CodeHost host;
  SetLanguageRuntimeHost(&host);
  int32_t line = -1;
  EXPECT_EQ(ValidateMethodCode(nullptr, nullptr, 3, line), 32703);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(ValidateMethodCode(nullptr, nullptr, 4, line), 32700);
  EXPECT_EQ(line, 0);
  SetLanguageRuntimeHost(nullptr);
}

TEST_F(CodeLinesTest, StoredCodeInFileOrderToText) {
  Ref<VZkTokens> tokens(NewTokensFromText(nullptr, Source("a:=1\rb")));
  ASSERT_TRUE(tokens);
  std::vector<uint8_t> block;
  ASSERT_TRUE(WriteTokenLines(tokens->GetLines(), tokens->GetLineCount(), tokens->GetVersion(), block));
  SwapFormulaList(false, int32_t(block.size()), block.data());
  Handle h = NewHandle(Size(block.size()));
  std::memcpy(*h, block.data(), block.size());
  VString text("stale");
  StoredCodeToText(h, nullptr, text);
  EXPECT_EQ(text.ToUTF8(), "a := 2\rb");
  DisposeHandle(h);
}

}  // namespace
