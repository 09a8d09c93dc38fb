// The code parser's test fixture, shared by the editor's tests: a small structure (People with a
// subtable path, Orders), a small command table, two plug-in commands, a project method list,
// the symbol and keyword lists, and helpers that read items and texts.
#pragma once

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

namespace {

using mosa::VString;
using oldmosa::VDBZkTableProxy;
using oldmosa::VSharedUniText;

constexpr int16_t kAllRecords = 1, kSize = 2, kSum = 3;

// A small structure behind the structure services: 1 People (Name, Size, Children with the
// subtable First, Toys; Toys with Label), 2 Orders (Total).
class TestStructure : public oldmosa::IStructureProvider {
 public:
  TestStructure() {
    fToys.SetName("Toys");
    fToys.AppendField("Label");
    fChildren.SetName("Children");
    fChildren.AppendField("First");
    fChildren.AppendField("Toys", &fToys);
    fPeople.SetName("People");
    fPeople.AppendField("Name");
    fPeople.AppendField("Size");
    fPeople.AppendField("Children", &fChildren);
    fOrders.SetName("Orders");
    fOrders.AppendField("Total");
  }
  oldmosa::VZkDatabase* GetCurrentDatabase() override { return fOpen ? Database() : nullptr; }
  int16_t GetFirstTableNumber(oldmosa::VZkDatabase*) override { return 1; }
  int16_t GetNextTableNumber(oldmosa::VZkDatabase*, int16_t n) override { return n < 2 ? int16_t(n + 1) : 0; }
  VDBZkTableProxy* GetTableProxy(oldmosa::VZkDatabase*, int16_t n) override {
    return n == 1 ? &fPeople : n == 2 ? &fOrders : nullptr;
  }
  static oldmosa::VZkDatabase* Database() { return reinterpret_cast<oldmosa::VZkDatabase*>(uintptr_t(0x1000)); }

  bool fOpen = true;
  VDBZkTableProxy fPeople, fOrders, fChildren, fToys;
};

class TestNameCache : public IParserNameCache {
 public:
  bool Lookup(const VString& name, TokenItem& item) override {
    ++fLookups;
    auto it = fItems.find(Utf8(name));
    if (it == fItems.end()) return false;
    item = it->second;
    return true;
  }
  void Store(const VString& name, const TokenItem& item) override { fItems[Utf8(name)] = item; }
  static std::string Utf8(const VString& s) {
    std::string out;
    s.ToBlock(out, mosa::VTC_UTF_8);
    return out;
  }
  std::map<std::string, TokenItem> fItems;
  int32_t fLookups = 0;
};

class TestDatabaseServices : public IParserDatabaseServices {
 public:
  TestDatabaseServices() {
    fPlugins.SetCommands({{VString("PL Open"), 15000, 1}, {VString("PL Coded"), 12000, 2}});
  }
  bool FindProjectMethod(oldmosa::VZkDatabase*, const VString& name, ParserMethodInfo& out) override {
    for (const auto& m : fMethods)
      if (m.name.CompareToString(name, false) == mosa::CR_EQUAL) {
        out = m;
        return true;
      }
    return false;
  }
  VZkPluginList* GetPluginList(oldmosa::VZkDatabase*) override { return &fPlugins; }
  IParserNameCache* GetNameCache(oldmosa::VZkDatabase*) override { return fCache; }

  std::vector<ParserMethodInfo> fMethods = {
      {VString("DoIt"), true, false},
      {VString("Hidden"), false, false},
      {VString("Allowed in formulas"), true, true},
      {VString("A_method_name_that_is_far_too_long_x"), true, true},
  };
  VZkPluginList fPlugins;
  IParserNameCache* fCache = nullptr;
};

// 'STR#' data: a native count, then length-prefixed strings.
inline std::vector<uint8_t> StringList(const std::vector<std::string>& items) {
  std::vector<uint8_t> out(2);
  const int16_t count = int16_t(items.size());
  std::memcpy(out.data(), &count, 2);
  for (const std::string& s : items) {
    out.push_back(uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

// The string-list cache does not own what a loader gives: the loader keeps its list.
inline Handle KeywordListLoader(int16_t listId) {
  if (listId != 34) return nullptr;
  static Handle list = [] {
    const std::vector<uint8_t> data = StringList(
        {"If", "Else", "End if", "While", "End while", "Case of", ":", "End case", "For", "End for", "Repeat", "Until"});
    Handle h = NewHandle(Size(data.size()));
    if (h != nullptr) std::memcpy(*h, data.data(), data.size());
    return h;
  }();
  return list;
}

// The symbol list in its numbering (symbol 13 unused; "†" is 0xA0, "◊" 0xD7 in the Mac set).
inline std::vector<std::string> Symbols() {
  return {";", "[", "]", "!", "\"", "'", "(", ")", "{", "}", "`", "$", "", "\xA4", ":=", "+", "-", "*", "/", "^",
          "<", ">", "=", "\xB1", "#", "&", "|", "<=", ">=", "*+", "*/", "->", "\xB2", "\xB3", "\\", "%", "\xA0",
          "\xD4", "\xD7", "^|", "~", ">>", "<<", "?+", "?-", "??"};
}

inline std::vector<TokenItem> Items(TokenizedCode code) {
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

inline std::string NameOf(const TokenItem& item) { return oldmosa::PStringBytes(item.Name()); }
inline std::string TextOf(const TokenItem& item) { return oldmosa::PStringBytes(item.LongText()); }

inline ValueCell Literal(const TokenItem& item) {
  ValueCell cell;
  GetTokenLiteral(item, cell);
  return cell;
}

inline std::u16string U16(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

inline VSharedUniText Text(const std::u16string& s) {
  VSharedUniText t;
  t.FromUniChars(s.data(), int32_t(s.size()));
  return t;
}

inline std::u16string Units(const VSharedUniText& t) { return std::u16string(t.GetUnits(), size_t(t.GetLength())); }

// The style marker of a category.
inline std::u16string Marker(int16_t category) { return {char16_t(1), char16_t(category + 1), char16_t(1)}; }

class ParserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Commands 1 to 3, a hidden run, then 948 and 949 for the SQL block.
    std::string file = "ALL RECORDS:1\nSize:1\nSum:1\n";
    for (int k = 4; k < 948; ++k) file += "@h:1\n";
    file += "Begin SQL:1\nEnd SQL:1\n";
    gLegacyLanguage.SetThemeNames({"T"});
    ASSERT_TRUE(gLegacyLanguage.ReadSyntaxBytes(file, nullptr));
    const std::vector<uint8_t> symbols = StringList(Symbols());
    gLegacyLanguage.SetSymbolList(symbols.data(), int32_t(symbols.size()));
    oldmosa::ResetIndexedStringCache();
    oldmosa::SetIndexedStringListLoader(&KeywordListLoader);
  }
  void SetUp() override {
    oldmosa::SetStructureProvider(&fStructure);
    SetParserDatabaseServices(&fServices);
    gFormulaFilterPreferences = {};
    SetFormulaFilterUserTests({});
  }
  void TearDown() override {
    oldmosa::SetStructureProvider(nullptr);
    SetParserDatabaseServices(nullptr);
    gLegacyLanguage.SetTranscriptionTable(nullptr, 0);
    oldmosa::ResetTextConversionSettings();
    MacMemorySetFailAfter(-1);
  }
  std::vector<TokenItem> Parse(const std::u16string& text, VDBZkTableProxy* table = nullptr,
                               ACommandEnabler* enabler = nullptr) {
    fResult = fParser.Parse(table, Text(text), false, enabler, false);
    return Items(fParser.GetTokens());
  }
  std::vector<TokenItem> Parse(const char* ascii, VDBZkTableProxy* table = nullptr,
                               ACommandEnabler* enabler = nullptr) {
    return Parse(U16(ascii), table, enabler);
  }
  static std::vector<uint8_t> Types(const std::vector<TokenItem>& items) {
    std::vector<uint8_t> out;
    for (const auto& i : items) out.push_back(i.Type());
    return out;
  }

  TestStructure fStructure;
  TestDatabaseServices fServices;
  CParser fParser{false, nullptr, false};
  int32_t fResult = -1;
};

}  // namespace
