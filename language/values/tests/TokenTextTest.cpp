#include "language/values/text/TokenText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/tests/ApplicationResources.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "language/values/text/LanguageTerms.h"
#include "platform/mosa/core/VPtrStream.h"

namespace {

using namespace values_test;
using mosa::VString;
using oldmosa::PStringBytes;
using oldmosa::VDBZkTableProxy;

TokenItem Item(uint8_t type, int16_t number = 0) {
  TokenItem item = TokenItem::Make(type);
  item.SetNumber(number);
  return item;
}
TokenItem Operator(uint8_t code) {
  TokenItem item = TokenItem::Make(kTokenOperator);
  item.bytes[2] = code;
  return item;
}
TokenItem Named(uint8_t type, const std::string& name) {
  TokenItem item = TokenItem::Make(type);
  item.SetName(name.data(), int32_t(name.size()));
  if (type == kTokenProcessVariable || type == kTokenLocalVariable || type == kTokenInterprocessVariable)
    item.SetElementIndex(-1);
  return item;
}
TokenItem LongText(uint8_t type, const std::string& text) {
  TokenItem item = TokenItem::Make(type);
  item.SetLongText(text.data(), int32_t(text.size()));
  return item;
}
TokenItem StringLiteral(const std::string& bytes) {
  ValueCell c;
  InitValueCell(kValueString, 0, c);
  c.str.chars[0] = uint8_t(bytes.size());
  std::memcpy(c.str.chars + 1, bytes.data(), bytes.size());
  TokenItem item = TokenItem::Make(kTokenLiteral);
  EXPECT_TRUE(SetTokenLiteral(item, c));
  return item;
}
TokenItem LongLiteral(int32_t v, bool hex) {
  TokenItem item = TokenItem::Make(kTokenLiteral);
  EXPECT_TRUE(SetTokenLiteral(item, Long(v)));
  item.SetLiteralCache(hex ? 1 : 0);
  return item;
}
TokenItem FieldItem(int16_t table, int16_t field, std::vector<int16_t> levels = {}) {
  TokenItem item = TokenItem::Make(kTokenField);
  item.SetField(field, table);
  for (int16_t level : levels) item.AddLevel(level);
  return item;
}

class OneTable : public oldmosa::IStructureProvider {
 public:
  OneTable() {
    table.SetName(VString().FromUTF8("Invoices"));
    table.AppendField(VString().FromUTF8("Number"));
    table.AppendField(VString().FromUTF8("Lines"), &lines);
    lines.AppendField(VString().FromUTF8("Amount"));
  }
  oldmosa::VZkDatabase* GetCurrentDatabase() override { return reinterpret_cast<oldmosa::VZkDatabase*>(this); }
  int16_t GetFirstTableNumber(oldmosa::VZkDatabase*) override { return 2; }
  VDBZkTableProxy* GetTableProxy(oldmosa::VZkDatabase*, int16_t n) override { return n == 2 ? &table : nullptr; }
  VDBZkTableProxy table, lines;
};

class TokenTextTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    LoadLanguageTerms();
    oldmosa::SetCommandNameProvider([](int32_t command, VString& out) {
      out.FromUTF8(command == 5 ? "ALERT" : command == 948 ? "Begin SQL" : command == 949 ? "End SQL" : "");
      return !out.IsEmpty();
    });
    oldmosa::SetStructureProvider(&structure_);
  }
  void TearDown() override {
    oldmosa::SetStructureProvider(nullptr);
    oldmosa::SetCommandNameProvider(nullptr);
    SetTokenTextServices(nullptr);
    SetTokenizedCodeSwappers({});
    ClearLanguageTerms();
    ValuesTest::TearDown();
  }
  struct Written {
    std::string text;
    int16_t style;
    uint8_t nameClass;
  };
  // The byte form; the framework form must read the same.
  Written Write(const TokenItem& item, const VDBZkTableProxy* table = nullptr) {
    uint8_t out[256];
    Written w{};
    uint8_t answer = TokenItemToPString(table, item, out, sizeof out, &w.nameClass, &w.style);
    EXPECT_EQ(answer, w.nameClass);
    w.text = PStringBytes(out);
    VString text;
    int16_t style = -1;
    uint8_t nameClass = 99;
    TokenItemToText(table, item, text, &nameClass, &style);
    EXPECT_EQ(oldmosa::VStringToMacBytes(text, 255), w.text) << "type " << int(item.Type());
    EXPECT_EQ(style, w.style);
    EXPECT_EQ(nameClass, w.nameClass);
    return w;
  }
  OneTable structure_;
  oldmosa::test::ScopedResourceFile resources_;
};

TEST_F(TokenTextTest, ItemsByType) {
  const std::string ip = "\xD7";
  struct Case {
    TokenItem item;
    const char* text;
    int16_t style;
    uint8_t nameClass;
  } cases[] = {
      {Operator(0), "+", 0, 0},
      {Operator(8), " & ", 0, 0},
      {Operator(18), " ^| ", 0, 0},
      {Operator(19), "~", 0, 0},
      {Operator(24), " ?? ", 0, 0},
      {Operator(25), "", 0, 0},
      {Item(kTokenCommand, 5), "ALERT", 5, 1},
      {Item(kTokenCommand, 0), "", 5, 1},
      {Item(kTokenOpenParen), "(", 0, 0},
      {Item(kTokenCloseParen), ")", 0, 0},
      {Item(kTokenSeparator), ";", 0, 0},
      {Item(kTokenAssign), ":=", 0, 0},
      {Named(kTokenProcessVariable, "vTotal"), "vTotal", 3, 0},
      {Named(kTokenMethodCall, "Compute"), "Compute ", 4, 2},
      {Item(kTokenParameter, -1), "$", 11, 0},
      {Item(kTokenParameter, 3), "$3", 11, 0},
      {Item(kTokenIf), "If ", 6, 1},
      {Item(kTokenWhile), "While ", 6, 1},
      {Item(kTokenUntil), "Until ", 6, 1},
      {LongText(kTokenComment, "note"), "  `note", 9, 0},
      {Item(kTokenOpenBrace), "{", 0, 0},
      {Item(kTokenCloseBrace), "}", 0, 0},
      {Named(kTokenLocalVariable, "i"), "$i", 10, 0},
      {LongText(kTokenInvalidText, "Bad"), " |Bad| ", 8, 0},
      {Item(kTokenPointerOperator), "->", 0, 0},
      {Named(kTokenInterprocessVariable, "g"), "\xD7g", 12, 0},
      {Item(kTokenBeginSQL), "Begin SQL", 5, 0},
      {Item(kTokenEndSQL), "End SQL", 5, 0},
      {LongText(kTokenSQLLine, "SELECT 1"), "SELECT 1", 14, 0},
      {Named(kTokenPeriodName, "length"), ".length", 12, 0},
      {Item(kTokenEnd), "", 0, 0},
      {Item(50), "", 0, 0},
  };
  for (const Case& c : cases) {
    Written w = Write(c.item);
    EXPECT_EQ(w.text, c.text) << "type " << int(c.item.Type());
    EXPECT_EQ(w.style, c.style) << "type " << int(c.item.Type());
    EXPECT_EQ(w.nameClass, c.nameClass) << "type " << int(c.item.Type());
  }
}

TEST_F(TokenTextTest, LiteralsAreWrittenAsSource) {
  struct Case {
    TokenItem item;
    const char* text;
  } cases[] = {
      {StringLiteral("a\tb"), "\"a\\tb\""},
      {StringLiteral(std::string("x\x01y\x1a", 4)), "\"x\\x01y\\x1a\""},
      {StringLiteral("q\"\\\n\r"), "\"q\\\"\\\\\\n\\r\""},
      {LongLiteral(0xABCDEF, true), "0x00ABCDEF"},
      {LongLiteral(31, true), "0x001F"},
      {LongLiteral(-31, false), "-31"},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(c.item).text, c.text);
  TokenItem real = TokenItem::Make(kTokenLiteral);
  ASSERT_TRUE(SetTokenLiteral(real, Real(2.5)));
  EXPECT_EQ(Write(real).text, "2.5");
  // At most 251 bytes between the quotes; an escape is never cut in two.
  std::string text(250, 'a');
  text += "\t";
  std::string expected = "\"" + std::string(250, 'a') + "\"";
  EXPECT_EQ(Write(StringLiteral(text)).text, expected);
}

TEST_F(TokenTextTest, TwoByteCharactersAreCopiedWhole) {
  ASSERT_TRUE(UseTwoByteScript());
  // Shift-JIS 0x95 0x5C: its second byte is a backslash and stays one.
  const std::string kanji = "\x95\x5C";
  EXPECT_EQ(Write(StringLiteral("a" + kanji + "\\")).text, "\"a" + kanji + "\\\\\"");
  // A character that would pass the 251 bytes inside the quotes is left out whole.
  EXPECT_EQ(Write(StringLiteral(std::string(250, 'a') + kanji)).text, "\"" + std::string(250, 'a') + "\"");
}

TEST_F(TokenTextTest, FieldReferences) {
  VDBZkTableProxy& table = structure_.table;
  struct Case {
    TokenItem item;
    const VDBZkTableProxy* proxy;
    const char* text;
    int16_t style;
  } cases[] = {
      {FieldItem(0, 1), nullptr, "", 1},
      {FieldItem(0, 1), &table, "Number", 1},
      {FieldItem(0, 2, {1}), &table, "Lines'Amount", 1},
      {FieldItem(7, 1), &table, "", 2},
      {FieldItem(2, 1), nullptr, "[Invoices]Number", 1},
      {FieldItem(2, 9), nullptr, "[Invoices]", 2},
      {FieldItem(2, 2, {1}), nullptr, "[Invoices]Lines'Amount", 1},
      {FieldItem(2, 1, {1}), nullptr, "[Invoices]Number", 1},  // no subtable: the path ends
  };
  for (const Case& c : cases) {
    Written w = Write(c.item, c.proxy);
    EXPECT_EQ(w.text, c.text);
    EXPECT_EQ(w.style, c.style) << c.text;
    EXPECT_EQ(w.nameClass, 0);
  }
}

class NamingServices : public ITokenTextServices {
 public:
  bool GetPluginCommandName(int16_t plugin, int16_t command, VString& name) override {
    if (plugin != 1) return false;
    name.FromUTF8("PL Do");
    return true;
  }
  bool GetConstantName(int16_t list, int16_t constant, VString& name) override {
    if (list != 1) return false;
    name.FromUTF8("Is text");
    return true;
  }
};

TEST_F(TokenTextTest, PluginCommandsAndConstants) {
  TokenItem plugin = TokenItem::Make(kTokenPluginCommand), constant = TokenItem::Make(kTokenConstant);
  plugin.SetNumbered(3, 7);
  constant.SetNumbered(5, 2);
  EXPECT_EQ(Write(plugin).text, "\xD4" "3;7\xD4 ");
  EXPECT_EQ(Write(plugin).style, 7);
  EXPECT_EQ(Write(plugin).nameClass, 3);
  VString text;
  TokenItemToText(nullptr, constant, text, nullptr, nullptr);
  EXPECT_EQ(text.ToUTF8(), "\u2018k5;2\u2018 ");
  EXPECT_EQ(Write(Named(kTokenConstant, "Pi")).text, "Pi ");
  EXPECT_EQ(Write(Named(kTokenConstant, "Pi")).nameClass, 4);
  NamingServices services;
  SetTokenTextServices(&services);
  plugin.SetNumbered(1, 7);
  constant.SetNumbered(1, 2);
  EXPECT_EQ(Write(plugin).text, "PL Do ");
  EXPECT_EQ(Write(constant).text, "Is text ");
}

TEST_F(TokenTextTest, ByteFormIsCutToItsBuffer) {
  uint8_t out[6];
  std::memset(out, 0xEE, sizeof out);
  TokenItemToPString(nullptr, Named(kTokenProcessVariable, "vLongName"), out, sizeof out, nullptr, nullptr);
  EXPECT_EQ(PStringBytes(out), "vLong");
  // Types that write nothing: the byte form is emptied, the framework target kept.
  TokenItemToPString(nullptr, Item(kTokenEnd), out, sizeof out, nullptr, nullptr);
  EXPECT_EQ(out[0], 0);
  VString kept;
  kept.FromUTF8("kept");
  TokenItemToText(nullptr, Item(kTokenEnd), kept, nullptr, nullptr);
  EXPECT_EQ(kept.ToUTF8(), "kept");
}

TokenizedCode Code(const std::vector<TokenItem>& items) {
  TokenizedCode code = NewTokenizedCode();
  for (const TokenItem& item : items) EXPECT_EQ(AppendTokenItem(code, item), noErr);
  return code;
}

// Parses "a" into one process variable, "a b" into two items, anything else into nothing;
// writes code as the names of its variables.
class FakeParser : public ITokenTextServices {
 public:
  void TokensToText(TokenizedCode code, const VDBZkTableProxy*, VString& target,
                    const TokenTextOptions& options) override {
    lastVirtual = options.virtualNames;
    target.AppendCString("a := 1");
  }
  TokenizedCode ParseFormula(void*, const VString& source, oldmosa::VZkDatabase* database, bool methods,
                             bool virtualNames) override {
    lastDatabase = database;
    std::string s = source.ToUTF8();
    if (s == "a") return Code({Named(kTokenProcessVariable, "a")});
    if (s == "<>g") return Code({Named(kTokenInterprocessVariable, "g")});
    if (s == "a b") return Code({Named(kTokenProcessVariable, "a"), Named(kTokenProcessVariable, "b")});
    if (s.empty()) return Code({});
    return nullptr;
  }
  bool lastVirtual = false;
  oldmosa::VZkDatabase* lastDatabase = nullptr;
};

TEST_F(TokenTextTest, WholeCodeAndParsingGoThroughTheEditorServices) {
  FakeParser parser;
  SetTokenTextServices(&parser);
  uint8_t name[32];
  EXPECT_EQ(ParseSingleItemFormula(nullptr, VString().FromUTF8("a"), name, sizeof name), kTokenProcessVariable);
  EXPECT_EQ(PStringBytes(name), "a");
  EXPECT_EQ(parser.lastDatabase, structure_.GetCurrentDatabase());
  EXPECT_EQ(ParseSingleItemFormula(nullptr, VString().FromUTF8("<>g"), name, sizeof name), kTokenInterprocessVariable);
  EXPECT_EQ(PStringBytes(name), "g");
  EXPECT_EQ(ParseSingleItemFormula(nullptr, VString().FromUTF8("a b"), name, sizeof name), kTokenEnd);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(ParseSingleItemFormula(nullptr, VString(), name, sizeof name), kTokenEnd);
  EXPECT_EQ(ParseSingleItemFormula(nullptr, VString().FromUTF8("?"), name, sizeof name), kTokenEnd);
  TokenizedCode fromBytes = ParseFormulaBytes(nullptr, "a", 1, nullptr, false, false);
  ASSERT_NE(fromBytes, nullptr);
  EXPECT_EQ(TokenizedCodeUsed(fromBytes), TokenItemSize(Named(kTokenProcessVariable, "a")));
  EXPECT_EQ(ParseFormulaHandle(nullptr, nullptr, nullptr, false, false), nullptr);

  Handle text = nullptr;
  int16_t size = -1;
  TokensToTextHandle(nullptr, fromBytes, &text, &size);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), std::string("a := 1\0", 7));
  EXPECT_EQ(size, 7);
  EXPECT_TRUE(parser.lastVirtual);
  DisposeHandle(text);
  TokensToTextHandleStored(nullptr, fromBytes, &text, &size);
  EXPECT_FALSE(parser.lastVirtual);
  DisposeHandle(text);
  TokensToTextHandle(nullptr, nullptr, &text, &size);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(GetHandleSize(text), 0);
  EXPECT_EQ(size, 0);
  DisposeHandle(text);
  VString whole;
  whole.FromUTF8("old");
  TokensToText(nullptr, nullptr, whole, false);
  EXPECT_TRUE(whole.IsEmpty());
  DisposeHandle(fromBytes);
}

// Stand-ins of the resources layer's swappers: the header's three words, the items' words.
void SwapHeaderWords(void* header, bool) {
  auto* b = static_cast<uint8_t*>(header);
  for (int i = 0; i < 6; i += 2) std::swap(b[i], b[i + 1]);
}
bool SwapItemWords(bool, int16_t length, void* items) {
  auto* b = static_cast<uint8_t*>(items);
  for (int i = 0; i + 1 < length; i += 2) std::swap(b[i], b[i + 1]);
  return (length & 1) != 0;
}

std::string StreamBytes(Handle code, bool swap, mosa::VError* error = nullptr) {
  mosa::VPtrStream out;
  out.SetNeedSwap(swap);
  out.OpenWriting();
  mosa::VError err = WriteTokenizedCode(out, code);
  if (error != nullptr) *error = err;
  out.CloseWriting();
  return std::string(static_cast<const char*>(out.GetDataPtr()), size_t(out.GetDataSize()));
}

mosa::VError ReadBack(const std::string& bytes, bool swap, Handle* code) {
  mosa::VPtrStream in(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
  in.SetNeedSwap(swap);
  in.OpenReading();
  mosa::VError err = ReadTokenizedCode(in, code);
  in.CloseReading();
  return err;
}

TEST_F(TokenTextTest, CodeInStreams) {
  // No handle: the count 0 alone; read back, an empty handle.
  std::string none = StreamBytes(nullptr, false);
  EXPECT_EQ(none, std::string(4, '\0'));
  Handle back = nullptr;
  ASSERT_EQ(ReadBack(none, false, &back), mosa::VE_OK);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(GetHandleSize(back), 0);
  DisposeHandle(back);

  TokenizedCode code = Code({Named(kTokenLocalVariable, "i"), Item(kTokenAssign), LongLiteral(5, false)});
  const std::string original = BytesOf(code);
  // Without the resources layer's swappers a swapping stream refuses code.
  mosa::VError err = mosa::VE_OK;
  StreamBytes(code, true, &err);
  EXPECT_EQ(err, mosa::VE_MOSA_UNIMPLEMENTED);

  SetTokenizedCodeSwappers({SwapHeaderWords, SwapItemWords});
  for (bool swap : {false, true}) {
    std::string bytes = StreamBytes(code, swap, &err);
    ASSERT_EQ(err, mosa::VE_OK);
    EXPECT_EQ(BytesOf(code), original) << "the written handle is unchanged";
    EXPECT_EQ(bytes.size(), 4 + original.size());
    if (swap) EXPECT_NE(bytes.substr(4), original);
    ASSERT_EQ(ReadBack(bytes, swap, &back), mosa::VE_OK) << swap;
    EXPECT_EQ(BytesOf(back), original) << swap;
    DisposeHandle(back);
  }
  // Damaged streams: a short body, a negative or impossible count, items that do not swap.
  std::string bytes = StreamBytes(code, false);
  back = reinterpret_cast<Handle>(1);
  EXPECT_NE(ReadBack(bytes.substr(0, bytes.size() - 1), false, &back), mosa::VE_OK);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(ReadBack(std::string("\xFF\xFF\xFF\xFF", 4), false, &back), mosa::VE_MOSA_STREAM_BAD_DATA);
  EXPECT_EQ(ReadBack(std::string("\x00\x00\x10\x00", 4), false, &back), mosa::VE_MOSA_STREAM_BAD_DATA);
  std::string odd = StreamBytes(code, true);
  odd[4 + 2] = char(0x7F);  // the used length, in file order, now passes the bytes
  EXPECT_EQ(ReadBack(odd, true, &back), mosa::VE_MOSA_STREAM_BAD_DATA);
  EXPECT_EQ(back, nullptr);
  // Memory short: error 100 and no handle.
  MacMemorySetFailAfter(0);
  EXPECT_EQ(ReadBack(bytes, false, &back), mosa::VE_MOSA_MEMORY_FULL);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(back, nullptr);
  DisposeHandle(code);
}

}  // namespace
