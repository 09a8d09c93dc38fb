// The code parser over a small structure (People with a subtable path, Orders), a small command
// table, two plug-in commands and a project method list; the lexer and the formula filter.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "language/editor/ACommandEnabler.h"
#include "language/editor/CLex.h"
#include "language/editor/CParser.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/values/text/TokenText.h"
#include "platform/mac/memory/MacMemory.h"
#include "plugins/host/VZkPluginList.h"
#include "language/editor/tests/ParserTestFixture.h"

using mosa::VString;
using oldmosa::VDBZkTableProxy;
using oldmosa::VSharedUniText;

namespace {

TEST_F(ParserTest, AssignmentAndSpacedName) {
  auto items = Parse("a:=b+1");
  ASSERT_EQ(Types(items), (std::vector<uint8_t>{9, 7, 9, 0, 2}));
  EXPECT_EQ(NameOf(items[0]), "a");
  EXPECT_EQ(NameOf(items[2]), "b");
  EXPECT_EQ(items[3].OperatorCode(), 0);
  EXPECT_EQ(Literal(items[4]).Kind(), kValueReal);
  EXPECT_EQ(Literal(items[4]).real.value, 1.0);
  EXPECT_EQ(items[4].LiteralCache(), 0);
  EXPECT_EQ(fResult, kParseClean);

  items = Parse("a : b");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{9});
  EXPECT_EQ(NameOf(items[0]), "a : b");
}

TEST_F(ParserTest, CommandWithSpaceAndTableReferenceAndStyledText) {
  const char* source = "ALL RECORDS([People])";
  auto items = Parse(source);
  ASSERT_EQ(Types(items), (std::vector<uint8_t>{1, 4, 3, 5}));
  EXPECT_EQ(items[0].Number(), kAllRecords);
  EXPECT_EQ(items[2].Field(), 0);
  EXPECT_EQ(items[2].Table(), 1);
  EXPECT_EQ(items[2].LevelCount(), 0);
  const std::u16string expected = Marker(kStyleCommand) + u"ALL RECORDS" + Marker(kStylePlain) + u"(" +
                                  Marker(kStyleTable) + u"[People]" + Marker(kStylePlain) + u")";
  EXPECT_EQ(Units(fParser.GetStyledText()), expected);
  EXPECT_EQ(Units(fParser.GetStyledText().StripControlRuns()), U16(source));
  // Token positions in the styled text.
  ASSERT_EQ(fParser.GetTokenCount(), 4);
  EXPECT_EQ(fParser.GetToken(0)->fStart, 0);
  EXPECT_EQ(fParser.GetToken(0)->fEnd, 14);
  EXPECT_EQ(fParser.GetToken(1)->fStart, 14);
  EXPECT_EQ(Units(*fParser.GetToken(2)->fText), Marker(kStyleTable) + u"[People]");
  EXPECT_EQ(fParser.GetToken(4), nullptr);
  EXPECT_EQ(fParser.GetToken(-1), nullptr);
  EXPECT_EQ(fParser.GetFirstItemType(), kTokenCommand);
  EXPECT_EQ(fParser.FindTokenIndex(14, false), 0);
  EXPECT_EQ(fParser.FindTokenIndex(14, true), 1);
  EXPECT_EQ(fParser.FindTokenIndex(0, false), -1);
}

TEST_F(ParserTest, FieldOfCurrentTableWinsOverCommand) {
  auto items = Parse("Size", &fStructure.fPeople);
  ASSERT_EQ(Types(items), std::vector<uint8_t>{3});
  EXPECT_EQ(items[0].Field(), 2);
  EXPECT_EQ(items[0].Table(), 0);
  // Without a current table the command is found; with qualified fields the table is named.
  items = Parse("Size");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{1});
  EXPECT_EQ(items[0].Number(), kSize);
  fParser.SetQualifyFields();
  items = Parse("Name", &fStructure.fPeople);
  ASSERT_EQ(Types(items), std::vector<uint8_t>{3});
  EXPECT_EQ(items[0].Table(), 1);
  EXPECT_EQ(items[0].Field(), 1);
}

TEST_F(ParserTest, ParametersAndVariables) {
  struct Case {
    const char16_t* text;
    std::vector<uint8_t> types;
    std::vector<int16_t> numbers;  // of the [13] items, in order
  };
  const Case cases[] = {
      {u"$1", {13}, {1}},
      {u"$", {13}, {0}},
      {u"${2}", {13, 24, 2, 25}, {-1}},
      {u"$count", {26}, {}},
      {u"$99999", {13}, {32767}},
  };
  for (const Case& c : cases) {
    auto items = Parse(std::u16string(c.text));
    ASSERT_EQ(Types(items), c.types) << TestNameCache::Utf8(VString(c.text));
    std::vector<int16_t> numbers;
    for (const auto& i : items)
      if (i.Type() == kTokenParameter) numbers.push_back(i.Number());
    EXPECT_EQ(numbers, c.numbers);
  }
  auto items = Parse(u"${2}");
  EXPECT_EQ(Literal(items[2]).real.value, 2.0);
  items = Parse(u"$count");
  EXPECT_EQ(NameOf(items[0]), "count");
  items = Parse(u"\u25CAcounter");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{35});
  EXPECT_EQ(NameOf(items[0]), "counter");
  items = Parse(u"$" + std::u16string(40, u'v'));
  ASSERT_EQ(Types(items), std::vector<uint8_t>{26});
  EXPECT_EQ(NameOf(items[0]), std::string(31, 'v'));
  EXPECT_EQ(fResult, kParseClean);
}

TEST_F(ParserTest, NumberLiterals) {
  auto items = Parse("0x1F");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{2});
  EXPECT_EQ(Literal(items[0]).Kind(), kValueLong);
  EXPECT_EQ(Literal(items[0]).longint.value, 31);
  EXPECT_EQ(items[0].LiteralCache(), 1);
  items = Parse("12.5");
  EXPECT_EQ(Literal(items[0]).Kind(), kValueReal);
  EXPECT_EQ(Literal(items[0]).real.value, 12.5);
  EXPECT_EQ(items[0].LiteralCache(), 0);
  // Hexadecimal digits past 32 bits wrap; an exponent word is a name, not a number.
  items = Parse("0x1FFFFFFFF");
  EXPECT_EQ(uint32_t(Literal(items[0]).longint.value), 0xFFFFFFFFu);
  items = Parse("1e-5");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{9});
  EXPECT_EQ(NameOf(items[0]), "1e-5");
  items = Parse("a-5");
  EXPECT_EQ(Types(items), (std::vector<uint8_t>{9, 0, 2}));
}

TEST_F(ParserTest, StringLiterals) {
  const std::string longString = "\"" + std::string(300, 'z') + "\"";
  auto items = Parse(longString.c_str());
  ASSERT_EQ(Types(items), (std::vector<uint8_t>{2, 0, 2}));
  EXPECT_EQ(Literal(items[0]).str.chars[0], 251);
  EXPECT_EQ(items[1].OperatorCode(), 0);
  EXPECT_EQ(Literal(items[2]).str.chars[0], 49);

  struct Case {
    const char* text;
    std::string bytes;
  };
  const Case cases[] = {
      {"\"a\\\"b\\nc\"", std::string("a\"b\nc")},
      {"\"x\\qy\"", std::string("x\\qy")},
      {"\"t\\T\\\\\"", std::string("t\t\\")},
      {"\"open", std::string("open")},
      {"\"\"", std::string()},
  };
  for (const Case& c : cases) {
    items = Parse(c.text);
    ASSERT_EQ(Types(items), std::vector<uint8_t>{2}) << c.text;
    const ValueCell cell = Literal(items[0]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cell.str.chars + 1), cell.str.chars[0]), c.bytes) << c.text;
  }
}

TEST_F(ParserTest, CommentsQuestionMarkAndTab) {
  for (const char* text : {"`hello", "//hello"}) {
    auto items = Parse(text);
    ASSERT_EQ(Types(items), std::vector<uint8_t>{23}) << text;
    EXPECT_EQ(TextOf(items[0]), "hello");
  }
  auto items = Parse("a `");
  ASSERT_EQ(Types(items), (std::vector<uint8_t>{9, 23}));
  EXPECT_EQ(TextOf(items[1]), "");

  items = Parse("?");
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(fParser.GetStyledText().GetLength(), 0);
  EXPECT_EQ(fResult, kParseQuestionMark);
  EXPECT_EQ(fParser.GetFirstItemType(), kTokenEnd);

  Parse("\ta");
  EXPECT_EQ(Units(fParser.GetStyledText()), u" " + Marker(kStyleProcessVariable) + u"a");
}

TEST_F(ParserTest, BracketedReferences) {
  auto items = Parse("x[People]Name");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(TextOf(items[0]), "x[People]Name");
  EXPECT_EQ(fResult, kParseBadReference);

  items = Parse("[Nowhere]Name");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(TextOf(items[0]), "[Nowhere]Name");
  EXPECT_EQ(fResult, kParseClean);

  items = Parse("[People]Name");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{3});
  EXPECT_EQ(items[0].Table(), 1);
  EXPECT_EQ(items[0].Field(), 1);
  items = Parse("[Orders]Missing");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{27});
  items = Parse("[People");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(fResult, kParseBadReference);
}

TEST_F(ParserTest, SubtablePaths) {
  struct Case {
    const char* text;
    bool resolved;
    std::vector<int16_t> levels;
  };
  const Case cases[] = {
      {"[People]Children'Toys'Label", true, {2, 1}},
      {"[People]Children'First", true, {1}},
      {"[People]Children'Nothing'First", true, {1}},
      {"[People]Children'Toys", false, {}},
      {"[People]Name'First", false, {}},
      {"[People]Children'First'Label", false, {}},
  };
  for (const Case& c : cases) {
    auto items = Parse(c.text);
    ASSERT_EQ(items.size(), 1u) << c.text;
    if (!c.resolved) {
      EXPECT_EQ(items[0].Type(), kTokenInvalidText) << c.text;
      continue;
    }
    ASSERT_EQ(items[0].Type(), kTokenField) << c.text;
    EXPECT_EQ(items[0].Table(), 1);
    EXPECT_EQ(items[0].Field(), 3);
    std::vector<int16_t> levels;
    for (int i = 0; i < items[0].LevelCount(); ++i) levels.push_back(items[0].Level(i));
    EXPECT_EQ(levels, c.levels) << c.text;
  }
  // Unbracketed, through the current table.
  auto items = Parse("Children'First", &fStructure.fPeople);
  ASSERT_EQ(Types(items), std::vector<uint8_t>{3});
  EXPECT_EQ(items[0].Table(), 0);
  EXPECT_EQ(items[0].LevelCount(), 1);
}

TEST_F(ParserTest, DateAndTimeLiterals) {
  auto items = Parse("!12/31/1999!");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{2});
  ValueCell cell = Literal(items[0]);
  EXPECT_EQ(cell.Kind(), kValueDate);
  EXPECT_EQ(cell.date.value.day, 31);
  EXPECT_EQ(cell.date.value.month, 12);
  EXPECT_EQ(cell.date.value.year, 1999);

  // Twelve characters make the token unresolved; parsing goes on after them.
  items = Parse("!1234567890123");
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[0].Type(), kTokenInvalidText);
  EXPECT_EQ(TextOf(items[0]), "!123456789012");
  EXPECT_EQ(items[1].Type(), kTokenLiteral);
  EXPECT_EQ(Literal(items[1]).real.value, 3.0);
  // Characters that would start an operator stay in the literal.
  items = Parse("!12//1999!");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{2});
  items = Parse("!1->2!");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(TextOf(items[0]), "!1->2");
  items = Parse("!12/x1/1999!");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(TextOf(items[0]), "!12/x1/1999");

  items = Parse(u"\u202012:30:15\u2020");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{2});
  EXPECT_EQ(Literal(items[0]).Kind(), kValueTime);
  EXPECT_EQ(Literal(items[0]).longint.value, 12 * 3600 + 30 * 60 + 15);
  items = Parse(u"\u2020ab\u2020");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(TextOf(items[0]), "\xA0" "ab");
}

TEST_F(ParserTest, QuotedReferencesPluginCommandsAndKeywords) {
  auto items = Parse(u"\u2018k3;7\u2018");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{36});
  EXPECT_TRUE(items[0].IsNumbered());
  EXPECT_EQ(items[0].NumberedFirst(), 3);
  EXPECT_EQ(items[0].NumberedSecond(), 7);
  items = Parse(u"\u201812;4\u2018");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{22});
  EXPECT_EQ(items[0].NumberedFirst(), 12);
  EXPECT_EQ(items[0].NumberedSecond(), 4);
  items = Parse(u"\u201812\u2018");
  EXPECT_EQ(items[0].NumberedSecond(), 0);

  items = Parse("PL Open");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{22});
  EXPECT_EQ(NameOf(items[0]), "PL Open");
  items = Parse("PL Coded");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{22});
  EXPECT_TRUE(items[0].IsNumbered());
  EXPECT_EQ(items[0].NumberedFirst(), 12000);
  EXPECT_EQ(items[0].NumberedSecond(), 2);

  items = Parse("If(a)");
  EXPECT_EQ(Types(items), (std::vector<uint8_t>{16, 4, 9, 5}));
  items = Parse("End if");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{18});
  items = Parse(":(a=1)");
  EXPECT_EQ(Types(items), (std::vector<uint8_t>{20, 4, 9, 0, 2, 5}));
  items = Parse("Begin SQL");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{37});
  items = Parse("End SQL");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{38});
  // A name holding the wildcard is not a command.
  items = Parse("Su@");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{9});
}

TEST_F(ParserTest, ProjectMethods) {
  auto items = Parse("DoIt");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{11});
  EXPECT_EQ(NameOf(items[0]), "DoIt");
  // An unavailable method is a variable unless every method is accepted.
  EXPECT_EQ(Types(Parse("Hidden")), std::vector<uint8_t>{9});
  CParser all(true, nullptr, false);
  all.Parse(nullptr, Text(u"Hidden"), false, nullptr, false);
  EXPECT_EQ(Types(Items(all.GetTokens())), std::vector<uint8_t>{11});
  // Restricted parsing takes only methods with the attribute.
  fParser.fRestrictedMethods = true;
  EXPECT_EQ(Types(Parse("DoIt")), std::vector<uint8_t>{9});
  EXPECT_EQ(Types(Parse("Allowed in formulas")), std::vector<uint8_t>{11});
  // A taken method whose name is too long: result 3.
  items = Parse("A_method_name_that_is_far_too_long_x");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(fResult, kParseNameRefused);
  // A variable name of more than 31 characters: result 3 too.
  fParser.fRestrictedMethods = false;
  items = Parse("a_variable_name_longer_than_31_chars");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(fResult, kParseNameRefused);
}

TEST_F(ParserTest, NameCacheKeepsNamesButNotFields) {
  TestNameCache cache;
  fServices.fCache = &cache;
  Parse("a+Name", &fStructure.fPeople);
  EXPECT_EQ(cache.fItems.count("a"), 1u);
  EXPECT_EQ(cache.fItems.count("Name"), 0u);
  // A cached item is taken as it is.
  TokenItem method = TokenItem::Make(kTokenMethodCall);
  method.SetName("Cached", 6);
  cache.fItems["b"] = method;
  auto items = Parse("b");
  ASSERT_EQ(Types(items), std::vector<uint8_t>{11});
  EXPECT_EQ(NameOf(items[0]), "Cached");
  Parse("[Nowhere]x");
  EXPECT_EQ(cache.fItems.count("[Nowhere]x"), 0u);
}

TEST_F(ParserTest, FormulaFilter) {
  ACommandEnabler enabler;
  enabler.SetAllowedCommands({kSum});
  enabler.SetAllowedMethods({VString("Do@")});
  fServices.fMethods.push_back({VString("Other"), true, false});

  auto items = Parse("ALL RECORDS", nullptr, &enabler);
  ASSERT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(TextOf(items[0]), "ALL RECORDS");
  EXPECT_EQ(fResult, kParseClean);
  EXPECT_EQ(Types(Parse("Sum", nullptr, &enabler)), std::vector<uint8_t>{1});
  EXPECT_EQ(Types(Parse("DoIt", nullptr, &enabler)), std::vector<uint8_t>{11});
  items = Parse("Other", nullptr, &enabler);
  EXPECT_EQ(Types(items), std::vector<uint8_t>{27});
  EXPECT_EQ(fResult, kParseNameRefused);
  // Plug-in commands are never allowed under an enabler.
  EXPECT_EQ(Types(Parse("PL Open", nullptr, &enabler)), std::vector<uint8_t>{27});

  // No database open: every command is allowed.
  fStructure.fOpen = false;
  EXPECT_TRUE(IsFormulaFilteringOff());
  EXPECT_TRUE(enabler.IsCommandAllowed(kAllRecords));
  EXPECT_TRUE(enabler.AllowsMethodName(VString("Other")));
  fStructure.fOpen = true;

  // The preferences and the users.
  struct Case {
    bool fullLists, disableFiltering, designerOrAdmin, designer, allowed;
  };
  const Case cases[] = {
      {false, false, true, true, false},   // even the Designer
      {true, false, false, false, true},   // full lists
      {false, true, true, true, true},     // Designer
      {false, true, true, false, true},    // Administrator
      {false, true, false, false, false},  // another user
  };
  static bool designerOrAdmin, designer;
  SetFormulaFilterUserTests({[] { return designerOrAdmin; }, [] { return designer; }});
  for (const Case& c : cases) {
    gFormulaFilterPreferences = {c.fullLists, c.disableFiltering};
    designerOrAdmin = c.designerOrAdmin;
    designer = c.designer;
    EXPECT_EQ(enabler.IsCommandAllowed(kAllRecords), c.allowed);
    EXPECT_EQ(enabler.AllowsEverything(), c.allowed);
    EXPECT_TRUE(enabler.IsCommandAllowed(kSum));
  }
}

TEST_F(ParserTest, DefaultEnablerAndMethodLists) {
  ACommandEnabler& enabler = ACommandEnabler::Get();
  EXPECT_FALSE(enabler.IsCommandAllowed(7));
  EXPECT_TRUE(enabler.IsCommandAllowed(8));
  EXPECT_TRUE(enabler.IsCommandAllowed(25));
  EXPECT_FALSE(enabler.IsCommandAllowed(26));
  ACommandEnabler local;
  local.SetAllowedMethods({VString("b@"), VString("Zeta"), VString("alpha")});
  std::vector<VString> names;
  local.GetAllowedMethods(names);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(names[0].EqualToUSASCIICString("alpha"));
  EXPECT_TRUE(names[2].EqualToUSASCIICString("b@"));
  EXPECT_TRUE(local.AllowsMethodName(VString("BETA")));
  EXPECT_TRUE(local.AllowsMethodName(VString("zeta")));
  EXPECT_FALSE(local.AllowsMethodName(VString("gamma")));
}

TEST_F(ParserTest, OperatorsInSingleByteMode) {
  struct Case {
    const char* text;
    std::vector<uint8_t> types;
    std::vector<uint8_t> operators;  // codes of the type-0 items in order
  };
  const Case cases[] = {
      {"a:=1", {9, 7, 2}, {}},
      {"p->", {9, 28}, {}},
      {"a//c", {9, 23}, {}},
      {"<<x", {0, 9}, {21}},
      {"<<>", {0, 0, 0}, {4, 4, 5}},
      {"<<", {0, 0}, {4, 4}},
      {"\\", {0}, {16}},
      {"\\\\", {0}, {21}},
      {"?+", {0}, {22}},
      {"?-?\?", {0, 0}, {23, 24}},
      {"*+*/^|>>>=<=", {0, 0, 0, 0, 0, 0}, {14, 15, 18, 20, 12, 11}},
      {"#%&*+-/<=>^|~", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {7, 17, 8, 14, 1, 2, 11, 5, 18, 19}},
  };
  for (const Case& c : cases) {
    auto items = Parse(c.text);
    EXPECT_EQ(Types(items), c.types) << c.text;
    std::vector<uint8_t> ops;
    for (const auto& i : items)
      if (i.Type() == kTokenOperator) ops.push_back(i.OperatorCode());
    EXPECT_EQ(ops, c.operators) << c.text;
  }
}

TEST_F(ParserTest, OperatorsThroughTheSymbolListInDoubleByteMode) {
  const std::vector<uint8_t> symbols = StringList(Symbols());
  gLegacyLanguage.SetSymbolList(symbols.data(), int32_t(symbols.size()), true);
  oldmosa::GetTextConversionSettings().fDoubleByteScript = true;
  auto items = Parse("a<=b");
  ASSERT_EQ(Types(items), (std::vector<uint8_t>{9, 0, 9}));
  EXPECT_EQ(items[1].OperatorCode(), 11);
  items = Parse("a:=b");
  EXPECT_EQ(Types(items), (std::vector<uint8_t>{9, 7, 9}));
  // "//" has no symbol: two divisions.
  items = Parse("a//b");
  EXPECT_EQ(Types(items), (std::vector<uint8_t>{9, 0, 0, 9}));
  gLegacyLanguage.SetSymbolList(symbols.data(), int32_t(symbols.size()), false);
}

TEST_F(ParserTest, TextPositionsAndTakingTheTokens) {
  Parse("a+b");
  int32_t position = 2;
  const VSharedUniText styled = fParser.GetText(&position, false, true, false);
  EXPECT_EQ(Units(styled), Marker(kStyleProcessVariable) + u"a" + Marker(kStylePlain) + u"+" +
                               Marker(kStyleProcessVariable) + u"b");
  EXPECT_EQ(position, 11);
  position = -4;
  fParser.GetText(&position, false, true, false);
  EXPECT_EQ(position, 3);
  position = 99;
  fParser.GetText(&position, false, true, false);
  EXPECT_EQ(position, styled.GetLength());
  VString plain;
  fParser.GetTextString(plain, nullptr, false, true, false);
  EXPECT_TRUE(plain.EqualToUSASCIICString("a+b"));

  TokenizedCode code = fParser.TakeTokens();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(fParser.GetTokens(), nullptr);
  EXPECT_EQ(TokenizedCodeCapacity(code), 0);
  EXPECT_EQ(GetHandleSize(code), kTokenizedCodeHeaderSize + TokenizedCodeUsed(code) + kTokenizedCodeSpare);
  DisposeHandle(code);

  // No style markers: the styled text is the source.
  fParser.Parse(nullptr, Text(u"a + b"), false, nullptr, true);
  EXPECT_EQ(Units(fParser.GetStyledText()), u"a + b");
  EXPECT_EQ(fParser.GetToken(1)->fStart, 2);
}

TEST_F(ParserTest, ControlRunsInTheSourceAreSkipped) {
  // A style marker already in the source (as the code editor hands it back).
  const std::u16string source = Marker(3) + u"a" + Marker(0) + u":=" + Marker(3) + u"b";
  auto items = Parse(source);
  EXPECT_EQ(Types(items), (std::vector<uint8_t>{9, 7, 9}));
  EXPECT_EQ(Units(fParser.GetStyledText().StripControlRuns()), u"a:=b");
  // A run that claims more units than remain ends the text.
  items = Parse(u"a" + std::u16string(1, char16_t(4)) + u"b");
  EXPECT_EQ(Types(items), std::vector<uint8_t>{9});
}

TEST_F(ParserTest, CodeStopsAt32767BytesWithTheMemoryError) {
  // Each 251-byte literal takes 258 bytes of code: a long string passes the limit.
  oldmosa::LastToolboxError = 0;
  const std::string text = "\"" + std::string(40000, 'q') + "\"";
  auto items = Parse(text.c_str());
  EXPECT_EQ(oldmosa::LastToolboxError, memFullErr);
  EXPECT_LE(TokenizedCodeUsed(fParser.GetTokens()), kTokenizedCodeMaxUsed);
  EXPECT_GT(items.size(), 200u);
  for (const auto& i : items) EXPECT_TRUE(i.Type() == kTokenLiteral || i.Type() == kTokenOperator);
  // The token array still holds every token.
  EXPECT_GT(fParser.GetTokenArray().Count(), int32_t(items.size()));

  // No memory at all: no code, the parse still ends.
  EXPECT_EQ(FindControlKeyword(VString("If")), 1);
  MacMemorySetFailAfter(0);
  EXPECT_EQ(fParser.Parse(nullptr, Text(u"a:=1"), false, nullptr, false), kParseClean);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(fParser.GetTokens(), nullptr);
  EXPECT_EQ(fParser.GetTokenCount(), 3);
}

TEST_F(ParserTest, FormulaParsingService) {
  InstallCodeParserServices();
  TokenizedCode code = ParseFormulaText(nullptr, VString("a+1"), nullptr, false, false);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(Types(Items(code)), (std::vector<uint8_t>{9, 0, 2}));
  DisposeHandle(code);
  uint8_t name[32] = {};
  EXPECT_EQ(ParseSingleItemFormula(nullptr, VString("counter"), name, 32), kTokenProcessVariable);
  EXPECT_EQ(oldmosa::PStringBytes(name), "counter");
  VString pluginName;
  EXPECT_TRUE(GetTokenTextServices().GetPluginCommandName(12000, 2, pluginName));
  EXPECT_TRUE(pluginName.EqualToUSASCIICString("PL Coded"));
  SetTokenTextServices(nullptr);
}

// ---- The lexer

TEST(CodeLexer, PeekSkipAndControlRuns) {
  CLex lex(Text(Marker(3) + u"ab"));
  char16_t c = 0;
  EXPECT_EQ(lex.Peek(c, 0), 4);
  EXPECT_EQ(c, u'a');
  EXPECT_EQ(lex.Peek(c, 1), 5);
  EXPECT_EQ(c, u'b');
  EXPECT_EQ(lex.Peek(c, 2), 0);
  EXPECT_EQ(c, 0);
  ASSERT_TRUE(lex.NextChar(c));
  EXPECT_EQ(c, u'a');
  EXPECT_EQ(lex.GetPosition(), 4);
  lex.Skip(5);
  EXPECT_EQ(lex.GetPosition(), 5);
  EXPECT_FALSE(lex.NextChar(c));
}

TEST(CodeLexer, Transcription) {
  const uint8_t table[] = {0xD7, 0, 2, '<', '>', 0, 0xB2, 0, 2, '<', '=', 0, 0, 0, 0, 0, 0, 0};
  gLegacyLanguage.SetTranscriptionTable(table, int32_t(sizeof table));
  CLex lex(Text(u"<>x"));
  char16_t c = 0;
  ASSERT_TRUE(lex.ReadChar(c));
  EXPECT_EQ(c, u'\u25CA');
  EXPECT_EQ(lex.GetPosition(), 2);
  ASSERT_TRUE(lex.ReadChar(c));
  EXPECT_EQ(c, u'x');
  // "?+" is not transcribed; a lone "<" at the end matches no two-character entry.
  CLex bits(Text(u"?+<"));
  ASSERT_TRUE(bits.ReadChar(c));
  EXPECT_EQ(c, u'?');
  EXPECT_EQ(bits.GetPosition(), 1);
  bits.Skip(1);
  ASSERT_TRUE(bits.ReadChar(c));
  EXPECT_EQ(c, u'<');
  // A table whose last entry is cut short is read no further.
  const uint8_t cut[] = {0xD7, 0, 2, '<'};
  gLegacyLanguage.SetTranscriptionTable(cut, int32_t(sizeof cut));
  CLex other(Text(u"<>"));
  ASSERT_TRUE(other.ReadChar(c));
  EXPECT_EQ(c, u'<');
  gLegacyLanguage.SetTranscriptionTable(nullptr, 0);
}

TEST(CodeLexer, WordBreaks) {
  struct Case {
    const char16_t* text;  // the character tested is the first
    bool breaks;
  };
  const Case cases[] = {
      {u":=", true}, {u": ", false}, {u":", false}, {u"[[", true}, {u"[a", false}, {u"]]", true},
      {u"]", false}, {u" ", false}, {u"'", false}, {u",", false}, {u".", false}, {u"!", false},
      {u"_", false}, {u"(", true}, {u"\u25CA", true}, {u"\u00A5", true}, {u"`", true}, {u"a", false},
  };
  for (const Case& c : cases) {
    CLex lex(Text(c.text));
    EXPECT_EQ(lex.IsWordBreak(c.text[0], 0), c.breaks) << TestNameCache::Utf8(VString(c.text));
  }
}

TEST(CodeLexer, TrimAndNumberText) {
  VSharedUniText t = Text(u"\tab \r\t");
  TrimCodeText(t);
  EXPECT_EQ(Units(t), u"ab \r\t");
  std::u16string s = u" \u00A0x y \r \u00A0";
  TrimCodeText(s);
  EXPECT_EQ(s, u"x y");

  struct Case {
    const char16_t* text;
    bool hex, number;
  };
  const Case cases[] = {
      {u"0x1F", true, true}, {u"0x1F", false, false}, {u"1F", true, false}, {u"1e5", true, false},
      {u"1,5", true, true},  {u"", true, true},       {u"0x", true, false}, {u"0Xa.b", true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsNumberText(c.text, c.hex), c.number) << TestNameCache::Utf8(VString(c.text));
}

TEST(CodeLexer, AppendCharAndBitMask) {
  uint8_t s[256] = {};
  s[0] = 251;
  EXPECT_FALSE(CParser::AppendCharToPString(u'a', s, 252));
  EXPECT_EQ(s[0], 251);
  s[0] = 250;
  EXPECT_TRUE(CParser::AppendCharToPString(u'a', s, 252));
  EXPECT_EQ(s[0], 251);
  EXPECT_EQ(s[251], 'a');

  CBitMask mask(65536);
  mask.SetBit(0);
  mask.SetBit(9);
  mask.SetBit(65535);
  mask.SetBit(70000);
  EXPECT_EQ(mask.GetBytes()[0], 0x80);
  EXPECT_EQ(mask.GetBytes()[1], 0x40);
  EXPECT_TRUE(mask.TestBit(65535));
  EXPECT_FALSE(mask.TestBit(8));
  EXPECT_FALSE(mask.TestBit(70000));
}

TEST(CodeLexer, FindPStringInPString) {
  const uint8_t text[] = {5, 'a', 'k', '1', ';', '2'};
  const uint8_t k[] = {1, 'k'}, semi[] = {1, ';'}, none[] = {1, 'z'}, empty[] = {0}, longer[] = {7, 'a'};
  EXPECT_EQ(FindPStringInPString(k, text), 2);
  EXPECT_EQ(FindPStringInPString(semi, text), 4);
  EXPECT_EQ(FindPStringInPString(none, text), 0);
  EXPECT_EQ(FindPStringInPString(empty, text), 0);
  EXPECT_EQ(FindPStringInPString(longer, text), 0);
}

}  // namespace
