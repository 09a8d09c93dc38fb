// Tokens to text over the parser's fixture: single items, literals, comments and line joins,
// field and plug-in names, tagged references, style markers, and round trips through the parser.
#include "language/editor/CTokens2Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/text-conversion/ValueToText.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "language/editor/tests/ParserTestFixture.h"
#include "language/values/PointerRecord.h"
#include "language/values/text/LanguageTerms.h"

namespace {

constexpr int16_t kOrderBy = 5;

std::string Utf8(const VString& s) {
  std::string out;
  s.ToBlock(out, mosa::VTC_UTF_8);
  return out;
}

std::string Utf8(const std::u16string& s) { return Utf8(VString(std::u16string_view(s))); }

TokenItem Literal(const ValueCell& cell, uint8_t flags = 0) {
  TokenItem item = TokenItem::Make(kTokenLiteral);
  SetTokenLiteral(item, cell);
  item.SetLiteralCache(flags);
  return item;
}

TokenItem StringItem(const std::string& bytes) {
  ValueCell cell;
  cell.SetKind(kValueString);
  oldmosa::SetPString(cell.str.chars, bytes, 255);
  return Literal(cell);
}

TokenItem LongItem(int32_t value, uint8_t flags) {
  ValueCell cell;
  cell.SetKind(kValueLong);
  cell.longint.value = value;
  return Literal(cell, flags);
}

TokenItem Named(uint8_t type, const char* name) {
  TokenItem item = TokenItem::Make(type);
  item.SetName(name, int32_t(std::strlen(name)));
  return item;
}

TokenItem Texted(uint8_t type, const std::string& text) {
  TokenItem item = TokenItem::Make(type);
  item.SetLongText(text.data(), int32_t(text.size()));
  return item;
}

TokenItem Numbered(uint8_t type, int16_t value) {
  TokenItem item = TokenItem::Make(type);
  item.SetNumber(value);
  return item;
}

TokenItem Operator(uint8_t code) {
  TokenItem item = TokenItem::Make(kTokenOperator);
  item.bytes[2] = code;
  return item;
}

TokenItem FieldItem(int16_t field, int16_t table, std::vector<int16_t> levels = {}) {
  TokenItem item = TokenItem::Make(kTokenField);
  item.SetField(field, table);
  for (int16_t level : levels) item.AddLevel(level);
  return item;
}

TokenItem PluginReference(int16_t plugin, int16_t index) {
  TokenItem item = TokenItem::Make(kTokenPluginCommand);
  item.SetNumbered(plugin, index);
  return item;
}

TokenizedCode Code(const std::vector<TokenItem>& items) {
  TokenizedCode code = NewTokenizedCode();
  for (const TokenItem& item : items) EXPECT_EQ(AppendTokenItem(code, item), noErr);
  return code;
}

std::string ItemBytes(TokenizedCode code) {
  if (code == nullptr) return {};
  return std::string(*code + kTokenizedCodeHeaderSize, size_t(TokenizedCodeUsed(code)));
}

// The keyword list, and list 149 whose item 7 is the time separator.
Handle ListLoader(int16_t listId) {
  if (listId != 149) return KeywordListLoader(listId);
  static Handle list = [] {
    const std::vector<uint8_t> data = StringList({" hour", " minute", " second", " hours", " minutes", " seconds", ":"});
    Handle h = NewHandle(Size(data.size()));
    if (h != nullptr) std::memcpy(*h, data.data(), data.size());
    return h;
  }();
  return list;
}

class Tokens2TextTest : public ParserTest {
 protected:
  static void SetUpTestSuite() {
    ParserTest::SetUpTestSuite();
    // Command 5 gets a name for the tagged references.
    std::string file = "ALL RECORDS:1\nSize:1\nSum:1\n@h:1\nOrder by:1\n";
    for (int k = 6; k < 948; ++k) file += "@h:1\n";
    file += "Begin SQL:1\nEnd SQL:1\n";
    ASSERT_TRUE(gLegacyLanguage.ReadSyntaxBytes(file, nullptr));
    oldmosa::ResetIndexedStringCache();
    oldmosa::SetIndexedStringListLoader(&ListLoader);
    // The term slots hold the same symbols as the parser's symbol list; the operator words are
    // the spellings the parser reads for operators 18 to 24, and word 8 the dereference.
    const std::vector<std::string> symbols = Symbols();
    for (int32_t n = 1; n <= kLanguageTermCount; ++n) {
      uint8_t p[16] = {};
      oldmosa::SetPString(p, symbols[size_t(n - 1)], 15);
      SetLanguageTerm(n, p);
    }
    const char* words[8] = {"^|", "~", ">>", "<<", "?+", "?-", "??", "->"};
    for (int32_t n = 1; n <= 8; ++n) {
      uint8_t p[16] = {};
      oldmosa::SetPString(p, words[n - 1], 15);
      SetOperatorWord(n, p);
    }
  }
  static void TearDownTestSuite() { ClearLanguageTerms(); }
  void SetUp() override {
    ParserTest::SetUp();
    // Texts in the system 8-bit set are Mac Roman ("\xD4" is "‘").
    ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
  }

  // One item through a single-item converter, without markers.
  std::string One(const TokenItem& item, const VDBZkTableProxy* table = nullptr) {
    CTokens2Text converter(table, false);
    VString out;
    converter.ItemToText(item, out);
    return Utf8(out);
  }
  std::string Whole(const std::vector<TokenItem>& items, bool lineJoins = false, bool tagged = false,
                    const VDBZkTableProxy* table = nullptr) {
    TokenizedCode code = Code(items);
    CTokens2Text converter(code, table, false, tagged, lineJoins);
    VString out;
    converter.GetTextInto(out);
    DisposeHandle(code);
    return Utf8(out);
  }
  oldmosa::test::IntlEnvironmentScope fScope;

  // Parses without style markers and takes the tokens.
  TokenizedCode ParseCode(const std::u16string& text, VDBZkTableProxy* table) {
    fParser.Parse(table, Text(text), false, nullptr, true);
    return fParser.TakeTokens();
  }
};

TEST_F(Tokens2TextTest, SingleItems) {
  struct Case {
    TokenItem item;
    std::string text;
  };
  const Case cases[] = {
      {Operator(0), "+"},
      {Operator(2), "/"},
      {Operator(8), " & "},
      {Operator(9), " | "},
      {Operator(18), " ^| "},
      {Operator(19), "~"},
      {Operator(25), ""},
      {Numbered(kTokenCommand, 0), ""},
      {Numbered(kTokenCommand, -3), ""},
      {Numbered(kTokenCommand, 1), "ALL RECORDS"},
      {TokenItem::Make(kTokenIf), "If "},
      {TokenItem::Make(kTokenEndCase), "End case "},
      {Numbered(kTokenParameter, -1), "$"},
      {Numbered(kTokenParameter, 3), "$3"},
      {Numbered(kTokenParameter, 0), "$0"},
      {Named(kTokenProcessVariable, "my var"), "my var"},
      {Named(kTokenLocalVariable, "count"), "$count"},
      {Named(kTokenInterprocessVariable, "ipv"), "\u25CAipv"},
      {Named(kTokenMethodCall, "DoIt"), "DoIt "},
      {Named(kTokenPeriodName, "x"), ".x"},
      {Texted(kTokenInvalidText, "a=?b"), "a=?b"},
      {Texted(kTokenSQLLine, "SELECT 1"), "SELECT 1"},
      {TokenItem::Make(kTokenBeginSQL), "Begin SQL"},
      {TokenItem::Make(kTokenPointerOperator), "->"},
      {TokenItem::Make(kTokenEnd), ""},
      {TokenItem::Make(kTokenNeverStored2), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(One(c.item), c.text) << int(c.item.Type()) << "/" << int(c.item.bytes[2]);
  EXPECT_EQ(Whole({Named(kTokenProcessVariable, "a"), TokenItem::Make(kTokenAssign), Named(kTokenProcessVariable, "b")}),
            "a:=b");
}

TEST_F(Tokens2TextTest, Literals) {
  ValueCell date;
  date.SetKind(kValueDate);
  date.date.value = DateValue{5, 3, 2024};
  uint8_t format7[256] = {};
  oldmosa::VDayMonthYear dmy;
  dmy.day = 5;
  dmy.month = 3;
  dmy.year = 2024;
  oldmosa::DateToPString(dmy, format7, 7);
  ValueCell wide;
  wide.SetKind(kValueLong8);
  wide.long8.value = int64_t(1) << 40;
  struct Case {
    TokenItem item;
    std::string text;
  };
  const Case cases[] = {
      {StringItem("a\t\""), "\"a\\t\\\"\""},
      {StringItem("\x01"), "\"\\x01\""},
      {StringItem("\x1a\\\n\r"), "\"\\x1a\\\\\\n\\r\""},
      {StringItem(""), "\"\""},
      {LongItem(255, 1), "0x00FF"},
      {LongItem(255, 0), "255"},
      {LongItem(-7, 0), "-7"},
      {Literal(date), "!" + oldmosa::PStringBytes(format7) + "!"},
      {Literal(wide), "1099511627776"},
  };
  for (const Case& c : cases) EXPECT_EQ(One(c.item), c.text) << c.text;
  EXPECT_FALSE(oldmosa::PStringBytes(format7).empty());
}

TEST_F(Tokens2TextTest, LongStringLiteralIsWrittenWholeButTheBufferFormKeepsItsCut) {
  // 251 tabs: 502 escaped bytes between the quotes.
  const TokenItem tabs = StringItem(std::string(251, '\t'));
  std::string expected = "\"";
  for (int i = 0; i < 251; ++i) expected += "\\t";
  expected += "\"";
  EXPECT_EQ(One(tabs), expected);
  std::string whole = StringLiteralBytes(tabs.bytes + 4);
  EXPECT_EQ(whole, expected);
  // The fixed buffer: copying stops once 251 bytes are written and the whole is cut to 255.
  uint8_t buffer[256] = {};
  LiteralToText(tabs, buffer, 256);
  std::string cut = "\"";
  for (int i = 0; i < 126; ++i) cut += "\\t";
  EXPECT_EQ(oldmosa::PStringBytes(buffer), cut + "\"");
  // 250 plain bytes and a control byte: the closing quote falls to the cut; the converter
  // writes it whole.
  const TokenItem control = StringItem(std::string(250, 'a') + "\x01" + "tail");
  LiteralToText(control, buffer, 256);
  EXPECT_EQ(oldmosa::PStringBytes(buffer), "\"" + std::string(250, 'a') + "\\x01");
  EXPECT_EQ(One(control), "\"" + std::string(250, 'a') + "\\x01tail\"");
  uint8_t small[8] = {};
  LiteralToText(LongItem(123456, 0), small, 5);
  EXPECT_EQ(oldmosa::PStringBytes(small), "1234");
}

TEST_F(Tokens2TextTest, CommentsAndLineJoins) {
  // Joins off: the marker once, "/x" gets a space in front, a trailing backslash one after.
  EXPECT_EQ(Whole({Texted(kTokenComment, "one"), Texted(kTokenComment, " two")}), "  `one two");
  EXPECT_EQ(Whole({Texted(kTokenComment, "/x")}), "  ` /x");
  EXPECT_EQ(Whole({Texted(kTokenComment, "end\\")}), "  `end\\ ");
  const std::string full(254, 'c');
  EXPECT_EQ(Whole({Texted(kTokenComment, full + "\\")}), "  `" + full + " ");
  // Joins on: the comment unchanged; an item with sub-type bit 1 is followed by "\" and CR.
  EXPECT_EQ(Whole({Texted(kTokenComment, "/x\\")}, true), "  `/x\\");
  TokenItem continued = Named(kTokenProcessVariable, "a");
  continued.SetFlags(kTokenFlagContinued);
  TokenItem otherBit = Named(kTokenProcessVariable, "b");
  otherBit.SetFlags(1);
  EXPECT_EQ(Whole({continued, TokenItem::Make(kTokenAssign), otherBit}, true), "a\\\r:=b");
  EXPECT_EQ(Whole({continued}, false), "a");
  // The end item never gets a join.
  CTokens2Text converter(nullptr, false);
  TokenItem end = TokenItem::Make(kTokenEnd);
  end.SetFlags(kTokenFlagContinued);
  VString out;
  converter.ItemToText(end, out);
  EXPECT_EQ(out.GetLength(), 0);
  // A lined-joined converter marks the join as a comment piece.
  TokenizedCode code = Code({continued});
  CTokens2Text styled(code, nullptr, true, false, true);
  const VSharedUniText text = styled.GetText();
  EXPECT_EQ(Units(text), Marker(kStyleProcessVariable) + u"a" + Marker(kStyleComment) + u"\\\r");
  DisposeHandle(code);
}

TEST_F(Tokens2TextTest, FieldsAndTables) {
  VDBZkTableProxy* people = &fStructure.fPeople;
  struct Case {
    TokenItem item;
    const VDBZkTableProxy* table;
    std::string text;
  };
  const Case cases[] = {
      {FieldItem(1, 0), people, "Name"},
      {FieldItem(1, 1), people, "[People]Name"},
      {FieldItem(0, 1), people, "[People]"},
      {FieldItem(0, 0), people, "[People]"},
      {FieldItem(1, 2), people, "[Orders]Total"},
      {FieldItem(1, 2), nullptr, "[Orders]Total"},
      {FieldItem(1, 0), nullptr, ""},
      {FieldItem(9, 2), people, "[Orders]"},
      {FieldItem(1, 7), people, ""},
      {FieldItem(3, 1, {1}), people, "[People]Children'First"},
      {FieldItem(3, 0, {1}), people, "[People]Children'First"},
      {FieldItem(3, 1, {2, 1}), people, "[People]Children'Toys'Label"},
      // A level that is not a subtable field: no reference.
      {FieldItem(1, 1, {1}), people, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(One(c.item, c.table), c.text) << c.text;

  // Categories: a field, a table, an invalid table.
  CTokens2Text styled(people, true);
  EXPECT_EQ(Units(styled.ItemToStyledText(FieldItem(1, 0))), Marker(kStyleField) + u"Name");
  EXPECT_EQ(Units(styled.ItemToStyledText(FieldItem(0, 2))), Marker(kStyleTable) + u"[Orders]");
  EXPECT_EQ(styled.ItemToStyledText(FieldItem(1, 7)).GetLength(), 0);

  const VDBZkTableProxy* proxy = nullptr;
  int16_t field = -1;
  EXPECT_TRUE(ResolveFieldItem(people, FieldItem(3, 0, {2, 1}), proxy, field));
  EXPECT_EQ(proxy, &fStructure.fToys);
  EXPECT_EQ(field, 1);
  EXPECT_FALSE(ResolveFieldItem(people, FieldItem(1, 9), proxy, field));
  EXPECT_EQ(proxy, nullptr);
  EXPECT_FALSE(ResolveFieldItem(people, FieldItem(2, 1, {1}), proxy, field));

  PointerRecord pointer{};
  pointer.SetTable(1);
  pointer.SetField(3);
  pointer.SetPathLength(1);
  pointer.SetPathStep(0, 1);
  EXPECT_TRUE(ResolvePointerField(pointer, proxy, field));
  EXPECT_EQ(proxy, &fStructure.fChildren);
  EXPECT_EQ(field, 1);
  pointer.SetPathLength(300);  // more steps than the record holds: read as 17, and fails
  EXPECT_FALSE(ResolvePointerField(pointer, proxy, field));
  pointer.SetPathLength(0);
  pointer.SetPointerKind(1);
  EXPECT_FALSE(ResolvePointerField(pointer, proxy, field));
  EXPECT_EQ(proxy, nullptr);
  EXPECT_EQ(field, 0);
}

TEST_F(Tokens2TextTest, PluginCommandsAndConstants) {
  // The fixture's list: "PL Open" (15000, 1) and "PL Coded" (12000, 2, its plug-in's first).
  struct Case {
    TokenItem item;
    std::string text;
  };
  const Case cases[] = {
      {PluginReference(15000, 1), "PL Open "},
      {PluginReference(14000, 3), "\u201814000;3\u2018 "},
      {PluginReference(15000, 2), "\u201815000;2\u2018 "},
      {PluginReference(15000, 0), "\u201815000;0\u2018 "},
      {Named(kTokenPluginCommand, "Old Style"), "Old Style "},
      {Named(kTokenConstant, "Pi"), "Pi"},
  };
  for (const Case& c : cases) EXPECT_EQ(One(c.item), c.text) << c.text;
  TokenItem constant = TokenItem::Make(kTokenConstant);
  constant.SetNumbered(3, 4);
  EXPECT_EQ(One(constant), "\u2018k3;4\u2018");

  uint8_t out[256] = {};
  TaggedPluginCommandReference(PluginReference(15000, 1).Name(), out);
  EXPECT_EQ(oldmosa::PStringBytes(out), "%%P15000;1:PL Open%%");
  TaggedPluginCommandReference(PluginReference(14000, 3).Name(), out);
  EXPECT_EQ(oldmosa::PStringBytes(out), "%%P14000;3:%%");
  TaggedPluginCommandReference(Named(kTokenPluginCommand, "Old Style").Name(), out);
  EXPECT_EQ(out[0], 0);
  PluginCommandItemText(out, Named(kTokenPluginCommand, "Old Style").Name());
  EXPECT_EQ(oldmosa::PStringBytes(out), "Old Style");

  // Without a plug-in list every reference form is written coded.
  SetParserDatabaseServices(nullptr);
  EXPECT_EQ(One(PluginReference(15000, 1)), "\u201815000;1\u2018 ");
}

TEST_F(Tokens2TextTest, TaggedReferences) {
  VDBZkTableProxy* people = &fStructure.fPeople;
  struct Case {
    TokenItem item;
    std::string text;
  };
  const Case cases[] = {
      {Numbered(kTokenCommand, kOrderBy), "%%C5:Order by%%"},
      {Numbered(kTokenCommand, 0), ""},
      {TokenItem::Make(kTokenEndSQL), "%%C949:End SQL%%"},
      {FieldItem(1, 0), "%%D0;1:Name%%"},
      {FieldItem(1, 2), "%%D2;1:[Orders]Total%%"},
      {FieldItem(0, 2), "%%D2;0:[Orders]%%"},
      {FieldItem(1, 8), "%%D8;1:%%"},
      {FieldItem(3, 1, {1}), "%%S1;3;1:[People]Children'First%%"},
      {PluginReference(15000, 1), "%%P15000;1:PL Open%%"},
      // A name item keeps its name, untagged.
      {Named(kTokenPluginCommand, "Old Style"), "Old Style "},
  };
  for (const Case& c : cases) EXPECT_EQ(Whole({c.item}, false, true, people), c.text) << c.text;

  uint8_t out[256] = {};
  TaggedCommandReference(-2, out);
  EXPECT_EQ(oldmosa::PStringBytes(out), "%%C-2:%%");
  CTokens2Text converter(people, false);
  VString text;
  int16_t category = -1;
  TaggedFieldReference(converter, FieldItem(1, 8), text, category);
  EXPECT_EQ(category, kStyleTable);
  TaggedFieldReference(converter, FieldItem(2, 0), text, category);
  EXPECT_EQ(category, kStyleField);
  EXPECT_EQ(Utf8(text), "%%D0;2:Size%%");
}

TEST_F(Tokens2TextTest, StyleMarkersAndTextWithoutThem) {
  const std::vector<TokenItem> items = {Named(kTokenProcessVariable, "a"), TokenItem::Make(kTokenAssign),
                                        Numbered(kTokenCommand, kAllRecords), TokenItem::Make(kTokenOpenParen),
                                        FieldItem(0, 1), TokenItem::Make(kTokenCloseParen), Operator(25),
                                        Texted(kTokenComment, "c")};
  TokenizedCode code = Code(items);
  CTokens2Text converter(code, nullptr, true, false, false);
  EXPECT_EQ(converter.GetFirstItemType(), kTokenProcessVariable);
  const std::u16string expected = Marker(kStyleProcessVariable) + u"a" + Marker(kStylePlain) + u":=" +
                                  Marker(kStyleCommand) + u"ALL RECORDS" + Marker(kStylePlain) + u"(" +
                                  Marker(kStyleTable) + u"[People]" + Marker(kStylePlain) + u")" +
                                  Marker(kStyleComment) + u"  `c";
  EXPECT_EQ(Units(converter.GetText()), expected);
  VString plain;
  converter.GetTextInto(plain);
  EXPECT_EQ(Utf8(plain), "a:=ALL RECORDS([People])  `c");
  // Converted once: a second call gives the same text.
  EXPECT_EQ(Units(converter.GetText()), expected);
  DisposeHandle(code);

  CTokens2Text empty(nullptr, nullptr, true, false, false);
  EXPECT_EQ(empty.GetFirstItemType(), kTokenEnd);
  EXPECT_EQ(empty.GetText().GetLength(), 0);

  // The parser's text from tokens goes through the converter with its options.
  Parse("a:=Size", &fStructure.fPeople);
  EXPECT_EQ(Units(fParser.GetText(nullptr, true, true, false)),
            Marker(kStyleProcessVariable) + u"a" + Marker(kStylePlain) + u":=" + Marker(kStyleField) + u"Size");
  EXPECT_EQ(Units(fParser.GetText(nullptr, true, false, true)), u"a:=%%D0;2:Size%%");
}

TEST_F(Tokens2TextTest, HexEscapeInStrings) {
  struct Case {
    const char16_t* source;
    std::string bytes;
  };
  const Case cases[] = {
      {u"\"\\x01\"", "\x01"},
      {u"\"a\\x4Fz\"", "aOz"},
      {u"\"\\x1a\\x1A\"", "\x1a\x1a"},
      {u"\"\\xA5\"", "\xA5"},          // a byte of the system 8-bit set
      {u"\"\\x4\"", "\\x4"},           // one digit: as before
      {u"\"\\xg1\"", "\\xg1"},
      {u"\"\\\\x41\"", "\\x41"},       // a doubled backslash
      {u"\"x\\q\"", "x\\q"},
  };
  for (const Case& c : cases) {
    auto items = Parse(std::u16string(c.source));
    ASSERT_EQ(Types(items), std::vector<uint8_t>{kTokenLiteral}) << Utf8(std::u16string(c.source));
    EXPECT_EQ(oldmosa::PStringBytes(Literal(items[0]).str.chars), c.bytes) << Utf8(std::u16string(c.source));
  }
}

TEST_F(Tokens2TextTest, RoundTripThroughTheParser) {
  std::u16string tabs = u"s:=\"";
  for (int i = 0; i < 251; ++i) tabs += u"\\t";
  tabs += u"\"+1";
  const std::u16string corpus[] = {
      u"a:=b+1.5",
      u"my var:=other var*2",
      u"[People]Name:=[Orders]Total",
      u"Name:=Size",
      u"[People]Children'First:=[People]Children'Toys'Label",
      u"ALL RECORDS([People])",
      u"If (a=1)",
      u"End if",
      u"Case of",
      u": (x>=2)",
      u"$1:=$2+$count+\u25CAipv",
      u"x:=y & z | w",
      u"n:=0x00FF+255",
      u"s:=\"a\\tb\\\"c\\\\d\\x01e\\ny\\r\"",
      tabs,
      u"s:=\"\\x01\"",
      u"a:=1  `note with \\ inside",
      u"DoIt ",
      u"PL Open (1)",
      u"\u201814000;3\u2018 ",
      u"${2}:=a{1}",
      u"p:=->x",
      u"a:=b ^| c",
      u"t:=\u202010:20:30\u2020",
      u"d:=!05/03/2024!",
      u"Begin SQL",
  };
  for (const std::u16string& source : corpus) {
    SCOPED_TRACE(Utf8(source));
    TokenizedCode first = ParseCode(source, &fStructure.fPeople);
    ASSERT_NE(first, nullptr);
    VString text;
    CTokens2Text(first, &fStructure.fPeople, false, false, false).GetTextInto(text);
    TokenizedCode second = ParseCode(std::u16string(text.GetCPointer(), size_t(text.GetLength())), &fStructure.fPeople);
    EXPECT_EQ(ItemBytes(first), ItemBytes(second)) << Utf8(text);
    VString again;
    CTokens2Text(second, &fStructure.fPeople, false, false, false).GetTextInto(again);
    EXPECT_EQ(Utf8(again), Utf8(text));
    DisposeHandle(first);
    DisposeHandle(second);
  }
}

TEST_F(Tokens2TextTest, ServicesOfTheLanguageValues) {
  InstallCodeParserServices();
  TokenizedCode code = ParseFormulaText(nullptr, VString("a:=[People]Name"), nullptr, false, false);
  ASSERT_NE(code, nullptr);
  VString text;
  TokensToText(code, nullptr, text, false);
  EXPECT_EQ(Utf8(text), "a:=[People]Name");
  DisposeHandle(code);

  TokenItem item;
  ASSERT_TRUE(ParseSingleItem(VString("[Orders]Total"), item));
  EXPECT_EQ(item.Type(), kTokenField);
  EXPECT_EQ(item.Table(), 2);
  EXPECT_EQ(item.Field(), 1);
  ASSERT_TRUE(ParseSingleItem(VString("Sum+1"), item));
  EXPECT_EQ(item.Type(), kTokenCommand);
  EXPECT_EQ(item.Number(), kSum);  // the command keeps its number
  ASSERT_TRUE(ParseSingleItem(VString("counter"), item));
  EXPECT_EQ(NameOf(item), "counter");
  ASSERT_TRUE(ParseSingleItem(VString("If (a=1)"), item));
  EXPECT_EQ(item.Type(), kTokenIf);
  EXPECT_EQ(item.Get16(2) | item.Get16(4) | item.Get16(6), 0);
  EXPECT_FALSE(ParseSingleItem(VString(""), item));
  SetTokenTextServices(nullptr);
}

}  // namespace
